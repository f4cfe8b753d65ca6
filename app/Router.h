#pragma once
// The routing pass: once per frame, values along every connection of the
// graph, in connection order, from MIDI and OSC inputs and module queues to
// OSC outputs, MIDI outputs and modules. It runs in stages:
//
//   resolve   only when the graph changed (Graph::revision): each
//             connection's source and target taken apart into what the pass
//             needs (the module, the OSC port, the MIDI device, the sender
//             key), so that no frame parses a node name or compares module
//             names
//   intake    the MIDI batch keyed, every OSC receiver drained
//   per connection, in order:
//     gather  what the source offers into the connection's buckets
//     send    to an OSC output, or to a MIDI output, or
//     deliver to the target modules' MIDI and control inputs
//   feedback  each module's MIDI feedback to the MIDI output of the name of
//             a MIDI input connected to it, else to the one its page chose
//   flush     what the OSC outputs held back whose turn has come
//   clear     every module's queues
//
// Within one connection the buckets hold values by key: the last value of a
// key wins among single values, every value of an address is kept among
// multi-values, and the targets get them in ascending byte order of their
// keys. A module's queued values are keyed by its node name, "/" and the
// value's name; a MIDI input's by the port name without " " and "/", "/",
// the channel, "/" and the control number.
//
// The buckets and the intake keep their storage from pass to pass, so that
// a pass over an unchanged graph allocates nothing for values that went the
// same way before. Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Graph.h"
#include "OscAddress.h"
#include "OscSendGate.h"
#include "ofxMidiMessage.h"
#include "ofxMidiOut.h"
#include "ofxOscMessage.h"
#include "ofxOscReceiver.h"
#include "ofxOscSender.h"

// An open OSC output: its sender, the form its single values' addresses
// take (see OscAddress.h), and what it lets through (see OscSendGate.h).
struct OscOutput {
    std::unique_ptr<ofxOscSender> sender;
    OscAddressForm addressForm = OscAddressForm::compatible;
    OscSendGate gate = {};
};

// The open ports the pass reads and writes, under the keys ofApp holds them
// by.
struct RoutingPorts {
    const std::map<std::string, std::string>& midiInPorts;  // display name to port name
    const std::map<std::string, std::unique_ptr<ofxMidiOut>>& midiOuts;          // by node name
    const std::map<std::string, std::unique_ptr<ofxOscReceiver>>& oscReceivers;  // by port text
    std::map<std::string, OscOutput>& oscSenders;  // by host:port; their gates change
};

// Where a module's MIDI feedback goes, by device (display name): the first
// of inputDevices (the MIDI inputs connected to the module, in connection
// order) that has an open output of its very name, as a controller's two
// ports under ALSA have; else chosenDevice (the page's choice, "" for
// none) when its output is open, as under JACK, where a controller's
// input and output never share a name; else nothing. outputOpen tells
// whether the output of a device is open.
std::optional<std::string_view> pickFeedbackOutput(
    const std::vector<std::string>& inputDevices, std::string_view chosenDevice,
    const std::function<bool(std::string_view device)>& outputOpen);

class Router {
  public:
    // One pass; midiBatch holds the MIDI messages taken since the last one,
    // oldest first.
    void route(Graph& graph, const std::vector<ofxMidiMessage>& midiBatch,
               const RoutingPorts& ports);
    // Forgets what the last pass resolved and kept (the next one resolves
    // again).
    void reset();

  private:
    enum class Source { none, osc, midi, module };
    enum class Target { osc, midi, modules };

    // One connection, resolved.
    struct Route {
        Source source = Source::none;
        bool isDump = false;
        bool fromInputNode = false;
        std::string sourceKey;  // OSC: the port text; MIDI: the display name
        ModuleInterface* sourceModule = nullptr;
        std::string sourcePrefix;  // a module's node name and "/"
        Target target = Target::modules;
        std::string targetKey;  // OSC: host:port; MIDI: the node name
        std::vector<ModuleInterface*> targetModules;
        // A target module is the source itself: what it queues while it
        // receives would change the texts borrowed from it.
        bool feedsItself = false;
    };
    // A bucket entry's key: the connection's prefix and this text. The text
    // is the source's own where nothing in the connection's delivery can
    // change the source, else a copy. Its first eight bytes, in byte order,
    // sort most entries without comparing texts.
    struct KeyText {
        std::string_view borrowed;
        std::string own;
        bool owned = false;
        uint64_t head = 0;
        std::string_view text() const { return owned ? std::string_view(own) : borrowed; }
        void set(std::string_view text, bool copy);
    };
    struct SingleValue {
        KeyText name;
        float value = 0;
    };
    struct MultiValue {
        KeyText address;
        float value = 0;
    };
    struct StringMessage {
        std::string address;
        std::vector<std::string> strings;
    };

    void resolve(const Graph& graph);
    void takeOsc(const RoutingPorts& ports);
    void keyMidi(const std::vector<ofxMidiMessage>& midiBatch);
    void gather(const Route& route, const std::vector<ofxMidiMessage>& midiBatch,
                const RoutingPorts& ports);
    void sortBuckets();
    template <class Entry>
    void sortByKey(const std::vector<Entry>& entries, std::size_t count, KeyText Entry::*key,
                   std::vector<uint32_t>& order);
    void sendToOsc(const Route& route, const RoutingPorts& ports, uint64_t nowMs);
    void sendToMidi(const Route& route, const RoutingPorts& ports);
    void deliverToModules(const Route& route);
    void sendFeedback(const RoutingPorts& ports);

    void addSingle(std::string_view name, float value, bool copy);
    void addMulti(std::string_view address, float value, bool copy);
    // The first parts of a single value's key split at every "/" (as many as
    // out holds), and how many parts it has in all.
    std::size_t keyParts(const SingleValue& entry, std::array<std::string_view, 4>& out) const;

    const Graph* resolvedGraph_ = nullptr;
    uint64_t resolvedRevision_ = 0;
    std::vector<Route> routes_;
    // Every module, with the devices of the MIDI inputs connected to it, in
    // connection order.
    struct FeedbackSource {
        ModuleInterface* module = nullptr;
        std::vector<std::string> inputDevices;
    };
    std::vector<FeedbackSource> feedback_;
    // The node name of each device's MIDI output, made when first needed.
    std::map<std::string, std::string, std::less<>> outputKeys_;

    // Intake: the OSC messages of this pass by the receiver's port text, and
    // the channel and control ("channel/control") of each MIDI message.
    std::map<std::string, std::vector<ofxOscMessage>, std::less<>> oscInbox_;
    std::vector<std::string> midiSuffixes_;

    // The buckets of one connection: entries up to the counts are live, the
    // rest keep their storage for the next.
    std::string prefix_;
    std::vector<SingleValue> singles_;
    std::size_t singleCount_ = 0;
    std::vector<MultiValue> multis_;
    std::size_t multiCount_ = 0;
    std::vector<StringMessage> strings_;
    std::size_t stringCount_ = 0;
    // The live entries' indices in key order: single values once per key
    // (the last written), multi-values all, in the order written per address.
    std::vector<uint32_t> singleOrder_;
    std::vector<uint32_t> multiOrder_;
    std::vector<std::pair<uint64_t, uint32_t>> heads_;

    // The prefix's parts, each also read as an integer, and scratch text.
    std::vector<std::string_view> prefixParts_;
    std::vector<int> prefixInts_;
    std::string text_;
    std::string key_;
    std::string port_;
};
