/*
 * Table-driven checks of text and number helpers. They cover the pattern tests for numeric ids,
 * mobile numbers, dotted addresses and nicknames, and blank and empty detection that treats
 * Unicode space separators like ASCII ones. They also cover directory size in whole mebibytes,
 * level badge names, image address joining, time formatting in the default time zone, and small
 * text cutters. Each table row holds an input and the expected result of each helper run on it.
 */
#include "app/NSStringExtension.h"
#include "app/QuibraTools.h"
#include "platform/base/DateFormat.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// One row per input, with the expected answers of isQQ, isPhoneNumber, isIPAddress and isNickname
// in that order.
struct PatternCase {
    const char* text;
    bool qq, phone, ip, nickname;
};

TEST(NSStringExtensionTest, PatternTests)
{
    const PatternCase cases[] = {
        {"13812345678", true, true, false, true},   // 11 digits from 1: also a QQ number
        {"12812345678", true, false, false, true},  // 128 is no mobile prefix
        {"1381234567", true, false, false, true},   // 10 digits
        {"01234", false, false, false, true},       // QQ cannot start with 0
        {"12345", true, false, false, true},
        {"123456789012", false, false, false, true},// twelve digits
        {"999.1.1.300", false, false, true, true},  // groups are not limited to 255
        {"1.2.3", false, false, false, true},
        {"my exe", false, false, false, false},
        {"insert name", false, false, false, false},
        {"Create", false, false, false, true},      // upper case passes
        {"a@b", false, false, false, false},
        {"#tag", false, false, false, false},
        {"$", false, false, false, false},
        {"小明", false, false, false, true},
    };
    for (const auto& c : cases) {
        // Labels any failure inside the loop with the input text.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NSStringExtension::isQQ(c.text), c.qq);
        EXPECT_EQ(NSStringExtension::isPhoneNumber(c.text), c.phone);
        EXPECT_EQ(NSStringExtension::isIPAddress(c.text), c.ip);
        EXPECT_EQ(NSStringExtension::isNickname(c.text), c.nickname);
    }
    // match treats its second argument as a case-sensitive pattern.
    EXPECT_TRUE(NSStringExtension::match("abc", "b"));
    EXPECT_FALSE(NSStringExtension::match("abc", "B"));
    EXPECT_FALSE(NSStringExtension::match("abc", "(")); // a broken pattern matches nothing
}

TEST(NSStringExtensionTest, BlankAndEmpty)
{
    // A null value counts as blank, and so do spaces and tabs, but a newline does not. isEmpty
    // trims newlines as well and treats nullopt as empty.
    EXPECT_TRUE(NSStringExtension::isBlankString(base::Value()));
    EXPECT_TRUE(NSStringExtension::isBlankString("   "));
    EXPECT_TRUE(NSStringExtension::isBlankString(" \t "));
    EXPECT_TRUE(NSStringExtension::isBlankString(""));
    EXPECT_FALSE(NSStringExtension::isBlankString(" a "));
    EXPECT_FALSE(NSStringExtension::isBlankString("\n"));
    EXPECT_TRUE(NSStringExtension::isEmpty(std::nullopt));
    EXPECT_TRUE(NSStringExtension::isEmpty(std::string(" \n\t")));
    EXPECT_FALSE(NSStringExtension::isEmpty(std::string(" x")));
}

TEST(NSStringExtensionTest, UnicodeSpacesAreBlankLikeAsciiOnes)
{
    // A comment typed on a Chinese keyboard: full-width spaces, and the other space separators.
    struct Case {
        const char* text;
        bool blank;
        bool empty;
    } cases[] = {
        {"\u3000\u3000\u3000", true, true},
        {"\u00a0\t\u2003\u202f\u205f", true, true},
        {"\u3000好\u3000", false, false},
        {"\u3000\n", false, true},     // a line break is not a blank, but isEmpty trims it
        {"\u2028\u3000", false, true}, // line separator
        {"\u200b", false, false},      // a zero-width space is not white space
        {"\xe3\x80", false, false},    // a cut full-width space is text, not space
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NSStringExtension::isBlankString(c.text), c.blank) << c.text;
        EXPECT_EQ(NSStringExtension::isEmpty(std::string(c.text)), c.empty) << c.text;
    }
}

