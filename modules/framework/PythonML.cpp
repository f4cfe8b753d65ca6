#include "PythonML.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "ofFileUtils.h"
#include "ofLog.h"
#include "ofUtils.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Starts the program with exactly these arguments (no shell, the first one
// looked up on PATH only when it holds no "/") and waits until it ends.
// The program gets /dev/null as input, the caller's output and error
// streams, no other open file of the caller, default signal handling and an
// empty signal mask. Returns false when it could not be started.
bool runAndWait(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return false;
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const auto& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&files);
    posix_spawnattr_init(&attributes);
    // The program never reads the window's input; a program that asks for
    // input sees its end at once instead of blocking the window.
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Sockets, MIDI ports and files the window holds stay with the window.
    posix_spawn_file_actions_addclosefrom_np(&files, STDERR_FILENO + 1);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    int error = posix_spawnp(&pid, argv[0], &files, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        ofLogError("PythonML") << "cannot start " << arguments[0] << ": " << std::strerror(error);
        return false;
    }

    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) break;  // ECHILD: someone else reaped it already
    }
    // 127 is what a child reports when its program could not be run after
    // all (for example a script whose interpreter is missing).
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
        ofLogError("PythonML") << "cannot run " << arguments[0];
    return true;
}

}  // namespace

namespace {

std::string& fileFolder() {
    static std::string folder;
    return folder;
}

}  // namespace

void PythonML::setFileFolder(const std::string& folder) {
    fileFolder() = folder;
}

namespace {
std::string& defaultExportFolder() {
    static std::string folder;
    return folder;
}
}  // namespace

void PythonML::setExportFolder(const std::string& folder) {
    defaultExportFolder() = folder;
}

std::string PythonML::exportFolder() {
    return defaultExportFolder();
}

void PythonML::setup(const std::string& path, const std::string& name, const std::string& pre) {
    toolPath = ofToDataPath(path, true);
    auto slash = toolPath.find_last_of("\\/");
    std::string folder = slash == std::string::npos ? toolPath : toolPath.substr(0, slash);
    folder = fileFolder().empty() ? folder + "/tmp" : fileFolder();
    inputFile = folder + "/" + name + ".tmp";
    outputFile = folder + "/" + name + "_o.tmp";
    prefix = pre;
}

void PythonML::setArgs(const std::map<std::string, float>& options) {
    args = options;
}

void PythonML::setArg(const std::string& option, float value) {
    args[option] = value;
}

float PythonML::getArg(const std::string& option) const {
    auto it = args.find(option);
    return it == args.end() ? 0.0f : it->second;
}

std::string PythonML::getCommandLine() const {
    std::string text = prefix + " " + toolPath + " -f " + inputFile;
    for (const auto& [option, value] : args)
        text += " " + option + " " + ofToString(value);
    return text;
}

std::vector<std::string> PythonML::getArguments() const {
    std::vector<std::string> arguments = ofSplitString(prefix, " ", true);
    arguments.push_back(toolPath);
    arguments.push_back("-f");
    arguments.push_back(inputFile);
    for (const auto& [option, value] : args) {
        arguments.push_back(option);
        arguments.push_back(ofToString(value));
    }
    return arguments;
}

void PythonML::run(const ofJson& request) {
    makeToolFolder();
    ofSavePrettyJson(inputFile, request);
    launch();
}

void PythonML::launch() {
    makeToolFolder();
    ofLogVerbose("PythonML") << getCommandLine();
    runAndWait(getArguments());
    // Every run is polled before it is collected, also after an earlier one.
    finished = false;
    running = true;
}

void PythonML::poll() {
    std::error_code ec;
    if (fs::exists(outputFile, ec)) finished = true;
}

ofJson PythonML::fetchResult() {
    ofJson result = ofLoadJson(outputFile);
    removeFiles();
    running = false;
    finished = false;
    return result;
}

std::optional<ofJson> PythonML::takeFinishedResult() {
    if (!running) return std::nullopt;
    if (finished) return fetchResult();
    poll();
    return std::nullopt;
}

void PythonML::cancel() {
    removeFiles();
    running = false;
    finished = false;
}

// The build makes tmp/ beside the program; made here too when it went
// missing, since the program could then neither read the request nor write
// its result, and the runner would wait for ever. Only tmp/ (or the folder
// given to setFileFolder) itself: a missing tool folder means a missing
// program, and no folder is made for it.
void PythonML::makeToolFolder() const {
    std::error_code ec;
    fs::create_directory(fs::path(inputFile).parent_path(), ec);
}

void PythonML::removeFiles() const {
    std::error_code ec;
    fs::remove(inputFile, ec);
    fs::remove(outputFile, ec);
}
