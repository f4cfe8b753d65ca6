/*
 * Impl owns an Avahi threaded poll, a client and an entry group. Its constructor creates the poll
 * and the client, then starts the poll's thread; the client callback publishes the service once
 * the client runs, and collisions rename it and publish again. Any setup failure leaves poll_
 * null, and the object then does nothing until destroyed. Failures are reported through
 * reportOnce.
 */
#include "ZeroconfService.h"

#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/thread-watch.h>

#include <atomic>

#include "ofLog.h"

namespace {

const char* const module = "ZeroconfService";

// Once a process: a machine without the daemon says so once, not at every
// input opened.
void reportOnce(const std::string& what) {
    // Callbacks on the Avahi thread and calls on the main thread may both report; only the first
    // exchange returns false.
    static std::atomic<bool> reported{false};
    if (!reported.exchange(true))
        ofLogNotice(module) << what << "; OSCQuery goes on without zeroconf";
}

}  // namespace

class ZeroconfService::Impl {
  public:
    Impl(std::string name, std::string type, int port)
        : name_(std::move(name)), type_(std::move(type)), port_(port) {
        poll_ = avahi_threaded_poll_new();
        if (!poll_) {
            reportOnce("cannot start the Avahi client");
            return;
        }
        int error = 0;
        // The poll is not started yet, so onClient may run inside this call on this thread, before
        // client_ is assigned; announce therefore uses the client it is handed, and group_ is
        // already null.
        client_ = avahi_client_new(avahi_threaded_poll_get(poll_), AvahiClientFlags(0),
                                   &Impl::onClient, this, &error);
        if (!client_) {
            reportOnce(std::string("no Avahi daemon (") + avahi_strerror(error) + ")");
            avahi_threaded_poll_free(poll_);
            // Nulling poll_ makes the destructor return early rather than stop or free it again.
            poll_ = nullptr;
            return;
        }
        // From here on, callbacks run on the Avahi thread and change name_ and group_ there.
        avahi_threaded_poll_start(poll_);
    }

    ~Impl() {
        if (!poll_) return;
        // The thread is stopped first, so no callback touches the Impl while the client is freed.
        avahi_threaded_poll_stop(poll_);
        if (client_) avahi_client_free(client_);  // frees the group with it
        avahi_threaded_poll_free(poll_);
    }

  private:
    // On the Avahi thread (or in avahi_client_new, before it starts).
    static void onClient(AvahiClient* client, AvahiClientState state, void* self) {
        auto* impl = static_cast<Impl*>(self);
        if (state == AVAHI_CLIENT_S_RUNNING) {
            impl->announce(client);
        } else if (state == AVAHI_CLIENT_S_COLLISION || state == AVAHI_CLIENT_S_REGISTERING) {
            // The entries are withdrawn; the next RUNNING state publishes them again through
            // announce.
            if (impl->group_) avahi_entry_group_reset(impl->group_);
        } else if (state == AVAHI_CLIENT_FAILURE) {
            reportOnce(std::string("the Avahi daemon failed (") +
                       avahi_strerror(avahi_client_errno(client)) + ")");
        }
    }

    static void onGroup(AvahiEntryGroup* group, AvahiEntryGroupState state, void* self) {
        auto* impl = static_cast<Impl*>(self);
        if (state == AVAHI_ENTRY_GROUP_COLLISION) {
            char* other = avahi_alternative_service_name(impl->name_.c_str());
            // Avahi's alternative, such as "Orvane 9000 #2", is copied into name_ before its own
            // string is freed.
            impl->name_ = other;
            avahi_free(other);
            impl->announce(avahi_entry_group_get_client(group));
        }
    }

    void announce(AvahiClient* client) {
        // The group is created once and reused; the reset removes earlier entries so a retry does
        // not add the service twice.
        if (!group_) group_ = avahi_entry_group_new(client, &Impl::onGroup, this);
        if (!group_) return;
        avahi_entry_group_reset(group_);
        const int error = avahi_entry_group_add_service(
            group_, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, AvahiPublishFlags(0), name_.c_str(),
            type_.c_str(), nullptr, nullptr, uint16_t(port_), nullptr);
        if (error == AVAHI_ERR_COLLISION) {
            char* other = avahi_alternative_service_name(name_.c_str());
            name_ = other;
            avahi_free(other);
            // The name is changed and the add retried, one new name per attempt, until Avahi
            // accepts one.
            announce(client);
            return;
        }
        if (error < 0 || avahi_entry_group_commit(group_) < 0)
            reportOnce(std::string("cannot announce ") + type_ + " (" + avahi_strerror(error) +
                       ")");
    }

    std::string name_;
    std::string type_;
    int port_;
    AvahiThreadedPoll* poll_ = nullptr;
    AvahiClient* client_ = nullptr;
    AvahiEntryGroup* group_ = nullptr;
};

ZeroconfService::ZeroconfService(std::string name, std::string type, int port)
    : impl_(std::make_unique<Impl>(std::move(name), std::move(type), port)) {}

ZeroconfService::~ZeroconfService() = default;
