/*
 * Stores a gesture as parallel times, steps and line vertices in a shared block of samples. Copies
 * of a Gesture share the block until one of them writes; own() then gives the writer a copy of its
 * own, and data() reads an empty block when there is none. Saved JSON and tables are read into a
 * fresh gesture, which is taken over only when every sample reads. sortByTime orders the samples
 * by whole seconds.
 */
#include "Gesture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "PageDataRead.h"

using pagedata::readFloat;

std::uint64_t Gesture::nextStamp() {
    // A counter shared by the whole process: the first stamp is 1, and each call gives a new one.
    static std::uint64_t last = 0;
    return ++last;
}

const Gesture::Samples& Gesture::data() const {
    static const Samples none;
    return samples ? *samples : none;
}

Gesture::Samples& Gesture::own() {
    // More than one holder means another copy reads these samples, and writing in place would
    // change that copy too.
    if (!samples)
        samples = std::make_shared<Samples>();
    else if (samples.use_count() > 1)
        samples = std::make_shared<Samples>(*samples);
    return *samples;
}

void Gesture::addPoint(float time, Point point) {
    // The first sample's step is 0, and each later step is the time since the previous sample:
    // times 2.0 then 2.5 give steps 0 and 0.5.
    append(point.position, time, size() == 0 ? 0.0f : time - lastTime);
    lastTime = time;
}

void Gesture::append(const Point& point) {
    // A point without t or dt gives -1 for it.
    append(point.position, point.getParameter("t"), point.getParameter("dt"));
}

void Gesture::append(glm::vec2 position, float t, float dt) {
    Samples& s = own();
    s.times.push_back(t);
    s.steps.push_back(dt);
    s.line.addVertex(position.x, position.y, 0);
}

void Gesture::clear() {
    // Shared samples stay with the other copies: this one starts afresh.
    if (samples && samples.use_count() > 1) {
        samples.reset();
        return;
    }
    if (!samples) return;
    samples->times.clear();
    samples->steps.clear();
    samples->line.clear();
    samples->stamp = nextStamp();
}

glm::vec2 Gesture::position(int i) const {
    const glm::vec3& v = data().line[std::size_t(i)];
    return {v.x, v.y};
}

Point Gesture::getPoint(int i) const {
    // An index out of range gives an unplaced point at (-1, -1), with no t or dt.
    if (i < 0 || i >= size()) return Point();
    Point p(position(i));
    p.setParameter("t", time(i));
    p.setParameter("dt", step(i));
    return p;
}

std::vector<Point> Gesture::getPoints() const {
    std::vector<Point> points;
    points.reserve(std::size_t(size()));
    for (int i = 0; i < size(); ++i)
        points.push_back(getPoint(i));
    return points;
}

void Gesture::sortByTime() {
    if (size() == 0) return;
    const std::vector<float>& times = data().times;
    auto whole = [&](std::size_t i) { return std::trunc(times[i]); };
    const std::size_t n = times.size();
    bool ordered = true;
    for (std::size_t i = 1; i < n && ordered; ++i)
        ordered = whole(i - 1) <= whole(i);
    // In order and starting at 0 (a stored gesture finished again): nothing
    // changes, and shared samples stay shared.
    if (ordered && std::trunc(times.front()) == 0) return;
    Samples& s = own();
    if (!ordered) {
        // A recording taken from the clock is in order already: only data
        // stamped by hand pays for the reordering.
        std::vector<std::size_t> order(n);
        std::iota(order.begin(), order.end(), std::size_t(0));
        // The sort is stable on whole seconds, so samples within one second keep their order:
        // times 5.5, 2.1 become 2.1, 5.5, and 0.1, 3.5 after the shift. Steps move with their
        // samples and are not changed.
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return std::trunc(s.times[a]) < std::trunc(s.times[b]);
        });
        Samples sorted;
        sorted.times.reserve(n);
        sorted.steps.reserve(n);
        sorted.line.getVertices().reserve(n);
        for (std::size_t i : order) {
            sorted.times.push_back(s.times[i]);
            sorted.steps.push_back(s.steps[i]);
            sorted.line.addVertex(s.line[i]);
        }
        s = std::move(sorted);
    }
    // Times shift by the first sample's whole part, and fractions are kept: 3.2, 3.7, 4.1 become
    // 0.2, 0.7, 1.1.
    const float first = std::trunc(s.times.front());
    for (float& t : s.times)
        t -= first;
}

ofJson Gesture::saveJson() const {
    // An empty gesture saves as null, which readJson reads back as an empty gesture.
    if (size() == 0) return nullptr;
    ofJson list = ofJson::array();
    for (int i = 0; i < size(); ++i) {
        const glm::vec2 p = position(i);
        list.push_back({{"time", double(time(i))},
                        {"dtime", double(step(i))},
                        {"x", double(p.x)},
                        {"y", double(p.y)}});
    }
    return list;
}

template <class SampleAt>
bool Gesture::readSamples(std::size_t count, SampleAt sampleAt, Gesture& out) {
    Gesture read;
    if (count > 0) {
        Samples& s = read.own();
        s.times.reserve(count);
        s.steps.reserve(count);
        s.line.getVertices().reserve(count);
    }
    for (std::size_t i = 0; i < count; ++i) {
        float t = 0, dt = 0, x = 0, y = 0;
        if (!sampleAt(i, t, dt, x, y)) return false;
        read.append({x, y}, t, dt);
    }
    // Only a fully read gesture reaches out. A failing sample leaves out as it was, and a count of
    // 0 gives an empty gesture.
    out = std::move(read);
    return true;
}

bool Gesture::readJson(const ofJson& json, Gesture& out) {
    if (json.is_null()) {
        out = Gesture();
        return true;
    }
    if (!json.is_array()) return false;
    return readSamples(
        json.size(),
        [&](std::size_t i, float& t, float& dt, float& x, float& y) {
            const ofJson& element = json[i];
            // Each element must be an object whose time, dtime, x and y all read as floats; other
            // keys are not read.
            return element.is_object() && readFloat(element, "time", t) &&
                   readFloat(element, "dtime", dt) && readFloat(element, "x", x) &&
                   readFloat(element, "y", y);
        },
        out);
}

bool Gesture::readTable(const ofJsonTable& table, Gesture& out) {
    // Columns are looked up by name once, and then each row reads its four cells.
    const int time = table.column("time"), dtime = table.column("dtime");
    const int x = table.column("x"), y = table.column("y");
    return readSamples(
        table.rows(),
        [&](std::size_t i, float& t, float& dt, float& px, float& py) {
            return readFloat(table.cell(time, i), t) && readFloat(table.cell(dtime, i), dt) &&
                   readFloat(table.cell(x, i), px) && readFloat(table.cell(y, i), py);
        },
        out);
}
