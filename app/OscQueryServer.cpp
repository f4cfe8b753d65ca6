// Built as C++17: the WebSocket library's headers do not compile as C++20.

#define ASIO_STANDALONE
#include "OscQueryServer.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>
#include <websocketpp/config/asio_no_tls.hpp>
#include <websocketpp/server.hpp>

#include "ofLog.h"
#include "ofxOscPacket.h"

namespace {

// The tag for this file's log lines.
const char* const module = "OscQueryServer";

using WsServer = websocketpp::server<websocketpp::config::asio>;
using Handle = websocketpp::connection_hdl;

constexpr auto kPollPeriod = std::chrono::milliseconds(10);
constexpr long kHandshakeTimeoutMs = 5000;

// Callers treat an empty result as a failed encoding and send nothing.
std::vector<char> oscDatagram(const std::string& path, float value) {
    ofxOscMessage message(path);
    message.addFloatArg(value);
    std::string error;
    return ofxOscEncodeMessage(message, false, error);
}

}  // namespace

class OscQueryServer::Impl {
  public:
    // All handlers are set before listening. On any failure the constructor returns with
    // listening_ false and no thread, so the destructor has nothing to join.
    Impl(std::shared_ptr<const OscQueryTree> tree, OscQueryHost host, int httpPort, Deliver deliver)
        : tree_(std::move(tree)), host_(std::move(host)), deliver_(std::move(deliver)) {
        // The library's own logging is turned off; errors are reported through ofLog here.
        server_.clear_access_channels(websocketpp::log::alevel::all);
        server_.clear_error_channels(websocketpp::log::elevel::all);
        server_.init_asio();
        // Lets a restarted server bind the port again while old connections linger.
        server_.set_reuse_addr(true);
        server_.set_max_message_size(maxMessageBytes);
        server_.set_max_http_body_size(maxMessageBytes);
        server_.set_open_handshake_timeout(kHandshakeTimeoutMs);
        server_.set_http_handler([this](Handle h) { onHttp(h); });
        // Runs on the server thread, like every handler, so reading clients_ needs no lock; a
        // handshake beyond maxClients is refused.
        server_.set_validate_handler([this](Handle) { return clients_.size() < maxClients; });
        server_.set_open_handler([this](Handle h) {
            clients_.emplace(h, Client{});
            // clientCount_ mirrors the map's size for threads that cannot touch clients_.
            clientCount_ = clients_.size();
        });
        server_.set_close_handler([this](Handle h) { forget(h); });
        // A failed connection may never have opened; erasing a handle that is not in the map does
        // nothing.
        server_.set_fail_handler([this](Handle h) { forget(h); });
        server_.set_message_handler(
            [this](Handle h, WsServer::message_ptr message) { onMessage(h, message); });

        // Checked before the uint16_t cast, which would otherwise wrap: 70000 would become 4464.
        if (httpPort <= 0 || httpPort > 65535) {
            ofLogError(module) << "cannot serve OSCQuery on TCP port " << httpPort
                               << ": no such port";
            return;
        }
        websocketpp::lib::error_code error;
        // Both IPv6 and IPv4 where the machine has IPv6, else IPv4 alone.
        server_.listen(asio::ip::tcp::v6(), uint16_t(httpPort), error);
        if (error) {
            error.clear();
            server_.listen(asio::ip::tcp::v4(), uint16_t(httpPort), error);
        }
        if (error) {
            ofLogError(module) << "cannot serve OSCQuery on TCP port " << httpPort << ": "
                               << error.message();
            return;
        }
        server_.start_accept(error);
        if (error) {
            ofLogError(module) << "cannot accept on TCP port " << httpPort << ": "
                               << error.message();
            return;
        }
        // Set only once accepting has started, so isListening is true only for a working server.
        port_ = httpPort;
        listening_ = true;
        // The timer's first wait is queued before the thread starts and runs once the io service
        // runs.
        timer_ = std::make_unique<asio::steady_timer>(server_.get_io_service());
        schedulePoll();
        // The thread starts last, so everything the handlers touch already exists.
        thread_ = std::thread([this] { run(); });
    }

