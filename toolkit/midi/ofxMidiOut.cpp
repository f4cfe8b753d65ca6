#include "ofxMidiOut.h"

#include <algorithm>
#include <exception>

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
        close();
        const std::string what = "cannot open MIDI output \"" + portName + "\"";
        ofxMidiBackend::ClientPtr<RtMidiOut> rt = ofxMidiBackend::openNamedPort<RtMidiOut>(
            portName, sink_, what, "output",
            [&] { return ofxMidiBackend::makeOut(clientName_, sink_, what); },
            [&](RtMidiOut& client, unsigned index) {
                return run([&] { client.openPort(index, ownPortName); });
            },
            [] {});
        if (!rt) return false;
        rt_ = std::move(rt);
        name_ = portName;
        virtual_ = false;
        return true;
    }

    bool openVirtual(const std::string& portName) {
        close();
        const std::string what = "cannot make MIDI output \"" + portName + "\"";
        ofxMidiBackend::ClientPtr<RtMidiOut> rt = ofxMidiBackend::makeOut(clientName_, sink_, what);
        if (!rt) return false;
        if (!run([&] {
                std::lock_guard<std::recursive_mutex> lock(ofxMidiBackend::jackLock());
                rt->openVirtualPort(portName);
            })) {
            ofLogError(module) << what;
            return false;
        }
        rt_ = std::move(rt);
        name_ = portName;
        virtual_ = true;
        return true;
    }

    void close() {
        // Destroying the client sends what is still pending, then closes.
        rt_.reset();
        name_.clear();
        virtual_ = false;
    }

    bool send(const unsigned char* bytes, std::size_t size) {
        if (!rt_ || size == 0) return false;
        return run([&] { rt_->sendMessage(bytes, size); });
    }

    bool sendChannel(MidiStatus status, int channel, int data1, int data2, int size,
                     const char* data1Name) {
        if (channel < 1 || channel > 16) return refuse("channel", channel, status);
        if (data1Name && (data1 < 0 || data1 > 127)) return refuse(data1Name, data1, status);
        unsigned char bytes[3] = {static_cast<unsigned char>(status | (channel - 1)),
                                  static_cast<unsigned char>(clamp(data1, 0, 127)),
                                  static_cast<unsigned char>(clamp(data2, 0, 127))};
        return send(bytes, std::size_t(size));
    }

    std::string clientName_;
    ofxMidiBackend::ErrorSink sink_{module};
    std::string name_;
    bool virtual_ = false;
    ofxMidiBackend::ClientPtr<RtMidiOut> rt_;  // last, so destroyed first

  private:
    template <class Call>
    bool run(Call call) {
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
        if (!refused_)
            ofLogWarning(module) << "not sending " << ofxMidiMessage::getStatusString(status)
                                 << " to \"" << name_ << "\": " << what << " " << number
                                 << " is out of range (logged once)";
        refused_ = true;
        return false;
    }

    bool refused_ = false;
};

ofxMidiOut::ofxMidiOut(const std::string& clientName) : impl_(std::make_unique<Impl>(clientName)) {}
ofxMidiOut::~ofxMidiOut() = default;
ofxMidiOut::ofxMidiOut(ofxMidiOut&&) noexcept = default;
ofxMidiOut& ofxMidiOut::operator=(ofxMidiOut&&) noexcept = default;

std::vector<std::string> ofxMidiOut::getOutPortList(const std::string& clientName) {
    ofxMidiBackend::ErrorSink sink(module);
    ofxMidiBackend::ClientPtr<RtMidiOut> rt =
        ofxMidiBackend::makeOut(clientName, sink, "cannot list the MIDI outputs");
    if (!rt) return {};
    return ofxMidiBackend::portNames(*rt, sink);
}

ofxMidiOut::Impl& ofxMidiOut::impl() {
    // A moved-from output starts again with the default client name.
    if (!impl_) impl_ = std::make_unique<Impl>("ofxMidiOut Client");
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

bool ofxMidiOut::isOpen() const {
    return impl_ && impl_->rt_ != nullptr;
}

bool ofxMidiOut::isVirtual() const {
    return impl_ && impl_->virtual_;
}

std::string ofxMidiOut::getName() const {
    return impl_ ? impl_->name_ : std::string();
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
    int v = clamp(value, 0, 16383);
    return impl_ && impl_->sendChannel(MIDI_PITCH_BEND, channel, v & 0x7F, v >> 7, 3, nullptr);
}

bool ofxMidiOut::sendMidiBytes(const std::vector<unsigned char>& bytes) {
    return impl_ && impl_->send(bytes.data(), bytes.size());
}
