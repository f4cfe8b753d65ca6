#pragma once
// The address a single value leaves an OSC output under. A value's key is
// a module's node name, "/" and the value's name ("interpolate/1/1/7"), or
// a MIDI input's cleaned port name, "/", the channel and "/" and the control
// number ("KeysUSB1/1/7"). An output gives it one of two forms:
//
//   full        "/" and the key, with each character that an OSC address
//               reserves (" ", "#", "*", ",", "?", "[", "]", "{", "}")
//               made "_": "/interpolate/1/1/7", "/KeysUSB1/1/7"
//   compatible  "channel", the key's second "/"-part, "/control" and its
//               third part: "channel1/control1", "channel1/control7". Not
//               an OSC address (no leading "/"), and module values collide
//               in it; kept because sets stored before the full form send
//               it and their receivers expect it.
//
// Outputs made from the menu take the full form; an output of a set file
// takes the form its entry names, compatible when it names none.
// Multi-values and strings keep their own addresses in both forms.

#include <optional>
#include <string>
#include <string_view>

enum class OscAddressForm { compatible, full };

// "compatible" or "full", as set files hold them.
std::string_view oscAddressFormName(OscAddressForm form);
std::optional<OscAddressForm> parseOscAddressForm(std::string_view name);

// out := the address of the key in that form (out keeps its storage).
void formatOscAddress(OscAddressForm form, std::string_view key, std::string& out);
std::string formatOscAddress(OscAddressForm form, std::string_view key);
