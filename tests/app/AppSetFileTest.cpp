// Set files through the file dialogs, answered by the toolkit's test hook.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <thread>

#include "AppHarness.h"
#include "DialogAnswer.h"
#include "Edge.h"
#include "FileText.h"
#include "LogCapture.h"
#include "OpenSetState.h"
#include "OscTestSupport.h"
#include "SetFileRead.h"
#include "TempFolder.h"
#include "ofKeys.h"
#include "ofSystemUtils.h"

namespace {

// Two modules, an OSC input and output, and connections between them.
void buildGraph(AppHarness& h) {
    // Clearing first lets tests call this again and get back the same graph.
    ofApp& app = *h.app;
    app.clearSet();
    app.addModule("noise", 0.1f, 0.2f);
    app.addModule("trigger", 0.6f, 0.3f);
    app.addOscIn("47611", 0.15f, 0.5f);
    app.addOscOut("127.0.0.1", "47612", 0.8f, 0.5f);
    // The second module moves after it is added, so a reload must restore a position other than
    // the one it was added at.
    app.graph.modules()[1]->node().setPosition(0.25f, 0.75f);
    app.graph.connect(edge("osc:47611", "noise/1", true, false, false));
    app.graph.connect(edge("noise/1", "trigger/1", false, false, false));
    // Only this last connection has its final flag set. The round-trip test expects it to load
    // back as the dump.
    app.graph.connect(edge("trigger/1", "osc:127.0.0.1:47612", false, true, true));
}

// A connection as the set file holds it.
ofJson connectionJson(const Connection& c) {
    // `fromOutput` and `toInput` are always written as 0, whatever the connection holds.
    return {{"fromId", c.fromId},
            {"toId", c.toId},
            {"fromOutput", 0},
            {"toInput", 0},
            {"fromInputNode", c.fromInputNode},
            {"toOutputNode", c.toOutputNode},
            {"isDump", c.isDump}};
}

}  // namespace

// The expected text shows the layout: keys in sorted order, four-space indent, null for each empty
// list, and no newline at the end.
TEST(SetFile, SavingAnEmptyGraphWritesNullListsInTheExactLayout) {
    AppHarness h;
    REQUIRE_APP(h);
    TempFolder dir;
    h.app->clearSet();
    save(*h.app, dir / "empty.vrk");
    EXPECT_EQ(readFile(dir / "empty.vrk"),
              "{\n    \"Connections\": null,\n    \"Modules\": null,\n    \"VRK_Version\": 2,\n    "
              "\"in\": null,\n"
              "    \"out\": null\n}");
    // Loading that file back gives an empty graph and puts the file's name in the title.
    load(*h.app, dir / "empty.vrk");
    EXPECT_TRUE(h.app->graph.modules().empty());
    EXPECT_EQ(ofGetWindowTitle(), "Orvane - empty.vrk");
}

TEST(SetFile, SavingAppendsTheExtensionUnlessTheNameEndsInExactlyVrk) {
    struct Case {
        const char* chosen;
        const char* written;
    };
    // Only a lowercase ".vrk" ending counts. "live.VRK" is written as "live.VRK.vrk" and "my.set"
    // as "my.set.vrk", while "live.vrk" stays as it is.
    const Case cases[] = {
        {"live", "live"}, {"live.vrk", "live.vrk"}, {"live.VRK", "live.VRK"}, {"my.set", "my.set"}};
    AppHarness h;
    REQUIRE_APP(h);
    TempFolder dir;
    for (const auto& c : cases) {
        // Each pass arms a new answer, so `asked` counts only that pass's dialog.
        DialogAnswer answer(dir / c.chosen);
        h.app->saveSet();
        std::string expected =
            std::string(c.written) + (std::string(c.chosen).ends_with(".vrk") ? "" : ".vrk");
        EXPECT_TRUE(std::filesystem::exists(dir / expected)) << c.chosen;
        // The name and title keep the chosen name even when ".vrk" was appended on disk.
        EXPECT_EQ(h.app->fileName, c.chosen);
        EXPECT_EQ(ofGetWindowTitle(), std::string("Orvane - ") + c.chosen);
        // The folder is remembered with a trailing separator.
        EXPECT_EQ(h.app->lastFolder, (dir.path() / "").string());
        ASSERT_EQ(answer.asked.size(), 1u);
        EXPECT_EQ(answer.asked[0].defaultName, "untitled.vrk");
        EXPECT_EQ(answer.asked[0].title, "Save VRK set");
    }
}

