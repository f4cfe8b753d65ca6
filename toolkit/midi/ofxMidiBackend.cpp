#include "ofxMidiBackend.h"

#include <dlfcn.h>
#include <jack/jack.h>
#include <jack/ringbuffer.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ofLog.h"
#include "ofxMidiApi.h"

namespace {

std::atomic<ofxMidiApi> forcedApi{MIDI_API_DEFAULT};

// The outermost RingBuffersKept alive on this thread, which holds the ring
// buffers freed on it. A plain pointer: a thread-local with a destructor
// would have every thread that frees a buffer register one at its exit.
thread_local ofxMidiBackend::RingBuffersKept* ringBuffersKeeper = nullptr;

void freeRingBufferNow(jack_ringbuffer_t* buffer) {
    using Free = void (*)(jack_ringbuffer_t*);
    static const Free libjackFree =
        reinterpret_cast<Free>(dlsym(RTLD_NEXT, "jack_ringbuffer_free"));
    // Without libjack's own, a buffer is rather lost than freed wrongly.
    if (libjackFree) libjackFree(buffer);
}

bool compiled(RtMidi::Api api) {
    std::vector<RtMidi::Api> apis;
    RtMidi::getCompiledApi(apis);
    for (RtMidi::Api a : apis)
        if (a == api) return true;
    return false;
}

// libjack prints its complaints to standard error; they go to the log, as
// details, since we log what they mean ourselves.
void jackError(const char* text) {
    ofLogVerbose("ofxMidi") << "JACK: " << text;
}

void routeJackMessages() {
    static std::once_flag once;
    std::call_once(once, [] {
        jack_set_error_function(jackError);
        jack_set_info_function(jackError);
    });
}

// Whether a JACK server answers, asked without starting one.
//
// A server refuses a client now and then: it reaches every client's socket
// as one joins, and a socket of that name may still be on its way out after
// a close (the same name used again at once) or a client may not answer in
// time on a busy machine. So each probe has a name of its own, and a refusal
// is asked again a few times before it counts. Without a server the answer
// comes at once, so the tries cost a few short pauses.
bool jackServerRunning() {
    routeJackMessages();
    std::lock_guard<std::recursive_mutex> lock(ofxMidiBackend::jackLock());
    static std::atomic<unsigned> probes{0};
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(25 * attempt));
        std::string name =
            "ofxMidi probe " + std::to_string(getpid()) + "-" + std::to_string(probes.fetch_add(1));
        jack_status_t status{};
        jack_client_t* client = jack_client_open(name.c_str(), JackNoStartServer, &status);
        if (client) {
            jack_client_close(client);
            return true;
        }
    }
    return false;
}

void onRtMidiError(RtMidiError::Type type, const std::string& text, void* userData) {
    auto* sink = static_cast<ofxMidiBackend::ErrorSink*>(userData);
    const char* module = sink ? sink->module : "ofxMidi";
    switch (type) {
        case RtMidiError::WARNING:
            ofLogWarning(module) << text;
            break;
        case RtMidiError::DEBUG_WARNING:
            ofLogVerbose(module) << text;
            break;
        default:
            ofLogError(module) << text;
            if (sink) ++sink->errors;
            break;
    }
}

// RtMidi's name for the chosen system, or UNSPECIFIED when there is none to
// use (logged).
RtMidi::Api chooseApi(const char* module, const std::string& what) {
    switch (ofxMidiGetApi()) {
        case MIDI_API_ALSA:
            return RtMidi::LINUX_ALSA;
        case MIDI_API_JACK:
            if (jackServerRunning()) return RtMidi::UNIX_JACK;
            ofLogWarning(module) << what
                                 << ": no JACK server is running, so there are no MIDI ports";
            return RtMidi::UNSPECIFIED;
        default:
            ofLogWarning(module) << what << ": no MIDI system (no ALSA sequencer, no JACK)";
            return RtMidi::UNSPECIFIED;
    }
}

