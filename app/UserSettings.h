#pragma once
// The user's settings, kept between runs in one small JSON file in the
// user's configuration folder (userSettingsFile).
//
//   {"midi": "jack"}    the MIDI system: "jack", "alsa" or "none"; the
//                       command line's --midi wins over it
//   {"folders": {"sets": "/home/me/sets", "images": "/home/me/pictures"}}
//                       the folder each kind of file chooser last chose in,
//                       where it opens next time (the program writes it)
//   {"autosave": 15}    seconds between autosaves of a modified set (a
//                       number from 0 to a day; 0 turns autosave off);
//                       absent, 15
//
// A missing file, or a key it lacks, leaves the program's own choice. A file
// that is not a JSON object, or a key of another type or value, is logged
// and that key (or the whole file) ignored: a setting never stops the
// program. Read once at start, before any window opens.

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "UserFolders.h"
#include "ofxMidiApi.h"

struct UserSettings {
    std::optional<ofxMidiApi> midi;
    // By a chooser's purpose; an entry that is not a string is skipped.
    std::map<std::string, std::string> folders;
    static constexpr double defaultAutosaveSeconds = 15;
    static constexpr double maxAutosaveSeconds = 24 * 60 * 60;
    double autosaveSeconds = defaultAutosaveSeconds;
};

UserSettings readUserSettings(const std::filesystem::path& file);
// Stores the folders in the file, keeping every other key it holds, and
// makes its folder when missing; false (logged) when it could not, or when
// the file holds something other than a JSON object, which is left as it is.
bool writeUserSettingsFolders(const std::filesystem::path& file,
                              const std::map<std::string, std::string>& folders);
