/*
 * Resolves paths against a data folder that is either set or found on first use beside the
 * executable, and lists a folder's regular files. ofDirectory stores only its path; exists and
 * listDir resolve it through ofToDataPath on each call, so a later root change takes effect.
 * listDir fills the sorted list that getPath and getName read.
 */
#include "ofFileUtils.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// An empty optional means no root yet; ofGetDataPathRoot fills it once, and ofSetDataPathRoot
// overrides it.
std::optional<fs::path>& dataRoot() {
    static std::optional<fs::path> root;
    return root;
}

std::string lowerCase(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

}  // namespace

fs::path ofGetExecutableFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fs::current_path(ec) / "";
    return exe.parent_path() / "";
}

void ofSetDataPathRoot(const fs::path& root) {
    fs::path r = root;
    // "/a/b/" has no filename, so it becomes "/a/b", and appending "" gives one trailing separator
    // again.
    if (!r.empty() && !r.has_filename()) r = r.parent_path();
    dataRoot() = r / "";
}

fs::path ofGetDataPathRoot() {
    if (!dataRoot()) dataRoot() = ofGetExecutableFolder() / "data" / "";
    return *dataRoot();
}

std::string ofToDataPath(const fs::path& path, bool makeAbsolute) {
    fs::path full = path.is_absolute() ? path : ofGetDataPathRoot() / path;
    if (makeAbsolute) {
        std::error_code ec;
        fs::path absolute = fs::absolute(full, ec);
        // When absolute fails, the joined path is still normalized.
        full = (ec ? full : absolute).lexically_normal();
    }
    return full.string();
}

void ofDirectory::open(const fs::path& path) {
    path_ = path;
    files_.clear();
}

bool ofDirectory::exists() const {
    std::error_code ec;
    return fs::is_directory(ofToDataPath(path_), ec);
}

void ofDirectory::allowExt(const std::string& extension) {
    extensions_.push_back(lowerCase(extension));
}

std::size_t ofDirectory::listDir() {
    files_.clear();
    std::error_code ec;
    fs::path folder = ofToDataPath(path_);
    if (!fs::is_directory(folder, ec)) return 0;
    // An error ends the listing early, but the files found before it are still sorted and counted.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        if (!extensions_.empty()) {
            std::string ext = lowerCase(it->path().extension().string());
            // "x.PNG" gives ".PNG", then "png" for matching; a file with no extension gives "" and
            // is skipped unless "" was allowed.
            if (!ext.empty()) ext.erase(0, 1);
            if (std::find(extensions_.begin(), extensions_.end(), ext) == extensions_.end())
                continue;
        }
        files_.push_back(it->path());
    }
    std::sort(files_.begin(), files_.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
    return files_.size();
}

std::string ofDirectory::getPath(std::size_t i) const {
    // An index past the list gives an empty string rather than throwing.
    return i < files_.size() ? files_[i].string() : std::string();
}

std::string ofDirectory::getName(std::size_t i) const {
    return i < files_.size() ? files_[i].filename().string() : std::string();
}
