/*
 * Runs the routing pass once per frame. route resolves the graph's connections into Route records
 * when the graph or its revision changed, keys the MIDI batch and drains every OSC receiver, then,
 * connection by connection, gathers the source's values into buckets reused from pass to pass,
 * sorts them by key, and hands them to an OSC output's gate, a MIDI output or the target modules.
 * After every connection, module MIDI feedback goes out, held OSC messages whose turn came are
 * flushed, and every module's queues are cleared. Bucket texts may be views into the sources, so
 * the clearing has to come last.
 */
#include "Router.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "ControlAddress.h"
#include "Digits.h"
#include "NodeKey.h"
#include "ofTime.h"
#include "ofUtils.h"

namespace {

// Splits at every "/", empty parts kept, into out (which keeps its storage).
void splitAtSlash(std::string_view text, std::vector<std::string_view>& out) {
    // Clearing keeps out's capacity. "a//b" gives "a", "", "b"; "a/" gives "a", ""; an empty text
    // gives one empty part.
    out.clear();
    std::size_t start = 0;
    while (true) {
        std::size_t slash = text.find('/', start);
        // With no slash left, the length passed is npos, so the part runs to the end of the text.
        out.push_back(text.substr(start, slash == std::string_view::npos ? slash : slash - start));
        if (slash == std::string_view::npos) return;
        start = slash + 1;
    }
}

// An empty text is rejected here, whatever digitsOnly says of it.
bool isNumber(std::string_view text) {
    return !text.empty() && digitsOnly(text);
}

// The first eight bytes of a text as a number of the same byte order, the
// missing ones 0: a smaller head means a smaller text, an equal one says
// nothing.
uint64_t headOf(std::string_view text) {
    // Missing bytes stay 0, so "ab" gets a smaller head than "abc" because 0 sorts below 'c'.
    // "abcdefgh1" and "abcdefgh2" share a head and must be told apart by their whole texts.
    unsigned char bytes[8] = {};
    std::memcpy(bytes, text.data(), std::min<std::size_t>(8, text.size()));
    uint64_t head = 0;
    // The first byte goes highest, so comparing heads as unsigned integers matches the byte order
    // of the first eight bytes.
    for (unsigned char b : bytes)
        head = head << 8 | b;
    return head;
}

// text := a number's decimal digits, without allocating once text is long
// enough.
void appendNumber(std::string& text, int n) {
    // Sixteen chars are more than the 11 that a 32-bit int needs with its sign.
    char digits[16];
    auto [end, error] = std::to_chars(digits, digits + sizeof digits, n);
    text.append(digits, end);
}

}  // namespace

std::optional<std::string_view> pickFeedbackOutput(
    const std::vector<std::string>& inputDevices, std::string_view chosenDevice,
    const std::function<bool(std::string_view device)>& outputOpen) {
    // Connected inputs come first, in connection order, and the first whose output is open wins.
    for (const std::string& device : inputDevices)
        if (outputOpen(device)) return device;
    // An empty choice is skipped without asking outputOpen.
    if (!chosenDevice.empty() && outputOpen(chosenDevice)) return chosenDevice;
    return std::nullopt;
}

// A null resolvedGraph_ makes the next route resolve even when it gets the same graph at the same
// revision.
void Router::reset() {
    resolvedGraph_ = nullptr;
    routes_.clear();
    feedback_.clear();
    outputKeys_.clear();
    oscInbox_.clear();
}