TEST(SetFile, ASavedGraphLoadsBackWithItsNamesPositionsAndConnectionsAndSavesTheSameBytes) {
    AppHarness h;
    REQUIRE_APP(h);
    TempFolder dir;
    buildGraph(h);
    save(*h.app, dir / "one.vrk");
    // This module is not in the saved file, so the load must drop it.
    h.app->addModule("draw", 0.5f, 0.5f);  // gone after loading
    load(*h.app, dir / "one.vrk");
    ofApp& app = *h.app;
    EXPECT_EQ(h.moduleNames(), (std::vector<std::string>{"noise/1", "trigger/1"}));
    EXPECT_EQ(app.graph.modules()[1]->node().getPosition(), glm::vec2(0.25f, 0.75f));
    ASSERT_EQ(app.graph.inputNodes().size(), 1u);
    EXPECT_EQ(app.graph.inputNodes()[0].getName(), "osc:47611");
    EXPECT_TRUE(app.oscReceivers.at("47611")->isListening());
    EXPECT_EQ(app.graph.outputNodes()[0].getName(), "osc:127.0.0.1:47612");
    ASSERT_EQ(app.graph.connections().size(), 3u);
    EXPECT_TRUE(app.graph.connections()[2].isDump);
    EXPECT_EQ(ofGetWindowTitle(), "Orvane - one.vrk");
    app.addModule("noise", 0.5f, 0.5f);
    // After loading noise/1, the next Noise module is numbered 2.
    EXPECT_EQ(app.graph.modules().back()->node().getName(), "noise/2")
        << "counters continue after the loaded ids";
    // Removing that module restores the loaded graph, so its save must match the first file byte
    // for byte.
    app.graph.removeModule(app.graph.modules().size() - 1);
    save(app, dir / "two.vrk");
    EXPECT_EQ(readFile(dir / "one.vrk"), readFile(dir / "two.vrk"));
}

namespace {

// A set of every module kind, with an active Noise module sending to an OSC
// output that an OSC input feeds too, saved and open as "open.vrk", shown in
// the grid view.
struct OpenSet {
    // Both ports are UDP ports found free at run time. The peer listens on `out`.
    int in = 0, out = 0;
    ofxOscReceiver peer;  // listens at the output
    std::filesystem::path file;
};

void openEveryKind(AppHarness& h, const std::filesystem::path& dir, OpenSet& set) {
    ofApp& app = *h.app;
    // A result of 0 means no listening port was found.
    set.out = osctest::listenOnFreePort(set.peer);
    set.in = osctest::freeUdpPort();
    ASSERT_NE(set.out, 0);
    app.clearSet();
    for (const ModuleKind& kind : ofApp::moduleKinds)
        ASSERT_GE(app.addModule(kind.typeKey, 0.5f, 0.5f), 0) << kind.typeKey;
    // The last module added takes Noise page data with `active` set true, so it sends a point
    // every frame.
    ASSERT_TRUE(app.graph.modules().back()->loadJson({{"active", true},
                                                      {"center x", 0.5},
                                                      {"center y", 0.5},
                                                      {"radius x", 0.5},
                                                      {"radius y", 0.5},
                                                      {"xSpeed", 1},
                                                      {"ySpeed", 1}}));
    const std::string in = std::to_string(set.in), out = std::to_string(set.out);
    app.addOscIn(in, 0.1f, 0.5f);
    app.addOscOut("127.0.0.1", out, 0.9f, 0.5f);
    app.graph.connect(edge("noise/1", "osc:127.0.0.1:" + out, false, true));
    app.graph.connect(edge("osc:" + in, "osc:127.0.0.1:" + out, true, true));
    set.file = dir / "open.vrk";
    save(app, set.file);
    // The folder and view are changed after the save, so a failed load can be seen to keep them
    // while a good load resets the view.
    app.lastFolder = "/kept/";
    app.viewMode = ViewMode::grid;
}

// The open set still sends: the Noise module's point every frame, and what
// reaches the OSC input.
void expectFlowing(AppHarness& h, OpenSet& set) {
    // Draining first discards messages left from earlier, so each check sees only fresh traffic.
    osctest::drain(set.peer);
    bool noise = false, passed = false;
    // The external `oscsend` tool puts one `/fader` message on the OSC input, and an exit code
    // other than 0 fails the test.
    ASSERT_EQ(osctest::run({"oscsend", "127.0.0.1", std::to_string(set.in), "/fader", "f", "0.5"}),
              0);
    // The loop runs up to 500 frames with 5 ms sleeps, and stops early once both kinds of message
    // have reached the peer.
    for (int i = 0; i < 500 && !(noise && passed); ++i) {
        h.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        for (const ofxOscMessage& m : osctest::drain(set.peer))
            (m.getAddress() == "/fader" ? passed : noise) = true;
    }
    EXPECT_TRUE(noise) << "the Noise module's values stopped";
    EXPECT_TRUE(passed) << "the OSC input's value did not pass";
}

}  // namespace

