#pragma once
// Checked reads of the page data a set file holds for a page. Each read
// answers false for a value of the wrong kind, or out of range, and leaves
// its output as it was; a page's reader refuses its whole data on the first
// false, so that a malformed file loads nothing half-way.

#include <string>
#include <vector>

#include "ofJson.h"
#include "ofJsonTable.h"

namespace pagedata {

// The value of an object's key, or null where the object has no such key.
const ofJson* member(const ofJson& object, const char* key);

// A JSON number that a float holds; a larger one is refused rather than
// turned into an infinity that would travel on to OSC and MIDI. A missing
// value (no pointer) is refused as well.
bool readFloat(const ofJson* value, float& out);

// The number at an object's key, read as above.
bool readFloat(const ofJson& object, const char* key, float& out);
// A table's cell read as above (a null cell is a missing member).
bool readFloat(const ofJsonTable::Cell* value, float& out);

// An array of strings; anything else in it refuses the whole array.
bool readStrings(const ofJson& value, std::vector<std::string>& out);

// A flag the data may leave out: absent, it leaves both outputs as they
// were; present, it must be a boolean, and `present` becomes true.
bool readOptionalBool(const ofJson& object, const char* key, bool& present, bool& out);

// The two feature names a map's axes show, as a page saves them under
// "selected": exactly two strings.
bool readAxes(const ofJson& value, std::string& xFeature, std::string& yFeature);

// The feature names a page's data may list under "features", which bring
// the axes under "selected" with them: absent, every output stays as it
// was; present, "features" must be an array of strings and "selected" as
// readAxes takes it, and `present` becomes true.
bool readFeaturesWithAxes(const ofJson& object, bool& present, std::vector<std::string>& features,
                          std::string& xFeature, std::string& yFeature);

}  // namespace pagedata