void Router::resolve(const Graph& graph) {
    // One Route per connection, in connection order, which is the order route walks them.
    routes_.clear();
    routes_.reserve(graph.connections().size());
    for (const Connection& c : graph.connections()) {
        Route r;
        r.isDump = c.isDump;
        r.fromInputNode = c.fromInputNode;
        // An input node yields a source only for an OSC input or a MIDI kind; anything else leaves
        // Source::none, and gather collects nothing for it.
        if (c.fromInputNode) {
            std::optional<NodeKey> key = parseNodeKey(c.fromId);
            if (key && key->kind == NodeKey::Kind::oscIn) {
                r.source = Source::osc;
                r.sourceKey = key->port;
            } else if (key && key->isMidi()) {
                r.source = Source::midi;
                r.sourceKey = key->device;
            }
        } else if ((r.sourceModule = graph.moduleNamed(c.fromId))) {
            r.source = Source::module;
            r.sourcePrefix = c.fromId + "/";
        }
        // Every output node other than an OSC output is taken as MIDI, keyed by node name, the key
        // midiOuts is looked up by.
        if (c.toOutputNode) {
            std::optional<NodeKey> key = parseNodeKey(c.toId);
            if (key && key->kind == NodeKey::Kind::oscOut) {
                r.target = Target::osc;
                r.targetKey = key->hostAndPort();
            } else {
                r.target = Target::midi;
                r.targetKey = c.toId;
            }
        } else {
            r.target = Target::modules;
            // Every module carrying that node name becomes a target, so one connection can reach
            // several.
            for (const auto& m : graph.modules())
                if (m->node().getName() == c.toId) r.targetModules.push_back(m.get());
            r.feedsItself =
                r.sourceModule && std::find(r.targetModules.begin(), r.targetModules.end(),
                                            r.sourceModule) != r.targetModules.end();
        }
        routes_.push_back(std::move(r));
    }
    feedback_.clear();
    // Each module gets an entry even with no MIDI inputs, since its page's chosen device can still
    // receive its feedback. A device connected twice is listed twice.
    for (const auto& m : graph.modules()) {
        FeedbackSource f{m.get(), {}};
        for (const Route& r : routes_)
            if (r.source == Source::midi &&
                std::find(r.targetModules.begin(), r.targetModules.end(), m.get()) !=
                    r.targetModules.end())
                f.inputDevices.push_back(r.sourceKey);
        feedback_.push_back(std::move(f));
    }
    // route compares against these two to decide when to resolve again.
    resolvedGraph_ = &graph;
    resolvedRevision_ = graph.revision();
}

void Router::takeOsc(const RoutingPorts& ports) {
    // Inbox vectors are emptied but kept, so their storage survives. A port whose receiver has
    // gone keeps an empty inbox.
    for (auto& [port, messages] : oscInbox_)
        messages.clear();
    // Every receiver is drained in every pass, read or not.
    for (const auto& [port, receiver] : ports.oscReceivers) {
        auto inbox = oscInbox_.find(port);
        // The 0 constructs an empty message vector.
        if (inbox == oscInbox_.end()) inbox = oscInbox_.emplace(port, 0).first;
        ofxOscMessage message;
        while (receiver->getNextMessage(message))
            inbox->second.push_back(message);
    }
}

void Router::keyMidi(const std::vector<ofxMidiMessage>& midiBatch) {
    // The suffixes only grow. Suffix i belongs to midiBatch[i], so channel 1, control 7 gives
    // "1/7".
    if (midiSuffixes_.size() < midiBatch.size()) midiSuffixes_.resize(midiBatch.size());
    for (std::size_t i = 0; i < midiBatch.size(); ++i) {
        std::string& suffix = midiSuffixes_[i];
        suffix.clear();
        appendNumber(suffix, midiBatch[i].channel);
        suffix += '/';
        appendNumber(suffix, midiBatch[i].control);
    }
}

void Router::KeyText::set(std::string_view text, bool copy) {
    // The head is computed from the argument either way, so copying makes no difference to
    // sorting.
    owned = copy;
    if (copy)
        own.assign(text);
    else
        borrowed = text;
    head = headOf(text);
}

void Router::addSingle(std::string_view name, float value, bool copy) {
    // Entries past the count are reused; a new one is added only when every stored entry is live.
    if (singleCount_ == singles_.size()) singles_.emplace_back();
    SingleValue& entry = singles_[singleCount_++];
    entry.name.set(name, copy);
    entry.value = value;
}

void Router::addMulti(std::string_view address, float value, bool copy) {
    if (multiCount_ == multis_.size()) multis_.emplace_back();
    MultiValue& entry = multis_[multiCount_++];
    entry.address.set(address, copy);
    entry.value = value;
}

