// The OSCQuery server of an OSC input, through a real TCP client and a real
// WebSocket client against a running application: the namespace of a set
// with one module of each kind, values set and listened to, modules coming
// and going, the setting in the set file, the client bound, and zeroconf
// where an Avahi daemon answers.

#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>

#include <array>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "AppHarness.h"
#include "EndpointEntry.h"
#include "FuzzEntries.h"
#include "FuzzInputs.h"
#include "ModuleNode.h"
#include "NNIPage.h"
#include "NoiseGenerator.h"
#include "OscQueryClient.h"
#include "ofxOscPacket.h"

namespace {

using namespace std::chrono_literals;

// A port number of this process's own: UDP for the input, TCP (the same
// number) for its server.
int testPort(int offset) {
    // Four ports per process, at offsets 0 to 3, all within 20000..55999. For example, pid 12345
    // gives 12345 % 9000 = 3345, then 3345 * 4 = 13380, plus 20000 = 33380, so offset 2 is 33382.
    // Processes whose pids differ modulo 9000 get ranges that do not overlap. Tests in one process
    // reuse offsets one after another, which is fine because each Served is destroyed at the end
    // of its test.
    return 20000 + int(getpid() % 9000) * 4 + offset;
}

// A running application with one OSC input on port, whose OSCQuery server answers on the same
// number over TCP. inputNode is the input's name in the graph, for connecting it to modules.
struct Served {
    AppHarness h;
    int port;
    std::string portText;
    std::string inputNode;

