// One frame of a full graph in the graph and grid views, and one routing
// pass over many busy connections.

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <mutex>

#include "BenchGl.h"
#include "Digits.h"
#include "RecordingModule.h"
#include "ofApp.h"
#include "ofAppRunner.h"
#include "ofFbo.h"
#include "ofTime.h"
#include "ofUtils.h"

namespace {

// The routing pass as it was before it ran over connections resolved ahead:
// every frame it split node names, found modules by comparing names and
// keyed every value into ordered maps of strings. Kept as the baseline of the
// routing benchmark, beside the pass of today in the same run.
// What one connection gathers from its source.
struct Buckets {
    std::map<std::string, float> singleValues;              // last write wins
    std::map<std::string, std::vector<float>> multiValues;  // every value, in order
    std::vector<std::pair<std::string, std::vector<std::string>>> stringMessages;
};

std::string midiKey(const ofxMidiMessage& m) {
    std::string port;
    for (char c : m.portName)
        if (c != ' ' && c != '/') port += c;
    return port + "/" + std::to_string(m.channel) + "/" + std::to_string(m.control);
}

bool isNumber(const std::string& text) {
    return !text.empty() && digitsOnly(text);
}

void legacyRouteValues(ofApp& app) {
    std::vector<ofxMidiMessage> midiBatch;
    {
        std::lock_guard<std::mutex> lock(app.midiMutex);
        midiBatch.swap(app.midiQueue);
    }
    std::map<std::string, std::vector<ofxOscMessage>> oscInbox;
    for (auto& [port, receiver] : app.oscReceivers) {
        auto& inbox = oscInbox[port];
        ofxOscMessage message;
        while (receiver->getNextMessage(message))
            inbox.push_back(message);
    }

    for (const Connection& c : app.graph.connections()) {
        Buckets b;
        if (c.fromInputNode) {
            std::vector<std::string> parts = ofSplitString(c.fromId, ":");
            if (!parts.empty() && parts[0] == "osc") {
                auto inbox = parts.size() > 1 ? oscInbox.find(parts[1]) : oscInbox.end();
                if (inbox != oscInbox.end())
                    for (const ofxOscMessage& m : inbox->second)
                        b.multiValues[m.getAddress()].push_back(m.getArgAsFloat(0));
            } else if (parts.size() > 1) {
                // The device is all that follows "in:": MIDI port names of
                // this machine's MIDI systems hold ":" themselves.
                auto port = app.midiInPorts.find(c.fromId.substr(c.fromId.find(':') + 1));
                if (port != app.midiInPorts.end())
                    for (const ofxMidiMessage& m : midiBatch)
                        if (m.portName == port->second)
                            b.singleValues[midiKey(m)] = float(double(m.value) / 127.0);
            }
        } else {
            auto source =
                std::find_if(app.graph.modules().begin(), app.graph.modules().end(),
                             [&](const auto& m) { return m->node().getName() == c.fromId; });
            if (source != app.graph.modules().end()) {
                ModuleInterface& m = **source;
                const std::string& name = m.node().getName();
                if (!c.isDump) {
                    if (m.sendsValues())
                        for (const ValueMessage& v : std::vector<ValueMessage>(m.getValueQueue()))
                            b.singleValues[name + "/" + v.name] = v.value;
                    if (m.sendsMultiValues())
                        for (const ValueMessage& v :
                             std::vector<ValueMessage>(m.getMultiValueQueue()))
                            b.multiValues[v.name].push_back(v.value);
                    if (m.sendsStrings()) {
                        std::vector<std::string> strings = m.getStringOutputs();
                        if (!strings.empty())
                            b.stringMessages.emplace_back(m.getAddress(), std::move(strings));
                    }
                } else if (m.sendsValues()) {
                    for (const ValueMessage& v : std::vector<ValueMessage>(m.getEditQueue()))
                        b.singleValues[name + "/" + v.name] = v.value;
                }
            }
        }

        if (c.toOutputNode) {
            std::vector<std::string> parts = ofSplitString(c.toId, ":");
            if (parts.size() == 3 && parts[0] == "osc") {
                auto sender = app.oscSenders.find(parts[1] + ":" + parts[2]);
                if (sender == app.oscSenders.end()) continue;
                for (const auto& [address, values] : b.multiValues) {
                    ofxOscMessage m(address);
                    for (float v : values)
                        m.addFloatArg(v);
                    sender->second.sender->sendMessage(m, true);
                }
                for (const auto& [key, value] : b.singleValues) {
                    std::vector<std::string> k = ofSplitString(key, "/");
                    ofxOscMessage m("channel" + k[1] + "/control" +
                                    (k.size() > 2 ? k[2] : std::string()));
                    m.addFloatArg(value);
                    sender->second.sender->sendMessage(m, true);
                }
                for (const auto& [address, strings] : b.stringMessages) {
                    ofxOscMessage m(address);
                    for (const std::string& s : strings)
                        m.addStringArg(s);
                    sender->second.sender->sendMessage(m, true);
                }
            } else {
                auto output = app.midiOuts.find(c.toId);
                if (output == app.midiOuts.end() || !output->second->isOpen()) continue;
                for (const auto& [key, value] : b.singleValues) {
                    std::vector<std::string> k = ofSplitString(key, "/");
                    int channel, control;
                    if (c.fromInputNode && k.size() == 3) {
                        // A value from a MIDI input (port, channel, control)
                        // keeps its own channel and controller, so an input
                        // can feed an output directly.
                        channel = ofToInt(k[1]);
                        control = ofToInt(k[2]);
                    } else if (!c.fromInputNode && k.size() == 4 && isNumber(k[2]) &&
                               isNumber(k[3])) {
                        // A module's value leaves as MIDI only when it is a
                        // parameter learned from MIDI, named by its channel
                        // and controller ("interpolate/1/3/7"). Its own value
                        // names never do, digits or not ("trigger/2/5").
                        channel = ofToInt(k[2]);
                        control = ofToInt(k[3]);
                    } else {
                        continue;
                    }
                    output->second->sendControlChange(channel, control, int(value * 127.0f));
                }
            }
            continue;
        }

        for (auto& target : app.graph.modules()) {
            if (target->node().getName() != c.toId) continue;
            for (const auto& [key, value] : b.singleValues) {
                std::vector<std::string> k = ofSplitString(key, "/");
                target->midiInput(k[0], k.size() > 1 ? ofToInt(k[1]) : 0,
                                  k.size() > 2 ? ofToInt(k[2]) : 0, value);
            }
            const std::string& nodeName = target->node().getName();
            for (const auto& [address, values] : b.multiValues) {
                std::string h = address.empty() ? std::string() : address.substr(1);
                std::vector<std::string> parts = ofSplitString(h, "/");
                bool deliver = false;
                if (parts[0] == "global") {
                    deliver = true;
                    if (h.size() >= 7) h = h.substr(7);
                }
                if (parts.size() >= 2 && parts[0] + "/" + parts[1] == nodeName) {
                    deliver = true;
                    if (h.size() > nodeName.size()) h = h.substr(nodeName.size() + 1);
                }
                if (deliver) target->controlInput(h, values.front());
            }
        }
    }

    for (auto& module : app.graph.modules())
        module->clearQueues();
}

// An application set up in a hidden window, with 50 modules and 100
// connections between them.
ofApp* fullGraphOrNull() {
    static std::shared_ptr<ofApp> app = [] {
        ofGLWindowSettings settings;
        settings.setSize(900, 600);
        settings.visible = false;
        auto made = std::make_shared<ofApp>();
        if (!ofCreateWindow(settings)) return std::shared_ptr<ofApp>();
        ofGetMainLoop()->setupApp(made);
        made->keyReleased('x');  // past the start animation
        const char* kinds[] = {"interpolate", "concatenate", "trigger", "draw", "gesture", "noise"};
        for (int i = 0; i < 50; ++i)
            made->addModule(kinds[i % 6], float(i % 10) / 10.0f, float(i / 10) / 5.0f);
        for (int i = 0; i < 100; ++i) {
            Connection c;
            c.fromId = made->graph.modules()[std::size_t(i % 50)]->node().getName();
            c.toId = made->graph.modules()[std::size_t((i * 7 + 3) % 50)]->node().getName();
            made->graph.connect(c);
        }
        return made;
    }();
    return app.get();
}

void frameIn(benchmark::State& state, int view,
             ofApp::GraphDrawing drawing = ofApp::GraphDrawing::batched) {
    static ofApp* app = fullGraphOrNull();
    if (!app || !app->menu) return state.SkipWithError("no display");
    app->viewMode = ViewMode(view);
    app->graphDrawing = drawing;
    for (auto _ : state) {
        app->update();
        app->draw();
        finish();
    }
}

void BM_FrameOfFiftyModulesInTheGraphView(benchmark::State& state) {
    frameIn(state, 0);
}
BENCHMARK(BM_FrameOfFiftyModulesInTheGraphView)->Unit(benchmark::kMillisecond);

// The same frame with the nodes and connections drawn one call a shape, as
// the graph view drew them before it gathered them into a batch.
void BM_FrameOfFiftyModulesInTheGraphViewOneCallAShape(benchmark::State& state) {
    frameIn(state, 0, ofApp::GraphDrawing::oneByOne);
}
BENCHMARK(BM_FrameOfFiftyModulesInTheGraphViewOneCallAShape)->Unit(benchmark::kMillisecond);

// The graph-view frame as it ran before pages knew whether they were shown:
// every page updated as if on screen, drawing its buffers, then the routing
// and the graph view drawn one call a shape. The baseline beside the frame
// above.
void BM_FrameOfFiftyModulesInTheGraphViewBefore(benchmark::State& state) {
    static ofApp* app = fullGraphOrNull();
    if (!app || !app->menu) return state.SkipWithError("no display");
    app->viewMode = ViewMode::graph;
    app->graphDrawing = ofApp::GraphDrawing::oneByOne;
    for (auto _ : state) {
        for (auto& module : app->graph.modules()) {
            module->setOnScreen(true);
            module->update();
        }
        app->routeValues();
        app->menu->update();
        app->draw();
        finish();
    }
}
BENCHMARK(BM_FrameOfFiftyModulesInTheGraphViewBefore)->Unit(benchmark::kMillisecond);

// The graph-view frame with its batch drawn in layers (shapes apart from
// texts, triangles past the window's edges in calls of their own) beside the
// same batch drawn in the order of adding, as before.
void BM_FrameOfFiftyModulesInTheGraphViewLayersBesideInOrder(benchmark::State& state) {
    static ofApp* app = fullGraphOrNull();
    if (!app || !app->menu) return state.SkipWithError("no display");
    app->viewMode = ViewMode::graph;
    auto frame = [](ofApp::GraphDrawing drawing) {
        return [drawing](int) {
            app->graphDrawing = drawing;
            app->update();
            app->draw();
            finish();
        };
    };
    timeOldBesideNew(state, frame(ofApp::GraphDrawing::batchedInOrder),
                     frame(ofApp::GraphDrawing::batched));
    app->graphDrawing = ofApp::GraphDrawing::batched;
}
BENCHMARK(BM_FrameOfFiftyModulesInTheGraphViewLayersBesideInOrder)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_FrameOfFiftyModulesInTheGridView(benchmark::State& state) {
    frameIn(state, 2);
}
BENCHMARK(BM_FrameOfFiftyModulesInTheGridView)->Unit(benchmark::kMillisecond);

// 100 connections, each from a module that queued 50 values, to modules.
template <class Pass>
void routingPass(benchmark::State& state, Pass pass) {
    ofApp app;
    std::vector<RecordingModule*> modules;
    for (int i = 0; i < 20; ++i) {
        auto m = std::make_unique<RecordingModule>("interpolate", i + 1, true, false, false);
        modules.push_back(m.get());
        app.graph.addModule(std::move(m));
    }
    for (int i = 0; i < 100; ++i) {
        Connection c;
        c.fromId = "interpolate/" + std::to_string(i % 20 + 1);
        c.toId = "interpolate/" + std::to_string((i * 3 + 1) % 20 + 1);
        app.graph.connect(c);
    }
    std::vector<ValueMessage> values;
    for (int v = 0; v < 50; ++v)
        values.push_back({"param" + std::to_string(v), float(v) / 50.0f});
    std::size_t delivered = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (RecordingModule* m : modules) {
            delivered += m->midiCalls.size();
            m->valueQueue = values;
            m->midiCalls.clear();
        }
        state.ResumeTiming();
        pass(app);
    }
    for (RecordingModule* m : modules)
        delivered += m->midiCalls.size();
    // 5,000 deliveries a pass, the same for both passes.
    state.counters["deliveries"] =
        benchmark::Counter(double(delivered), benchmark::Counter::kAvgIterations);
}

void BM_RoutingPassOfHundredConnectionsWithFiftyValues(benchmark::State& state) {
    routingPass(state, [](ofApp& app) { app.routeValues(); });
}
BENCHMARK(BM_RoutingPassOfHundredConnectionsWithFiftyValues)->Unit(benchmark::kMicrosecond);

void BM_RoutingPassOfHundredConnectionsWithFiftyValuesBefore(benchmark::State& state) {
    routingPass(state, legacyRouteValues);
}
BENCHMARK(BM_RoutingPassOfHundredConnectionsWithFiftyValuesBefore)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
