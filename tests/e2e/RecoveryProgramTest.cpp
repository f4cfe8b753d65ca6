// Recovery through the real program under the test run's X server: a set
// edited and the program killed with SIGKILL, the edit recovered at the next
// start under the set's own name; and a recovered set that ends the program
// as it loads set aside at the start after.
//
// Each program runs with the test's own state folder (the autosaves) and a
// settings file that autosaves every second.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "AutosaveFolder.h"
#include "OscTestSupport.h"
#include "ProgramDriver.h"
#include "TempFolder.h"
#include "ofFileUtils.h"
#include "ofJson.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using program::findWindow;
using program::xdo;

namespace {

// The offer's "Recover" button at the program's 900 x 600: the panel, 420
// wide, is centred, its rows as the application's autosave tests find them
// (the second row when the set was saved, where "Open saved" follows).
constexpr int kRecoverX = 450;
constexpr int kRecoverYSaved = 313;
constexpr int kRecoverYNeverSaved = 327;

struct Environment {
    TempFolder dir;
    fs::path state = dir / "state";
    fs::path autosaves = state / "orvane" / "autosave";
    Environment() {
        fs::create_directories(dir / "config" / "orvane");
        std::ofstream(dir / "config" / "orvane" / "settings.json") << R"({"autosave": 1})";
    }
    // The program (of that file name in the build's folder) started with
    // these folders.
    std::vector<std::string> command(const char* program, std::vector<std::string> args) const {
        std::vector<std::string> argv = {"env", "XDG_STATE_HOME=" + state.string(),
                                         "XDG_CONFIG_HOME=" + (dir / "config").string(),
                                         (ofGetExecutableFolder() / program).string(),
                                         "--no-intro"};
        argv.insert(argv.end(), args.begin(), args.end());
        return argv;
    }
};

ofJson noiseModule(double x, double y) {
    return {{"type", "noise"},
            {"id", 1},
            {"x", x},
            {"y", y},
            {"inputs", 1},
            {"outputs", 1},
            {"data",
             {{"active", false},
              {"center x", 0.5},
              {"center y", 0.5},
              {"radius x", 0.5},
              {"radius y", 0.5},
              {"xSpeed", 1.0},
              {"ySpeed", 1.0}}}};
}

ofJson setOf(const ofJson& module) {
    return {{"VRK_Version", 2},
            {"in", nullptr},
            {"out", nullptr},
            {"Modules", ofJson::array({module})},
            {"Connections", nullptr}};
}

// The autosaves in the folder now, read whole.
std::vector<std::pair<fs::path, AutosaveContent>> autosavesIn(const fs::path& folder) {
    std::vector<std::pair<fs::path, AutosaveContent>> found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        AutosaveContent content;
        std::string error;
        if (e.path().extension() == ".autosave" && readAutosave(e.path(), content, error))
            found.emplace_back(e.path(), std::move(content));
    }
    return found;
}

// Waits up to wait for an autosave in the folder that holds a set whose
// first module's x is not x; its path and content.
std::optional<std::pair<fs::path, AutosaveContent>> autosaveMovedFrom(const fs::path& folder,
                                                                      double x,
                                                                      std::chrono::seconds wait) {
    const auto until = std::chrono::steady_clock::now() + wait;
    while (std::chrono::steady_clock::now() < until) {
        for (auto& [path, content] : autosavesIn(folder)) {
            const ofJson& modules = content.set["Modules"];
            if (modules.is_array() && modules.size() == 1 && modules[0]["x"].get<double>() != x)
                return std::make_pair(path, content);
        }
        std::this_thread::sleep_for(100ms);
    }
    return std::nullopt;
}

// Whether the child has ended, without reaping it.
bool hasEnded(pid_t pid) {
    siginfo_t info{};
    return waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// Presses "Recover" until done() holds: the offer comes once the program
// has read its port lists, and a press before it lands on the empty graph.
bool pressRecover(const std::string& window, int y, const std::function<bool()>& done,
                  int attempts = 20) {
    for (int attempt = 0; attempt < attempts; ++attempt) {
        xdo({"mousemove", "--window", window, std::to_string(kRecoverX), std::to_string(y)});
        xdo({"click", "1"});
        for (int i = 0; i < 10; ++i) {
            if (done()) return true;
            std::this_thread::sleep_for(100ms);
        }
    }
    return false;
}

}  // namespace

