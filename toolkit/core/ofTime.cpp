/*
 * Measures elapsed time on the steady clock, counted from program load or the last reset. A test
 * can pin it to a fixed millisecond value. System time is the steady clock's own count and ignores
 * both the reset and the pin.
 */
#include "ofTime.h"

#include <chrono>
#include <optional>

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point& startTime() {
    static Clock::time_point start = Clock::now();
    return start;
}

std::optional<uint64_t>& overrideMillis() {
    static std::optional<uint64_t> ms;
    return ms;
}

// Starts the count when the program loads, not at the first reading.
[[maybe_unused]] const Clock::time_point kStarted = startTime();

}  // namespace

uint64_t ofGetSystemTimeMicros() {
    return uint64_t(
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch())
            .count());
}

uint64_t ofGetElapsedTimeMicros() {
    // A pinned value carries whole milliseconds only: 1234 ms reads as 1234000 µs, and
    // ofGetElapsedTimef as 1.234.
    if (overrideMillis()) return *overrideMillis() * 1000;
    return uint64_t(
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - startTime()).count());
}

uint64_t ofGetElapsedTimeMillis() {
    if (overrideMillis()) return *overrideMillis();
    return ofGetElapsedTimeMicros() / 1000;
}

float ofGetElapsedTimef() {
    return float(double(ofGetElapsedTimeMicros()) / 1e6);
}

void ofResetElapsedTimeCounter() {
    // Only moves the start; while a pin is set, readings keep the pinned value.
    startTime() = Clock::now();
}

void ofSetElapsedTimeMillis(uint64_t ms) {
    overrideMillis() = ms;
}

void ofClearElapsedTimeOverride() {
    overrideMillis().reset();
}
