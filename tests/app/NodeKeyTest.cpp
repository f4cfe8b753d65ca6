// Node names taken apart and put together again: every form that menus and
// set files make, and the texts that name no node.

#include <gtest/gtest.h>

#include "NodeKey.h"

namespace {

using Kind = NodeKey::Kind;

struct Form {
    const char* name;
    NodeKey key;
};

}  // namespace

TEST(NodeKey, EveryFormOfNodeNameRoundTripsThroughParseAndFormat) {
    const Form forms[] = {
        {"in:Keys", NodeKey::midiIn("Keys")},
        {"out:Synth", NodeKey::midiOut("Synth")},
        // Display names as this machine's MIDI systems make them, with ":".
        {"in:orvanekeys:e2ecc", NodeKey::midiIn("orvanekeys:e2ecc")},
        {"out:MidiThrough:MidiThroughPort-0", NodeKey::midiOut("MidiThrough:MidiThroughPort-0")},
        {"in:", NodeKey::midiIn("")},
        {"in:osc:9000", NodeKey::midiIn("osc:9000")},
        {"osc:47611", NodeKey::oscIn("47611")},
        {"osc:09000", NodeKey::oscIn("09000")},
        {"osc:65535", NodeKey::oscIn("65535")},
        {"osc:0", NodeKey::oscIn("0")},
        {"osc:127.0.0.1:47612", NodeKey::oscOut("127.0.0.1", "47612")},
        {"osc:localhost:57120", NodeKey::oscOut("localhost", "57120")},
        {"osc::9000", NodeKey::oscOut("", "9000")},
        {"osc:192.168.1.10:000065535", NodeKey::oscOut("192.168.1.10", "000065535")},
        {"interpolate/1", NodeKey::module("interpolate", 1)},
        {"noise/2147483647", NodeKey::module("noise", 2147483647)},
        {"Trigger/3", NodeKey::module("Trigger", 3)},
        {"draw/-4", NodeKey::module("draw", -4)},
        {"gesture/0", NodeKey::module("gesture", 0)},
    };
    for (const Form& f : forms) {
        SCOPED_TRACE(f.name);
        std::optional<NodeKey> key = parseNodeKey(f.name);
        ASSERT_TRUE(key.has_value());
        EXPECT_EQ(*key, f.key);
        EXPECT_EQ(formatNodeKey(*key), f.name);
    }
}

TEST(NodeKey, TextsOfNoFormAreRefused) {
    for (const char* name : {
             "",
             "osc:",            // an empty port
             "osc::",           // neither host nor port
             "osc:127.0.0.1:",  // an empty port after a host
             "osc:65536",       // beyond the UDP ports
             "osc:127.0.0.1:99999",
             "osc:123456",
             "osc:90a0",  // not a number
             "osc:-1",
             "osc:127.0.0.1:x",
             "osc:a:b:9000",  // a host with ":"
             "osc",
             "Keys",       // no prefix, no id
             "midi:Keys",  // a prefix of no kind
             "interpolate",
             "interpolate/",    // an empty id
             "/1",              // an empty type
             "interpolate/01",  // an id the graph never writes
             "interpolate/+1",
             "interpolate/-0",
             "interpolate/1/x",
             "interpolate/2147483648",  // beyond an int
             "in/x:1",
         }) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(parseNodeKey(name).has_value());
    }
}

TEST(NodeKey, TheKindsOfAKeyAndTheSenderKeyOfAnOscOutput) {
    NodeKey out = *parseNodeKey("osc:localhost:57120");
    EXPECT_TRUE(out.isOsc());
    EXPECT_FALSE(out.isMidi());
    EXPECT_EQ(out.hostAndPort(), "localhost:57120");
    EXPECT_TRUE(parseNodeKey("out:Synth")->isMidi());
    EXPECT_EQ(parseNodeKey("in:Keys")->kind, Kind::midiIn);
    EXPECT_EQ(parseNodeKey("osc:1")->kind, Kind::oscIn);
    EXPECT_EQ(parseNodeKey("noise/1")->kind, Kind::module);
}
