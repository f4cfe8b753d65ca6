#pragma once
// The Concatenate page's data, read and checked before any of it reaches the
// page, and what the page does with it on the map: placing a corpus, the file
// list of the single-file export and the export's result.
//
// Page data and the analysis program's corpus result share one form:
//   "active" (bool), "radius" (number), "features" (strings), "selected" (two
//   strings), "points" (unit objects), "midi" (the MIDI mappings), and
//   "error" in a failed result.
//   Page data alone may hold "max units" (number) and "address" (string);
//   each is written only when it differs from the page's default (15 and
//   "/cbcs"), and absent it means that default, so sets saved before these
//   keys load as they did. The same holds for the trigger settings (see
//   UnitTrigger.h): "trigger mode" (one of the mode names; "move"),
//   "period" (ms; 250), "chance" (percent; 50), "no repeat" (a count; 0)
//   and "farthest first" (bool; false).
//   A unit object: "name" (string), "position" and "single-file-position"
//   (numbers), a number for every listed feature, and optionally "x" and "y"
//   (numbers, its place; both or neither).
// Main thread only.

#include <string>
#include <vector>

#include "CBCS.h"
#include "UnitTrigger.h"
#include "ofJson.h"
#include "ofJsonTable.h"

// What a fresh page holds and what page data without the key means.
inline constexpr int kCbcsDefaultMaxUnits = 15;
// The most units a corpus may hold, in page data and analysis results alike:
// a corpus past it is refused whole (with a logged line), since reading and
// laying out a million units stalls the frame loop for many seconds.
inline constexpr std::size_t kCbcsMaxUnits = 200000;
inline constexpr const char* kCbcsDefaultAddress = "/cbcs";
// The "max units" slider's range.
inline constexpr int kCbcsMinMaxUnits = 1;
inline constexpr int kCbcsMaxMaxUnits = 100;

struct CbcsPageData {
    bool hasActive = false;
    bool active = false;
    bool hasRadius = false;
    float radius = 0;
    // Page data only: kept to the slider's range, cut to a whole number.
    int maxUnits = kCbcsDefaultMaxUnits;
    std::string address = kCbcsDefaultAddress;
    // Page data only: kept to the ranges (keptInRange).
    TriggerSettings trigger;
    std::vector<std::string> features;
    bool hasSelected = false;
    std::string xFeature;
    std::string yFeature;
    std::vector<Point> units;
    // Some unit carried "x" and "y": the units stand where they say (those
    // without stay at (-1, -1)) rather than at their "selected" features.
    bool placed = false;
};

// Which keys a reading needs beyond the units.
enum class CbcsDataKind {
    PageData,        // a set file's module data: "radius" required, "midi" checked
    AnalysisResult,  // the analysis program's answer: neither is read
};

// Reads json into out (callers set data holding "error" aside first). False
// when it breaks the form: not an object; "active" not a bool; "radius"
// missing (page data) or not a number; in page data, "max units" not a
// number or "address" not a string, "trigger mode" not a mode's name,
// "period", "chance" or "no repeat" not a number or "farthest first" not a
// bool; "features" not an array of strings or
// naming "name", "x" or "y" (keys a unit object uses for itself); "selected"
// not two strings, or missing while there are units and none has "x";
// "points" not an array of objects; a unit without a string "name", without
// numbers "position" and "single-file-position" or a number for a listed
// feature, or with "x" or "y" alone or not a number; a number beyond a
// float's range; in page data, a "midi" array the page cannot take.
bool readCbcsPageData(const ofJson& json, CbcsDataKind kind, CbcsPageData& out);
// The same with the units of "points" read from the table at "/points" when
// tables holds one (json then holds an empty array there), by the same
// rules; the table's strings are taken.
bool readCbcsPageData(const ofJson& json, CbcsDataKind kind, CbcsPageData& out,
                      ofJsonTables* tables);

// The corpus of the data on the map, replacing what it held: the feature
// names, the units in order, then the units where they say or at the
// "selected" features.
void placeUnits(CBCS& map, const CbcsPageData& data);
// The same, the units moved onto the map rather than copied, so that a
// corpus of 100,000 units loads without a second copy of it; data's units
// are left empty, the rest of it as it was.
void takeUnits(CBCS& map, CbcsPageData& data);

// What a finished analysis run's result did to the map.
enum class AnalysisTaken {
    Replaced,  // its units are the corpus now
    Emptied,   // it holds "error" (the run failed): the corpus is emptied
    Refused,   // malformed, or null from a result file that could not be read:
               // the corpus is kept as it was
};
// The analysis result on the map, checked whole before anything is cleared.
AnalysisTaken takeAnalysisResult(CBCS& map, const ofJson& result);

// The trigger settings' keys for page data: only those that differ from a
// fresh page's.
void writeTriggerSettings(const TriggerSettings& settings, ofJson& json);

// A unit object as the page writes it.
ofJson unitJson(const Point& unit, const std::vector<std::string>& features);
// The array of the units' objects as compact text, byte for byte what
// dumping an array of their unitJson gives, written straight.
std::string unitsText(const std::vector<Point>& units, const std::vector<std::string>& features);

// The request of the single-file export and the content of a ".cbcs" file
// list: {"files": the distinct unit names in the order of their first unit},
// or null without units.
ofJson fileListJson(const CBCS& map);

// Applies the export's result: a unit whose name "files" maps to a number (an
// offset within the int range, its fraction cut) gets "single-file-position"
// := its "position" (-1 when absent) plus that offset, cut to an integer,
// when it has that feature. Other units, and a result without a "files"
// object, change nothing. Returns how many units changed.
int applyExportResult(CBCS& map, const ofJson& result);

// Where "Export file list" writes for the path chosen in the dialog: the file
// name (after the last "\" or "/") cut before its first "." with ".cbcs"
// appended; the folder part as chosen.
std::string fileListPath(const std::string& chosen);

// A float as JSON in its shortest decimal form, so that 0.1f is written 0.1
// and reads back as the same float.
ofJson jsonNumber(float value);