TEST(SetFile, AFailedLoadKeepsTheOpenSetItsTitleAndViewAndItsOutputsKeepSending) {
    AppHarness h;
    REQUIRE_APP(h);
    TempFolder dir;
    OpenSet open;
    openEveryKind(h, dir.path(), open);
    // An ASSERT failure inside the helper returns only from the helper, so the test must stop here
    // on its own.
    if (HasFatalFailure()) return;
    const ofJson good = ofLoadJson(open.file);
    ASSERT_TRUE(good.is_object());
    ASSERT_EQ(good["Modules"].size(), 6u);

    // The open set's own file, one thing broken in it.
    auto broken = [&](const std::function<void(ofJson&)>& change) {
        // `broken` copies the good document, changes one thing, and dumps it with the same
        // four-space indent.
        ofJson set = good;
        change(set);
        return set.dump(4);
    };
    auto pageData = [&](const char* kind, const std::function<void(ofJson&)>& change) {
        // The change applies to the `data` of every module whose type matches `kind`.
        return broken([=](ofJson& set) {
            for (ofJson& module : set["Modules"])
                if (module["type"] == kind) change(module["data"]);
        });
    };
    const std::string text = good.dump(4);
    struct Case {
        const char* what;
        const char* name;
        std::string text;
        const char* logged;  // in the log line besides the file
    };
    const Case cases[] = {
        {"a name not ending in vrk", "set.json", text, "\"vrk\""},
        {"no VRK_Version", "noversion.vrk", broken([](ofJson& s) { s.erase("VRK_Version"); }),
         "VRK_Version"},
        {"truncated JSON", "truncated.vrk", text.substr(0, text.size() / 2), "column"},
        {"an array", "array.vrk", "[1, 2]", "no JSON object"},
        {"a file that is not there", "missing.vrk", "", "doesn't exist"},
        {"a port that is a number", "port.vrk",
         broken([](ofJson& s) { s["in"][0]["port"] = 9000; }), "in[0]"},
        {"an added endpoint without a position", "position.vrk",
         broken([](ofJson& s) { s["out"][0].erase("x"); }), "out[0]"},
        {"a module without a type", "type.vrk",
         broken([](ofJson& s) { s["Modules"][3].erase("type"); }), "Modules[3]"},
        {"a connection whose isDump is 1", "dump.vrk",
         broken([](ofJson& s) { s["Connections"][1]["isDump"] = 1; }), "Connections[1]"},
        {"Interpolate parameters that are a string", "interpolate.vrk",
         pageData("interpolate", [](ofJson& d) { d["parameters"] = "1/7"; }), "interpolate/1"},
        {"a Concatenate page without a radius", "concatenate.vrk",
         pageData("concatenate", [](ofJson& d) { d.erase("radius"); }), "concatenate/1"},
        {"Trigger zones that are no list", "trigger.vrk",
         pageData("trigger", [](ofJson& d) { d["points"] = "none"; }), "trigger/1"},
        {"a Draw page without a radius", "draw.vrk",
         pageData("draw", [](ofJson& d) { d.erase("radius"); }), "draw/1"},
        {"gestures that are a string", "gesture.vrk",
         pageData("gesture", [](ofJson& d) { d["gestures"] = "00"; }), "gesture/1"},
        {"a Noise page without ySpeed", "noise.vrk",
         pageData("noise", [](ofJson& d) { d.erase("ySpeed"); }), "noise/1"},
        {"MIDI mappings that are a number", "midi.vrk",
         pageData("noise", [](ofJson& d) { d["midi"] = 3; }), "noise/1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path file = dir / c.name;
        // The missing-file case writes nothing, so the path does not exist.
        if (std::string(c.name) != "missing.vrk") std::ofstream(file, std::ios::binary) << c.text;
        // The state is recorded fresh each pass, so each failed load is compared with the set open
        // just before it.
        const OpenSetState before = OpenSetState::of(*h.app);
        LogCapture log;
        load(*h.app, file);
        expectKept(before, *h.app);
        EXPECT_EQ(ofGetWindowTitle(), "Orvane - open.vrk");
        // Each failure is logged with the file's path, followed by a reason that includes the
        // case's snippet.
        EXPECT_TRUE(log.contains("Error loading set from " + file.string() + ": "));
        EXPECT_TRUE(log.contains(c.logged)) << "logged: " << ::testing::PrintToString(log.lines());
        // After each refused file, the open set's outputs must still be sending.
        expectFlowing(h, open);
    }

    // The open set's own file still loads, and replaces it.
    load(*h.app, open.file);
    // A successful load replaces the grid view with the graph view.
    EXPECT_EQ(h.app->viewMode, ViewMode::graph);
    EXPECT_EQ(h.moduleNames().size(), 6u);
    expectFlowing(h, open);
}

TEST(SetFile, AFileOverTheSizeBoundIsRefusedBeforeItIsRead) {
    AppHarness h;
    REQUIRE_APP(h);
    TempFolder dir;
    buildGraph(h);
    // Sparse: the file system lends it its size without writing any of it.
    const std::filesystem::path big = dir / "big.vrk";
    std::ofstream(big) << R"({"VRK_Version": 2, "Modules": [)";
    // The file's size is set to one byte over the bound. The load must refuse it by size, with a
    // message naming the bound.
    std::filesystem::resize_file(big, setfile::kFileBounds.maxBytes + 1);
    const OpenSetState before = OpenSetState::of(*h.app);
    LogCapture log;
    load(*h.app, big);
    expectKept(before, *h.app);
    EXPECT_TRUE(log.contains("Error loading set from " + big.string() + ": file is larger than " +
                             std::to_string(setfile::kFileBounds.maxBytes) + " bytes"))
        << ::testing::PrintToString(log.lines());
}

TEST(SetFile, ASetNestedBeyondTheBoundIsRefusedWhileItIsParsed) {
    AppHarness h;
    REQUIRE_APP(h);
    TempFolder dir;
    buildGraph(h);
    const std::size_t depth = setfile::kFileBounds.maxDepth;
    // Nested to the bound under the document's object, in a key nobody
    // reads, it loads; one level more is refused.
    for (std::size_t levels : {depth - 1, depth}) {
        SCOPED_TRACE(levels);
        std::string nest = std::string(levels, '[') + std::string(levels, ']');
        std::ofstream(dir / "deep.vrk")
            << R"({"VRK_Version": 2, "Connections": null, "x": )" << nest << "}";
        const OpenSetState before = OpenSetState::of(*h.app);
        LogCapture log;
        load(*h.app, dir / "deep.vrk");
        if (levels == depth - 1) {
            EXPECT_EQ(ofGetWindowTitle(), "Orvane - deep.vrk");
            // A good load replaced the graph, so it is rebuilt before the next pass records its
            // state.
            buildGraph(h);
        } else {
            expectKept(before, *h.app);
            EXPECT_TRUE(log.contains("nests deeper than " + std::to_string(depth)));
        }
    }
}

TEST(SetFile, ACancelledDialogChangesNothing) {
    AppHarness h;
    REQUIRE_APP(h);
    buildGraph(h);
    // Neither call changes the graph, as the counts below show.
    load(*h.app, "");
    save(*h.app, "");
    EXPECT_EQ(h.app->graph.modules().size(), 2u);
    EXPECT_EQ(h.app->graph.connections().size(), 3u);
}

TEST(SetFile, SkipsUnknownKindsMalformedPortsAndInvalidConnectionsAndKeepsAbsentDevices) {
    AppHarness h;
    REQUIRE_APP(h);
    TempFolder dir;
    std::ofstream(dir / "mixed.vrk") << R"({
        "VRK_Version": 2,
        "in": [{"port": "in:Not Connected", "x": 0.1, "y": 0.1}, {"port": "osc:90a0", "x": 0.1, "y": 0.2},
               {"port": "osc:47621", "x": 0.1, "y": 0.3}],
        "out": [{"port": "out:Nowhere", "x": 0.9, "y": 0.1}, {"port": "osc:127.0.0.1:x", "x": 0.9, "y": 0.2},
                {"port": "osc:localhost:47622", "x": 0.9, "y": 0.3}],
        "Modules": {"a": {"type": "sampler", "id": 1, "x": 0, "y": 0, "data": {}},
                    "b": {"type": "noise", "id": 4.7, "x": 0.5, "y": true, "data": {
                        "active": false, "center x": 0.5, "center y": 0.5, "radius x": 0.5,
                        "radius y": 0.5, "xSpeed": 1, "ySpeed": 1}}},
        "Connections": [
            {"fromId": "in:Not Connected", "toId": "noise/4", "fromOutput": 0, "toInput": 0,
             "fromInputNode": true, "toOutputNode": false, "isDump": false},
            {"fromId": "noise/4", "toId": "out:Nowhere", "fromOutput": 0, "toInput": 0,
             "fromInputNode": false, "toOutputNode": true, "isDump": false},
            {"fromId": "noise/4", "toId": "sampler/1", "fromOutput": 0, "toInput": 0,
             "fromInputNode": false, "toOutputNode": false, "isDump": false},
            {"fromId": "osc:47621", "toId": "osc:localhost:47622", "fromOutput": 0, "toInput": 0,
             "fromInputNode": true, "toOutputNode": true, "isDump": true}]
    })";
    // Of the inputs, osc:90a0 is skipped because its port is not all digits. Of the outputs, the
    // port "x" is skipped the same way.
    load(*h.app, dir / "mixed.vrk");
    EXPECT_EQ(h.moduleNames(), (std::vector<std::string>{"noise/4"}));
    EXPECT_EQ(h.app->graph.modules()[0]->node().getPosition(), glm::vec2(0.5f, 1.0f));
    // The MIDI devices that are not there keep their nodes, greyed, and
    // their connections, to be opened when they appear.
    auto names = [](const auto& nodes) {
        std::vector<std::pair<std::string, bool>> out;
        for (const VRKNode& n : nodes)
            out.emplace_back(n.getName(), n.isOffline());
        return out;
    };
    using Named = std::vector<std::pair<std::string, bool>>;
    EXPECT_EQ(names(h.app->graph.inputNodes()),
              (Named{{"in:Not Connected", true}, {"osc:47621", false}}));
    EXPECT_EQ(names(h.app->graph.outputNodes()),
              (Named{{"out:Nowhere", true}, {"osc:localhost:47622", false}}));
    ASSERT_EQ(h.app->graph.connections().size(), 4u);
    EXPECT_EQ(h.app->graph.connections()[0].fromId, "in:Not Connected");
    EXPECT_EQ(h.app->graph.connections()[1].toId, "out:Nowhere");
    // A connection is kept even when one of its ends is missing, here sampler/1.
    EXPECT_EQ(h.app->graph.connections()[2].toId, "sampler/1")
        << "a connection to a missing module stays";
    EXPECT_EQ(h.app->graph.connections()[3].fromId, "osc:47621");
    EXPECT_EQ(ofGetWindowTitle(), "Orvane - mixed.vrk");
}

