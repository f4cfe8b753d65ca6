// The title's modified mark: " *" after the name while the set may differ
// from its file, set by the user's edits and cleared by a save, a load and
// "New".

#include <gtest/gtest.h>

#include "AppHarness.h"
#include "DialogAnswer.h"
#include "GuiInput.h"
#include "TempFolder.h"
#include "ofxDatGuiFolder.h"

namespace {

void clickMenu(AppHarness& h, const std::string& folder, const std::string& button) {
    ofxDatGui& menu = *h.app->menu;
    if (!menu.getIsExpanded()) {
        click(menu.getFooter());
        h.frame();
    }
    ofxDatGuiFolder* f = folder.empty() ? nullptr : menu.getFolder(folder);
    if (f && !f->getIsExpanded()) {
        click(f);
        h.frame();
    }
    click(f ? f->getButton(button) : menu.getButton(button));
    h.frame();
}

}  // namespace

TEST(ModifiedMark, AnEditMarksTheTitleAndASaveALoadOrNewClearsIt) {
    AppHarness h;
    REQUIRE_APP(h);
    TempFolder dir;
    h.frame(3);
    EXPECT_EQ(ofGetWindowTitle(), "Orvane - untitled") << "the release that ended the animation";

    clickMenu(h, "Modules", "Draw");
    ASSERT_EQ(h.app->graph.modules().size(), 1u);
    EXPECT_EQ(ofGetWindowTitle(), "Orvane - untitled *");

    {
        // The release on "Save" is seen before the save: the set is clean
        // after it.
        DialogAnswer answer(dir / "live.vrk");
        clickMenu(h, "", "Save");
    }
    h.frame(2);
    EXPECT_EQ(ofGetWindowTitle(), "Orvane - live.vrk");

    // A module dragged by the mouse.
    const glm::vec2 at = h.boxCentre(0);
    h.press(int(at.x), int(at.y));
    h.loop().notifyMouseDragged(int(at.x) + 40, int(at.y) + 30, 0);
    h.release(int(at.x) + 40, int(at.y) + 30);
    h.frame();
    EXPECT_EQ(ofGetWindowTitle(), "Orvane - live.vrk *");

    {
        DialogAnswer answer(dir / "live.vrk");
        clickMenu(h, "", "Load");
    }
    h.frame();
    EXPECT_EQ(ofGetWindowTitle(), "Orvane - live.vrk");

    // A change that moves the graph on is an edit without any input too.
    h.app->addModule("noise", 0.5f, 0.5f);
    h.frame();
    EXPECT_EQ(ofGetWindowTitle(), "Orvane - live.vrk *");
    clickMenu(h, "", "New");
    h.frame();
    EXPECT_EQ(ofGetWindowTitle(), "Orvane - untitled");
}

// A save that could not be written must not look saved: the name stays and
// so does the mark.
TEST(ModifiedMark, AFailedSaveKeepsTheNameAndTheMark) {
    AppHarness h;
    REQUIRE_APP(h);
    TempFolder dir;
    h.app->addModule("trigger", 0.5f, 0.5f);
    save(*h.app, dir / "set.vrk");
    h.app->addModule("trigger", 0.3f, 0.5f);
    h.frame();
    ASSERT_EQ(ofGetWindowTitle(), "Orvane - set.vrk *");
    save(*h.app, dir / "missing" / "other.vrk");
    h.frame();
    EXPECT_EQ(ofGetWindowTitle(), "Orvane - set.vrk *");
    EXPECT_EQ(h.app->fileName, "set.vrk");
    save(*h.app, dir / "set.vrk");
    EXPECT_EQ(ofGetWindowTitle(), "Orvane - set.vrk");
}
