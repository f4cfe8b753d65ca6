#include <algorithm>
#include <cmath>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "CBCSPageData.h"
#include "FuzzEntries.h"
#include "ofJson.h"
#include "ofJsonTable.h"

namespace {

// Where a fault shows: a trap, which the fuzzer reports as a crash.
void check(bool ok) {
    if (!ok) __builtin_trap();
}

bool finite(const std::map<std::string, float>& values) {
    return std::all_of(values.begin(), values.end(),
                       [](const auto& entry) { return std::isfinite(entry.second); });
}

// Units, positions, index and selection agree, and the selection is the
// nearest found, at most maxUnits of them.
void checkConsistent(const CBCS& map) {
    const std::size_t count = map.points.size();
    check(map.getPositions().size() == count);
    check(map.indexedUnits() == count);
    check(int(map.getSelection().size()) <= std::max(map.getMaxUnits(), 0));
    for (int i : map.getSelection())
        check(i >= 0 && std::size_t(i) < count);
    for (const auto& match : map.getSearchResults())
        check(match.first < count);
    check(map.output.size() % 2 == 0);
    check(map.selected >= -1 && map.selected < int(count));
}

// The units' names in order, to tell whether a corpus is as it was.
std::vector<std::string> unitNames(const CBCS& map) {
    std::vector<std::string> names;
    for (const Point& unit : map.points)
        names.push_back(unit.getName());
    return names;
}

bool sameUnit(const Point& a, const Point& b) {
    return a.name == b.name && a.features == b.features && a.position == b.position &&
           a.parameters == b.parameters;
}

bool pointsAtTheRoot(std::span<const ofJsonPlace> path) {
    return path.size() == 1 && path[0].key && *path[0].key == "points";
}

}  // namespace

void fuzzCbcsPageData(const std::uint8_t* data, std::size_t size) {
    const ofJson json = ofJson::parse(data, data + size, nullptr, false);
    if (json.is_discarded()) return;

    // The bytes read with "points" in a table, as a set file reads a page's
    // units: taken exactly when the document is, to the same units.
    {
        ofJsonTables tables;
        const char* text = reinterpret_cast<const char*>(data);
        ofJsonReadResult read =
            ofParseJsonWithTables(text, text + size, {}, pointsAtTheRoot, tables);
        check(read.ok());
        CbcsPageData whole, tabled;
        const bool wholeRead = readCbcsPageData(json, CbcsDataKind::PageData, whole);
        check(readCbcsPageData(read.document, CbcsDataKind::PageData, tabled, &tables) ==
              wholeRead);
        if (wholeRead) {
            check(whole.placed == tabled.placed && whole.units.size() == tabled.units.size());
            for (std::size_t i = 0; i < whole.units.size(); ++i)
                check(sameUnit(whole.units[i], tabled.units[i]));
        }
    }

    // The bytes as a finished analysis run's result on a map that holds a
    // corpus: it is replaced only by a result that reads whole, emptied by
    // one holding "error", and otherwise kept as it was.
    {
        CBCS map;
        for (int i = 0; i < 3; ++i) {
            Point unit({0.25f * float(i + 1), 0.5f});
            unit.setName("kept" + std::to_string(i));
            map.addUnit(unit);
        }
        map.rebuild();
        const std::vector<std::string> before = unitNames(map);
        CbcsPageData read;
        const bool readable = readCbcsPageData(json, CbcsDataKind::AnalysisResult, read);
        const bool failed = json.is_object() && json.contains("error");
        switch (takeAnalysisResult(map, json)) {
            case AnalysisTaken::Replaced:
                check(!failed && readable && map.points.size() == read.units.size());
                break;
            case AnalysisTaken::Emptied:
                check(failed && map.points.empty());
                break;
            case AnalysisTaken::Refused:
                check(!failed && !readable && unitNames(map) == before);
                break;
        }
        checkConsistent(map);
    }

    for (CbcsDataKind kind : {CbcsDataKind::PageData, CbcsDataKind::AnalysisResult}) {
        CbcsPageData read;
        if (!readCbcsPageData(json, kind, read)) continue;
        // Data that is taken is whole: every unit named, with finite places and
        // a finite value for "position", "single-file-position" and every
        // listed feature.
        check(kind != CbcsDataKind::PageData || (read.hasRadius && std::isfinite(read.radius)));
        check(read.maxUnits >= kCbcsMinMaxUnits && read.maxUnits <= kCbcsMaxMaxUnits);
        const TriggerSettings& trigger = read.trigger;
        check(trigger.periodMs >= kTriggerMinPeriod && trigger.periodMs <= kTriggerMaxPeriod);
        check(trigger.chance >= 0 && trigger.chance <= 100);
        check(trigger.noRepeat >= 0 && trigger.noRepeat <= kTriggerMaxNoRepeat);
        for (const Point& unit : read.units) {
            check(std::isfinite(unit.position.x) && std::isfinite(unit.position.y));
            check(unit.hasFeature("position") && unit.hasFeature("single-file-position"));
            for (const std::string& name : read.features)
                check(unit.hasFeature(name));
            check(finite(unit.features));
        }

        // On a map (not set up: it searches but draws nothing), as the page
        // places it with its trigger, searched around a few cursors and cut
        // down.
        CBCS map;
        map.active = true;
        map.setMaxUnits(4);
        map.setRadius(0.3f);
        map.setTrigger(trigger);
        placeUnits(map, read);
        // "random" collects the whole circle in no order and plays one.
        const bool random = trigger.mode == TriggerMode::random;
        const bool farthest = trigger.farthestFirst && !random;
        check(map.points.size() == read.units.size());
        checkConsistent(map);
        for (glm::vec2 cursor : {glm::vec2(0.5f, 0.5f), glm::vec2(1, 0), glm::vec2(0.01f, 1)}) {
            map.setCursor(cursor);
            map.update();
            checkConsistent(map);
            float last = farthest ? 0.3f * 0.3f : 0;
            for (const auto& match : map.getSearchResults()) {
                check(match.second < 0.3f * 0.3f);
                if (!random) check(farthest ? match.second <= last : match.second >= last);
                last = match.second;
            }
            if (random) check(map.getSelection().size() <= 1);
        }
        map.deleteSelected();
        checkConsistent(map);
        map.normalize();
        checkConsistent(map);

        // The same bytes as the export's result, and the file list.
        applyExportResult(map, json);
        for (const Point& unit : map.points)
            check(finite(unit.features));
        const ofJson list = fileListJson(map);
        if (map.points.empty()) {
            check(list.is_null());
        } else {
            std::set<std::string> names;
            for (const ofJson& name : list.at("files"))
                check(names.insert(name.get<std::string>()).second);
        }
    }
}
