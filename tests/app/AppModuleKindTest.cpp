// A module kind of the test's own, registered by its one record and nothing
// else: its button in the menu, the factory, its queue bound and its page's
// data through a set file.

#include <gtest/gtest.h>

#include <string>

#include "AppHarness.h"
#include "DialogAnswer.h"
#include "FileText.h"
#include "GuiInput.h"
#include "ModuleKind.h"
#include "Page.h"
#include "TempFolder.h"
#include "ofxDatGuiFolder.h"

namespace {

// A page holding one number, "level", and nothing on screen.
class LevelPage : public Page {
  public:
    // The test expects the page to be handed this same bound, 7, when it is set up.
    static constexpr int kindQueueBound = 7;

    // Keeps only the panel width and the queue bound; the name goes to setupGui, which draws
    // nothing, and the font and the other numbers are ignored.
    void setup(const std::string& name, int, int, int pagePanelWidth, ofTrueTypeFont,
               int bound) override {
        panelWidth = pagePanelWidth;
        queueBound = bound;
        setupGui(name);
    }
    void setupGui(const std::string&) override {}
    void update() override {}
    void draw() override {}
    void drawThumbnail(int, int, int, int, int) override {}
    void setPalette(std::vector<ofColor>) override {}
    void mouseMoved(int, int) override {}
    void mouseDragged(int, int, int) override {}
    void mousePressed(int, int, int, bool) override {}
    void mouseReleased(int, int, int) override {}
    void mouseScrolled(int) override {}
    // Anything but an object with a numeric "level" is refused with false and leaves level as it
    // was: {"level": "x"} or {} both fail.
    bool loadJson(const ofJson& json) override {
        if (!json.is_object() || !json.contains("level") || !json["level"].is_number())
            return false;
        level = json["level"].get<float>();
        return true;
    }
    // Writes nothing but "level", so the saved file shows it as "level": 0.25 for the second
    // module.
    ofJson saveJson() override { return {{"level", level}}; }
    void learnParameter(const std::string&, int, int, float) override {}
    void applyMidiMapping(const std::string&, int, int, float) override {}
    void setControl(const std::string&, float) override {}

    int givenQueueBound() const { return queueBound; }
    float level = 0;
};

// The record added to the application's kinds for as long as it lives.
class RegisteredKind {
  public:
    // Pushed at the back and popped from the back, so two records must end in the reverse of the
    // order they were made, and nothing else may push while this one lives.
    explicit RegisteredKind(ModuleKind kind) { ofApp::moduleKinds.push_back(std::move(kind)); }
    ~RegisteredKind() { ofApp::moduleKinds.pop_back(); }
    RegisteredKind(const RegisteredKind&) = delete;
    RegisteredKind& operator=(const RegisteredKind&) = delete;
};

// Throws std::out_of_range for a missing index and std::bad_cast when the module there is not a
// ModuleNode<LevelPage>.
LevelPage& levelPage(ofApp& app, std::size_t index) {
    return dynamic_cast<ModuleNode<LevelPage>&>(*app.graph.modules().at(index)).getPage();
}

}  // namespace

TEST(ModuleKinds, AKindRegisteredByItsRecordIsInTheMenuMadeAndKeptByASetFile) {
    // Made before the harness, so it is destroyed after it, since locals end in reverse order.
    RegisteredKind level(moduleKindOf<LevelPage>("level", "Level"));
    AppHarness h;
    REQUIRE_APP(h);
    ofApp& app = *h.app;
    // An empty set makes the two new modules indices 0 and 1.
    app.clearSet();

    ofxDatGui& menu = *app.menu;
    click(menu.getFooter());
    h.frame();
    ofxDatGuiFolder* modules = menu.getFolder("Modules");
    ASSERT_NE(modules, nullptr);
    click(modules);
    h.frame();
    std::vector<std::string> labels;
    for (auto* item : modules->getItems())
        labels.push_back(item->getLabel());
    // Level comes last, after the six built-in kinds, as its record was pushed to the back.
    EXPECT_EQ(labels, (std::vector<std::string>{"Interpolate", "Concatenate", "Trigger", "Draw",
                                                "Gesture", "Noise", "Level"}));

    ASSERT_NE(modules->getButton("Level"), nullptr);
    // Two clicks make two modules, numbered per kind: level/1, then level/2.
    click(modules->getButton("Level"));
    click(modules->getButton("Level"));
    ASSERT_EQ(app.graph.modules().size(), 2u);
    EXPECT_EQ(app.graph.modules()[0]->node().getName(), "level/1");
    EXPECT_EQ(app.graph.modules()[0]->node().getTypeKey(), "level");
    EXPECT_EQ(app.graph.modules()[1]->node().getName(), "level/2");
    EXPECT_EQ(levelPage(app, 0).givenQueueBound(), 7);
    // Only the second module changes, so the load must bring 0.25 back to index 1, not 0.
    levelPage(app, 1).level = 0.25f;

    TempFolder dir;
    save(app, dir / "level.vrk");
    EXPECT_NE(readFile(dir / "level.vrk").find("\"level\": 0.25"), std::string::npos);
    app.clearSet();
    load(app, dir / "level.vrk");
    EXPECT_EQ(h.moduleNames(), (std::vector<std::string>{"level/1", "level/2"}));
    EXPECT_EQ(levelPage(app, 1).level, 0.25f);
    save(app, dir / "again.vrk");
    // Saving what was loaded gives the same bytes, so a load followed by a save loses nothing.
    EXPECT_EQ(readFile(dir / "level.vrk"), readFile(dir / "again.vrk"));
    // Numbering goes on from the loaded ids.
    click(modules->getButton("Level"));
    EXPECT_EQ(app.graph.modules().back()->node().getName(), "level/3");
}
