#include "AutosaveFolder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <map>
#include <system_error>

#include "SetFileRead.h"
#include "ofFileReplace.h"
#include "ofLog.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kLock = ".lock";
constexpr const char* kAutosave = ".autosave";
constexpr const char* kLoading = ".loading";
constexpr const char* kBad = ".autosave.bad";
// Left by a write that was stopped (ofFileReplace.h).
constexpr const char* kPartial = ".autosave.partial";

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Takes the lock of an open lock file without waiting: 1 taken, 0 held by
// another, -1 when the file system has no locks.
int tryLock(int fd) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return 1;
    return errno == EWOULDBLOCK ? 0 : -1;
}

void syncFolder(const fs::path& folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// The process id written in a lock file, or 0.
pid_t lockPid(const fs::path& lock) {
    int fd = open(lock.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char text[32] = {};
    const ssize_t n = read(fd, text, sizeof(text) - 1);
    close(fd);
    if (n <= 0) return 0;
    long pid = std::strtol(text, nullptr, 10);
    return pid > 0 ? pid_t(pid) : 0;
}

}  // namespace

ofJson autosaveDocument(ofJson set, const fs::path& setFile) {
    return {{"autosave", 1},
            {"file", setFile.empty() ? ofJson(nullptr) : ofJson(setFile.string())},
            {"set", std::move(set)}};
}

bool readAutosave(const fs::path& path, AutosaveContent& content, std::string& error) {
    ofJsonReadResult read = ofReadJson(path, setfile::kFileBounds);
    if (!read.ok()) {
        error = read.error;
        return false;
    }
    const ofJson& doc = read.document;
    if (!doc.is_object() || !doc.contains("autosave") || !doc.contains("set")) {
        error = "it is no autosave";
        return false;
    }
    const ofJson& file = doc["file"];
    if (!doc.contains("file") || !(file.is_null() || file.is_string())) {
        error = "its \"file\" is neither a path nor null";
        return false;
    }
    const ofJson& set = doc["set"];
    if (!set.is_object() || !set.contains("VRK_Version")) {
        error = "its \"set\" is no set";
        return false;
    }
    content.file = file.is_null() ? fs::path() : fs::path(file.get<std::string>());
    content.set = std::move(read.document["set"]);
    return true;
}

AutosaveFolder::AutosaveFolder(fs::path folder, std::string run)
    : folder_(std::move(folder)), run_(run.empty() ? newRunId() : std::move(run)) {}

AutosaveFolder::~AutosaveFolder() {
    letGoOfClaim();
    if (lockFd_ >= 0) close(lockFd_);
}

std::string AutosaveFolder::newRunId() {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    return std::to_string(getpid()) + "-" + std::to_string(ms);
}

fs::path AutosaveFolder::path(const std::string& run, const char* suffix) const {
    return folder_ / (run + suffix);
}

bool AutosaveFolder::lock() {
    if (lockFd_ >= 0) return true;
    std::error_code ec;
    fs::create_directories(folder_, ec);
    fs::permissions(folder_, fs::perms::owner_all, ec);
    const fs::path file = path(run_, kLock);
    // Close-on-exec: a program this one starts must not hold its lock after
    // it ends.
    int fd = -1;
    // Another program's scan may hold the new file's lock for a moment to
    // see whether it lives, or remove the file before it is locked here: a
    // few tries, each checking that the file locked is the one named.
    for (int attempt = 0; attempt < 5 && fd < 0; ++attempt) {
        if (attempt > 0) usleep(20000);
        fd = open(file.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) break;
        struct stat opened {
        }, named{};
        if (tryLock(fd) == 0 || fstat(fd, &opened) != 0 || stat(file.c_str(), &named) != 0 ||
            opened.st_ino != named.st_ino) {
            close(fd);
            fd = -1;
        }
    }
    if (fd < 0) {
        ofLogError("orvane") << "cannot take the lock " << file << "; this run keeps no autosave";
        return false;
    }
    const std::string pid = std::to_string(getpid()) + "\n";
    if (write(fd, pid.data(), pid.size()) != ssize_t(pid.size()) || fsync(fd) != 0) {
        ofLogError("orvane") << "cannot write the lock " << file << "; this run keeps no autosave";
        close(fd);
        fs::remove(file, ec);
        return false;
    }
    syncFolder(folder_);
    lockFd_ = fd;
    return true;
}

bool AutosaveFolder::isLive(const std::string& run) const {
    if (run == run_) return locked();
    if (run == claimedRun_) return false;
    const fs::path file = path(run, kLock);
    int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;  // no lock: nothing runs under it
    const int taken = tryLock(fd);
    close(fd);  // lets go of a lock taken here
    if (taken >= 0) return taken == 0;
    // No locks on this file system: the process id tells, though one used
    // again by another program keeps the autosave back until that ends.
    const pid_t pid = lockPid(file);
    return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM);
}