TEST(SetFile, ASkippedEndpointNeedsNoPosition) {
    // One case per rule that skips an endpoint; each lacks a numeric
    // position, which only an endpoint that is added needs.
    struct Case {
        const char* list;
        const char* port;
    };
    const Case cases[] = {
        {"in", "in:Not Connected"},  // a MIDI device not connected now
        {"in", "Keyboard"},          // a MIDI input without a device part
        {"in", "osc:90a0"},          // an OSC port that is not all digits
        {"in", "osc"},               // an OSC input without a port part
        {"out", "out:Nowhere"},      // a MIDI device not connected now
        {"out", "Synth"},            // a MIDI output without a device part
        {"out", "osc:127.0.0.1:x"},  // an OSC port that is not all digits
        {"out", "osc:127.0.0.1"},    // an OSC output without a port part
    };
    AppHarness h;
    REQUIRE_APP(h);
    TempFolder dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " " + c.port);
        ofJson set = {{"VRK_Version", 2},
                      {"in", {{{"port", "osc:47641"}, {"x", 0.1}, {"y", 0.3}}}},
                      {"Modules",
                       {{{"type", "noise"},
                         {"id", 1},
                         {"x", 0.5},
                         {"y", 0.5},
                         {"data",
                          {{"active", false},
                           {"center x", 0.5},
                           {"center y", 0.5},
                           {"radius x", 0.5},
                           {"radius y", 0.5},
                           {"xSpeed", 1},
                           {"ySpeed", 1}}}}}}};
        // The position "left" is not a number. This file still loads because a skipped endpoint's
        // position is never read.
        ofJson skipped = {{"port", c.port}, {"x", "left"}};
        if (std::string(c.list) == "in")
            set["in"].insert(set["in"].begin(), skipped);
        else
            set["out"] = {skipped};
        std::ofstream(dir / "skip.vrk") << set.dump();
        load(*h.app, dir / "skip.vrk");
        EXPECT_EQ(ofGetWindowTitle(), "Orvane - skip.vrk");
        EXPECT_EQ(h.moduleNames(), (std::vector<std::string>{"noise/1"}));
        ASSERT_EQ(h.app->graph.inputNodes().size(), 1u);
        EXPECT_EQ(h.app->graph.inputNodes()[0].getName(), "osc:47641");
        // The `out` list holds only the skipped entry, so no output node is made.
        EXPECT_TRUE(h.app->graph.outputNodes().empty());
    }
}

