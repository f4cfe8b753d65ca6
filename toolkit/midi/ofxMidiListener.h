#pragma once
// Receives the messages of the MIDI inputs it is added to (ofxMidiIn::
// addListener). newMidiMessage runs on the MIDI library's input thread, not
// on the main thread: guard what it touches. It must not open or close the
// input that called it. An exception it throws is caught and logged.

#include "ofxMidiMessage.h"

class ofxMidiListener {
  public:
    virtual ~ofxMidiListener() = default;
    virtual void newMidiMessage(const ofxMidiMessage& message) = 0;
};
