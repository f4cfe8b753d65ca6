#pragma once
// The IPv4 address a sender or a peer sends its datagrams to, shared by
// both: host and port checked and resolved once, each failure logged under
// the caller's module name. Kept out of the public OSC headers (it brings in
// the socket headers).

#include <netinet/in.h>

#include <string>

// False, with the reason logged, when the port is not from 1 to 65535 or
// the host does not resolve; out is then as it was.
bool ofxOscResolveUdpAddress(const std::string& host, int port, const char* module,
                             sockaddr_in& out);
