/*
 * Reads and writes the data of the concatenate page: whole page data (radius, max units, address,
 * trigger settings, MIDI) and analysis results (features, axes, units) share readCbcsPageData.
 * Parsing fills a local CbcsPageData and copies it to the caller only when everything reads, and
 * takeUnits then moves its units into the CBCS map. On the way out, unitJson and unitsText turn
 * units into JSON objects or text, and jsonNumber gives every float as the double of its shortest
 * decimal text. fileListJson and applyExportResult are the two halves of the single-file export:
 * the distinct names go out, and per-name offsets come back into "single-file-position".
 */
#include "CBCSPageData.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <set>

#include "Page.h"
#include "PageDataRead.h"
#include "ofJsonText.h"
#include "ofLog.h"

using namespace pagedata;

namespace {

// The numbers a unit object holds beside its name and place: its places in
// the sound files and its features, sorted and each named once, so that a
// unit's feature map is built in order (every insertion at its end).
std::vector<std::string> unitNumberKeys(const std::vector<std::string>& features) {
    std::vector<std::string> keys = features;
    keys.push_back("position");
    keys.push_back("single-file-position");
    // Sorting lets readUnit insert each key at the end of the features; unique drops a feature
    // also named "position" or "single-file-position", so each key is read only once.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

// A unit object's members, from a document's object.
struct UnitObject {
    // Holds references only, so the document and the key list must outlive it; number(k) looks up
    // the member named keys[k].
    const ofJson& element;
    const std::vector<std::string>& keys;

    bool isObject() const { return element.is_object(); }
    bool name(std::string& out) const {
        const ofJson* name = member(element, "name");
        if (!name || !name->is_string()) return false;
        out = name->get<std::string>();
        return true;
    }
    const ofJson* number(std::size_t key) const { return member(element, keys[key].c_str()); }
    const ofJson* x() const { return member(element, "x"); }
    const ofJson* y() const { return member(element, "y"); }
};

// The same from a row of a table, its columns looked up once.
struct UnitRow {
    ofJsonTable& table;
    std::size_t row;
    int nameColumn, xColumn, yColumn;
    const std::vector<int>& numberColumns;

    // A table row has no JSON type of its own, so it always counts as an object; a missing column
    // shows up as a null cell from number, x or y instead.
    bool isObject() const { return true; }
    bool name(std::string& out) const {
        const ofJsonTable::Cell* name = table.cell(nameColumn, row);
        if (!name || name->kind != ofJsonTable::Cell::Kind::string) return false;
        // Only a cell of string kind gives a name; any other kind refuses the unit.
        out = std::move(table.text(*name));
        return true;
    }
    const ofJsonTable::Cell* number(std::size_t key) const {
        return table.cell(numberColumns[key], row);
    }
    const ofJsonTable::Cell* x() const { return table.cell(xColumn, row); }
    const ofJsonTable::Cell* y() const { return table.cell(yColumn, row); }
};

// Shared by the object and table paths, which differ only in how they look up members. It fails on
// a non-object, a missing or non-string name, or any key in keys that does not read as a number.
template <class Unit>
bool readUnit(const Unit& element, const std::vector<std::string>& keys, Point& unit,
              bool& placed) {
    if (!element.isObject()) return false;
    if (!element.name(unit.name)) return false;
    float v = 0;
    unit.features.reserve(keys.size());
    for (std::size_t k = 0; k < keys.size(); ++k) {
        if (!readFloat(element.number(k), v)) return false;
        unit.features.emplace_hint(unit.features.end(), keys[k], v);
    }
    const auto* x = element.x();
    const auto* y = element.y();
    // Either coordinate present marks the unit as placed, and then both must read: a unit with
    // only "x" is refused rather than half placed.
    placed = x || y;
    if (!placed) return true;
    glm::vec2 p;
    if (!readFloat(x, p.x) || !readFloat(y, p.y)) return false;
    unit.setPosition(p);
    return true;
}

// The trigger keys of page data into out (which holds the defaults); false
// when one has the wrong form.
bool readTriggerSettings(const ofJson& json, TriggerSettings& out) {
    // Works on a copy, so out keeps its defaults if a later key fails.
    TriggerSettings read = out;
    if (const ofJson* mode = member(json, "trigger mode")) {
        if (!mode->is_string()) return false;
        const std::optional<TriggerMode> parsed = parseTriggerMode(mode->get<std::string>());
        if (!parsed) return false;
        read.mode = *parsed;
    }
    float v = 0;
    // Numbers past an int's range are kept to the range before the cut.
    if (const ofJson* period = member(json, "period")) {
        if (!readFloat(period, v)) return false;
        // Example: a period of 1e12 is first clamped to kTriggerMaxPeriod, so the int conversion
        // never sees a value past the int range.
        read.periodMs = int(std::clamp(v, float(kTriggerMinPeriod), float(kTriggerMaxPeriod)));
    }
    if (const ofJson* chance = member(json, "chance")) {
        if (!readFloat(chance, v)) return false;
        read.chance = v;
    }
    if (const ofJson* noRepeat = member(json, "no repeat")) {
        if (!readFloat(noRepeat, v)) return false;
        read.noRepeat = int(std::clamp(v, 0.0f, float(kTriggerMaxNoRepeat)));
    }
    bool present = false;
    if (!readOptionalBool(json, "farthest first", present, read.farthestFirst)) return false;
    // keptInRange receives both the values read and the defaults that out held before.
    out = keptInRange(read, out);
    return true;
}

// Checked before any unit is read or reserved, so an oversized corpus costs no allocation.
bool refusedForSize(std::size_t units) {
    if (units <= kCbcsMaxUnits) return false;
    ofLogWarning("CBCSPage") << "a corpus of " << units
                             << " units is refused: a page holds at most " << kCbcsMaxUnits;
    return true;
}

// Each unit read and added, the first that does not read refusing them all.
template <class UnitAt>
bool readUnits(std::size_t count, UnitAt unitAt, CbcsPageData& data) {
    data.units.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        Point unit;
        bool placed = false;
        if (!unitAt(i, unit, placed)) return false;
        // A single placed unit marks the whole set as placed, and takeUnits then does not lay the
        // set out on the axes.
        data.placed = data.placed || placed;
        data.units.push_back(std::move(unit));
    }
    return true;
}

}  // namespace

