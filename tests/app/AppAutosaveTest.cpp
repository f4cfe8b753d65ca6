// Autosave and recovery in the running application: a modified set written
// to the autosaves' folder when the period is up and removed once saved, an
// ended run's autosave offered in the panel and each answer to it, and no
// offer when the set was chosen for the program.

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include "AppHarness.h"
#include "AutosaveFolder.h"
#include "DialogAnswer.h"
#include "GuiInput.h"
#include "TempFolder.h"
#include "ofJson.h"
#include "ofxDatGuiButton.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::function<void(ofApp&)> withAutosaves(const fs::path& folder, double seconds = 15) {
    return [folder, seconds](ofApp& app) {
        app.autosaveFolder = folder;
        app.autosaveSeconds = seconds;
    };
}

// Frames until the condition holds, the writer's thread given its time.
bool frameUntil(AppHarness& h, const std::function<bool()>& holds) {
    for (int i = 0; i < 200; ++i) {
        h.frame();
        if (holds()) return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

// The one autosave in the folder (by this process's run), or none.
std::vector<fs::path> autosavesIn(const fs::path& folder) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.path().extension() == ".autosave") found.push_back(e.path());
    return found;
}

std::set<std::string> suffixesIn(const fs::path& folder) {
    std::set<std::string> found;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        found.insert(name.substr(name.find('.')));
    }
    return found;
}

ofJson noiseSet(int modules) {
    ofJson list = ofJson::array();
    for (int i = 0; i < modules; ++i)
        list.push_back({{"type", "noise"},
                        {"id", i + 1},
                        {"x", 0.1 + 0.2 * i},
                        {"y", 0.5},
                        {"inputs", 1},
                        {"outputs", 1},
                        {"data",
                         {{"active", false},
                          {"center x", 0.5},
                          {"center y", 0.5},
                          {"radius x", 0.5},
                          {"radius y", 0.5},
                          {"xSpeed", 1.0},
                          {"ySpeed", 1.0}}}});
    return {{"VRK_Version", 2},
            {"in", nullptr},
            {"out", nullptr},
            {"Modules", list},
            {"Connections", nullptr}};
}

void pressOffer(AppHarness& h, const std::string& label) {
    const ofxDatGui* panel = h.app->recoveryPanel();
    ASSERT_NE(panel, nullptr);
    const ofxDatGuiButton* button = panel->getButton(label);
    ASSERT_NE(button, nullptr) << label;
    click(button);
    h.frame();
}

}  // namespace

