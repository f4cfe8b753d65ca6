/*
 * Tests PythonML, which starts an external program with "-f <request file>" and its float options,
 * then picks up a JSON result from "<request without .tmp>_o.tmp". Each test installs a small
 * shell or Python program into a temporary runtime folder built by ToolFolder and drives the
 * runner in the order the pages use: setup (through makeRunner or configure), then run or launch,
 * then poll, then fetchResult, takeFinishedResult or cancel. stateOf turns isRunning and
 * isFinished into Idle, Waiting or Done. The checks cover the command line and argument vector,
 * the cleanup of both files, what gets logged, and what the child process inherits.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "LogCapture.h"
#include "PythonML.h"
#include "TempFolder.h"
#include "ToolSetup.h"
#include "ofFileUtils.h"

namespace fs = std::filesystem;

namespace {

// Writes the request it was given (null when there is none) and its own
// arguments into the result file.
const char* kEchoProgram = R"(#!/usr/bin/python3
import json, os, sys
request = sys.argv[2]
try:
    with open(request) as f:
        sent = json.load(f)
except OSError:
    sent = None
with open(request[:-len(".tmp")] + "_o.tmp", "w") as f:
    json.dump({"argv": sys.argv[1:], "request": sent}, f)
)";

// Exits without writing a result file, so the runner can never leave Waiting until it is
// cancelled.
const char* kSilentProgram = "#!/bin/sh\nexit 0\n";

// Writes a JSON array that is never closed; ${2%.tmp} cuts ".tmp" off the second argument, which
// is the request path because the first is "-f".
const char* kGarbageProgram = "#!/bin/sh\nprintf '{\"unfinished\": [' > \"${2%.tmp}_o.tmp\"\n";

// Reports what the program received from the runner besides its arguments.
const char* kInheritanceProgram = R"(#!/bin/sh
fds=$(ls /proc/$$/fd | tr '\n' ' ')
ignored=$(grep SigIgn /proc/$$/status | cut -f2)
input=$(readlink /proc/$$/fd/0)
printf '{"fds": "%s", "ignored": "%s", "stdin": "%s"}' "$fds" "$ignored" "$input" > "${2%.tmp}_o.tmp"
)";

// A runtime folder of its own: <root>/data/ as the data folder and the
// program at <root>/<folder>/ML/dr/<program>, with tmp/ beside it.
class ToolFolder {
  public:
    // The data root is set to <base>/data, so the relative path "../ML/dr/<name>" that install
    // returns resolves to <base>/ML/dr/<name>. A non-empty folder name lets a test put blanks or
    // semicolons into the installation path.
    explicit ToolFolder(const std::string& folder = "") {
        saved_ = ofGetDataPathRoot();
        base_ = folder.empty() ? root_.path() : root_.path() / folder;
        fs::create_directories(base_ / "data");
        fs::create_directories(base_ / "ML/dr/tmp");
        ofSetDataPathRoot(base_ / "data");
    }
    // Puts back the data root in use before this folder was made, so later tests resolve their
    // paths as before.
    ~ToolFolder() { ofSetDataPathRoot(saved_); }

    // Writes the program, executable unless told otherwise, and returns its
    // path relative to the data folder.
    std::string install(const std::string& text, const std::string& name = "prog",
                        bool executable = true) {
        fs::path path = base_ / "ML/dr" / name;
        std::ofstream(path) << text;
        // Without the execute bit the program can only be started through a prefix interpreter,
        // which is what the "not executable" and prefix cases rely on.
        fs::permissions(path, executable ? fs::perms::owner_all
                                         : fs::perms::owner_read | fs::perms::owner_write);
        return "../ML/dr/" + name;
    }
    fs::path tmp() const { return base_ / "ML/dr/tmp"; }
    const fs::path& base() const { return base_; }

  private:
    // Declared first, so the temporary root exists before base_ is derived from it in the
    // constructor.
    TempFolder root_;
    fs::path base_;
    fs::path saved_;
};

// "nni" is the file name stem, giving nni.tmp and nni_o.tmp in the tmp folder; a non-empty prefix
// is placed in front of the tool on the command line. The two options come out in name order, as "
// --perplexity 5 --script 1".
PythonML makeRunner(const std::string& tool, const std::string& prefix = "") {
    PythonML runner;
    runner.setup(tool, "nni", prefix);
    runner.setArgs({{"--script", 1.0f}, {"--perplexity", 5.0f}});
    return runner;
}

enum class State { Idle, Waiting, Done, Inconsistent };

State stateOf(const PythonML& runner) {
    // Finished but not running is reported as Inconsistent, a state no test expects, so any such
    // runner fails the comparison.
    if (!runner.isRunning()) return runner.isFinished() ? State::Inconsistent : State::Idle;
    return runner.isFinished() ? State::Done : State::Waiting;
}

// No child of the test process is left unreaped.
bool noChildrenLeft() {
    // Is -1 with ECHILD only when the process has no children at all; a child that is still
    // running gives 0, and an exited but unreaped one gives its pid, so both count as left behind.
    return waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

}  // namespace

TEST(PythonML, CommandLineOfEveryPageConfiguration) {
    ToolFolder tools;
    // lexically_normal folds the "../" of the data-relative tool path, because the runner reports
    // normalised paths.
    const std::string dr = (tools.base() / "ML/dr").lexically_normal().string();
    const std::string prog = dr + "/vrk_analysis.exe";
    struct Case {
        ToolSetup setup;
        std::string request;
        std::string options;
    };
    const std::string mapOptions =
        " --iterations 1000 --learning_rate 15 --perplexity 5 --script 1";
    const Case cases[] = {
        {concatenateAnalysisSetup(), "/tmp/cbcs.tmp",
         " --cbcs_mode 1 --iterations 1000 --learning_rate 200 --perplexity 30 --script 0"
         " --unit_length 500"},
        {concatenateExportSetup(500.0f), "/tmp/export.tmp", " --script 2 --unit_length 500"},
        {mapAnalysisSetup("nni"), "/tmp/nni.tmp", mapOptions},
        {mapAnalysisSetup("rgb"), "/tmp/rgb.tmp", mapOptions},
        {mapAnalysisSetup("trg"), "/tmp/trg.tmp", mapOptions},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setup.name);
        PythonML runner;
        configure(runner, c.setup);
        EXPECT_EQ(runner.getToolPath(), prog);
        EXPECT_EQ(runner.getInputFile(), dr + c.request);
        // Drops the four characters of ".tmp", e.g. "/tmp/nni.tmp" gives "/tmp/nni_o.tmp".
        EXPECT_EQ(runner.getOutputFile(),
                  dr + c.request.substr(0, c.request.size() - 4) + "_o.tmp");
        // Without a prefix the command line starts with a blank before the program path.
        EXPECT_EQ(runner.getCommandLine(), " " + prog + " -f " + dr + c.request + c.options);

        // No path here contains a blank, so the argument vector is exactly the command line's
        // words.
        std::vector<std::string> expected = {prog, "-f", dr + c.request};
        std::istringstream words(c.options);
        for (std::string word; words >> word;)
            expected.push_back(word);
        EXPECT_EQ(runner.getArguments(), expected);
    }
}

// Options are ordered by name, not by the order they were set, and each value is printed as a
// default-format stream float: 200.0 gives "200", 0.3 gives "0.3", and 1000000.0 at six
// significant digits gives "1e+06".
TEST(PythonML, OptionsAppearInNameOrderWithValuesInTheDefaultFloatForm) {
    ToolFolder tools;
    PythonML runner;
    runner.setup("../ML/dr/prog", "nni", "");
    runner.setArg("--script", 1.0f);
    runner.setArg("--perplexity", 5.0f);
    runner.setArg("--b", 0.3f);
    runner.setArg("--a", 200.0f);
    runner.setArg("--c", 1000000.0f);
    runner.setArg("--d", 1000.0f);
    const std::string& in = runner.getInputFile();
    EXPECT_EQ(runner.getCommandLine(), " " + runner.getToolPath() + " -f " + in +
                                           " --a 200 --b 0.3 --c 1e+06 --d 1000"
                                           " --perplexity 5 --script 1");
    EXPECT_EQ(
        runner.getArguments(),
        (std::vector<std::string>{runner.getToolPath(), "-f", in, "--a", "200", "--b", "0.3", "--c",
                                  "1e+06", "--d", "1000", "--perplexity", "5", "--script", "1"}));

    EXPECT_FLOAT_EQ(runner.getArg("--b"), 0.3f);
    // An option that was never set reads as 0.
    EXPECT_EQ(runner.getArg("--missing"), 0.0f);
    // setArgs replaces every option, so --script, set before, now reads 0 and only --only is left
    // on the command line.
    runner.setArgs({{"--only", 2.0f}});
    EXPECT_EQ(runner.getArg("--script"), 0.0f);
    EXPECT_EQ(runner.getCommandLine(), " " + runner.getToolPath() + " -f " + in + " --only 2");
}

TEST(PythonML, APrefixComesFirstAndItsWordsLeadTheArgumentVector) {
    ToolFolder tools;
    // The prefix is split on blanks into "/usr/bin/python3" and "-u", which lead the vector ahead
    // of the tool; the command line then has no leading blank.
    PythonML runner = makeRunner("../ML/dr/prog", "/usr/bin/python3 -u");
    EXPECT_EQ(runner.getCommandLine(), "/usr/bin/python3 -u " + runner.getToolPath() + " -f " +
                                           runner.getInputFile() + " --perplexity 5 --script 1");
    EXPECT_EQ(
        runner.getArguments(),
        (std::vector<std::string>{"/usr/bin/python3", "-u", runner.getToolPath(), "-f",
                                  runner.getInputFile(), "--perplexity", "5", "--script", "1"}));
}

TEST(PythonML, GoesFromIdleThroughWaitingAndDoneBackToIdleWithARealProgram) {
    ToolFolder tools;
    PythonML runner = makeRunner(tools.install(kEchoProgram));
    EXPECT_EQ(stateOf(runner), State::Idle);

    // A second round checks that a collected run leaves the runner ready to run again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        runner.run(ofJson{{"points", {1, 2, 3}}, {"round", round}});
        EXPECT_EQ(stateOf(runner), State::Waiting);  // also after an earlier collected run
        EXPECT_TRUE(fs::exists(runner.getInputFile()));
        // The test relies on a single poll seeing this short program's result.
        runner.poll();
        EXPECT_EQ(stateOf(runner), State::Done);
        runner.poll();
        EXPECT_EQ(stateOf(runner), State::Done);

        // Fetching moves the runner back to Idle and, as the checks below show, deletes both the
        // request and the result file.
        ofJson result = runner.fetchResult();
        EXPECT_EQ(stateOf(runner), State::Idle);
        EXPECT_EQ(result["request"], (ofJson{{"points", {1, 2, 3}}, {"round", round}}));
        std::vector<std::string> received = result["argv"];
        std::vector<std::string> sent = runner.getArguments();
        // The program's sys.argv[1:] has to equal the arguments after the tool path: no argument
        // is lost, added or split.
        EXPECT_EQ(received, std::vector<std::string>(sent.begin() + 1, sent.end()));
        EXPECT_FALSE(fs::exists(runner.getInputFile()));
        EXPECT_FALSE(fs::exists(runner.getOutputFile()));
    }
    EXPECT_TRUE(noChildrenLeft());
}

TEST(PythonML, APagesStepTakesAResultOneStepAfterItsPollSawIt) {
    ToolFolder tools;
    PythonML runner = makeRunner(tools.install(kEchoProgram));
    // Returns nothing while idle; while waiting it polls, and even when that poll sees the result
    // it still returns nothing on that call.
    EXPECT_FALSE(runner.takeFinishedResult());  // idle
    runner.run(ofJson{{"round", 1}});
    EXPECT_FALSE(runner.takeFinishedResult());  // polls: the result is there now
    EXPECT_EQ(stateOf(runner), State::Done);
    std::optional<ofJson> result = runner.takeFinishedResult();
    ASSERT_TRUE(result);
    EXPECT_EQ((*result)["request"], (ofJson{{"round", 1}}));
    EXPECT_EQ(stateOf(runner), State::Idle);
    EXPECT_FALSE(runner.takeFinishedResult());
}

TEST(PythonML, RequestFileIsPrettyWithSortedKeys) {
    ToolFolder tools;
    PythonML runner = makeRunner(tools.install(kSilentProgram));
    runner.run(ofJson{{"b", 1}, {"a", {{"y", true}, {"x", nullptr}}}});
    std::ifstream in(runner.getInputFile());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Four-space indentation, keys in sorted order at every level, and no trailing newline.
    EXPECT_EQ(text,
              "{\n    \"a\": {\n        \"x\": null,\n        \"y\": true\n    },\n"
              "    \"b\": 1\n}");
    // The silent program writes no result, so cancelling is the only way to clean up this run.
    runner.cancel();
}

TEST(PythonML, LaunchWritesNoRequestAndTheProgramStillRuns) {
    ToolFolder tools;
    PythonML runner = makeRunner(tools.install(kEchoProgram));
    // launch writes no request file, so the echo program's open fails with OSError and it reports
    // a null request.
    runner.launch();
    runner.poll();
    ASSERT_EQ(stateOf(runner), State::Done);
    EXPECT_TRUE(runner.fetchResult()["request"].is_null());
}

TEST(PythonML, StaysWaitingWhileTheProgramWritesNoResultUntilCancelled) {
    ToolFolder tools;
    PythonML runner = makeRunner(tools.install(kSilentProgram));
    runner.run(ofJson{{"points", ofJson::array()}});
    for (int frame = 0; frame < 10; ++frame)
        runner.poll();
    EXPECT_EQ(stateOf(runner), State::Waiting);

    // Cancelling from Waiting removes the request file and reaps the child, leaving no process
    // behind.
    runner.cancel();
    EXPECT_EQ(stateOf(runner), State::Idle);
    EXPECT_FALSE(fs::exists(runner.getInputFile()));
    EXPECT_TRUE(noChildrenLeft());
}

TEST(PythonML, CancelDropsAResultThatArrived) {
    ToolFolder tools;
    PythonML runner = makeRunner(tools.install(kEchoProgram));
    runner.run(ofJson::object());
    runner.poll();
    ASSERT_EQ(stateOf(runner), State::Done);
    // Cancelling from Done discards the result and deletes its file without fetching it.
    runner.cancel();
    EXPECT_EQ(stateOf(runner), State::Idle);
    EXPECT_FALSE(fs::exists(runner.getOutputFile()));

    runner.cancel();  // idle: nothing to delete, still idle
    EXPECT_EQ(stateOf(runner), State::Idle);
}

TEST(PythonML, AResultThatIsNoJsonReachesThePageAsNull) {
    ToolFolder tools;
    LogCapture log;
    PythonML runner = makeRunner(tools.install(kGarbageProgram));
    runner.run(ofJson::object());
    runner.poll();
    ASSERT_EQ(stateOf(runner), State::Done);
    // A result that cannot be parsed arrives as null and is logged, and the runner still returns
    // to Idle and removes the file.
    EXPECT_TRUE(runner.fetchResult().is_null());
    EXPECT_TRUE(log.contains("Error loading json"));
    EXPECT_EQ(stateOf(runner), State::Idle);
    EXPECT_FALSE(fs::exists(runner.getOutputFile()));
}

TEST(PythonML, AMissingTmpFolderIsMadeAgainSoTheRunCompletes) {
    ToolFolder tools;
    PythonML runner = makeRunner(tools.install(kEchoProgram));
    fs::remove_all(tools.tmp());
    // run creates the tmp folder again before it writes the request.
    runner.run(ofJson{{"sent", true}});
    EXPECT_TRUE(fs::is_directory(tools.tmp()));
    runner.poll();
    ASSERT_EQ(stateOf(runner), State::Done);
    EXPECT_EQ(runner.fetchResult()["request"], (ofJson{{"sent", true}}));
}

TEST(PythonML, WithAFileFolderGivenTheFilesGoThereAndNothingIsWrittenBesideTheProgram) {
    ToolFolder tools;
    fs::remove_all(tools.tmp());
    TempFolder user;
    const fs::path run = user / "run-1";
    // The folder is read when a runner is set up: this runner keeps run-1 even after it is set
    // back to empty on the next line.
    PythonML::setFileFolder(run.string());
    PythonML runner = makeRunner(tools.install(kEchoProgram));
    PythonML::setFileFolder("");
    EXPECT_EQ(runner.getInputFile(), (run / "nni.tmp").string());
    EXPECT_EQ(runner.getOutputFile(), (run / "nni_o.tmp").string());
    runner.run(ofJson{{"sent", true}});
    runner.poll();
    ASSERT_EQ(stateOf(runner), State::Done);
    EXPECT_EQ(runner.fetchResult()["request"], (ofJson{{"sent", true}}));
    EXPECT_FALSE(fs::exists(tools.tmp())) << "tmp/ made beside the program";
    // run-1 exists but is empty, so the run created it and fetching removed both of the run's
    // files.
    EXPECT_TRUE(fs::is_empty(run)) << "the run's files were removed";
    // Runners set up after the folder was given back use tmp/ again.
    EXPECT_EQ(makeRunner(tools.install(kEchoProgram)).getInputFile(),
              (tools.tmp() / "nni.tmp").lexically_normal().string());
}

TEST(PythonML, BlanksAndSemicolonsInTheInstallationFolderChangeNothing) {
    // Through a shell this folder would run "touch hacked" in the current
    // folder and start a program that does not exist.
    ToolFolder tools("in stall;touch hacked;x");
    // Removes any file left by an earlier run, so the check after the run shows only what this run
    // did.
    fs::remove("hacked");
    PythonML runner = makeRunner(tools.install(kEchoProgram, "my prog"));
    // The folder name stays intact on the command line; blanks and semicolons are not split or
    // quoted away.
    EXPECT_NE(runner.getCommandLine().find("in stall;touch hacked;x"), std::string::npos);
    runner.run(ofJson{{"ok", 1}});
    runner.poll();
    ASSERT_EQ(stateOf(runner), State::Done);
    ofJson result = runner.fetchResult();
    EXPECT_EQ(result["request"], (ofJson{{"ok", 1}}));
    // The request path reaches the program as one argument, blanks and semicolons included.
    EXPECT_EQ(result["argv"][1], runner.getInputFile());
    EXPECT_FALSE(fs::exists("hacked"));
    fs::remove("hacked");
}

TEST(PythonML, AProgramThatCannotStartLeavesTheRunnerWaitingAndNoChildBehind) {
    ToolFolder tools;
    struct Case {
        const char* label;
        std::string tool;
        std::string prefix;
    };
    // Each case makes starting fail differently: no file, no execute bit, an interpreter that does
    // not exist, and a prefix program that does not exist.
    const Case cases[] = {
        {"missing program", "../ML/dr/absent", ""},
        {"not executable", tools.install(kEchoProgram, "plain", false), ""},
        {"missing interpreter", tools.install("#!/no/such/interpreter\n", "orphan"), ""},
        {"missing prefix program", tools.install(kEchoProgram), "/no/such/python"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        LogCapture log;
        PythonML runner = makeRunner(c.tool, c.prefix);
        runner.run(ofJson::object());
        runner.poll();
        // No result can ever appear, so the runner stays Waiting; the failure shows only as a log
        // line with "cannot" and a reaped child.
        EXPECT_EQ(stateOf(runner), State::Waiting);
        EXPECT_TRUE(log.contains("cannot"));
        EXPECT_TRUE(noChildrenLeft());
        runner.cancel();
    }
}

TEST(PythonML, APrefixInterpreterRunsAProgramThatIsNotExecutable) {
    ToolFolder tools;
    // python3 reads the script as a file, so the missing execute bit does not matter.
    PythonML runner = makeRunner(tools.install(kEchoProgram, "plain", false), "/usr/bin/python3");
    runner.run(ofJson{{"via", "prefix"}});
    runner.poll();
    ASSERT_EQ(stateOf(runner), State::Done);
    EXPECT_EQ(runner.fetchResult()["request"], (ofJson{{"via", "prefix"}}));
}

TEST(PythonML, TheProgramGetsNoOpenFilesIgnoredSignalsOrInputOfTheWindow) {
    ToolFolder tools;
    // A descriptor without close-on-exec, as a careless library might leave.
    int open = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(open, 0);
    // Descriptor 57 is a copy made by dup2, which never sets close-on-exec, so it would pass into
    // an exec'd program unless the runner closes it.
    ASSERT_EQ(dup2(open, 57), 57);
    // An ignored signal stays ignored across exec, so the child would ignore SIGTERM unless the
    // runner resets it.
    auto previous = signal(SIGTERM, SIG_IGN);

    PythonML runner = makeRunner(tools.install(kInheritanceProgram));
    runner.run(ofJson::object());
    // The child has already been forked by now, so putting both back here does not change what it
    // got.
    signal(SIGTERM, previous);
    ::close(57);
    ::close(open);
    runner.poll();
    ASSERT_EQ(stateOf(runner), State::Done);
    ofJson result = runner.fetchResult();

    std::istringstream fds(result["fds"].get<std::string>());
    // The list also holds the descriptors that ls itself opens, so the test checks only that 57 is
    // absent.
    for (int fd; fds >> fd;)
        EXPECT_NE(fd, 57);
    // SigIgn is a hexadecimal mask in which bit n-1 stands for signal n.
    unsigned long long ignored = std::stoull(result["ignored"].get<std::string>(), nullptr, 16);
    EXPECT_EQ(ignored & (1ull << (SIGTERM - 1)), 0u);
    // The child's standard input is /dev/null, not the input of the test process.
    EXPECT_EQ(result["stdin"], "/dev/null");
}

TEST(PythonML, RunsTheInstalledAnalysisProgramWithTheInterpolateConfiguration) {
    // The real runtime folder: the data folder beside the test program.
    ofSetDataPathRoot(ofGetExecutableFolder() / "data" / "");
    ToolSetup setup = mapAnalysisSetup("nni");
    // The name sets the request and result file names.
    setup.name = "runner_test";  // keeps clear of the pages' own files
    PythonML runner;
    configure(runner, setup);
    ASSERT_TRUE(fs::exists(runner.getToolPath()));

    // Nine points over two parameters, "1/1" and "1/2", with values that differ from point to
    // point.
    ofJson page = {{"parameters", {"1/1", "1/2"}}, {"points", ofJson::array()}};
    for (int i = 0; i < 9; ++i)
        page["points"].push_back({{"id", i},
                                  {"pos", {{"x", 0.1 * i}, {"y", 0.5}}},
                                  {"parameters", {{"1/1", (i % 3) * 0.4}, {"1/2", i * 0.01}}}});
    runner.run(page);
    runner.poll();
    ASSERT_EQ(stateOf(runner), State::Done);
    ofJson result = runner.fetchResult();
    // A failing analysis puts "error" into its result; the dump shows it in the failure message.
    ASSERT_FALSE(result.contains("error")) << result.dump();
    ASSERT_EQ(result["points"].size(), 9u);
    EXPECT_EQ(result["features"].size(), 2u);
    EXPECT_EQ(result["selected"], result["features"]);
    for (const auto& point : result["points"])
        EXPECT_EQ(point["features"].size(), 2u);
}

TEST(PythonML, AFailedRunLogsItsExitStatusItsLastErrorLinesAndTheResultsError) {
    ToolFolder tools;
    // As the analysis program fails when a module is missing: a traceback
    // on the error stream, "error" in the result, a status of 1.
    const char* failing = R"(#!/bin/sh
printf 'Traceback (most recent call last):\n  File "x.py", line 1\n\n' >&2
printf 'ModuleNotFoundError: No module named numpy\n' >&2
printf '{"error": "No module named numpy"}' > "${2%.tmp}_o.tmp"
exit 3
)";
    struct Case {
        const char* label;
        std::string program;
        std::vector<std::string> logged;
    };
    // The expected lines show the format: the program's file name, its exit status or signal, then
    // its last error lines joined by " / " with blank lines dropped. A separate line gives the
    // result's "error" text, and a successful program logs nothing.
    const Case cases[] = {
        {"a failing program",
         failing,
         {"prog failed with exit status 3: Traceback (most recent call last): /   File \"x.py\", "
          "line 1 / ModuleNotFoundError: No module named numpy",
          "prog reports an error: No module named numpy"}},
        {"a program ended by a signal",
         "#!/bin/sh\necho going >&2\nkill -9 $$\n",
         {"prog was ended by signal 9: going"}},
        {"a program that succeeds says nothing", kEchoProgram, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder out;
        LogCapture log;
        PythonML runner = makeRunner(tools.install(c.program));
        // The program's error stream still reaches the window's.
        const int saved = dup(STDERR_FILENO);
        const int file = ::open((out / "stderr").c_str(), O_WRONLY | O_CREAT, 0600);
        dup2(file, STDERR_FILENO);
        runner.run(ofJson::object());
        runner.poll();
        // The signal case writes no result and stays Waiting, so it is fetched only when it
        // finished; its line is logged without a fetch.
        if (runner.isFinished()) runner.fetchResult();
        dup2(saved, STDERR_FILENO);
        ::close(saved);
        ::close(file);
        EXPECT_EQ(log.lines(), c.logged);
        std::ifstream relayed(out / "stderr");
        std::string first;
        std::getline(relayed, first);
        // Only the failing programs write to standard error; the echo program writes nothing
        // there.
        if (!c.logged.empty()) EXPECT_FALSE(first.empty()) << "the program's own lines";
        runner.cancel();
    }
}
