// The set-file and autosave fuzz targets' kept inputs, through their entries.

#include <gtest/gtest.h>

#include "AppHarness.h"
#include "FuzzEntries.h"
#include "FuzzInputs.h"
#include "TempFolder.h"

TEST(SetFileFuzzInputs, EachLoadsDrawsSavesAndClears) {
    AppHarness h;
    REQUIRE_APP(h);
    TempFolder folder;
    auto inputs = fuzzInputs("set_file");
    ASSERT_FALSE(inputs.empty());
    for (const auto& [name, bytes] : inputs) {
        SCOPED_TRACE(name);
        fuzzSetFile(*h.app, folder.path() / "input.vrk", bytes.data(), bytes.size());
        EXPECT_TRUE(h.app->graph.modules().empty());
        EXPECT_TRUE(h.app->graph.connections().empty());
    }
}

// The entry really loads: a good set reaches the graph (the folder is taken
// only when loading succeeds, and clearing keeps it).
TEST(SetFileFuzzInputs, TheGoldenSeedIsLoadedBeforeItIsCleared) {
    AppHarness h;
    REQUIRE_APP(h);
    TempFolder folder;
    for (const auto& [name, bytes] : fuzzInputs("set_file")) {
        if (name != "seed-two-interpolate.vrk") continue;
        h.app->lastFolder.clear();
        fuzzSetFile(*h.app, folder.path() / "golden.vrk", bytes.data(), bytes.size());
        EXPECT_EQ(h.app->lastFolder, (folder.path() / "").string());
        return;
    }
    FAIL() << "seed-two-interpolate.vrk is missing";
}

TEST(AutosaveFuzzInputs, EachIsOfferedAndWrittenAgainOrSetAside) {
    TempFolder folder;
    auto inputs = fuzzInputs("autosave");
    ASSERT_FALSE(inputs.empty());
    for (const auto& [name, bytes] : inputs) {
        SCOPED_TRACE(name);
        fuzzAutosave(folder / "autosave", bytes.data(), bytes.size());
    }
}
