#include "platform/base/PropertyList.h"
#include "platform/base/testing/ScopedHome.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using base::PropertyList;
using base::Value;

namespace {
Value sample() {
    return Value{{"name", "晶币"},  {"count", 3},         {"negative", -42},     {"big", 9007199254740993LL},
                 {"ratio", 0.5},   {"whole", 2.0},       {"on", true},          {"off", false},
                 {"list", {1, "two", {{"k", "v"}}}},     {"empty", Value::object()}, {"none", nullptr},
                 {"largest", 9223372036854775807LL},     {"smallest", -9223372036854775807LL - 1},
                 {"beyond", 18446744073709551615ULL}};
}
// The same list as libplist's own binary writer writes it.
std::string libplistBinary(const std::string& xml) {
    plist_t root = nullptr;
    plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &root);
    char* out = nullptr;
    uint32_t length = 0;
    if (root) plist_to_bin(root, &out, &length);
    std::string bytes = out ? std::string(out, length) : std::string();
    plist_to_bin_free(out);
    if (root) plist_free(root);
    return bytes;
}

void bigEndian(std::string& out, uint64_t v, unsigned size) {
    for (unsigned i = size; i-- > 0;) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A binary list put together by hand: each object as its encoded bytes, the one at `top` the root.
std::string bplist(const std::vector<std::string>& objects, unsigned refSize = 1, uint64_t top = 0) {
    std::string out = "bplist00";
    std::vector<uint64_t> offsets;
    for (const auto& o : objects) {
        offsets.push_back(out.size());
        out += o;
    }
    const uint64_t table = out.size();
    const unsigned offsetSize = table <= 0xFF ? 1 : table <= 0xFFFF ? 2 : 4;
    for (uint64_t at : offsets) bigEndian(out, at, offsetSize);
    out.append(6, '\0');
    out.push_back(static_cast<char>(offsetSize));
    out.push_back(static_cast<char>(refSize));
    bigEndian(out, objects.size(), 8);
    bigEndian(out, top, 8);
    bigEndian(out, table, 8);
    return out;
}
} // namespace

TEST(PropertyListTest, RoundTripsInBothFormats) {
    for (auto format : {PropertyList::Format::Xml, PropertyList::Format::Binary}) {
        std::string bytes = PropertyList::serialize(sample(), format);
        auto back = PropertyList::parse(bytes);
        ASSERT_TRUE(back) << static_cast<int>(format);
        Value expected = sample();
        expected.erase("none"); // a property list has no null
        expected["whole"] = 2;  // whole reals are stored as integers
        expected["beyond"] = 18446744073709551615.0;  // past the file's signed integers: the nearest real
        EXPECT_EQ(*back, expected) << back->dump();
        // insertion order survives
        EXPECT_EQ(back->begin().key(), "name");
    }
}

// The binary form is written by our own writer: whatever it writes reads back as libplist's XML of the same
// value does, at the edges of its encoding (counts past 14, references and offsets past one and two bytes,
// negative and wide numbers, texts beyond ASCII, texts and keys cut at a NUL, nulls left out).
TEST(PropertyListTest, BinaryFormReadsBackAsTheXmlFormDoes) {
    Value many = Value::array();
    for (int i = 0; i < 70000; ++i) many.push_back("s" + std::to_string(i % 1000)); // shared texts, 2-byte refs
    Value wide = Value::object();
    for (int i = 0; i < 300; ++i) wide["key" + std::to_string(i)] = i * 1000003LL;
    const Value cases[] = {
        Value::array(),
        Value::object(),
        "a lone text",
        Value::array({0, 255, 256, 65535, 65536, 4294967295LL, 4294967296LL, -1, -42, INT64_MIN, INT64_MAX}),
        Value::array({18446744073709551615ULL, 9223372036854775808ULL}),
        Value::array({0.5, -2.25, 1e300, 2.0, true, false}),
        Value{{"中文", "晶币 🎁 ü"}, {"short", std::string(14, 'x')}, {"long", std::string(70000, 'y')}},
        Value{{"cut", std::string("before\0after", 12)}, {std::string("k\0ey", 4), 1}, {"none", nullptr}},
        Value::array({Value::array({Value::array({Value::object()})}), nullptr, "x"}),
        many,
        wide,
    };
    for (const auto& v : cases) {
        const std::string xmlBytes = PropertyList::serialize(v, PropertyList::Format::Xml);
        auto binary = PropertyList::parse(PropertyList::serialize(v, PropertyList::Format::Binary));
        auto xml = PropertyList::parse(xmlBytes);
        ASSERT_TRUE(binary) << v.dump().substr(0, 80);
        ASSERT_TRUE(xml);
        EXPECT_EQ(*binary, *xml) << v.dump().substr(0, 80);
        // Binary lists from libplist's writer (as older builds wrote them) read the same as well.
        auto byLibplist = PropertyList::parse(libplistBinary(xmlBytes));
        ASSERT_TRUE(byLibplist) << v.dump().substr(0, 80);
        EXPECT_EQ(*byLibplist, *xml) << v.dump().substr(0, 80);
    }
    // Texts are stored once each: a list repeating one text costs a reference per item, not the text.
    EXPECT_LT(PropertyList::serialize(Value::array({std::string(1000, 'r'), std::string(1000, 'r')}), PropertyList::Format::Binary).size(),
              1100u);
}