TEST(SetFile, AValueOfTheWrongTypeFailsTheWholeLoadAndKeepsTheOpenSet) {
    const char* connection =
        R"({"fromId": "noise/1", "toId": "noise/1", "fromOutput": 0, "toInput": 0,
                                 "fromInputNode": false, "toOutputNode": false, "isDump": false})";
    struct Case {
        const char* what;
        std::string in, modules, connections;
    };
    // `good` is a single valid connection, so each case's failure comes from its own part.
    std::string good = std::string("[") + connection + "]";
    // A module that loads, so that each case fails for its own reason.
    std::string module = R"([{"type": "noise", "id": 1, "x": 0, "y": 0, "data": {"active": false,
        "center x": 0.5, "center y": 0.5, "radius x": 0.5, "radius y": 0.5, "xSpeed": 1,
        "ySpeed": 1}}])";
    const Case cases[] = {
        {"isDump 1", "null", module,
         std::string("[") +
             std::string(connection)
                 .replace(std::string(connection).find("\"isDump\": false"), 15, "\"isDump\": 1") +
             "]"},
        {"a port that is a number", R"([{"port": 9000, "x": 0, "y": 0}])", module, good},
        {"a module that is not an object", "null", "[7]", good},
        {"a type that is missing", "null", R"([{"id": 1, "x": 0, "y": 0, "data": {}}])", good},
        {"a fromId that is a number", "null", module,
         R"([{"fromId": 3, "toId": "noise/1", "fromOutput": 0,
             "toInput": 0, "fromInputNode": false, "toOutputNode": false, "isDump": false}])"},
        {"a list that is a string", "\"x\"", module, good},
        {"an added endpoint without a numeric x", R"([{"port": "osc:47642", "x": "left", "y": 0}])",
         module, good},
    };
    AppHarness h;
    REQUIRE_APP(h);
    TempFolder dir;
    for (const auto& c : cases) {
        std::ofstream(dir / "bad.vrk")
            << "{\"VRK_Version\": 2, \"in\": " << c.in << ", \"Modules\": " << c.modules
            << ", \"Connections\": " << c.connections << "}";
        SCOPED_TRACE(c.what);
        buildGraph(h);
        // The folder is set so that a failed load can be seen to keep it too.
        h.app->lastFolder = "/kept/";
        const OpenSetState before = OpenSetState::of(*h.app);
        load(*h.app, dir / "bad.vrk");
        expectKept(before, *h.app);
        EXPECT_EQ(h.moduleNames(), (std::vector<std::string>{"noise/1", "trigger/1"}));
    }
}

