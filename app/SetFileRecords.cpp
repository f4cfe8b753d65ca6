// The records of a set file, read and written.

#include "Connection.h"
#include "EndpointEntry.h"
#include "SetFileRead.h"

// All seven fields are always written, since readConnection requires every one of them.
void to_json(ofJson& json, const Connection& c) {
    json = {{"fromId", c.fromId},
            {"toId", c.toId},
            {"fromOutput", c.fromOutput},
            {"toInput", c.toInput},
            {"fromInputNode", c.fromInputNode},
            {"toOutputNode", c.toOutputNode},
            {"isDump", c.isDump}};
}

// Reads into a local Connection, so a failure part way leaves the caller's connection as it was.
// The int fields also accept booleans and fractional numbers, the fraction cut off.
bool readConnection(const ofJson& json, Connection& connection) {
    using namespace setfile;
    if (!json.is_object()) return false;
    Connection c;
    if (!readString(json, "fromId", c.fromId) || !readString(json, "toId", c.toId) ||
        !readInt(json, "fromOutput", c.fromOutput) || !readInt(json, "toInput", c.toInput) ||
        !readBool(json, "fromInputNode", c.fromInputNode) ||
        !readBool(json, "toOutputNode", c.toOutputNode) || !readBool(json, "isDump", c.isDump))
        return false;
    connection = std::move(c);
    return true;
}

// Only "port" is always written; each other key appears only when it differs from what a fresh
// EndpointEntry holds, so readEndpointEntry treats an absent key as that default.
void to_json(ofJson& json, const EndpointEntry& entry) {
    json = {{"port", entry.port}};
    if (entry.position) {
        json["x"] = entry.position->x;
        json["y"] = entry.position->y;
    }
    if (entry.addressForm != OscAddressForm::compatible)
        json["address"] = oscAddressFormName(entry.addressForm);
    if (entry.oscQuery.on) json["oscquery"] = true;
    if (entry.oscQuery.httpPort != 0) json["http port"] = entry.oscQuery.httpPort;
    if (entry.oscOptions.rateLimit > 0) json["rateLimit"] = entry.oscOptions.rateLimit;
    if (entry.oscOptions.onlyChanges) json["onlyChanges"] = true;
}

bool readEndpointEntry(const ofJson& json, EndpointEntry& entry) {
    using namespace setfile;
    if (!json.is_object()) return false;
    EndpointEntry e;
    if (!readString(json, "port", e.port)) return false;
    glm::vec2 p;
    // The position is lenient: if either coordinate is missing or out of float range, the entry
    // has no position rather than failing to read.
    if (readPosition(json, "x", p.x) && readPosition(json, "y", p.y)) e.position = p;
    // A present key must name a known form; an unknown name fails the whole entry.
    if (json.contains("address")) {
        std::string form;
        if (!readString(json, "address", form)) return false;
        std::optional<OscAddressForm> known = parseOscAddressForm(form);
        if (!known) return false;
        e.addressForm = *known;
    }
    if (json.contains("oscquery") && !readBool(json, "oscquery", e.oscQuery.on)) return false;
    // A present "http port" must be 1 to 65535; port 0 is never written, because absence already
    // reads as 0.
    if (json.contains("http port") && (!readInt(json, "http port", e.oscQuery.httpPort) ||
                                       e.oscQuery.httpPort < 1 || e.oscQuery.httpPort > 65535))
        return false;
    if (json.contains("rateLimit")) {
        double rate = 0;
        // A new key, so strict: a number, not the boolean older keys take
        // as one; NaN fails both comparisons.
        if (!json.at("rateLimit").is_number() || !readNumber(json, "rateLimit", rate) ||
            !(rate >= 0 && rate <= OscOutputOptions::kMaxRateLimit))
            return false;
        e.oscOptions.rateLimit = rate;
    }
    // The value must be a JSON boolean; a number is refused by readBool.
    if (json.contains("onlyChanges") && !readBool(json, "onlyChanges", e.oscOptions.onlyChanges))
        return false;
    // Moved in only after every check passed.
    entry = std::move(e);
    return true;
}
