// The program's command line, read into options, and the options as the
// application takes them: no start animation, and a set opened from a path
// once the animation has ended.

#include "CommandLine.h"

#include <gtest/gtest.h>

#include <fstream>

#include "AppHarness.h"
#include "LogCapture.h"
#include "TempFolder.h"
#include "ofJson.h"

// Each row gives the arguments after the program name and what parseCommandLine should make of
// them; a row with no options expects the intro on, no MIDI system and an empty set path.
TEST(CommandLine, ReadsEachOptionAndRefusesWhatItDoesNotKnow) {
    using Action = CommandLine::Action;
    struct Case {
        std::vector<std::string> args;
        Action action;
        bool intro;
        std::optional<ofxMidiApi> midi;
        std::string set;
    };
    // Along with unknown options, these rows refuse an option that needs a value but has none, an
    // empty or unknown MIDI system, a value given to a plain flag, and a second set path.
    const Case cases[] = {
        {{}, Action::run, true, std::nullopt, ""},
        {{"live.vrk"}, Action::run, true, std::nullopt, "live.vrk"},
        {{"--no-intro", "a b.vrk"}, Action::run, false, std::nullopt, "a b.vrk"},
        {{"--midi=jack"}, Action::run, true, MIDI_API_JACK, ""},
        {{"--midi=alsa", "x.vrk"}, Action::run, true, MIDI_API_ALSA, "x.vrk"},
        {{"--midi=none"}, Action::run, true, MIDI_API_NONE, ""},
        {{"--help"}, Action::help, true, std::nullopt, ""},
        {{"-h"}, Action::help, true, std::nullopt, ""},
        // Help and version win over anything after them, a mistake included.
        {{"--version", "--bogus"}, Action::version, true, std::nullopt, ""},
        {{"x.vrk", "--help"}, Action::help, true, std::nullopt, ""},
        // "--" ends the options: a set file whose name starts with a dash.
        {{"--", "--odd.vrk"}, Action::run, true, std::nullopt, "--odd.vrk"},
        // A lone dash is a file name, as for most programs.
        {{"-"}, Action::run, true, std::nullopt, "-"},
        {{"--bogus"}, Action::refuse, true, std::nullopt, ""},
        {{"-x"}, Action::refuse, true, std::nullopt, ""},
        {{"--midi"}, Action::refuse, true, std::nullopt, ""},
        {{"--midi="}, Action::refuse, true, std::nullopt, ""},
        {{"--midi=coremidi"}, Action::refuse, true, std::nullopt, ""},
        {{"--no-intro=yes"}, Action::refuse, true, std::nullopt, ""},
        {{"one.vrk", "two.vrk"}, Action::refuse, true, std::nullopt, ""},
    };
    // Each argument is put in brackets so that spaces stay visible in the trace, e.g.
    // {"--no-intro", "a b.vrk"} shows as [--no-intro][a b.vrk].
    for (const Case& c : cases) {
        std::string joined;
        for (const std::string& a : c.args)
            joined += "[" + a + "]";
        SCOPED_TRACE(joined);
        const CommandLine line = parseCommandLine(c.args);
        EXPECT_EQ(line.action, c.action);
        // A refused line is only required to carry some error text; its other fields are not
        // compared.
        if (c.action == Action::refuse) {
            EXPECT_FALSE(line.error.empty());
            continue;
        }
        // Help and version rows compare only the action, so their intro, midi and set columns are
        // not checked.
        if (c.action != Action::run) continue;
        EXPECT_EQ(line.intro, c.intro);
        EXPECT_EQ(line.midi, c.midi);
        EXPECT_EQ(line.setPath, c.set);
    }
}

TEST(CommandLine, TheUsageNamesEveryOption) {
    const std::string usage = commandLineUsage();
    // rfind with a start of 0 returns 0 only when the usage begins with this exact first line.
    EXPECT_EQ(usage.rfind("Usage: orvane [options] [SET.vrk]\n", 0), 0u);
    for (const char* option : {"--help", "--version", "--no-intro", "--midi=SYSTEM"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    // The version text must start with the program name and a space and end in a newline.
    EXPECT_EQ(commandLineVersion().rfind("orvane ", 0), 0u);
    EXPECT_EQ(commandLineVersion().back(), '\n');
}

namespace {

// A set of one Noise module, written as a save writes it.
void writeNoiseSet(const std::filesystem::path& path) {
    // The module is added through a live app so the file holds what setDocument makes, written as
    // pretty JSON.
    AppHarness h;
    ASSERT_TRUE(h.ok());
    h.app->addModule("noise", 0.3f, 0.4f);
    ofSavePrettyJson(path.string(), h.app->setDocument());
}

}  // namespace

TEST(CommandLine, WithoutTheIntroTheFirstFrameShowsTheGraphViewAndItsMenu) {
    AppHarness h(1.0f, false, false, [](ofApp& app) { app.playIntro = false; });
    REQUIRE_APP(h);
    // With playIntro cleared by the setup hook, the animation's frames are not read, even before
    // the first frame.
    EXPECT_TRUE(h.app->introFrames.empty()) << "no frames read for an animation not played";
    h.frame();
    EXPECT_FALSE(h.app->introPlaying);
    EXPECT_NE(h.app->menu, nullptr);
}

// The start set must not load while the intro plays; a key release ends the intro, and the set is
// loaded within the next two frames.
TEST(CommandLine, TheSetGivenOpensOnceTheIntroHasEndedAndAFailedOneLeavesAnEmptyGraph) {
    TempFolder dir;
    const std::filesystem::path good = dir / "my set.vrk";
    writeNoiseSet(good);
    {
        AppHarness h(1.0f, false, false, [&](ofApp& app) { app.startSet = good.string(); });
        REQUIRE_APP(h);
        h.frame(3);
        EXPECT_TRUE(h.app->introPlaying);
        EXPECT_TRUE(h.app->graph.modules().empty()) << "nothing opens during the animation";
        h.app->keyReleased('x');
        h.frame(2);
        ASSERT_EQ(h.app->graph.modules().size(), 1u);
        EXPECT_EQ(h.app->graph.modules()[0]->node().getName(), "noise/1");
        // The title carries the file name as given, space included.
        EXPECT_EQ(ofGetWindowTitle(), "Orvane - my set.vrk");
        // Opened once: a module added afterwards stays.
        h.app->addModule("noise", 0.6f, 0.4f);
        h.frame(2);
        EXPECT_EQ(h.app->graph.modules().size(), 2u);
    }
    // There are three kinds of failure: a missing file, a file that parses as JSON but whose
    // "Modules" is a number, and a folder.
    const std::filesystem::path notASet = dir / "broken.vrk";
    std::ofstream(notASet) << "{\"Modules\": 3}";
    for (const std::filesystem::path& bad : {dir / "missing.vrk", notASet, good.parent_path()}) {
        SCOPED_TRACE(bad.string());
        LogCapture log;
        AppHarness h(1.0f, true, false, [&](ofApp& app) { app.startSet = bad.string(); });
        REQUIRE_APP(h);
        h.frame(2);
        EXPECT_TRUE(h.app->graph.modules().empty());
        EXPECT_EQ(ofGetWindowTitle(), "Orvane - untitled");
        // The log line quotes the path exactly as given.
        EXPECT_TRUE(log.contains("cannot open the set \"" + bad.string() + "\""));
    }
}
