// The OSCQuery server of the real program, read and set with curl: a set
// whose OSC In serves OSCQuery, loaded from the command line, a Noise module
// behind it switched off through the server, and oscdump hearing it stop.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "OscTestSupport.h"
#include "SetDocument.h"
#include "TempFolder.h"
#include "ofFileUtils.h"
#include "ofJson.h"

namespace {

using namespace std::chrono_literals;

std::string curl(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"curl", "-s", "--max-time", "5"};
    argv.insert(argv.end(), args.begin(), args.end());
    osctest::Subprocess p(argv, true);
    std::string out = p.readOutput(6s);
    p.wait();
    return out;
}

// Everything oscdump has printed, read until it has been quiet for a while.
const std::string& drain(osctest::Subprocess& dump) {
    std::size_t size = 0;
    do {
        size = dump.readOutput(0ms).size();
        dump.readOutput(20ms);
    } while (dump.readOutput(0ms).size() != size);
    return dump.readOutput(0ms);
}

}  // namespace

TEST(ProgramOscQuery, CurlReadsTheTreeOfALoadedSetAndSwitchesItsNoiseModuleOff) {
    TempFolder dir;
    const int in = osctest::freeUdpPort(), out = osctest::freeUdpPort();
    const ofJson data = {{"active", true},  {"center x", 0.5}, {"center y", 0.5}, {"radius x", 0.2},
                         {"radius y", 0.2}, {"xSpeed", 1},     {"ySpeed", 1}};
    ofJson set = setdoc::throughOneModule("noise", data, in, out);
    set["in"][0]["oscquery"] = true;
    ASSERT_TRUE(ofSavePrettyJson(dir / "served.vrk", set));
    osctest::Subprocess dump({"oscdump", "-L", std::to_string(out)}, true);
    osctest::Subprocess program({(ofGetExecutableFolder() / "orvane").string(), "--no-intro",
                                 (dir / "served.vrk").string()});
    ASSERT_TRUE(program.started());

    const std::string base = "http://127.0.0.1:" + std::to_string(in);
    ofJson active;
    for (int i = 0; i < 100 && !active.is_object(); ++i) {
        std::this_thread::sleep_for(100ms);
        active = ofJson::parse(curl({base + "/noise/1/active"}), nullptr, false);
    }
    ASSERT_TRUE(active.is_object()) << "the program served no tree";
    EXPECT_EQ(active["FULL_PATH"], "/noise/1/active");
    EXPECT_EQ(active["VALUE"], ofJson::array({1}));
    const ofJson host = ofJson::parse(curl({base + "/?HOST_INFO"}), nullptr, false);
    EXPECT_EQ(host["OSC_PORT"], in);

    EXPECT_FALSE(dump.readOutput(2s).empty()) << "the active module sends";
    curl({"-X", "PUT", base + "/noise/1/active?VALUE=0"});
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(ofJson::parse(curl({base + "/noise/1/active?VALUE"}), nullptr, false),
              (ofJson{{"VALUE", {0}}}));
    const std::size_t heard = drain(dump).size();
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(drain(dump).size(), heard) << "switched off, it sends no more";
}
