/*
 * Tests the text conversions in ofUtils with tables of inputs and expected results: text to int
 * and float, float to text, and splitting on a delimiter.
 */
#include <gtest/gtest.h>

#include "ofUtils.h"

struct IntCase {
    const char* text;
    int value;
};

// ofToInt skips leading blanks, takes one sign, then reads digits up to the first other character,
// giving 0 when no digit follows. A blank between sign and digit gives 0, and values beyond the
// int range clamp to its limits.
TEST(TextToInt, ReadsLeadingBlanksSignAndDigitsElseZero) {
    const IntCase cases[] = {
        {"12", 12},
        {"  7", 7},
        {"\t-3", -3},
        {"+5", 5},
        {"3/45", 3},
        {"1/2/3", 1},
        {"a", 0},
        {"", 0},
        {"-", 0},
        {" - 4", 0},
        {"200", 200},
        {"007", 7},
        {"12abc", 12},
        {"x12", 0},
        {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ofToInt(c.text), c.value) << "text: \"" << c.text << "\"";
}

struct FloatTextCase {
    float value;
    const char* text;
};

// The default form keeps six significant digits, so 1/3 gives "0.333333", while 1000000 switches
// to "1e+06".
TEST(FloatToText, UsesTheDefaultStreamForm) {
    const FloatTextCase cases[] = {
        {0.0f, "0"},           {1.0f, "1"},           {0.5f, "0.5"}, {-0.25f, "-0.25"},
        {1000000.0f, "1e+06"}, {123456.0f, "123456"}, {0.1f, "0.1"}, {1.0f / 3.0f, "0.333333"},
        {0.0001f, "0.0001"},   {0.00001f, "1e-05"},   {30.0f, "30"}, {2.5e-7f, "2.5e-07"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ofToString(c.value), c.text) << "value " << c.value;
}

TEST(FloatToText, FixedPrecisionKeepsTrailingZeros) {
    EXPECT_EQ(ofToString(0.5f, 2), "0.50");
    EXPECT_EQ(ofToString(3.14159f, 3), "3.142");
}

TEST(SplitString, KeepsEmptyPartsUnlessAsked) {
    using V = std::vector<std::string>;
    EXPECT_EQ(ofSplitString("point/3/x", "/"), (V{"point", "3", "x"}));
    EXPECT_EQ(ofSplitString("/a//b/", "/"), (V{"", "a", "", "b", ""}));
    EXPECT_EQ(ofSplitString("/a//b/", "/", true), (V{"a", "b"}));
    // Empty input still yields one empty part, not an empty list.
    EXPECT_EQ(ofSplitString("", "/"), (V{""}));
    EXPECT_EQ(ofSplitString("127.0.0.1:9000", ":"), (V{"127.0.0.1", "9000"}));
}

TEST(TextToFloat, ReadsTheLeadingNumber) {
    EXPECT_FLOAT_EQ(ofToFloat("0.75"), 0.75f);
    EXPECT_FLOAT_EQ(ofToFloat(" -2.5x"), -2.5f);
    EXPECT_FLOAT_EQ(ofToFloat("abc"), 0.0f);
    EXPECT_FLOAT_EQ(ofToFloat("1e3"), 1000.0f);
}
