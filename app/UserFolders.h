#pragma once
// The user's folders where an installed program keeps its files, since the
// folders it is installed in are not the user's to write: the analysis
// program's request and result files in a folder of this run's own, and its
// exports in the user's data folder. The freedesktop.org base-directory
// variables choose them; each function takes the environment as a look-up
// so that tests can give their own.

#include <filesystem>
#include <functional>

// Returns a variable's value, or null when it is not set.
using EnvironmentLookup = std::function<const char*(const char*)>;
// The process's own environment.
const char* processEnvironment(const char* name);

// Where this run's folders go: $XDG_RUNTIME_DIR/orvane when that is an
// absolute path to a folder, else $XDG_CACHE_HOME/orvane (absolute), else
// $HOME/.cache/orvane, else $TMPDIR/orvane, else /tmp/orvane.
std::filesystem::path userRunFolderBase(const EnvironmentLookup& environment);
// The exports' folder: $XDG_DATA_HOME/orvane/export (absolute), else
// $HOME/.local/share/orvane/export, else the run folders' base plus
// "export".
std::filesystem::path userExportFolder(const EnvironmentLookup& environment);

// The folder "Export single file" writes to unless the page chose one:
// ORVANE_EXPORT_FOLDER (absolute), else the open set's folder (setFolder,
// empty while the set was never saved or loaded), else, installed, the
// user's export folder; else empty, the analysis program's own folder
// beside it (a program run from its build folder).
std::filesystem::path defaultExportFolder(const EnvironmentLookup& environment,
                                          const std::filesystem::path& setFolder, bool installed);

// The user's settings file (see UserSettings.h):
// $XDG_CONFIG_HOME/orvane/settings.json (absolute), else
// $HOME/.config/orvane/settings.json; empty when neither gives an absolute
// path.
std::filesystem::path userSettingsFile(const EnvironmentLookup& environment);

// The autosaves' folder (see Autosave.h): $XDG_STATE_HOME/orvane/autosave
// (absolute), else $HOME/.local/state/orvane/autosave; empty when neither
// gives an absolute path.
std::filesystem::path userAutosaveFolder(const EnvironmentLookup& environment);

// A folder of this run's own, "run-" and the process id under the base,
// made (for its user only) when constructed and removed with everything in
// it when destroyed. Main thread.
class RunFolder {
  public:
    explicit RunFolder(const std::filesystem::path& base);
    ~RunFolder();
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    // Empty when it could not be made (logged).
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};
