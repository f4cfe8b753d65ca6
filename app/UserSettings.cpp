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
    const ofJson json = ofJson::parse(in, nullptr, false);
    if (!json.is_object()) {
        ofLogError("orvane") << "the settings file " << file << " is not a JSON object; ignored";
        return settings;
    }
    if (auto midi = json.find("midi"); midi != json.end()) {
        std::optional<ofxMidiApi> api;
        if (midi->is_string()) api = parseMidiSystem(midi->get<std::string>());
        if (api)
            settings.midi = api;
        else
            ofLogError("orvane") << "the settings file " << file
                                 << ": \"midi\" is not \"jack\", \"alsa\" or \"none\"; ignored";
    }
    if (auto autosave = json.find("autosave"); autosave != json.end()) {
        const bool number = autosave->is_number();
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