template <class Client>
ofxMidiBackend::ClientPtr<Client> make(const std::string& clientName,
                                       ofxMidiBackend::ErrorSink& sink, const std::string& what) {
    std::lock_guard<std::recursive_mutex> lock(ofxMidiBackend::jackLock());
    RtMidi::Api api = chooseApi(sink.module, what);
    if (api == RtMidi::UNSPECIFIED) return nullptr;
    try {
        ofxMidiBackend::ClientPtr<Client> client(new Client(api, clientName));
        client->setErrorCallback(onRtMidiError, &sink);
        return client;
    } catch (const std::exception& e) {
        ofLogError(sink.module) << what << ": " << e.what();
    } catch (...) {
        ofLogError(sink.module) << what << ": the MIDI system failed";
    }
    return nullptr;
}

// The background thread's queue. Made once and never destroyed: a job stuck
// in the MIDI system at the program's end still has it.
struct Background {
    std::mutex mutex;
    std::condition_variable wake;  // a job came
    std::condition_variable idle;  // the queue ran dry
    std::deque<std::function<void()>> jobs;
    bool running = false;  // a job is out of the queue and running
    bool started = false;

    static Background& get() {
        static Background* background = new Background;
        return *background;
    }

    void serve() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return !jobs.empty(); });
            std::function<void()> job = std::move(jobs.front());
            jobs.pop_front();
            running = true;
            lock.unlock();
            try {
                job();
            } catch (const std::exception& e) {
                ofLogError("ofxMidi") << "a MIDI port job failed: " << e.what();
            } catch (...) {
                ofLogError("ofxMidi") << "a MIDI port job failed";
            }
            // What the job held (a client, its port) goes here, off the lock.
            job = nullptr;
            lock.lock();
            running = false;
            if (jobs.empty()) idle.notify_all();
        }
    }
};

}  // namespace

void ofxMidiSetApi(ofxMidiApi api) {
    forcedApi = api;
}

ofxMidiApi ofxMidiChooseApi(ofxMidiApi option, ofxMidiApi setting, bool jackRunning,
                            bool alsaPresent) {
    if (option != MIDI_API_DEFAULT) return option;
    if (setting != MIDI_API_DEFAULT) return setting;
    if (jackRunning) return MIDI_API_JACK;
    if (alsaPresent) return MIDI_API_ALSA;
    return MIDI_API_NONE;
}

ofxMidiApi ofxMidiGetApi() {
    ofxMidiApi forced = forcedApi;
    if (forced != MIDI_API_DEFAULT) return forced;
    // Probed once: asking JACK opens and closes a client. Under the JACK
    // lock, which the probe takes too, so that no thread holding it waits
    // for another's probe.
    static std::atomic<ofxMidiApi> chosen{MIDI_API_DEFAULT};
    if (ofxMidiApi known = chosen; known != MIDI_API_DEFAULT) return known;
    std::lock_guard<std::recursive_mutex> lock(ofxMidiBackend::jackLock());
    if (ofxMidiApi known = chosen; known != MIDI_API_DEFAULT) return known;
    const bool jack = compiled(RtMidi::UNIX_JACK) && jackServerRunning();
    const bool alsa = compiled(RtMidi::LINUX_ALSA) && access("/dev/snd/seq", F_OK) == 0;
    chosen = ofxMidiChooseApi(MIDI_API_DEFAULT, MIDI_API_DEFAULT, jack, alsa);
    ofLogVerbose("ofxMidi") << "MIDI through " << ofxMidiGetApiName(chosen);
    return chosen;
}

const char* ofxMidiGetApiName(ofxMidiApi api) {
    switch (api) {
        case MIDI_API_DEFAULT:
            return "default";
        case MIDI_API_ALSA:
            return "ALSA";
        case MIDI_API_JACK:
            return "JACK";
        default:
            return "none";
    }
}

// The program's own jack_ringbuffer_free comes before libjack's for every
// library, RtMidi's among them: see RingBuffersKept. Any other call goes
// straight on to libjack's.
extern "C" void jack_ringbuffer_free(jack_ringbuffer_t* buffer) {
    if (buffer && ringBuffersKeeper) {
        ringBuffersKeeper->keep(buffer);
        return;
    }
    freeRingBufferNow(buffer);
}

