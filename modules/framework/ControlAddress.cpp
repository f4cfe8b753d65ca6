/*
 * Reads and writes the texts that name a page's controls, MIDI sources and control addresses, and
 * picks out the part of an OSC address that a module takes. Each parser splits its text at "/"
 * with partFrom and builds the typed value. Each formatter writes the text that its parser reads
 * back, and the control-key pair shares one table of kind words. routedControlAddress returns a
 * view into its argument, so the result is usable only while the caller's text stays alive.
 */
#include "ControlAddress.h"

#include <array>
#include <cctype>
#include <charconv>

namespace {

// The one table that both parseControlKey and formatControlKey walk. A kind with no row here is
// never parsed, and it is formatted as its bare name.
constexpr std::array<std::pair<ControlKey::Kind, std::string_view>, 3> kControlKinds{{
    {ControlKey::Kind::toggle, "toggle"},
    {ControlKey::Kind::slider, "slider"},
    {ControlKey::Kind::button, "button"},
}};

constexpr std::string_view kGlobal = "global";

// The part of text from start up to the next "/" or the end.
std::string_view partFrom(std::string_view text, std::size_t start) {
    std::size_t slash = text.find('/', start);
    // With no later "/", npos is passed as the length and substr takes the rest:
    // partFrom("point/3/y", 6) gives "3", and partFrom("point/3/y", 8) gives "y".
    return text.substr(start, slash == std::string_view::npos ? slash : slash - start);
}

// The point number that leads a part: its leading decimal digits, 0 when it
// starts with none, -1 for a negative number or one that does not fit an int.
int leadingPointNumber(std::string_view part) {
    // Examples: "12abc" gives 12, "x" and "" give 0, "-4" gives -1, and "-" alone gives 0 because
    // no digit follows it.
    std::size_t digits = 0;
    while (digits < part.size() && part[digits] >= '0' && part[digits] <= '9')
        ++digits;
    if (digits == 0)
        return part.size() > 1 && part[0] == '-' &&
                       std::isdigit(static_cast<unsigned char>(part[1]))
                   ? -1
                   : 0;
    int n = 0;
    // Only the counted digits are handed to from_chars. A run too long for an int reports
    // result_out_of_range and is turned into -1.
    auto [end, error] = std::from_chars(part.data(), part.data() + digits, n);
    // So many digits name no point; they must not wrap round to one.
    return error == std::errc() ? n : -1;
}

}  // namespace

std::optional<ControlKey> parseControlKey(std::string_view text) {
    std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    // The word must equal the whole text before the first "/". The name keeps any later "/":
    // "slider/a/b" gives slider with the name "a/b".
    for (const auto& [kind, word] : kControlKinds)
        if (text.substr(0, slash) == word)
            return ControlKey{kind, std::string(text.substr(slash + 1))};
    return std::nullopt;
}

std::string formatControlKey(const ControlKey& key) {
    for (const auto& [kind, word] : kControlKinds)
        if (kind == key.kind) return std::string(word) + "/" + key.name;
    return key.name;
}

SourceKey SourceKey::of(int channel, int control) {
    // SourceKey::of(1, 7) gives {"1", "7"}, the same parts that parseSourceKey("1/7") gives.
    return {std::to_string(channel), std::to_string(control)};
}

std::optional<SourceKey> parseSourceKey(std::string_view text) {
    std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    // The control part stops at a second "/": "1/7/x" gives {"1", "7"}, and "1/" gives {"1", ""}.
    return SourceKey{std::string(text.substr(0, slash)), std::string(partFrom(text, slash + 1))};
}

std::string formatSourceKey(const SourceKey& key) {
    return key.channel + "/" + key.control;
}

std::string sourceLabel(const SourceKey& key) {
    return "ch" + key.channel + "/cc" + key.control;
}

std::string mappingNote(const SourceKey& key) {
    return "(" + sourceLabel(key) + ")";
}

