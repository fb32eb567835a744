#include "platform/base/PropertyList.h"
#include "platform/base/Utf16.h"
#include "platform/base/testing/ScopedHome.h"

#include <gtest/gtest.h>
#include <libxml/globals.h>
#include <libxml/tree.h>
#include <plist/plist.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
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

std::string repeated(const std::string& text, size_t times) {
    std::string out;
    out.reserve(text.size() * times);
    for (size_t i = 0; i < times; ++i) out += text;
    return out;
}

Value arrays(int levels, Value core) {
    for (int i = 0; i < levels; ++i) core = Value::array({std::move(core)});
    return core;
}

TEST(PropertyListTest, BadInputGivesNothingNotACrash) {
    const std::string bad[] = {
        std::string(),
        "garbage",
        std::string("bplist00\xff\xff\xff", 11),
        "<plist><dict><key>a</key>",
        std::string(4096, '\0'),
        std::string("<plist><string>a\0b</string></plist>", 35),
        "<plist></plist>",
        "<plist><dict><string>a value with no key</string></dict></plist>",
        "<plist><dict><key>a</key><key>b</key><string>x</string></dict></plist>",
        "<plist><array>text<string>a</string></array></plist>",
        "<plist><string>a<true/>b</string></plist>",
        "<plist><array><unknown/></array></plist>",
        "<plist><array><string>a</array></string></plist>",
        "<x:plist xmlns:x=\"u\"><x:string>a</x:string></x:plist>",
    };
    for (const auto& b : bad) EXPECT_FALSE(PropertyList::parse(b)) << b.substr(0, 60);
    EXPECT_FALSE(PropertyList::readFile("/nonexistent/file.plist"));
}

// An XML list is read as libplist read it, at the edges too: a key where a value goes is a text, a key with no
// value is left out, a key given twice keeps its place and its last value, the list is the first value in
// <plist>, integers take any base strtoull takes, and what does not read as a number, date or data reads as
// zero or nothing rather than losing the list. Dates past 2038 no longer wrap around as libplist's did.
TEST(PropertyListTest, XmlEdgesReadAsBefore) {
    const struct {
        const char* xml;
        Value expected;
    } cases[] = {
        {"<plist><dict><key>a</key><key>b</key></dict></plist>", Value{{"a", "b"}}},
        {"<plist><dict><key>a</key><string>x</string><key>left</key></dict></plist>", Value{{"a", "x"}}},
        {"<plist><dict><key>a</key><string>1</string><key>b</key><string>2</string><key>a</key><string>3</string></dict></plist>",
         Value{{"a", "3"}, {"b", "2"}}},
        {"<plist><dict><key></key><true/><key>c</key><!-- a comment --><false/></dict></plist>", Value{{"", true}, {"c", false}}},
        {"<plist><string>first</string><string>second</string></plist>", "first"},
        {"<array><key>k</key></array>", Value::array({"k"})},
        {"<plist><array><integer>0x10</integer><integer>-42</integer><integer> 7 </integer><integer>+5</integer>"
         "<integer>9223372036854775807</integer><integer>-9223372036854775808</integer><integer>abc</integer></array></plist>",
         Value::array({16, -42, 7, 5, INT64_MAX, INT64_MIN, 0})},
        {"<plist><array><real>-2.5</real><real>1e400</real><real>nan</real><real/></array></plist>", Value::array({-2.5, 0.0, 0.0, 0.0})},
        {"<plist><array><date>1970-01-02T00:00:00Z</date><date>2100-01-01T00:00:00Z</date><date>not a date</date></array></plist>",
         Value::array({86400.0, 4102444800.0, 0.0})},
        {"<plist><array><data>\n\taGVs\n\tbG8=\n\t</data><data>!!</data><data/></array></plist>", Value::array({"aGVsbG8=", "", ""})},
        {"<plist><array><true>yes</true><false></false></array></plist>", Value::array({true, false})},
        {"<plist><string>&lt;&amp;&gt;&quot;&apos;&#x4E2D;&#25991;<![CDATA[<b>]]></string></plist>", "<&>\"'中文<b>"},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><plist><string>\xE6\x99\xB6 \xFF</string></plist>", "晶 \xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        auto v = PropertyList::parse(c.xml);
        ASSERT_TRUE(v) << c.xml;
        EXPECT_EQ(*v, c.expected) << c.xml;
    }
}

