// The user's folders an installed program writes to, chosen by the
// base-directory variables, and the run's own folder made and removed.

#include "UserFolders.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "TempFolder.h"
#include "UserSettings.h"

namespace fs = std::filesystem;

namespace {

// The lambda holds its own copy of the map, so the pointers it returns stay valid while the lookup
// lives; a name not in the map reads as unset (nullptr).
EnvironmentLookup environmentOf(const std::map<std::string, std::string>& variables) {
    return [variables](const char* name) -> const char* {
        auto it = variables.find(name);
        return it == variables.end() ? nullptr : it->second.c_str();
    };
}

}  // namespace

TEST(UserFolders, TheBaseDirectoryVariablesChooseInTheirOrderAndRelativeOnesAreIgnored) {
    // A real folder, since the runtime variable is taken only when its folder exists: the same
    // path plus "/gone" falls through to the cache folder.
    TempFolder runtime;
    const std::string r = runtime.path().string();
    struct Case {
        const char* what;
        std::map<std::string, std::string> variables;
        std::string run;
        std::string exports;
        std::string settings;
        std::string autosave;
    };
    // The run folder comes from an existing runtime folder, else the cache home, else HOME's
    // .cache; TMPDIR and then /tmp serve when none of those is set, and relative values count as
    // unset. Without HOME, settings and autosave come back as empty paths while export goes under
    // the temporary folder.
    const Case cases[] = {
        {"everything set",
         {{"XDG_RUNTIME_DIR", r},
          {"XDG_CACHE_HOME", "/c"},
          {"XDG_DATA_HOME", "/d"},
          {"XDG_CONFIG_HOME", "/g"},
          {"HOME", "/h"},
          {"TMPDIR", "/t"}},
         r + "/orvane",
         "/d/orvane/export",
         "/g/orvane/settings.json",
         "/h/.local/state/orvane/autosave"},
        {"a runtime folder that does not exist",
         {{"XDG_RUNTIME_DIR", r + "/gone"}, {"XDG_CACHE_HOME", "/c"}, {"HOME", "/h"}},
         "/c/orvane",
         "/h/.local/share/orvane/export",
         "/h/.config/orvane/settings.json",
         "/h/.local/state/orvane/autosave"},
        {"relative variables",
         {{"XDG_RUNTIME_DIR", "run"},
          {"XDG_CACHE_HOME", "c"},
          {"XDG_DATA_HOME", "d"},
          {"XDG_CONFIG_HOME", "g"},
          {"XDG_STATE_HOME", "s"},
          {"HOME", "/h"}},
         "/h/.cache/orvane",
         "/h/.local/share/orvane/export",
         "/h/.config/orvane/settings.json",
         "/h/.local/state/orvane/autosave"},
        {"a state folder",
         {{"XDG_STATE_HOME", "/s"}, {"HOME", "/h"}},
         "/h/.cache/orvane",
         "/h/.local/share/orvane/export",
         "/h/.config/orvane/settings.json",
         "/s/orvane/autosave"},
        {"only a temporary folder", {{"TMPDIR", "/t"}}, "/t/orvane", "/t/orvane/export", "", ""},
        {"nothing at all", {}, "/tmp/orvane", "/tmp/orvane/export", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(userRunFolderBase(environmentOf(c.variables)), fs::path(c.run));
        EXPECT_EQ(userExportFolder(environmentOf(c.variables)), fs::path(c.exports));
        EXPECT_EQ(userSettingsFile(environmentOf(c.variables)), fs::path(c.settings));
        EXPECT_EQ(userAutosaveFolder(environmentOf(c.variables)), fs::path(c.autosave));
    }
}

TEST(UserFolders, TheRunFolderIsTheUsersOwnAndGoesWithEverythingInIt) {
    TempFolder base;
    fs::path made;
    {
        // The base "orvane" folder is not made beforehand; RunFolder creates it, and it outlives
        // the run folder.
        RunFolder run(base / "orvane");
        made = run.path();
        ASSERT_FALSE(made.empty());
        EXPECT_EQ(made.parent_path(), base / "orvane");
        // rfind at 0 returns 0 only when the name begins with "run-".
        EXPECT_EQ(made.filename().string().rfind("run-", 0), 0u);
        // Masking with perms::all drops set-id and sticky bits, so the check is that the owner has
        // read, write and execute and nobody else has any.
        EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all);
        fs::create_directory(made / "inner");
        // A nested folder holding a file shows the removal at scope end is recursive, not only of
        // an empty folder.
        std::ofstream(made / "inner" / "nni.tmp") << "{}";
    }
    EXPECT_FALSE(fs::exists(made));
    EXPECT_TRUE(fs::is_directory(base / "orvane")) << "the base stays for the next run";
}

