#include "OscSendGate.h"

#include <cmath>
#include <cstring>

namespace {

// Equal as written on the wire: the same types and the same bits.
bool sameArgs(const ofxOscMessage& a, const ofxOscMessage& b) {
    const auto& x = a.getArgs();
    const auto& y = b.getArgs();
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (x[i].type != y[i].type || x[i].intValue != y[i].intValue || x[i].text != y[i].text)
            return false;
        if (x[i].type == OFXOSC_TYPE_FLOAT) {
            const float f = float(x[i].realValue), g = float(y[i].realValue);
            if (std::memcmp(&f, &g, sizeof f) != 0) return false;
        } else if (std::memcmp(&x[i].realValue, &y[i].realValue, sizeof(double)) != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

void OscSendGate::setOptions(const OscOutputOptions& options) {
    options_ = options;
    addresses_.clear();
    held_ = 0;
}

bool OscSendGate::repeats(const Address& a, const ofxOscMessage& message) const {
    return options_.onlyChanges && a.sentOnce && sameArgs(a.last, message);
}

void OscSendGate::send(Address& a, const ofxOscMessage& message, uint64_t nowMs,
                       ofxOscSender& sender) {
    // A repeat dropped takes no turn: the next change goes at once.
    if (repeats(a, message)) return;
    if (options_.rateLimit > 0) {
        const auto interval = uint64_t(std::llround(1000.0 / options_.rateLimit));
        // Within an interval of the turn: the next follows it; later, the
        // address was quiet and counts from now.
        a.nextTurnMs = nowMs < a.nextTurnMs + interval ? a.nextTurnMs + interval : nowMs + interval;
    }
    sender.sendMessage(message, true);
    a.last = message;
    a.sentOnce = true;
}

void OscSendGate::offer(const ofxOscMessage& message, uint64_t nowMs, ofxOscSender& sender) {
    if (options_.passesAll()) {
        sender.sendMessage(message, true);
        return;
    }
    Address& a = addresses_[message.getAddress()];
    if (options_.rateLimit > 0 && nowMs < a.nextTurnMs) {
        // The latest waits: the one it replaces is never sent.
        if (!a.isWaiting) ++held_;
        a.waiting = message;
        a.isWaiting = true;
        return;
    }
    if (a.isWaiting) {
        a.isWaiting = false;
        --held_;
    }
    send(a, message, nowMs, sender);
}

void OscSendGate::flush(uint64_t nowMs, ofxOscSender& sender) {
    if (held_ == 0) return;
    for (auto& [address, a] : addresses_) {
        if (!a.isWaiting || nowMs < a.nextTurnMs) continue;
        a.isWaiting = false;
        --held_;
        send(a, a.waiting, nowMs, sender);
    }
}
