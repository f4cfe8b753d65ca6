/*
 * Listens for OSC on a background thread that runs oscpack's UdpListeningReceiveSocket, and queues
 * the decoded messages for the owner to take on its own thread. ofxOscReceiver forwards each call
 * to Impl. Impl's ProcessPacket runs on the listening thread and calls queuePacket, which post()
 * also uses. The queue is shared under queueMutex_ and bounded by message count and by bytes,
 * dropping the oldest messages first, while the counters are atomics read without the lock. stop()
 * breaks the socket's Run loop and joins the thread before the socket is destroyed; setup() and
 * the destructor both call it.
 */
#include "ofxOscReceiver.h"

#include <oscpack/ip/IpEndpointName.h>
#include <oscpack/ip/PacketListener.h>
#include <oscpack/ip/UdpSocket.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ofLog.h"
#include "ofxOscPacket.h"

namespace {

const char* const module = "ofxOscReceiver";

// What a queued message costs in memory, roughly: the object, its strings'
// buffers and its arguments.
std::size_t footprint(const ofxOscMessage& m) {
    // Capacity is counted for the address and argument texts, so the byte bound follows the memory
    // those buffers hold.
    std::size_t size = sizeof(ofxOscMessage) + m.getAddress().capacity() + m.getRemoteHost().size();
    for (const ofxOscArg& arg : m.getArgs())
        size += sizeof(ofxOscArg) + arg.text.capacity();
    return size;
}

std::string hostText(unsigned long address) {
    char text[IpEndpointName::ADDRESS_STRING_LENGTH];
    // Only the address is formatted, in dotted form, into a buffer of oscpack's maximum address
    // length.
    IpEndpointName(address, 0).AddressAsString(text);
    return text;
}

}  // namespace

class ofxOscReceiver::Impl : public PacketListener {
  public:
    ~Impl() override { stop(); }

    bool setup(int port) {
        // Any earlier thread is stopped and the queue and counters are reset first, so a failed
        // setup leaves an idle receiver with nothing waiting.
        stop();
        {
            std::lock_guard<std::mutex> lock(queueMutex_);
            queue_.clear();
            queuedBytes_ = 0;
        }
        received_ = 0;
        dropped_ = 0;
        malformed_ = 0;
        port_ = 0;
        // Port 0 is refused here, unlike in ofxOscPeer::setup, so the receiver listens only on a
        // port the caller names.
        if (port <= 0 || port > 65535) {
            ofLogError(module) << "cannot listen on UDP port " << port
                               << ": not a port number from 1 to 65535";
            return false;
        }
        try {
            socket_ = std::make_unique<UdpListeningReceiveSocket>(
                IpEndpointName(IpEndpointName::ANY_ADDRESS, port), this);
        } catch (const std::exception& e) {
            ofLogError(module) << "cannot listen on UDP port " << port << ": " << trimmed(e.what());
            return false;
        }
        port_ = port;
        {
            std::lock_guard<std::mutex> lock(stateMutex_);
            // exited_ is reset under the lock before the thread starts, so stop() waits for this
            // thread's exit rather than an earlier one's.
            exited_ = false;
        }
        listening_ = true;
        try {
            // The thread captures this. Impl lives behind a unique_ptr, so moving the
            // ofxOscReceiver leaves the pointer valid, and the destructor's stop() joins the
            // thread before Impl is freed.
            thread_ = std::thread([this] { run(); });
        } catch (const std::exception& e) {
            ofLogError(module) << "cannot start the listening thread for UDP port " << port << ": "
                               << e.what();
            // If the thread cannot start, the socket and state are undone so the receiver reports
            // that it is not listening.
            listening_ = false;
            socket_.reset();
            port_ = 0;
            return false;
        }
        return true;
    }

    void stop() {
        if (thread_.joinable()) {
            // oscpack's Run() clears its break flag when it starts, so a break
            // that comes before that is lost: repeat it until the thread says
            // it has left Run().
            std::unique_lock<std::mutex> lock(stateMutex_);
            while (!exited_) {
                socket_->AsynchronousBreak();
                // The 20 ms wait limits how long a lost break goes unrepeated, and notify_all in
                // run() ends the wait early.
                stateChanged_.wait_for(lock, std::chrono::milliseconds(20));
            }
            lock.unlock();
            thread_.join();
        }
        // The socket is destroyed only after the thread has been joined, because Run() uses it
        // until then.
        socket_.reset();
        listening_ = false;
    }

    void run() {
        pthread_setname_np(pthread_self(), "ofxOscReceiver");
        try {
            socket_->Run();
        } catch (const std::exception& e) {
            ofLogError(module) << "listening on UDP port " << port_
                               << " stopped: " << trimmed(e.what());
        } catch (...) {
            ofLogError(module) << "listening on UDP port " << port_ << " stopped";
        }
        // listening_ becomes false whether Run() ended by a break or by an error, so isListening
        // also reports a thread that stopped on its own.
        listening_ = false;
        std::lock_guard<std::mutex> lock(stateMutex_);
        exited_ = true;
        stateChanged_.notify_all();
    }

    // On the listening thread, for each datagram.
    void ProcessPacket(const char* data, int size, const IpEndpointName& remoteEndpoint) override {
        // The sender's address is turned into text on the listening thread, before the queue lock
        // is taken.
        queuePacket(data, std::size_t(size), hostText(remoteEndpoint.address), remoteEndpoint.port);
    }

