// Wall times of the analysis program as the pages start it through the
// runner: the corpus analysis of ten minutes of sound in 500 ms units, and
// the layout of a page of 128 points. The sounds are made here, in a
// temporary folder named to the program through ORVANE_CORPUS.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>

#include "PythonML.h"
#include "ToolSetup.h"
#include "ofFileUtils.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 44100;

void writeLittleEndian(std::ofstream& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.put(static_cast<char>((value >> (8 * i)) & 0xff));
}

// A mono 16-bit file in which every half second is another sound: a tone
// of its own pitch and level, with more or less noise on it.
void writeSound(const fs::path& path, int seconds, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const std::uint32_t frames = static_cast<std::uint32_t>(seconds) * kRate;
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    writeLittleEndian(out, 36 + frames * 2, 4);
    out.write("WAVEfmt ", 8);
    writeLittleEndian(out, 16, 4);
    writeLittleEndian(out, 1, 2);  // PCM
    writeLittleEndian(out, 1, 2);  // mono
    writeLittleEndian(out, kRate, 4);
    writeLittleEndian(out, kRate * 2, 4);
    writeLittleEndian(out, 2, 2);
    writeLittleEndian(out, 16, 2);
    out.write("data", 4);
    writeLittleEndian(out, frames * 2, 4);
    const std::uint32_t segment = kRate / 2;
    float frequency = 0, level = 0, noise = 0;
    for (std::uint32_t i = 0; i < frames; ++i) {
        if (i % segment == 0) {
            frequency = 100.0f + 4000.0f * unit(random);
            level = 0.05f + 0.5f * unit(random);
            noise = unit(random) < 0.5f ? 0.0f : 0.3f * unit(random);
        }
        float value = level * std::sin(2.0f * 3.14159265f * frequency * i / kRate) +
                      noise * (2.0f * unit(random) - 1.0f);
        value = std::fmax(-1.0f, std::fmin(1.0f, value));
        writeLittleEndian(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(value * 32000)),
                          2);
    }
}

// Ten files of a minute each, made once per process.
const fs::path& corpus() {
    static const fs::path folder = [] {
        fs::path f =
            fs::temp_directory_path() / ("orvane-bench-corpus-" + std::to_string(getpid()));
        fs::create_directories(f);
        for (unsigned i = 0; i < 10; ++i)
            writeSound(f / ("minute_" + std::to_string(i) + ".wav"), 60, i + 1);
        return f;
    }();
    return folder;
}

ofJson pageOf(int count) {
    std::mt19937 random(5);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    ofJson page = {{"parameters", {"1/1", "1/2", "1/3", "1/4"}}, {"points", ofJson::array()}};
    for (int i = 0; i < count; ++i) {
        ofJson values = ofJson::object();
        for (const auto& name : page["parameters"])
            values[name.get<std::string>()] = unit(random);
        page["points"].push_back({{"id", i},
                                  {"pos", {{"x", unit(random)}, {"y", unit(random)}}},
                                  {"parameters", values}});
    }
    return page;
}

void AnalyseTenMinutesInHalfSecondUnits(benchmark::State& state) {
    setenv("ORVANE_CORPUS", corpus().c_str(), 1);
    ToolSetup setup = concatenateAnalysisSetup();
    setup.name = "bench_cbcs";
    setup.args["--cbcs_mode"] = 0.0f;
    PythonML runner;
    configure(runner, setup);
    std::size_t units = 0;
    for (auto _ : state) {
        runner.launch();
        runner.poll();
        ofJson result = runner.fetchResult();
        if (!result.is_object() || result.contains("error") || !result.contains("points")) {
            state.SkipWithError("the analysis gave no units");
            break;
        }
        units = result["points"].size();
    }
    state.counters["units"] = static_cast<double>(units);
}

void LayOutAPageOf128Points(benchmark::State& state) {
    ToolSetup setup = mapAnalysisSetup("bench_nni");
    PythonML runner;
    configure(runner, setup);
    const ofJson page = pageOf(128);
    for (auto _ : state) {
        runner.run(page);
        runner.poll();
        ofJson result = runner.fetchResult();
        if (!result.is_object() || result.contains("error")) {
            state.SkipWithError("the layout failed");
            break;
        }
    }
}

}  // namespace

// The program's work happens in a child process, so only wall time counts.
BENCHMARK(AnalyseTenMinutesInHalfSecondUnits)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(LayOutAPageOf128Points)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(fs::temp_directory_path() / ("orvane-bench-corpus-" + std::to_string(getpid())),
                   ec);
    return 0;
}