TEST(SetFile, ANumberThatDoesNotFitWhereItGoesFailsTheWholeLoadAndKeepsTheOpenSet) {
    struct Case {
        const char* what;
        ofJson in, out, modules;
    };
    ofJson module = {{"type", "noise"},
                     {"id", 1},
                     {"x", 0.5},
                     {"y", 0.5},
                     {"data",
                      {{"active", false},
                       {"center x", 0.5},
                       {"center y", 0.5},
                       {"radius x", 0.5},
                       {"radius y", 0.5},
                       {"xSpeed", 1},
                       {"ySpeed", 1}}}};
    auto with = [](ofJson object, const char* key, ofJson value) {
        object[key] = value;
        return object;
    };
    ofJson oscIn = {{"port", "osc:47661"}, {"x", 0.1}, {"y", 0.5}};
    ofJson oscOut = {{"port", "osc:127.0.0.1:47662"}, {"x", 0.8}, {"y", 0.5}};
    // The largest float is about 3.4028e38. The values 1e300 and 3.5e38 lie above it, and -1e39
    // and -4e38 lie below its negative. 1e10 exceeds the int maximum of 2147483647.
    const Case cases[] = {
        {"a module x beyond the float range", nullptr, nullptr,
         ofJson::array({with(module, "x", 1e300)})},
        {"a module y below the float range", nullptr, nullptr,
         ofJson::array({with(module, "y", -1e39)})},
        {"an input y below the float range", ofJson::array({with(oscIn, "y", -4e38)}), nullptr,
         ofJson::array({module})},
        {"an output x beyond the float range", nullptr, ofJson::array({with(oscOut, "x", 3.5e38)}),
         ofJson::array({module})},
        {"an id beyond the int range", nullptr, nullptr, ofJson::array({with(module, "id", 1e10)})},
    };
    AppHarness h;
    REQUIRE_APP(h);
    TempFolder dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ofJson set = {{"VRK_Version", 2}, {"in", c.in}, {"out", c.out}, {"Modules", c.modules}};
        std::ofstream(dir / "big.vrk") << set.dump();
        // Each pass rebuilds the graph, so every refused file is compared with the same open set.
        buildGraph(h);
        const OpenSetState before = OpenSetState::of(*h.app);
        load(*h.app, dir / "big.vrk");
        expectKept(before, *h.app);
    }
    // The largest float still fits, and saves as a file that loads again.
    std::ofstream(dir / "edge.vrk")
        << ofJson{{"VRK_Version", 2},
                  {"Modules", ofJson::array({with(module, "x", 3.4028234663852886e38)})}}
               .dump();
    load(*h.app, dir / "edge.vrk");
    ASSERT_EQ(h.moduleNames(), (std::vector<std::string>{"noise/1"}));
    save(*h.app, dir / "again.vrk");
    load(*h.app, dir / "again.vrk");
    ASSERT_EQ(h.moduleNames(), (std::vector<std::string>{"noise/1"}));
    EXPECT_EQ(h.app->graph.modules()[0]->node().getPosition().x, std::numeric_limits<float>::max());
}

