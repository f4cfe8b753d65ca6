#pragma once
// The namespace of control addresses that the OSCQuery servers answer with:
// one leaf per OSC address a peer can send to ("/interpolate/1/control/x"),
// with its range, access, description and the value it stands at now.
//
// The frame loop writes it (replace when the addresses changed, update when
// only values did); the servers' threads read it. The addresses, ranges and
// descriptions are one immutable list shared with readers, swapped whole by
// replace; the values sit beside it under a lock held only to copy floats,
// so a reader building a large reply never holds the frame loop up. Every
// write takes a new sequence number, and each value keeps the number of the
// write that last changed it, so that each server learns what changed since
// it last looked (changesSince).
//
// The text forms of the OSCQuery proposal live here too: the JSON tree of a
// path, a single attribute ("?VALUE"), "?HOST_INFO", and the value a
// request sets ("?VALUE=0.5"). Kept free of C++20 so that the server's
// translation unit (whose WebSocket library builds only as C++17) can
// include it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct OscQueryLeaf {
    std::string path;  // the full OSC address, "/interpolate/1/control/x"
    float min = 0;
    float max = 1;
    // 1 read only, 2 write only (an action, a "/global/..." address: no
    // value), 3 read and write.
    int access = 3;
    std::string description;
    bool hasValue() const { return access != 2; }
};

// What a server tells about itself in "?HOST_INFO".
struct OscQueryHost {
    std::string name;
    int oscPort = 0;
};

// An HTTP reply: its status and JSON body (empty for 204, 404 and the like).
struct OscQueryReply {
    int status = 200;
    std::string body;
};

// One value that changed, by the leaf's index in the list of the sequence.
struct OscQueryChange {
    std::size_t leaf = 0;
    float value = 0;
};

class OscQueryTree {
  public:
    using Leaves = std::vector<OscQueryLeaf>;

    // Frame loop: a new list of leaves with their values (same length), or
    // new values for some leaves of the list as it is.
    void replace(Leaves leaves, std::vector<float> values);
    void update(const std::vector<OscQueryChange>& changes);

    // Any thread: the list and the values as they stand.
    struct Snapshot {
        std::shared_ptr<const Leaves> leaves;
        std::vector<float> values;
        uint64_t sequence = 0;
    };
    Snapshot snapshot() const;

    // Any thread: the values written after the write numbered seen, and
    // whether the list itself was replaced since then (every value counts as
    // changed then). Returns the sequence number to pass next time; leaves
    // holds the list the indices refer to.
    uint64_t changesSince(uint64_t seen, std::vector<OscQueryChange>& changes,
                          std::shared_ptr<const Leaves>& leaves, bool& replaced) const;

    // The reply to an HTTP request for path with the query (without "?";
    // empty for none): the tree under the path, one of its attributes, or
    // the host's information. A query "VALUE=" and a number on a leaf that
    // takes values sets it: the reply is 204 and setPath and setValue say
    // what to send; otherwise setPath stays empty.
    OscQueryReply reply(const std::string& path, const std::string& query, const OscQueryHost& host,
                        std::string& setPath, float& setValue) const;

    // The JSON of a leaf, as a PATH_ADDED notification carries it.
    static std::string leafJson(const OscQueryLeaf& leaf, float value);

  private:
    mutable std::mutex mutex_;
    std::shared_ptr<const Leaves> leaves_ = std::make_shared<const Leaves>();
    std::vector<float> values_;
    std::vector<uint64_t> changedAt_;
    uint64_t sequence_ = 0;
    uint64_t replacedAt_ = 0;
};
