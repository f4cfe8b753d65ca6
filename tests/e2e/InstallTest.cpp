// `cmake --install` into a temporary prefix, and the installed program
// started from there, with no build folder beside it: it finds its data
// under the prefix, opens a set, runs "Analyze" with the installed analysis
// program, and its desktop entry and AppStream data pass their validators.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "OscTestSupport.h"
#include "ProgramDriver.h"
#include "SetDocument.h"
#include "TempFolder.h"
#include "ofFileUtils.h"
#include "ofJson.h"

namespace fs = std::filesystem;

namespace {

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string readAll(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A mono 16-bit WAV file of a sine at frequency, half a second long.
void writeTone(const fs::path& path, double frequency) {
    const std::uint32_t rate = 44100, frames = rate / 2;
    std::ofstream out(path, std::ios::binary);
    auto word = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.put(char((v >> (8 * i)) & 0xFF));
    };
    out << "RIFF";
    word(36 + frames * 2, 4);
    out << "WAVEfmt ";
    word(16, 4), word(1, 2), word(1, 2), word(rate, 4), word(rate * 2, 4), word(2, 2);
    word(16, 2);
    out << "data";
    word(frames * 2, 4);
    for (std::uint32_t i = 0; i < frames; ++i)
        word(std::uint16_t(std::int16_t(12000 * std::sin(6.283185307 * frequency * i / rate))), 2);
}

// The build installed under a fresh prefix, once for the test program.
class Installed : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder_ = new TempFolder;
        prefix_ = new fs::path(folder_->path() / "usr");
        status_ = osctest::run({"sh", "-c",
                                quoted(ORVANE_CMAKE) + " --install " + quoted(ORVANE_BUILD_DIR) +
                                    " --prefix " + quoted(prefix_->string()) + " >" +
                                    quoted((folder_->path() / "install.log").string()) + " 2>&1"});
    }
    static void TearDownTestSuite() {
        delete prefix_;
        delete folder_;
    }
    void SetUp() override { ASSERT_EQ(status_, 0) << readAll(folder_->path() / "install.log"); }
    static const fs::path& prefix() { return *prefix_; }
    static const TempFolder& folder() { return *folder_; }

  private:
    static inline TempFolder* folder_ = nullptr;
    static inline fs::path* prefix_ = nullptr;
    static inline int status_ = -1;
};

}  // namespace

TEST_F(Installed, PutsEachFileInItsFolderUnderThePrefix) {
    for (const char* file :
         {"bin/orvane", "share/orvane/data/Verdana2.ttf", "share/orvane/data/color_pallete.json",
          "share/orvane/data/shaders/voronoi/frag.glsl", "share/orvane/ML/dr/vrk_analysis.exe",
          "share/applications/orvane.desktop", "share/metainfo/org.orvane.orvane.metainfo.xml",
          "share/mime/packages/orvane.xml", "share/icons/hicolor/48x48/apps/orvane.png",
          "share/icons/hicolor/256x256/apps/orvane.png", "share/man/man1/orvane.1"})
        EXPECT_TRUE(fs::is_regular_file(prefix() / file)) << file;
    for (const char* program : {"bin/orvane", "share/orvane/ML/dr/vrk_analysis.exe"}) {
        struct stat info {};
        ASSERT_EQ(stat((prefix() / program).c_str(), &info), 0) << program;
        EXPECT_TRUE(info.st_mode & S_IXOTH) << program << " is not executable";
    }
    EXPECT_FALSE(fs::exists(prefix() / "bin" / "data")) << "data belongs under share/";
    const std::string desktop = readAll(prefix() / "share/applications/orvane.desktop");
    EXPECT_NE(desktop.find("MimeType=application/x-orvane-set;"), std::string::npos);
    EXPECT_NE(desktop.find("X-NSM-Capable=true"), std::string::npos);
    const std::string mime = readAll(prefix() / "share/mime/packages/orvane.xml");
    EXPECT_NE(mime.find("<glob pattern=\"*.vrk\"/>"), std::string::npos);
}

TEST_F(Installed, TheDesktopEntryAndTheAppStreamDataValidateClean) {
    const fs::path log = folder().path() / "validate.log";
    const fs::path desktop = prefix() / "share/applications/orvane.desktop";
    // desktop-file-validate says nothing when all is well, warnings included.
    EXPECT_EQ(osctest::run({"sh", "-c",
                            "desktop-file-validate " + quoted(desktop.string()) + " >" +
                                quoted(log.string()) + " 2>&1"}),
              0);
    EXPECT_EQ(readAll(log), "");
    const fs::path metainfo = prefix() / "share/metainfo/org.orvane.orvane.metainfo.xml";
    EXPECT_EQ(osctest::run({"sh", "-c",
                            "appstreamcli validate --no-net --pedantic " +
                                quoted(metainfo.string()) + " >" + quoted(log.string()) + " 2>&1"}),
              0)
        << readAll(log);
}

