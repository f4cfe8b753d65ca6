#include "ofxMidiIn.h"

#include <atomic>
#include <exception>
#include <memory>
#include <mutex>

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
        ofxMidiBackend::ClientPtr<RtMidiIn> rt = connect(portName, ownPortName);
        if (!rt) return false;
        install(std::move(rt), portName, false, generation());
        return true;
    }

    bool openVirtual(const std::string& portName) {
        close();
        const std::string what = "cannot make MIDI input \"" + portName + "\"";
        ofxMidiBackend::ClientPtr<RtMidiIn> rt = ofxMidiBackend::makeIn(clientName_, sink_, what);
        if (!rt) return false;
        if (!start(*rt, [&] { rt->openVirtualPort(portName); })) {
            ofLogError(module) << what;
            return false;
        }
        install(std::move(rt), portName, true, generation());
        return true;
    }

    void close() { take().reset(); }

    // The port closed on the background thread, the input (its dispatcher,
    // which the port calls) kept until it is.
    static void closeInBackground(std::shared_ptr<Impl> impl) {
        std::shared_ptr<RtMidiIn> rt = impl->take();
        if (!rt) return;
        ofxMidiBackend::runInBackground([impl, rt]() mutable {
            rt.reset();
            impl.reset();
        });
    }

    // The open port taken away, for the caller to destroy; messages stop
    // reaching the listeners at once, and an opening in the background not
    // finished yet will not open.
    ofxMidiBackend::ClientPtr<RtMidiIn> take() {
        dispatcher_.close();
        std::lock_guard<std::mutex> lock(mutex_);
        ++generation_;
        name_.clear();
        virtual_ = false;
        return std::move(rt_);
    }

    // The background thread: opens the port unless another request came
    // since that of generation, and keeps it if none came meanwhile.
    void openAsAsked(const std::string& portName, const std::string& ownPortName,
                     unsigned generation) {
        if (!current(generation)) return;
        ofxMidiBackend::ClientPtr<RtMidiIn> rt = connect(portName, ownPortName);
        if (rt) rt = install(std::move(rt), portName, false, generation);
        // A port no longer wanted closes here, on this thread.
    }

    void ignore(bool sysex, bool timing, bool sensing) {
        std::lock_guard<std::mutex> lock(mutex_);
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

    bool isOpen() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return rt_ != nullptr;
    }
    bool isVirtual() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return virtual_;
    }
    std::string name() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return name_;
    }
    unsigned generation() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return generation_;
    }

    const std::string clientName_;
    ofxMidiBackend::ErrorSink sink_{module};
    ofxMidiDispatcher dispatcher_;
    // Main thread only: the port last asked for in the background, and
    // whether any was (the input then closes in the background too).
    std::string wanted_;
    bool background_ = false;
    // Openings handed to the background thread and not finished.
    std::atomic<int> opening_{0};

  private:
    bool current(unsigned generation) const { return this->generation() == generation; }

    ofxMidiBackend::ClientPtr<RtMidiIn> connect(const std::string& portName,
                                                const std::string& ownPortName) {
        const std::string what = "cannot open MIDI input \"" + portName + "\"";
        return ofxMidiBackend::openNamedPort<RtMidiIn>(
            portName, sink_, what, "input",
            [&] { return ofxMidiBackend::makeIn(clientName_, sink_, what); },
            [&](RtMidiIn& client, unsigned index) {
                return start(client, [&] { client.openPort(index, ownPortName); });
            },
            [] {});
    }

    // Keeps rt as the open port when no request came since that of
    // generation; else hands it back.
    ofxMidiBackend::ClientPtr<RtMidiIn> install(ofxMidiBackend::ClientPtr<RtMidiIn> rt,
                                                const std::string& portName, bool isVirtual,
                                                unsigned generation) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (generation != generation_ || rt_) return rt;
        rt_ = std::move(rt);
        name_ = portName;
        virtual_ = isVirtual;
        dispatcher_.open(portName);
        return nullptr;
    }

    // Sets the client up to deliver through the dispatcher and runs the
    // opening call; false when it threw or reported an error. Messages reach
    // the listeners once the port is installed.
    template <class Open>
    bool start(RtMidiIn& rt, Open openCall) {
        bool sysex, timing, sensing;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            sysex = sysex_;
            timing = timing_;
            sensing = sensing_;
        }
        std::lock_guard<std::recursive_mutex> lock(ofxMidiBackend::jackLock());
        unsigned errorsBefore = sink_.errors;
        try {
            rt.ignoreTypes(sysex, timing, sensing);
            rt.setCallback(onRtMidiMessage, &dispatcher_);
            openCall();
        } catch (const std::exception& e) {
            ofLogError(module) << e.what();
            return false;
        }
        return sink_.errors == errorsBefore;
    }

    // Guards what follows; held only for moments, never over a call into
    // the MIDI system but ignoreTypes.
    mutable std::mutex mutex_;
    bool sysex_ = true, timing_ = true, sensing_ = true;
    std::string name_;
    bool virtual_ = false;
    unsigned generation_ = 0;                 // counts the requests
    ofxMidiBackend::ClientPtr<RtMidiIn> rt_;  // last, so destroyed first
};

