#include "UnitTrigger.h"

#include <algorithm>
#include <cmath>

#include "ofMath.h"

const char* triggerModeName(TriggerMode mode) {
    switch (mode) {
        case TriggerMode::move:
            return "move";
        case TriggerMode::metronome:
            return "metronome";
        case TriggerMode::random:
            return "random";
        case TriggerMode::fence:
            return "fence";
        case TriggerMode::chance:
            return "chance";
    }
    return "move";
}

std::optional<TriggerMode> parseTriggerMode(std::string_view name) {
    for (TriggerMode mode : kTriggerModes)
        if (name == triggerModeName(mode)) return mode;
    return std::nullopt;
}

bool periodic(TriggerMode mode) {
    return mode == TriggerMode::metronome || mode == TriggerMode::random ||
           mode == TriggerMode::chance;
}

TriggerSettings keptInRange(const TriggerSettings& wanted, const TriggerSettings& current) {
    TriggerSettings kept = wanted;
    kept.periodMs = std::clamp(wanted.periodMs, kTriggerMinPeriod, kTriggerMaxPeriod);
    kept.chance =
        std::isnan(wanted.chance) ? current.chance : std::clamp(wanted.chance, 0.0f, 100.0f);
    kept.noRepeat = std::clamp(wanted.noRepeat, 0, kTriggerMaxNoRepeat);
    return kept;
}

void UnitTrigger::setSettings(const TriggerSettings& settings) {
    if (settings.mode != settings_.mode) {
        armed_ = false;
        first_ = -1;
    }
    if (settings.periodMs != settings_.periodMs && armed_)
        next_ = last_ + uint64_t(settings.periodMs);
    settings_ = settings;
    // Fewer to leave out: the oldest are no longer remembered.
    const std::size_t keep = std::size_t(settings_.noRepeat);
    if (played_.size() > keep) played_.erase(played_.begin(), played_.end() - std::ptrdiff_t(keep));
}

bool UnitTrigger::periodDue(uint64_t now) {
    const uint64_t period = uint64_t(std::max(settings_.periodMs, 1));
    if (!armed_ || now < last_) {
        // The first period, or a clock set back (a test's, a new session).
        armed_ = true;
        last_ = now;
        next_ = now + period;
        return true;
    }
    if (now < next_) return false;
    last_ = next_;
    next_ += period;
    // Behind by more than a period: the missed ones are dropped, the beat
    // starts again from now.
    if (next_ <= now) {
        last_ = now;
        next_ = now + period;
    }
    return true;
}

bool UnitTrigger::firstChanged(int first) {
    const bool changed = first != first_;
    first_ = first;
    return changed && first >= 0;
}

int UnitTrigger::pick(const std::vector<UnitIndex::Match>& circle) {
    if (circle.empty()) return -1;
    // As many of the last played left out as still leave one unit.
    const std::size_t avoid =
        std::min({std::size_t(settings_.noRepeat), played_.size(), circle.size() - 1});
    const auto recent = played_.end() - std::ptrdiff_t(avoid);
    auto avoided = [&](const UnitIndex::Match& match) {
        return std::find(recent, played_.end(), int(match.first)) != played_.end();
    };
    auto draw = [](std::size_t count) {
        return std::min(count - 1, std::size_t(ofRandom(float(count))));
    };
    int unit = -1;
    // A circle much larger than what is left out: a few draws over it find
    // a unit without going through all of it (it may hold many thousand).
    // Each draw and the list below are alike uniform over the units allowed.
    if (circle.size() > 4 * avoid) {
        for (int tries = 0; tries < 8 && unit < 0; ++tries) {
            const UnitIndex::Match& match = circle[draw(circle.size())];
            if (!avoided(match)) unit = int(match.first);
        }
    }
    if (unit < 0) {
        candidates_.clear();
        for (const UnitIndex::Match& match : circle)
            if (!avoided(match)) candidates_.push_back(match);
        // At least one is left, since fewer units are avoided than the
        // circle holds; the whole circle stands in should that ever not be so.
        const std::vector<UnitIndex::Match>& from = candidates_.empty() ? circle : candidates_;
        unit = int(from[draw(from.size())].first);
    }
    if (settings_.noRepeat > 0) {
        played_.push_back(unit);
        if (played_.size() > std::size_t(settings_.noRepeat)) played_.erase(played_.begin());
    }
    return unit;
}
