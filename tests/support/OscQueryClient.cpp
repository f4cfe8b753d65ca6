/*
 * Test clients for an OSCQuery server on 127.0.0.1. httpRequest sends one HTTP/1.1 request with
 * Connection: close and reads until the server ends it. WebSocketPeer runs a websocketpp client on
 * a thread of its own. The Impl's handlers, called on that thread, update the connection state and
 * queue incoming frames under one mutex, then wake the condition variable that connect and take
 * wait on with a timeout. connect must come first: it sets the handle that send uses and starts
 * the thread the destructor stops.
 */
#define ASIO_STANDALONE
#include "OscQueryClient.h"

#include <asio.hpp>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <websocketpp/client.hpp>
#include <websocketpp/config/asio_no_tls_client.hpp>

HttpResponse httpRequest(int port, const std::string& method, const std::string& target) {
    HttpResponse response;
    try {
        asio::io_context io;
        asio::ip::tcp::socket socket(io);
        socket.connect({asio::ip::make_address("127.0.0.1"), uint16_t(port)});
        const std::string request =
            method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
        asio::write(socket, asio::buffer(request));
        std::string text;
        std::error_code error;
        char buffer[4096];
        for (;;) {
            std::size_t n = socket.read_some(asio::buffer(buffer), error);
            text.append(buffer, n);
            // The loop ends on the first error, which includes end of file once the server closes
            // the connection as asked.
            if (error) break;
        }
        const std::size_t space = text.find(' ');
        if (space == std::string::npos) return response;
        // The three characters after the first space are the status code, 200 in "HTTP/1.1 200
        // OK"; stoi throws on anything else, and the catch turns that into 0.
        response.status = std::stoi(text.substr(space + 1, 3));
        const std::size_t head = text.find("\r\n\r\n");
        // The body is everything after the blank line, taken as is.
        if (head != std::string::npos) response.body = text.substr(head + 4);
    } catch (const std::exception&) {
        // A refused connection, a failed read or an unparsable status line all give status 0.
        response.status = 0;
    }
    return response;
}

class WebSocketPeer::Impl {
  public:
    using Client = websocketpp::client<websocketpp::config::asio_client>;

    Impl() {
        // With every channel cleared the client prints nothing.
        client_.clear_access_channels(websocketpp::log::alevel::all);
        client_.clear_error_channels(websocketpp::log::elevel::all);
        client_.init_asio();
        client_.set_open_handler([this](websocketpp::connection_hdl) {
            std::lock_guard<std::mutex> lock(mutex_);
            state_ = State::open;
            changed_.notify_all();
        });
        auto closed = [this](websocketpp::connection_hdl) {
            std::lock_guard<std::mutex> lock(mutex_);
            state_ = State::closed;
            changed_.notify_all();
        };
        // A failed connection and a closed one both set closed, so connect's wait ends either way.
        client_.set_fail_handler(closed);
        client_.set_close_handler(closed);
        client_.set_message_handler([this](websocketpp::connection_hdl, Client::message_ptr m) {
            std::lock_guard<std::mutex> lock(mutex_);
            frames_.push_back(
                {m->get_opcode() == websocketpp::frame::opcode::binary, m->get_payload()});
            changed_.notify_all();
        });
    }

    ~Impl() {
        if (thread_.joinable()) {
            // stop makes run return so that join does not block; the thread exists only after
            // connect.
            client_.stop();
            thread_.join();
        }
    }

    bool connect(int port, std::chrono::milliseconds timeout) {
        websocketpp::lib::error_code error;
        Client::connection_ptr con =
            client_.get_connection("ws://127.0.0.1:" + std::to_string(port) + "/", error);
        if (error) return false;
        handle_ = con->get_handle();
        client_.connect(con);
        // run has to go on a separate thread, because this thread now blocks until a handler
        // changes the state.
        thread_ = std::thread([this] { client_.run(); });
        std::unique_lock<std::mutex> lock(mutex_);
        // If the time runs out while still connecting, the state is not open and connect returns
        // false.
        changed_.wait_for(lock, timeout, [this] { return state_ != State::connecting; });
        return state_ == State::open;
    }

    void send(const void* data, std::size_t size, websocketpp::frame::opcode::value op) {
        websocketpp::lib::error_code error;
        client_.send(handle_, data, size, op, error);
    }

    std::vector<Frame> take(std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, timeout, [this] { return !frames_.empty(); });
        // Hands over all queued frames at once; an empty vector when none came within the timeout.
        std::vector<Frame> out(frames_.begin(), frames_.end());
        frames_.clear();
        return out;
    }

    bool open() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return state_ == State::open;
    }

  private:
    enum class State { connecting, open, closed };
    Client client_;
    websocketpp::connection_hdl handle_;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    State state_ = State::connecting;
    std::deque<Frame> frames_;
};

WebSocketPeer::WebSocketPeer() : impl_(std::make_unique<Impl>()) {}
WebSocketPeer::~WebSocketPeer() = default;

bool WebSocketPeer::connect(int port, std::chrono::milliseconds timeout) {
    return impl_->connect(port, timeout);
}

void WebSocketPeer::sendText(const std::string& text) {
    impl_->send(text.data(), text.size(), websocketpp::frame::opcode::text);
}

void WebSocketPeer::sendBinary(const std::vector<char>& data) {
    impl_->send(data.data(), data.size(), websocketpp::frame::opcode::binary);
}

std::vector<WebSocketPeer::Frame> WebSocketPeer::take(std::chrono::milliseconds timeout) {
    return impl_->take(timeout);
}

bool WebSocketPeer::isOpen() const {
    return impl_->open();
}
