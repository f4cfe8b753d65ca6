/*
 * Turns a value's key into the address an OSC output sends it under, and converts the address form
 * to and from the name a set file stores. The full form copies the key behind "/"; the compatible
 * form is built from the key's second and third "/"-parts.
 */
#include "OscAddress.h"

namespace {

// The characters that the full form replaces with "_".
bool reservedInAddress(char c) {
    switch (c) {
        case ' ':
        case '#':
        case '*':
        case ',':
        case '?':
        case '[':
        case ']':
        case '{':
        case '}':
            return true;
        default:
            return false;
    }
}

// The key's "/"-part of that index; empty when it has fewer parts.
std::string_view part(std::string_view key, std::size_t index) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < index; ++i) {
        std::size_t slash = key.find('/', start);
        if (slash == std::string_view::npos) return {};
        start = slash + 1;
    }
    // For the last part, find gives npos and substr runs to the end: "a/b/c" with index 2 starts
    // at 4 and yields "c".
    return key.substr(start, key.find('/', start) - start);
}

}  // namespace

std::string_view oscAddressFormName(OscAddressForm form) {
    // Every form other than full gets the name "compatible".
    return form == OscAddressForm::full ? "full" : "compatible";
}

std::optional<OscAddressForm> parseOscAddressForm(std::string_view name) {
    if (name == "full") return OscAddressForm::full;
    if (name == "compatible") return OscAddressForm::compatible;
    return std::nullopt;
}

void formatOscAddress(OscAddressForm form, std::string_view key, std::string& out) {
    if (form == OscAddressForm::full) {
        out.assign(1, '/');
        for (char c : key)
            out += reservedInAddress(c) ? '_' : c;
        return;
    }
    // A missing part appends nothing, so the key "x" gives "channel/control".
    out.assign("channel");
    out.append(part(key, 1));
    out.append("/control");
    out.append(part(key, 2));
}

std::string formatOscAddress(OscAddressForm form, std::string_view key) {
    std::string out;
    formatOscAddress(form, key, out);
    return out;
}
