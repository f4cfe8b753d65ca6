// The message line and the log panel of the running application: failures
// the user meets land in the log with their reason, and the line at the
// window's bottom shows it, read back in pixels and compared with the same
// text drawn by the application's font. Each test reads pixels from the first
// window its process makes, as ctest runs them.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <thread>

#include "AppHarness.h"
#include "DialogAnswer.h"
#include "GuiInput.h"
#include "TempFolder.h"
#include "ofJson.h"
#include "ofKeys.h"
#include "ofLog.h"
#include "ofSystemUtils.h"
#include "ofxMidi.h"

namespace {

constexpr int kWidth = 900, kHeight = 600;

// The newest entry holding text, or null.
const MessageEntry* findEntry(const ofApp& app, const std::string& text) {
    const auto& entries = app.messages.entries();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (it->text.find(text) != std::string::npos) return &*it;
    return nullptr;
}

// Pixels of a box that stand out from its background: each is ink where it
// differs from background by more than half the most any pixel of the box
// does (anti-aliased edges go with the nearer side).
struct Ink {
    int x, y, w, h;
    std::vector<bool> on;
    bool at(int px, int py) const {
        if (px < x || py < y || px >= x + w || py >= y + h) return false;
        return on[std::size_t((py - y) * w + (px - x))];
    }
    int count() const { return int(std::count(on.begin(), on.end(), true)); }
    // The leftmost column with ink, and the topmost row with ink in the
    // columns from left to left + width; -1 when there is none.
    int left() const {
        for (int px = x; px < x + w; ++px)
            for (int py = y; py < y + h; ++py)
                if (at(px, py)) return px;
        return -1;
    }
    int top(int from, int width) const {
        for (int py = y; py < y + h; ++py)
            for (int px = from; px < from + width; ++px)
                if (at(px, py)) return py;
        return -1;
    }
};

Ink inkOf(const ofPixels& pixels, int x, int y, int w, int h, ofColor background) {
    auto distance = [&](int px, int py) {
        const ofColor c = pixels.getColor(px, py);
        return std::max({std::abs(int(c.r) - int(background.r)),
                         std::abs(int(c.g) - int(background.g)),
                         std::abs(int(c.b) - int(background.b))});
    };
    int most = 0;
    for (int py = y; py < y + h; ++py)
        for (int px = x; px < x + w; ++px)
            most = std::max(most, distance(px, py));
    Ink ink{x, y, w, h, std::vector<bool>(std::size_t(w * h))};
    for (int py = y; py < y + h; ++py)
        for (int px = x; px < x + w; ++px)
            ink.on[std::size_t((py - y) * w + (px - x))] = most > 40 && distance(px, py) * 2 > most;
    return ink;
}

// The text as the application's font draws it, white on black.
Ink referenceInk(AppHarness& h, const std::string& text) {
    ofFbo fbo;
    fbo.allocate(kWidth, kHeight);
    fbo.begin();
    ofClear(0, 0, 0, 255);
    ofSetColor(255);
    h.app->font.drawString(text, 10, 300);
    fbo.end();
    ofPixels pixels;
    fbo.readToPixels(pixels);
    return inkOf(pixels, 0, 250, kWidth, 100, ofColor(0));
}

// How much of the reference's ink the line's strip lacks or adds, as a
// share of the reference's ink: aligned at the first character, then the
// best of a few pixels either way (an anti-aliased edge may cross the ink
// threshold on one side and not the other).
float mismatch(const Ink& reference, const Ink& line) {
    const int rx = reference.left(), lx = line.left();
    int rw = 0;
    for (int px = rx; px < reference.x + reference.w; ++px)
        for (int py = reference.y; py < reference.y + reference.h; ++py)
            if (reference.at(px, py)) rw = px - rx + 1;
    const int ry = reference.top(rx, rw), ly = line.top(lx, rw);
    if (rx < 0 || lx < 0 || ry < 0 || ly < 0) return 1;
    int best = std::numeric_limits<int>::max();
    for (int oy = -2; oy <= 2; ++oy)
        for (int ox = -2; ox <= 2; ++ox) {
            int differing = 0;
            for (int dy = -4; dy < 40; ++dy)
                for (int dx = -4; dx < rw + 4; ++dx)
                    if (reference.at(rx + dx, ry + dy) != line.at(lx + ox + dx, ly + oy + dy))
                        ++differing;
            best = std::min(best, differing);
        }
    return float(best) / float(std::max(1, reference.count()));
}

// The strip the message line takes, as ink on its own background (the
// colour at its right end, past any text of these tests).
Ink lineInk(AppHarness& h, const ofPixels& frame) {
    const int lineH = int(h.app->messageLineHeight());
    const ofColor background = frame.getColor(kWidth - 3, kHeight - lineH / 2);
    return inkOf(frame, 0, kHeight - lineH, kWidth, lineH, background);
}

int changedPixels(const ofPixels& a, const ofPixels& b, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (a.getColor(x, y) != b.getColor(x, y)) ++n;
    return n;
}

void writeText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The line shows the text (its start, when the line is cut to the window):
// compared with the font's own drawing of it.
void expectLineShows(AppHarness& h, const ofPixels& frame, const std::string& text) {
    EXPECT_LT(mismatch(referenceInk(h, text), lineInk(h, frame)), 0.12f)
        << "the line does not show \"" << text << "\"";
}

}  // namespace

