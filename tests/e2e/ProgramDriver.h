#pragma once
// Driving the real program under the test run's X server: its windows found
// by title, keys and clicks sent with xdotool, and a set loaded as a user
// loads one, with Control+L and the file chooser.

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "OscTestSupport.h"

namespace program {

using namespace std::chrono_literals;

// What a program prints, waiting at most wait.
inline std::string output(const std::vector<std::string>& argv,
                          std::chrono::milliseconds wait = 2s) {
    osctest::Subprocess p(argv, true);
    std::string text = p.readOutput(wait);
    p.wait();
    return text;
}

// A mapped window whose title matches name, looked for tries times; "" when
// none showed.
inline std::string findWindow(const std::string& name, int tries = 100) {
    for (int i = 0; i < tries; ++i) {
        std::string id =
            output({"timeout", "5", "xdotool", "search", "--onlyvisible", "--name", name});
        if (!id.empty()) return id.substr(0, id.find('\n'));
        std::this_thread::sleep_for(100ms);
    }
    return "";
}

// One xdotool command, bounded so that a hung X client cannot hold the run.
inline void xdo(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"timeout", "5", "xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    osctest::run(argv);
}

// The float values oscdump printed for address, in order.
inline std::vector<float> valuesOf(const std::string& printed, const std::string& address) {
    std::vector<float> values;
    std::istringstream lines(printed);
    const std::string key = address + " f ";
    for (std::string line; std::getline(lines, line);) {
        std::size_t at = line.find(key);
        if (at != std::string::npos) values.push_back(std::stof(line.substr(at + key.size())));
    }
    return values;
}

// The started program's untitled window once it shows, a key pressed in it
// to end the start animation; "" when it did not show.
inline std::string untitledWindow() {
    std::string window = findWindow("^Orvane - untitled$");
    if (window.empty()) return window;
    xdo({"windowfocus", "--sync", window});
    xdo({"key", "--window", window, "x"});  // past the start animation
    return window;
}

// Loads the set at path into the program's window through Control+L and the
// chooser; true once the window's title names the file. The path goes into
// the chooser's location field, opened first with Control+L: a "/" typed
// into the file list opens it too, but the characters typed while it opens
// are lost. A first attempt may come before the chooser is ready for typing.
inline bool loadSet(const std::string& window, const std::filesystem::path& path) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::string dialog = findWindow("Load VRK set", 1);
        if (dialog.empty()) {
            xdo({"windowfocus", "--sync", window});
            xdo({"keydown", "--window", window, "ctrl"});
            xdo({"key", "--window", window, "l"});
            xdo({"keyup", "--window", window, "ctrl"});
            dialog = findWindow("Load VRK set");
        }
        if (dialog.empty()) return false;
        std::this_thread::sleep_for(1s);
        xdo({"windowfocus", "--sync", dialog});
        xdo({"key", "ctrl+l"});
        std::this_thread::sleep_for(500ms);
        xdo({"key", "ctrl+a"});  // typed over whatever an earlier attempt left
        xdo({"type", "--delay", "20", path.string()});
        std::this_thread::sleep_for(700ms);
        xdo({"key", "--window", dialog, "Return"});
        if (!findWindow("^Orvane - " + path.filename().string() + "$", 30).empty()) return true;
    }
    return false;
}

}  // namespace program
