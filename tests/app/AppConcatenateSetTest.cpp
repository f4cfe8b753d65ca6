// A set holding a Concatenate module through the file dialogs (answered by
// the toolkit's test hook): the golden file byte for byte, the same bytes
// after loading it again, and a malformed module that fails the load.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "AppHarness.h"
#include "DialogAnswer.h"
#include "Edge.h"
#include "FileText.h"
#include "OpenSetState.h"
#include "TempFolder.h"
#include "ofJson.h"
#include "ofSystemUtils.h"

namespace {

// Four units of two files with two features, a MIDI mapping, a radius.
ofJson corpusData() {
    ofJson data = {{"active", true},
                   {"radius", 0.3},
                   {"features", {"loudness", "spectral_centroid"}},
                   {"selected", {"", ""}},
                   {"points", ofJson::array()},
                   {"midi", {{{"name", "slider/radius"}, {"value", "1/7"}}}}};
    // Units 0 to 2 come from a.wav at positions 0, 250 and 500 within it, and unit 3 from b.wav at
    // 0, because i % 3 wraps. The single-file-position values run 0, 250, 500, 750, as if the
    // files followed one another. x runs 0.25, 0.375, 0.5, 0.625; loudness runs -3, -9, -15, -21;
    // the centroid runs 440, 880, 1320, 1760. Each unit holds one member for each name in
    // "features", and the later cases remove or spoil them.
    for (int i = 0; i < 4; ++i)
        data["points"].push_back({{"name", i < 3 ? "/sounds/a.wav" : "/sounds/b.wav"},
                                  {"position", 250.0 * (i % 3)},
                                  {"single-file-position", 250.0 * i},
                                  {"x", 0.25 + 0.125 * i},
                                  {"y", 0.5},
                                  {"loudness", -6.0 * i - 3.0},
                                  {"spectral_centroid", 440.0 * (i + 1)}});
    return data;
}

}  // namespace

// One Concatenate module between an OSC input and an OSC output, so the file holds a module, its
// page data, both OSC ends and two connections.
TEST(ConcatenateSet, ASetWithAConcatenateModuleSavesAsTheGoldenFileAndLoadsBackToTheSameBytes) {
    AppHarness h;
    REQUIRE_APP(h);
    TempFolder dir;
    ofApp& app = *h.app;
    app.clearSet();
    app.addModule("concatenate", 0.5f, 0.5f);
    // The node is moved after it is added, so the position the save writes is the one set here.
    app.graph.modules()[0]->node().setPosition(0.375f, 0.25f);
    // Asserted so that a refused corpus stops the test here, instead of failing later at the byte
    // comparison.
    ASSERT_TRUE(app.graph.modules()[0]->loadJson(corpusData()));
    app.addOscIn("47641", 0.125f, 0.5f);
    app.addOscOut("127.0.0.1", "47642", 0.75f, 0.5f);
    // In these calls the two flags are true exactly on the end that is an OSC address.
    app.graph.connect(edge("osc:47641", "concatenate/1", true, false));
    app.graph.connect(edge("concatenate/1", "osc:127.0.0.1:47642", false, true));
    save(app, dir / "corpus.vrk");

    const std::filesystem::path golden =
        std::filesystem::path(ORVANE_TEST_DATA) / "sets/concatenate.vrk";
    // Set ORVANE_WRITE_GOLDEN=1 to write the golden file anew, on purpose.
    writeGoldenWhenAsked(dir / "corpus.vrk", golden);
    // Byte for byte: a change in member order, number text or indentation fails here, not only a
    // change in content.
    const std::string written = readFile(dir / "corpus.vrk");
    ASSERT_EQ(written, readFile(golden));

    // The golden file itself is loaded, not the temporary copy, so the stored file is what must
    // read back.
    load(app, golden);
    ASSERT_EQ(h.moduleNames(), (std::vector<std::string>{"concatenate/1"}));
    const ofJson data = app.graph.modules()[0]->saveJson();
    EXPECT_EQ(data["points"].size(), 4u);
    // Exact equality: 0.3 must come back as the same double after being written as text and read
    // again.
    EXPECT_EQ(data["radius"], 0.3);
    save(app, dir / "again.vrk");
    // Loading and saving again must give the first save's bytes, so nothing is lost or added on
    // the way through the file.
    EXPECT_EQ(readFile(dir / "again.vrk"), written);
}

TEST(ConcatenateSet, AConcatenateModuleWithoutARadiusFailsTheWholeLoadAndKeepsTheOpenSet) {
    AppHarness h;
    REQUIRE_APP(h);
    TempFolder dir;
    ofJson set = ofLoadJson(std::filesystem::path(ORVANE_TEST_DATA) / "sets/concatenate.vrk");
    // Stops the case before indexing into it if the golden file did not read as an object.
    ASSERT_TRUE(set.is_object());
    // The first entry of Modules is taken to be the Concatenate module; only its radius is
    // removed.
    set["Modules"][0]["data"].erase("radius");
    ASSERT_TRUE(ofSavePrettyJson(dir / "broken.vrk", set));
    // Gives the open set a module of its own, so a load that wrongly went through would show as a
    // change in the snapshot.
    h.app->addModule("concatenate", 0.5f, 0.5f);
    const OpenSetState before = OpenSetState::of(*h.app);
    load(*h.app, dir / "broken.vrk");
    expectKept(before, *h.app);
}

