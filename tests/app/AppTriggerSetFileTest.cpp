// A set holding a Trigger module: saved as the golden file byte for byte and
// loaded back to the same bytes; Trigger page data that is malformed fails
// the whole load.

#include <gtest/gtest.h>

#include <fstream>

#include "AppHarness.h"
#include "DialogAnswer.h"
#include "Edge.h"
#include "FileText.h"
#include "OpenSetState.h"
#include "TempFolder.h"
#include "ofSystemUtils.h"

namespace {

// Two triggers with two parameters each, the second in switch mode, and a
// MIDI mapping on the cursor's x.
ofJson triggerData() {
    ofJson data = {{"active", true}, {"points", ofJson::array()}};
    data["points"].push_back({{"pos", {{"x", 0.25}, {"y", 0.5}}},
                              {"radius", 0.125},
                              {"threshold", 0.75},
                              {"switch", false},
                              {"parameters", {{"1/7", 0.25}, {"1/8", 0.5}}}});
    data["points"].push_back({{"pos", {{"x", 0.75}, {"y", 0.5}}},
                              {"radius", 0.0625},
                              {"threshold", 0.5},
                              {"switch", true},
                              {"parameters", {{"2/1", 1}, {"2/2", 0.875}}}});
    data["midi"] = ofJson::array({{{"name", "slider/x"}, {"value", "1/20"}}});
    return data;
}

}  // namespace

TEST(TriggerSetFile, ASetWithATriggerModuleSavesAsTheGoldenFileAndLoadsBackToTheSameBytes) {
    AppHarness h;
    REQUIRE_APP(h);
    TempFolder dir;
    ofApp& app = *h.app;
    app.clearSet();
    app.addModule("trigger", 0.5f, 0.5f);
    app.graph.modules()[0]->node().setPosition(0.5f, 0.25f);
    ASSERT_TRUE(app.graph.modules()[0]->loadJson(triggerData()));
    app.addOscIn("47641", 0.125f, 0.5f);
    app.addOscOut("127.0.0.1", "47642", 0.875f, 0.5f);
    app.graph.connect(edge("osc:47641", "trigger/1", true, false));
    app.graph.connect(edge("trigger/1", "osc:127.0.0.1:47642", false, true));
    h.frame(2);
    save(app, dir / "trigger.vrk");

    const std::filesystem::path golden =
        std::filesystem::path(ORVANE_TEST_DATA) / "sets/trigger.vrk";
    // Set ORVANE_WRITE_GOLDEN=1 to write the golden file anew, on purpose.
    writeGoldenWhenAsked(dir / "trigger.vrk", golden);
    const std::string written = readFile(dir / "trigger.vrk");
    ASSERT_EQ(written, readFile(golden));

    load(app, golden);
    ASSERT_EQ(h.moduleNames(), std::vector<std::string>{"trigger/1"});
    const ofJson data = app.graph.modules()[0]->saveJson();
    ASSERT_EQ(data["points"].size(), 2u);
    EXPECT_EQ(data["points"][1]["switch"], true);
    EXPECT_EQ(data["parameters"], (ofJson{"1/7", "1/8", "2/1", "2/2"}));
    EXPECT_EQ(data["active"], true);
    h.frame(2);
    save(app, dir / "again.vrk");
    EXPECT_EQ(readFile(dir / "again.vrk"), written);
}

TEST(TriggerSetFile, MalformedTriggerPageDataFailsTheWholeLoadAndKeepsTheOpenSet) {
    AppHarness h;
    REQUIRE_APP(h);
    TempFolder dir;
    ofJson set = ofLoadJson(std::filesystem::path(ORVANE_TEST_DATA) / "sets/trigger.vrk");
    ASSERT_TRUE(set.is_object());
    for (const char* key : {"radius", "switch"}) {
        SCOPED_TRACE(key);
        ofJson broken = set;
        broken["Modules"][0]["data"]["points"][1].erase(key);
        std::ofstream(dir / "broken.vrk") << broken.dump(4);
        h.app->addModule("noise", 0.5f, 0.5f);
        const OpenSetState before = OpenSetState::of(*h.app);
        load(*h.app, dir / "broken.vrk");
        expectKept(before, *h.app);
    }
}

// A save the writer cannot make (here a folder that is not there; a value
// that is not finite fails the same way) writes nothing and must not look
// saved: the title keeps naming the set as it was last saved.
TEST(TriggerSetFile, ASaveThatCannotBeWrittenLeavesTheTitleAsItWas) {
    AppHarness h;
    REQUIRE_APP(h);
    TempFolder dir;
    ofApp& app = *h.app;
    app.clearSet();
    app.addModule("trigger", 0.5f, 0.5f);
    ASSERT_TRUE(app.graph.modules()[0]->loadJson(triggerData()));
    save(app, dir / "missing" / "set.vrk");
    EXPECT_FALSE(std::filesystem::exists(dir / "missing" / "set.vrk"));
    EXPECT_EQ(ofGetWindowTitle(), "Orvane - untitled");

    save(app, dir / "set.vrk");
    EXPECT_EQ(ofGetWindowTitle(), "Orvane - set.vrk");
    save(app, dir / "missing" / "other.vrk");
    EXPECT_EQ(ofGetWindowTitle(), "Orvane - set.vrk");
}