TEST(Autosave, AModifiedSetIsWrittenWhenThePeriodIsUpAndGoesOnceTheSetIsSaved) {
    TempFolder dir;
    const fs::path folder = dir / "autosave";
    auto harness = std::make_unique<AppHarness>(1.0f, true, false, withAutosaves(folder));
    AppHarness& h = *harness;
    REQUIRE_APP(h);
    h.frame(2);
    EXPECT_EQ(h.app->recoveryPanel(), nullptr) << "nothing to offer";
    EXPECT_EQ(suffixesIn(folder), std::set<std::string>{".lock"});

    h.app->addModule("noise", 0.3f, 0.4f);
    h.frame();
    h.advance(14000);
    h.frame();
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(autosavesIn(folder).empty()) << "written before the period was up";

    h.advance(1000);
    ASSERT_TRUE(frameUntil(h, [&] { return autosavesIn(folder).size() == 1; }));
    AutosaveContent content;
    std::string error;
    ASSERT_TRUE(frameUntil(h, [&] { return readAutosave(autosavesIn(folder)[0], content, error); }))
        << error;
    EXPECT_EQ(content.set, h.app->setDocument());
    EXPECT_TRUE(content.file.empty()) << "a set never saved";

    // Saved: nothing to recover, and the set's file is the save's own.
    save(*h.app, dir / "live.vrk");
    ASSERT_TRUE(frameUntil(h, [&] { return autosavesIn(folder).empty(); }));
    ASSERT_TRUE(fs::exists(dir / "live.vrk"));

    // Modified again: the autosave names the file it belongs to, which it
    // leaves as it was.
    const std::string savedText = ofJsonToPrettyText(ofLoadJson(dir / "live.vrk"));
    h.app->addModule("noise", 0.6f, 0.4f);
    h.frame();
    h.advance(15000);
    ASSERT_TRUE(frameUntil(h, [&] {
        return autosavesIn(folder).size() == 1 &&
               readAutosave(autosavesIn(folder)[0], content, error) &&
               content.set == h.app->setDocument();
    }));
    EXPECT_EQ(content.file, dir / "live.vrk");
    EXPECT_EQ(ofJsonToPrettyText(ofLoadJson(dir / "live.vrk")), savedText);

    // A clean end takes the autosave and the lock with it, modified or not.
    harness.reset();
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST(Autosave, APeriodOfNoneWritesNothing) {
    TempFolder dir;
    AppHarness h(1.0f, true, false, withAutosaves(dir.path(), 0));
    REQUIRE_APP(h);
    h.app->addModule("noise", 0.3f, 0.4f);
    for (int i = 0; i < 5; ++i) {
        h.advance(60000);
        h.frame();
    }
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(autosavesIn(dir.path()).empty());
}

TEST(Autosave, EachAnswerToTheOfferLeavesTheSetAndTheFolderAsItSays) {
    struct Case {
        const char* answer;
        bool saved;            // the autosave belongs to a saved file
        std::size_t modules;   // in the graph after the answer
        const char* fileName;  // the set's name after
        bool modified;
        std::set<std::string> after;  // the folder's files, by suffix
    };
    const Case cases[] = {
        {"Recover", true, 2, "live.vrk", true, {".lock", ".autosave"}},
        {"Recover", false, 2, "", true, {".lock", ".autosave"}},
        {"Open saved", true, 1, "live.vrk", false, {".lock"}},
        {"Discard", true, 0, "", false, {".lock"}},
        {"Discard", false, 0, "", false, {".lock"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.answer) + (c.saved ? ", saved" : ", never saved"));
        TempFolder dir;
        const fs::path folder = dir / "autosave";
        fs::create_directories(folder);
        ASSERT_TRUE(ofSavePrettyJson(dir / "live.vrk", noiseSet(1)));
        ASSERT_TRUE(ofSavePrettyJson(
            folder / "7-1.autosave",
            autosaveDocument(noiseSet(2), c.saved ? dir / "live.vrk" : fs::path())));
        AppHarness h(1.0f, true, false, withAutosaves(folder));
        REQUIRE_APP(h);
        h.frame();
        const ofxDatGui* panel = h.app->recoveryPanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_NE(panel->getButton("Recover"), nullptr);
        EXPECT_EQ(panel->getButton("Open saved") != nullptr, c.saved);
        EXPECT_NE(panel->getButton("Discard"), nullptr);

        pressOffer(h, c.answer);
        EXPECT_EQ(h.app->recoveryPanel(), nullptr);
        EXPECT_EQ(h.app->graph.modules().size(), c.modules);
        EXPECT_EQ(h.app->fileName, c.fileName);
        EXPECT_EQ(ofGetWindowTitle(), std::string("Orvane - ") +
                                          (*c.fileName ? c.fileName : "untitled") +
                                          (c.modified ? " *" : ""));
        EXPECT_EQ(h.app->isModified(), c.modified);
        h.frame();  // the recovered set drawn: its mark lifted
        EXPECT_EQ(suffixesIn(folder), c.after);
        EXPECT_TRUE(fs::exists(dir / "live.vrk")) << "the saved file is never touched";
    }
}

// Named as the file is when opened, so that a save goes where a save of the
// opened file goes; the title says it is not that file.
TEST(Autosave, ARecoveredSetIsNamedAsItsFileIsWhenOpenedAndStaysModified) {
    TempFolder dir;
    const fs::path folder = dir / "autosave";
    fs::create_directories(folder);
    ASSERT_TRUE(ofSavePrettyJson(dir / "live.vrk", noiseSet(1)));
    ASSERT_TRUE(
        ofSavePrettyJson(folder / "7-1.autosave", autosaveDocument(noiseSet(3), dir / "live.vrk")));
    AppHarness h(1.0f, true, false, withAutosaves(folder));
    REQUIRE_APP(h);
    h.frame();
    pressOffer(h, "Recover");
    const std::string recoveredName = h.app->fileName, recoveredFolder = h.app->lastFolder;
    EXPECT_EQ(ofGetWindowTitle(), "Orvane - live.vrk *");
    h.frame(3);
    EXPECT_TRUE(h.app->isModified()) << "frames drawn do not make it the file";

    ASSERT_TRUE(h.app->openSet((dir / "live.vrk").string()));
    EXPECT_EQ(recoveredName, h.app->fileName);
    EXPECT_EQ(recoveredFolder, h.app->lastFolder);
}

TEST(Autosave, ASetChosenForTheProgramKeepsTheAutosavesUnoffered) {
    TempFolder dir;
    const fs::path folder = dir / "autosave";
    fs::create_directories(folder);
    ASSERT_TRUE(ofSavePrettyJson(dir / "chosen.vrk", noiseSet(1)));
    ASSERT_TRUE(ofSavePrettyJson(folder / "7-1.autosave", autosaveDocument(noiseSet(2), "")));
    AppHarness h(1.0f, true, false, [&](ofApp& app) {
        withAutosaves(folder)(app);
        app.startSet = (dir / "chosen.vrk").string();
    });
    REQUIRE_APP(h);
    h.frame(3);
    EXPECT_EQ(h.app->recoveryPanel(), nullptr);
    EXPECT_EQ(h.app->fileName, "chosen.vrk");
    EXPECT_TRUE(fs::exists(folder / "7-1.autosave"));
}
