#pragma once
// The autosaves' folder (userAutosaveFolder), shared by every program of
// the user's that runs, each run under an id of its own ("<pid>-<start
// time in ms>", so that a process id used again is another run):
//
//   <run>.lock          the run's lock: its process id as text, the file held
//                       (flock) while the run lives; the kernel lets go of it
//                       however the run ends
//   <run>.autosave      the run's set as last autosaved (autosaveDocument),
//                       written over by the run, never by another
//   <run>.loading       written (synced) before a run's autosave is loaded by
//                       another, removed once that load has drawn a frame
//   <run>.autosave.bad  an autosave whose load ended its program, or that
//                       does not read: kept for the user, never offered
//   <run>.autosave.partial  a write of the run's stopped part-way, removed
//                       with the ended run's other files
//
// A run has ended when nothing holds its lock (on a file system without
// locks: when no process of its id runs). Its autosave is offered by the
// next program that scans; a ".loading" beside it says that the last one to
// load it never drew a frame after, and makes it ".bad". A lock of an ended
// run with no autosave is a run that crashed with nothing to recover, and is
// removed. A clean end removes the run's own lock and autosave.
//
// Main thread; the writer of the run's autosave (AutosaveWriter) writes to
// autosavePath() from its own thread.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ofJson.h"

// The text of an autosave: the set document as a save writes it, and the
// file it belongs to (null for a set never saved).
//   {"autosave": 1, "file": "/home/me/live.vrk", "set": {"VRK_Version": 2, ...}}
ofJson autosaveDocument(ofJson set, const std::filesystem::path& setFile);

// An autosave read whole; an empty file for a set never saved.
struct AutosaveContent {
    ofJson set;
    std::filesystem::path file;
};
// False, with the reason, when the file does not read as an autosave.
bool readAutosave(const std::filesystem::path& path, AutosaveContent& content, std::string& error);

// An ended run's autosave, to offer.
struct AutosaveOffer {
    std::string run;
    std::filesystem::path autosave;
    std::filesystem::path setFile;  // empty: never saved
    std::filesystem::file_time_type written;
};

class AutosaveFolder {
  public:
    // run: this run's id; empty makes one of the process id and the time.
    explicit AutosaveFolder(std::filesystem::path folder, std::string run = {});
    ~AutosaveFolder();  // lets go of what it holds, removing nothing
    AutosaveFolder(const AutosaveFolder&) = delete;
    AutosaveFolder& operator=(const AutosaveFolder&) = delete;

    static std::string newRunId();

    const std::filesystem::path& folder() const { return folder_; }
    const std::string& run() const { return run_; }
    std::filesystem::path autosavePath() const { return path(run_, ".autosave"); }
    std::filesystem::path path(const std::string& run, const char* suffix) const;

    // Makes the folder (for its user only) and takes this run's lock; false
    // (logged) when it cannot, and then this run writes no autosave.
    bool lock();
    bool locked() const { return lockFd_ >= 0; }

    // Whether a run's lock is held by a running program.
    bool isLive(const std::string& run) const;

    // The ended runs' autosaves, newest first, after the tidying above
    // (".loading" and unreadable ones become ".bad", empty locks go).
    std::vector<AutosaveOffer> scan();

    // Before loading an ended run's autosave: takes its lock, so that no
    // other program recovers it too, and writes its ".loading" durably. False
    // (logged) when another program holds it or the mark cannot be written.
    bool markLoading(const std::string& run);
    // The load went well and drew its frame: the autosave becomes this run's
    // own, and the ended run's lock and mark go.
    bool adopt(const std::string& run);
    // The offer is declined: its autosave, lock and mark go.
    void discard(const std::string& run);
    // Its autosave becomes ".bad"; its lock and mark go.
    void setAside(const std::string& run);

    // A clean end: this run's autosave and lock go.
    void release();

  private:
    std::filesystem::path folder_;
    std::string run_;
    int lockFd_ = -1;
    // An ended run's lock taken by markLoading, until adopt or discard.
    std::string claimedRun_;
    int claimedFd_ = -1;

    void letGoOfClaim();
    // Its ".loading", partial write and lock go.
    void removeRun(const std::string& run);
};