// Writes only the settings that differ from a fresh TriggerSettings, so a page with default
// trigger settings adds no trigger keys at all.
void writeTriggerSettings(const TriggerSettings& settings, ofJson& json) {
    const TriggerSettings fresh;
    if (settings.mode != fresh.mode) json["trigger mode"] = triggerModeName(settings.mode);
    if (settings.periodMs != fresh.periodMs) json["period"] = settings.periodMs;
    if (settings.chance != fresh.chance) json["chance"] = jsonNumber(settings.chance);
    if (settings.noRepeat != fresh.noRepeat) json["no repeat"] = settings.noRepeat;
    if (settings.farthestFirst != fresh.farthestFirst) json["farthest first"] = true;
}

// The table-less form: units are always read from the inline "points" array.
bool readCbcsPageData(const ofJson& json, CbcsDataKind kind, CbcsPageData& out) {
    return readCbcsPageData(json, kind, out, nullptr);
}

bool readCbcsPageData(const ofJson& json, CbcsDataKind kind, CbcsPageData& out,
                      ofJsonTables* tables) {
    if (!json.is_object()) return false;
    // Parses into a fresh local; out changes only at the end, on success.
    CbcsPageData data;
    if (!readOptionalBool(json, "active", data.hasActive, data.active)) return false;
    if (kind == CbcsDataKind::PageData) {
        // Page data must carry a radius; an analysis result skips this block and never sets
        // hasRadius.
        if (!readFloat(member(json, "radius"), data.radius)) return false;
        data.hasRadius = true;
        if (const ofJson* units = member(json, "max units")) {
            float count = 0;
            if (!readFloat(units, count)) return false;
            // As the slider keeps it: within its range, a whole number.
            data.maxUnits =
                int(std::clamp(count, float(kCbcsMinMaxUnits), float(kCbcsMaxMaxUnits)));
        }
        if (const ofJson* address = member(json, "address")) {
            if (!address->is_string()) return false;
            data.address = address->get<std::string>();
        }
        if (!readTriggerSettings(json, data.trigger)) return false;
        // MIDI mappings are only checked here; loading them happens elsewhere.
        if (!Page::midiLoadable(json)) return false;
    }
    if (const ofJson* features = member(json, "features")) {
        if (!readStrings(*features, data.features)) return false;
        // These names would clash with a unit object's own keys, so a feature list containing one
        // is refused.
        for (const std::string& f : data.features)
            if (f == "name" || f == "x" || f == "y") return false;
    }
    if (const ofJson* selected = member(json, "selected")) {
        if (!readAxes(*selected, data.xFeature, data.yFeature)) return false;
        data.hasSelected = true;
    }
    if (const ofJson* points = member(json, "points")) {
        if (!points->is_array()) return false;
        const std::vector<std::string> keys = unitNumberKeys(data.features);
        // The table path needs a table stored under exactly "/points"; otherwise units come from
        // the inline array.
        auto table = tables ? tables->find("/points") : ofJsonTables::iterator();
        if (tables && table != tables->end()) {
            // Read beside the data, which holds an empty array in its place.
            ofJsonTable& rows = table->second;
            if (refusedForSize(rows.rows())) return false;
            std::vector<int> numberColumns;
            // rows.column is called once per key here, not once per row; readUnit treats whatever
            // cell each lookup yields like a JSON member.
            for (const std::string& key : keys)
                numberColumns.push_back(rows.column(key));
            const int nameColumn = rows.column("name");
            const int xColumn = rows.column("x"), yColumn = rows.column("y");
            if (!readUnits(
                    rows.rows(),
                    [&](std::size_t i, Point& unit, bool& placed) {
                        return readUnit(
                            UnitRow{rows, i, nameColumn, xColumn, yColumn, numberColumns}, keys,
                            unit, placed);
                    },
                    data))
                return false;
        } else {
            // The inline path checks the array's own size, just as the table path checks its row
            // count.
            if (refusedForSize(points->size())) return false;
            if (!readUnits(
                    points->size(),
                    [&](std::size_t i, Point& unit, bool& placed) {
                        return readUnit(UnitObject{(*points)[i], keys}, keys, unit, placed);
                    },
                    data))
                return false;
        }
    }
    // Without a place of their own the units need the axes to stand on.
    if (!data.placed && !data.units.empty() && !data.hasSelected) return false;
    // The move leaves data empty; it is a local and is discarded.
    out = std::move(data);
    return true;
}

