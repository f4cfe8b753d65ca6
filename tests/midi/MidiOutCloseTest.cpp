// Closing a MIDI output while JACK's process thread is in the output's cycle
// (here JACK, with the server that scripts/test.sh starts).
//
// RtMidi's JACK output frees its ring buffer before it closes its JACK
// client, so a cycle that began before the port was closed could read the
// freed buffer and crash the program. Such a cycle is a few microseconds
// long unless the machine preempts the thread in it; this program makes
// every cycle of its own output ports that long instead: its
// jack_port_get_buffer, which RtMidi's process callback calls first, comes
// before libjack's and waits nearly a period while the test asks it to.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "MidiTestSupport.h"
#include "ofxMidi.h"

namespace {

// How long the cycles of our output ports wait; 0: not at all.
std::atomic<int> slowCycleMicros{0};
// The cycles that waited.
std::atomic<int> slowedCycles{0};

}  // namespace

// JACK's process threads.
extern "C" void* jack_port_get_buffer(jack_port_t* port, jack_nframes_t frames) {
    using GetBuffer = void* (*)(jack_port_t*, jack_nframes_t);
    static const GetBuffer libjackGetBuffer =
        reinterpret_cast<GetBuffer>(dlsym(RTLD_NEXT, "jack_port_get_buffer"));
    const int wait = slowCycleMicros.load();
    if (wait > 0 && (jack_port_flags(port) & JackPortIsOutput)) {
        ++slowedCycles;
        std::this_thread::sleep_for(std::chrono::microseconds(wait));
    }
    return libjackGetBuffer(port, frames);
}

namespace {

// The server's period in microseconds, or 0 without a server.
int periodMicros() {
    jack_client_t* client = jack_client_open("orvane period", JackNoStartServer, nullptr);
    if (!client) return 0;
    const long long frames = jack_get_buffer_size(client);
    const long long rate = jack_get_sample_rate(client);
    jack_client_close(client);
    return rate > 0 ? int(frames * 1000000 / rate) : 0;
}

}  // namespace

TEST(MidiOutClose, AnOutputClosedDuringItsProcessCycleFreesItsRingBufferOnlyAfterTheCycle) {
    if (ofxMidiGetApi() != MIDI_API_JACK) {
        if (miditest::portsRequired()) FAIL() << "no JACK server";
        GTEST_SKIP() << "the ring buffer in question is JACK's";
    }
    const int period = periodMicros();
    ASSERT_GT(period, 0) << "no JACK server answers";
    // Just under a period: the next cycle then begins while the close,
    // woken at the end of this one, is still unregistering the port, and
    // is still waiting when the close has gone on to free the buffer.
    slowCycleMicros = std::max(period - 3000, period * 9 / 10);
    // Every close is a fresh chance; without the mend one in two or so
    // crashes.
    for (int i = 0; i < 8; ++i) {
        auto out = std::make_unique<ofxMidiOut>("orvane closing");
        ASSERT_TRUE(out->openVirtualPort(miditest::uniqueName("closing")));
        out->sendControlChange(1, 7, i);
        std::this_thread::sleep_for(std::chrono::microseconds(2 * period));
        out.reset();
    }
    slowCycleMicros = 0;
    EXPECT_GT(slowedCycles.load(), 0)
        << "no cycle of our outputs was slowed: the test tried nothing";
}
