/*
 * Checks the port range, resolves host to IPv4 with getaddrinfo, and writes out only on success,
 * with the port in network byte order.
 */
#include "ofxOscUdpAddress.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cstdint>
#include <cstring>

#include "ofLog.h"

bool ofxOscResolveUdpAddress(const std::string& host, int port, const char* module,
                             sockaddr_in& out) {
    if (port <= 0 || port > 65535) {
        ofLogError(module) << "cannot send to " << host << ":" << port
                           << ": not a port number from 1 to 65535";
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    // An empty host skips getaddrinfo and is logged as unresolvable.
    int rc = host.empty() ? EAI_NONAME : getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (rc != 0 || !found) {
        ofLogError(module) << "cannot send to " << host << ":" << port
                           << ": the host cannot be resolved (" << gai_strerror(rc) << ")";
        if (found) freeaddrinfo(found);
        return false;
    }
    sockaddr_in address{};
    // Only the first result is used; AF_INET hints make it a sockaddr_in.
    std::memcpy(&address, found->ai_addr, sizeof(address));
    freeaddrinfo(found);
    address.sin_port = htons(uint16_t(port));
    out = address;
    return true;
}
