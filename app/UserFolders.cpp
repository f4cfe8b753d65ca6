/*
 * Works out where an installed program keeps its files for this user, by reading the
 * freedesktop.org base-directory variables through the caller's look-up. Each path function tries
 * its variables in a fixed order, takes only absolute values (through absoluteVariable), and falls
 * back to a HOME-based path, then to a further fallback or an empty path. RunFolder makes a folder
 * of this process's own under a base and removes it, with everything in it, when destroyed.
 */
#include "UserFolders.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

#include "ofLog.h"

namespace fs = std::filesystem;

namespace {

// A variable that names an absolute path, or an empty path. The
// base-directory rules ignore relative ones.
fs::path absoluteVariable(const EnvironmentLookup& environment, const char* name) {
    const char* value = environment(name);
    // An unset variable (null) and a relative value such as "tmp" both give an empty path, which
    // every caller reads as "try the next variable".
    if (!value || value[0] != '/') return {};
    return fs::path(value);
}

}  // namespace

const char* processEnvironment(const char* name) {
    return std::getenv(name);
}

fs::path userRunFolderBase(const EnvironmentLookup& environment) {
    std::error_code ec;
    // Only XDG_RUNTIME_DIR must also exist as a folder; the error code keeps is_directory from
    // throwing, and an error counts as "not a folder". The later variables are used even when
    // their folder is missing, since RunFolder creates the base.
    if (fs::path runtime = absoluteVariable(environment, "XDG_RUNTIME_DIR");
        !runtime.empty() && fs::is_directory(runtime, ec))
        return runtime / "orvane";
    if (fs::path cache = absoluteVariable(environment, "XDG_CACHE_HOME"); !cache.empty())
        return cache / "orvane";
    if (fs::path home = absoluteVariable(environment, "HOME"); !home.empty())
        return home / ".cache" / "orvane";
    if (fs::path tmp = absoluteVariable(environment, "TMPDIR"); !tmp.empty()) return tmp / "orvane";
    return fs::path("/tmp") / "orvane";
}

fs::path userExportFolder(const EnvironmentLookup& environment) {
    if (fs::path data = absoluteVariable(environment, "XDG_DATA_HOME"); !data.empty())
        return data / "orvane" / "export";
    if (fs::path home = absoluteVariable(environment, "HOME"); !home.empty())
        return home / ".local" / "share" / "orvane" / "export";
    // With neither variable absolute the exports go under the run folders' base; for example, with
    // only TMPDIR=/var/t set, /var/t/orvane/export.
    return userRunFolderBase(environment) / "export";
}

fs::path defaultExportFolder(const EnvironmentLookup& environment, const fs::path& setFolder,
                             bool installed) {
    // For example, ORVANE_EXPORT_FOLDER=/x wins even over an open set in /home/u/sets; without it
    // the set's folder is used; with neither, and not installed, the result is empty.
    if (fs::path named = absoluteVariable(environment, "ORVANE_EXPORT_FOLDER"); !named.empty())
        return named;
    if (!setFolder.empty()) return setFolder;
    return installed ? userExportFolder(environment) : fs::path();
}

fs::path userSettingsFile(const EnvironmentLookup& environment) {
    if (fs::path config = absoluteVariable(environment, "XDG_CONFIG_HOME"); !config.empty())
        return config / "orvane" / "settings.json";
    if (fs::path home = absoluteVariable(environment, "HOME"); !home.empty())
        return home / ".config" / "orvane" / "settings.json";
    // An empty path means there is no settings file: readUserSettings then returns the defaults,
    // and writeUserSettingsFolders returns false.
    return {};
}

fs::path userAutosaveFolder(const EnvironmentLookup& environment) {
    if (fs::path state = absoluteVariable(environment, "XDG_STATE_HOME"); !state.empty())
        return state / "orvane" / "autosave";
    if (fs::path home = absoluteVariable(environment, "HOME"); !home.empty())
        return home / ".local" / "state" / "orvane" / "autosave";
    return {};
}

RunFolder::RunFolder(const fs::path& base) {
    std::error_code ec;
    // Errors land in ec and are not checked here; if the base cannot be made, create_directory
    // below fails and reports it.
    fs::create_directories(base, ec);
    // For example, process id 4242 gives base/run-4242.
    const fs::path folder = base / ("run-" + std::to_string(getpid()));
    // A folder left by an earlier process of the same id is this run's now.
    fs::remove_all(folder, ec);
    // create_directory also returns false when the folder already exists, which the remove_all
    // above rules out. On failure path_ stays empty, so the destructor removes nothing.
    if (!fs::create_directory(folder, ec)) {
        ofLogError("orvane") << "cannot make the folder " << folder << ": " << ec.message();
        return;
    }
    // owner_all replaces the mode, leaving the folder readable only by its user; a failure here is
    // ignored.
    fs::permissions(folder, fs::perms::owner_all, ec);
    path_ = folder;
}

RunFolder::~RunFolder() {
    // An empty path_ means the constructor failed, and remove_all must not be given it.
    if (path_.empty()) return;
    std::error_code ec;
    fs::remove_all(path_, ec);
}
