#pragma once
// The user's settings, kept between runs in one small JSON file in the
// user's configuration folder (userSettingsFile).
//
//   {"midi": "jack"}    the MIDI system: "jack", "alsa" or "none"; the
//                       command line's --midi wins over it
//   {"autosave": 15}    seconds between autosaves of a modified set (a
//                       number from 0 to a day; 0 turns autosave off);
//                       absent, 15
//
// A missing file, or a key it lacks, leaves the program's own choice. A file
// that is not a JSON object, or a key of another type or value, is logged
// and that key (or the whole file) ignored: a setting never stops the
// program. Read once at start, before any window opens.

#include <filesystem>
#include <optional>

#include "UserFolders.h"
#include "ofxMidiApi.h"

struct UserSettings {
    std::optional<ofxMidiApi> midi;
    static constexpr double defaultAutosaveSeconds = 15;
    static constexpr double maxAutosaveSeconds = 24 * 60 * 60;
    double autosaveSeconds = defaultAutosaveSeconds;
};

UserSettings readUserSettings(const std::filesystem::path& file);
