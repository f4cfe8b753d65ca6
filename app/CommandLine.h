#pragma once
// The program's command line: "orvane [options] [SET.vrk]". Read before any
// window opens, so that --help and --version, and a mistake, need no display.
//
//   --help          the usage on standard output; exit 0
//   --version       "orvane " and the version; exit 0
//   --no-intro      no start animation: the graph view from the first frame
//   --midi=SYSTEM   the MIDI system: jack, alsa or none (default: the user's
//                   setting, else JACK when a server runs, else the ALSA
//                   sequencer where the machine has one, else none)
//   SET.vrk         the set opened once the start animation ends
//
// An unknown option, a bad --midi value or a second set file prints what was
// wrong and the usage on standard error; exit 2. "--" ends the options.

#include <optional>
#include <string>
#include <vector>

#include "ofxMidiApi.h"

struct CommandLine {
    enum class Action { run, help, version, refuse };
    Action action = Action::run;
    bool intro = true;
    // Unset: the MIDI part's own choice.
    std::optional<ofxMidiApi> midi;
    // As given; empty when none.
    std::string setPath;
    // Why the line was refused (Action::refuse).
    std::string error;
};

// "jack", "alsa" or "none" as the MIDI system; nothing for any other name.
std::optional<ofxMidiApi> parseMidiSystem(const std::string& name);

// args: the arguments after the program's name.
CommandLine parseCommandLine(const std::vector<std::string>& args);

// The usage text, ending in a newline.
std::string commandLineUsage();
// "orvane " and the version, ending in a newline.
std::string commandLineVersion();
