// The OSCQuery server on its own, over a namespace the test writes as the
// frame loop would, without a window (so that the ThreadSanitizer build can
// run it): the LISTEN bound, what a client's sends reach, and the tree
// written from one thread while clients read it from the server's.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <thread>

#include "OscQueryClient.h"
#include "OscQueryServer.h"
#include "OscQueryTree.h"
#include "ofJson.h"
#include "ofxOscPacket.h"

namespace {

using namespace std::chrono_literals;

int testPort(int offset) {
    return 40000 + int(getpid() % 6000) * 4 + offset;
}

// n leaves "/m/0" ... "/m/<n-1>", each at value v.
void fill(OscQueryTree& tree, int n, float v) {
    OscQueryTree::Leaves leaves;
    for (int i = 0; i < n; ++i)
        leaves.push_back({"/m/" + std::to_string(i), 0, 1, 3, ""});
    tree.replace(std::move(leaves), std::vector<float>(std::size_t(n), v));
}

void moveAll(OscQueryTree& tree, int n, float v) {
    std::vector<OscQueryChange> changes;
    for (int i = 0; i < n; ++i)
        changes.push_back({std::size_t(i), v});
    tree.update(changes);
}

// The addresses of the binary frames that come within the time, added to
// addresses.
void collectAddresses(WebSocketPeer& peer, std::chrono::milliseconds time,
                      std::set<std::string>& addresses, std::size_t enough = SIZE_MAX) {
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end && addresses.size() < enough) {
        for (const WebSocketPeer::Frame& f : peer.take(50ms)) {
            std::vector<ofxOscMessage> messages;
            std::string error;
            if (f.binary && ofxOscDecodePacket(f.payload.data(), f.payload.size(), messages, error))
                for (const ofxOscMessage& m : messages)
                    addresses.insert(m.getAddress());
        }
    }
}

std::set<std::string> addressesOf(WebSocketPeer& peer, std::chrono::milliseconds time) {
    std::set<std::string> addresses;
    collectAddresses(peer, time, addresses);
    return addresses;
}

}  // namespace

TEST(OscQueryServer, AClientListensToAtMostTheBoundAndOnlyToPathsOfTheNamespace) {
    auto tree = std::make_shared<OscQueryTree>();
    const int n = int(OscQueryServer::maxListens) + 100;
    fill(*tree, n, 0);
    OscQueryServer server(tree, {"test", 1}, testPort(0), [](const char*, std::size_t) {});
    ASSERT_TRUE(server.isListening());
    WebSocketPeer peer;
    ASSERT_TRUE(peer.connect(testPort(0)));
    peer.sendText(R"({"COMMAND":"LISTEN","DATA":"/nowhere"})");
    for (int i = 0; i < n; ++i)
        peer.sendText(R"({"COMMAND":"LISTEN","DATA":"/m/)" + std::to_string(i) + "\"}");
    // The server takes the commands in their order on its own thread: on
    // a loaded machine, under the sanitizers, a few thousand take seconds,
    // and a path listened to after a move hears the next one. So the values
    // move again each second until the bound's worth has come, then once
    // more for any past it.
    std::set<std::string> got;
    const auto end = std::chrono::steady_clock::now() + 60s;
    for (int round = 1;
         got.size() < OscQueryServer::maxListens && std::chrono::steady_clock::now() < end;
         ++round) {
        moveAll(*tree, n, 0.001f * float(round));
        collectAddresses(peer, 1s, got, OscQueryServer::maxListens);
    }
    moveAll(*tree, n, 0.5f);
    collectAddresses(peer, 1s, got);
    EXPECT_EQ(got.size(), OscQueryServer::maxListens);
    EXPECT_FALSE(got.count("/nowhere"));
    EXPECT_TRUE(got.count("/m/0"));
    EXPECT_FALSE(got.count("/m/" + std::to_string(n - 1))) << "one past the bound";
}