TEST_F(Installed, TheInstalledProgramFindsItsDataUnderThePrefixAndWritesOnlyToTheUsersFolders) {
    const fs::path set = folder().path() / "installed.vrk";
    fs::copy_file(std::string(ORVANE_TEST_DATA) + "/sets/two-interpolate.vrk", set,
                  fs::copy_options::overwrite_existing);
    const fs::path log = folder().path() / "program.log";
    const fs::path runtime = folder().path() / "runtime";
    fs::create_directories(runtime);
    // Started from a folder of its own, so nothing is found through the
    // working folder either.
    osctest::Subprocess program({"sh", "-c",
                                 "cd / && XDG_RUNTIME_DIR=" + quoted(runtime.string()) + " exec " +
                                     quoted((prefix() / "bin/orvane").string()) +
                                     " --no-intro --midi=none " + quoted(set.string()) + " 2>" +
                                     quoted(log.string())});
    ASSERT_TRUE(program.started());
    EXPECT_FALSE(program::findWindow("^Orvane - installed.vrk$").empty()) << readAll(log);
    // The set's Interpolate pages draw with the shaders and the font of the
    // data folder: a few frames for them to load and report.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const std::string printed = readAll(log);
    EXPECT_EQ(printed.find("[error]"), std::string::npos) << printed;
    // The analysis program's files have a folder of this run's own in the
    // runtime folder; beside the installed analysis program there is nothing
    // but itself.
    std::vector<std::string> runs;
    for (const fs::directory_entry& e : fs::directory_iterator(runtime / "orvane"))
        runs.push_back(e.path().filename().string());
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].rfind("run-", 0), 0u) << runs[0];
    std::vector<std::string> beside;
    for (const fs::directory_entry& e : fs::directory_iterator(prefix() / "share/orvane/ML/dr"))
        beside.push_back(e.path().filename().string());
    EXPECT_EQ(beside, std::vector<std::string>{"vrk_analysis.exe"});
}

// "Analyze" on the Concatenate page of the installed program runs the
// installed analysis program on the corpus that ORVANE_CORPUS names: its
// units replace the set's one unit and are sent as the cursor moves. The
// set holds a unit named by a file that is nowhere, and a radius that takes
// in the whole map.
TEST_F(Installed, AnalyzeRunsTheInstalledAnalysisProgramOnTheCorpus) {
    TempFolder corpus;
    writeTone(corpus / "low.wav", 220);
    writeTone(corpus / "mid.wav", 880);
    writeTone(corpus / "high.wav", 3520);
    const int in = osctest::freeUdpPort(), out = osctest::freeUdpPort();
    const ofJson data = {{"active", true},
                         {"radius", 1.0},
                         {"selected", {"", ""}},
                         {"points",
                          {{{"name", "/nowhere/before.wav"},
                            {"x", 0.5},
                            {"y", 0.5},
                            {"position", 0},
                            {"single-file-position", 0}}}}};
    const fs::path set = folder().path() / "analyze.vrk";
    ASSERT_TRUE(ofSavePrettyJson(set, setdoc::throughOneModule("concatenate", data, in, out)));
    const fs::path log = folder().path() / "analyze.log";
    const fs::path runtime = folder().path() / "analyze-runtime";
    fs::create_directories(runtime);
    osctest::Subprocess dump({"oscdump", "-L", std::to_string(out)}, true);
    osctest::Subprocess program({"sh", "-c",
                                 "cd / && XDG_RUNTIME_DIR=" + quoted(runtime.string()) +
                                     " ORVANE_CORPUS=" + quoted(corpus.path().string()) + " exec " +
                                     quoted((prefix() / "bin/orvane").string()) +
                                     " --no-intro --midi=none " + quoted(set.string()) + " 2>" +
                                     quoted(log.string())});
    ASSERT_TRUE(program.started());
    const std::string window = program::findWindow("^Orvane - analyze.vrk$");
    ASSERT_FALSE(window.empty()) << readAll(log);

    // The module's node sits at (0.4, 0.3) of the 900 x 600 window: a double
    // click opens its page, whose panel on the right holds the "Arrange"
    // folder and, once that opens, "Analyze" below it.
    program::xdo({"windowfocus", "--sync", window});
    program::xdo({"mousemove", "--window", window, "400", "195", "click", "--repeat", "2",
                  "--delay", "100", "1"});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    program::xdo({"mousemove", "--window", window, "700", "94", "click", "1"});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    program::xdo({"mousemove", "--window", window, "700", "121", "click", "1"});

    // The cursor goes back and forth so that the selection is sent again
    // until the corpus's units are in it.
    const std::string corpusName = "/cbcs s \"0;" + corpus.path().string() + "/";
    bool seen = false;
    for (int i = 0; i < 200 && !seen; ++i) {
        osctest::run({"oscsend", "127.0.0.1", std::to_string(in), "/concatenate/1/control/x", "f",
                      i % 2 ? "0.45" : "0.55"});
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        seen = dump.readOutput(std::chrono::milliseconds(50)).find(corpusName) != std::string::npos;
    }
    EXPECT_TRUE(seen) << dump.readOutput(std::chrono::milliseconds(10)) << readAll(log);
    const std::string printed = readAll(log);
    EXPECT_EQ(printed.find("[error]"), std::string::npos) << printed;
    std::vector<std::string> beside;
    for (const fs::directory_entry& e : fs::directory_iterator(prefix() / "share/orvane/ML/dr"))
        beside.push_back(e.path().filename().string());
    EXPECT_EQ(beside, std::vector<std::string>{"vrk_analysis.exe"});
}