namespace ofxMidiBackend {

RingBuffersKept::RingBuffersKept() {
    if (!ringBuffersKeeper) ringBuffersKeeper = this;
}

RingBuffersKept::~RingBuffersKept() {
    if (ringBuffersKeeper != this) return;
    ringBuffersKeeper = nullptr;
    for (void* buffer : buffers_)
        freeRingBufferNow(static_cast<jack_ringbuffer_t*>(buffer));
}

void RingBuffersKept::keep(void* buffer) {
    buffers_.push_back(buffer);
}

std::recursive_mutex& jackLock() {
    static std::recursive_mutex lock;
    return lock;
}

void runInBackground(std::function<void()> job) {
    if (!job) return;
    Background& background = Background::get();
    std::lock_guard<std::mutex> lock(background.mutex);
    background.jobs.push_back(std::move(job));
    if (!background.started) {
        std::thread([&background] { background.serve(); }).detach();
        background.started = true;
    }
    background.wake.notify_one();
}

bool waitForBackground(std::chrono::milliseconds limit) {
    Background& background = Background::get();
    std::unique_lock<std::mutex> lock(background.mutex);
    return background.idle.wait_for(lock, limit,
                                    [&] { return background.jobs.empty() && !background.running; });
}

ClientPtr<RtMidiIn> makeIn(const std::string& clientName, ErrorSink& sink,
                           const std::string& what) {
    return make<RtMidiIn>(clientName, sink, what);
}

ClientPtr<RtMidiOut> makeOut(const std::string& clientName, ErrorSink& sink,
                             const std::string& what) {
    return make<RtMidiOut>(clientName, sink, what);
}

JackPortLister::~JackPortLister() {
    close();
}

void JackPortLister::close() {
    if (!client_) return;
    std::lock_guard<std::recursive_mutex> lock(jackLock());
    jack_client_close(static_cast<jack_client_t*>(client_));
    client_ = nullptr;
}

bool JackPortLister::list(const std::string& clientName, std::vector<std::string>& inputs,
                          std::vector<std::string>& outputs) {
    inputs.clear();
    outputs.clear();
    routeJackMessages();
    if (client_ && (shutDown_ || name_ != clientName)) close();
    if (!client_) {
        std::lock_guard<std::recursive_mutex> lock(jackLock());
        shutDown_ = false;
        // Refused now and then by a busy server, as jackServerRunning says.
        jack_client_t* client = nullptr;
        for (int attempt = 0; attempt < 4 && !client; ++attempt) {
            if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(25 * attempt));
            jack_status_t status{};
            client = jack_client_open(clientName.c_str(), JackNoStartServer, &status);
        }
        if (!client) return false;
        // Never activated: the client only asks, it takes part in no cycle.
        jack_on_info_shutdown(
            client,
            [](jack_status_t, const char*, void* flag) {
                static_cast<std::atomic<bool>*>(flag)->store(true);
            },
            &shutDown_);
        client_ = client;
        name_ = clientName;
    }
    auto* client = static_cast<jack_client_t*>(client_);
    auto names = [client](unsigned long flags, std::vector<std::string>& out) {
        const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, flags);
        for (const char** p = ports; p && *p; ++p)
            out.emplace_back(*p);
        if (ports) jack_free(ports);
    };
    names(JackPortIsOutput, inputs);
    names(JackPortIsInput, outputs);
    if (shutDown_) {
        // The server went while we asked: what came may be stale.
        inputs.clear();
        outputs.clear();
        close();
        return false;
    }
    return true;
}

std::vector<std::string> portNames(RtMidi& client, ErrorSink& sink) {
    std::vector<std::string> names;
    try {
        unsigned count = client.getPortCount();
        for (unsigned i = 0; i < count; ++i)
            names.push_back(client.getPortName(i));
    } catch (const std::exception& e) {
        ofLogError(sink.module) << "cannot list the MIDI ports: " << e.what();
        names.clear();
    }
    return names;
}

int findPort(RtMidi& client, ErrorSink& sink, const std::string& name) {
    std::vector<std::string> names = portNames(client, sink);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return int(i);
    return -1;
}

}  // namespace ofxMidiBackend

bool ofxMidiWaitForPorts(std::chrono::milliseconds limit) {
    return ofxMidiBackend::waitForBackground(limit);
}
