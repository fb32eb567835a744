/*
 * Checks base::format, a printf-style formatter that also takes %@ for Values, Value pointers,
 * strings and plain numbers. A table test compares each result with its expected text. A second
 * test covers missing or extra arguments, unknown or trailing specifiers, a null format and huge
 * widths, and expects plain text rather than a crash.
 */
#include "platform/base/Format.h"

#include <gtest/gtest.h>

using base::format;
using base::Value;

TEST(FormatTest, ConversionsTable) {
    // absent is a default-constructed Value; %@ prints it as (null), the same as a null Value
    // pointer.
    Value num = 12.5, text = "abc", absent;
    std::string s = "std";
    struct Case {
        std::string got, want;
    } cases[] = {
        {format("%@", num), "12.5"},
        {format("%@", Value(3)), "3"},
        {format("%@", text), "abc"},
        {format("%@", absent), "(null)"},
        {format("%@|%@", &num, static_cast<const Value*>(nullptr)), "12.5|(null)"},
        {format("%@ %@", s, "lit"), "std lit"},
        {format("%@", 7), "7"},
        {format("%@", 0.1), "0.1"},
        {format("%@", true), "1"},
        {format("%@", Value{{"a", 1}}), R"({"a":1})"},
        {format("%d|%i|%ld|%lld|%u", 1, -2, 3L, 4LL, 5u), "1|-2|3|4|5"},
        {format("%02d:%02d", 5, 7), "05:07"},
        {format("%-4d|%4d", 1, 2), "1   |   2"},
        {format("%.2f", 12.345), "12.35"},
        {format("%.2f", 1.005), "1.00"},
        {format("%f", 1.5), "1.500000"},
        {format("%.1f万", 12.34), "12.3万"},
        {format("%x %X %#x", 255, 255, 255), "ff FF 0xff"},
        {format("%u", -1), "4294967295"},
        {format("%lu", static_cast<unsigned long>(-1)), "18446744073709551615"},
        {format("%s|%s", "c-str", s), "c-str|std"},
        {format("%.2s", "晶币"), ""},              // never splits a character
        {format("%.3s", "晶币"), "晶"},
        {format("%5s|%-5s|", "ab", "晶"), "   ab|晶    |"},
        {format("%c%c", 'O', 'K'), "OK"},
        {format("100%%"), "100%"},
        {format("%d", "42abc"), "42"},         // text to a number conversion
        {format("%.1f", Value("2.25")), "2.2"},
        {format("%d", 2.9), "2"},
        {format("登录后才能%@", "送礼"), "登录后才能送礼"},
        {format("[f:%d]", 3), "[f:3]"},
        {format("%*d", 4, 7), "   7"},
    };
    // Each pair is checked on its own, so one mismatch does not hide the others.
    for (auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(FormatTest, MissingOrExtraArgumentsAndOddSpecsAreSafe) {
    // With no argument left, %d prints 0 and %s prints (null).
    EXPECT_EQ(format("%@ and %d and %s", "one"), "one and 0 and (null)");
    EXPECT_EQ(format("no specs", 1, 2), "no specs");
    EXPECT_EQ(format("tail %"), "tail %");
    EXPECT_EQ(format("%k?", 1), "%k?");
    EXPECT_EQ(format(nullptr), "");
    EXPECT_EQ(format("%@", static_cast<const char*>(nullptr)), "(null)");
    // The requested width of 99999 is cut so that the whole output is 4096 characters long.
    EXPECT_EQ(format("%99999d", 1).size(), 4096u); // width is bounded
}
