#pragma once
// Glide: a map page's outputs moving to each new value over a time instead
// of jumping to it, so that a coarse controller (a 7-bit MIDI cursor) gives
// a smooth sweep. Each output name is a channel; a new value for it starts a
// segment from where the channel stands to the value, taking the glide time
// whatever the frame rate: a channel's value depends only on the time since
// its segment began, read from the toolkit's clock by the caller.
//
//   curve        progress after a fraction u of the glide time (0..1)
//   linear       u
//   exponential  (1 - e^(-k u)) / (1 - e^(-k)), k = kExponentialRate: fast
//                at first and slowing, yet at the target exactly at u = 1
//
// A name never seen before takes its first value at once (there is nothing
// to glide from). A glide time of 0 is no glide: the page then sends as it
// always did and only tells the glide where its outputs stand (settle), so
// that a glide switched on later starts from there.
//
// Main thread only.

#include <string>
#include <vector>

#include "ValueMessage.h"

enum class GlideCurve { exponential, linear };

// The page data's text of a curve: "exponential" or "linear".
const char* glideCurveName(GlideCurve curve);
// The curve a text names; false, leaving curve as it was, for any other.
bool parseGlideCurve(const std::string& text, GlideCurve& curve);

class Glide {
  public:
    // The rate of the exponential curve: at half the glide time it has
    // come 92 % of the way.
    static constexpr double kExponentialRate = 5.0;
    // The longest glide a page takes, in ms: longer is no longer a glide a
    // performer waits for.
    static constexpr double kMaxTimeMs = 5000.0;

    // The progress of a curve after fraction u of the glide time, u clamped
    // to 0..1.
    static double progress(GlideCurve curve, double u);

    // In ms, clamped to 0..kMaxTimeMs and kept at a float's precision; not
    // a number is taken as 0. A new time applies to the segments started
    // after it.
    void setTime(double ms);
    double time() const { return timeMs_; }
    void setCurve(GlideCurve curve) { curve_ = curve; }
    GlideCurve curve() const { return curve_; }

    // This frame's output (names and their new values; a name left out
    // keeps its target) at time nowMs: every channel whose value moved
    // since the last step is appended to out with its value, in the order
    // the names were first seen.
    void step(const std::vector<ValueMessage>& targets, double nowMs,
              std::vector<ValueMessage>& out);
    // Where the outputs stand without a glide: each named channel at its
    // value, still.
    void settle(const std::vector<ValueMessage>& values);
    // The page stopped sending ("active" off): the channels stop where they
    // are, and a segment under way starts again from there at the next step.
    void pause();
    // Whether a channel is still on its way to its target.
    bool moving() const;
    // Forgets every channel.
    void clear() { channels_.clear(); }

  private:
    struct Channel {
        std::string name;
        double from = 0;
        double to = 0;
        float value = 0;  // as last sent
        double startMs = 0;
        double durationMs = 0;
        bool moving = false;
        bool restart = false;  // paused: the segment begins again at the next step
    };
    Channel* find(const std::string& name);

    std::vector<Channel> channels_;
    double timeMs_ = 0;
    GlideCurve curve_ = GlideCurve::exponential;
};