// Every reader of outside input (JSON, both property-list forms) keeps an object's keys in the order read, and a
// key given twice its first place and its last value, in narrow objects and in wide ones alike.
TEST(PropertyListTest, RepeatedKeysKeepTheirFirstPlaceAndLastValueInEveryReader) {
    using Members = std::vector<std::pair<std::string, int>>;
    Members wide;
    Value wideRead = Value::object();
    for (int i = 0; i < 12; ++i) {
        wide.emplace_back("k" + std::to_string(11 - i), i);
        wideRead["k" + std::to_string(11 - i)] = i;
    }
    wide.insert(wide.end(), {{"k2", 12}, {"k11", 13}, {"new", 14}, {"k2", 15}});
    wideRead["k2"] = 15;
    wideRead["k11"] = 13;
    wideRead["new"] = 14;
    const struct {
        const char* what;
        Members members;
        Value expected;
    } cases[] = {
        {"narrow", {{"b", 1}, {"a", 2}, {"b", 3}}, Value{{"b", 3}, {"a", 2}}},
        {"narrow, all one key", {{"x", 1}, {"x", 2}, {"x", 3}}, Value{{"x", 3}}},
        {"wide", wide, wideRead},
    };
    for (const auto& c : cases) {
        std::string json = "{", xml = "<plist><dict>";
        // A binary list of the dictionary, its keys, then its values.
        const size_t n = c.members.size();
        std::vector<std::string> objects{n < 15 ? std::string(1, char(0xD0 | n)) : std::string("\xDF\x10") + char(n)};
        for (size_t i = 0; i < 2 * n; ++i) objects[0] += char(1 + i);
        for (const auto& [key, value] : c.members) {
            json += (json.size() > 1 ? ",\"" : "\"") + key + "\":" + std::to_string(value);
            xml += "<key>" + key + "</key><integer>" + std::to_string(value) + "</integer>";
            objects.push_back(char(0x50 | key.size()) + key);
        }
        for (const auto& member : c.members) objects.push_back(std::string("\x10") + char(member.second));
        json += "}";
        xml += "</dict></plist>";
        for (const auto& [reader, value] : {std::pair{"JSON", base::parseJson(json)}, std::pair{"XML", PropertyList::parse(xml)},
                                            std::pair{"binary", PropertyList::parse(bplist(objects))}}) {
            ASSERT_TRUE(value) << c.what << ", " << reader;
            EXPECT_EQ(*value, c.expected) << c.what << ", " << reader << ": " << value->dump();
        }
    }
    // A repeated key's last value replaces the first whole, whatever either holds.
    EXPECT_EQ(base::parseJson(R"({"a":{"x":1},"b":[2],"a":{"y":[3]}})"), (Value{{"a", {{"y", {3}}}}, {"b", {2}}}));
}

// Markup that holds no elements reads as such, whatever element-like text it holds.
TEST(PropertyListTest, XmlMarkupThatHoldsNoElementsReads) {
    const struct {
        const char* what;
        std::string xml;
        Value expected;
    } cases[] = {
        {"a comment", "<plist><!-- <array><array><array> --><true/></plist>", true},
        {"CDATA", "<plist><string><![CDATA[<array><array><array>]]></string></plist>", "<array><array><array>"},
        {"processing instructions", "<?xml version=\"1.0\"?><?pi <array><array> ?><plist><false/></plist>", false},
        {"a DOCTYPE", "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"x.dtd\"><plist><integer>1</integer></plist>", 1},
        {"a DOCTYPE's internal subset",
         "<!DOCTYPE plist [<!-- ]> <array> --><?pi ]> ?><!ELEMENT plist ANY><!ATTLIST plist v CDATA \"]>\">]><plist><integer>7</integer></plist>", 7},
        {"'>' in attributes", "<plist version='1>0' a=\"/>\"><array></array></plist>", Value::array()},
        {"text holding '>'", "<plist><string>a > b</string></plist>", "a > b"},
        {"self-closing tags", "<plist><array>" + repeated("<array/><true/><dict/>", 2) + "</array></plist>",
         Value::array({Value::array(), true, Value::object(), Value::array(), true, Value::object()})},
    };
    for (const auto& c : cases) {
        auto v = PropertyList::parse(c.xml);
        ASSERT_TRUE(v) << c.what;
        EXPECT_EQ(*v, c.expected) << c.what;
    }
}