TEST(PropertyListTest, ReadsDatesAndDataFromAnXmlFile) {
    const std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
  <key>when</key><date>2001-01-01T00:01:40Z</date>
  <key>blob</key><data>aGVsbG8=</data>
  <key>items</key><array><dict><key>productId</key><string>com.quibra.coin6</string></dict></array>
</dict></plist>)";
    auto v = PropertyList::parse(xml);
    ASSERT_TRUE(v);
    EXPECT_DOUBLE_EQ((*v)["when"].get<double>(), 978307200.0 + 100);
    EXPECT_EQ((*v)["blob"], "aGVsbG8=");
    EXPECT_EQ((*v)["items"][0]["productId"], "com.quibra.coin6");
}

TEST(PropertyListTest, BadInputGivesNothingNotACrash) {
    for (std::string bad : {std::string(), std::string("garbage"), std::string("bplist00\xff\xff\xff", 11),
                            std::string("<plist><dict><key>a</key>"), std::string(4096, '\0')}) {
        EXPECT_FALSE(PropertyList::parse(bad)) << bad.size();
    }
    EXPECT_FALSE(PropertyList::readFile("/nonexistent/file.plist"));
}

std::string repeated(const std::string& text, size_t times) {
    std::string out;
    out.reserve(text.size() * times);
    for (size_t i = 0; i < times; ++i) out += text;
    return out;
}

// The nesting of XML elements is judged on the bytes: only elements count, wherever markup that holds none
// looks like them.
TEST(PropertyListTest, XmlNestingIsJudgedOnTheBytes) {
    struct Case {
        const char* name;
        std::string xml;
        size_t limit;
        bool within;
    } cases[] = {
        {"at the limit", "<plist><array><string>a</string></array></plist>", 3, true},
        {"past the limit", "<plist><array><array><string>a</string></array></array></plist>", 3, false},
        {"siblings do not add up", "<plist><array>" + repeated("<array></array>", 100) + "</array></plist>", 3, true},
        {"self-closing tags open nothing", "<plist><array>" + repeated("<array/><true/><dict/>", 100) + "</array></plist>", 2, true},
        {"a comment", "<plist><!-- <array><array><array> -- > --></plist>", 1, true},
        {"CDATA", "<plist><string><![CDATA[<array><array><array>]]></string></plist>", 2, true},
        {"processing instructions", "<?xml version=\"1.0\"?><?pi <array><array> ?><plist/>", 1, true},
        {"a DOCTYPE", "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"x.dtd\"><plist/>", 1, true},
        {"a DOCTYPE's internal subset",
         "<!DOCTYPE plist [<!ENTITY a \"<array>\"><!-- ]> <array> --><?pi ]> ?><!ELEMENT plist ANY>]><plist/>", 1, true},
        {"'>' in an attribute", "<plist version='1>0' a=\"/>\"><array></array></plist>", 2, true},
        {"text holding '>'", "<plist><string>a > b</string></plist>", 2, true},
        {"a comment cut short", "<plist><!-- <array>", 5, false},
        {"a tag cut short", "<plist><array", 5, false},
        {"more closed than opened", "<plist></plist></array><array><array>", 5, false},
        {"no markup", "not a list", 0, true},
    };
    for (const auto& c : cases) EXPECT_EQ(PropertyList::xmlNestingWithin(c.xml, c.limit), c.within) << c.name;
}

// A valid list nested 200,000 levels deep (3 MB) overflowed the stack in libplist, freeing the tree it built:
// it is refused before libplist sees it. One as deep as this client ever writes still reads.
TEST(PropertyListTest, XmlNestedTooDeepIsRefusedBeforeItIsParsed) {
    const auto nested = [](size_t levels, const std::string& core) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + repeated("<array>", levels) +
               core + repeated("</array>", levels) + "</plist>";
    };
    EXPECT_FALSE(PropertyList::parse(nested(200000, "")));
    EXPECT_FALSE(PropertyList::parse(nested(600, "")));
    const auto arrays = [](int levels, Value core) {
        for (int i = 0; i < levels; ++i) core = Value::array({std::move(core)});
        return core;
    };
    EXPECT_EQ(PropertyList::parse(PropertyList::serialize(arrays(256, "x"))), arrays(256, "x"));
    EXPECT_EQ(PropertyList::parse(nested(200, "<!-- " + repeated("<array>", 1000) + " --><true/>")), arrays(200, true));
}

