#pragma once
// Runs the outside analysis program for a page and exchanges two JSON files
// with it: the request written before the run and the result the program
// writes. A page owns one runner per kind of run and drives it from its
// update with takeFinishedResult(), which is: if isRunning() then (if
// isFinished() then handle(fetchResult()) else poll()).
//
// States (running, finished):
//   Idle     false false   run() or launch() -> Waiting
//   Waiting  true  false   poll() seeing the result file -> Done; cancel() -> Idle
//   Done     true  true    fetchResult() or cancel() -> Idle
// There is no time-out: a program that writes no result leaves the runner
// Waiting until cancel().
//
// Main thread only. launch() blocks until the program has ended.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ofJson.h"

class PythonML {
  public:
    // Tool path relative to the data folder (for example
    // "../ML/dr/vrk_analysis.exe"); the request and result files become
    // <tool folder>/tmp/<name>.tmp and <tool folder>/tmp/<name>_o.tmp. The
    // prefix (an interpreter, may be empty) goes before the tool on the
    // command line. Options are kept.
    void setup(const std::string& toolPath, const std::string& name, const std::string& prefix);
    // Where the runners set up from now on keep their request and result
    // files in place of <tool folder>/tmp/: an installed program's tool
    // folder is not the user's to write. Empty (the default): <tool
    // folder>/tmp/. Main thread, before the pages are made.
    static void setFileFolder(const std::string& folder);
    // The folder an export goes to unless its page chose one: the program
    // sets it beside the open set (see the program's UserFolders.h); empty,
    // as it starts, leaves the analysis program its own export folder.
    static void setExportFolder(const std::string& folder);
    static std::string exportFolder();

    void setArgs(const std::map<std::string, float>& options);
    void setArg(const std::string& option, float value);
    // 0 for an option the runner does not hold.
    float getArg(const std::string& option) const;

    // Writes the request file (pretty, indent 4, sorted keys), then launch(),
    // also when the file could not be written.
    void run(const ofJson& request);
    // Starts the program, waits for it to end, and marks the runner running.
    void launch();
    // Marks the runner finished once the result file exists.
    void poll();
    bool isRunning() const { return running; }
    bool isFinished() const { return finished; }
    // The result (null when missing or not JSON, logged), with both files
    // deleted and the runner idle again.
    ofJson fetchResult();
    // One step of a page's update: nothing while idle; while waiting, poll()
    // and nothing, so that a result seen now is taken at the next step; once
    // finished, fetchResult().
    std::optional<ofJson> takeFinishedResult();
    // Deletes both files and makes the runner idle without reading anything.
    void cancel();

    // The command line as text, as a log shows it: the prefix, a blank, the
    // tool path, " -f ", the request file, then " <option> <value>" for every
    // option in name order, values in the default float form. Nothing is
    // quoted.
    std::string getCommandLine() const;
    // The same pieces as the argument vector the program is started with:
    // the prefix's words, the tool path, "-f", the request file, then each
    // option and its value. No shell reads them.
    std::vector<std::string> getArguments() const;

    const std::string& getToolPath() const { return toolPath; }
    const std::string& getInputFile() const { return inputFile; }
    const std::string& getOutputFile() const { return outputFile; }

  private:
    void makeToolFolder() const;
    void removeFiles() const;

    std::map<std::string, float> args;
    bool running = false;
    bool finished = false;
    std::string toolPath;
    std::string inputFile;
    std::string outputFile;
    std::string prefix;
};