// Entities other than XML's own could stand for any amount of text or markup: a list that declares or uses one
// is refused before anything expands it.
TEST(PropertyListTest, XmlEntitiesOfTheirOwnAreRefused) {
    const std::string laughs = "<!DOCTYPE plist [<!ENTITY a \"lol\">" + [] {
        std::string decls;
        for (char c = 'b'; c <= 'k'; ++c)
            decls += std::string("<!ENTITY ") + c + " \"" + repeated(std::string("&") + char(c - 1) + ";", 10) + "\">";
        return decls;
    }() + "]><plist><string>&k;</string></plist>";
    const std::string cases[] = {
        "<!DOCTYPE plist [<!ENTITY e \"x\">]><plist><string>&e;</string></plist>",
        "<!DOCTYPE plist [<!ENTITY e \"x\">]><plist><string>no use of it</string></plist>",
        "<!DOCTYPE plist [<!ENTITY e \"<array>\">]><plist>&e;</array></plist>",
        "<!DOCTYPE plist SYSTEM \"file:///etc/passwd\"><plist><string>&undeclared;</string></plist>",
        "<!DOCTYPE plist [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><plist><string>&e;</string></plist>",
        "<!DOCTYPE plist [<!ENTITY % p \"\">]><plist><true/></plist>",
        laughs,
    };
    for (const auto& xml : cases) EXPECT_FALSE(PropertyList::parse(xml)) << xml.substr(0, 80);
}

// libplist writes a text's characters as they are, some of which XML cannot hold or would change: each reads
// back as it was written, in texts and keys, next to private-use characters of the text's own, whichever and
// however many (one of each block of 64 of the private-use plane left no block to borrow stand-ins from).
TEST(PropertyListTest, XmlTextsKeepEveryCharacterTheWriterWrote) {
    std::string controls;
    for (char c = 1; c < 0x20; ++c) controls.push_back(c);
    std::string everyBlock;
    for (char32_t c = 0xF0000; c < 0xFFFC0; c += 64) base::appendUtf8(everyBlock, c);
    std::string firstOfThePlane; // U+F0000 to U+F003F, then the same beside what they could stand for
    for (char32_t c = 0xF0000; c < 0xF0040; ++c) base::appendUtf8(firstOfThePlane, c);
    const std::string texts[] = {
        controls,
        "a\r\nb\rc\n",
        "\r",
        " \r\n\t ",
        "x\xEF\xBF\xBEy\xEF\xBF\xBFz",
        "\xF3\xB0\x80\x80\xF3\xB0\x80\x81\x01\xF3\xB0\x81\x80\r", // U+F0000, U+F0001, U+F0040 beside stand-ins
        "<![CDATA[\x02]]>",
        "]]>\x03</string>\r",
        "晶币 \x1B[0m",
        everyBlock + "\x01",
        "\r" + everyBlock,
        firstOfThePlane + controls + "\r\xEF\xBF\xBE" + firstOfThePlane,
    };
    for (const auto& t : texts) {
        const Value v{{"k" + t, Value::array({t, Value{{t, t}}})}};
        EXPECT_EQ(PropertyList::parse(PropertyList::serialize(v)), v) << Value(t).dump();
        EXPECT_EQ(PropertyList::parse(PropertyList::serializeTexts({t, "plain", t})), Value::array({t, "plain", t})) << Value(t).dump();
    }
    // A file edited into CRLF line ends: white space between the elements, kept in the texts.
    EXPECT_EQ(PropertyList::parse("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<plist version=\"1.0\">\r\n<dict>\r\n\t<key>a</key>\r\n"
                                  "\t<string>x\r\ny</string>\r\n</dict>\r\n</plist>\r\n"),
              (Value{{"a", "x\r\ny"}}));
    EXPECT_EQ(PropertyList::parse("<plist><string>" + everyBlock + "</string></plist>"), Value(everyBlock));
    EXPECT_EQ(PropertyList::parse("<plist><string>" + everyBlock + "\x01</string></plist>"), Value(everyBlock + "\x01"));
}

