#include "PythonML.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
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

// The last lines (up to three, blank ones skipped) of what a program wrote
// to its error stream, joined by " / ".
std::string lastLines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::string line : ofSplitString(text, "\n", true)) {
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
            line.pop_back();
        if (line.find_first_not_of(" \t") != std::string::npos) lines.push_back(line);
    }
    const std::size_t from = lines.size() > 3 ? lines.size() - 3 : 0;
    std::string out;
    for (std::size_t i = from; i < lines.size(); ++i)
        out += (out.empty() ? "" : " / ") + lines[i];
    return out;
}

// Copies what the program writes to its error stream on to the caller's,
// as it comes, and keeps the last few kilobytes of it, until the program
// closes the stream (it ends).
std::string relayErrorStream(int from) {
    constexpr std::size_t kept = 4096;
    std::string tail;
    char buffer[1024];
    for (;;) {
        const ssize_t n = read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = write(STDERR_FILENO, buffer + done, std::size_t(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) break;
            done += w;
        }
        tail.append(buffer, std::size_t(n));
        if (tail.size() > 2 * kept) tail.erase(0, tail.size() - kept);
    }
    return tail;
}

// Starts the program with exactly these arguments (no shell, the first one
// looked up on PATH only when it holds no "/") and waits until it ends.
// The program gets /dev/null as input, the caller's output stream, its
// error stream through a pipe that relays it to the caller's, no other open
// file of the caller, default signal handling and an empty signal mask.
// Returns false when it could not be started. An exit status other than 0
// or a signal is logged with the last lines of the error stream; name is
// the program as the log names it.
bool runAndWait(const std::vector<std::string>& arguments, const std::string& name) {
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
    int errorPipe[2] = {-1, -1};
    const bool relayed = pipe2(errorPipe, O_CLOEXEC) == 0;
    if (relayed) posix_spawn_file_actions_adddup2(&files, errorPipe[1], STDERR_FILENO);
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
    if (relayed) close(errorPipe[1]);
    if (error != 0) {
        if (relayed) close(errorPipe[0]);
        ofLogError("PythonML") << "cannot start " << arguments[0] << ": " << std::strerror(error);
        return false;
    }
    std::string errors;
    if (relayed) {
        errors = lastLines(relayErrorStream(errorPipe[0]));
        close(errorPipe[0]);
    }

    int status = 0;
    bool reaped = true;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            reaped = false;  // ECHILD: someone else reaped it already
            break;
        }
    }
    const std::string said = errors.empty() ? "" : ": " + errors;
    // 127 is what a child reports when its program could not be run after
    // all (for example a script whose interpreter is missing).
    if (!reaped) return true;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
        ofLogError("PythonML") << "cannot run " << arguments[0] << said;
    else if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        ofLogError("PythonML") << name << " failed with exit status " << WEXITSTATUS(status)
                               << said;
    else if (WIFSIGNALED(status))
        ofLogError("PythonML") << name << " was ended by signal " << WTERMSIG(status) << said;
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
    runAndWait(getArguments(), fs::path(toolPath).filename().string());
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
    // A run that failed says why under "error"; the page decides what that
    // means for it, the user reads it here.
    if (const auto error = result.is_object() ? result.find("error") : result.end();
        result.is_object() && error != result.end())
        ofLogError("PythonML") << fs::path(toolPath).filename().string() << " reports an error: "
                               << (error->is_string() ? error->get<std::string>() : error->dump());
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
