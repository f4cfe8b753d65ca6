#include <cmath>

#include "FuzzEntries.h"
#include "GesturePage.h"
#include "ofJson.h"

void fuzzGesturePageData(const std::uint8_t* data, std::size_t size) {
    ofJson json = ofJson::parse(data, data + size, nullptr, false);
    if (json.is_discarded()) return;
    GesturePageData out;
    if (!readGesturePageData(json, out)) return;
    // Data that is taken is whole: every sample has a finite place, time and
    // time step, and what is written again reads back to the same.
    for (const GesturePageData::Entry& entry : out.gestures) {
        const Gesture& gesture = entry.gesture;
        if (int(gesture.polyline().size()) != gesture.size()) __builtin_trap();
        for (int i = 0; i < gesture.size(); ++i) {
            const Point& p = gesture.sample(i);
            if (!std::isfinite(p.position.x) || !std::isfinite(p.position.y) ||
                !std::isfinite(p.getParameter("t")) || !std::isfinite(p.getParameter("dt")) ||
                p.parameters.size() != 2)
                __builtin_trap();
        }
        const ofJson written = gesture.saveJson();
        Gesture again;
        if (!Gesture::readJson(written, again) || again.saveJson() != written) __builtin_trap();
    }
}
