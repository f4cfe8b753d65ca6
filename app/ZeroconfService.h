#pragma once
// A service announced on the local network by zeroconf (DNS-SD over mDNS)
// through the machine's Avahi daemon, from construction to destruction:
// "_oscjson._tcp" on the OSCQuery server's port, so that peers find the
// server without being told its address. The Avahi client runs on a thread
// of its own. Where no daemon runs (or it goes away), nothing is announced
// and the program goes on; the first such failure of the process is logged,
// later ones are not. A name taken by another service on the network is
// replaced by Avahi's alternative ("Orvane 9000 #2").

#include <memory>
#include <string>

class ZeroconfService {
  public:
    ZeroconfService(std::string name, std::string type, int port);
    ~ZeroconfService();
    ZeroconfService(const ZeroconfService&) = delete;
    ZeroconfService& operator=(const ZeroconfService&) = delete;

  private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};