TEST(OscQueryServer, WhatAClientSendsReachesDeliverWholeAndOnlyThat) {
    auto tree = std::make_shared<OscQueryTree>();
    fill(*tree, 2, 0);
    std::mutex mutex;
    std::vector<std::string> delivered;
    OscQueryServer server(tree, {"test", 1}, testPort(1), [&](const char* data, std::size_t size) {
        std::lock_guard<std::mutex> lock(mutex);
        delivered.emplace_back(data, size);
    });
    ASSERT_TRUE(server.isListening());
    WebSocketPeer peer;
    ASSERT_TRUE(peer.connect(testPort(1)));
    ofxOscMessage message("/m/1");
    message.addFloatArg(0.25f);
    std::string error;
    const std::vector<char> datagram = ofxOscEncodeMessage(message, false, error);
    peer.sendBinary(datagram);
    peer.sendText(R"({"COMMAND":"LISTEN","DATA":"/m/0"})");  // a command is not delivered
    // The socket's message and the HTTP request come on two connections,
    // whose order the server need not keep: the first is let in first.
    for (int i = 0; i < 200; ++i) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!delivered.empty()) break;
        }
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(httpRequest(testPort(1), "GET", "/m/0?VALUE=1").status, 204);
    EXPECT_EQ(httpRequest(testPort(1), "GET", "/m/9?VALUE=1").status, 404);
    std::this_thread::sleep_for(200ms);
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered[0], std::string(datagram.begin(), datagram.end()));
    std::vector<ofxOscMessage> set;
    ASSERT_TRUE(ofxOscDecodePacket(delivered[1].data(), delivered[1].size(), set, error));
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set[0].getAddress(), "/m/0");
    EXPECT_EQ(set[0].getArgAsFloat(0), 1.0f);
}

TEST(OscQueryServer, TheTreeWrittenWhileClientsReadAndListenStaysWhole) {
    auto tree = std::make_shared<OscQueryTree>();
    fill(*tree, 50, 0);
    OscQueryServer server(tree, {"test", 1}, testPort(2), [](const char*, std::size_t) {});
    ASSERT_TRUE(server.isListening());
    std::vector<std::unique_ptr<WebSocketPeer>> peers;
    for (int c = 0; c < 4; ++c) {
        peers.push_back(std::make_unique<WebSocketPeer>());
        ASSERT_TRUE(peers.back()->connect(testPort(2)));
        for (int i = 0; i < 50; ++i)
            peers.back()->sendText(R"({"COMMAND":"LISTEN","DATA":"/m/)" + std::to_string(i) +
                                   "\"}");
    }
    std::atomic<bool> done{false};
    std::atomic<int> badReplies{0};
    std::thread reader([&] {
        while (!done) {
            HttpResponse r = httpRequest(testPort(2), "GET", "/m");
            const ofJson tree = ofJson::parse(r.body, nullptr, false);
            if (r.status != 200 || !tree.contains("CONTENTS")) ++badReplies;
        }
    });
    // The frame loop's writes: values every "frame", the list now and then.
    for (int frame = 0; frame < 300; ++frame) {
        if (frame % 50 == 0)
            fill(*tree, 50 + frame / 50, float(frame) / 300);
        else
            moveAll(*tree, 50, float(frame) / 300);
        std::this_thread::sleep_for(1ms);
    }
    done = true;
    reader.join();
    EXPECT_EQ(badReplies, 0);
    for (auto& peer : peers) {
        EXPECT_TRUE(peer->isOpen());
        EXPECT_FALSE(addressesOf(*peer, 100ms).empty());
    }
    EXPECT_EQ(server.clientCount(), 4u);
}

TEST(OscQueryServer, APortThatCannotBeBoundServesNothing) {
    auto tree = std::make_shared<OscQueryTree>();
    OscQueryServer first(tree, {"test", 1}, testPort(3), [](const char*, std::size_t) {});
    ASSERT_TRUE(first.isListening());
    OscQueryServer second(tree, {"test", 1}, testPort(3), [](const char*, std::size_t) {});
    EXPECT_FALSE(second.isListening());
    OscQueryServer none(tree, {"test", 1}, 70000, [](const char*, std::size_t) {});
    EXPECT_FALSE(none.isListening());
}
