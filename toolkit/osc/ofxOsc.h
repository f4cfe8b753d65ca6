#pragma once
// The OSC part of the toolkit: messages, a receiver, a sender and a peer
// that does both through one port.

#include "ofxOscMessage.h"
#include "ofxOscPeer.h"
#include "ofxOscReceiver.h"
#include "ofxOscSender.h"
