#include "Gesture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "PageDataRead.h"

using pagedata::readFloat;

void Gesture::addPoint(float time, Point point) {
    point.setParameter("t", time);
    point.setParameter("dt", points.empty() ? 0.0f : time - lastTime);
    append(point);
    lastTime = time;
}

void Gesture::append(const Point& point) {
    points.push_back(point);
    line.addVertex(point.position.x, point.position.y, 0);
}

void Gesture::clear() {
    points.clear();
    line.clear();
}

Point Gesture::getPoint(int i) const {
    if (i < 0 || i >= size()) return Point();
    return points[std::size_t(i)];
}

void Gesture::sortByTime() {
    if (points.empty()) return;
    auto whole = [](const Point& p) { return std::trunc(p.getParameter("t")); };
    std::vector<std::size_t> order(points.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return whole(points[a]) < whole(points[b]);
    });
    std::vector<Point> sorted;
    sorted.reserve(points.size());
    ofPolyline sortedLine;
    for (std::size_t i : order) {
        sorted.push_back(std::move(points[i]));
        sortedLine.addVertex(line[i]);
    }
    const float first = whole(sorted.front());
    for (Point& p : sorted)
        p.setParameter("t", p.getParameter("t") - first);
    points = std::move(sorted);
    line = std::move(sortedLine);
}

ofJson Gesture::saveJson() const {
    if (points.empty()) return nullptr;
    ofJson samples = ofJson::array();
    for (const Point& p : points)
        samples.push_back({{"time", double(p.getParameter("t"))},
                           {"dtime", double(p.getParameter("dt"))},
                           {"x", double(p.position.x)},
                           {"y", double(p.position.y)}});
    return samples;
}

bool Gesture::readJson(const ofJson& json, Gesture& out) {
    Gesture read;
    if (json.is_null()) {
        out = std::move(read);
        return true;
    }
    if (!json.is_array()) return false;
    read.points.reserve(json.size());
    for (const ofJson& element : json) {
        if (!element.is_object()) return false;
        float t = 0, dt = 0, x = 0, y = 0;
        if (!readFloat(element, "time", t) || !readFloat(element, "dtime", dt) ||
            !readFloat(element, "x", x) || !readFloat(element, "y", y))
            return false;
        Point p({x, y});
        p.setParameter("t", t);
        p.setParameter("dt", dt);
        read.append(p);
    }
    out = std::move(read);
    return true;
}