ofxMidiIn::ofxMidiIn(const std::string& clientName) : impl_(std::make_shared<Impl>(clientName)) {}

ofxMidiIn::~ofxMidiIn() {
    release();
}

ofxMidiIn::ofxMidiIn(ofxMidiIn&&) noexcept = default;

ofxMidiIn& ofxMidiIn::operator=(ofxMidiIn&& other) noexcept {
    if (this != &other) {
        release();
        impl_ = std::move(other.impl_);
    }
    return *this;
}

void ofxMidiIn::release() noexcept {
    if (!impl_) return;
    try {
        if (impl_->background_) {
            Impl::closeInBackground(impl_);
        }
    } catch (...) {
    }
    impl_.reset();
}

std::vector<std::string> ofxMidiIn::getInPortList(const std::string& clientName) {
    ofxMidiBackend::ErrorSink sink(module);
    ofxMidiBackend::ClientPtr<RtMidiIn> rt =
        ofxMidiBackend::makeIn(clientName, sink, "cannot list the MIDI inputs");
    if (!rt) return {};
    return ofxMidiBackend::portNames(*rt, sink);
}

ofxMidiIn::Impl& ofxMidiIn::impl() {
    // A moved-from input starts again with the default client name.
    if (!impl_) impl_ = std::make_shared<Impl>("ofxMidiIn Client");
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

void ofxMidiIn::openPortInBackground(const std::string& portName, const std::string& ownPortName) {
    Impl& in = impl();
    in.background_ = true;
    std::shared_ptr<RtMidiIn> old = in.take();
    const unsigned generation = in.generation();
    in.wanted_ = portName;
    ++in.opening_;
    std::shared_ptr<Impl> self = impl_;
    ofxMidiBackend::runInBackground([self, old, portName, ownPortName, generation]() mutable {
        old.reset();
        self->openAsAsked(portName, ownPortName, generation);
        --self->opening_;
    });
}

void ofxMidiIn::closePortInBackground() {
    if (!impl_) return;
    impl_->background_ = true;
    impl_->wanted_.clear();
    Impl::closeInBackground(impl_);
}

ofxMidiPortState ofxMidiIn::getState() const {
    if (isOpen()) return ofxMidiPortState::open;
    if (impl_ && impl_->opening_ > 0 && !impl_->wanted_.empty()) return ofxMidiPortState::opening;
    return ofxMidiPortState::closed;
}

bool ofxMidiIn::isOpen() const {
    return impl_ && impl_->isOpen();
}

bool ofxMidiIn::isVirtual() const {
    return impl_ && impl_->isVirtual();
}

std::string ofxMidiIn::getName() const {
    if (!impl_) return {};
    if (getState() == ofxMidiPortState::opening) return impl_->wanted_;
    return impl_->name();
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