TEST(SetFile, AGraphThatNoFileCouldHoldIsNotWrittenAndTheEarlierFileStays) {
    AppHarness h;
    REQUIRE_APP(h);
    TempFolder dir;
    buildGraph(h);
    save(*h.app, dir / "live.vrk");
    std::string before = readFile(dir / "live.vrk");
    // An infinite position has no JSON number to hold it, so the save fails.
    h.app->graph.modules()[0]->node().setPosition(std::numeric_limits<float>::infinity(), 0.5f);
    LogCapture log;
    save(*h.app, dir / "live.vrk");
    // The refused save leaves the earlier file's bytes untouched, and logs the error.
    EXPECT_EQ(readFile(dir / "live.vrk"), before);
    EXPECT_TRUE(log.contains("Error saving json"));
    load(*h.app, dir / "live.vrk");
    EXPECT_EQ(h.moduleNames(), (std::vector<std::string>{"noise/1", "trigger/1"}));
}

TEST(SetFile, ControlSAndControlLOpenTheDialogsInAnyView) {
    AppHarness h;
    REQUIRE_APP(h);
    TempFolder dir;
    buildGraph(h);
    {
        DialogAnswer answer(dir / "keys.vrk");
        h.loop().notifyKeyPressed(OF_KEY_CONTROL);
        // 19 is the key code for Control+S, so this opens the save dialog. The save writes
        // keys.vrk.
        h.loop().notifyKeyReleased(19);
        h.app->viewMode = ViewMode::grid;
        // In the grid view, Control+L opens the load dialog. The same answer loads keys.vrk, which
        // brings back the graph view.
        h.loop().notifyKeyReleased('L');
        h.loop().notifyKeyReleased(OF_KEY_CONTROL);
        // Once Control is released, the 's' key opens no dialog, so only two dialogs were asked.
        h.loop().notifyKeyReleased('s');  // Control is up again: nothing
        ASSERT_EQ(answer.asked.size(), 2u);
        EXPECT_EQ(answer.asked[1].title, "Load VRK set");
        // The load dialog starts in the folder the save just used.
        EXPECT_EQ(answer.asked[1].startFolder, (dir.path() / "").string());
    }
    EXPECT_EQ(h.app->viewMode, ViewMode::graph);
    EXPECT_EQ(h.app->graph.modules().size(), 2u);
}

namespace {

// Interpolate page data: the given parameters, points along a line with
// distinct values, and one MIDI mapping.
ofJson interpolateData(const std::vector<std::string>& parameters, int points) {
    ofJson data = {{"active", true}, {"parameters", parameters}, {"points", ofJson::array()}};
    for (int i = 0; i < points; ++i) {
        ofJson values = ofJson::object();
        for (std::size_t k = 0; k < parameters.size(); ++k)
            values[parameters[k]] = 0.125 * (i + 1) + 0.25 * double(k);
        data["points"].push_back(
            {{"id", i}, {"pos", {{"x", 0.25 + 0.25 * i}, {"y", 0.5}}}, {"parameters", values}});
    }
    data["midi"] = ofJson::array({{{"name", "slider/x"}, {"value", "1/7"}}});
    return data;
}

}  // namespace

