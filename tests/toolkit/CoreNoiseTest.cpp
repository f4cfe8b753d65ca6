#include <gtest/gtest.h>

#include <cmath>

#include "ofMath.h"

TEST(SmoothNoise, StaysWithinZeroToOneAndUsesMostOfTheRange) {
    float lo1 = 1, hi1 = 0, lo2 = 1, hi2 = 0;
    for (int i = 0; i < 20000; ++i) {
        float t = i * 0.0137f - 50.0f;
        float a = ofNoise(t);
        float b = ofNoise(t, 2000.0f * (i % 17) + 0.31f * i);
        ASSERT_GE(a, 0.0f);
        ASSERT_LE(a, 1.0f);
        ASSERT_GE(b, 0.0f);
        ASSERT_LE(b, 1.0f);
        lo1 = std::min(lo1, a), hi1 = std::max(hi1, a);
        lo2 = std::min(lo2, b), hi2 = std::max(hi2, b);
    }
    EXPECT_LT(lo1, 0.3f);
    EXPECT_GT(hi1, 0.7f);
    EXPECT_LT(lo2, 0.3f);
    EXPECT_GT(hi2, 0.7f);
}

TEST(SmoothNoise, NeighbouringInputsGiveCloseValuesAndEqualInputsEqualValues) {
    const float step = 0.001f;
    for (int i = 0; i < 5000; ++i) {
        float x = i * 0.0371f;
        float y = 1000.0f + i * 0.011f;
        EXPECT_LT(std::fabs(ofNoise(x + step) - ofNoise(x)), 0.01f) << "x " << x;
        EXPECT_LT(std::fabs(ofNoise(x + step, y) - ofNoise(x, y)), 0.01f) << "x " << x;
        EXPECT_LT(std::fabs(ofNoise(x, y + step) - ofNoise(x, y)), 0.01f) << "y " << y;
    }
    EXPECT_EQ(ofNoise(3.3f, 7.7f), ofNoise(3.3f, 7.7f));
    // Inputs far apart are not tied to each other.
    EXPECT_NE(ofNoise(0.5f, 2000.0f), ofNoise(0.5f, 3000.0f));
}

// Streams of one-dimensional noise started some hundreds or thousands
// apart (as the generators' start phases are) follow different paths.
TEST(SmoothNoise, OneDimensionalNoiseDoesNotRepeatAtOffsetsUnderTenThousand) {
    for (float offset : {256.0f, 512.0f, 1000.0f, 4096.0f, 9984.0f}) {
        int differ = 0;
        for (int i = 0; i < 1000; ++i) {
            float x = float(i) * 0.37f;
            if (std::fabs(ofNoise(x) - ofNoise(x + offset)) > 0.01f) ++differ;
        }
        EXPECT_GT(differ, 600) << "offset " << offset;
    }
}

TEST(Random, StaysInItsRange) {
    ofSeedRandom(7);
    for (int i = 0; i < 10000; ++i) {
        float v = ofRandom(1.0f);
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
        float w = ofRandom(-3.0f, 2.0f);
        ASSERT_GE(w, -3.0f);
        ASSERT_LT(w, 2.0f);
    }
    EXPECT_EQ(ofRandom(4.0f, 4.0f), 4.0f);
}

TEST(MapValue, MapsLinearlyAndClampsOnRequest) {
    EXPECT_FLOAT_EQ(ofMap(5, 0, 10, 0, 1), 0.5f);
    EXPECT_FLOAT_EQ(ofMap(15, 0, 10, 0, 1), 1.5f);
    EXPECT_FLOAT_EQ(ofMap(15, 0, 10, 0, 1, true), 1.0f);
    EXPECT_FLOAT_EQ(ofMap(-5, 0, 10, 1, 0, true), 1.0f);
    EXPECT_FLOAT_EQ(ofMap(3, 2, 2, 7, 9), 7.0f);  // an empty input range gives the low output
}

TEST(SmoothNoise, InputsNoNumberOrTooLargeGiveTheMiddleValue) {
    const float nan = std::nanf("");
    const float inf = INFINITY;
    EXPECT_EQ(ofNoise(nan), 0.5f);
    EXPECT_EQ(ofNoise(inf), 0.5f);
    EXPECT_EQ(ofNoise(nan, 1000.0f), 0.5f);
    EXPECT_EQ(ofNoise(1.0f, -inf), 0.5f);
    EXPECT_EQ(ofNoise(3e30f, 0.0f), 0.5f);
}

// Rows of two-dimensional noise (the drift gives trigger i the rows 2000 i
// and 2000 i + 1000) follow different paths at every offset under the
// period, 256 and 16 x 2000 = 32000 among them, and so do columns; at the
// period itself they meet again.
TEST(SmoothNoise, TwoDimensionalNoiseDoesNotRepeatAlongEitherInputUnderItsPeriod) {
    auto differing = [](auto at) {
        int differ = 0;
        for (int i = 0; i < 1000; ++i)
            if (std::fabs(at(float(i) * 0.37f)) > 0.01f) ++differ;
        return differ;
    };
    for (float row : {0.0f, 2000.0f, 31000.0f}) {
        for (float offset : {256.0f, 512.0f, 1000.0f, 4096.0f, 32000.0f, 65280.0f}) {
            SCOPED_TRACE("row " + std::to_string(row) + " offset " + std::to_string(offset));
            EXPECT_GT(
                differing([&](float t) { return ofNoise(t, row) - ofNoise(t, row + offset); }),
                600);
            EXPECT_GT(differing([&](float t) {
                          return ofNoise(row + t, t) - ofNoise(row + offset + t, t);
                      }),
                      600);
        }
        SCOPED_TRACE("row " + std::to_string(row));
        EXPECT_EQ(differing([&](float t) { return ofNoise(t, row) - ofNoise(t, row + 65536.0f); }),
                  0);
    }
}

// The double form follows the float form where a float holds the input,
// keeps moving where a float would round a small step away, and repeats at
// the period.
TEST(SmoothNoise, TheDoubleFormKeepsTheStepsOfALargeInput) {
    for (int i = 0; i < 2000; ++i) {
        const float x = float(i) * 0.731f - 300.0f;
        ASSERT_NEAR(ofNoise(double(x)), ofNoise(x), 1e-4f) << x;
    }
    // 9999 + 0.0002 is 9999 in float: the slowest generator's step.
    const double from = 9999.3;
    ASSERT_EQ(float(from + 0.0002), float(from));
    EXPECT_NE(ofNoise(from + 0.0002), ofNoise(from));
    int moving = 0;
    float before = ofNoise(from);
    for (int k = 1; k <= 100; ++k) {
        const float now = ofNoise(from + 0.0002 * k);
        if (now != before) ++moving;
        before = now;
    }
    EXPECT_GT(moving, 90);
    for (double x : {0.25, 1234.5, 40000.125})
        EXPECT_NEAR(ofNoise(x), ofNoise(x + ofNoisePeriod), 1e-6) << x;
    EXPECT_EQ(ofNoise(std::nan("")), 0.5f);
    EXPECT_EQ(ofNoise(2e9), 0.5f);
}
