/*
 * Turns the arguments after the program's name into a CommandLine and gives the usage and version
 * texts; parseCommandLine reads the arguments once, in order, and stops at the first help, version
 * or mistake.
 */
#include "CommandLine.h"

#ifndef ORVANE_VERSION
// A build that defines no version prints "orvane unknown".
#define ORVANE_VERSION "unknown"
#endif

std::optional<ofxMidiApi> parseMidiSystem(const std::string& name) {
    if (name == "jack") return MIDI_API_JACK;
    if (name == "alsa") return MIDI_API_ALSA;
    if (name == "none") return MIDI_API_NONE;
    return std::nullopt;
}

namespace {

CommandLine refuse(std::string why) {
    CommandLine line;
    line.action = CommandLine::Action::refuse;
    line.error = std::move(why);
    return line;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    bool options = true;
    for (const std::string& arg : args) {
        // After "--" every argument, even one starting with '-', is taken as the set file.
        if (options && arg == "--") {
            options = false;
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            // Returning here leaves later arguments unchecked: "--help --bogus" still shows the
            // usage.
            if (arg == "--help" || arg == "-h") {
                line.action = CommandLine::Action::help;
                return line;
            }
            if (arg == "--version") {
                line.action = CommandLine::Action::version;
                return line;
            }
            if (arg == "--no-intro") {
                line.intro = false;
            } else if (arg.rfind("--midi=", 0) == 0) {
                // 7 is the length of "--midi="; nothing after the '=' gives an empty name, which
                // is refused.
                line.midi = parseMidiSystem(arg.substr(7));
                if (!line.midi) return refuse("unknown MIDI system \"" + arg.substr(7) + "\"");
            } else {
                return refuse("unknown option \"" + arg + "\"");
            }
        } else if (line.setPath.empty()) {
            line.setPath = arg;
        } else {
            return refuse("more than one set file given");
        }
    }
    return line;
}

std::string commandLineUsage() {
    return "Usage: orvane [options] [SET.vrk]\n"
           "Opens the set file SET.vrk, if given, once the start animation ends.\n"
           "\n"
           "Options:\n"
           "  -h, --help         show this text and exit\n"
           "      --version      show the version and exit\n"
           "      --no-intro     skip the start animation\n"
           "      --midi=SYSTEM  MIDI through jack, alsa or none\n";
}

std::string commandLineVersion() {
    return std::string("orvane ") + ORVANE_VERSION + "\n";
}
