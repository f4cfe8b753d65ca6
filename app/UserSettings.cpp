/*
 * Reads the settings file into a UserSettings that starts from its defaults, overwriting only
 * those keys that parse and pass their checks. Each bad key is logged and skipped on its own.
 * Writing reads the file again, replaces only "folders", and saves the whole object back, so other
 * keys survive.
 */
#include "UserSettings.h"

#include <fstream>

#include "CommandLine.h"
#include "ofJson.h"
#include "ofLog.h"

namespace fs = std::filesystem;

UserSettings readUserSettings(const fs::path& file) {
    UserSettings settings;
    std::error_code ec;
    if (file.empty() || !fs::exists(file, ec)) return settings;
    std::ifstream in(file);
    // Parsing with exceptions off yields a discarded value for malformed or unreadable text
    // instead of throwing; that value is not an object, so the whole file is logged and ignored.
    const ofJson json = ofJson::parse(in, nullptr, false);
    if (!json.is_object()) {
        ofLogError("orvane") << "the settings file " << file << " is not a JSON object; ignored";
        return settings;
    }
    if (auto midi = json.find("midi"); midi != json.end()) {
        std::optional<ofxMidiApi> api;
        // Only a string reaches parseMidiSystem; a number, or a string it does not accept, leaves
        // api empty and is logged.
        if (midi->is_string()) api = parseMidiSystem(midi->get<std::string>());
        if (api)
            settings.midi = api;
        else
            ofLogError("orvane") << "the settings file " << file
                                 << ": \"midi\" is not \"jack\", \"alsa\" or \"none\"; ignored";
    }
    if (auto folders = json.find("folders"); folders != json.end()) {
        if (!folders->is_object()) {
            ofLogError("orvane") << "the settings file " << file
                                 << ": \"folders\" is not an object; ignored";
        } else {
            for (const auto& [purpose, folder] : folders->items())
                if (folder.is_string()) settings.folders[purpose] = folder.get<std::string>();
        }
    }
    if (auto autosave = json.find("autosave"); autosave != json.end()) {
        const bool number = autosave->is_number();
        // A non-number becomes -1 so that it fails the range check. The bounds are inclusive: 0
        // and 86400 are kept, while 86401 or -5 is logged and the default of 15 stays.
        const double seconds = number ? autosave->get<double>() : -1;
        if (number && seconds >= 0 && seconds <= UserSettings::maxAutosaveSeconds)
            settings.autosaveSeconds = seconds;
        else
            ofLogError("orvane") << "the settings file " << file
                                 << ": \"autosave\" is not a number of seconds from 0 to "
                                 << UserSettings::maxAutosaveSeconds << "; ignored";
    }
    return settings;
}

bool writeUserSettingsFolders(const fs::path& file,
                              const std::map<std::string, std::string>& folders) {
    if (file.empty()) return false;
    std::error_code ec;
    ofJson json = ofJson::object();
    if (fs::exists(file, ec)) {
        std::ifstream in(file);
        json = ofJson::parse(in, nullptr, false);
        // A file that exists but is not an object is left untouched rather than overwritten.
        if (!json.is_object()) {
            ofLogError("orvane") << "the settings file " << file
                                 << " is not a JSON object; the folders are not stored";
            return false;
        }
    }
    ofJson stored = ofJson::object();
    for (const auto& [purpose, folder] : folders)
        stored[purpose] = folder;
    json["folders"] = stored;
    // A failure here is not checked; the save below then fails, and its result is returned.
    fs::create_directories(file.parent_path(), ec);
    return ofSavePrettyJson(file, json);
}