TEST(NSStringExtensionTest, FileSizeInWholeMebibytes)
{
    namespace fs = std::filesystem;
    // A per-process folder under the temp directory keeps parallel runs apart; it is cleared first
    // in case an earlier run left it behind.
    auto dir = fs::temp_directory_path() / ("quibra-filesize-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "sub");
    auto write = [](const fs::path& p, size_t bytes) { std::ofstream(p, std::ios::binary) << std::string(bytes, 'x'); };
    write(dir / "a.bin", 600 * 1024);
    write(dir / "sub" / "b.bin", 600 * 1024);
    // Sizes are summed through subfolders and truncated. 2 × 600 KiB = 1200 KiB gives 1, a single
    // 600 KiB file gives 0, and a missing path gives 0.
    EXPECT_EQ(NSStringExtension::fileSize(dir.string()), 1);
    EXPECT_EQ(NSStringExtension::fileSize((dir / "a.bin").string()), 0);
    EXPECT_EQ(NSStringExtension::fileSize((dir / "missing").string()), 0);
    fs::remove_all(dir);
}

TEST(QuibraToolsTest, LevelBadges)
{
    // Six levels per badge family: 1–6 jingzai, 7–12 xiaojing, 13–18 dajing, 19–24 haojing, 25–30
    // jingwang, 31–36 jingshen. For example, 13 is the first of the third family. Levels 0 down to
    // -4 keep the raw number in the first family, while 37 and -5 have no badge.
    const std::pair<int, const char*> cases[] = {
        {1, "level_jingzai_1.png"},    {6, "level_jingzai_6.png"},   {7, "level_xiaojing_1.png"},
        {13, "level_dajing_1.png"},    {24, "level_haojing_6.png"},  {25, "level_jingwang_1.png"},
        {36, "level_jingshen_6.png"},  {0, "level_jingzai_0.png"},   {-4, "level_jingzai_-4.png"},
    };
    for (auto [level, name] : cases) EXPECT_EQ(QuibraTools::getImageName(level), std::optional<std::string>(name));
    EXPECT_EQ(QuibraTools::getImageName(37), std::nullopt);
    EXPECT_EQ(QuibraTools::getImageName(-5), std::nullopt);
    // The fans level image is a fixed prefix followed by the number.
    EXPECT_EQ(QuibraTools::getFansLevelImage(12), "icon_fense__level12");
}

TEST(QuibraToolsTest, ImageAddresses)
{
    struct Case {
        const char* path;
        const char* base;
        const char* url;
    } cases[] = {
        {"/static/a.png", "http://img.example/", "http://img.example/static/a.png"},
        {"static/a.png", "http://img.example", "http://img.example/static/a.png"},
        {"//static/a.png", "https://img.example//", "https://img.example/static/a.png"},
        {"https://cdn.example/b.png", "http://img.example", "https://cdn.example/b.png"},
        {"file:///etc/passwd", "http://img.example", ""},
        {"a.png", "ftp://img.example", ""},
        {"", "http://img.example", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(QuibraTools::imageURLWithPath(c.path, c.base), c.url) << c.path;
}

TEST(QuibraToolsTest, DatesInTheDeviceTimeZone)
{
    // Shanghai time is UTC+8, so second 0 shows as 08:00 and 5 h 7 min later as 13:07; the zone is
    // reset with an empty name at the end.
    base::setDefaultTimeZone("Asia/Shanghai");
    EXPECT_EQ(QuibraTools::dateWithTimeHourFromMinitue(0), "08:00");
    EXPECT_EQ(QuibraTools::dateWithTimeHourFromMinitue(3600 * 5 + 60 * 7), "13:07");
    // 2024-12-30 12:00 local falls in week 1 of 2025: the calendar year is shown.
    EXPECT_EQ(QuibraTools::dateWithTimeYearFromDay(1735531200), "2024-12-30");
    // A fractional timestamp gives the same day as its whole second.
    EXPECT_EQ(QuibraTools::dateWithTimeYearFromDay(1735531200.9), "2024-12-30");
    base::setDefaultTimeZone("");
}

TEST(QuibraToolsTest, TextCutting)
{
    // superString is a substring test that returns false for an empty needle.
    EXPECT_TRUE(QuibraTools::superString("abc", "b"));
    EXPECT_FALSE(QuibraTools::superString("abc", ""));
    EXPECT_FALSE(QuibraTools::superString("abc", "d"));
    // filterHtml removes complete tags, attributes included, and leaves a lone '>' or an unclosed
    // '<' as text.
    EXPECT_EQ(QuibraTools::filterHtml("<b>word</b>"), "word");
    EXPECT_EQ(QuibraTools::filterHtml("<p class=\"x\">a <i>b</i></p>"), "a b");
    EXPECT_EQ(QuibraTools::filterHtml("plain 1 > 0"), "plain 1 > 0");
    EXPECT_EQ(QuibraTools::filterHtml("open <tag"), "open <tag");
    // For this input cutStringWithSource returns the first four characters, and both cutters map
    // nullopt to nullopt. cutXmlStringWithSource returns the text between the outer tags.
    EXPECT_EQ(QuibraTools::cutStringWithSource(std::string("超级房管abc")), std::optional<std::string>("超级房管"));
    EXPECT_EQ(QuibraTools::cutStringWithSource(std::nullopt), std::nullopt);
    EXPECT_EQ(QuibraTools::cutXmlStringWithSource(std::string("<a>inner</a>")), std::optional<std::string>("inner"));
    EXPECT_EQ(QuibraTools::cutXmlStringWithSource(std::nullopt), std::nullopt);
}

} // namespace