TEST(ConcatenateSet, TwoConcatenateModulesKeepTheirOwnAddressAndMaxUnitsThroughASetFile) {
    AppHarness h;
    REQUIRE_APP(h);
    TempFolder dir;
    ofApp& app = *h.app;
    app.clearSet();
    app.addModule("concatenate", 0.25f, 0.5f);
    app.addModule("concatenate", 0.75f, 0.5f);
    // Each module gets a different address and unit count, so a load that swapped or shared them
    // between modules fails the checks below.
    const std::vector<std::pair<std::string, int>> settings = {{"/corpus", 40}, {"/drums", 3}};
    for (std::size_t i = 0; i < settings.size(); ++i) {
        ofJson data = corpusData();
        data["address"] = settings[i].first;
        data["max units"] = settings[i].second;
        // Index i matches the order of the addModule calls above.
        ASSERT_TRUE(app.graph.modules()[i]->loadJson(data));
    }
    save(app, dir / "two.vrk");
    load(app, dir / "two.vrk");
    // The ids 1 and 2 follow the order the modules were added, and they survive the round trip.
    ASSERT_EQ(h.moduleNames(), (std::vector<std::string>{"concatenate/1", "concatenate/2"}));
    for (std::size_t i = 0; i < settings.size(); ++i) {
        SCOPED_TRACE(i);
        const ofJson data = app.graph.modules()[i]->saveJson();
        EXPECT_EQ(data["address"], settings[i].first);
        EXPECT_EQ(data["max units"], settings[i].second);
    }
}

namespace {

// The golden set with its second unit changed by edit.
void writeWithSecondUnit(const std::filesystem::path& path,
                         const std::function<void(ofJson&)>& edit) {
    ofJson set = ofLoadJson(std::filesystem::path(ORVANE_TEST_DATA) / "sets/concatenate.vrk");
    // Only the second unit is changed, so the bad unit sits inside the list and not at its start.
    edit(set["Modules"][0]["data"]["points"][1]);
    // The temporary stream is flushed and closed at the end of the statement, before the caller
    // opens the file.
    std::ofstream(path, std::ios::binary) << set.dump(4);
}

std::string loadedText(ofApp& app, const std::filesystem::path& path, ofApp::SetReading reading) {
    // The reading mode is put back to tabled whatever the outcome, so a later call reads tabled
    // unless it asks otherwise.
    app.setReading = reading;
    const bool loaded = app.openSet(path.string());
    app.setReading = ofApp::SetReading::tabled;
    // Pretty JSON text of a loaded document is never empty, so an empty string marks a failed open
    // without doubt.
    return loaded ? ofJsonToPrettyText(app.setDocument()) : std::string();
}

}  // namespace

// The units are read from a table by the same checks as from a document:
// a malformed unit anywhere in the list refuses the whole set either way,
// and one the checks allow (a member they do not read, holding an object,
// which puts the list back into the document) loads alike either way.
TEST(ConcatenateSet, AUnitReadFromTheTableIsCheckedAsInTheDocument) {
    struct Case {
        const char* what;
        std::function<void(ofJson&)> edit;
        bool loads;
    };
    // 1e39 is past the largest float, about 3.4e38, so x is refused although it fits a double. A
    // true feature is refused, while the whole numbers 0 and 1 pass as places.
    const Case cases[] = {
        {"no name", [](ofJson& u) { u.erase("name"); }, false},
        {"a name that is a number", [](ofJson& u) { u["name"] = 3; }, false},
        {"no position", [](ofJson& u) { u.erase("position"); }, false},
        {"a text single-file-position", [](ofJson& u) { u["single-file-position"] = "0"; }, false},
        {"a listed feature missing", [](ofJson& u) { u.erase("loudness"); }, false},
        {"a feature that is null", [](ofJson& u) { u["spectral_centroid"] = nullptr; }, false},
        {"a feature that is true", [](ofJson& u) { u["loudness"] = true; }, false},
        {"x without y", [](ofJson& u) { u.erase("y"); }, false},
        {"x beyond a float", [](ofJson& u) { u["x"] = 1e39; }, false},
        {"a unit that is a number", [](ofJson& u) { u = 1; }, false},
        {"a unit that is a list", [](ofJson& u) { u = ofJson::array({1}); }, false},
        {"an unread member", [](ofJson& u) { u["comment"] = "kept out"; }, true},
        {"an unread member holding an object",
         [](ofJson& u) {
             u["extra"] = {{"a", ofJson::array({1})}};
         },
         true},
        {"whole-number places",
         [](ofJson& u) {
             u["x"] = 0;
             u["y"] = 1;
         },
         true},
    };
    AppHarness h;
    REQUIRE_APP(h);
    TempFolder dir;
    h.app->addModule("concatenate", 0.5f, 0.5f);  // the open set a failed load keeps
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeWithSecondUnit(dir / "unit.vrk", c.edit);
        if (!c.loads) {
            // Each failing case is tried in both reading modes, with a fresh snapshot before each,
            // because the open set must survive either way.
            for (ofApp::SetReading reading :
                 {ofApp::SetReading::tabled, ofApp::SetReading::wholeDocument}) {
                const OpenSetState before = OpenSetState::of(*h.app);
                EXPECT_EQ(loadedText(*h.app, dir / "unit.vrk", reading), "");
                expectKept(before, *h.app);
            }
            continue;
        }
        const std::string whole =
            loadedText(*h.app, dir / "unit.vrk", ofApp::SetReading::wholeDocument);
        ASSERT_NE(whole, "");
        // The tabled reading must produce exactly the document that the whole-document reading
        // produced.
        EXPECT_EQ(loadedText(*h.app, dir / "unit.vrk", ofApp::SetReading::tabled), whole);
        // After a successful load the open set is the file's, so it is reset to a lone Concatenate
        // module for the next failing case to keep.
        h.app->clearSet();
        h.app->addModule("concatenate", 0.5f, 0.5f);
    }
}