// Binary lists are read by our own reader: a damaged or hostile file is refused whole, whatever it points at.
TEST(PropertyListTest, DamagedOrHostileBinaryListsAreRefused) {
    ASSERT_EQ(PropertyList::parse(bplist({"\xA1\x01", "\x51x"})), Value::array({"x"})); // the cases' frame reads
    std::vector<std::string> deep;
    for (int i = 1; i < 300; ++i) deep.push_back(std::string("\xA1") + char(i >> 8) + char(i & 0xFF));
    deep.push_back("\x51x");
    // A list of `n` references to one 4 KiB text.
    auto sharedText = [](int n) {
        std::string list = std::string("\xAF\x11") + char(n >> 8) + char(n & 0xFF);
        for (int i = 0; i < n; ++i) list += std::string("\x00\x01", 2);
        return bplist({list, std::string("\x5F\x11\x10\x00", 4) + std::string(4096, 't')}, 2);
    };
    ASSERT_EQ(PropertyList::parse(sharedText(1000)).value_or(Value()).size(), 1000u); // texts may be shared, within reason
    std::string wrongTrailer = bplist({"\x51x"});
    wrongTrailer[wrongTrailer.size() - 26] = 0; // offsets of no width
    std::string tableOutside = bplist({"\x51x"});
    tableOutside[tableOutside.size() - 8] = 0x7F;
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"an array holding itself", bplist({std::string("\xA1\x00", 2)})},
        {"two arrays holding each other", bplist({"\xA1\x01", std::string("\xA1\x00", 2)})},
        {"one array standing for two", bplist({"\xA2\x01\x01", "\xA1\x02", "\x51x"})},
        {"a reference past the objects", bplist({"\xA1\x05"})},
        {"a count past the file", bplist({"\xAF\x11\xFF\xFF\x00"})},
        {"a key that is not a text", bplist({"\xD1\x01\x01", "\x10\x01"})},
        {"a NUL in a text", bplist({std::string("\x53" "a\0b", 4)})},
        {"a NUL in a UTF-16 text", bplist({std::string("\x61\x00\x00", 3)})},
        {"an integer wider than 16 bytes", bplist({"\x15\x01"})},
        {"a null", bplist({std::string("\x00", 1)})},
        {"an unknown kind", bplist({"\x70"})},
        {"a root past the objects", bplist({"\x51x"}, 1, 3)},
        {"offsets of no width", wrongTrailer},
        {"an offset table outside the file", tableOutside},
        {"nesting 300 deep", bplist(deep, 2)},
        {"a small file standing for a huge list", sharedText(60000)},
    };
    for (const auto& c : cases) EXPECT_FALSE(PropertyList::parse(c.bytes)) << c.what;
    // A file cut anywhere is refused, never read past its end.
    const std::string whole = PropertyList::serialize(sample(), PropertyList::Format::Binary);
    for (size_t n = 0; n < whole.size(); ++n) EXPECT_FALSE(PropertyList::parse(whole.substr(0, n))) << n;
}

TEST(PropertyListTest, WriteFileIsAtomicAndLeavesNoTemporaries) {
    base::testing::ScopedHome home;
    std::string path = base::AppFolders::documents() + "/history.plist";
    ASSERT_TRUE(PropertyList::writeFile(Value::array({"a", "b"}), path));
    ASSERT_TRUE(PropertyList::writeFile(Value::array({"c"}), path, PropertyList::Format::Binary));
    EXPECT_EQ(*PropertyList::readFile(path), Value::array({"c"}));
    size_t files = 0;
    for (auto& e : std::filesystem::directory_iterator(base::AppFolders::documents())) (void)e, ++files;
    EXPECT_EQ(files, 1u);
    EXPECT_FALSE(PropertyList::writeFile(Value::array({"x"}), home.path() + "/no/such/folder/f.plist"));
    EXPECT_EQ(*PropertyList::readFile(path), Value::array({"c"}));
}

TEST(PropertyListTest, KeyedArchivesCheckShapeAndClassTag) {
    Value tabs = Value::array({Value{{"cid", "1"}, {"name", "热门"}}, Value{{"cid", "2"}, {"name", "手游"}}});
    std::string bytes = PropertyList::archiveObject(tabs, "QBModelChannelTab");
    EXPECT_EQ(PropertyList::unarchiveObject(bytes, "QBModelChannelTab"), tabs);
    EXPECT_EQ(PropertyList::unarchiveObject(bytes, "OtherClass"), nullptr);

    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"not a plist", "junk"},
        {"plain plist", PropertyList::serialize(Value{{"$root", tabs}})},
        {"root of wrong type", PropertyList::archiveObject(Value("text"), "QBModelChannelTab")},
        {"array holding a non-dictionary", PropertyList::archiveObject(Value::array({Value::object(), 3}), "QBModelChannelTab")},
        {"truncated", bytes.substr(0, bytes.size() / 2)},
    };
    for (auto& c : cases) EXPECT_EQ(PropertyList::unarchiveObject(c.bytes, "QBModelChannelTab"), nullptr) << c.what;

    base::testing::ScopedHome home;
    std::string path = base::AppFolders::library() + "/modelArray0.swh";
    ASSERT_TRUE(PropertyList::archiveRootObjectToFile(tabs, "QBModelChannelTab", path));
    EXPECT_EQ(PropertyList::unarchiveObjectWithFile(path, "QBModelChannelTab"), tabs);
    EXPECT_EQ(PropertyList::unarchiveObjectWithFile(path + ".missing", "QBModelChannelTab"), nullptr);
}
