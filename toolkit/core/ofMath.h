#pragma once
// Random numbers, smooth noise and value mapping.

#include <cstdint>

// Uniform in [0, max) and [min, max) from the toolkit's random source.
float ofRandom(float max);
float ofRandom(float min, float max);
void ofSeedRandom(uint32_t seed);

// Smooth noise with values in 0..1: neighbouring inputs give close values.
float ofNoise(float x);
float ofNoise(float x, float y);

float ofMap(float value, float inputMin, float inputMax, float outputMin, float outputMax,
            bool clamp = false);
float ofClamp(float value, float min, float max);
float ofDist(float x1, float y1, float x2, float y2);