void placeUnits(CBCS& map, const CbcsPageData& data) {
    // Copies the units, because takeUnits moves them out of the data it is given.
    CbcsPageData copy = data;
    takeUnits(map, copy);
}

void takeUnits(CBCS& map, CbcsPageData& data) {
    // Clearing comes first, so the map holds only the new corpus and feature names.
    map.clear();
    map.setFeatureNames(data.features);
    map.reserveUnits(data.units.size());
    for (Point& unit : data.units)
        map.addUnit(std::move(unit));
    data.units.clear();
    // Unplaced units get their places from the selected axes. Placed units, or a set with no axes
    // (which validation allows only when there are no units), are rebuilt as they stand.
    if (!data.placed && data.hasSelected)
        map.setAxes(data.xFeature, data.yFeature);
    else
        map.rebuild();
}

AnalysisTaken takeAnalysisResult(CBCS& map, const ofJson& result) {
    // Only a top-level "error" member empties the map; a refused result leaves the map as it was.
    if (result.is_object() && result.contains("error")) {
        map.clear();
        return AnalysisTaken::Emptied;
    }
    CbcsPageData data;
    if (!readCbcsPageData(result, CbcsDataKind::AnalysisResult, data))
        return AnalysisTaken::Refused;
    takeUnits(map, data);
    return AnalysisTaken::Replaced;
}

