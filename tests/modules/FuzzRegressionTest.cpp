// The kept inputs of the Interpolate page data and OSC packet fuzz targets,
// through their entries.

#include <gtest/gtest.h>

#include "CBCSPageData.h"
#include "FuzzEntries.h"
#include "FuzzInputs.h"
#include "NNIPage.h"
#include "NoiseGenerator.h"
#include "TriggerPage.h"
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

TEST(CbcsPageDataFuzzInputs, EachIsReadCheckedPlacedAndSearched) {
    auto inputs = fuzzInputs("cbcs_page_data");
    ASSERT_FALSE(inputs.empty());
    for (const auto& [name, bytes] : inputs) {
        SCOPED_TRACE(name);
        fuzzCbcsPageData(bytes.data(), bytes.size());
    }
}

// The module seeds are page data as the program saves it, the result seeds
// what the analysis program answers: each must be taken.
TEST(CbcsPageDataFuzzInputs, TheSavedPageAndResultSeedsAreTaken) {
    int seen = 0;
    for (const auto& [name, bytes] : fuzzInputs("cbcs_page_data")) {
        const bool module = name.rfind("seed-module-", 0) == 0;
        if (!module && name.rfind("seed-result", 0) != 0) continue;
        SCOPED_TRACE(name);
        ++seen;
        CbcsPageData data;
        EXPECT_TRUE(readCbcsPageData(ofJson::parse(bytes.begin(), bytes.end()),
                                     module ? CbcsDataKind::PageData : CbcsDataKind::AnalysisResult,
                                     data));
        EXPECT_FALSE(data.units.empty());
    }
    EXPECT_GE(seen, 3);
}

TEST(OscPacketFuzzInputs, EachIsDecodedAndWrittenAgain) {
    auto inputs = fuzzInputs("osc_packet");
    ASSERT_FALSE(inputs.empty());
    for (const auto& [name, bytes] : inputs) {
        SCOPED_TRACE(name);
        fuzzOscPacket(bytes.data(), bytes.size());
    }
}

TEST(TriggerPageDataFuzzInputs, EachIsReadAndChecked) {
    auto inputs = fuzzInputs("trigger_page_data");
    ASSERT_FALSE(inputs.empty());
    for (const auto& [name, bytes] : inputs) {
        SCOPED_TRACE(name);
        fuzzTriggerPageData(bytes.data(), bytes.size());
    }
}

// The module seeds are page data as the program saves it: each must be taken.
TEST(TriggerPageDataFuzzInputs, TheSavedPageSeedsAreTaken) {
    int seen = 0;
    for (const auto& [name, bytes] : fuzzInputs("trigger_page_data")) {
        if (name.rfind("seed-module-", 0) != 0) continue;
        SCOPED_TRACE(name);
        ++seen;
        TriggerPageData data;
        EXPECT_TRUE(readTriggerPageData(ofJson::parse(bytes.begin(), bytes.end()), data));
        EXPECT_FALSE(data.triggers.empty());
    }
    EXPECT_GT(seen, 0);
}

// Noise page data: every kept input through the entry, and the seeds saved
// by the program taken whole.
TEST(NoisePageDataFuzzInputs, EachIsReadCheckedAndWrittenAgain) {
    auto inputs = fuzzInputs("noise_page_data");
    ASSERT_FALSE(inputs.empty());
    for (const auto& [name, bytes] : inputs) {
        SCOPED_TRACE(name);
        fuzzNoisePageData(bytes.data(), bytes.size());
    }
}

TEST(NoisePageDataFuzzInputs, TheModuleSeedsAreTaken) {
    int seen = 0;
    for (const auto& [name, bytes] : fuzzInputs("noise_page_data")) {
        if (name.rfind("seed-module-", 0) != 0) continue;
        SCOPED_TRACE(name);
        ++seen;
        NoisePageData data;
        EXPECT_TRUE(readNoisePageData(ofJson::parse(bytes.begin(), bytes.end()), data));
    }
    EXPECT_GT(seen, 0);
}
