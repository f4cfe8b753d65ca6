/*
 * Turns targets into timed segments for named output channels and steps them each frame. step
 * first turns each incoming target into a segment from the channel's current value, and a new name
 * is sent at once. It then advances every moving channel by the time since its segment began and
 * appends only the values that changed. settle places channels at values with no segment, and
 * pause flags moving ones to begin again from where they stand. Channels sit in a vector that find
 * searches in order, which gives the output its first-seen order.
 */
#include "Glide.h"

#include <algorithm>
#include <cmath>

const char* glideCurveName(GlideCurve curve) {
    // Every value other than linear is written as "exponential".
    return curve == GlideCurve::linear ? "linear" : "exponential";
}

bool parseGlideCurve(const std::string& text, GlideCurve& curve) {
    if (text == "linear") {
        curve = GlideCurve::linear;
    } else if (text == "exponential") {
        curve = GlideCurve::exponential;
    } else {
        return false;
    }
    return true;
}

double Glide::progress(GlideCurve curve, double u) {
    u = std::clamp(u, 0.0, 1.0);
    if (curve == GlideCurve::linear) return u;
    // Dividing by 1 - e^-k makes u = 1 give exactly 1. For example, u = 0.2 gives (1 - e^-1) / (1
    // - e^-5), about 0.632 / 0.993, or about 0.636.
    return (1.0 - std::exp(-kExponentialRate * u)) / (1.0 - std::exp(-kExponentialRate));
}

void Glide::setTime(double ms) {
    // Kept at a float's precision, as page data reads it back: a time saved
    // and loaded again (an undo, a redo) is the same time.
    timeMs_ = std::isnan(ms) ? 0.0 : double(float(std::clamp(ms, 0.0, kMaxTimeMs)));
}

Glide::Channel* Glide::find(const std::string& name) {
    for (Channel& channel : channels_)
        if (channel.name == name) return &channel;
    return nullptr;
}

void Glide::step(const std::vector<ValueMessage>& targets, double nowMs,
                 std::vector<ValueMessage>& out) {
    for (const ValueMessage& target : targets) {
        Channel* channel = find(target.name);
        if (!channel) {
            // A first target puts from, to and value all at the target, with the channel not
            // moving.
            channels_.push_back({target.name, target.value, target.value, target.value});
            out.push_back(target);
            continue;
        }
        // On its way there already, or there.
        if (channel->to == double(target.value)) continue;
        // The segment starts from the value last sent, so a new target mid-glide carries on from
        // where the channel stands. The duration is fixed here, so a later setTime leaves this
        // segment alone.
        channel->from = channel->value;
        channel->to = target.value;
        channel->startMs = nowMs;
        channel->durationMs = timeMs_;
        channel->moving = true;
        channel->restart = false;
    }
    for (Channel& channel : channels_) {
        if (!channel.moving) continue;
        // After a pause the segment begins again from the current value, with its full duration.
        if (channel.restart) {
            channel.from = channel.value;
            channel.startMs = nowMs;
            channel.restart = false;
        }
        const double elapsed = nowMs - channel.startMs;
        float next = 0;
        // No duration, or the time is up, snaps the channel to its target and stops it. With
        // durationMs 200 and elapsed 250, next is to.
        if (channel.durationMs <= 0 || elapsed >= channel.durationMs) {
            next = float(channel.to);
            channel.moving = false;
        } else {
            const double p = progress(curve_, elapsed / channel.durationMs);
            next = float(channel.from + (channel.to - channel.from) * p);
        }
        // A step that leaves the float value unchanged sends nothing for that channel.
        if (next == channel.value) continue;
        channel.value = next;
        out.push_back({channel.name, next});
    }
}

void Glide::settle(const std::vector<ValueMessage>& values) {
    for (const ValueMessage& v : values) {
        Channel* channel = find(v.name);
        if (!channel) {
            channels_.push_back({v.name, v.value, v.value, v.value});
            continue;
        }
        *channel = {v.name, v.value, v.value, v.value};
    }
}

void Glide::pause() {
    // Only a flag is set here; the channel's from and startMs are reset at the next step.
    for (Channel& channel : channels_)
        if (channel.moving) channel.restart = true;
}

bool Glide::moving() const {
    return std::any_of(channels_.begin(), channels_.end(),
                       [](const Channel& c) { return c.moving; });
}
