// The kept inputs of the Gesture page data fuzz target, through its entry.

#include <gtest/gtest.h>

#include "FuzzEntries.h"
#include "FuzzInputs.h"
#include "GesturePage.h"
#include "ofJson.h"

TEST(GesturePageDataFuzzInputs, EachIsReadAndChecked) {
    auto inputs = fuzzInputs("gesture_page_data");
    ASSERT_FALSE(inputs.empty());
    for (const auto& [name, bytes] : inputs) {
        SCOPED_TRACE(name);
        fuzzGesturePageData(bytes.data(), bytes.size());
    }
}

// The module seeds are page data as the program saves it: each must be taken,
// or the fuzzer would start from refused data only.
TEST(GesturePageDataFuzzInputs, TheSavedPageSeedsAreTaken) {
    int seen = 0;
    for (const auto& [name, bytes] : fuzzInputs("gesture_page_data")) {
        if (name.rfind("seed-module-", 0) != 0) continue;
        SCOPED_TRACE(name);
        ++seen;
        GesturePageData data;
        EXPECT_TRUE(readGesturePageData(ofJson::parse(bytes.begin(), bytes.end()), data));
        EXPECT_FALSE(data.gestures.empty());
    }
    EXPECT_GT(seen, 0);
}
