#pragma once
// What an OSC output lets through, per address: at most a set number of
// messages a second, and, when asked, no message that repeats the last one
// sent byte for byte. With neither, every message goes at once, as it always
// did.
//
// Under a rate limit the first message of an address after a quiet spell
// goes at once; those that come before the address's next turn wait, the
// last one replacing the one before, and flush sends it when the turn comes.
// Turns follow one another by the interval while messages keep coming, so
// that frames a little late do not lower the rate. Main thread only.

#include <cstdint>
#include <string>
#include <unordered_map>

#include "ofxOscMessage.h"
#include "ofxOscSender.h"

struct OscOutputOptions {
    // Messages a second per address; 0 for no limit.
    double rateLimit = 0;
    // A message equal to the last one sent to its address is dropped.
    bool onlyChanges = false;

    // The bound a stored or typed rate is taken within.
    static constexpr double kMaxRateLimit = 1000;

    bool passesAll() const { return rateLimit <= 0 && !onlyChanges; }
    bool operator==(const OscOutputOptions&) const = default;
};

class OscSendGate {
  public:
    // Forgets what was sent and held.
    void setOptions(const OscOutputOptions& options);
    const OscOutputOptions& options() const { return options_; }

    // The message is sent now, held for its address's turn, or dropped.
    void offer(const ofxOscMessage& message, uint64_t nowMs, ofxOscSender& sender);
    // Sends every held message whose turn has come.
    void flush(uint64_t nowMs, ofxOscSender& sender);
    // Whether any message waits for its turn.
    bool holding() const { return held_ > 0; }

  private:
    struct Address {
        ofxOscMessage last;  // the last one sent
        bool sentOnce = false;
        ofxOscMessage waiting;
        bool isWaiting = false;
        uint64_t nextTurnMs = 0;
    };
    void send(Address& a, const ofxOscMessage& message, uint64_t nowMs, ofxOscSender& sender);
    bool repeats(const Address& a, const ofxOscMessage& message) const;

    OscOutputOptions options_;
    std::unordered_map<std::string, Address> addresses_;
    std::size_t held_ = 0;
};
