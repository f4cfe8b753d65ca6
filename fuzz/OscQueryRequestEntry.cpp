/*
 * Answers the bytes as an HTTP request target from an OSCQuery namespace of four leaves, then
 * checks the status, the body and any value set.
 */
#include <memory>
#include <string>

#include "FuzzEntries.h"
#include "OscQueryTree.h"
#include "ofJson.h"

void fuzzOscQueryRequest(const std::uint8_t* data, std::size_t size) {
    // Static, so the tree is built on the first call and shared by every later input.
    static const std::unique_ptr<OscQueryTree> tree = [] {
        auto made = std::make_unique<OscQueryTree>();
        made->replace({{"/global/control/x", 0, 1, 2, "reaches every module"},
                       {"/noise/1/active", 0, 1, 3, "on at 1"},
                       {"/noise/1/control/x", 0, 1, 3, ""},
                       {"/gesture/1/transport/play", 0, 1, 2, "plays"}},
                      {0, 1, 0.5f, 0});
        return made;
    }();
    const std::string resource(reinterpret_cast<const char*>(data), size);
    // The target splits at its first '?': "/noise/1/control/x?0.5" gives the path
    // "/noise/1/control/x" and the query "0.5". With no '?', mark is npos, so substr(0, npos)
    // keeps the whole string and the query is empty.
    const std::size_t mark = resource.find('?');
    const std::string query = mark == std::string::npos ? "" : resource.substr(mark + 1);
    std::string setPath;
    float setValue = 0;
    const OscQueryReply reply =
        tree->reply(resource.substr(0, mark), query, {"fuzz", 9000}, setPath, setValue);
    if (reply.status != 200 && reply.status != 204 && reply.status != 400 && reply.status != 404)
        __builtin_trap();
    if (reply.status == 200) {
        const ofJson body = ofJson::parse(reply.body, nullptr, false);
        if (!body.is_object()) __builtin_trap();
    } else if (!reply.body.empty()) {
        __builtin_trap();
    }
    if (!setPath.empty() &&
        (reply.status != 204 ||
         (setPath != "/global/control/x" && setPath != "/noise/1/active" &&
          setPath != "/noise/1/control/x" && setPath != "/gesture/1/transport/play")))
        __builtin_trap();
}
