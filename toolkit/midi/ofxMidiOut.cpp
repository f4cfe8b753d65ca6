/*
 * Implements ofxMidiOut through a shared Impl that owns the RtMidi client and the state the
 * background thread touches. Every request passes through generation_, a count that take raises,
 * and install keeps a background opening only if no request came after its own; otherwise that
 * client is handed back and destroyed on the background thread. While such an opening runs, send
 * puts messages in held_ (at most heldLimit, oldest dropped), and install sends them once the port
 * is in. mutex_ guards the port and its name, while wanted_, background_ and opening_ let the main
 * thread report the opening state.
 */
#include "ofxMidiOut.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>

#include "ofLog.h"
#include "ofxMidiBackend.h"
#include "ofxMidiMessage.h"

namespace {

const char* const module = "ofxMidiOut";

int clamp(int value, int lo, int hi) {
    return std::min(std::max(value, lo), hi);
}

}  // namespace

class ofxMidiOut::Impl {
  public:
    explicit Impl(std::string clientName) : clientName_(std::move(clientName)) {}
    ~Impl() { close(); }

    bool open(const std::string& portName, const std::string& ownPortName) {
        // Closing first raises the generation, so a background opening still in flight cannot
        // install over this port.
        close();
        ofxMidiBackend::ClientPtr<RtMidiOut> rt = connect(portName, ownPortName);
        if (!rt) return false;
        install(std::move(rt), portName, false, generation());
        return true;
    }

    bool openVirtual(const std::string& portName) {
        close();
        const std::string what = "cannot make MIDI output \"" + portName + "\"";
        ofxMidiBackend::ClientPtr<RtMidiOut> rt = ofxMidiBackend::makeOut(clientName_, sink_, what);
        if (!rt) return false;
        // The virtual port is made under jackLock, so it does not run while a JACK client is
        // opened or closed on another thread.
        if (!run([&] {
                std::lock_guard<std::recursive_mutex> lock(ofxMidiBackend::jackLock());
                rt->openVirtualPort(portName);
            })) {
            ofLogError(module) << what;
            return false;
        }
        install(std::move(rt), portName, true, generation());
        return true;
    }

    // Destroying the client sends what is still pending, then closes.
    void close() { take().reset(); }

    // The open port taken away, for the caller to destroy; an opening in the
    // background not finished yet will not open.
    ofxMidiBackend::ClientPtr<RtMidiOut> take() {
        std::lock_guard<std::mutex> lock(mutex_);
        // Raising the count cancels any earlier background opening: both its install and its
        // cleanup compare against it.
        ++generation_;
        name_.clear();
        virtual_ = false;
        held_.clear();
        holding_ = false;
        // The port is moved out under the lock and destroyed by the caller outside it, since
        // destroying it sends what is pending.
        return std::move(rt_);
    }

    // The port closed on the background thread.
    static void closeInBackground(const std::shared_ptr<Impl>& impl) {
        // take runs here, so the output reads closed at once; only the destruction moves to the
        // background, where the job's copy keeps the client alive.
        std::shared_ptr<RtMidiOut> rt = impl->take();
        if (rt) ofxMidiBackend::runInBackground([rt]() mutable { rt.reset(); });
    }

    // The background thread: opens the port unless another request came
    // since that of generation, and keeps it if none came meanwhile.
    void openAsAsked(const std::string& portName, const std::string& ownPortName,
                     unsigned generation) {
        ofxMidiBackend::ClientPtr<RtMidiOut> rt;
        // A request that came in meanwhile skips the connection altogether; install checks again,
        // since one may also come while connecting.
        if (generation == this->generation()) rt = connect(portName, ownPortName);
        // A client that was not kept is handed back into rt and is destroyed when this function
        // returns.
        if (rt) rt = install(std::move(rt), portName, false, generation);
        if (isOpen()) return;
        // Not opened: what was held for it goes.
        std::lock_guard<std::mutex> lock(mutex_);
        // Only when no later request came, because a later openPortInBackground has called hold
        // again and its held messages must stay.
        if (generation == generation_) {
            held_.clear();
            holding_ = false;
        }
        // A port no longer wanted closes here, on this thread.
    }

