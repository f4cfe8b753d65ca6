// The autosaves' folder: which ended runs' autosaves are offered, what is
// tidied or set aside, what each answer to an offer leaves behind; and the
// writer's thread.

#include "AutosaveFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "AutosaveWriter.h"
#include "TempFolder.h"
#include "ofJson.h"

namespace fs = std::filesystem;

namespace {

// A small set document of n noise modules with ids 1 to n; the count tells documents apart.
ofJson setWith(int modules) {
    ofJson list = ofJson::array();
    for (int i = 0; i < modules; ++i)
        list.push_back({{"type", "noise"}, {"id", i + 1}, {"x", 0.1 * i}, {"y", 0.5}});
    return {{"VRK_Version", 2},
            {"in", nullptr},
            {"out", nullptr},
            {"Modules", list},
            {"Connections", nullptr}};
}

void writeText(const fs::path& path, const std::string& text) {
    std::ofstream(path) << text;
}

// An autosave of such a set, naming the set file it came from; the cases pass an empty path for a
// set never saved.
void writeAutosave(const fs::path& path, const fs::path& setFile, int modules = 1) {
    writeText(path, autosaveDocument(setWith(modules), setFile).dump());
}

// File names only, as a sorted set to compare with a case's expected folder.
std::set<std::string> filesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

// A lock file held as a running program holds its own, while the object
// lives.
class HeldLock {
  public:
    // Creates the file if needed and takes an exclusive flock, waiting for it; a failed open holds
    // nothing. The lock lasts until the descriptor is closed.
    explicit HeldLock(const fs::path& path) {
        fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ >= 0) flock(fd_, LOCK_EX);
    }
    ~HeldLock() {
        if (fd_ >= 0) close(fd_);
    }

  private:
    int fd_ = -1;
};

}  // namespace

TEST(AutosaveFolder, AnEndedRunsAutosaveIsOfferedAndWhatCannotBeRecoveredIsTidiedOrSetAside) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& folder)> prepare;
        bool heldLock;  // the other run's lock held as by a running program
        bool offered;
        const char* setFile;  // of the offer
        std::set<std::string> after;
    };
    const std::string saved = "/home/me/live.vrk";
    // Liveness goes by the flock, not by the file's text: the stale locks name process 999999 but
    // nobody holds them, while a held lock's file is empty.
    const Case cases[] = {
        {"a stale lock with its autosave",
         [&](const fs::path& f) {
             writeText(f / "7-1.lock", "999999\n");
             writeAutosave(f / "7-1.autosave", saved);
         },
         false,
         true,
         "/home/me/live.vrk",
         {"7-1.lock", "7-1.autosave"}},
        {"a live lock with its autosave",
         [&](const fs::path& f) { writeAutosave(f / "7-1.autosave", saved); },
         true,
         false,
         "",
         {"7-1.lock", "7-1.autosave"}},
        {"an autosave whose lock is gone",
         [&](const fs::path& f) { writeAutosave(f / "7-1.autosave", saved); },
         false,
         true,
         "/home/me/live.vrk",
         {"7-1.autosave"}},
        {"a set never saved",
         [&](const fs::path& f) {
             writeText(f / "7-1.lock", "999999\n");
             writeAutosave(f / "7-1.autosave", "");
         },
         false,
         true,
         "",
         {"7-1.lock", "7-1.autosave"}},
        {"nothing", [](const fs::path&) {}, false, false, "", {}},
        {"a stale lock alone",
         [](const fs::path& f) { writeText(f / "7-1.lock", "999999\n"); },
         false,
         false,
         "",
         {}},
        {"a live lock alone", [](const fs::path&) {}, true, false, "", {"7-1.lock"}},
        {"an autosave whose load ended its program",
         [&](const fs::path& f) {
             writeText(f / "7-1.lock", "999999\n");
             writeAutosave(f / "7-1.autosave", saved);
             // A loading mark left by the earlier run: its autosave is set aside as .bad, and the
             // lock and the mark go.
             writeText(f / "7-1.loading", "999999\n");
         },
         false,
         false,
         "",
         {"7-1.autosave.bad"}},
        {"one set aside before",
         [&](const fs::path& f) { writeAutosave(f / "7-1.autosave.bad", saved); },
         false,
         false,
         "",
         {"7-1.autosave.bad"}},
        {"an autosave cut short",
         [](const fs::path& f) {
             // Cut off mid-text, so it cannot be parsed.
             writeText(f / "7-1.autosave", R"({"autosave": 1, "set": {"VRK)");
         },
         false,
         false,
         "",
         {"7-1.autosave.bad"}},
        {"a set file in place of an autosave",
         [](const fs::path& f) { writeText(f / "7-1.autosave", setWith(1).dump()); },
         false,
         false,
         "",
         {"7-1.autosave.bad"}},
        {"an autosave whose file is no path",
         [](const fs::path& f) {
             writeText(f / "7-1.autosave",
                       R"({"autosave": 1, "file": 3, "set": {"VRK_Version": 2}})");
         },
         false,
         false,
         "",
         {"7-1.autosave.bad"}},
        {"a partial file of a write that was stopped",
         [&](const fs::path& f) {
             writeText(f / "7-1.lock", "999999\n");
             writeAutosave(f / "7-1.autosave", saved);
             // A partial file next to an autosave that can still be offered is kept.
             writeText(f / "7-1.autosave.partial", "{\"autos");
         },
         false,
         true,
         "/home/me/live.vrk",
         {"7-1.lock", "7-1.autosave", "7-1.autosave.partial"}},
        {"a partial file and a stale lock with no autosave",
         [&](const fs::path& f) {
             // With no autosave, the partial file goes along with the stale lock.
             writeText(f / "7-1.lock", "999999\n");
             writeText(f / "7-1.autosave.partial", "{\"autos");
         },
         false,
         false,
         "",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        const fs::path folder = dir / "autosave";
        fs::create_directories(folder);
        c.prepare(folder);
        // Taken after prepare, so the lock file exists before the scan; it is dropped at the end
        // of each case.
        std::optional<HeldLock> held;
        if (c.heldLock) held.emplace(folder / "7-1.lock");
        // The scanning run never calls lock, so no lock of its own appears in the folder.
        AutosaveFolder mine(folder, "8-2");
        std::vector<AutosaveOffer> offers = mine.scan();
        ASSERT_EQ(offers.size(), c.offered ? 1u : 0u);
        if (c.offered) {
            EXPECT_EQ(offers[0].run, "7-1");
            // The offer's run is the part of the autosave's file name before ".autosave".
            EXPECT_EQ(offers[0].autosave, folder / "7-1.autosave");
            EXPECT_EQ(offers[0].setFile, fs::path(c.setFile));
        }
        // What is left shows the tidying: stale locks with nothing to guard are removed, and
        // unreadable autosaves are renamed .bad.
        EXPECT_EQ(filesIn(folder), c.after);
        // Looked at again, the folder offers the same: the tidying is done.
        EXPECT_EQ(mine.scan().size(), offers.size());
    }
}

