#include "ofMath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <random>

namespace {

std::mt19937& randomSource() {
    static std::mt19937 source{std::random_device{}()};
    return source;
}

// A fixed permutation of 0..255, doubled so that lookups need no wrapping.
// Fixed so that the same inputs give the same noise in every run.
const std::array<int, 512>& permutation() {
    static const std::array<int, 512> table = [] {
        std::array<int, 256> p{};
        std::iota(p.begin(), p.end(), 0);
        std::mt19937 shuffler(0x5eed);
        for (int i = 255; i > 0; --i)
            std::swap(p[i], p[shuffler() % (i + 1)]);
        std::array<int, 512> doubled{};
        for (int i = 0; i < 512; ++i)
            doubled[i] = p[i & 255];
        return doubled;
    }();
    return table;
}

float fade(float t) {
    return t * t * t * (t * (t * 6 - 15) + 10);
}
float lerp(float a, float b, float t) {
    return a + t * (b - a);
}

float gradient1(int hash, float x) {
    return (hash & 1) ? x : -x;
}

// 256 unit directions, one per hash value: many directions keep rows of
// noise along integer coordinates (callers space streams 1000 apart) from
// repeating each other.
float gradient2(int hash, float x, float y) {
    static const auto directions = [] {
        std::array<std::array<float, 2>, 256> d{};
        for (int i = 0; i < 256; ++i) {
            double angle = (i * 97 % 256) * (2.0 * 3.14159265358979323846 / 256.0);
            d[i] = {float(std::cos(angle)), float(std::sin(angle))};
        }
        return d;
    }();
    return directions[hash & 255][0] * x + directions[hash & 255][1] * y;
}

// Gradient noise in -1..1 (1-D values stay within -0.5..0.5 before scaling),
// at the fraction xf of lattice cell `cell`. A cell is hashed from 16 bits of
// its number, so the noise repeats only every 65536: inputs some hundreds or
// thousands apart (the start phases of generators) follow paths of their own
// rather than one path every 256.
float perlin1(int cell, float xf) {
    const auto& p = permutation();
    auto hash = [&p](int c) { return p[(c & 255) + p[(c >> 8) & 255]]; };
    float u = fade(xf);
    return 2.0f * lerp(gradient1(hash(cell), xf), gradient1(hash(cell + 1), xf - 1), u);
}

// A lattice point hashed from 16 bits of each of its cell numbers, the row's
// high byte looked up last: every one of 65536 rows has a path of its own,
// where a hash of the low bytes alone repeated every 256 rows (drift rows
// 2000 apart met again 16 rows on, 32000 = 125 x 256).
int hash2(int cx, int cy) {
    const auto& p = permutation();
    const int hx = p[(cx & 255) + p[(cx >> 8) & 255]];
    return p[p[hx + (cy & 255)] + ((cy >> 8) & 255)];
}

float perlin2(float x, float y) {
    float fx = std::floor(x), fy = std::floor(y);
    int xi = int(fx), yi = int(fy);
    float xf = x - fx, yf = y - fy;
    float u = fade(xf), v = fade(yf);
    int aa = hash2(xi, yi), ab = hash2(xi, yi + 1);
    int ba = hash2(xi + 1, yi), bb = hash2(xi + 1, yi + 1);
    float x1 = lerp(gradient2(aa, xf, yf), gradient2(ba, xf - 1, yf), u);
    float x2 = lerp(gradient2(ab, xf, yf - 1), gradient2(bb, xf - 1, yf - 1), u);
    // Unit gradients reach at most sqrt(1/2) in magnitude.
    return lerp(x1, x2, v) * 1.41421356f;
}

float toUnit(float n) {
    if (!std::isfinite(n)) return 0.5f;
    return std::clamp(0.5f + 0.5f * n, 0.0f, 1.0f);
}

}  // namespace

float ofRandom(float max) {
    return ofRandom(0.0f, max);
}

float ofRandom(float min, float max) {
    if (min == max) return min;
    std::uniform_real_distribution<float> dist(std::min(min, max), std::max(min, max));
    float v = dist(randomSource());
    // uniform_real_distribution may return its upper bound in float.
    return v >= std::max(min, max) ? std::min(min, max) : v;
}

void ofSeedRandom(uint32_t seed) {
    randomSource().seed(seed);
}

float ofNoise(float x) {
    if (!std::isfinite(x) || std::fabs(x) > 1e9f) return 0.5f;
    const float shifted = x + 0.3183f;
    const float cell = std::floor(shifted);
    return toUnit(perlin1(int(cell), shifted - cell));
}

// The cell and the fraction taken in double: a float input as large as the
// generators' phases grow keeps only a few bits below the point.
float ofNoise(double x) {
    if (!std::isfinite(x) || std::fabs(x) > 1e9) return 0.5f;
    const double shifted = x + 0.3183;
    const double cell = std::floor(shifted);
    return toUnit(perlin1(int(cell), float(shifted - cell)));
}

// Shifted off the lattice: at whole-number inputs gradient noise is always 0.
// Lattice cells are found by converting to int, which no value beyond the
// int range survives.
float ofNoise(float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 1e9f || std::fabs(y) > 1e9f)
        return 0.5f;
    return toUnit(perlin2(x + 0.3183f, y + 0.5772f));
}

float ofMap(float value, float inputMin, float inputMax, float outputMin, float outputMax,
            bool clamp) {
    if (std::fabs(inputMin - inputMax) < 1e-30f) return outputMin;
    float out = (value - inputMin) / (inputMax - inputMin) * (outputMax - outputMin) + outputMin;
    if (clamp) {
        if (outputMax < outputMin)
            out = std::clamp(out, outputMax, outputMin);
        else
            out = std::clamp(out, outputMin, outputMax);
    }
    return out;
}

float ofClamp(float value, float min, float max) {
    return min < max ? std::clamp(value, min, max) : std::clamp(value, max, min);
}

float ofDist(float x1, float y1, float x2, float y2) {
    return std::hypot(x2 - x1, y2 - y1);
}
