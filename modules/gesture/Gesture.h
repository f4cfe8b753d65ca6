#pragma once
// One recorded path of the Gesture page: samples in the unit square (y = 0
// at the top), each a Point whose parameters hold "t", its time in
// milliseconds, and "dt", the milliseconds since the sample before it (0 for
// the first). The polyline holds one vertex per sample in the same order.
//
// A value: stored, selected, played and loaded gestures are copies that
// share nothing.
//
// The JSON form is an array of one object per sample with the numbers
// "time", "dtime", "x" and "y"; a gesture without samples is null.

#include <vector>

#include "Point.h"
#include "ofJson.h"
#include "ofPolyline.h"

class Gesture {
  public:
    // Stamps the point with "t" = time and "dt" = time - lastTime (0 for the
    // first sample), appends it, and keeps time as the base of the next "dt".
    void addPoint(float time, Point point);
    // Appends a copy of the point and its vertex, without stamping.
    void append(const Point& point);
    // Empties the samples and the line; lastTime stays.
    void clear();

    // A copy of sample i; a default Point (at (-1, -1), no parameters) when
    // there is none.
    Point getPoint(int i) const;
    // Sample i for reading, without a copy; i must lie in 0..size - 1.
    const Point& sample(int i) const { return points[std::size_t(i)]; }
    std::vector<Point> getPoints() const { return points; }
    ofPolyline getPolyline() const { return line; }
    // The line for reading, without a copy (drawing, resampling).
    const ofPolyline& polyline() const { return line; }
    int size() const { return int(points.size()); }
    float getLastTime() const { return lastTime; }

    // Puts the samples in ascending order of their whole-millisecond time
    // ("t" truncated toward zero; equal whole times keep their order), the
    // line with them, then subtracts the first one's whole time from every
    // "t". "dt" values stay as they are.
    void sortByTime();

    ofJson saveJson() const;
    // Reads the JSON form into a new gesture that replaces out. Returns
    // false, leaving out untouched, unless json is null or an array of
    // objects that each hold "time", "dtime", "x" and "y" as numbers within
    // a float's range. Samples are appended as stored: "dt" is not
    // recomputed and lastTime is 0.
    static bool readJson(const ofJson& json, Gesture& out);
    bool loadJson(const ofJson& json) { return readJson(json, *this); }

  private:
    std::vector<Point> points;
    float lastTime = 0;
    ofPolyline line;
};
