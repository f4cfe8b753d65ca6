#include "ofxMidiIn.h"

#include <exception>

#include "ofLog.h"
#include "ofxMidiBackend.h"
#include "ofxMidiDispatcher.h"

namespace {

const char* const module = "ofxMidiIn";

// RtMidi's input thread.
void onRtMidiMessage(double deltatime, std::vector<unsigned char>* bytes, void* userData) {
    if (!bytes || !userData) return;
    try {
        static_cast<ofxMidiDispatcher*>(userData)->deliver(bytes->data(), bytes->size(), deltatime);
    } catch (...) {
        // deliver() logs its own failures; nothing may reach RtMidi's thread.
    }
}

}  // namespace

class ofxMidiIn::Impl {
  public:
    explicit Impl(std::string clientName) : clientName_(std::move(clientName)) {}
    ~Impl() { close(); }

    bool open(const std::string& portName, const std::string& ownPortName) {
        close();
        const std::string what = "cannot open MIDI input \"" + portName + "\"";
        ofxMidiBackend::ClientPtr<RtMidiIn> rt = ofxMidiBackend::openNamedPort<RtMidiIn>(
            portName, sink_, what, "input",
            [&] { return ofxMidiBackend::makeIn(clientName_, sink_, what); },
            [&](RtMidiIn& client, unsigned index) {
                return start(client, portName, [&] { client.openPort(index, ownPortName); });
            },
            [&] { dispatcher_.close(); });
        if (!rt) return false;
        rt_ = std::move(rt);
        name_ = portName;
        virtual_ = false;
        return true;
    }

    bool openVirtual(const std::string& portName) {
        close();
        const std::string what = "cannot make MIDI input \"" + portName + "\"";
        ofxMidiBackend::ClientPtr<RtMidiIn> rt = ofxMidiBackend::makeIn(clientName_, sink_, what);
        if (!rt) return false;
        if (!start(*rt, portName, [&] { rt->openVirtualPort(portName); })) {
            ofLogError(module) << what;
            return false;
        }
        rt_ = std::move(rt);
        name_ = portName;
        virtual_ = true;
        return true;
    }

    void close() {
        dispatcher_.close();
        // Destroying the client closes its port and ends its input thread.
        rt_.reset();
        name_.clear();
        virtual_ = false;
    }

    void ignore(bool sysex, bool timing, bool sensing) {
        sysex_ = sysex;
        timing_ = timing;
        sensing_ = sensing;
        if (!rt_) return;
        try {
            rt_->ignoreTypes(sysex_, timing_, sensing_);
        } catch (const std::exception& e) {
            ofLogError(module) << e.what();
        }
    }

    std::string clientName_;
    ofxMidiBackend::ErrorSink sink_{module};
    ofxMidiDispatcher dispatcher_;
    bool sysex_ = true, timing_ = true, sensing_ = true;
    std::string name_;
    bool virtual_ = false;
    ofxMidiBackend::ClientPtr<RtMidiIn> rt_;  // last, so destroyed first

  private:
    // Sets the client up to deliver as portName and runs the opening call;
    // false when it threw or reported an error.
    template <class Open>
    bool start(RtMidiIn& rt, const std::string& portName, Open openCall) {
        std::lock_guard<std::recursive_mutex> lock(ofxMidiBackend::jackLock());
        unsigned errorsBefore = sink_.errors;
        try {
            rt.ignoreTypes(sysex_, timing_, sensing_);
            dispatcher_.open(portName);
            rt.setCallback(onRtMidiMessage, &dispatcher_);
            openCall();
        } catch (const std::exception& e) {
            ofLogError(module) << e.what();
            dispatcher_.close();
            return false;
        }
        if (sink_.errors != errorsBefore) {
            dispatcher_.close();
            return false;
        }
        return true;
    }
};

ofxMidiIn::ofxMidiIn(const std::string& clientName) : impl_(std::make_unique<Impl>(clientName)) {}
ofxMidiIn::~ofxMidiIn() = default;
ofxMidiIn::ofxMidiIn(ofxMidiIn&&) noexcept = default;
ofxMidiIn& ofxMidiIn::operator=(ofxMidiIn&&) noexcept = default;

std::vector<std::string> ofxMidiIn::getInPortList(const std::string& clientName) {
    ofxMidiBackend::ErrorSink sink(module);
    ofxMidiBackend::ClientPtr<RtMidiIn> rt =
        ofxMidiBackend::makeIn(clientName, sink, "cannot list the MIDI inputs");
    if (!rt) return {};
    return ofxMidiBackend::portNames(*rt, sink);
}

ofxMidiIn::Impl& ofxMidiIn::impl() {
    // A moved-from input starts again with the default client name.
    if (!impl_) impl_ = std::make_unique<Impl>("ofxMidiIn Client");
    return *impl_;
}

bool ofxMidiIn::openPort(const std::string& portName, const std::string& ownPortName) {
    return impl().open(portName, ownPortName);
}

bool ofxMidiIn::openVirtualPort(const std::string& portName) {
    return impl().openVirtual(portName);
}

void ofxMidiIn::closePort() {
    if (impl_) impl_->close();
}

bool ofxMidiIn::isOpen() const {
    return impl_ && impl_->rt_ != nullptr;
}

bool ofxMidiIn::isVirtual() const {
    return impl_ && impl_->virtual_;
}

std::string ofxMidiIn::getName() const {
    return impl_ ? impl_->name_ : std::string();
}

void ofxMidiIn::ignoreTypes(bool sysex, bool timing, bool sensing) {
    impl().ignore(sysex, timing, sensing);
}

void ofxMidiIn::addListener(ofxMidiListener* listener) {
    impl().dispatcher_.addListener(listener);
}

void ofxMidiIn::removeListener(ofxMidiListener* listener) {
    if (impl_) impl_->dispatcher_.removeListener(listener);
}

std::size_t ofxMidiIn::getNumListeners() const {
    return impl_ ? impl_->dispatcher_.getNumListeners() : 0;
}
