// A set file saved again and again by another process that is killed at any
// moment: what is on disk is always a whole set, the one before or the one
// after.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <set>
#include <thread>

#include "AppHarness.h"
#include "FileText.h"
#include "TempFolder.h"
#include "ofFileReplace.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// The saving program, its standard input and output on pipes.
class SaveLoop {
  public:
    SaveLoop(const fs::path& file, const fs::path& first, const fs::path& second) {
        int in[2], out[2];
        if (::pipe(in) != 0) return;
        if (::pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string args[] = {ORVANE_SAVE_LOOP, file.string(), first.string(),
                                    second.string()};
        char* argv[] = {const_cast<char*>(args[0].c_str()), const_cast<char*>(args[1].c_str()),
                        const_cast<char*>(args[2].c_str()), const_cast<char*>(args[3].c_str()),
                        nullptr};
        if (posix_spawn(&pid_, ORVANE_SAVE_LOOP, &actions, nullptr, argv, environ) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        requests_ = in[1];
        answers_ = ::fdopen(out[0], "r");
    }
    ~SaveLoop() {
        if (requests_ >= 0) ::close(requests_);  // the saver ends
        if (answers_) std::fclose(answers_);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    SaveLoop(const SaveLoop&) = delete;
    SaveLoop& operator=(const SaveLoop&) = delete;

    // A child saving from now on; its process id, 0 when none started.
    pid_t startSaving() {
        int child = 0;
        if (!answers_ || ::write(requests_, "s", 1) != 1 ||
            std::fscanf(answers_, "%d", &child) != 1)
            return 0;
        return child;
    }
    // After the child was killed: true once it has ended.
    bool ended() {
        char word[8] = {};
        return std::fscanf(answers_, "%7s", word) == 1 && std::string(word) == "done";
    }

  private:
    pid_t pid_ = 0;
    int requests_ = -1;
    std::FILE* answers_ = nullptr;
};

// One hundred modules of every kind, at positions moved by shift.
ofJson hundredModuleSet(ofApp& app, float shift) {
    static const char* kinds[] = {"interpolate", "concatenate", "trigger",
                                  "draw",        "gesture",     "noise"};
    app.clearSet();
    for (int i = 0; i < 100; ++i)
        app.addModule(kinds[i % 6], 0.05f + 0.009f * float(i) + shift, 0.5f - shift);
    return app.setDocument();
}

}  // namespace

TEST(DurableSave, AKilledSaveLeavesTheOldOrTheNewSetWholeAndItsBackupsWhole) {
    AppHarness h;
    REQUIRE_APP(h);
    TempFolder dir;
    const fs::path file = dir / "live.vrk";
    const std::array<std::string, 2> texts = {ofJsonToPrettyText(hundredModuleSet(*h.app, 0)),
                                              ofJsonToPrettyText(hundredModuleSet(*h.app, 0.001f))};
    ASSERT_NE(texts[0], texts[1]);
    ASSERT_TRUE(ofSavePrettyJson(dir / "first.json", ofJson::parse(texts[0])));
    ASSERT_TRUE(ofSavePrettyJson(dir / "second.json", ofJson::parse(texts[1])));
    ASSERT_TRUE(ofApp::writeSetFile(file, ofJson::parse(texts[0])));

    std::set<std::string> allowed = {"first.json", "second.json", "live.vrk", "live.vrk.partial"};
    for (int n = 1; n <= ofApp::setFileBackups; ++n)
        allowed.insert(ofBackupPath(file, n).filename().string());
    auto isOneOfThem = [&](const fs::path& path) {
        const std::string text = readFile(path);
        return text == texts[0] || text == texts[1];
    };

    std::mt19937 random(29);
    std::uniform_int_distribution<int> delayMicros(0, 20000);
    int partialsLeft = 0;
    SaveLoop saver(file, dir / "first.json", dir / "second.json");
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        const pid_t child = saver.startSaving();
        ASSERT_GT(child, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
        ::kill(child, SIGKILL);
        ASSERT_TRUE(saver.ended());

        ASSERT_TRUE(isOneOfThem(file));
        for (int n = 1; n <= ofApp::setFileBackups; ++n) {
            if (fs::exists(ofBackupPath(file, n))) {
                ASSERT_TRUE(isOneOfThem(ofBackupPath(file, n)))
                    << n << ": " << fs::file_size(ofBackupPath(file, n)) << " bytes, not "
                    << texts[0].size() << " or " << texts[1].size();
            }
        }
        for (const fs::directory_entry& e : fs::directory_iterator(dir.path()))
            ASSERT_TRUE(allowed.count(e.path().filename().string())) << e.path();
        partialsLeft += fs::exists(dir / "live.vrk.partial");
    }
    RecordProperty("killed with a partial file left", partialsLeft);

    // The program's next save takes the partial file away; the set loads.
    ASSERT_TRUE(ofApp::writeSetFile(file, ofJson::parse(texts[1])));
    EXPECT_FALSE(fs::exists(dir / "live.vrk.partial"));
    // The file before it is the newest backup; how many older ones there
    // are depends on how many saves the kills let finish.
    EXPECT_TRUE(isOneOfThem(ofBackupPath(file, 1)));
    for (int n = 2; n <= ofApp::setFileBackups; ++n)
        if (fs::exists(ofBackupPath(file, n))) EXPECT_TRUE(isOneOfThem(ofBackupPath(file, n))) << n;
    ASSERT_TRUE(h.app->openSet(file.string()));
    EXPECT_EQ(ofJsonToPrettyText(h.app->setDocument()), texts[1]);
}
