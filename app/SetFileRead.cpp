/*
 * Implements the checked set-file reads. member finds a key or falls back to one static null, and
 * each read tests the JSON type before converting, so the output changes only on success.
 * readPosition and readInt go through readNumber, which means they accept booleans as 1 or 0
 * before applying their range checks.
 */
#include "SetFileRead.h"

#include <cmath>
#include <limits>

namespace setfile {

const ofJson& member(const ofJson& object, const char* key) {
    // Static, so the returned reference stays valid; a missing key reads as null, which fails
    // every type test below.
    static const ofJson missing;
    auto it = object.find(key);
    return it == object.end() ? missing : *it;
}

bool readString(const ofJson& object, const char* key, std::string& out) {
    const ofJson& v = member(object, key);
    if (!v.is_string()) return false;
    out = v.get<std::string>();
    return true;
}

bool readBool(const ofJson& object, const char* key, bool& out) {
    const ofJson& v = member(object, key);
    if (!v.is_boolean()) return false;
    out = v.get<bool>();
    return true;
}

bool readNumber(const ofJson& object, const char* key, double& out) {
    const ofJson& v = member(object, key);
    if (v.is_boolean()) {
        out = v.get<bool>() ? 1.0 : 0.0;
        return true;
    }
    if (!v.is_number()) return false;
    out = v.get<double>();
    return true;
}

bool readPosition(const ofJson& object, const char* key, float& out) {
    double d = 0;
    // Written as a negated <= so that NaN, for which every comparison is false, is refused along
    // with infinities.
    if (!readNumber(object, key, d) || !(std::abs(d) <= double(std::numeric_limits<float>::max())))
        return false;
    out = float(d);
    return true;
}

bool readInt(const ofJson& object, const char* key, int& out) {
    double d = 0;
    // The bounds lie one past the int range, so truncation toward zero stays inside it:
    // -2147483648.9 gives -2147483648, 2147483647.5 gives 2147483647, and 2147483648.0 and NaN
    // fail.
    if (!readNumber(object, key, d) || !(d > -2147483649.0 && d < 2147483648.0)) return false;
    out = int(d);
    return true;
}

}  // namespace setfile