TEST(MessageLine, ABadSetShowsItsFileAndTheParsersLineAndColumnUntilTheUserActs) {
    AppHarness h;
    REQUIRE_APP(h);
    TempFolder dir;
    const auto bad = dir / "bad.vrk";
    writeText(bad, "{\n  \"VRK_Version\": 2,\n  \"in\": [1,, 2]\n}\n");
    h.frame();
    const ofPixels before = h.drawnFrame();

    load(*h.app, bad);
    h.frame();
    const MessageEntry* entry = findEntry(*h.app, bad.string());
    ASSERT_NE(entry, nullptr) << "the load's failure is in the log";
    EXPECT_EQ(entry->level, OF_LOG_ERROR);
    EXPECT_NE(entry->text.find("line 3, column 12"), std::string::npos) << entry->text;
    const std::string shown = entry->text;

    const ofPixels after = h.drawnFrame();
    const int lineTop = kHeight - int(h.app->messageLineHeight());
    EXPECT_GT(changedPixels(before, after, lineTop, kHeight), kWidth * 10)
        << "a dark strip with text";
    EXPECT_EQ(changedPixels(before, after, 0, lineTop), 0) << "nothing else changes";
    // The reason's start, the file and the parser's place, is what the user
    // reads first; the rest may be cut at the window's edge.
    expectLineShows(h, after, shown.substr(0, shown.find("line 3, column 12") + 17));

    // An error waits for the user: still there long after a notice faded.
    h.advance(60000);
    h.frame();
    expectLineShows(h, h.drawnFrame(), "Error loading set from " + bad.string());
    // Control let go after Control+L is no answer to it; a click is.
    h.loop().notifyKeyPressed(OF_KEY_CONTROL);
    h.loop().notifyKeyReleased(OF_KEY_CONTROL);
    h.advance(MessageLog::fadeMs + 1);
    h.frame();
    ASSERT_TRUE(h.app->messages.line(ofGetElapsedTimeMillis()));
    h.click(300, 300);
    h.advance(MessageLog::fadeMs + 1);
    h.frame();
    EXPECT_FALSE(h.app->messages.line(ofGetElapsedTimeMillis()));
    EXPECT_EQ(changedPixels(before, h.drawnFrame(), 0, kHeight), 0) << "the line has gone";
}

TEST(MessageLine, EachRefusedLoadOrSaveNamesItsFileAndReason) {
    TempFolder dir;
    writeText(dir / "noversion.vrk", "{\"in\": null}");
    writeText(dir / "array.vrk", "[1, 2]");
    writeText(dir / "empty.vrk", "");
    struct Case {
        const char* name;
        bool saving;
        std::filesystem::path path;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"a set without a version", false, dir / "noversion.vrk", "it has no \"VRK_Version\""},
        {"a set that is no object", false, dir / "array.vrk", "it holds no JSON object"},
        {"an empty file", false, dir / "empty.vrk", "line 1, column 1"},
        {"a missing file", false, dir / "gone.vrk", "file doesn't exist"},
        {"a save into a missing folder", true, dir / "no" / "such" / "set.vrk", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppHarness h;
        REQUIRE_APP(h);
        if (c.saving)
            save(*h.app, c.path);
        else
            load(*h.app, c.path);
        h.frame();
        const MessageEntry* entry = findEntry(*h.app, c.path.string());
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->level, OF_LOG_ERROR);
        EXPECT_NE(entry->text.find(c.reason), std::string::npos) << entry->text;
        std::optional<MessageLog::Line> line = h.app->messages.line(ofGetElapsedTimeMillis());
        ASSERT_TRUE(line);
        EXPECT_EQ(line->entry.text, entry->text) << "the newest error is on the line";
    }
}