ofJson unitJson(const Point& unit, const std::vector<std::string>& features) {
    // The features come first, so "position" and "single-file-position" are then written from the
    // unit; name, x and y cannot be features of data that was read.
    ofJson json = ofJson::object();
    for (const std::string& feature : features)
        json[feature] = jsonNumber(unit.getFeature(feature));
    json["name"] = unit.getName();
    json["position"] = jsonNumber(unit.getFeature("position"));
    json["single-file-position"] = jsonNumber(unit.getFeature("single-file-position"));
    json["x"] = jsonNumber(unit.getPosition().x);
    json["y"] = jsonNumber(unit.getPosition().y);
    return json;
}

std::string unitsText(const std::vector<Point>& units, const std::vector<std::string>& features) {
    // A unit object's keys, as unitJson sets them: the features, then the
    // five of every unit, which take the place of a feature of their name
    // ("position" and "single-file-position" are features' values too).
    // Its object lists them in name order, each once.
    enum class Source { feature, name, x, y };
    // The std::map sorts the keys and lets a fixed key overwrite a feature of the same name.
    // Example: with features {"pitch"} the order is name, pitch, position, single-file-position,
    // x, y.
    std::map<std::string, Source> sources;
    for (const std::string& feature : features)
        sources[feature] = Source::feature;
    sources["name"] = Source::name;
    sources["position"] = Source::feature;
    sources["single-file-position"] = Source::feature;
    sources["x"] = Source::x;
    sources["y"] = Source::y;
    struct Key {
        std::string name;
        std::string text;  // "name": with its quotes and the colon
        Source source;
    };
    // The quoted key and its colon are built once per key, not once per unit.
    std::vector<Key> keys;
    for (const auto& [name, source] : sources) {
        std::string text;
        ofJsonAppendString(text, name);
        text += ':';
        keys.push_back({name, std::move(text), source});
    }
    // Numbers go through jsonNumber as well, so they match the values unitJson would store.
    auto number = [](std::string& out, float value) {
        ofJsonAppendNumber(out, jsonNumber(value).get<double>());
    };
    std::string out = "[";
    for (const Point& unit : units) {
        // After "[" alone the size is 1, so only the second and later units get a leading comma;
        // no units gives "[]".
        if (out.size() > 1) out += ',';
        out += '{';
        bool first = true;
        for (const Key& key : keys) {
            if (!first) out += ',';
            first = false;
            out += key.text;
            switch (key.source) {
                case Source::feature:
                    number(out, unit.getFeature(key.name));
                    break;
                case Source::name:
                    ofJsonAppendString(out, unit.getName());
                    break;
                case Source::x:
                    number(out, unit.getPosition().x);
                    break;
                case Source::y:
                    number(out, unit.getPosition().y);
                    break;
            }
        }
        out += '}';
    }
    out += ']';
    return out;
}

// Null, not an empty list, when there are no units; names appear in the order they are first met.
ofJson fileListJson(const CBCS& map) {
    if (map.points.empty()) return nullptr;
    ofJson files = ofJson::array();
    std::set<std::string> seen;
    for (const Point& unit : map.points)
        if (seen.insert(unit.getName()).second) files.push_back(unit.getName());
    return {{"files", files}};
}

