// The program entry: the command line read first (see CommandLine.h), the
// session manager announced to when one started the program (see
// SessionClient.h), then a 900 x 600 window with an OpenGL 3.2 context, the
// application icon, and the application handed to the main loop.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include "CommandLine.h"
#include "PythonML.h"
#include "SessionClient.h"
#include "UserFolders.h"
#include "UserSettings.h"
#include "ofApp.h"
#include "ofAppRunner.h"
#include "ofFileUtils.h"
#include "ofImage.h"

#ifndef ORVANE_DATA_FROM_BIN
#define ORVANE_DATA_FROM_BIN "../share/orvane/data"
#endif

namespace {

// Built, the data folder sits beside the program (data/); installed, it is
// under the prefix's share folder, found from the program's own folder so
// that an installed tree can be moved whole. Whether the installed one is
// used.
bool useInstalledDataFolder() {
    const std::filesystem::path folder = ofGetExecutableFolder();
    const std::filesystem::path installed = (folder / ORVANE_DATA_FROM_BIN).lexically_normal();
    std::error_code ec;
    if (std::filesystem::is_directory(folder / "data", ec) ||
        !std::filesystem::is_directory(installed, ec))
        return false;
    ofSetDataPathRoot(installed);
    return true;
}

// Installed, the analysis program's request and result files go to a folder
// of this run's own (its exports beside the set, else to the user's data
// folder: see defaultExportFolder). Built, they stay beside it, in
// ML/dr/tmp/.
std::unique_ptr<RunFolder> useUserFolders() {
    auto run = std::make_unique<RunFolder>(userRunFolderBase(processEnvironment));
    if (!run->path().empty()) PythonML::setFileFolder(run->path().string());
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    const CommandLine line = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (line.action) {
        case CommandLine::Action::help:
            std::fputs(commandLineUsage().c_str(), stdout);
            return 0;
        case CommandLine::Action::version:
            std::fputs(commandLineVersion().c_str(), stdout);
            return 0;
        case CommandLine::Action::refuse:
            std::fprintf(stderr, "orvane: %s\n%s", line.error.c_str(), commandLineUsage().c_str());
            return 2;
        case CommandLine::Action::run:
            break;
    }
    // The option wins over the saved setting; with neither, the MIDI part
    // chooses by what the machine runs when it first lists the ports.
    const UserSettings saved = readUserSettings(userSettingsFile(processEnvironment));
    if (std::optional<ofxMidiApi> midi = line.midi ? line.midi : saved.midi) ofxMidiSetApi(*midi);
    // Under a session manager the program announces itself before it opens
    // a window or a port, and SIGTERM (the manager's way to end a client)
    // closes the window as the user would.
    std::unique_ptr<SessionClient> session = SessionClient::fromEnvironment(
        processEnvironment, std::filesystem::path(argv[0]).filename().string());
    if (session) session->catchTermination();
    std::unique_ptr<RunFolder> runFolder;
    const bool installed = useInstalledDataFolder();
    if (installed) runFolder = useUserFolders();

    ofGLWindowSettings settings;
    settings.setGLVersion(3, 2);
    settings.setSize(900, 600);
    settings.windowMode = OF_WINDOW;
    ofAppGLFWWindow* window = ofCreateWindow(settings);
    if (!window) return 1;
    ofImage icon;
    if (icon.load("tile_icon.png")) {
        icon.setImageType(OF_IMAGE_COLOR_ALPHA);
        window->setWindowIcon(int(icon.getWidth()), int(icon.getHeight()),
                              icon.getPixels().getData());
    }
    auto app = std::make_shared<ofApp>();
    app->playIntro = line.intro;
    app->installed = installed;
    if (const char* log = processEnvironment("ORVANE_FRAME_LOG")) app->frameLogPath = log;
    app->settingsPath = userSettingsFile(processEnvironment).string();
    app->autosaveFolder = userAutosaveFolder(processEnvironment);
    app->autosaveSeconds = saved.autosaveSeconds;
    if (session && !line.setPath.empty()) {
        // The session names the set.
        std::fprintf(stderr, "orvane: under a session manager the set \"%s\" is not opened\n",
                     line.setPath.c_str());
    } else if (!line.setPath.empty()) {
        // A relative path is the caller's, not the data folder's.
        std::error_code ec;
        std::filesystem::path path = std::filesystem::absolute(line.setPath, ec);
        app->startSet = (ec ? std::filesystem::path(line.setPath) : path).string();
    }
    app->session = std::move(session);
    return ofRunApp(app);
}