    bool send(const unsigned char* bytes, std::size_t size) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (size == 0) return false;
        // Messages are held only while no port is in; a port opened meanwhile by openPort takes
        // the send directly.
        if (!rt_ && holding_) {
            held_.emplace_back(bytes, bytes + size);
            // Keeps the newest heldLimit (20): the 21st message drops the oldest.
            if (held_.size() > heldLimit) held_.pop_front();
            return true;
        }
        if (!rt_) return false;
        // Sent under mutex_, so a send never overlaps take or install swapping the port.
        return run([&] { rt_->sendMessage(bytes, size); });
    }

    // Main thread: what is sent from now until the port opens in the
    // background is held for it.
    void hold() {
        std::lock_guard<std::mutex> lock(mutex_);
        holding_ = true;
    }

    bool sendChannel(MidiStatus status, int channel, int data1, int data2, int size,
                     const char* data1Name) {
        // The channel and a named first data byte are checked, not clamped: out of range sends
        // nothing and warns once. The second data byte is always clamped.
        if (channel < 1 || channel > 16) return refuse("channel", channel, status);
        // A null data1Name means data1 is clamped instead (aftertouch pressure, pitch bend's low
        // bits).
        if (data1Name && (data1 < 0 || data1 > 127)) return refuse(data1Name, data1, status);
        // The channel goes in the low nibble: a control change on channel 10 gives 0xB0 | 9 =
        // 0xB9.
        unsigned char bytes[3] = {static_cast<unsigned char>(status | (channel - 1)),
                                  static_cast<unsigned char>(clamp(data1, 0, 127)),
                                  static_cast<unsigned char>(clamp(data2, 0, 127))};
        // With size 2 only the status and data1 are sent.
        return send(bytes, std::size_t(size));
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
    // Main thread only: the port last asked for in the background, and
    // whether any was (the output then closes in the background too).
    std::string wanted_;
    bool background_ = false;
    // Openings handed to the background thread and not finished.
    std::atomic<int> opening_{0};

  private:
    ofxMidiBackend::ClientPtr<RtMidiOut> connect(const std::string& portName,
                                                 const std::string& ownPortName) {
        const std::string what = "cannot open MIDI output \"" + portName + "\"";
        return ofxMidiBackend::openNamedPort<RtMidiOut>(
            portName, sink_, what, "output",
            [&] { return ofxMidiBackend::makeOut(clientName_, sink_, what); },
            [&](RtMidiOut& client, unsigned index) {
                return run([&] { client.openPort(index, ownPortName); });
            },
            [] {});
    }

    // Keeps rt as the open port when no request came since that of
    // generation; else hands it back.
    ofxMidiBackend::ClientPtr<RtMidiOut> install(ofxMidiBackend::ClientPtr<RtMidiOut> rt,
                                                 const std::string& portName, bool isVirtual,
                                                 unsigned generation) {
        std::lock_guard<std::mutex> lock(mutex_);
        // If the request is stale, or a port is already in (opened by openPort), rt goes back to
        // the caller to be destroyed.
        if (generation != generation_ || rt_) return rt;
        rt_ = std::move(rt);
        name_ = portName;
        virtual_ = isVirtual;
        // Handing a message to the MIDI system does not wait on it.
        for (const std::vector<unsigned char>& message : held_)
            run([&] { rt_->sendMessage(message.data(), message.size()); });
        held_.clear();
        holding_ = false;
        return nullptr;
    }

    template <class Call>
    bool run(Call call) {
        // A call counts as failed if it throws or if an error reached sink_ while it ran.
        unsigned errorsBefore = sink_.errors;
        try {
            call();
        } catch (const std::exception& e) {
            ofLogError(module) << e.what();
            return false;
        }
        return sink_.errors == errorsBefore;
    }

    bool refuse(const char* what, int number, MidiStatus status) {
        // refused_ limits the warning to once per output; later refusals just return false.
        if (!refused_)
            ofLogWarning(module) << "not sending " << ofxMidiMessage::getStatusString(status)
                                 << " to \"" << name() << "\": " << what << " " << number
                                 << " is out of range (logged once)";
        refused_ = true;
        return false;
    }

    bool refused_ = false;
    // Guards what follows; held only for moments and for a send, never over
    // an opening or closing.
    mutable std::mutex mutex_;
    std::string name_;
    bool virtual_ = false;
    unsigned generation_ = 0;  // counts the requests
    // Sent while opening in the background, oldest first.
    std::deque<std::vector<unsigned char>> held_;
    bool holding_ = false;
    ofxMidiBackend::ClientPtr<RtMidiOut> rt_;  // last, so destroyed first
};

ofxMidiOut::ofxMidiOut(const std::string& clientName) : impl_(std::make_shared<Impl>(clientName)) {}

ofxMidiOut::~ofxMidiOut() {
    // Without background use, the port closes when the last owner of the Impl lets go: this
    // output, or a job still holding it.
    release();
}

ofxMidiOut::ofxMidiOut(ofxMidiOut&&) noexcept = default;

ofxMidiOut& ofxMidiOut::operator=(ofxMidiOut&& other) noexcept {
    if (this != &other) {
        release();
        impl_ = std::move(other.impl_);
    }
    return *this;
}

void ofxMidiOut::release() noexcept {
    if (!impl_) return;
    try {
        // Exceptions are swallowed so that the destructor and move assignment stay noexcept.
        if (impl_->background_) Impl::closeInBackground(impl_);
    } catch (...) {
    }
    impl_.reset();
}

