#pragma once
// One element of a set file's "in" or "out": an endpoint's node name and the
// top-left corner of its node as fractions of the window, with its reader and
// writer.

#include <glm/vec2.hpp>
#include <optional>
#include <string>

#include "OscAddress.h"
#include "OscSendGate.h"
#include "ofJson.h"

// An OSC input's OSCQuery server, saved in its entry as "oscquery" (true,
// written only when on) and "http port" (written only when set). Sets stored
// before it have neither: off.
struct OscQuerySetting {
    bool on = false;
    // The server's TCP port; 0 for the input's own port number.
    int httpPort = 0;
    bool operator==(const OscQuerySetting&) const = default;
};

struct EndpointEntry {
    std::string port;  // the node name
    // Empty when "x" or "y" does not read: only an endpoint that is added
    // needs its position, and a skipped one may lack it.
    std::optional<glm::vec2> position;
    // An OSC output's, as "address"; sets stored before it have none, which
    // reads as compatible, and compatible is written as none.
    OscAddressForm addressForm = OscAddressForm::compatible;
    // An OSC input's.
    OscQuerySetting oscQuery;
    // An OSC output's, as "rateLimit" (Hz) and "onlyChanges"; each is
    // written only when it differs from letting everything through, so sets
    // stored before read, and write, as they did.
    OscOutputOptions oscOptions = {};
};

// "port", "x", "y", "address", "oscquery", "http port", "rateLimit" and
// "onlyChanges"; an entry without a position writes none.
void to_json(ofJson& json, const EndpointEntry& entry);
// False, leaving entry as it was, when the element is not an object, its
// "port" is not a string, it has an "address" that names no form, an
// "oscquery" that is not a boolean, a "http port" that is not an integer
// from 1 to 65535, a "rateLimit" that is no number from 0 to
// OscOutputOptions::kMaxRateLimit, or an "onlyChanges" that is no boolean.
bool readEndpointEntry(const ofJson& json, EndpointEntry& entry);
