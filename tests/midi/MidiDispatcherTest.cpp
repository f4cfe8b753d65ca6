/*
 * Tests ofxMidiDispatcher, which hands raw MIDI bytes to its registered listeners as parsed
 * messages carrying the port name and delta time, but only between open and close. Listeners are
 * kept once each. They may remove themselves or others while being called. An exception thrown by
 * one is logged without stopping the rest. Removing a listener blocks until a call already running
 * in it returns.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "MidiTestSupport.h"
#include "ThreadLogCapture.h"
#include "ofxMidiDispatcher.h"

using namespace std::chrono_literals;
using miditest::Recorder;

namespace {
// Control change on channel 1, controller 1, value 2.
const unsigned char cc[3] = {0xB0, 1, 2};
}

TEST(MidiDispatcher, HandsEachMessageToEveryListenerWithThePortName) {
    ofxMidiDispatcher d;
    Recorder a, b;
    d.addListener(&a);
    d.addListener(&b);
    // Adding the same listener twice keeps a single entry.
    d.addListener(&a);  // once only
    EXPECT_EQ(d.getNumListeners(), 2u);
    // Deliveries before open and after close reach no one, so each recorder hears only the 0.25 s
    // message.
    d.deliver(cc, 3, 0);  // not open yet
    d.open("Port A");
    d.deliver(cc, 3, 0.25);
    d.close();
    d.deliver(cc, 3, 0);
    ASSERT_EQ(a.count(), 1u);
    ASSERT_EQ(b.count(), 1u);
    auto m = a.messages()[0];
    EXPECT_EQ(m.portName, "Port A");
    EXPECT_EQ(m.control, 1);
    EXPECT_EQ(m.value, 2);
    EXPECT_DOUBLE_EQ(m.deltatime, 0.25);
    d.removeListener(&a);
    // Removing a listener that is no longer registered changes nothing.
    d.removeListener(&a);
    EXPECT_EQ(d.getNumListeners(), 1u);
}

// The first listener removes itself and the second during its own call. The second never hears
// that message, and the next delivery finds no listeners at all.
TEST(MidiDispatcher, AListenerMayRemoveItselfOrOthersWhileCalled) {
    struct Remover : ofxMidiListener {
        ofxMidiDispatcher* d = nullptr;
        ofxMidiListener* victim = nullptr;
        int calls = 0;
        void newMidiMessage(const ofxMidiMessage&) override {
            ++calls;
            d->removeListener(this);
            if (victim) d->removeListener(victim);
        }
    };
    ofxMidiDispatcher d;
    Remover first;
    Recorder second;
    first.d = &d;
    first.victim = &second;
    d.addListener(&first);
    d.addListener(&second);
    d.open("p");
    d.deliver(cc, 3, 0);
    d.deliver(cc, 3, 0);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.count(), 0u);
    EXPECT_EQ(d.getNumListeners(), 0u);
}

// The exception's text reaches the log, and the listener after the thrower is still called.
TEST(MidiDispatcher, AFailingListenerIsLoggedAndTheOthersStillHear) {
    struct Thrower : ofxMidiListener {
        void newMidiMessage(const ofxMidiMessage&) override { throw std::runtime_error("boom"); }
    };
    ThreadLogCapture log;
    ofxMidiDispatcher d;
    Thrower t;
    Recorder r;
    d.addListener(&t);
    d.addListener(&r);
    d.open("p");
    d.deliver(cc, 3, 0);
    EXPECT_EQ(r.count(), 1u);
    EXPECT_TRUE(log.contains("boom")) << log.text();
}

TEST(MidiDispatcher, RemovingWaitsForTheCallInProgress) {
    struct Slow : ofxMidiListener {
        std::atomic<bool> inside{false}, release{false}, finished{false};
        void newMidiMessage(const ofxMidiMessage&) override {
            inside = true;
            while (!release)
                std::this_thread::sleep_for(1ms);
            finished = true;
        }
    };
    ofxMidiDispatcher d;
    Slow slow;
    d.addListener(&slow);
    d.open("p");
    std::thread midi([&] { d.deliver(cc, 3, 0); });
    while (!slow.inside)
        std::this_thread::sleep_for(1ms);
    std::atomic<bool> removed{false};
    // This removal starts while the MIDI thread is inside Slow. It must not return until the call
    // finishes, so removed stays false until release is set.
    std::thread remover([&] {
        d.removeListener(&slow);
        removed = true;
        EXPECT_TRUE(slow.finished);
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(removed);
    slow.release = true;
    remover.join();
    midi.join();
    EXPECT_TRUE(removed);
}