// "Export single file" writes beside the set once it has a folder; the
// environment's folder overrides that, and a set never saved goes to the
// user's folder installed, to the analysis program's own built.
TEST(UserFolders, TheExportFolderIsTheNamedOneElseTheSetsElseTheUsersWhenInstalled) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> variables;
        std::string setFolder;
        bool installed;
        std::string folder;
    };
    // HOME and a data home give the installed fallback "/d/orvane/export" for sets never saved.
    const std::map<std::string, std::string> data = {{"XDG_DATA_HOME", "/d"}, {"HOME", "/h"}};
    std::map<std::string, std::string> named = data;
    named["ORVANE_EXPORT_FOLDER"] = "/x";
    std::map<std::string, std::string> relative = data;
    relative["ORVANE_EXPORT_FOLDER"] = "x";
    // Order: an absolute ORVANE_EXPORT_FOLDER, else the set's folder, else the user's export
    // folder when installed, else an empty path; a relative named folder is skipped like an unset
    // one.
    const Case cases[] = {
        {"a set, installed", data, "/sets/", true, "/sets/"},
        {"a set, built", data, "/sets/", false, "/sets/"},
        {"no set, installed", data, "", true, "/d/orvane/export"},
        {"no set, built", data, "", false, ""},
        {"a named folder and a set", named, "/sets/", true, "/x"},
        {"a named folder, built", named, "", false, "/x"},
        {"a relative named folder", relative, "/sets/", true, "/sets/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(defaultExportFolder(environmentOf(c.variables), c.setFolder, c.installed),
                  fs::path(c.folder));
    }
}

// The saved MIDI system is taken only as one of the three names; anything
// else in the file leaves the program's own choice, and never stops it.
TEST(UserSettings, TheMidiSystemIsReadFromTheSettingsFileAndAnythingElseIsIgnored) {
    TempFolder config;
    struct Case {
        const char* what;
        const char* text;  // null: no file
        std::optional<ofxMidiApi> midi;
    };
    // Only the exact lowercase names jack, alsa and none map to a system; a wrong type, wrong
    // case, a non-object top level, bad JSON or an empty file all leave no value.
    const Case cases[] = {
        {"no file", nullptr, std::nullopt},
        {"jack", R"({"midi": "jack"})", MIDI_API_JACK},
        {"alsa", R"({"midi": "alsa", "other": 1})", MIDI_API_ALSA},
        {"none", R"({"midi": "none"})", MIDI_API_NONE},
        {"no midi key", R"({"other": "jack"})", std::nullopt},
        {"an unknown system", R"({"midi": "coreaudio"})", std::nullopt},
        {"the name in capitals", R"({"midi": "JACK"})", std::nullopt},
        {"a number", R"({"midi": 3})", std::nullopt},
        {"a list", R"(["jack"])", std::nullopt},
        {"not JSON", "midi=jack", std::nullopt},
        {"an empty file", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = config / "orvane" / "settings.json";
        // Clearing the folder first keeps a previous case's file from being read by a no-file
        // case.
        fs::remove_all(config / "orvane");
        if (c.text) {
            fs::create_directories(file.parent_path());
            // The temporary stream is closed at the end of this statement, so the text is on disk
            // before the read.
            std::ofstream(file) << c.text;
        }
        EXPECT_EQ(readUserSettings(file).midi, c.midi);
    }
}

// Seconds between autosaves: a number from 0 (off) to a day; anything else,
// and no key, leaves 15.
TEST(UserSettings, TheAutosavePeriodIsReadAsSecondsAndAnythingElseLeavesFifteen) {
    TempFolder config;
    struct Case {
        const char* what;
        const char* text;  // null: no file
        double seconds;
    };
    // The accepted range is 0 to 86400 inclusive; 86401 and -1 both fall back to 15, and so does
    // any value that is not a JSON number.
    const Case cases[] = {
        {"no file", nullptr, 15},
        {"no key", R"({"midi": "jack"})", 15},
        {"whole seconds", R"({"autosave": 60})", 60},
        {"a fraction", R"({"autosave": 0.5})", 0.5},
        {"off", R"({"autosave": 0})", 0},
        {"a day", R"({"autosave": 86400})", 86400},
        {"past a day", R"({"autosave": 86401})", 15},
        {"negative", R"({"autosave": -1})", 15},
        {"a string", R"({"autosave": "30"})", 15},
        {"a boolean", R"({"autosave": false})", 15},
        {"null", R"({"autosave": null})", 15},
        {"not JSON", "autosave=0", 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = config / "orvane" / "settings.json";
        fs::remove_all(config / "orvane");
        if (c.text) {
            fs::create_directories(file.parent_path());
            std::ofstream(file) << c.text;
        }
        // Exact comparison of doubles holds here since 0.5, 60 and the other expected values are
        // exact in binary.
        EXPECT_EQ(readUserSettings(file).autosaveSeconds, c.seconds);
    }
}
