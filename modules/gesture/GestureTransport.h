#pragma once
// How the Gesture page plays a gesture back: the speed, the direction and
// whether a change of gesture waits for the end of the run. A plain record
// with the helpers that walk a run and the page-data keys that save it.
//
// A run plays a gesture's samples once in its direction:
//   forward     0, 1, ..., n - 1
//   reverse     n - 1, ..., 1, 0
//   ping-pong   0, 1, ..., n - 1, n - 2, ..., 0 (the turning sample once)
// Each sample of a run after the first is due the recorded pause between it
// and the sample before it in the run (the "dt" of the later of the two in
// recording order), divided by the speed, after that one was due.
//
// Page data keys, each written only when not the default, so that data
// without them plays as it always did:
//   "speed"      a number, 0.1 to 4 (1: as recorded)
//   "direction"  "reverse" or "ping-pong" ("forward")
//   "quantise"   true (false)

#include <optional>
#include <string_view>

#include "Gesture.h"
#include "ofJson.h"

enum class GestureDirection { forward, reverse, pingPong };

struct GestureTransport {
    static constexpr double minSpeed = 0.1;
    static constexpr double maxSpeed = 4.0;

    // A double, as the panel's slider holds it: a speed set there saves as
    // the number it shows ("0.3", not the nearest float's digits).
    double speed = 1;
    GestureDirection direction = GestureDirection::forward;
    // A gesture chosen while one plays waits for the end of the run, and a
    // run follows the one before it on the clock (see GesturePage.h).
    bool quantise = false;

    bool operator==(const GestureTransport&) const = default;
};

// "forward", "reverse", "ping-pong".
const char* directionName(GestureDirection direction);
// The direction a name stands for; nothing for any other text.
std::optional<GestureDirection> parseDirection(std::string_view name);

// How many samples a run of a gesture of count samples plays.
int runLength(int count, GestureDirection direction);
// The sample played at place k of the run, 0 <= k < runLength.
int runSample(int count, GestureDirection direction, int k);
// The recorded pause before place k of the run (k >= 1), in milliseconds.
float runStep(const Gesture& gesture, GestureDirection direction, int k);
// Whether place k of the run goes down through the samples (reverse, the
// way back of ping-pong).
bool runDescending(int count, GestureDirection direction, int k);
// The place of a sample in a run of the direction, taken on the way down
// where the run passes it twice and descending is true: where a run turned
// to that direction goes on from without a jump.
int runPlace(int count, GestureDirection direction, int sample, bool descending);

// Reads the keys above from page data into out; absent keys give the
// defaults. False, leaving out untouched, when a key is present but not of
// its form: "speed" not a finite number, "direction" not one of the names,
// "quantise" not a boolean. A speed outside its range is taken at the
// nearer end.
bool readGestureTransport(const ofJson& json, GestureTransport& out);
// Writes the keys whose values are not the defaults into json.
void writeGestureTransport(const GestureTransport& transport, ofJson& json);
