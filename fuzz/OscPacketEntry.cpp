/*
 * Decodes the bytes as one OSC datagram, then writes each decoded message again, both on its own
 * and inside a bundle, and checks that what was written decodes to one message with the same
 * address and number of arguments.
 */
#include <string>
#include <vector>

#include "FuzzEntries.h"
#include "ofxOscPacket.h"

void fuzzOscPacket(const std::uint8_t* data, std::size_t size) {
    std::vector<ofxOscMessage> messages;
    std::string error;
    if (!ofxOscDecodePacket(reinterpret_cast<const char*>(data), size, messages, error)) {
        if (!messages.empty()) __builtin_trap();
        return;
    }
    for (const ofxOscMessage& message : messages) {
        for (bool bundle : {false, true}) {
            std::vector<char> bytes = ofxOscEncodeMessage(message, bundle, error);
            // A message the encoder gives no bytes for is skipped rather than checked.
            if (bytes.empty()) continue;
            std::vector<ofxOscMessage> again;
            if (!ofxOscDecodePacket(bytes.data(), bytes.size(), again, error)) __builtin_trap();
            if (again.size() != 1 || again[0].getAddress() != message.getAddress() ||
                again[0].getNumArgs() != message.getNumArgs())
                __builtin_trap();
        }
    }
}