TEST(SetFile, AGraphOfTwoInterpolateModulesSavesAsTheGoldenFileAndLoadsBackToTheSameBytes) {
    AppHarness h;
    REQUIRE_APP(h);
    TempFolder dir;
    ofApp& app = *h.app;
    app.clearSet();
    app.addModule("interpolate", 0.5f, 0.5f);
    app.addModule("interpolate", 0.5f, 0.5f);
    app.graph.modules()[0]->node().setPosition(0.25f, 0.25f);
    app.graph.modules()[1]->node().setPosition(0.5f, 0.75f);
    ASSERT_TRUE(app.graph.modules()[0]->loadJson(interpolateData({"1/7", "2/8"}, 3)));
    ASSERT_TRUE(app.graph.modules()[1]->loadJson(interpolateData({"cutoff"}, 2)));
    app.addOscIn("47631", 0.125f, 0.5f);
    app.addOscOut("127.0.0.1", "47632", 0.75f, 0.5f);
    app.graph.connect(edge("osc:47631", "interpolate/1", true, false));
    app.graph.connect(edge("interpolate/1", "interpolate/2", false, false));
    app.graph.connect(edge("interpolate/2", "osc:127.0.0.1:47632", false, true));
    save(app, dir / "two.vrk");

    const std::filesystem::path golden =
        std::filesystem::path(ORVANE_TEST_DATA) / "sets/two-interpolate.vrk";
    // Set ORVANE_WRITE_GOLDEN=1 to write the golden file anew, on purpose.
    writeGoldenWhenAsked(dir / "two.vrk", golden);
    std::string written = readFile(dir / "two.vrk");
    // The saved file must match the stored golden file byte for byte.
    ASSERT_EQ(written, readFile(golden));

    // Loading the golden file and saving it again must give the same bytes.
    load(app, golden);
    ASSERT_EQ(h.moduleNames(), (std::vector<std::string>{"interpolate/1", "interpolate/2"}));
    EXPECT_EQ(app.graph.connections().size(), 3u);
    save(app, dir / "again.vrk");
    EXPECT_EQ(readFile(dir / "again.vrk"), written);
}

TEST(SetFile, AnOscInputListedTwiceStillReceives) {
    int in = osctest::freeUdpPort();
    ofxOscReceiver peer;
    int out = osctest::listenOnFreePort(peer);
    ASSERT_NE(out, 0);
    AppHarness h;
    REQUIRE_APP(h);
    TempFolder dir;
    std::string inNode = "osc:" + std::to_string(in);
    std::string outNode = "osc:127.0.0.1:" + std::to_string(out);
    ofJson inEntry = {{"port", inNode}, {"x", 0.1}, {"y", 0.2}};
    // The same OSC input entry is listed twice, which gives two input nodes for one port.
    ofJson set = {{"VRK_Version", 2},
                  {"in", {inEntry, inEntry}},
                  {"out", {{{"port", outNode}, {"x", 0.8}, {"y", 0.5}}}},
                  {"Connections", {connectionJson(edge(inNode, outNode, true, true))}}};
    std::ofstream(dir / "twice.vrk") << set.dump();
    load(*h.app, dir / "twice.vrk");
    ASSERT_EQ(h.app->graph.inputNodes().size(), 2u);
    ASSERT_EQ(h.app->graph.connections().size(), 1u);
    ASSERT_EQ(osctest::run({"oscsend", "127.0.0.1", std::to_string(in), "/fader", "f", "0.5"}), 0);
    std::vector<ofxOscMessage> got;
    // The loop waits up to 500 frames, 10 ms apart, for the message to come out at the peer.
    for (int i = 0; i < 500 && got.empty(); ++i) {
        h.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        got = osctest::drain(peer);
    }
    // Exactly one message must arrive: the port listed twice still receives, and passes the
    // message on once.
    ASSERT_EQ(got.size(), 1u) << "nobody listens on the port listed twice";
    EXPECT_EQ(got[0].getAddress(), "/fader");
    EXPECT_FLOAT_EQ(got[0].getArgAsFloat(0), 0.5f);
}

// The long lists a load reads into tables (Concatenate units, gesture
// samples) must give the set the whole document gives, for every kind: the
// Interpolate points at the same place, holding objects, go back into the
// document, and kinds that take no tables get theirs put back.
TEST(SetFile, EveryGoldenSetLoadsTheSameReadWithTablesAsReadAsOneDocument) {
    AppHarness h;
    REQUIRE_APP(h);
    // The files are read in sorted order, so traces and failures come in a stable order.
    const std::filesystem::path sets = std::filesystem::path(ORVANE_TEST_DATA) / "sets";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(sets))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 6u);
    for (const std::filesystem::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        // The first read takes the whole document as one. Its resulting set document is the
        // reference.
        h.app->setReading = ofApp::SetReading::wholeDocument;
        ASSERT_TRUE(h.app->openSet(file.string()));
        const std::string whole = ofJsonToPrettyText(h.app->setDocument());
        // Clearing between the reads means the tabled read starts empty and cannot reuse what the
        // first read built.
        h.app->clearSet();
        h.app->setReading = ofApp::SetReading::tabled;
        ASSERT_TRUE(h.app->openSet(file.string()));
        EXPECT_EQ(ofJsonToPrettyText(h.app->setDocument()), whole);
        // The file's own pretty text must also equal that set document, so each golden file is
        // already in saved form.
        EXPECT_EQ(whole, ofJsonToPrettyText(ofLoadJson(file)))
            << "a golden set saves as it was read";
    }
}
