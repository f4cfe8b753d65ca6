#pragma once
// One recorded path of the Gesture page: samples in the unit square (y = 0
// at the top), each with "t", its time in milliseconds, and "dt", the
// milliseconds since the sample before it (0 for the first). The polyline
// holds one vertex per sample in the same order.
//
// A value: a copy behaves as if it shared nothing with the gesture it was
// copied from. Underneath, copies share their samples until one of them
// changes, which then takes samples of its own; so storing, selecting and
// playing a gesture of an hour costs no copy of it. The samples are kept
// compactly: the line's vertices are their places, beside two arrays of
// floats for "t" and "dt" (20 bytes a sample).
//
// The JSON form is an array of one object per sample with the numbers
// "time", "dtime", "x" and "y"; a gesture without samples is null.
//
// Main thread only: copies share their samples without a lock.

#include <cstdint>
#include <memory>
#include <vector>

#include "Point.h"
#include "ofJson.h"
#include "ofJsonTable.h"
#include "ofPolyline.h"

class Gesture {
  public:
    // Stamps the point with "t" = time and "dt" = time - lastTime (0 for the
    // first sample), appends it, and keeps time as the base of the next "dt".
    void addPoint(float time, Point point);
    // Appends the point's place and its "t" and "dt" (-1 where it has none,
    // as a Point reads a missing parameter), without stamping.
    void append(const Point& point);
    // Appends a sample as its parts, without stamping.
    void append(glm::vec2 position, float t, float dt);
    // Empties the samples and the line; lastTime stays.
    void clear();

    // Sample i as a Point with the parameters "t" and "dt"; a default Point
    // (at (-1, -1), no parameters) when there is none.
    Point getPoint(int i) const;
    // Parts of sample i, without making a Point; i must lie in 0..size - 1.
    glm::vec2 position(int i) const;
    float time(int i) const { return data().times[std::size_t(i)]; }
    float step(int i) const { return data().steps[std::size_t(i)]; }
    std::vector<Point> getPoints() const;
    ofPolyline getPolyline() const { return data().line; }
    // The line for reading, without a copy (drawing, resampling).
    const ofPolyline& polyline() const { return data().line; }
    int size() const { return int(data().times.size()); }
    float getLastTime() const { return lastTime; }
    // Whether the two share their samples (neither has changed since one
    // was copied from the other).
    bool sharesSamplesWith(const Gesture& other) const {
        return samples && samples == other.samples;
    }
    // Names the line as it stands up to appending: two reads with the same
    // stamp see the same vertices in front, the later read perhaps with more
    // appended. Any other change (a clear, a reordering, other samples)
    // gives a new stamp. 0 for a gesture that never held a sample.
    std::uint64_t lineStamp() const { return samples ? samples->stamp : 0; }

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
    // The same from the JSON form's array read as a table, by the same rules.
    static bool readTable(const ofJsonTable& table, Gesture& out);
    bool loadJson(const ofJson& json) { return readJson(json, *this); }

  private:
    struct Samples {
        std::vector<float> times;  // "t"
        std::vector<float> steps;  // "dt"
        ofPolyline line;           // the places, one vertex (x, y, 0) each
        std::uint64_t stamp = nextStamp();
        Samples() = default;
        // A copy is new samples: appending to it is not appending to these.
        Samples(const Samples& other) : times(other.times), steps(other.steps), line(other.line) {}
        Samples& operator=(Samples&& other) noexcept {
            times = std::move(other.times);
            steps = std::move(other.steps);
            line = std::move(other.line);
            stamp = nextStamp();
            return *this;
        }
    };
    static std::uint64_t nextStamp();
    // Reads count samples (the parts of each from sampleAt, false when one
    // does not read) into a new gesture that replaces out.
    template <class SampleAt>
    static bool readSamples(std::size_t count, SampleAt sampleAt, Gesture& out);
    const Samples& data() const;
    // The samples for changing: the gesture's own, copied first when shared.
    Samples& own();

    // Null while the gesture has never held a sample.
    std::shared_ptr<Samples> samples;
    float lastTime = 0;
};
