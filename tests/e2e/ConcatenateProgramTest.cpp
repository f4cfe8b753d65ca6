// A set with a Concatenate module through the real program: loaded with
// Control+L and the file chooser, the search cursor moved by oscsend, the
// selected units printed by oscdump as the single-file positions and the
// "rank;name;position" strings, nearest first; then each trigger mode set
// through its control address, with the times oscdump stamps the messages
// with.

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "OscTestSupport.h"
#include "ProgramDriver.h"
#include "SetDocument.h"
#include "TempFolder.h"
#include "ofFileUtils.h"
#include "ofJson.h"

namespace {

using namespace std::chrono_literals;
using program::loadSet;
using program::untitledWindow;

ofJson unit(const std::string& name, double x, double position, double singleFile) {
    return {{"name", name},
            {"x", x},
            {"y", 0.5},
            {"position", position},
            {"single-file-position", singleFile}};
}

// OSC In, a Concatenate module of four units, OSC Out. Around (0.5, 0.5)
// within 0.1: near, mid and far in that order; around (0.57, 0.5): far, mid
// and near.
ofJson setDocument(int in, int out) {
    ofJson data = {{"active", true},
                   {"radius", 0.2},
                   {"selected", {"", ""}},
                   {"points",
                    {unit("near.wav", 0.5, 100, 11), unit("mid.wav", 0.52, 200, 22),
                     unit("far.wav", 0.56, 300, 33), unit("out.wav", 0.9, 400, 44)}}};
    return setdoc::throughOneModule("concatenate", data, in, out);
}

}  // namespace

TEST(ProgramConcatenate, ALoadedCorpusSendsTheUnitsAroundTheCursorNearestFirst) {
    TempFolder dir;
    int in = osctest::freeUdpPort(), out = osctest::freeUdpPort();
    ASSERT_TRUE(ofSavePrettyJson(dir / "corpus.vrk", setDocument(in, out)));
    osctest::Subprocess dump({"oscdump", "-L", std::to_string(out)}, true);
    osctest::Subprocess program({(ofGetExecutableFolder() / "orvane").string()});
    ASSERT_TRUE(program.started());
    std::string window = untitledWindow();
    ASSERT_FALSE(window.empty());

    ASSERT_TRUE(loadSet(window, dir / "corpus.vrk")) << "the set did not load";

    // The cursor goes back and forth between the two places, so that the
    // selection changes and is sent again until both have been seen.
    const std::string nearFirst = "/cbcs/single-file-position fff 11.000000 22.000000 33.000000";
    const std::string farFirst = "/cbcs/single-file-position fff 33.000000 22.000000 11.000000";
    bool seen = false;
    for (int i = 0; i < 60 && !seen; ++i) {
        const char* x = i % 2 ? "0.57" : "0.5";
        osctest::run(
            {"oscsend", "127.0.0.1", std::to_string(in), "/concatenate/1/control/y", "f", "0.5"});
        osctest::run(
            {"oscsend", "127.0.0.1", std::to_string(in), "/concatenate/1/control/x", "f", x});
        std::this_thread::sleep_for(150ms);
        const std::string& printed = dump.readOutput(50ms);
        seen = printed.find(nearFirst) != std::string::npos &&
               printed.find(farFirst) != std::string::npos;
    }
    const std::string printed = dump.readOutput(10ms);
    ASSERT_TRUE(seen) << printed;
    EXPECT_NE(printed.find("/cbcs sss \"0;near.wav;100\" \"1;mid.wav;200\" \"2;far.wav;300\""),
              std::string::npos)
        << printed;
    EXPECT_NE(printed.find("/cbcs sss \"0;far.wav;300\" \"1;mid.wav;200\" \"2;near.wav;100\""),
              std::string::npos)
        << printed;
    // The unit outside the circle is never sent.
    EXPECT_EQ(printed.find("out.wav"), std::string::npos);
}

namespace {

// A string list the program sent, with the time oscdump stamped it with
// (seconds) and its strings' unit names in order.
struct Played {
    double at = 0;
    std::vector<std::string> names;
};

// The "/cbcs sss ..." lines of printed from offset on: each line starts with
// oscdump's time tag, "seconds.fraction" in hex.
std::vector<Played> playedIn(const std::string& printed, std::size_t from) {
    std::vector<Played> played;
    std::istringstream lines(printed.substr(from));
    for (std::string line; std::getline(lines, line);) {
        const std::size_t address = line.find(" /cbcs s");
        if (address == std::string::npos) continue;
        Played p;
        const std::size_t dot = line.find('.');
        if (dot == std::string::npos || dot > address) continue;
        p.at =
            double(std::stoul(line.substr(0, dot), nullptr, 16)) +
            double(std::stoul(line.substr(dot + 1, address - dot - 1), nullptr, 16)) / 4294967296.0;
        // "0;name;position" in quotes, one a unit.
        for (std::size_t q = line.find('"'); q != std::string::npos;
             q = line.find('"', line.find('"', q + 1) + 1)) {
            const std::size_t first = line.find(';', q);
            const std::size_t second = line.find(';', first + 1);
            p.names.push_back(line.substr(first + 1, second - first - 1));
        }
        played.push_back(std::move(p));
    }
    return played;
}

}  // namespace

