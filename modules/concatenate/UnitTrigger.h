#pragma once
// When the Concatenate map sends its selection, and which unit a random
// period plays. The map searches as the cursor moves; its trigger mode says
// what leaves:
//
//   mode       sends                                     on
//   move       the selection, whenever it changes        a search
//   metronome  the selection, even while it stands       every period
//   random     one unit chosen at random in the circle,  every period
//              none of the last "no repeat" sent
//   fence      the selection, only when its first unit   a search
//              (the nearest, or the farthest) changes
//   chance     the selection, with that chance           every period
//
// "farthest first" orders the units in the circle from the farthest in
// before the first "max units" are taken, in every mode.
//
// The periods run on the toolkit's elapsed-time clock: the first falls due
// at the first frame the map is active, each next one a period after the
// one before, so that they keep their beat whatever the frame rate; a stall
// longer than a period drops the periods it missed rather than sending a
// burst. The random choices come from the toolkit's random source.
// Main thread only.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "UnitIndex.h"

enum class TriggerMode { move, metronome, random, fence, chance };

// The modes in the order the panel lists them; a mode's index here is its
// value on the control address "trigger/mode".
inline constexpr TriggerMode kTriggerModes[] = {TriggerMode::move, TriggerMode::metronome,
                                                TriggerMode::random, TriggerMode::fence,
                                                TriggerMode::chance};
inline constexpr int kTriggerModeCount = 5;

// "move", "metronome", "random", "fence", "chance": the panel's options and
// the page data's "trigger mode".
const char* triggerModeName(TriggerMode mode);
// The mode of a name above; nothing for any other text.
std::optional<TriggerMode> parseTriggerMode(std::string_view name);
// Whether the mode sends on periods of the clock.
bool periodic(TriggerMode mode);

// The settings' ranges and what a fresh page holds (and page data without a
// key means).
inline constexpr int kTriggerMinPeriod = 10;  // ms; below a frame at 60 fps is no beat
inline constexpr int kTriggerMaxPeriod = 5000;
inline constexpr int kTriggerDefaultPeriod = 250;
inline constexpr float kTriggerDefaultChance = 50;  // percent
inline constexpr int kTriggerMaxNoRepeat = 32;

struct TriggerSettings {
    TriggerMode mode = TriggerMode::move;
    int periodMs = kTriggerDefaultPeriod;  // kTriggerMinPeriod..kTriggerMaxPeriod
    float chance = kTriggerDefaultChance;  // 0..100, per period
    int noRepeat = 0;                      // 0..kTriggerMaxNoRepeat
    bool farthestFirst = false;

    bool operator==(const TriggerSettings&) const = default;
};

// The settings kept to their ranges (the period and "no repeat" cut to whole
// numbers): what every path that sets them goes through. Not a number
// leaves a value as it was in current.
TriggerSettings keptInRange(const TriggerSettings& wanted, const TriggerSettings& current);

class UnitTrigger {
  public:
    const TriggerSettings& settings() const { return settings_; }
    // A new mode starts afresh: its first period falls due at the next
    // frame and a fence sends the first selection it sees. A new period
    // counts from the period last sent.
    void setSettings(const TriggerSettings& settings);

    // Whether a period falls due at now (ms), moving on to the next one.
    bool periodDue(uint64_t now);
    // The periods start again at the next active frame (the map was off).
    void disarm() { armed_ = false; }

    // Whether first (a unit's index, -1 for none) differs from the one seen
    // last; the fence sends only then, and never for none.
    bool firstChanged(int first);

    // One unit of the circle at random, leaving out the last "no repeat"
    // units played (as many of them as leave one to choose), remembered as
    // played; -1 for an empty circle.
    int pick(const std::vector<UnitIndex::Match>& circle);
    // The units played so far are forgotten (their indices name other units
    // now).
    void forgetPlayed() { played_.clear(); }
    const std::vector<int>& played() const { return played_; }

  private:
    TriggerSettings settings_;
    bool armed_ = false;
    uint64_t last_ = 0;  // when the last period fell due
    uint64_t next_ = 0;  // when the next one falls due
    int first_ = -1;
    std::vector<int> played_;                   // oldest first, at most kTriggerMaxNoRepeat
    std::vector<UnitIndex::Match> candidates_;  // reused by pick
};
