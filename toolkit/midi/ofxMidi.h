#pragma once
// The MIDI part of the toolkit: inputs, outputs, listeners and messages, over
// RtMidi.

#include "ofxMidiApi.h"
#include "ofxMidiIn.h"
#include "ofxMidiListener.h"
#include "ofxMidiMessage.h"
#include "ofxMidiOut.h"
#include "ofxMidiPortListing.h"
