#pragma once
// The data folder and directory listing.

#include <filesystem>
#include <string>
#include <vector>

// The data folder: the executable's folder plus "data/" unless set.
void ofSetDataPathRoot(const std::filesystem::path& root);
std::filesystem::path ofGetDataPathRoot();
// A path inside the data folder; absolute paths pass unchanged. The absolute
// form is also made lexically normal ("a/../b" becomes "b").
std::string ofToDataPath(const std::filesystem::path& path, bool makeAbsolute = false);
// The running executable's folder, with a trailing separator.
std::filesystem::path ofGetExecutableFolder();

// The files of a folder (data-folder relative or absolute), in name order.
class ofDirectory {
  public:
    ofDirectory() = default;
    explicit ofDirectory(const std::filesystem::path& path) { open(path); }

    void open(const std::filesystem::path& path);
    bool exists() const;
    // Lists the regular files (sorted by name); 0 when the folder is missing.
    std::size_t listDir();
    std::size_t listDir(const std::filesystem::path& path) {
        open(path);
        return listDir();
    }
    // Only files with this extension (without the dot, any case) are listed.
    void allowExt(const std::string& extension);
    std::size_t size() const { return files_.size(); }
    std::string getPath(std::size_t i) const;
    std::string getName(std::size_t i) const;
    std::string getOriginalDirectory() const { return path_.string(); }

  private:
    std::filesystem::path path_;
    std::vector<std::string> extensions_;
    std::vector<std::filesystem::path> files_;
};