TEST(MessageLine, AnOscPortThatCannotOpenSaysWhy) {
    // The port held by a socket of the test's own.
    const int held = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(held, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(bind(held, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t size = sizeof address;
    getsockname(held, reinterpret_cast<sockaddr*>(&address), &size);
    const std::string port = std::to_string(ntohs(address.sin_port));

    AppHarness h;
    REQUIRE_APP(h);
    h.app->addOscIn(port, 0.2f, 0.2f);
    h.frame();
    close(held);
    const MessageEntry* entry = findEntry(*h.app, "UDP port " + port);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->level, OF_LOG_ERROR);
    expectLineShows(h, h.drawnFrame(), entry->text.substr(0, entry->text.find(port) + port.size()));
}

TEST(MessageLine, TheToolkitsLogFromAnyThreadReachesTheLogAndStillItsSink) {
    AppHarness h;
    REQUIRE_APP(h);
    std::vector<std::string> sunk;
    ofLogSink previous = ofSetLogSink(
        [&](ofLogLevel, const std::string&, const std::string& text) { sunk.push_back(text); });
    std::thread worker([] { ofLogWarning("worker") << "from a worker thread"; });
    worker.join();
    ofLogVerbose("worker") << "below the level";
    ofSetLogSink(previous);
    h.frame();
    const MessageEntry* entry = findEntry(*h.app, "from a worker thread");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->source, "worker");
    EXPECT_EQ(entry->level, OF_LOG_WARNING);
    EXPECT_EQ(findEntry(*h.app, "below the level"), nullptr);
    EXPECT_EQ(sunk, std::vector<std::string>{"from a worker thread"});
}

TEST(LogPanel, F2AndTheMenusLogButtonOpenItOverTheViewWithTheTimedEntries) {
    AppHarness h;
    REQUIRE_APP(h);
    ofLogWarning("test") << "first entry";
    ofLogError("test") << "second entry";
    h.frame();
    h.click(300, 300);  // the error no longer stands
    h.advance(MessageLog::holdMs + MessageLog::fadeMs);
    h.frame();
    const ofPixels closed = h.drawnFrame();

    h.key(OF_KEY_F2);
    ASSERT_TRUE(h.app->logPanelOpen);
    h.frame();
    const ofPixels open = h.drawnFrame();
    const ofRectangle box = h.app->logPanelBox();
    EXPECT_EQ(changedPixels(closed, open, 0, int(box.y)), 0) << "above the panel, the view";
    EXPECT_GT(changedPixels(closed, open, int(box.y), int(box.getBottom())),
              int(box.width * box.height * 0.8f));
    // The newest entry at the bottom, as the panel's model holds it.
    const MessageEntry& newest = h.app->messages.entries().back();
    EXPECT_EQ(newest.text, "second entry");
    const int rowH = int(std::round(h.app->font.getLineHeight() + 4));
    const int rowTop = int(box.getBottom()) - rowH + 2;
    const ofColor background = open.getColor(kWidth - 3, rowTop + 5);
    const Ink row = inkOf(open, 0, rowTop, kWidth, int(box.getBottom()) - rowTop, background);
    EXPECT_LT(mismatch(referenceInk(h, newest.timedText()), row), 0.12f) << newest.timedText();

    h.key(OF_KEY_F2);
    EXPECT_FALSE(h.app->logPanelOpen);
    ofxDatGui& menu = *h.app->menu;
    click(menu.getFooter());  // the collapsed menu opens
    h.frame();
    ASSERT_NE(menu.getButton("Log"), nullptr);
    click(menu.getButton("Log"));
    EXPECT_TRUE(h.app->logPanelOpen);
}

namespace {

// A Draw module's page open in the single-page view, its square 600 wide at
// (0, 0) beside the panel column.
void openDrawPage(AppHarness& h) {
    h.app->addModule("draw", 0.5f, 0.5f);
    h.app->viewMode = ViewMode::page;
    h.app->selectModule(0);
    h.frame();
}

void doubleClick(AppHarness& h, int x, int y) {
    h.click(x, y);
    h.click(x, y);
    h.frame();
}

}  // namespace

TEST(MessageLine, ADrawImageThatIsRefusedSaysWhy) {
    TempFolder dir;
    writeText(dir / "fake.png", "not an image at all");
    struct Case {
        const char* name;
        std::filesystem::path image;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"an image of another kind", std::filesystem::path(ORVANE_TEST_DATA) / "images/grey200.jpg",
         "only PNG images"},
        {"a file named .png that is none", dir / "fake.png", "not a readable image"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppHarness h;
        REQUIRE_APP(h);
        openDrawPage(h);
        {
            DialogAnswer answer(c.image);
            doubleClick(h, 300, 150);
            ASSERT_EQ(answer.asked.size(), 1u);
        }
        h.frame();
        const MessageEntry* entry = findEntry(*h.app, c.image.string());
        ASSERT_NE(entry, nullptr);
        EXPECT_NE(entry->text.find(c.reason), std::string::npos) << entry->text;
        std::optional<MessageLog::Line> line = h.app->messages.line(ofGetElapsedTimeMillis());
        ASSERT_TRUE(line);
        EXPECT_EQ(line->entry.text, entry->text);
    }
}

TEST(MessageLine, WithoutAJackServerTheLineSaysThereIsNone) {
    const char* previous = std::getenv("JACK_DEFAULT_SERVER");
    const std::string saved = previous ? previous : "";
    const ofxMidiApi api = ofxMidiGetApi();
    setenv("JACK_DEFAULT_SERVER", "orvane-no-such-server", 1);
    ofxMidiSetApi(MIDI_API_JACK);
    {
        AppHarness h;
        REQUIRE_APP(h);
        // The warning comes from the listing's thread after the lists.
        const MessageEntry* entry = nullptr;
        for (int i = 0; i < 200 && !entry; ++i) {
            h.frame();
            entry = findEntry(*h.app, "no JACK server");
            if (!entry) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->level, OF_LOG_WARNING);
        std::optional<MessageLog::Line> line = h.app->messages.line(ofGetElapsedTimeMillis());
        ASSERT_TRUE(line);
        EXPECT_NE(line->entry.text.find("no JACK server"), std::string::npos);
        expectLineShows(h, h.drawnFrame(), line->entry.text);
    }
    ofxMidiSetApi(api);
    if (previous)
        setenv("JACK_DEFAULT_SERVER", saved.c_str(), 1);
    else
        unsetenv("JACK_DEFAULT_SERVER");
}

TEST(FileChooser, OffersSetFilesOrPngImagesAndOpensWhereTheUserLastChoseAlsoInTheNextRun) {
    TempFolder dir;
    const auto settings = dir / "config" / "settings.json";
    std::filesystem::create_directories(settings.parent_path());
    writeText(settings, R"({"midi": "jack", "folders": {"sets": "/somewhere/sets"}})");
    std::filesystem::create_directories(dir / "mine");
    const std::vector<ofFileDialogFilter> setFilters = {{"Set files (*.vrk)", {"*.vrk", "*.VRK"}},
                                                        {"All files", {"*"}}};
    auto withSettings = [&](ofApp& app) { app.settingsPath = settings.string(); };
    {
        AppHarness h(1.0f, true, false, withSettings);
        REQUIRE_APP(h);
        {
            DialogAnswer cancel("");
            h.app->loadSet();
            ASSERT_EQ(cancel.asked.size(), 1u);
            EXPECT_EQ(cancel.asked[0].filters, setFilters);
            EXPECT_EQ(cancel.asked[0].startFolder, "/somewhere/sets") << "as the settings say";
            EXPECT_FALSE(cancel.asked[0].folderSelection);
        }
        {
            DialogAnswer answer(dir / "mine" / "first.vrk");
            h.app->saveSet();
            ASSERT_EQ(answer.asked.size(), 1u);
            EXPECT_EQ(answer.asked[0].kind, ofFileDialogRequest::Save);
            EXPECT_EQ(answer.asked[0].filters, setFilters);
            EXPECT_EQ(answer.asked[0].startFolder, "/somewhere/sets");
        }
        // Stored at once, the other settings kept.
        std::ifstream in(settings);
        const ofJson stored = ofJson::parse(in);
        EXPECT_EQ(stored.value("midi", ""), "jack");
        EXPECT_EQ(stored["folders"]["sets"], (dir / "mine").string());
        // The Draw page's chooser shows PNG images, in its own folder.
        openDrawPage(h);
        DialogAnswer cancel("");
        doubleClick(h, 300, 150);
        ASSERT_EQ(cancel.asked.size(), 1u);
        EXPECT_EQ(cancel.asked[0].filters[0],
                  (ofFileDialogFilter{"PNG images", {"*.png", "*.PNG"}}));
        EXPECT_EQ(cancel.asked[0].startFolder, "");
    }
    AppHarness next(1.0f, true, false, withSettings);
    REQUIRE_APP(next);
    DialogAnswer cancel("");
    next.app->loadSet();
    ASSERT_EQ(cancel.asked.size(), 1u);
    EXPECT_EQ(cancel.asked[0].startFolder, (dir / "mine").string()) << "the next run opens there";
}

TEST(MessageLine, ShowsAtTheBottomOfEveryView) {
    AppHarness h;
    REQUIRE_APP(h);
    h.app->addModule("interpolate", 0.3f, 0.3f);
    h.app->addModule("noise", 0.6f, 0.6f);
    ofLogError("test") << "shown over every view";
    h.frame();
    struct Case {
        const char* name;
        ViewMode mode;
    };
    for (const Case& c : {Case{"graph", ViewMode::graph}, Case{"single page", ViewMode::page},
                          Case{"grid", ViewMode::grid}}) {
        SCOPED_TRACE(c.name);
        h.app->viewMode = c.mode;
        if (c.mode == ViewMode::page) h.app->selectModule(0);
        h.frame();
        expectLineShows(h, h.drawnFrame(), "shown over every view");
    }
}
