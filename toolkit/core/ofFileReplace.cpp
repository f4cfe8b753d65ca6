#include "ofFileReplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.remove_prefix(std::size_t(n));
    }
    return true;
}

// Writes, flushes and syncs the partial file; on failure nothing of it stays.
bool writePartial(const std::string& partial, std::string_view text, const struct stat* earlier) {
    // A partial file left by a stopped save is removed and the file made
    // anew, never written over: a saver killed in the middle of a write may
    // still be finishing it, into the file it had open.
    if (::unlink(partial.c_str()) != 0 && errno != ENOENT) return false;
    const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool written = writeAll(fd, text);
    if (written && earlier) written = ::fchmod(fd, earlier->st_mode & 07777) == 0;
    written = written && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    if (!written) ::unlink(partial.c_str());
    return written;
}

// Moves the backups one along, dropping the one past the count, and makes
// the file as it stands the newest. A gap left by a stopped save stays a gap
// (its neighbours move past it): nothing in a backup is lost to close it.
bool keepBackups(const fs::path& path, int backups) {
    std::error_code ec;
    for (int n = backups - 1; n >= 1; --n) {
        const fs::path from = ofBackupPath(path, n);
        if (!fs::exists(fs::symlink_status(from, ec))) continue;
        if (::rename(from.c_str(), ofBackupPath(path, n + 1).c_str()) != 0) return false;
    }
    // Only a single kept backup is still there to drop.
    const fs::path newest = ofBackupPath(path, 1);
    if (::unlink(newest.c_str()) != 0 && errno != ENOENT) return false;
    if (::link(path.c_str(), newest.c_str()) == 0) return true;
    // Copied beside it and renamed, so that a stopped copy is no backup.
    const fs::path copy = newest.string() + ".partial";
    if (!fs::copy_file(path, copy, fs::copy_options::overwrite_existing, ec)) return false;
    if (::rename(copy.c_str(), newest.c_str()) == 0) return true;
    ::unlink(copy.c_str());
    return false;
}

void syncFolder(const fs::path& path) {
    fs::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    // Some file systems refuse to sync a folder; the rename is made all the
    // same, only not yet known to outlast a power cut.
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

fs::path ofBackupPath(const fs::path& path, int n) {
    return fs::path(path.string() + ".bak" + std::to_string(n));
}

bool ofReplaceFile(const fs::path& path, std::string_view text, int backups, std::string& reason) {
    const std::string partial = path.string() + ".partial";
    struct stat earlier {};
    const bool replacing = ::stat(path.c_str(), &earlier) == 0;
    if (replacing && !S_ISREG(earlier.st_mode)) {
        reason = "file can't be replaced";
        return false;
    }
    if (!writePartial(partial, text, replacing ? &earlier : nullptr)) {
        reason = "file can't be written";
        return false;
    }
    if (replacing && backups > 0 && !keepBackups(path, backups)) {
        ::unlink(partial.c_str());
        reason = "the earlier file can't be kept as a backup";
        return false;
    }
    if (::rename(partial.c_str(), path.c_str()) != 0) {
        ::unlink(partial.c_str());
        reason = "file can't be replaced";
        return false;
    }
    syncFolder(path);
    return true;
}