void Router::gather(const Route& route, const std::vector<ofxMidiMessage>& midiBatch,
                    const RoutingPorts& ports) {
    // Only the counts are reset, and the entries keep their strings and capacity.
    singleCount_ = multiCount_ = stringCount_ = 0;
    prefix_.clear();
    switch (route.source) {
        case Source::none:
            break;
        case Source::osc: {
            // An OSC message's whole address is its key, and only its first argument is taken.
            // prefix_ stays empty.
            auto inbox = oscInbox_.find(route.sourceKey);
            if (inbox == oscInbox_.end()) break;
            for (const ofxOscMessage& m : inbox->second)
                addMulti(m.getAddress(), m.getArgAsFloat(0), false);
            break;
        }
        case Source::midi: {
            auto port = ports.midiInPorts.find(route.sourceKey);
            if (port == ports.midiInPorts.end()) break;
            // Spaces and slashes are dropped so the port name stays one key part: "My Dev 1" gives
            // "MyDev1/".
            for (char c : port->second)
                if (c != ' ' && c != '/') prefix_ += c;
            prefix_ += '/';
            for (std::size_t i = 0; i < midiBatch.size(); ++i)
                if (midiBatch[i].portName == port->second)
                    addSingle(midiSuffixes_[i], float(double(midiBatch[i].value) / 127.0), false);
            break;
        }
        case Source::module: {
            ModuleInterface& m = *route.sourceModule;
            prefix_ = route.sourcePrefix;
            // Texts are copied only when the source module is also a target, because its
            // deliveries could queue new values into it.
            bool copy = route.feedsItself;
            if (route.isDump) {
                // An edit dump carries the edit queue and nothing else.
                if (m.sendsValues())
                    for (const ValueMessage& v : m.getEditQueue())
                        addSingle(v.name, v.value, copy);
                break;
            }
            if (m.sendsValues())
                for (const ValueMessage& v : m.getValueQueue())
                    addSingle(v.name, v.value, copy);
            if (m.sendsMultiValues())
                for (const ValueMessage& v : m.getMultiValueQueue())
                    addMulti(v.name, v.value, copy);
            if (m.sendsStrings()) {
                const std::vector<std::string>& outputs = m.getStringOutputs();
                if (!outputs.empty()) {
                    // At most one string message per connection, sent under the module's own
                    // address with no prefix.
                    if (stringCount_ == strings_.size()) strings_.emplace_back();
                    StringMessage& entry = strings_[stringCount_++];
                    entry.address = m.getAddress();
                    entry.strings.assign(outputs.begin(), outputs.end());
                }
            }
            break;
        }
    }
    // Every key of this connection begins with the prefix: its parts are
    // the first parts of every key.
    prefixParts_.clear();
    prefixInts_.clear();
    // The trailing "/" is cut before splitting, so "interpolate/1/" gives the parts "interpolate"
    // and "1".
    if (!prefix_.empty())
        splitAtSlash(std::string_view(prefix_).substr(0, prefix_.size() - 1), prefixParts_);
    for (std::string_view part : prefixParts_)
        prefixInts_.push_back(ofToInt(part));
    sortBuckets();
}

// This amounts to a stable sort by whole text. Pairs sort by head and then index; where heads
// differ, head order already matches text order. Only runs that share a head need their texts
// compared, with the lower index, written earlier, first on a tie.
template <class Entry>
void Router::sortByKey(const std::vector<Entry>& entries, std::size_t count, KeyText Entry::*key,
                       std::vector<uint32_t>& order) {
    // By head and the order written; then the runs of one head by their
    // whole texts, the order written breaking ties.
    heads_.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        heads_[i] = {(entries[i].*key).head, uint32_t(i)};
    std::sort(heads_.begin(), heads_.end());
    order.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        order[i] = heads_[i].second;
    // Each pass of the loop finds one run of equal heads, from run up to end.
    for (std::size_t run = 0; run < count;) {
        std::size_t end = run + 1;
        while (end < count && heads_[end].first == heads_[run].first)
            ++end;
        if (end - run > 1)
            std::sort(order.begin() + std::ptrdiff_t(run), order.begin() + std::ptrdiff_t(end),
                      [&](uint32_t a, uint32_t b) {
                          int c = (entries[a].*key).text().compare((entries[b].*key).text());
                          return c != 0 ? c < 0 : a < b;
                      });
        run = end;
    }
}

void Router::sortBuckets() {
    // Every key of one connection begins with the same prefix, so the texts
    // alone give the order. Ties go by the order written: the last single
    // value of a key stays, multi-values keep their order.
    sortByKey(singles_, singleCount_, &SingleValue::name, singleOrder_);
    // Entries with equal keys sit together, the latest written last, so only the last of each run
    // is kept. If "x" is written at 0 and again at 3, the order [0, 3] keeps only 3.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < singleOrder_.size(); ++i) {
        if (i + 1 < singleOrder_.size()) {
            const KeyText &x = singles_[singleOrder_[i]].name,
                          &next = singles_[singleOrder_[i + 1]].name;
            if (x.head == next.head && x.text() == next.text()) continue;
        }
        singleOrder_[kept++] = singleOrder_[i];
    }
    singleOrder_.resize(kept);
    // Multi-values are not deduplicated: each one counts.
    sortByKey(multis_, multiCount_, &MultiValue::address, multiOrder_);
}