TEST(ProgramRecovery, AnEditBeforeTheProgramWasKilledIsRecoveredUnderTheSetsName) {
    Environment env;
    const fs::path set = env.dir / "live.vrk";
    ASSERT_TRUE(ofSavePrettyJson(set, setOf(noiseModule(0.4, 0.3))));
    const std::string savedText = ofJsonToPrettyText(ofLoadJson(set));

    osctest::Subprocess first(env.command("orvane", {set.string()}));
    ASSERT_TRUE(first.started());
    std::string window = findWindow("^Orvane - live.vrk$");
    ASSERT_FALSE(window.empty());
    // The module's box at (0.4, 0.3) of the window, dragged down and right.
    xdo({"windowfocus", "--sync", window});
    xdo({"mousemove", "--window", window, "370", "190"});
    xdo({"mousedown", "1"});
    for (int step = 1; step <= 10; ++step) {
        xdo({"mousemove", "--window", window, std::to_string(370 + 20 * step),
             std::to_string(190 + 20 * step)});
        std::this_thread::sleep_for(30ms);
    }
    xdo({"mouseup", "1"});
    ASSERT_FALSE(findWindow("^Orvane - live.vrk \\*$").empty()) << "the drag marked nothing";
    auto autosaved = autosaveMovedFrom(env.autosaves, 0.4, 20s);
    ASSERT_TRUE(autosaved) << "no autosave of the moved module";
    const double movedX = autosaved->second.set["Modules"][0]["x"].get<double>();
    EXPECT_EQ(autosaved->second.file, set);
    kill(first.pid(), SIGKILL);
    first.wait();
    EXPECT_EQ(ofJsonToPrettyText(ofLoadJson(set)), savedText) << "the set's file was written";

    osctest::Subprocess second(env.command("orvane", {}));
    ASSERT_TRUE(second.started());
    window = program::findWindow("^Orvane - untitled$");
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(pressRecover(window, kRecoverYSaved, [] {
        return !findWindow("^Orvane - live.vrk \\*$", 1).empty();
    })) << "no recovery under the set's name, marked modified";

    // The recovered set is the second run's to autosave, with the edit and
    // the file it belongs to; the killed run's files are gone.
    std::optional<std::pair<fs::path, AutosaveContent>> recovered;
    for (int i = 0; i < 50 && !recovered; ++i) {
        for (auto& found : autosavesIn(env.autosaves))
            if (found.first != autosaved->first) recovered = found;
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(recovered) << "the recovered set was not autosaved by its new run";
    EXPECT_EQ(recovered->second.file, set);
    EXPECT_EQ(recovered->second.set["Modules"][0]["x"].get<double>(), movedX);
    EXPECT_FALSE(fs::exists(autosaved->first));
    EXPECT_EQ(ofJsonToPrettyText(ofLoadJson(set)), savedText);
}

TEST(ProgramRecovery, ARecoveredSetThatEndsTheProgramAsItLoadsIsSetAsideAtTheNextStart) {
    Environment env;
    fs::create_directories(env.autosaves);
    ofJson module = noiseModule(0.4, 0.3);
    module["type"] = "aborting";
    ASSERT_TRUE(ofSavePrettyJson(env.autosaves / "7-1.autosave",
                                 autosaveDocument(setOf(module), fs::path())));
    // The lock of a run that crashed: no program holds it.
    std::ofstream(env.autosaves / "7-1.lock") << "999999\n";

    osctest::Subprocess crashing(env.command("orvane_aborting_kind", {}));
    ASSERT_TRUE(crashing.started());
    const std::string window = findWindow("^Orvane - untitled$");
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(pressRecover(window, kRecoverYNeverSaved, [&] { return hasEnded(crashing.pid()); }))
        << "the set with the aborting module did not end the program";
    crashing.wait();
    EXPECT_TRUE(fs::exists(env.autosaves / "7-1.loading")) << "no mark of the load it began";

    // The same program again, which a second recovery of it would end.
    osctest::Subprocess next(env.command("orvane_aborting_kind", {}));
    ASSERT_TRUE(next.started());
    ASSERT_FALSE(findWindow("^Orvane - untitled$").empty());
    bool setAside = false;
    for (int i = 0; i < 100 && !setAside; ++i) {
        setAside = fs::exists(env.autosaves / "7-1.autosave.bad");
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(setAside);
    EXPECT_FALSE(fs::exists(env.autosaves / "7-1.autosave"));
    EXPECT_FALSE(fs::exists(env.autosaves / "7-1.loading"));
    EXPECT_FALSE(fs::exists(env.autosaves / "7-1.lock"));
    // Nothing is offered: presses where "Recover" was leave the program
    // running.
    EXPECT_FALSE(pressRecover(
        findWindow("^Orvane - untitled$"), kRecoverYNeverSaved,
        [&] { return hasEnded(next.pid()); }, 3));
}
