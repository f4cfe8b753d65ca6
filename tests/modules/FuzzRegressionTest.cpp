// The kept inputs of the Interpolate page data and OSC packet fuzz targets,
// through their entries.

#include <gtest/gtest.h>

#include "FuzzEntries.h"
#include "FuzzInputs.h"
#include "NNIPage.h"
#include "RGBPage.h"
#include "ofJson.h"

TEST(NniPageDataFuzzInputs, EachIsReadAndChecked) {
    auto inputs = fuzzInputs("nni_page_data");
    ASSERT_FALSE(inputs.empty());
    for (const auto& [name, bytes] : inputs) {
        SCOPED_TRACE(name);
        fuzzNniPageData(bytes.data(), bytes.size());
    }
}

// The module seeds are page data as the program saves it: each must be taken,
// or the fuzzer would start from refused data only.
TEST(NniPageDataFuzzInputs, TheSavedPageSeedsAreTaken) {
    int seen = 0;
    for (const auto& [name, bytes] : fuzzInputs("nni_page_data")) {
        if (name.rfind("seed-module-", 0) != 0) continue;
        SCOPED_TRACE(name);
        ++seen;
        NniPageData data;
        EXPECT_TRUE(readNniPageData(ofJson::parse(bytes.begin(), bytes.end()), data));
        EXPECT_FALSE(data.points.empty());
    }
    EXPECT_GT(seen, 0);
}

TEST(RgbPageDataFuzzInputs, EachIsReadAndChecked) {
    auto inputs = fuzzInputs("rgb_page_data");
    ASSERT_FALSE(inputs.empty());
    for (const auto& [name, bytes] : inputs) {
        SCOPED_TRACE(name);
        fuzzRgbPageData(bytes.data(), bytes.size());
    }
}

// The module seeds are page data as the Draw page saves it: each is taken.
TEST(RgbPageDataFuzzInputs, TheSavedPageSeedsAreTaken) {
    int seen = 0;
    for (const auto& [name, bytes] : fuzzInputs("rgb_page_data")) {
        if (name.rfind("seed-module-", 0) != 0) continue;
        SCOPED_TRACE(name);
        ++seen;
        RgbPageData data;
        EXPECT_TRUE(readRgbPageData(ofJson::parse(bytes.begin(), bytes.end()), data));
        EXPECT_FALSE(data.points.empty());
    }
    EXPECT_GT(seen, 0);
}

TEST(OscPacketFuzzInputs, EachIsDecodedAndWrittenAgain) {
    auto inputs = fuzzInputs("osc_packet");
    ASSERT_FALSE(inputs.empty());
    for (const auto& [name, bytes] : inputs) {
        SCOPED_TRACE(name);
        fuzzOscPacket(bytes.data(), bytes.size());
    }
}