    ~Impl() {
        if (thread_.joinable()) {
            // Stopping the io service makes server_.run return, so run ends and the join finishes
            // before any member is destroyed.
            server_.get_io_service().stop();
            thread_.join();
        }
    }

    bool listening() const { return listening_; }
    int port() const { return port_; }
    std::size_t clientCount() const { return clientCount_; }

  private:
    struct Client {
        std::set<std::string, std::less<>> listens;
    };

    // An exception thrown out of a handler restarts the loop; only a normal return, after the io
    // service is stopped, ends the thread.
    void run() {
        pthread_setname_np(pthread_self(), "OscQueryServer");
        for (;;) {
            try {
                server_.run();
                return;
            } catch (const std::exception& e) {
                // One client's fault ends its connection, never the server.
                ofLogError(module) << "on TCP port " << port_ << ": " << e.what();
            }
        }
    }

    void forget(Handle h) {
        clients_.erase(h);
        clientCount_ = clients_.size();
    }

    // Splits the resource at its first "?": "/a/b?VALUE=0.5" gives the path "/a/b" and the query
    // "VALUE=0.5". When the tree asks for a value to be set, the value goes to deliver_ as an OSC
    // datagram, as if the OSC input had received it.
    void onHttp(Handle h) {
        WsServer::connection_ptr con = server_.get_con_from_hdl(h);
        const std::string resource = con->get_resource();
        const std::size_t mark = resource.find('?');
        const std::string path = resource.substr(0, mark);
        const std::string query = mark == std::string::npos ? "" : resource.substr(mark + 1);
        std::string setPath;
        float setValue = 0;
        OscQueryReply reply = tree_->reply(path, query, host_, setPath, setValue);
        if (!setPath.empty()) {
            std::vector<char> datagram = oscDatagram(setPath, setValue);
            if (!datagram.empty()) deliver_(datagram.data(), datagram.size());
        }
        con->set_status(websocketpp::http::status_code::value(reply.status));
        // Lets browser pages from any origin read the replies.
        con->append_header("Access-Control-Allow-Origin", "*");
        // Empty bodies (204, 400, 404) get no content type.
        if (!reply.body.empty()) {
            con->append_header("Content-Type", "application/json");
            con->set_body(reply.body);
        }
    }

    void onMessage(Handle h, const WsServer::message_ptr& message) {
        auto client = clients_.find(h);
        // Frames from a connection not in the map are dropped.
        if (client == clients_.end()) return;
        // Binary frames are taken as OSC datagrams and passed on unparsed.
        if (message->get_opcode() == websocketpp::frame::opcode::binary) {
            const std::string& payload = message->get_payload();
            deliver_(payload.data(), payload.size());
            return;
        }
        // {"COMMAND": "LISTEN" or "IGNORE", "DATA": a path}; anything else is
        // passed over.
        const nlohmann::json command =
            nlohmann::json::parse(message->get_payload(), nullptr, false);
        if (!command.is_object()) return;
        auto name = command.find("COMMAND");
        auto data = command.find("DATA");
        if (name == command.end() || data == command.end() || !name->is_string() ||
            !data->is_string())
            return;
        const std::string path = data->get<std::string>();
        std::set<std::string, std::less<>>& listens = client->second.listens;
        // A LISTEN beyond maxListens is dropped without reply; listening to a path twice does not
        // grow the set; an IGNORE of an unheard path does nothing.
        if (*name == "LISTEN" && listens.size() < maxListens) {
            // Only a path of the namespace: what a client makes the server
            // hold stays within the namespace's own size. One that came
            // since the last look counts too.
            if (!knownPaths_.count(path)) poll();
            if (knownPaths_.count(path)) listens.insert(path);
        } else if (*name == "IGNORE") {
            listens.erase(path);
        }
    }

    // The wait re-arms after each poll; an error, such as the wait being cancelled, ends the
    // chain.
    void schedulePoll() {
        timer_->expires_after(kPollPeriod);
        timer_->async_wait([this](const std::error_code& error) {
            if (error) return;
            poll();
            schedulePoll();
        });
    }

