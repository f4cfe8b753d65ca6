/*
 * Converts between node names and NodeKey values. parseNodeKey tries the prefixes in a fixed
 * order: "in:" and "out:" take the rest as the device name unchecked, and "osc:" takes a port or
 * host:port. Anything else must be type/id with a canonical integer id. formatNodeKey writes the
 * same forms back, keeping ports as the text given. A module name therefore comes back exactly as
 * it was parsed.
 */
#include "NodeKey.h"

#include <charconv>

#include "Digits.h"

namespace {

constexpr std::string_view kMidiIn = "in:";
constexpr std::string_view kMidiOut = "out:";
constexpr std::string_view kOsc = "osc:";

// An id as std::to_string writes an int: no sign but "-", no leading zero.
std::optional<int> canonicalInt(std::string_view text) {
    // The sign is split off only to check the digits; from_chars below parses the whole text, sign
    // included.
    std::string_view digits = text.substr(text.starts_with('-') ? 1 : 0);
    if (digits.empty() || !digitsOnly(digits)) return std::nullopt;
    // Rejects "007" and, on the next line, "-0", so formatting the parsed key gives back the same
    // name.
    if (digits.size() > 1 && digits[0] == '0') return std::nullopt;
    if (text == "-0") return std::nullopt;
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // An out-of-range value such as "99999999999" makes from_chars fail, which becomes nullopt.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

NodeKey NodeKey::midiIn(std::string device) {
    NodeKey key;
    key.kind = Kind::midiIn;
    key.device = std::move(device);
    return key;
}

NodeKey NodeKey::midiOut(std::string device) {
    NodeKey key;
    key.kind = Kind::midiOut;
    key.device = std::move(device);
    return key;
}

NodeKey NodeKey::oscIn(std::string port) {
    NodeKey key;
    key.kind = Kind::oscIn;
    key.port = std::move(port);
    return key;
}

NodeKey NodeKey::oscOut(std::string host, std::string port) {
    NodeKey key;
    key.kind = Kind::oscOut;
    key.host = std::move(host);
    key.port = std::move(port);
    return key;
}

NodeKey NodeKey::module(std::string type, int id) {
    NodeKey key;
    key.kind = Kind::module;
    key.type = std::move(type);
    key.id = id;
    return key;
}

bool isPortText(std::string_view text) {
    // Leading zeros are allowed here, unlike in ids: "00080" is port 80. More than five
    // significant digits already means over 65535; five digits are parsed and compared, so "65536"
    // fails.
    if (text.empty() || !digitsOnly(text)) return false;
    std::size_t first = text.find_first_not_of('0');
    if (first == std::string_view::npos) return true;  // "0", "00": port 0
    std::string_view significant = text.substr(first);
    if (significant.size() > 5) return false;
    unsigned value = 0;
    std::from_chars(significant.data(), significant.data() + significant.size(), value);
    return value <= 65535;
}

std::optional<NodeKey> parseNodeKey(std::string_view name) {
    // Prefixes are tested before the slash rule, so "in:a/b" is a MIDI input, not a module; the
    // device may be empty.
    if (name.starts_with(kMidiIn)) return NodeKey::midiIn(std::string(name.substr(kMidiIn.size())));
    if (name.starts_with(kMidiOut))
        return NodeKey::midiOut(std::string(name.substr(kMidiOut.size())));
    if (name.starts_with(kOsc)) {
        std::string_view rest = name.substr(kOsc.size());
        std::size_t colon = rest.find(':');
        if (colon == std::string_view::npos) {
            if (!isPortText(rest)) return std::nullopt;
            return NodeKey::oscIn(std::string(rest));
        }
        std::string_view host = rest.substr(0, colon), port = rest.substr(colon + 1);
        if (!isPortText(port)) return std::nullopt;  // also refuses a third ":"
        return NodeKey::oscOut(std::string(host), std::string(port));
    }
    std::size_t slash = name.find('/');
    // slash == 0 rejects an empty type. find takes the first slash, so "a/b/1" fails because "b/1"
    // is no integer.
    if (slash == 0 || slash == std::string_view::npos) return std::nullopt;
    std::string_view type = name.substr(0, slash);
    // A type holding a colon, such as "x:y/1", is refused.
    if (type.find(':') != std::string_view::npos) return std::nullopt;
    std::optional<int> id = canonicalInt(name.substr(slash + 1));
    if (!id) return std::nullopt;
    return NodeKey::module(std::string(type), *id);
}

std::string formatNodeKey(const NodeKey& key) {
    switch (key.kind) {
        case NodeKey::Kind::midiIn:
            return std::string(kMidiIn) + key.device;
        case NodeKey::Kind::midiOut:
            return std::string(kMidiOut) + key.device;
        case NodeKey::Kind::oscIn:
            return std::string(kOsc) + key.port;
        case NodeKey::Kind::oscOut:
            return std::string(kOsc) + key.hostAndPort();
        case NodeKey::Kind::module:
            break;
    }
    // The module case leaves the switch and ends here: type "trigger" with id 2 gives "trigger/2".
    return key.type + "/" + std::to_string(key.id);
}