// Prefix parts come first, then the name's parts; parts beyond four are counted but not stored.
// Prefix "interpolate", "1" with name "3/7" gives 4. A MIDI key "Dev/1/7" gives 3.
std::size_t Router::keyParts(const SingleValue& entry, std::array<std::string_view, 4>& out) const {
    std::size_t n = 0;
    for (std::string_view part : prefixParts_) {
        if (n < out.size()) out[n] = part;
        ++n;
    }
    std::string_view name = entry.name.text();
    std::size_t start = 0;
    while (true) {
        std::size_t slash = name.find('/', start);
        if (n < out.size())
            out[n] = name.substr(start, slash == std::string_view::npos ? slash : slash - start);
        ++n;
        if (slash == std::string_view::npos) return n;
        start = slash + 1;
    }
}

void Router::sendToOsc(const Route& route, const RoutingPorts& ports, uint64_t nowMs) {
    auto output = ports.oscSenders.find(route.targetKey);
    // A missing output or one with no sender drops the connection's values without offering them
    // to any gate.
    if (output == ports.oscSenders.end() || !output->second.sender) return;
    ofxOscSender& sender = *output->second.sender;
    OscSendGate& gate = output->second.gate;
    // Sorted entries with one address are adjacent, so each run becomes one message carrying all
    // its floats in the order written.
    for (std::size_t i = 0; i < multiOrder_.size();) {
        std::string_view address = multis_[multiOrder_[i]].address.text();
        ofxOscMessage m{std::string(address)};
        for (; i < multiOrder_.size() && multis_[multiOrder_[i]].address.text() == address; ++i)
            m.addFloatArg(multis_[multiOrder_[i]].value);
        gate.offer(m, nowMs, sender);
    }
    for (uint32_t index : singleOrder_) {
        // A single value's address is the prefix plus its name, put into the output's address form
        // in text_.
        key_.assign(prefix_);
        key_.append(singles_[index].name.text());
        formatOscAddress(output->second.addressForm, key_, text_);
        ofxOscMessage m(text_);
        m.addFloatArg(singles_[index].value);
        gate.offer(m, nowMs, sender);
    }
    // String messages go unsorted, in the order gathered.
    for (std::size_t i = 0; i < stringCount_; ++i) {
        ofxOscMessage m(strings_[i].address);
        for (const std::string& s : strings_[i].strings)
            m.addStringArg(s);
        gate.offer(m, nowMs, sender);
    }
}

void Router::sendToMidi(const Route& route, const RoutingPorts& ports) {
    auto output = ports.midiOuts.find(route.targetKey);
    // An output opening holds what it is sent until it is open.
    if (output == ports.midiOuts.end() || output->second->getState() == ofxMidiPortState::closed)
        return;
    std::array<std::string_view, 4> k;
    for (uint32_t index : singleOrder_) {
        std::size_t n = keyParts(singles_[index], k);
        int channel, control;
        // Any other part count, or non-numeric channel and controller parts, skips the value.
        if (route.fromInputNode && n == 3) {
            // A value from a MIDI input (port, channel, control) keeps its own
            // channel and controller, so an input can feed an output directly.
            channel = ofToInt(k[1]);
            control = ofToInt(k[2]);
        } else if (!route.fromInputNode && n == 4 && isNumber(k[2]) && isNumber(k[3])) {
            // A module's value leaves as MIDI only when it is a parameter
            // learned from MIDI, named by its channel and controller
            // ("interpolate/1/3/7"). Its own value names never do, digits or
            // not ("trigger/2/5").
            channel = ofToInt(k[2]);
            control = ofToInt(k[3]);
        } else {
            continue;
        }
        // The product is truncated toward zero, so 0.5 gives 63.
        output->second->sendControlChange(channel, control, int(singles_[index].value * 127.0f));
    }
}

