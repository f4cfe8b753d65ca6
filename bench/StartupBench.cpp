// Start-up as a performer waits for it: from starting the program to the
// first frame of the start animation on screen. Each iteration starts
// startup_probe (beside this program), which starts as the program does and
// says when its first frame is drawn; the time runs from the start of the
// process to that word. The probe's ending is not timed.

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

extern char** environ;

namespace {

std::string probePath() {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (self.parent_path() / "startup_probe").string();
}

void BM_StartUpToTheFirstFrameOfTheStartAnimation(benchmark::State& state) {
    const std::string probe = probePath();
    for (auto _ : state) {
        int out[2];
        if (pipe(out) != 0) return state.SkipWithError("no pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        char* argv[] = {const_cast<char*>(probe.c_str()), nullptr};
        pid_t pid = 0;
        auto start = std::chrono::steady_clock::now();
        int failed = posix_spawn(&pid, probe.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        if (failed != 0) {
            close(out[0]);
            return state.SkipWithError("startup_probe could not be started");
        }
        // The first byte of "frame" ends the time.
        char first = 0;
        ssize_t got = read(out[0], &first, 1);
        auto end = std::chrono::steady_clock::now();
        char rest[16];
        while (read(out[0], rest, sizeof rest) > 0) {
        }
        close(out[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        if (got != 1 || first != 'f')
            return state.SkipWithError("no first frame (no display, or the animation is missing)");
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}
BENCHMARK(BM_StartUpToTheFirstFrameOfTheStartAnimation)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