TEST(AutosaveFolder, EachAnswerToAnOfferLeavesTheFolderSoThatTheNextStartDoesNotOfferItAgain) {
    enum class Answer { discard, recovered, crashedWhileLoading, setAside };
    struct Case {
        const char* what;
        Answer answer;
        std::set<std::string> after;  // besides the answering run's lock
    };
    const Case cases[] = {
        {"discarded", Answer::discard, {}},
        {"recovered: it is the recovering run's own", Answer::recovered, {"8-2.autosave"}},
        {"its load ended the program", Answer::crashedWhileLoading, {"7-1.autosave.bad"}},
        {"it did not load", Answer::setAside, {"7-1.autosave.bad"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        const fs::path folder = dir / "autosave";
        fs::create_directories(folder);
        // An ended run's stale lock, its autosave and a partial file: the folder that every answer
        // starts from.
        writeText(folder / "7-1.lock", "999999\n");
        writeAutosave(folder / "7-1.autosave", "/home/me/live.vrk");
        writeText(folder / "7-1.autosave.partial", "{\"autos");
        {
            AutosaveFolder answering(folder, "8-2");
            // The answering run's own lock, so it is live while this scope lasts.
            ASSERT_TRUE(answering.lock());
            ASSERT_EQ(answering.scan().size(), 1u);
            switch (c.answer) {
                case Answer::discard:
                    answering.discard("7-1");
                    break;
                case Answer::recovered:
                    ASSERT_TRUE(answering.markLoading("7-1"));
                    // Adopting turns the autosave into the answering run's own, 8-2.autosave.
                    ASSERT_TRUE(answering.adopt("7-1"));
                    break;
                case Answer::crashedWhileLoading:
                    // The program ends here: the mark stays on disk.
                    ASSERT_TRUE(answering.markLoading("7-1"));
                    break;
                case Answer::setAside:
                    ASSERT_TRUE(answering.markLoading("7-1"));
                    answering.setAside("7-1");
                    break;
            }
            // While the answering run lives nothing of it is offered.
            AutosaveFolder other(folder, "9-3");
            EXPECT_TRUE(other.scan().empty());
        }
        // The answering run ended without a clean end: its lock is stale.
        AutosaveFolder next(folder, "9-3");
        std::vector<AutosaveOffer> offers = next.scan();
        if (c.answer == Answer::recovered) {
            // What it recovered is its own autosave now, offered as such.
            ASSERT_EQ(offers.size(), 1u);
            EXPECT_EQ(offers[0].run, "8-2");
            EXPECT_EQ(offers[0].setFile, fs::path("/home/me/live.vrk"));
        } else {
            EXPECT_TRUE(offers.empty());
            // The stale 8-2 lock, left with nothing beside it, is tidied by this scan, so the
            // folder matches the case exactly.
            EXPECT_EQ(filesIn(folder), c.after);
        }
    }
}

TEST(AutosaveFolder, TwoProgramsCannotRecoverTheSameAutosave) {
    TempFolder dir;
    writeAutosave(dir / "7-1.autosave", "");
    // Both scans see the autosave, since it has no lock.
    AutosaveFolder first(dir.path(), "8-2"), second(dir.path(), "9-3");
    ASSERT_EQ(first.scan().size(), 1u);
    ASSERT_EQ(second.scan().size(), 1u);
    ASSERT_TRUE(first.markLoading("7-1"));
    // Only the first run to mark it as loading gets it.
    EXPECT_FALSE(second.markLoading("7-1"));
    // The one loading it holds it as a running program holds its own.
    EXPECT_TRUE(second.scan().empty());
    EXPECT_TRUE(fs::exists(dir / "7-1.autosave"));
}

TEST(AutosaveFolder, ARunsLockKeepsItsAutosaveFromOthersUntilACleanEndRemovesBoth) {
    TempFolder dir;
    const fs::path folder = dir / "state" / "orvane" / "autosave";
    // No run name is given, so each object picks its own, different from the other's.
    AutosaveFolder run(folder);
    ASSERT_TRUE(run.lock());  // makes the folder
    // Made owner-only: read, write and search for the owner, and nothing for anyone else.
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    std::ifstream lock(run.path(run.run(), ".lock"));
    pid_t pid = 0;
    lock >> pid;
    // The lock file holds the pid of the process that locked it.
    EXPECT_EQ(pid, getpid());
    writeAutosave(run.autosavePath(), "");
    AutosaveFolder other(folder);
    EXPECT_NE(other.run(), run.run());
    EXPECT_TRUE(other.isLive(run.run()));
    EXPECT_TRUE(other.scan().empty());
    // A clean end removes the run's lock and its autosave, after which the run is no longer live.
    run.release();
    EXPECT_TRUE(filesIn(folder).empty());
    EXPECT_FALSE(other.isLive(run.run()));
}

TEST(AutosaveFolder, OffersComeNewestFirst) {
    TempFolder dir;
    // Modification times are set 5, 1 and 30 minutes back, so newest first is 2-2, 1-1, 3-3; none
    // of them has a lock, so all three are offered.
    const auto now = fs::file_time_type::clock::now();
    const char* runs[] = {"1-1", "2-2", "3-3"};
    const int ageMinutes[] = {5, 1, 30};
    for (int i = 0; i < 3; ++i) {
        const fs::path p = dir / (std::string(runs[i]) + ".autosave");
        writeAutosave(p, "");
        fs::last_write_time(p, now - std::chrono::minutes(ageMinutes[i]));
    }
    std::vector<AutosaveOffer> offers = AutosaveFolder(dir.path(), "9-9").scan();
    ASSERT_EQ(offers.size(), 3u);
    EXPECT_EQ(offers[0].run, "2-2");
    EXPECT_EQ(offers[1].run, "1-1");
    EXPECT_EQ(offers[2].run, "3-3");
}

TEST(AutosaveWriter, TheLastDocumentHandedOverIsTheOneOnDiskAndARemovalTakesItsPlace) {
    TempFolder dir;
    const fs::path file = dir / "1-1.autosave";
    AutosaveWriter writer;
    // Forty documents are handed over in a row; after finish, the one with 40 modules must be what
    // is on disk.
    for (int i = 1; i <= 40; ++i)
        writer.write(file, autosaveDocument(setWith(i), dir / "live.vrk"));
    writer.finish();
    AutosaveContent content;
    std::string error;
    ASSERT_TRUE(readAutosave(file, content, error)) << error;
    EXPECT_EQ(content.set, setWith(40));
    EXPECT_EQ(content.file, dir / "live.vrk");
    // At least one write must complete; the test allows fewer than forty, so documents overtaken
    // by a newer one may be skipped.
    EXPECT_GE(writer.done(), 1u);
    EXPECT_FALSE(fs::exists(dir / "1-1.autosave.partial"));

    // A removal queued after a write wins: the file is gone after finish.
    writer.write(file, autosaveDocument(setWith(3), ""));
    writer.remove(file);
    writer.finish();
    EXPECT_FALSE(fs::exists(file));
}

TEST(AutosaveWriter, DestroyedWithWritesQueuedItLeavesAWholeFileOrNone) {
    TempFolder dir;
    const fs::path file = dir / "1-1.autosave";
    {
        AutosaveWriter writer;
        // Documents of 200 to 1000 modules, so writes may still be queued or running when the
        // writer is destroyed.
        for (int i = 1; i <= 5; ++i)
            writer.write(file, autosaveDocument(setWith(200 * i), ""));
    }
    // Either no file is left or a whole one that reads back; a .partial file is never left.
    if (fs::exists(file)) {
        AutosaveContent content;
        std::string error;
        EXPECT_TRUE(readAutosave(file, content, error)) << error;
    }
    EXPECT_FALSE(fs::exists(dir / "1-1.autosave.partial"));
}
