#pragma once
// What the drawing benchmarks share: one hidden window for the program, and
// a wait for the drawing issued so far to complete.

#include <benchmark/benchmark.h>

#include <chrono>

#include "ofAppRunner.h"
#include "ofFbo.h"
#include "ofGraphics.h"

// Opens the window on first use; false when there is no display.
inline bool openWindow() {
    static bool open = [] {
        ofGLWindowSettings settings;
        settings.setGLVersion(3, 2);
        settings.setSize(320, 240);
        settings.visible = false;
        return ofCreateWindow(settings) != nullptr;
    }();
    return open;
}

// Waits for the drawing issued so far to complete. A pixel is drawn into a
// buffer of its own and read back: the software renderer completes its
// drawing in the order it was issued, and a read waits only for the drawing
// into the buffer read, so reading a buffer nothing drew into waited for
// nothing (the drawing then completed in the next frame measured).
inline void finish() {
    static ofFbo probe;
    if (!probe.isAllocated()) probe.allocate(1, 1);
    probe.begin();
    ofPushStyle();
    ofFill();
    ofSetColor(0);
    ofDrawRectangle(0, 0, 1, 1);
    ofPopStyle();
    probe.end();
    ofPixels px;
    probe.readToPixels(px);
}

// A benchmark of a new drawing path beside the old one it replaces, in the
// same run so that both see the same machine: as many old frames as the
// benchmark runs iterations, oldFrame(i) with i counting from 0, then the
// new frames, newFrame(i) in the iterations, whose time is the iteration's
// (the benchmark must use manual time). The mean time of each is reported
// as "old_ms" and "new_ms", and old over new as "ratio". Each frame waits
// for its own drawing.
// The two run in blocks, not in turns: a frame drawn right after one of
// the other path paid for what the software renderer let go of that frame
// (it frees a frame's binned triangles when it next bins) and for the
// memory the other path had given back, up to twice its own time for a
// frame of a few milliseconds after one of a hundred.
// prepare() is called, untimed, before each frame: the state each starts
// from (an emptied set before a load).
template <class Prepare, class Old, class New>
void timeOldBesideNew(benchmark::State& state, Prepare prepare, Old oldFrame, New newFrame) {
    using Clock = std::chrono::steady_clock;
    auto seconds = [&](auto&& frame, int i) {
        prepare();
        const auto start = Clock::now();
        frame(i);
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    double oldSeconds = 0, newSeconds = 0;
    for (benchmark::IterationCount i = 0; i < state.max_iterations; ++i)
        oldSeconds += seconds(oldFrame, int(i));
    int i = 0;
    for (auto _ : state) {
        const double s = seconds(newFrame, i);
        newSeconds += s;
        state.SetIterationTime(s);
        ++i;
    }
    const double count = double(state.iterations());
    state.counters["old_ms"] = 1e3 * oldSeconds / count;
    state.counters["new_ms"] = 1e3 * newSeconds / count;
    state.counters["ratio"] = newSeconds > 0 ? oldSeconds / newSeconds : 0;
}

template <class Old, class New>
void timeOldBesideNew(benchmark::State& state, Old oldFrame, New newFrame) {
    timeOldBesideNew(
        state, [] {}, oldFrame, newFrame);
}