std::vector<AutosaveOffer> AutosaveFolder::scan() {
    std::vector<AutosaveOffer> offers;
    std::error_code ec;
    // Each run's files, by run.
    std::map<std::string, std::vector<std::string>> runs;
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        for (const char* suffix : {kLock, kAutosave, kLoading, kPartial})
            if (endsWith(name, suffix) && !endsWith(name, kBad))
                runs[name.substr(0, name.size() - std::string(suffix).size())].push_back(suffix);
    }
    for (const auto& [run, suffixes] : runs) {
        if (run == run_ || isLive(run)) continue;
        auto has = [&](const char* suffix) {
            return std::find(suffixes.begin(), suffixes.end(), suffix) != suffixes.end();
        };
        if (!has(kAutosave)) {
            removeRun(run);
            continue;
        }
        const fs::path autosave = path(run, kAutosave);
        if (has(kLoading)) {
            ofLogError("orvane") << "the autosave " << autosave
                                 << " ended the program that loaded it; it is kept as "
                                 << path(run, kBad) << " and not offered again";
            setAside(run);
            continue;
        }
        AutosaveContent content;
        std::string error;
        if (!readAutosave(autosave, content, error)) {
            ofLogError("orvane") << "the autosave " << autosave << " does not read (" << error
                                 << "); it is kept as " << path(run, kBad);
            setAside(run);
            continue;
        }
        offers.push_back({run, autosave, content.file, fs::last_write_time(autosave, ec)});
    }
    std::sort(offers.begin(), offers.end(),
              [](const AutosaveOffer& a, const AutosaveOffer& b) { return a.written > b.written; });
    return offers;
}

bool AutosaveFolder::markLoading(const std::string& run) {
    letGoOfClaim();
    const fs::path lockFile = path(run, kLock);
    int fd = open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 || tryLock(fd) == 0) {
        ofLogError("orvane") << "the autosave " << path(run, kAutosave)
                             << " is being recovered by another program";
        if (fd >= 0) close(fd);
        return false;
    }
    claimedRun_ = run;
    claimedFd_ = fd;
    std::string reason;
    if (!ofReplaceFile(path(run, kLoading), std::to_string(getpid()) + "\n", 0, reason)) {
        ofLogError("orvane") << "cannot mark " << path(run, kAutosave) << " as loading: " << reason;
        letGoOfClaim();
        return false;
    }
    return true;
}

bool AutosaveFolder::adopt(const std::string& run) {
    std::error_code ec;
    fs::rename(path(run, kAutosave), autosavePath(), ec);
    if (ec) {
        ofLogError("orvane") << "cannot take over the autosave " << path(run, kAutosave) << ": "
                             << ec.message();
        return false;
    }
    removeRun(run);
    syncFolder(folder_);
    return true;
}

void AutosaveFolder::discard(const std::string& run) {
    removeRun(run);
    std::error_code ec;
    fs::remove(path(run, kAutosave), ec);
}

void AutosaveFolder::setAside(const std::string& run) {
    std::error_code ec;
    fs::rename(path(run, kAutosave), path(run, kBad), ec);
    // The mark goes only once the autosave is out of the way: else the next
    // scan would offer it again.
    if (!ec || !fs::exists(path(run, kAutosave))) removeRun(run);
    syncFolder(folder_);
}

void AutosaveFolder::release() {
    std::error_code ec;
    fs::remove(autosavePath(), ec);
    if (lockFd_ >= 0) {
        fs::remove(path(run_, kLock), ec);
        close(lockFd_);
        lockFd_ = -1;
    }
}

void AutosaveFolder::letGoOfClaim() {
    if (claimedFd_ >= 0) close(claimedFd_);
    claimedFd_ = -1;
    claimedRun_.clear();
}

void AutosaveFolder::removeRun(const std::string& run) {
    std::error_code ec;
    fs::remove(path(run, kLoading), ec);
    fs::remove(path(run, kPartial), ec);
    // The lock file goes while it is still held here, if claimed, so that no
    // other program takes it in between.
    fs::remove(path(run, kLock), ec);
    if (run == claimedRun_) letGoOfClaim();
}
