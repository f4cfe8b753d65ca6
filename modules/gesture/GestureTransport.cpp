/*
 * Implements the transport helpers: naming and parsing directions, stepping through a run place by
 * place, and reading and writing the transport's page-data keys. runSample, runStep, runDescending
 * and runPlace share one numbering of places, so a run can be stepped, timed and turned round
 * mid-way. readGestureTransport fills a local record and copies it out only once every key has
 * read.
 */
#include "GestureTransport.h"

#include <algorithm>
#include <cmath>

const char* directionName(GestureDirection direction) {
    switch (direction) {
        case GestureDirection::reverse:
            return "reverse";
        case GestureDirection::pingPong:
            return "ping-pong";
        case GestureDirection::forward:
            // Any value outside the three names also falls through to "forward".
            break;
    }
    return "forward";
}

// Matches against directionName's own text, so parsing and naming cannot disagree; the match is
// exact, so "Reverse" gives nothing.
std::optional<GestureDirection> parseDirection(std::string_view name) {
    for (GestureDirection d :
         {GestureDirection::forward, GestureDirection::reverse, GestureDirection::pingPong})
        if (name == directionName(d)) return d;
    return std::nullopt;
}

int runLength(int count, GestureDirection direction) {
    // Ping-pong over 3 samples plays places 0, 1, 2, 1, 0: 5 of them. One sample plays once, and a
    // negative count gives 0.
    if (direction == GestureDirection::pingPong && count >= 2) return 2 * count - 1;
    return std::max(count, 0);
}

int runSample(int count, GestureDirection direction, int k) {
    switch (direction) {
        case GestureDirection::reverse:
            return count - 1 - k;
        case GestureDirection::pingPong:
            // With count 3, place 3 gives 2 * 2 - 3 = 1 and place 4 gives 0.
            return k < count ? k : 2 * (count - 1) - k;
        case GestureDirection::forward:
            break;
    }
    return k;
}

float runStep(const Gesture& gesture, GestureDirection direction, int k) {
    const int count = gesture.size();
    const int sample = runSample(count, direction, k);
    // Needs k >= 1. Reverse over 4 samples at k = 1 gives sample 2 and before 3, so the pause is
    // step(3).
    const int before = runSample(count, direction, k - 1);
    // The pause between two neighbours is the later one's "dt", whichever
    // way the run goes through them.
    return gesture.step(std::max(sample, before));
}

bool runDescending(int count, GestureDirection direction, int k) {
    return direction == GestureDirection::reverse ||
           (direction == GestureDirection::pingPong && k >= count);
}

int runPlace(int count, GestureDirection direction, int sample, bool descending) {
    switch (direction) {
        case GestureDirection::reverse:
            return count - 1 - sample;
        case GestureDirection::pingPong:
            // With count 3, sample 1 on the way down is place 3; the turning sample 2 is place 2
            // either way.
            return descending && sample < count - 1 ? 2 * (count - 1) - sample : sample;
        case GestureDirection::forward:
            break;
    }
    return sample;
}

bool readGestureTransport(const ofJson& json, GestureTransport& out) {
    // Read into a copy so that a failing key leaves out untouched.
    GestureTransport read;
    if (auto speed = json.find("speed"); speed != json.end()) {
        if (!speed->is_number()) return false;
        const double v = speed->get<double>();
        if (!std::isfinite(v)) return false;
        // Checked finite first, then clamped: 10 reads as 4 and 0.01 as 0.1.
        read.speed = std::clamp(v, GestureTransport::minSpeed, GestureTransport::maxSpeed);
    }
    if (auto direction = json.find("direction"); direction != json.end()) {
        if (!direction->is_string()) return false;
        std::optional<GestureDirection> d = parseDirection(direction->get<std::string>());
        if (!d) return false;
        read.direction = *d;
    }
    if (auto quantise = json.find("quantise"); quantise != json.end()) {
        if (!quantise->is_boolean()) return false;
        read.quantise = quantise->get<bool>();
    }
    out = read;
    return true;
}

void writeGestureTransport(const GestureTransport& transport, ofJson& json) {
    const GestureTransport plain;
    if (transport.speed != plain.speed) json["speed"] = transport.speed;
    if (transport.direction != plain.direction)
        json["direction"] = directionName(transport.direction);
    // Only true differs from the default, so false is never written.
    if (transport.quantise != plain.quantise) json["quantise"] = true;
}
