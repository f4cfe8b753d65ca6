#pragma once
// The elapsed-time clock, counted from program start. Tests can hold it at a
// value of their choosing.

#include <cstdint>

uint64_t ofGetElapsedTimeMillis();
uint64_t ofGetElapsedTimeMicros();
float ofGetElapsedTimef();
void ofResetElapsedTimeCounter();

// Tests: the clock reads ms from now on, until cleared.
void ofSetElapsedTimeMillis(uint64_t ms);
void ofClearElapsedTimeOverride();

// The real clock, whatever tests have set: the main loop paces frames by it.
uint64_t ofGetSystemTimeMicros();
