// The program's command line, given to the real program: what it prints and
// how it ends for each option and for a mistake, with no display for those
// that need none, and a set file named on the line opened into its window.

#include <gtest/gtest.h>

#include <filesystem>

#include "OscTestSupport.h"
#include "ProgramDriver.h"
#include "TempFolder.h"
#include "ofFileUtils.h"

namespace {

std::string programPath() {
    return (ofGetExecutableFolder() / "orvane").string();
}

// A shell word: the text in single quotes.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

TEST(ProgramCommandLine, EachOptionPrintsAndEndsAsItShouldWithoutADisplay) {
    struct Case {
        const char* args;
        int status;
        const char* printedStart;  // standard output and error together
        const char* printedAlso;
    };
    const Case cases[] = {
        {"--help", 0, "Usage: orvane [options] [SET.vrk]\n", "--no-intro"},
        {"-h", 0, "Usage: orvane [options] [SET.vrk]\n", "--midi=SYSTEM"},
        {"--version", 0, "orvane 0.", ""},
        {"--bogus", 2, "orvane: unknown option \"--bogus\"\n", "Usage: orvane"},
        {"--midi=coremidi", 2, "orvane: unknown MIDI system \"coremidi\"\n", "Usage: orvane"},
        {"one.vrk two.vrk", 2, "orvane: more than one set file given\n", "Usage: orvane"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // No display: each of these ends before a window is asked for, so a
        // window's failure (exit 1) would show.
        osctest::Subprocess p(
            {"sh", "-c",
             "env -u DISPLAY -u WAYLAND_DISPLAY " + quoted(programPath()) + " " + c.args + " 2>&1"},
            true);
        ASSERT_TRUE(p.started());
        std::string printed;
        for (int i = 0; i < 50 && printed.find('\n') == std::string::npos; ++i)
            printed = p.readOutput(std::chrono::milliseconds(100));
        EXPECT_EQ(p.wait(), c.status);
        printed = p.readOutput(std::chrono::milliseconds(200));
        EXPECT_EQ(printed.rfind(c.printedStart, 0), 0u) << printed;
        EXPECT_NE(printed.find(c.printedAlso), std::string::npos) << printed;
    }
}

TEST(ProgramCommandLine, ASetNamedRelativeToTheCallersFolderOpensIntoTheTitledWindow) {
    TempFolder dir;
    std::filesystem::copy_file(std::string(ORVANE_TEST_DATA) + "/sets/noise.vrk",
                               dir / "my set.vrk");
    osctest::Subprocess program({"sh", "-c",
                                 "cd " + quoted(dir.path().string()) + " && exec " +
                                     quoted(programPath()) + " --no-intro 'my set.vrk'"});
    ASSERT_TRUE(program.started());
    EXPECT_FALSE(program::findWindow("^Orvane - my set.vrk$").empty())
        << "no window titled \"Orvane - my set.vrk\"";
}

TEST(ProgramCommandLine, ASetThatDoesNotLoadLeavesTheUntitledWindowRunning) {
    TempFolder dir;
    osctest::Subprocess program({programPath(), "--no-intro", (dir / "missing.vrk").string()});
    ASSERT_TRUE(program.started());
    std::string window = program::findWindow("^Orvane - untitled$");
    ASSERT_FALSE(window.empty());
    // Still untitled well after the first frames: nothing was opened.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_FALSE(program::findWindow("^Orvane - untitled$", 20).empty());
}