    // The handle may belong to a closed connection; the error-code overload reports that instead
    // of throwing. A client whose backlog is above maxBacklogBytes misses this message.
    void send(const std::pair<const Handle, Client>& client, const void* data, std::size_t size,
              websocketpp::frame::opcode::value opcode) {
        websocketpp::lib::error_code error;
        WsServer::connection_ptr con = server_.get_con_from_hdl(client.first, error);
        if (error || !con || con->get_buffered_amount() > maxBacklogBytes) return;
        con->send(data, size, opcode);
    }

    // What changed in the tree since the last look: paths added and removed
    // to every client, values to the clients that listen to them.
    void poll() {
        std::shared_ptr<const OscQueryTree::Leaves> leaves;
        bool replaced = false;
        seen_ = tree_->changesSince(seen_, changes_, leaves, replaced);
        if (replaced) {
            std::set<std::string> paths;
            for (const OscQueryLeaf& leaf : *leaves)
                paths.insert(leaf.path);
            // Without clients, nothing is sent, but knownPaths_ is still updated so that LISTEN
            // checks see the new paths.
            if (!clients_.empty()) {
                // Removals are announced before additions.
                for (const std::string& path : knownPaths_)
                    if (!paths.count(path)) {
                        const std::string text =
                            nlohmann::json{{"COMMAND", "PATH_REMOVED"}, {"DATA", path}}.dump();
                        for (const auto& client : clients_)
                            send(client, text.data(), text.size(),
                                 websocketpp::frame::opcode::text);
                    }
                std::vector<float> values(leaves->size(), 0.0f);
                for (const OscQueryChange& c : changes_)
                    if (c.leaf < values.size()) values[c.leaf] = c.value;
                for (std::size_t i = 0; i < leaves->size(); ++i)
                    if (!knownPaths_.count((*leaves)[i].path)) {
                        const std::string text = "{\"COMMAND\":\"PATH_ADDED\",\"DATA\":" +
                                                 OscQueryTree::leafJson((*leaves)[i], values[i]) +
                                                 "}";
                        for (const auto& client : clients_)
                            send(client, text.data(), text.size(),
                                 websocketpp::frame::opcode::text);
                    }
            }
            knownPaths_ = std::move(paths);
        }
        if (clients_.empty()) return;
        for (const OscQueryChange& c : changes_) {
            // Skips changes whose index falls outside the current leaf list.
            if (c.leaf >= leaves->size()) continue;
            const OscQueryLeaf& leaf = (*leaves)[c.leaf];
            // Leaves without a value are never sent to listeners.
            if (!leaf.hasValue()) continue;
            std::vector<char> datagram;
            for (const auto& client : clients_) {
                if (!client.second.listens.count(leaf.path)) continue;
                // Encoded once per change, on the first listener, and shared by the rest; if
                // encoding fails, no listener gets this change.
                if (datagram.empty()) datagram = oscDatagram(leaf.path, c.value);
                if (datagram.empty()) break;
                send(client, datagram.data(), datagram.size(), websocketpp::frame::opcode::binary);
            }
        }
    }

    std::shared_ptr<const OscQueryTree> tree_;
    OscQueryHost host_;
    Deliver deliver_;
    WsServer server_;
    std::unique_ptr<asio::steady_timer> timer_;
    std::thread thread_;
    // Atomic because the getters are called from other threads.
    std::atomic<bool> listening_{false};
    std::atomic<int> port_{0};
    std::atomic<std::size_t> clientCount_{0};

    // The server's thread only.
    std::map<Handle, Client, std::owner_less<Handle>> clients_;
    // Starts at 0, so the first poll after any replace sees replaced true.
    uint64_t seen_ = 0;
    std::vector<OscQueryChange> changes_;
    // The paths of the last replace seen, which LISTEN is checked against.
    std::set<std::string> knownPaths_;
};

// The server is started here, in Impl's constructor, and its thread runs from then on.
OscQueryServer::OscQueryServer(std::shared_ptr<const OscQueryTree> tree, OscQueryHost host,
                               int httpPort, Deliver deliver)
    : impl_(
          std::make_unique<Impl>(std::move(tree), std::move(host), httpPort, std::move(deliver))) {}

OscQueryServer::~OscQueryServer() = default;

bool OscQueryServer::isListening() const {
    return impl_->listening();
}

int OscQueryServer::getPort() const {
    return impl_->port();
}

std::size_t OscQueryServer::clientCount() const {
    return impl_->clientCount();
}