// A list holds no attribute but the plist's version, and libxml2 compares each attribute of a tag with every one
// before it: a tag given 50,000 of them, however they are spelled, is refused before libxml2 reads it, where it
// took seconds to read. A few attributes, and any number of '=' where they are not attributes, still read.
TEST(PropertyListTest, XmlTagsWithManyAttributesAreRefused) {
    constexpr size_t kMany = 50000;
    const auto many = [](const std::string& each) {
        std::string out;
        for (size_t i = 0; i < kMany; ++i) out += " " + std::string(each).replace(each.find('#'), 1, std::to_string(i));
        return out;
    };
    const struct {
        const char* what;
        std::string xml;
    } refused[] = {
        {"on a value", "<plist version=\"1.0\"><dict" + many("a#=\"\"") + "></dict></plist>"},
        {"on the plist", "<plist" + many("a#=''") + "><true/></plist>"},
        {"spaced and holding '>'", "<plist><array" + many("a# = '>'") + "/></plist>"},
        {"as namespace declarations", "<plist><array" + many("xmlns:p#=\"urn:x\"") + "/></plist>"},
        {"after a '<' that ended a quoted value", "<plist><array q='<dict" + many("a#=\"\"") + "/>'/></plist>"},
        {"as defaults declared for the element", "<!DOCTYPE plist [<!ATTLIST dict" + many("a# CDATA \"x\"") +
                                                     ">]><plist><dict/></plist>"},
        {"as defaults declared one by one", "<!DOCTYPE plist [" + many("<!ATTLIST dict a# CDATA '1'>") + "]><plist><dict/></plist>"},
    };
    for (const auto& c : refused) EXPECT_FALSE(PropertyList::parse(c.xml)) << c.what;

    const struct {
        const char* what;
        std::string xml;
        Value expected;
    } read[] = {
        {"the writer's own", PropertyList::serialize(Value{{"a", "b"}}), Value{{"a", "b"}}},
        {"a few", "<?xml version='1.0' encoding='UTF-8' standalone='yes'?><plist version='1.0' xmlns:x='urn:x' x:y=''>"
                  "<dict a='1' b='2'/></plist>",
         Value::object()},
        {"in texts", PropertyList::serializeTexts({repeated("a=\"b\" ", kMany), repeated("<x y=1>", 100)}),
         Value::array({repeated("a=\"b\" ", kMany), repeated("<x y=1>", 100)})},
        {"in keys", PropertyList::serialize(Value{{repeated("k='v' ", 1000), 1}}), Value{{repeated("k='v' ", 1000), 1}}},
    };
    for (const auto& c : read) EXPECT_EQ(PropertyList::parse(c.xml), c.expected) << c.what;
}

