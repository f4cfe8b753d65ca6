#pragma once
// Replacing a file so that nothing that stops the program or the machine
// part-way leaves it half written:
//   1. the text is written to "<path>.partial" beside it (a partial file left
//      by a save that was stopped is removed and made anew), flushed and
//      synced;
//   2. when backups are kept, the earlier backups move one along
//      ("<path>.bak1" becomes "<path>.bak2", ..., the one past the count is
//      dropped) and the file as it stands is linked in as "<path>.bak1"
//      (copied where the file system has no links): the file itself is never
//      missing on the way;
//   3. the partial file is renamed over the file, and the folder synced so
//      that the rename outlasts a power cut.
// A replacement that fails removes its partial file and leaves the file as
// it was; it fails before any backup moves unless a backup itself cannot be
// moved or made. The file keeps its permission bits.

#include <filesystem>
#include <string>
#include <string_view>

// "<path>.bak<n>": the n-th earlier version, 1 the newest.
std::filesystem::path ofBackupPath(const std::filesystem::path& path, int n);

// True when path holds text; else false with the reason ("file can't be
// written", "file can't be replaced", "the earlier file can't be kept as a
// backup") in reason.
bool ofReplaceFile(const std::filesystem::path& path, std::string_view text, int backups,
                   std::string& reason);
