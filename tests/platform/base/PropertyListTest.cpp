#include "platform/base/PropertyList.h"
#include "platform/base/testing/ScopedHome.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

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
        auto binary = PropertyList::parse(PropertyList::serialize(v, PropertyList::Format::Binary));
        auto xml = PropertyList::parse(PropertyList::serialize(v, PropertyList::Format::Xml));
        ASSERT_TRUE(binary) << v.dump().substr(0, 80);
        ASSERT_TRUE(xml);
        EXPECT_EQ(*binary, *xml) << v.dump().substr(0, 80);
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