// The XML reader bounds nesting itself, however the markup around it is spelled: a list nested 200,000 levels
// deep (3 MB) is refused without a crash, or read as what it is when the nesting sits in a comment or a text.
// The byte checks that came before it disagreed with the reader on quotes and declarations, and the reader's
// recursion ended the process.
TEST(PropertyListTest, XmlNestedTooDeepIsRefusedHoweverItIsSpelled) {
    constexpr size_t kLevels = 200000;
    const std::string deep = repeated("<array>", kLevels) + repeated("</array>", kLevels);
    const std::string dicts = repeated("<dict><key>k</key>", kLevels) + "<true/>" + repeated("</dict>", kLevels);
    const struct {
        const char* what;
        std::string xml;
        std::optional<Value> expected;
    } cases[] = {
        {"plainly", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + deep + "</plist>", std::nullopt},
        {"in a single-quoted attribute", "<plist version=\"1.0\"><array q='>" + deep + "'></array></plist>", std::nullopt},
        {"in a DOCTYPE's single-quoted text", "<!DOCTYPE plist 'x>" + deep + "'><plist version=\"1.0\"><array/></plist>", std::nullopt},
        {"after <?>", "<array><?>" + deep + "<? ?></array>", std::nullopt},
        {"in single quotes after empty double ones", "<plist><array q='\"\">" + deep + "'></array></plist>", std::nullopt},
        {"dictionaries in a single-quoted attribute", "<plist><array q='>" + dicts + "'></array></plist>", std::nullopt},
        {"dictionaries after <?>", "<plist><array><?>" + dicts + "<? ?></array></plist>", std::nullopt},
        {"in an entity of an internal subset", "<!DOCTYPE plist [<!ENTITY a \"]>" + deep + "\">]><plist><array/></plist>", std::nullopt},
        {"in CDATA in an array", "<plist><array><![CDATA[" + deep + "]]></array></plist>", std::nullopt},
        {"after ']>' in a comment of an internal subset", "<!DOCTYPE plist [<!-- ]>" + deep + " -->]><plist><array/></plist>",
         Value::array()},
        {"after ']>' in an instruction of an internal subset", "<!DOCTYPE plist [<?pi ]>" + deep + " ?>]><plist><array/></plist>",
         Value::array()},
        {"in a comment opened by <!-->", "<plist><array><!-->" + deep + "--></array></plist>", Value::array()},
        {"in CDATA in a text", "<plist><string><![CDATA[>" + deep + "]]></string></plist>", Value(">" + deep)},
    };
    for (const auto& c : cases) EXPECT_EQ(PropertyList::parse(c.xml), c.expected) << c.what;

    // As deep as values go (256 levels, the 257th element with its <plist>) reads, in a document of any
    // spelling; a level deeper is refused, and a value that deep is cut to fit when written.
    for (auto format : {PropertyList::Format::Xml, PropertyList::Format::Binary}) {
        EXPECT_EQ(PropertyList::parse(PropertyList::serialize(arrays(255, "x"), format)), arrays(255, "x"));
        EXPECT_EQ(PropertyList::parse(PropertyList::serialize(arrays(256, "x"), format)), arrays(255, Value::array()));
    }
    const auto nested = [](size_t levels, const std::string& core) {
        return "<plist version='1.0'>" + repeated("<array>", levels) + core + repeated("</array>", levels) + "</plist>";
    };
    EXPECT_EQ(PropertyList::parse(nested(255, "<!-- " + repeated("<array>", 1000) + " --><true/>")), arrays(255, true));
    EXPECT_FALSE(PropertyList::parse(nested(256, "<true/>")));
    EXPECT_FALSE(PropertyList::parse(nested(257, "")));
}

// A list nested far deeper than values go ends its read where they end: libxml2 builds no element past that
// depth, whatever the depth of the document, and the list is refused. Without that bound it built the whole
// tree (a million levels: over 200 MB) only for the reader to refuse it.
int elementsBuilt = 0;

TEST(PropertyListTest, XmlNestedTooDeepIsNotBuiltPastTheDepthValuesGo) {
    constexpr size_t kLevels = 100000;
    const struct {
        const char* what;
        std::string xml;
    } cases[] = {
        {"arrays", "<plist version='1.0'>" + repeated("<array>", kLevels) + repeated("</array>", kLevels) + "</plist>"},
        {"dictionaries",
         "<plist version='1.0'>" + repeated("<dict><key>k</key>", kLevels) + "<true/>" + repeated("</dict>", kLevels) +
             "</plist>"},
    };
    const xmlRegisterNodeFunc previous = xmlRegisterNodeDefault([](xmlNodePtr node) {
        if (node->type == XML_ELEMENT_NODE) ++elementsBuilt;
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        elementsBuilt = 0;
        EXPECT_FALSE(PropertyList::parse(c.xml));
        EXPECT_GT(elementsBuilt, 256);   // read down to where values end...
        EXPECT_LT(elementsBuilt, 1000);  // ...and no further
    }
    xmlRegisterNodeDefault(previous);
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
