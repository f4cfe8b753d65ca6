#pragma once
// The OSC part of the toolkit: messages, a receiver and a sender.

#include "ofxOscMessage.h"
#include "ofxOscReceiver.h"
#include "ofxOscSender.h"
