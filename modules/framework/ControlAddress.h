#pragma once
// The typed forms of the texts that name a page's controls. Pages, MIDI
// mappings, set files and the routing hold them as text; this is that text
// taken apart once, and the one place that knows the forms.
//
// A control key names an item of a page's main panel (the key of a MIDI
// mapping, the item picked while learning):
//   "toggle/", "slider/" or "button/" and the item's name   "slider/Radius"
// The name is all that follows the first "/" and may itself hold "/".
//
// A source key names a MIDI source (the value of a MIDI mapping, a learned
// parameter's key): the channel, "/" and the controller, "1/7". As stored,
// its parts are text: what lies before the first "/" and what lies between
// it and the next; anything after a second "/" is dropped.
//
// A control address is what a page's setControl takes, the routing's head
// cut off:
//   "active"                   the page's on switch
//   "control/" and an axis     a map's cursor or first control, a
//                              generator's position ("control/x")
//   "point/N/" and an axis     point N of a map ("point/3/y")
//   "transport/" and an action a recorder's transport ("transport/play",
//                              "transport/speed")
//   "radius"                   the Concatenate page's radius
//   "trigger/" and a setting   the Concatenate page's trigger settings
//                              ("trigger/period")
//   "glide/" and a setting     a map page's glide ("glide/time",
//                              "glide/curve")
//   "lock/" and a parameter    whether an Interpolate parameter is locked
//                              ("lock/1/7": the rest is the source key)
// Pages read an address by its leading parts and pass over what follows
// ("active/x" is "active", "control/x/" is "control/x"); an axis, action
// or setting is kept as written, so that each page decides what a "z" does. A point
// number is the leading decimal digits of its part, none reading as point 0
// ("point//x" is point 0); a negative number or one too long for an int
// names no point and the address is refused.
//
// On the graph, a control address travels as an OSC address under one of
// two heads: "/global/" (every module it reaches) or "/", the node name and
// "/" (that module only).

#include <optional>
#include <string>
#include <string_view>

struct ControlKey {
    enum class Kind { toggle, slider, button };

    Kind kind = Kind::toggle;
    std::string name;

    static ControlKey toggle(std::string name) { return {Kind::toggle, std::move(name)}; }
    static ControlKey slider(std::string name) { return {Kind::slider, std::move(name)}; }
    static ControlKey button(std::string name) { return {Kind::button, std::move(name)}; }

    bool operator==(const ControlKey&) const = default;
};

// The key a control key text stands for; nothing for an unknown kind or a
// text without "/".
std::optional<ControlKey> parseControlKey(std::string_view text);
// The text of a key; parseControlKey gives the key back.
std::string formatControlKey(const ControlKey& key);

struct SourceKey {
    std::string channel;
    std::string control;

    static SourceKey of(int channel, int control);

    bool operator==(const SourceKey&) const = default;
};

// The key a source key text stands for; nothing for a text without "/".
std::optional<SourceKey> parseSourceKey(std::string_view text);
// The text of a key: channel, "/" and control.
std::string formatSourceKey(const SourceKey& key);
// How a page labels a source: "ch1/cc7".
std::string sourceLabel(const SourceKey& key);
// The note a control mapped to a source shows after its label, however the
// mapping came (learned, loaded, undone): "(ch1/cc7)".
std::string mappingNote(const SourceKey& key);

struct ControlAddress {
    enum class Kind { active, control, point, transport, radius, trigger, glide, lock };

    Kind kind = Kind::active;
    // control and point: the axis; transport: the action; trigger and glide:
    // the setting; lock: the parameter
    std::string name;
    int point = 0;  // point: its number, 0 or more

    static ControlAddress active() { return {Kind::active, {}, 0}; }
    static ControlAddress control(std::string axis) { return {Kind::control, std::move(axis), 0}; }
    static ControlAddress pointAxis(int point, std::string axis) {
        return {Kind::point, std::move(axis), point};
    }
    static ControlAddress transport(std::string action) {
        return {Kind::transport, std::move(action), 0};
    }
    static ControlAddress radius() { return {Kind::radius, {}, 0}; }
    static ControlAddress trigger(std::string setting) {
        return {Kind::trigger, std::move(setting), 0};
    }
    static ControlAddress glide(std::string setting) {
        return {Kind::glide, std::move(setting), 0};
    }
    static ControlAddress lock(std::string parameter) {
        return {Kind::lock, std::move(parameter), 0};
    }

    bool operator==(const ControlAddress&) const = default;
};

// The address a text stands for as the pages read it (see above); nothing
// for an unknown head, missing parts or a point number that names no point.
std::optional<ControlAddress> parseControlAddress(std::string_view text);
// The text of an address; parseControlAddress gives the address back.
std::string formatControlAddress(const ControlAddress& address);
// The address under the head that reaches every module: "/global/control/x".
std::string formatGlobalAddress(const ControlAddress& address);

// What of an OSC address a module of the node name takes as its control
// address: the rest after "/global/", or after "/", the node name and "/";
// nothing when the address is for neither. The first character is passed
// over whatever it is; a head with nothing after it ("/global") gives the
// address without its first character. No allocation: the per-frame
// routing calls this for every address and module.
std::optional<std::string_view> routedControlAddress(std::string_view oscAddress,
                                                     std::string_view nodeName);