std::vector<std::string> ofxMidiOut::getOutPortList(const std::string& clientName) {
    ofxMidiBackend::ErrorSink sink(module);
    ofxMidiBackend::ClientPtr<RtMidiOut> rt =
        ofxMidiBackend::makeOut(clientName, sink, "cannot list the MIDI outputs");
    if (!rt) return {};
    return ofxMidiBackend::portNames(*rt, sink);
}

ofxMidiOut::Impl& ofxMidiOut::impl() {
    // A moved-from output starts again with the default client name.
    if (!impl_) impl_ = std::make_shared<Impl>("ofxMidiOut Client");
    return *impl_;
}

bool ofxMidiOut::openPort(const std::string& portName, const std::string& ownPortName) {
    return impl().open(portName, ownPortName);
}

bool ofxMidiOut::openVirtualPort(const std::string& portName) {
    return impl().openVirtual(portName);
}

void ofxMidiOut::closePort() {
    if (impl_) impl_->close();
}

void ofxMidiOut::openPortInBackground(const std::string& portName, const std::string& ownPortName) {
    Impl& out = impl();
    out.background_ = true;
    // The old port is taken now, so the output reads not open at once; the job destroys it before
    // the new one opens.
    std::shared_ptr<RtMidiOut> old = out.take();
    // Read after take has raised it: the job's opening must still match this value.
    const unsigned generation = out.generation();
    out.wanted_ = portName;
    // This must come after take, which clears holding_.
    out.hold();
    // Counted before the job is queued, so getState reports opening at once; the job lowers it
    // whether it opened or not.
    ++out.opening_;
    // The job holds its own shared_ptr, so the Impl outlives an output destroyed first.
    std::shared_ptr<Impl> self = impl_;
    ofxMidiBackend::runInBackground([self, old, portName, ownPortName, generation]() mutable {
        old.reset();
        self->openAsAsked(portName, ownPortName, generation);
        --self->opening_;
    });
}

void ofxMidiOut::closePortInBackground() {
    if (!impl_) return;
    impl_->background_ = true;
    // Clearing wanted_ makes getState read closed even while an earlier opening job still counts
    // in opening_.
    impl_->wanted_.clear();
    Impl::closeInBackground(impl_);
}

ofxMidiPortState ofxMidiOut::getState() const {
    if (isOpen()) return ofxMidiPortState::open;
    if (impl_ && impl_->opening_ > 0 && !impl_->wanted_.empty()) return ofxMidiPortState::opening;
    return ofxMidiPortState::closed;
}

bool ofxMidiOut::isOpen() const {
    return impl_ && impl_->isOpen();
}

bool ofxMidiOut::isVirtual() const {
    return impl_ && impl_->isVirtual();
}

std::string ofxMidiOut::getName() const {
    if (!impl_) return {};
    // No name_ is set until install runs, so the name asked for is given instead.
    if (getState() == ofxMidiPortState::opening) return impl_->wanted_;
    return impl_->name();
}

bool ofxMidiOut::sendControlChange(int channel, int control, int value) {
    return impl_ && impl_->sendChannel(MIDI_CONTROL_CHANGE, channel, control, value, 3, "control");
}

bool ofxMidiOut::sendNoteOn(int channel, int pitch, int velocity) {
    return impl_ && impl_->sendChannel(MIDI_NOTE_ON, channel, pitch, velocity, 3, "pitch");
}

bool ofxMidiOut::sendNoteOff(int channel, int pitch, int velocity) {
    return impl_ && impl_->sendChannel(MIDI_NOTE_OFF, channel, pitch, velocity, 3, "pitch");
}

bool ofxMidiOut::sendProgramChange(int channel, int program) {
    return impl_ && impl_->sendChannel(MIDI_PROGRAM_CHANGE, channel, program, 0, 2, "program");
}

bool ofxMidiOut::sendAftertouch(int channel, int pressure) {
    return impl_ && impl_->sendChannel(MIDI_AFTERTOUCH, channel, pressure, 0, 2, nullptr);
}

bool ofxMidiOut::sendPitchBend(int channel, int value) {
    // Split low 7 bits first: 8192 gives data1 0 and data2 64, and 20000 clamps to 16383, giving
    // 127 and 127.
    int v = clamp(value, 0, 16383);
    return impl_ && impl_->sendChannel(MIDI_PITCH_BEND, channel, v & 0x7F, v >> 7, 3, nullptr);
}

bool ofxMidiOut::sendMidiBytes(const std::vector<unsigned char>& bytes) {
    // Raw bytes skip every range check; only an empty vector is refused.
    return impl_ && impl_->send(bytes.data(), bytes.size());
}