std::optional<ControlAddress> parseControlAddress(std::string_view text) {
    // The first three parts; a missing one stays unset.
    std::array<std::string_view, 3> parts;
    std::size_t count = 0;
    // The loop collects at most three parts, and count is the number seen. "point/3/y/z" gives
    // count 3, "active" gives count 1, and an empty text gives count 1 with an empty head.
    for (std::size_t start = 0; count < parts.size();) {
        parts[count++] = partFrom(text, start);
        std::size_t slash = text.find('/', start);
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    const std::string_view head = parts[0];
    if (head == "active") return ControlAddress::active();
    if (head == "radius") return ControlAddress::radius();
    if (head == "control" && count >= 2) return ControlAddress::control(std::string(parts[1]));
    if (head == "transport" && count >= 2) return ControlAddress::transport(std::string(parts[1]));
    if (head == "trigger" && count >= 2) return ControlAddress::trigger(std::string(parts[1]));
    if (head == "glide" && count >= 2) return ControlAddress::glide(std::string(parts[1]));
    // A parameter's key holds a "/" of its own: all that follows is its.
    if (head == "lock" && count >= 2) return ControlAddress::lock(std::string(text.substr(5)));
    // A point needs its number and its axis, so "point/3" is refused.
    if (head == "point" && count >= 3) {
        const int n = leadingPointNumber(parts[1]);
        if (n < 0) return std::nullopt;
        return ControlAddress::pointAxis(n, std::string(parts[2]));
    }
    return std::nullopt;
}

std::string formatControlAddress(const ControlAddress& address) {
    switch (address.kind) {
        case ControlAddress::Kind::active:
            return "active";
        case ControlAddress::Kind::radius:
            return "radius";
        case ControlAddress::Kind::control:
            return "control/" + address.name;
        case ControlAddress::Kind::transport:
            return "transport/" + address.name;
        case ControlAddress::Kind::trigger:
            return "trigger/" + address.name;
        case ControlAddress::Kind::glide:
            return "glide/" + address.name;
        case ControlAddress::Kind::lock:
            return "lock/" + address.name;
        case ControlAddress::Kind::point:
            // A point breaks out of the switch so that each kind keeps a case, and it is formatted
            // below, as in "point/3/y".
            break;
    }
    return "point/" + std::to_string(address.point) + "/" + address.name;
}

std::string formatGlobalAddress(const ControlAddress& address) {
    return "/" + std::string(kGlobal) + "/" + formatControlAddress(address);
}

std::optional<std::string_view> routedControlAddress(std::string_view oscAddress,
                                                     std::string_view nodeName) {
    // The first character is dropped whatever it is. An empty address stays empty and then matches
    // neither head.
    std::string_view rest = oscAddress.substr(oscAddress.empty() ? 0 : 1);
    const std::size_t firstSlash = rest.find('/');
    const std::string_view first = partFrom(rest, 0);
    bool delivered = false;
    std::string_view address = rest;
    if (first == kGlobal) {
        delivered = true;
        // "/global/control/x" gives "control/x". "/global" alone keeps "global", because its size
        // equals kGlobal's.
        if (address.size() > kGlobal.size()) address.remove_prefix(kGlobal.size() + 1);
    }
    // The first two parts are the node name: "/interpolate/1/...".
    if (firstSlash != std::string_view::npos) {
        const std::string_view second = partFrom(rest, firstSlash + 1);
        // The node name is compared part by part, with no new string. Node "interpolate/1" against
        // "/interpolate/1/active" gives 11 + 1 + 1 = 13 characters, which matches, and the address
        // becomes "active". The size test comes first so that nodeName[first.size()] is in range.
        if (first.size() + 1 + second.size() == nodeName.size() && nodeName.starts_with(first) &&
            nodeName[first.size()] == '/' && nodeName.substr(first.size() + 1) == second) {
            delivered = true;
            if (address.size() > nodeName.size()) address.remove_prefix(nodeName.size() + 1);
        }
    }
    // An address under neither head is not for this module.
    if (!delivered) return std::nullopt;
    return address;
}
