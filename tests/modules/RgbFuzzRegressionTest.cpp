// The kept inputs of the Draw page data fuzz target, through its entry: read,
// checked and loaded into one Draw page in a hidden window, as the fuzz
// target does.

#include <gtest/gtest.h>

#include "FuzzEntries.h"
#include "FuzzInputs.h"
#include "RGBPage.h"
#include "ofJson.h"

namespace {

std::unique_ptr<RGBPage> makePage() {
    auto page = std::make_unique<RGBPage>();
    page->setup("draw/1", 1024, 1024, 100, ofTrueTypeFont(), 50);
    return page;
}

}  // namespace

TEST(RgbPageDataFuzzInputs, EachIsReadCheckedAndLoadedIntoAPage) {
    auto inputs = fuzzInputs("rgb_page_data");
    ASSERT_FALSE(inputs.empty());
    auto page = makePage();
    for (const auto& [name, bytes] : inputs) {
        SCOPED_TRACE(name);
        fuzzRgbPageData(*page, bytes.data(), bytes.size());
    }
}

// The module seeds are page data as the Draw page saves it: each is taken,
// by the reader and by a page.
TEST(RgbPageDataFuzzInputs, TheSavedPageSeedsAreTaken) {
    int seen = 0;
    for (const auto& [name, bytes] : fuzzInputs("rgb_page_data")) {
        if (name.rfind("seed-module-", 0) != 0) continue;
        SCOPED_TRACE(name);
        ++seen;
        const ofJson json = ofJson::parse(bytes.begin(), bytes.end());
        RgbPageData data;
        EXPECT_TRUE(readRgbPageData(json, data));
        EXPECT_FALSE(data.points.empty());
        EXPECT_TRUE(makePage()->loadJson(json));
    }
    EXPECT_GT(seen, 0);
}

// Page data claiming more pixels than a page holds, each image within what
// an image may be: the reader refuses it, and the entry checks the page does.
TEST(RgbPageDataFuzzInputs, TheKeptInputsHoldPageDataPastTheTotalBound) {
    bool found = false;
    for (const auto& [name, bytes] : fuzzInputs("rgb_page_data")) {
        if (name != "seed-past-the-total.json") continue;
        found = true;
        RgbPageData data;
        EXPECT_FALSE(readRgbPageData(ofJson::parse(bytes.begin(), bytes.end()), data));
    }
    EXPECT_TRUE(found);
}