    // Any thread: the datagram's messages queued under the queue's bounds.
    void queuePacket(const char* data, std::size_t size, const std::string& host, int port) {
        try {
            std::vector<ofxOscMessage> messages;
            std::string error;
            if (!ofxOscDecodePacket(data, size, messages, error)) {
                uint64_t n = ++malformed_;
                // Logs the first malformed datagram and then every thousandth (n = 1, 1000, 2000,
                // and so on), so a flood does not fill the log.
                if (n == 1 || n % 1000 == 0)
                    ofLogWarning(module) << "dropped a malformed datagram on UDP port " << port_
                                         << " (" << error << "); " << n << " so far";
                return;
            }
            // Endpoints and sizes are computed before the lock is taken, which keeps the locked
            // section to the queue updates.
            std::vector<std::size_t> sizes;
            sizes.reserve(messages.size());
            for (auto& m : messages) {
                m.setRemoteEndpoint(host, port);
                sizes.push_back(footprint(m));
            }
            uint64_t droppedNow = 0;
            {
                std::lock_guard<std::mutex> lock(queueMutex_);
                for (std::size_t i = 0; i < messages.size(); ++i) {
                    queue_.emplace_back(std::move(messages[i]), sizes[i]);
                    queuedBytes_ += sizes[i];
                    // The size() > 1 test keeps the newest message even when it alone exceeds
                    // queueByteLimit. Eviction runs after each push, so a large bundle can evict
                    // earlier messages of its own datagram.
                    while (queue_.size() > 1 &&
                           (queue_.size() > queueLimit || queuedBytes_ > queueByteLimit)) {
                        queuedBytes_ -= queue_.front().second;
                        queue_.pop_front();
                        ++droppedNow;
                    }
                }
            }
            received_ += messages.size();
            if (droppedNow > 0) {
                uint64_t before = dropped_.fetch_add(droppedNow);
                // Logs on the first drop and again whenever the total crosses a multiple of 10000:
                // with before 9990 and 20 dropped now, 9990 / 10000 is 0 and 10010 / 10000 is 1,
                // so it logs 10010.
                if (before == 0 || before / 10000 != (before + droppedNow) / 10000)
                    ofLogWarning(module)
                        << "queue of UDP port " << port_ << " full: dropped the oldest messages, "
                        << before + droppedNow << " so far";
            }
        } catch (const std::exception& e) {
            // Out of memory or the like: this datagram is lost, the thread goes on.
            ++malformed_;
            ofLogError(module) << "dropped a datagram on UDP port " << port_ << ": " << e.what();
        }
    }

    bool hasWaiting() const {
        std::lock_guard<std::mutex> lock(queueMutex_);
        return !queue_.empty();
    }

    std::size_t numWaiting() const {
        std::lock_guard<std::mutex> lock(queueMutex_);
        return queue_.size();
    }

    bool next(ofxOscMessage& message) {
        std::lock_guard<std::mutex> lock(queueMutex_);
        if (queue_.empty()) return false;
        // queuedBytes_ is reduced by the size recorded when the message was pushed, so it stays
        // the exact sum over queue_.
        message = std::move(queue_.front().first);
        queuedBytes_ -= queue_.front().second;
        queue_.pop_front();
        return true;
    }

    static std::string trimmed(std::string text) {
        // Trailing newlines and spaces are removed so that an exception text ends the log line.
        while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
            text.pop_back();
        return text;
    }

    std::atomic<bool> listening_{false};
    std::atomic<int> port_{0};
    std::atomic<uint64_t> received_{0}, dropped_{0}, malformed_{0};

  private:
    std::unique_ptr<UdpListeningReceiveSocket> socket_;
    std::thread thread_;

    std::mutex stateMutex_;
    std::condition_variable stateChanged_;
    bool exited_ = false;

    mutable std::mutex queueMutex_;
    std::deque<std::pair<ofxOscMessage, std::size_t>> queue_;
    std::size_t queuedBytes_ = 0;
};

ofxOscReceiver::ofxOscReceiver() : impl_(std::make_unique<Impl>()) {}
ofxOscReceiver::~ofxOscReceiver() = default;
ofxOscReceiver::ofxOscReceiver(ofxOscReceiver&&) noexcept = default;
ofxOscReceiver& ofxOscReceiver::operator=(ofxOscReceiver&&) noexcept = default;

bool ofxOscReceiver::setup(int port) {
    // A moved-from receiver has a null impl_, and setup creates a fresh one so the receiver can be
    // used again.
    if (!impl_) impl_ = std::make_unique<Impl>();
    return impl_->setup(port);
}

void ofxOscReceiver::stop() {
    if (impl_) impl_->stop();
}

bool ofxOscReceiver::isListening() const {
    return impl_ && impl_->listening_;
}

int ofxOscReceiver::getPort() const {
    return impl_ ? impl_->port_.load() : 0;
}

void ofxOscReceiver::post(const char* data, std::size_t size, const std::string& host, int port) {
    // post sends a datagram through the same decode and queue path as the listening thread; it can
    // be called from any thread and works even when the receiver is not listening.
    if (impl_) impl_->queuePacket(data, size, host, port);
}

bool ofxOscReceiver::hasWaitingMessages() const {
    return impl_ && impl_->hasWaiting();
}

bool ofxOscReceiver::getNextMessage(ofxOscMessage& message) {
    return impl_ && impl_->next(message);
}

std::size_t ofxOscReceiver::getNumWaitingMessages() const {
    return impl_ ? impl_->numWaiting() : 0;
}

uint64_t ofxOscReceiver::getReceivedCount() const {
    return impl_ ? impl_->received_.load() : 0;
}

uint64_t ofxOscReceiver::getDroppedCount() const {
    return impl_ ? impl_->dropped_.load() : 0;
}

uint64_t ofxOscReceiver::getMalformedCount() const {
    return impl_ ? impl_->malformed_.load() : 0;
}
