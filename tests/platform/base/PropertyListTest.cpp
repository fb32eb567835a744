#include "platform/base/PropertyList.h"
#include "platform/base/testing/ScopedHome.h"

#include <gtest/gtest.h>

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