TEST(ProgramConcatenate, EachTriggerModeSendsAsItSaysThroughOscdump) {
    TempFolder dir;
    int in = osctest::freeUdpPort(), out = osctest::freeUdpPort();
    // Five units under the circle around (0.52, 0.5), one far outside it.
    ofJson data = {
        {"active", true},
        {"radius", 0.2},
        {"selected", {"", ""}},
        {"points",
         {unit("a.wav", 0.48, 1, 1), unit("b.wav", 0.5, 2, 2), unit("c.wav", 0.52, 3, 3),
          unit("d.wav", 0.54, 4, 4), unit("e.wav", 0.56, 5, 5), unit("out.wav", 0.9, 6, 6)}}};
    ASSERT_TRUE(ofSavePrettyJson(dir / "corpus.vrk",
                                 setdoc::throughOneModule("concatenate", data, in, out)));
    osctest::Subprocess dump({"oscdump", "-L", std::to_string(out)}, true);
    osctest::Subprocess program({(ofGetExecutableFolder() / "orvane").string()});
    ASSERT_TRUE(program.started());
    std::string window = untitledWindow();
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(loadSet(window, dir / "corpus.vrk")) << "the set did not load";

    auto send = [&](const std::string& address, const std::string& value) {
        osctest::run(
            {"oscsend", "127.0.0.1", std::to_string(in), "/concatenate/1/" + address, "f", value});
    };
    // What arrives over the next while, from the end of what arrived so far.
    auto collect = [&](std::chrono::milliseconds length) {
        const std::size_t from = dump.readOutput(10ms).size();
        const auto end = std::chrono::steady_clock::now() + length;
        while (std::chrono::steady_clock::now() < end)
            dump.readOutput(20ms);
        return playedIn(dump.readOutput(10ms), from);
    };
    send("control/y", "0.5");
    send("control/x", "0.52");
    // The selection arrived once the set took the cursor.
    bool arrived = false;
    for (int i = 0; i < 100 && !arrived; ++i)
        arrived = dump.readOutput(50ms).find("\"0;c.wav;3\"") != std::string::npos;
    ASSERT_TRUE(arrived) << dump.readOutput(10ms);

    // The periods keep to the clock, each sent in the first frame after it
    // falls due, so that lateness never adds up: each send is within a
    // frame of its time from the first. A frame here is the program's on a
    // loaded machine or under the sanitizers, with oscdump's delivery, so
    // the bound is looser than a frame at 60 fps, which the page's own
    // tests check on a held clock.
    const double frame = 0.06;
    {
        SCOPED_TRACE("metronome");
        send("trigger/period", "200");
        send("trigger/mode", "1");
        collect(300ms);  // the mode taken
        const std::vector<Played> played = collect(1700ms);
        ASSERT_GE(played.size(), 7u);
        for (std::size_t i = 0; i < played.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(played[i].at - played[0].at, 0.2 * double(i), frame);
            EXPECT_EQ(played[i].names,
                      (std::vector<std::string>{"c.wav", "b.wav", "d.wav", "a.wav", "e.wav"}));
        }
    }
    {
        SCOPED_TRACE("random");
        send("trigger/no-repeat", "2");
        send("trigger/period", "100");
        send("trigger/mode", "2");
        collect(300ms);
        const std::vector<Played> played = collect(1500ms);
        ASSERT_GE(played.size(), 10u);
        const std::set<std::string> circle = {"a.wav", "b.wav", "c.wav", "d.wav", "e.wav"};
        for (std::size_t i = 0; i < played.size(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_EQ(played[i].names.size(), 1u);
            EXPECT_TRUE(circle.count(played[i].names[0])) << played[i].names[0];
            for (std::size_t back = 1; back <= 2 && back <= i; ++back)
                EXPECT_NE(played[i].names[0], played[i - back].names[0]);
        }
    }
    {
        SCOPED_TRACE("fence");
        send("trigger/mode", "3");
        // The first selection the fence sees leaves once.
        std::vector<Played> played = collect(400ms);
        ASSERT_EQ(played.size(), 1u);
        EXPECT_EQ(played[0].names.at(0), "c.wav");
        // Moving about within c's reach, and standing, send nothing.
        for (const char* x : {"0.521", "0.519", "0.525", "0.515"})
            send("control/x", x);
        EXPECT_TRUE(collect(600ms).empty());
        send("control/x", "0.541");
        played = collect(400ms);
        ASSERT_EQ(played.size(), 1u);
        EXPECT_EQ(played[0].names.at(0), "d.wav");
        send("control/x", "0.52");
        collect(300ms);
    }
    {
        SCOPED_TRACE("chance");
        send("trigger/chance", "0");
        send("trigger/mode", "4");
        EXPECT_TRUE(collect(1000ms).empty());
        send("trigger/chance", "100");
        collect(200ms);
        const std::vector<Played> played = collect(1000ms);
        ASSERT_GE(played.size(), 8u);
        for (std::size_t i = 0; i < played.size(); ++i)
            EXPECT_NEAR(played[i].at - played[0].at, 0.1 * double(i), frame) << i;
    }
    {
        SCOPED_TRACE("farthest first");
        send("trigger/mode", "0");
        send("trigger/farthest-first", "1");
        send("control/x", "0.5");
        std::vector<Played> played = collect(500ms);
        ASSERT_FALSE(played.empty());
        EXPECT_EQ(played.back().names,
                  (std::vector<std::string>{"e.wav", "d.wav", "a.wav", "c.wav", "b.wav"}));
    }
}