// The result must be an object whose "files" object maps a unit name to an offset; anything else
// changes nothing and returns 0.
int applyExportResult(CBCS& map, const ofJson& result) {
    if (!result.is_object()) return 0;
    const ofJson* files = member(result, "files");
    if (!files || !files->is_object()) return 0;
    int changed = 0;
    for (Point& unit : map.points) {
        const ofJson* offset = member(*files, unit.getName().c_str());
        // Units without a "single-file-position" feature are skipped, so the export never adds the
        // feature to a unit.
        if (!offset || !offset->is_number() || !unit.hasFeature("single-file-position")) continue;
        const double whole = std::trunc(offset->get<double>());
        // An offset the int range cannot hold is no offset in a sound file.
        if (!(std::fabs(whole) <= double(std::numeric_limits<int>::max()))) continue;
        // Example: a unit at position 1200 with offset 44100.7 gets 1200 + 44100 = 45300,
        // truncated toward zero.
        const double value = std::trunc(double(unit.getFeature("position")) + whole);
        unit.setFeature("single-file-position", float(value));
        ++changed;
    }
    return changed;
}

// Keeps the directory and cuts the name at its first dot. Example: "/tmp/my.list.txt" becomes
// "/tmp/my.cbcs", and "/tmp/set" becomes "/tmp/set.cbcs".
std::string fileListPath(const std::string& chosen) {
    const std::size_t slash = chosen.find_last_of("\\/");
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::string name = chosen.substr(nameStart);
    const std::size_t dot = name.find('.');
    if (dot != std::string::npos) name.erase(dot);
    return chosen.substr(0, nameStart) + name + ".cbcs";
}

namespace {

// The double nearest the decimal text of a float (its shortest form, as
// std::to_chars writes it: "-0.07919", "1e-05", "3.4028235e+38"). Most such
// texts are a whole number of at most 15 digits times a power of ten within
// 10^22 either way; both are exact doubles, so one multiplication or
// division rounds once, to the nearest double, which is what reading the
// text gives. Others are read as text.
double nearestDouble(const char* text, const char* end) {
    // Exact doubles up to 10^22, the bound that the check below keeps the exponent within.
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* p = text;
    const bool negative = *p == '-';
    if (negative) ++p;
    std::uint64_t digits = 0;
    int count = 0, exponent = 0;
    bool fraction = false;
    // Counts every digit, leading zeros included. Example: "-0.07919" gives digits 7919, count 6
    // and exponent -5, since five digits follow the point.
    for (; p != end && *p != 'e'; ++p) {
        if (*p == '.') {
            fraction = true;
            continue;
        }
        // With at most 15 digits (enforced below) the value stays below 2^53, so double(digits) is
        // exact.
        digits = digits * 10 + std::uint64_t(*p - '0');
        ++count;
        if (fraction) --exponent;
    }
    // Only an 'e' stops the loop early, so anything left is the exponent, with an optional sign.
    if (p != end) {
        ++p;
        const bool below = *p == '-';
        if (*p == '-' || *p == '+') ++p;
        int e = 0;
        for (; p != end; ++p)
            e = e * 10 + (*p - '0');
        exponent += below ? -e : e;
    }
    // Example: "3.4028235e+38" has exponent -7 + 38 = 31, past 22, so std::from_chars reads it
    // instead.
    if (count > 15 || exponent < -22 || exponent > 22) {
        double d = 0;
        std::from_chars(text, end, d);
        return d;
    }
    double d = double(digits);
    d = exponent < 0 ? d / kPowers[-exponent] : d * kPowers[exponent];
    return negative ? -d : d;
}

}  // namespace

// Gives the double whose shortest text is the float's shortest text. Example: 0.1f is
// 0.100000001490116... as a double, but it yields the double nearest 0.1.
ofJson jsonNumber(float value) {
    // Infinities and NaN have no such decimal text and pass through as they are.
    if (!std::isfinite(value)) return double(value);
    char text[32];
    auto [end, error] = std::to_chars(text, text + sizeof text, value);
    if (error != std::errc()) return double(value);
    return nearestDouble(text, end);
}
