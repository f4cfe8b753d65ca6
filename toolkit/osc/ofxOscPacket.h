#pragma once
// The OSC wire format, over oscpack: a datagram read into messages (bundles
// unpacked, nested ones too, in the order they hold them) and a message
// written as a datagram, on its own or wrapped in a bundle of its own.
// Used by ofxOscReceiver and ofxOscSender; tests and benchmarks call it
// directly.

#include <cstddef>
#include <string>
#include <vector>

#include "ofxOscMessage.h"

// Bundles nested deeper than this make the datagram malformed.
constexpr int ofxOscMaxBundleDepth = 32;

// Appends the datagram's messages to out and returns true; on a malformed
// datagram appends nothing, puts the reason in error and returns false.
// Bundle time tags are not looked at: every message is due at once.
bool ofxOscDecodePacket(const char* data, std::size_t size, std::vector<ofxOscMessage>& out,
                        std::string& error);

// The datagram for the message: a bundle with the immediate time tag holding
// it, or the bare message. Empty (with error set) when the message cannot be
// written, for example when its address is empty.
std::vector<char> ofxOscEncodeMessage(const ofxOscMessage& message, bool wrapInBundle,
                                      std::string& error);