// Each target module gets every single value of the connection, then every multi-value it accepts.
void Router::deliverToModules(const Route& route) {
    std::array<std::string_view, 4> k;
    for (ModuleInterface* target : route.targetModules) {
        for (uint32_t index : singleOrder_) {
            const SingleValue& entry = singles_[index];
            int channel, control;
            // Two or more prefix parts means a module source whose node name has a channel part.
            // Node "trigger/2" with value "5" gives port "trigger", channel 2, control 5.
            if (prefixParts_.size() >= 2) {
                // A module's key: its node name's parts come first. The
                // reading of a number stops at a "/", so the name's first
                // part reads as the whole name does.
                if (port_ != prefixParts_[0]) port_.assign(prefixParts_[0]);
                channel = prefixInts_[1];
                control = prefixParts_.size() > 2 ? prefixInts_[2] : ofToInt(entry.name.text());
            } else {
                // Otherwise the parts come from the whole key, and missing ones read as 0: a MIDI
                // key "Dev/1/7" gives port Dev, channel 1, control 7.
                std::size_t n = keyParts(entry, k);
                if (port_ != k[0]) port_.assign(k[0]);
                channel = n > 1 ? ofToInt(k[1]) : 0;
                control = n > 2 ? ofToInt(k[2]) : 0;
            }
            target->midiInput(port_, channel, control, entry.value);
        }
        const std::string& nodeName = target->node().getName();
        for (std::size_t i = 0; i < multiOrder_.size(); ++i) {
            const MultiValue& entry = multis_[multiOrder_[i]];
            // One value per address: the first one gathered.
            std::string_view whole = entry.address.text();
            if (i > 0 && multis_[multiOrder_[i - 1]].address.text() == whole) continue;
            // A null result means the address is not meant for this node, so the value is skipped.
            // Copying into text_ gives controlInput a std::string without allocating once text_ is
            // large enough.
            std::optional<std::string_view> address = routedControlAddress(whole, nodeName);
            if (!address) continue;
            text_.assign(*address);
            target->controlInput(text_, entry.value);
        }
    }
}

void Router::sendFeedback(const RoutingPorts& ports) {
    for (const FeedbackSource& f : feedback_) {
        // Modules with nothing to send skip every output lookup.
        const std::vector<MidiFeedback>& messages = f.module->collectMidiFeedback();
        if (messages.empty()) continue;
        // The node key for each device is made once and cached in outputKeys_. Null means there is
        // no such output, or it is not open.
        auto outputOf = [&](std::string_view device) -> ofxMidiOut* {
            auto key = outputKeys_.find(device);
            if (key == outputKeys_.end())
                key = outputKeys_
                          .emplace(std::string(device),
                                   formatNodeKey(NodeKey::midiOut(std::string(device))))
                          .first;
            auto output = ports.midiOuts.find(key->second);
            return output != ports.midiOuts.end() && output->second->isOpen() ? output->second.get()
                                                                              : nullptr;
        };
        // chosen is a local string, so the view in device stays valid through the sends below.
        const std::string chosen = f.module->midiFeedbackDevice();
        std::optional<std::string_view> device =
            pickFeedbackOutput(f.inputDevices, chosen,
                               [&](std::string_view name) { return outputOf(name) != nullptr; });
        if (!device) continue;
        // pickFeedbackOutput returns only a device for which outputOf just found an open output,
        // so out is not null here.
        ofxMidiOut* out = outputOf(*device);
        for (const MidiFeedback& m : messages)
            out->sendControlChange(m.channel, m.control, m.value);
    }
}

void Router::route(Graph& graph, const std::vector<ofxMidiMessage>& midiBatch,
                   const RoutingPorts& ports) {
    // A different graph object or a new revision triggers resolving again.
    if (resolvedGraph_ != &graph || resolvedRevision_ != graph.revision()) resolve(graph);
    // One timestamp serves every gate in the pass, offers and flushes alike.
    const uint64_t nowMs = ofGetElapsedTimeMillis();
    // Keying must come before gathering, because MIDI values borrow midiSuffixes_.
    keyMidi(midiBatch);
    takeOsc(ports);
    for (const Route& route : routes_) {
        gather(route, midiBatch, ports);
        switch (route.target) {
            case Target::osc:
                sendToOsc(route, ports, nowMs);
                break;
            case Target::midi:
                sendToMidi(route, ports);
                break;
            case Target::modules:
                deliverToModules(route);
                break;
        }
    }
    sendFeedback(ports);
    // Flushing after every connection sends held messages whose turn has come, even for addresses
    // that got nothing new this pass.
    for (auto& [key, output] : ports.oscSenders)
        if (output.sender) output.gate.flush(nowMs, *output.sender);
    // Clearing comes last, after every connection has read the queues that bucket texts may point
    // into.
    for (const auto& module : graph.modules())
        module->clearQueues();
}
