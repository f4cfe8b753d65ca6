#pragma once
// Random numbers, smooth noise and value mapping.

#include <cstdint>

// Uniform in [0, max) and [min, max) from the toolkit's random source.
float ofRandom(float max);
float ofRandom(float min, float max);
void ofSeedRandom(uint32_t seed);

// Smooth noise with values in 0..1: neighbouring inputs give close values.
// Both repeat every ofNoisePeriod along each input and nowhere sooner. The
// double form keeps the precision of a large input (a generator's phase)
// that a float would round away; inputs beyond 1e9, infinite or not a
// number give 0.5.
float ofNoise(float x);
float ofNoise(double x);
float ofNoise(float x, float y);
inline constexpr double ofNoisePeriod = 65536;

float ofMap(float value, float inputMin, float inputMax, float outputMin, float outputMax,
            bool clamp = false);
float ofClamp(float value, float min, float max);
float ofDist(float x1, float y1, float x2, float y2);