    // If the harness failed to start, no input is added and the test stops at REQUIRE_APP.
    // Otherwise the input gets the setting {true, 0}, the same pair later read back as
    // OscQuerySetting, where 0 keeps the server on the input's own number.
    explicit Served(int offset) : port(testPort(offset)), portText(std::to_string(port)) {
        inputNode = "osc:" + portText;
        if (!h.ok()) return;
        h.app->addOscIn(portText, 0.1f, 0.5f, {true, 0});
    }
    // An edge from the input to the module, so values sent to the server reach it as OSC would. A
    // module left unconnected must not move.
    void connectTo(const std::string& module) {
        h.app->graph.connect({inputNode, module, false, true, false, 0, 0});
    }
    // Any status other than 200 yields a JSON null, so callers index an empty value rather than
    // failing twice. parse is called with exceptions off, so a malformed body gives a discarded
    // value instead of throwing.
    ofJson get(const std::string& target, int expectStatus = 200) {
        HttpResponse r = httpRequest(port, "GET", target);
        EXPECT_EQ(r.status, expectStatus) << target;
        if (r.status != 200) return nullptr;
        return ofJson::parse(r.body, nullptr, false);
    }
};

// Throws, rather than returning null, if index is past the end or the module there is not an
// Interpolate node. The tests add "interpolate" first, so they ask for index 0.
NNIPage& nniPage(ofApp& app, int index) {
    return dynamic_cast<ModuleNode<NNIPage>&>(*app.graph.modules().at(std::size_t(index)))
        .getPage();
}

// Checks a node of the tree against the proposal's structure: every node
// has its FULL_PATH; a container has CONTENTS whose keys extend its path by
// one part; a leaf has a TYPE of OSC type tags, an ACCESS from 0 to 3, and
// where present a VALUE and a RANGE of one entry per type tag, a RANGE
// entry's MIN not above its MAX, and a string DESCRIPTION. Appends the
// leaves' paths.
void checkNode(const ofJson& node, const std::string& path, std::set<std::string>& leaves) {
    // Each failure is reported with the node's path, so a fault deep in the tree names where it
    // is.
    SCOPED_TRACE(path);
    ASSERT_TRUE(node.is_object());
    ASSERT_TRUE(node.contains("FULL_PATH"));
    EXPECT_EQ(node["FULL_PATH"], path);
    if (node.contains("DESCRIPTION")) {
        EXPECT_TRUE(node["DESCRIPTION"].is_string());
    }
    // A node with CONTENTS is treated as a container and must not also carry a TYPE. Only leaves
    // reach the checks after the early return.
    if (node.contains("CONTENTS")) {
        ASSERT_TRUE(node["CONTENTS"].is_object());
        EXPECT_FALSE(node.contains("TYPE"));
        for (const auto& [key, child] : node["CONTENTS"].items()) {
            EXPECT_EQ(key.find('/'), std::string::npos);
            // The root's path is "/", so its children become "/noise" rather than "//noise".
            // Deeper nodes append "/" and the key to their own path.
            checkNode(child, (path == "/" ? "" : path) + "/" + key, leaves);
        }
        return;
    }
    ASSERT_TRUE(node.contains("TYPE") && node["TYPE"].is_string());
    const std::string type = node["TYPE"];
    // Every character of TYPE must be one of the listed OSC type tags. For example, "ff" passes
    // and "fz" fails.
    EXPECT_EQ(type.find_first_not_of("ifsbhdtTFNIcrm"), std::string::npos);
    ASSERT_TRUE(node.contains("ACCESS") && node["ACCESS"].is_number_integer());
    const int access = node["ACCESS"];
    EXPECT_GE(access, 0);
    EXPECT_LE(access, 3);
    if (node.contains("VALUE")) {
        // ACCESS is read as bits: 1 means readable and 2 means writable. A leaf with a VALUE must
        // have bit 1 set, so an ACCESS of 2 with a VALUE fails.
        EXPECT_TRUE(access & 1) << "a value that cannot be read";
        ASSERT_TRUE(node["VALUE"].is_array());
        // One VALUE entry is expected per type tag. A "ff" leaf holds two values.
        EXPECT_EQ(node["VALUE"].size(), type.size());
    }
    if (node.contains("RANGE")) {
        ASSERT_TRUE(node["RANGE"].is_array());
        ASSERT_EQ(node["RANGE"].size(), type.size());
        for (const ofJson& range : node["RANGE"])
            if (range.contains("MIN") && range.contains("MAX")) {
                EXPECT_LE(range["MIN"].get<double>(), range["MAX"].get<double>());
            }
    }
    // Only leaves are recorded, because containers return before reaching this line.
    leaves.insert(path);
}

// Text frames hold JSON commands such as PATH_ADDED and are skipped here. Each binary frame must
// decode as an OSC packet, and the messages of all frames are appended in arrival order.
std::vector<ofxOscMessage> decode(const std::vector<WebSocketPeer::Frame>& frames) {
    std::vector<ofxOscMessage> messages;
    for (const WebSocketPeer::Frame& f : frames) {
        if (!f.binary) continue;
        std::string error;
        EXPECT_TRUE(ofxOscDecodePacket(f.payload.data(), f.payload.size(), messages, error))
            << error;
    }
    return messages;
}

// Steps frames until done holds, at most about two seconds.
template <class Done>
bool frameUntil(AppHarness& h, Done done) {
    // done is checked after each frame, so an answer that is ready after one frame ends the wait
    // at once. The 200 tries with 10 ms sleeps give up after about two seconds plus frame time.
    for (int i = 0; i < 200; ++i) {
        h.frame();
        if (done()) return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

}  // namespace

TEST(OscQuery, TheTreeListsEveryAddressOfASetWithOneModuleOfEachKind) {
    Served s(0);
    REQUIRE_APP(s.h);
    for (const char* kind : {"interpolate", "concatenate", "trigger", "draw", "gesture", "noise"})
        s.h.app->addModule(kind, 0.5f, 0.5f);
    // One frame lets the server's namespace take in the six new modules before it is fetched.
    s.h.frame();

    const ofJson root = s.get("/");
    std::set<std::string> leaves;
    checkNode(root, "/", leaves);

    // Point addresses aside (how many points a new map holds is the map's
    // affair), each module lists what its page takes.
    std::set<std::string> named;
    std::map<std::string, std::set<int>> points;
    // Addresses under "/point/N/" are split off by map and number. All other leaves must match the
    // expected set exactly.
    for (const std::string& path : leaves) {
        const std::size_t at = path.find("/point/");
        if (at == std::string::npos) {
            named.insert(path);
            continue;
        }
        // Seven is the length of "/point/". For "/interpolate/1/point/12/x", at is 14, rest is
        // "12/x" and slash is 2, giving point 12 of map "/interpolate/1" with the suffix "/x".
        const std::string rest = path.substr(at + 7);
        const std::size_t slash = rest.find('/');
        // Interpolate's points can also be left out of the interpolation.
        const bool exclude =
            rest.substr(slash) == "/exclude" && path.rfind("/interpolate/", 0) == 0;
        EXPECT_TRUE(rest.substr(slash) == "/x" || rest.substr(slash) == "/y" || exclude) << path;
        points[path.substr(0, at)].insert(std::stoi(rest.substr(0, slash)));
    }
    std::set<std::string> expected = {"/global/active", "/global/control/x", "/global/control/y"};
    for (const char* map : {"/interpolate/1", "/concatenate/1", "/trigger/1", "/draw/1"})
        for (const char* address : {"/active", "/control/x", "/control/y"})
            expected.insert(std::string(map) + address);
    expected.insert("/concatenate/1/radius");
    // Concatenate carries its trigger settings under its own "trigger/" branch, alongside its
    // radius.
    for (const char* address : {"/trigger/mode", "/trigger/period", "/trigger/chance",
                                "/trigger/no-repeat", "/trigger/farthest-first"})
        expected.insert(std::string("/concatenate/1") + address);
    for (const char* map : {"/interpolate/1", "/trigger/1", "/draw/1"})
        for (const char* address : {"/glide/time", "/glide/curve"})
            expected.insert(std::string(map) + address);
    for (const char* address :
         {"/control/x", "/control/y", "/transport/play", "/transport/stop", "/transport/next",
          "/transport/previous", "/transport/random", "/transport/record", "/transport/scrub",
          "/transport/speed", "/transport/direction", "/transport/quantise"})
        expected.insert(std::string("/gesture/1") + address);
    for (const char* address : {"/active", "/control/x", "/control/y"})
        expected.insert(std::string("/noise/1") + address);
    EXPECT_EQ(named, expected);
    // A map's points are numbered from 0 without gaps.
    for (const auto& [map, numbers] : points) {
        SCOPED_TRACE(map);
        // A set keeps its numbers sorted and distinct. So a smallest number of 0 and a largest of
        // size minus 1 means there are no gaps; for example, {0,1,2} has size 3 and largest 2.
        EXPECT_EQ(*numbers.begin(), 0);
        EXPECT_EQ(*numbers.rbegin(), int(numbers.size()) - 1);
    }
    const std::size_t nniPoints = nniPage(*s.h.app, 0).getMap().points.size();
    // The listing shows at most 1000 points of a map, whatever the page holds. An empty map gives
    // an empty set here, which matches a minimum of 0.
    EXPECT_EQ(points["/interpolate/1"].size(), std::min<std::size_t>(nniPoints, 1000));

    // A value as the page holds it, an action with none.
    const ofJson active = root["CONTENTS"]["noise"]["CONTENTS"]["1"]["CONTENTS"]["active"];
    // A new noise module starts inactive, so its switch reads 0 and can be both read and written.
    EXPECT_EQ(active["VALUE"], ofJson::array({0}));
    EXPECT_EQ(active["ACCESS"], 3);
    const ofJson play =
        root["CONTENTS"]["gesture"]["CONTENTS"]["1"]["CONTENTS"]["transport"]["CONTENTS"]["play"];
    // A transport action can only be written (ACCESS 2) and carries no VALUE.
    EXPECT_EQ(play["ACCESS"], 2);
    EXPECT_FALSE(play.contains("VALUE"));
    // A range of its own where the setting is not a share.
    const ofJson transport =
        root["CONTENTS"]["gesture"]["CONTENTS"]["1"]["CONTENTS"]["transport"]["CONTENTS"];
    EXPECT_EQ(transport["speed"]["VALUE"], ofJson::array({1}));
    // Speed runs from 0.1 to 4 and direction up to 2, unlike the 0..1 of most settings.
    EXPECT_EQ(transport["speed"]["RANGE"][0]["MIN"], 0.1);
    EXPECT_EQ(transport["speed"]["RANGE"][0]["MAX"], 4);
    EXPECT_EQ(transport["direction"]["RANGE"][0]["MAX"], 2);
}

// The listing and the pages' control input agree: every address with a
// value reads back what a control message to it set (1 for the switches).
TEST(OscQuery, EveryAddressWithAValueReadsBackWhatItsControlMessageSet) {
    // The page data loads three points at x 0, 0.2 and 0.4, each with parameter "1/1". This gives
    // the point, exclude and lock addresses that the closing list requires.
    Served s(3);
    REQUIRE_APP(s.h);
    for (const char* kind : {"interpolate", "concatenate", "trigger", "draw", "gesture", "noise"})
        s.h.app->addModule(kind, 0.5f, 0.5f);
    ofJson points = ofJson::array();
    for (int i = 0; i < 3; ++i)
        points.push_back(
            {{"id", i}, {"parameters", {{"1/1", 0.5}}}, {"pos", {{"x", 0.2 * i}, {"y", 0.1}}}});
    ASSERT_TRUE(s.h.app->graph.modules()[0]->loadJson(
        {{"active", false}, {"parameters", {"1/1"}}, {"points", points}, {"selected", {"", ""}}}));
    s.h.frame();
    std::set<std::string> leaves;
    checkNode(s.get("/"), "/", leaves);
    std::set<std::string> checked;
    for (const std::string& path : leaves) {
        // Global addresses are write only, so they have no VALUE to read back.
        if (path.rfind("/global/", 0) == 0) continue;
        const ofJson leaf = s.get(path);
        if (!leaf.contains("VALUE")) continue;
        SCOPED_TRACE(path);
        // head is the slash after the module's number. For "/noise/1/control/x", find('/', 1) is 6
        // and the next slash is at 8. That gives the module "noise/1" and the address "control/x".
        const std::size_t head = path.find('/', path.find('/', 1) + 1);
        ModuleInterface* module = s.h.app->graph.moduleNamed(path.substr(1, head - 1));
        ASSERT_NE(module, nullptr);
        const std::string address = path.substr(head + 1);
        const bool onOff = address == "active" || address == "transport/record" ||
                           address == "transport/quantise" || address == "trigger/farthest-first" ||
                           address == "glide/curve" || address.rfind("lock/", 0) == 0 ||
                           address.ends_with("/exclude");
        // 0.375 of the range, a whole number where the range is wider than
        // 0..1 (a mode's index, a direction, a period in ms, a speed).
        const float min = leaf["RANGE"][0]["MIN"].get<float>();
        const float max = leaf["RANGE"][0]["MAX"].get<float>();
        // For a 0..1 range the value is 0.375. Speed, 0.1..4, gives 0.1 + 0.375 * 3.9 = 1.5625,
        // which rounds to 2. Direction, 0..2, gives 0.75, which rounds to 1.
        const float share = min + 0.375f * (max - min);
        const float value = onOff ? 1.0f : (max - min > 1 ? std::round(share) : share);
        module->controlInput(address, value);
        s.h.frame();
        // The comparison is exact, so the server must report the float as the page stored it, with
        // no rescaling.
        EXPECT_EQ(s.get(path + "?VALUE")["VALUE"], ofJson::array({value}));
        // Switches are set back to 0 after their check, leaving the page as it was for the
        // addresses checked after.
        if (onOff) module->controlInput(address, 0);
        checked.insert(path);
    }
    // These addresses must each have been exercised. This keeps the loop from passing merely
    // because the listing lacked them.
    for (const char* path :
         {"/interpolate/1/point/2/y", "/interpolate/1/point/2/exclude", "/interpolate/1/lock/1/1",
          "/interpolate/1/glide/time", "/trigger/1/glide/curve", "/concatenate/1/radius",
          "/concatenate/1/trigger/period", "/concatenate/1/trigger/farthest-first",
          "/gesture/1/transport/record", "/gesture/1/control/y", "/noise/1/control/x",
          "/draw/1/active", "/gesture/1/transport/speed", "/gesture/1/transport/direction",
          "/gesture/1/transport/quantise"})
        EXPECT_TRUE(checked.count(path)) << path;
}

TEST(OscQuery, PathsAndAttributesAnswerAsTheProposalSays) {
    Served s(1);
    REQUIRE_APP(s.h);
    s.h.app->addModule("noise", 0.5f, 0.5f);
    s.h.frame();

    struct Case {
        const char* target;
        int status;
        const char* body;  // the JSON answered, or "" for none
    };
    const Case cases[] = {
        {"/noise/1/control/x?VALUE", 200, R"({"VALUE":[0.5]})"},
        {"/noise/1/control/x?RANGE", 200, R"({"RANGE":[{"MAX":1.0,"MIN":0.0}]})"},
        {"/noise/1/control/x?TYPE", 200, R"({"TYPE":"f"})"},
        {"/noise/1/control/x?ACCESS", 200, R"({"ACCESS":3})"},
        {"/noise/1/control/x?FULL_PATH", 200, R"({"FULL_PATH":"/noise/1/control/x"})"},
        {"/global/control/x?VALUE", 204, ""},  // write only: no value
        {"/noise/1?VALUE", 204, ""},           // a container
        {"/noise/1?ACCESS", 200, R"({"ACCESS":0})"},
        {"/noise/1/control/x?COLOUR", 400, ""},  // no such attribute
        {"/noise/2", 404, ""},
        {"/noise/1/control/z", 404, ""},
        {"/noise/1/control/x?VALUE=x", 400, ""},
        {"/global/control/x?VALUE=2", 204, ""},  // write only takes values
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        HttpResponse r = httpRequest(s.port, "GET", c.target);
        EXPECT_EQ(r.status, c.status);
        // An empty body string marks a case whose response must have no body at all. This covers
        // the 204, 400 and 404 answers.
        if (*c.body) {
            EXPECT_EQ(ofJson::parse(r.body, nullptr, false), ofJson::parse(c.body));
        } else {
            EXPECT_EQ(r.body, "");
        }
    }
    // A trailing "/" names the same node.
    EXPECT_EQ(s.get("/noise/1/"), s.get("/noise/1"));

    const ofJson host = s.get("/?HOST_INFO");
    EXPECT_EQ(host["NAME"], "Orvane");
    // OSC_PORT is the UDP port the input listens on, the same number Served chose.
    EXPECT_EQ(host["OSC_PORT"], s.port);
    EXPECT_EQ(host["OSC_TRANSPORT"], "UDP");
    for (const char* extension :
         {"ACCESS", "VALUE", "RANGE", "DESCRIPTION", "LISTEN", "PATH_ADDED", "PATH_REMOVED"})
        EXPECT_EQ(host["EXTENSIONS"][extension], true) << extension;
}

TEST(OscQuery, ValuesSetByHttpAndWebSocketMoveTheModuleAsOscWould) {
    Served s(2);
    REQUIRE_APP(s.h);
    s.h.app->addModule("interpolate", 0.5f, 0.5f);
    s.h.app->addModule("noise", 0.6f, 0.5f);  // not connected to the input
    s.connectTo("interpolate/1");
    s.h.frame();
    const NNIPage& page = nniPage(*s.h.app, 0);

    // A VALUE in the query sets the value, by GET as well as PUT, and the answer is 204 with no
    // body.
    EXPECT_EQ(httpRequest(s.port, "GET", "/interpolate/1/control/x?VALUE=0.25").status, 204);
    // The new value reaches the cursor through the application's frames, not during the request,
    // so the test steps frames until it lands.
    EXPECT_TRUE(frameUntil(s.h, [&] { return page.getMap().getCursor().x == 0.25f; }));
    // A global address reaches the connected Interpolate module as well.
    EXPECT_EQ(httpRequest(s.port, "PUT", "/global/control/y?VALUE=0.125").status, 204);
    EXPECT_TRUE(frameUntil(s.h, [&] { return page.getMap().getCursor().y == 0.125f; }));
    EXPECT_EQ(s.get("/interpolate/1/control/x?VALUE")["VALUE"], ofJson::array({0.25}));

    WebSocketPeer peer;
    ASSERT_TRUE(peer.connect(s.port));
    ofxOscMessage message("/interpolate/1/control/x");
    message.addFloatArg(0.75f);
    std::string error;
    // A binary WebSocket frame carrying an OSC message is handled like one arriving over UDP.
    peer.sendBinary(ofxOscEncodeMessage(message, false, error));
    EXPECT_TRUE(frameUntil(s.h, [&] { return page.getMap().getCursor().x == 0.75f; }));

    // As the same OSC message would: a module the input does not reach
    // stays where it was.
    EXPECT_EQ(httpRequest(s.port, "GET", "/noise/1/control/x?VALUE=0.9").status, 204);
    s.h.frame(3);
    EXPECT_EQ(s.get("/noise/1/control/x?VALUE")["VALUE"], ofJson::array({0.5}));
}

TEST(OscQuery, AListenerGetsTheCursorAsItMovesUntilItIgnoresIt) {
    Served s(3);
    REQUIRE_APP(s.h);
    s.h.app->addModule("interpolate", 0.5f, 0.5f);
    s.h.app->addModule("noise", 0.6f, 0.5f);
    // Active noise fed into Interpolate moves the cursor every frame as time advances. That
    // movement is what the listener receives.
    s.h.app->graph.connect({"noise/1", "interpolate/1", false, false, false, 0, 0});
    s.h.app->graph.modules()[1]->controlInput("active", 1);
    s.h.frame();

    WebSocketPeer peer;
    ASSERT_TRUE(peer.connect(s.port));
    peer.sendText(R"({"COMMAND":"LISTEN","DATA":"/interpolate/1/control/x"})");
    // Without this pause, the frames below could run before the server has registered the LISTEN.
    std::this_thread::sleep_for(50ms);  // the command reaches the server
    std::vector<ofxOscMessage> got;
    // Sixty frames of 16 ms each, gathering whatever the server has sent after each one.
    for (int i = 0; i < 60; ++i) {
        s.h.advance(16);
        s.h.frame();
        std::vector<ofxOscMessage> more = decode(peer.take(15ms));
        got.insert(got.end(), more.begin(), more.end());
    }
    // This collects messages still on their way after the last frame, so the final value can be
    // compared with the cursor.
    std::vector<ofxOscMessage> rest = decode(peer.take(200ms));
    got.insert(got.end(), rest.begin(), rest.end());
    ASSERT_GT(got.size(), 5u);
    std::set<float> values;
    for (const ofxOscMessage& m : got) {
        EXPECT_EQ(m.getAddress(), "/interpolate/1/control/x");  // nothing unlistened
        values.insert(m.getArgAsFloat(0));
    }
    EXPECT_GT(values.size(), 5u) << "the cursor's moves, not one value again";
    // The last value sent must be the cursor's current x. Otherwise the listener would have missed
    // the final move.
    EXPECT_EQ(got.back().getArgAsFloat(0), nniPage(*s.h.app, 0).getMap().getCursor().x);

    peer.sendText(R"({"COMMAND":"IGNORE","DATA":"/interpolate/1/control/x"})");
    std::this_thread::sleep_for(50ms);
    // This drains what was in flight before the IGNORE took effect, so only messages sent
    // afterwards are counted below.
    peer.take(50ms);
    for (int i = 0; i < 10; ++i) {
        s.h.advance(16);
        s.h.frame();
    }
    EXPECT_TRUE(decode(peer.take(200ms)).empty());
}

TEST(OscQuery, TheNamespaceFollowsModulesAddedAndRemoved) {
    Served s(0);
    REQUIRE_APP(s.h);
    s.h.app->addModule("noise", 0.5f, 0.5f);
    s.h.frame();
    WebSocketPeer peer;
    ASSERT_TRUE(peer.connect(s.port));
    // Before the Trigger module exists, its path answers 404.
    s.get("/trigger", 404);

    s.h.app->addModule("trigger", 0.6f, 0.5f);
    s.h.frame();
    const ofJson trigger = s.get("/trigger/1");
    EXPECT_EQ(trigger["CONTENTS"]["active"]["FULL_PATH"], "/trigger/1/active");
    std::set<std::string> added, removed;
    // PATH_ADDED carries a node object with its FULL_PATH, while PATH_REMOVED carries only the
    // path string. Binary frames are value updates and are skipped.
    auto collect = [&] {
        for (const WebSocketPeer::Frame& f : peer.take(300ms)) {
            if (f.binary) continue;
            const ofJson command = ofJson::parse(f.payload);
            if (command["COMMAND"] == "PATH_ADDED")
                added.insert(command["DATA"]["FULL_PATH"].get<std::string>());
            else if (command["COMMAND"] == "PATH_REMOVED")
                removed.insert(command["DATA"].get<std::string>());
        }
    };
    collect();
    EXPECT_TRUE(added.count("/trigger/1/control/x"));
    // The peer connected after noise was added, so noise's paths must not be announced to it.
    EXPECT_FALSE(added.count("/noise/1/active")) << "only what came";

    // Index 0 is the noise module, the first one added.
    s.h.app->graph.removeModule(0);
    s.h.frame();
    s.get("/noise/1", 404);
    // The remaining Trigger module keeps its name "trigger/1" after the removal.
    EXPECT_EQ(s.get("/trigger/1/active?FULL_PATH")["FULL_PATH"], "/trigger/1/active");
    collect();
    // The removal is announced as exactly the three leaves, with no container path.
    EXPECT_EQ(removed, (std::set<std::string>{"/noise/1/active", "/noise/1/control/x",
                                              "/noise/1/control/y"}));
}

// An entry is refused if "oscquery" is not a boolean, or if "http port" is not an integer from 1
// to 65535. A missing "oscquery" reads as off.
TEST(OscQuery, TheSettingTravelsInTheInputsSetFileEntryAndAbsentMeansOff) {
    struct Case {
        const char* entry;
        bool reads;
        OscQuerySetting setting;
    };
    const Case cases[] = {
        {R"({"port":"osc:9000"})", true, {false, 0}},
        {R"({"port":"osc:9000","oscquery":true})", true, {true, 0}},
        {R"({"port":"osc:9000","oscquery":true,"http port":9100})", true, {true, 9100}},
        {R"({"port":"osc:9000","http port":9100})", true, {false, 9100}},
        {R"({"port":"osc:9000","oscquery":1})", false, {}},
        {R"({"port":"osc:9000","http port":"9100"})", false, {}},
        {R"({"port":"osc:9000","http port":0})", false, {}},
        {R"({"port":"osc:9000","http port":65536})", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        EndpointEntry entry;
        ASSERT_EQ(readEndpointEntry(ofJson::parse(c.entry), entry), c.reads);
        if (!c.reads) continue;
        EXPECT_EQ(entry.oscQuery, c.setting);
        // Written again as it was read: nothing added where nothing was.
        EXPECT_EQ(ofJson(entry), ofJson::parse(c.entry));
    }

    Served s(1);
    REQUIRE_APP(s.h);
    ofJson saved = s.h.app->setDocument();
    // Served opened its input with the server on and no separate port. So the entry has "oscquery"
    // and leaves out "http port".
    EXPECT_EQ(saved["in"][0]["oscquery"], true);
    EXPECT_FALSE(saved["in"][0].contains("http port"));
    s.h.app->setOscQuery(s.portText, {false, 0});
    // A status of 0 means nothing answered on the port, so turning the setting off closes the
    // server.
    EXPECT_EQ(httpRequest(s.port, "GET", "/").status, 0) << "a server switched off goes";
    EXPECT_FALSE(s.h.app->setDocument()["in"][0].contains("oscquery"));
}

TEST(OscQuery, TheMenusToggleGivesTheInputsItOpensAServerAndUntickedNone) {
    AppHarness h;
    REQUIRE_APP(h);
    ofxDatGuiFolder* osc = h.app->menu->getFolder("OSC");
    ofxDatGuiToggle* toggle = osc->getToggle("OSCQuery");
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(toggle->getChecked()) << "off as the program starts";
    ofxDatGuiTextInput* in = h.app->menu->getTextInput("oscIn");
    // Two inputs: one opened while the toggle is unticked, one after ticking it.
    const int off = testPort(0), on = testPort(1);
    h.app->onOscTextInput({in, std::to_string(off)});
    toggle->setChecked(true, false);
    h.app->onOscTextInput({in, std::to_string(on)});
    h.frame();
    // The first input, opened while the toggle was off, has no server.
    EXPECT_EQ(httpRequest(off, "GET", "/").status, 0);
    EXPECT_EQ(httpRequest(on, "GET", "/?HOST_INFO").status, 200);
    EXPECT_EQ(h.app->getOscQuery(std::to_string(on)), (OscQuerySetting{true, 0}));
}

TEST(OscQuery, TheMenusHttpPortGivesTheInputsItOpensThatPortAndTextOfNoPortIsCleared) {
    AppHarness h;
    REQUIRE_APP(h);
    ofxDatGuiFolder* osc = h.app->menu->getFolder("OSC");
    ofxDatGuiTextInput* port = osc->getTextInput("oscQueryPort");
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->getLabel(), "http port");
    EXPECT_EQ(port->getText(), "") << "none as the program starts: the input's own number";
    osc->getToggle("OSCQuery")->setChecked(true, false);

    ofxDatGuiTextInput* in = h.app->menu->getTextInput("oscIn");

    // What is no TCP port leaves the field empty, and the input its own.
    for (const char* text : {"0", "65536", "80a", "-1", " 9000", "99999999999"}) {
        SCOPED_TRACE(text);
        port->setText(text);
        h.app->onOscTextInput({port, text});
        EXPECT_EQ(port->getText(), "");
    }
    const int own = testPort(0);
    h.app->onOscTextInput({in, std::to_string(own)});
    // With the field empty, the setting keeps 0, so the server answers on the input's own number.
    EXPECT_EQ(h.app->getOscQuery(std::to_string(own)), (OscQuerySetting{true, 0}));

    // A port is kept, as a number, for every input opened after it.
    const int udp = testPort(1), tcp = testPort(3);
    // A leading zero is accepted, and the field then shows the plain number.
    const std::string typed = "0" + std::to_string(tcp);
    port->setText(typed);
    h.app->onOscTextInput({port, typed});
    EXPECT_EQ(port->getText(), std::to_string(tcp));
    h.app->onOscTextInput({in, std::to_string(udp)});
    h.frame();
    EXPECT_EQ(h.app->getOscQuery(std::to_string(udp)), (OscQuerySetting{true, tcp}));
    EXPECT_EQ(httpRequest(tcp, "GET", "/?HOST_INFO").status, 200);
    // With a separate port set, nothing answers on the input's UDP number over TCP.
    EXPECT_EQ(httpRequest(udp, "GET", "/?HOST_INFO").status, 0);
    // The earlier input keeps its server on its own number after the field changes.
    EXPECT_EQ(httpRequest(own, "GET", "/?HOST_INFO").status, 200);
    // And saved with it, the other without.
    const ofJson in0 = h.app->setDocument()["in"];
    // Both inputs are saved. Only the one opened with a port set records it.
    ASSERT_EQ(in0.size(), 2u);
    for (const ofJson& entry : in0) {
        SCOPED_TRACE(entry.dump());
        if (entry["port"] == "osc:" + std::to_string(udp))
            EXPECT_EQ(entry["http port"], tcp);
        else
            EXPECT_FALSE(entry.contains("http port"));
    }
}

TEST(OscQuery, ClientsBeyondTheBoundAreRefusedAtTheHandshake) {
    Served s(2);
    REQUIRE_APP(s.h);
    std::vector<std::unique_ptr<WebSocketPeer>> peers;
    for (std::size_t i = 0; i < OscQueryServer::maxClients; ++i) {
        peers.push_back(std::make_unique<WebSocketPeer>());
        ASSERT_TRUE(peers.back()->connect(s.port)) << i;
    }
    WebSocketPeer onceTooMany;
    // The handshake beyond maxClients fails, while plain HTTP requests on the same port are still
    // served.
    EXPECT_FALSE(onceTooMany.connect(s.port));
    // The HTTP side still answers.
    EXPECT_EQ(httpRequest(s.port, "GET", "/?HOST_INFO").status, 200);
    // Destroying one peer closes its connection. The server may take a moment to notice, so the
    // code retries for about a second.
    peers.pop_back();
    bool connected = false;
    for (int i = 0; i < 50 && !connected; ++i) {
        std::this_thread::sleep_for(20ms);
        WebSocketPeer attempt;
        // Each attempt is destroyed at the end of its iteration, giving its place back before the
        // next attempt.
        connected = attempt.connect(s.port);
    }
    EXPECT_TRUE(connected) << "a place freed takes a client again";
}

TEST(OscQuery, AnAvahiDaemonFindsTheServiceWhereOneRuns) {
    if (std::system("avahi-browse --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "zeroconf part skipped: avahi-browse (avahi-utils) is not installed";
    Served s(3);
    REQUIRE_APP(s.h);
    std::string out;
    // Browsing is retried up to 20 times, 250 ms apart, until a resolved line carries this
    // server's port.
    for (int attempt = 0; attempt < 20 && out.find(";" + s.portText + ";") == std::string::npos;
         ++attempt) {
        std::this_thread::sleep_for(250ms);
        out.clear();
        // The flags mean: -r resolves the services found, -t stops after the current list, and -p
        // prints lines separated by semicolons. Error text is folded into the output so the skip
        // checks below can see it.
        FILE* pipe = popen("avahi-browse -rtp _oscjson._tcp 2>&1", "r");
        ASSERT_NE(pipe, nullptr);
        std::array<char, 512> line{};
        while (fgets(line.data(), int(line.size()), pipe))
            out += line.data();
        pclose(pipe);
        // Without a daemon the zeroconf check cannot run, so the test is skipped rather than
        // failed.
        if (out.find("Daemon not running") != std::string::npos ||
            out.find("Failed to create client") != std::string::npos)
            GTEST_SKIP() << "zeroconf part skipped: no Avahi daemon runs on this machine ("
                         << out.substr(0, out.find('\n')) << ")";
    }
    // A resolved line: "=;interface;protocol;name;type;domain;host;address;port;txt",
    // the name's space written "\032".
    EXPECT_NE(out.find(";Orvane\\032" + s.portText + ";_oscjson._tcp;"), std::string::npos) << out;
    // The port field of the resolved line must be the server's TCP port.
    EXPECT_NE(out.find(";" + s.portText + ";"), std::string::npos) << out;
}

// The request fuzz target's kept inputs, through its entry.
TEST(OscQueryFuzzInputs, EachRequestIsAnsweredInOrder) {
    // At least one kept input must exist, so an empty corpus cannot pass without running anything.
    auto inputs = fuzzInputs("oscquery_request");
    ASSERT_FALSE(inputs.empty());
    for (const auto& [name, bytes] : inputs) {
        SCOPED_TRACE(name);
        // Each input goes through the same entry the fuzz target uses. The test passes if every
        // one returns without failing.
        fuzzOscQueryRequest(bytes.data(), bytes.size());
    }
}
