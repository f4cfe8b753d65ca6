/*
 * Holds the OSCQuery namespace shared between the frame loop and the server thread: a leaf list
 * behind a shared pointer to const, one value per leaf and a sequence number, all guarded by one
 * mutex. replace swaps in a new list and marks every leaf changed, update marks only the given
 * leaves, and changesSince lets a reader collect what moved after the sequence it last saw. reply
 * answers HTTP requests from a snapshot, so the JSON is built outside the lock.
 */
#include "OscQueryTree.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

#include "ofJson.h"

namespace {

// A float as the shortest decimal that reads back to it (0.3, not
// 0.30000001192092896); not a number and the infinities have no JSON form
// and are written null.
ofJson floatJson(float value) {
    if (!std::isfinite(value)) return nullptr;
    std::array<char, 32> text{};
    // The float overload of to_chars gives the float's shortest text, and reading that back into a
    // double makes dump print 0.3. If to_chars fails, the float's widened value is written.
    auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value);
    double shortest = value;
    if (error == std::errc()) std::from_chars(text.data(), end, shortest);
    return shortest;
}

ofJson leafObject(const OscQueryLeaf& leaf, float value) {
    // RANGE is an array holding one MIN/MAX object, and every leaf has the type "f".
    ofJson node = {
        {"FULL_PATH", leaf.path},
        {"TYPE", "f"},
        {"ACCESS", leaf.access},
        {"RANGE", ofJson::array({{{"MIN", floatJson(leaf.min)}, {"MAX", floatJson(leaf.max)}}})}};
    // VALUE is written only for leaves that have a value.
    if (leaf.hasValue()) node["VALUE"] = ofJson::array({floatJson(value)});
    if (!leaf.description.empty()) node["DESCRIPTION"] = leaf.description;
    return node;
}

ofJson containerObject(const std::string& path) {
    return {{"FULL_PATH", path}, {"ACCESS", 0}, {"CONTENTS", ofJson::object()}};
}

// "/a/b/" reads as "/a/b"; "" as "/".
std::string normalPath(const std::string& path) {
    // Only trailing slashes are trimmed: "//" gives "/".
    std::string p = path.empty() ? "/" : path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p;
}

// The attributes a query may name; any other name gets 400.
bool knownAttribute(std::string_view name) {
    static constexpr std::array<std::string_view, 7> names = {
        "FULL_PATH", "CONTENTS", "TYPE", "RANGE", "VALUE", "ACCESS", "DESCRIPTION"};
    for (std::string_view n : names)
        if (n == name) return true;
    return false;
}

ofJson hostInfo(const OscQueryHost& host) {
    // EXTENSIONS marks as true only the extensions this server serves.
    return {{"NAME", host.name},
            {"OSC_PORT", host.oscPort},
            {"OSC_TRANSPORT", "UDP"},
            {"EXTENSIONS",
             {{"ACCESS", true},
              {"VALUE", true},
              {"RANGE", true},
              {"DESCRIPTION", true},
              {"LISTEN", true},
              {"PATH_ADDED", true},
              {"PATH_REMOVED", true},
              {"PATH_CHANGED", false},
              {"PATH_RENAMED", false},
              {"TAGS", false},
              {"EXTENDED_TYPE", false},
              {"UNIT", false},
              {"CRITICAL", false},
              {"CLIPMODE", false}}}};
}

}  // namespace

void OscQueryTree::replace(Leaves leaves, std::vector<float> values) {
    // Values are padded with 0 or cut to the leaf count, so every leaf index has a value.
    values.resize(leaves.size(), 0.0f);
    // The list is built before locking to keep the lock short; readers still holding the old
    // pointer keep the old list alive.
    auto shared = std::make_shared<const Leaves>(std::move(leaves));
    std::lock_guard<std::mutex> lock(mutex_);
    leaves_ = std::move(shared);
    values_ = std::move(values);
    replacedAt_ = ++sequence_;
    // Every leaf gets the new sequence, so a reader sees all of them as changed.
    changedAt_.assign(values_.size(), sequence_);
}

void OscQueryTree::update(const std::vector<OscQueryChange>& changes) {
    // An empty batch does not advance the sequence, so readers find nothing new.
    if (changes.empty()) return;
    std::lock_guard<std::mutex> lock(mutex_);
    ++sequence_;
    for (const OscQueryChange& change : changes) {
        // Ignores indices outside the current value list.
        if (change.leaf >= values_.size()) continue;
        values_[change.leaf] = change.value;
        changedAt_[change.leaf] = sequence_;
    }
}

OscQueryTree::Snapshot OscQueryTree::snapshot() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // The values are copied under the lock; the leaves are shared through the pointer.
    return {leaves_, values_, sequence_};
}

uint64_t OscQueryTree::changesSince(uint64_t seen, std::vector<OscQueryChange>& changes,
                                    std::shared_ptr<const Leaves>& leaves, bool& replaced) const {
    changes.clear();
    std::lock_guard<std::mutex> lock(mutex_);
    leaves = leaves_;
    replaced = replacedAt_ > seen;
    // With seen 5, a replace (sequence 6) and then an update of leaf 3 (sequence 7), this gives
    // replaced true, reports every leaf, and returns 7; a call with seen 7 then reports nothing.
    if (sequence_ == seen) return seen;
    for (std::size_t i = 0; i < values_.size(); ++i)
        if (changedAt_[i] > seen) changes.push_back({i, values_[i]});
    return sequence_;
}

std::string OscQueryTree::leafJson(const OscQueryLeaf& leaf, float value) {
    return leafObject(leaf, value).dump();
}

OscQueryReply OscQueryTree::reply(const std::string& rawPath, const std::string& query,
                                  const OscQueryHost& host, std::string& setPath,
                                  float& setValue) const {
    setPath.clear();
    // HOST_INFO is answered whatever the path.
    if (query == "HOST_INFO") return {200, hostInfo(host).dump()};
    const std::string path = normalPath(rawPath);
    const Snapshot snap = snapshot();
    const Leaves& leaves = *snap.leaves;

    // The leaf of that path, or the container above the leaves under it.
    ofJson node;
    const OscQueryLeaf* leaf = nullptr;
    float leafValue = 0;
    // A linear search that stops at the first leaf with that path.
    for (std::size_t i = 0; i < leaves.size() && !leaf; ++i)
        if (leaves[i].path == path) {
            leaf = &leaves[i];
            leafValue = snap.values[i];
        }
    const std::string_view setPrefix = "VALUE=";
    // "VALUE=0.5" on a writable leaf gives 204 with setPath filled; an unknown path gives 404; a
    // leaf without bit 2 or a number not read to its end ("0.5x") gives 400.
    if (query.compare(0, setPrefix.size(), setPrefix) == 0) {
        if (!leaf) return {404, {}};
        if (!(leaf->access & 2)) return {400, {}};
        const std::string number = query.substr(setPrefix.size());
        float value = 0;
        auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
        if (number.empty() || error != std::errc() || end != number.data() + number.size())
            return {400, {}};
        setPath = leaf->path;
        setValue = value;
        return {204, {}};
    }
    if (leaf) {
        node = leafObject(*leaf, leafValue);
    } else {
        // Builds nested CONTENTS from every leaf under the path: for "/a" and the leaf "/a/b/c",
        // "b" is a container whose FULL_PATH is "/a/b" and which holds the leaf "c".
        const std::string prefix = path == "/" ? "/" : path + "/";
        node = containerObject(path);
        bool any = false;
        for (std::size_t i = 0; i < leaves.size(); ++i) {
            const std::string& full = leaves[i].path;
            if (full.compare(0, prefix.size(), prefix) != 0) continue;
            any = true;
            ofJson* at = &node;
            std::string atPath = path == "/" ? "" : path;
            std::size_t start = prefix.size();
            for (;;) {
                const std::size_t slash = full.find('/', start);
                // On the last part slash is npos, and substr runs to the end.
                const std::string part = full.substr(start, slash - start);
                ofJson& contents = (*at)["CONTENTS"];
                if (slash == std::string::npos) {
                    contents[part] = leafObject(leaves[i], snap.values[i]);
                    break;
                }
                atPath += "/" + part;
                // A container is made only the first time a part is met, so leaves that share a
                // part land in the same container.
                if (!contents.contains(part)) contents[part] = containerObject(atPath);
                at = &contents[part];
                start = slash + 1;
            }
        }
        // The root always answers, even with no leaves; any other path with nothing under it gives
        // 404.
        if (!any && path != "/") return {404, {}};
    }
    if (query.empty()) return {200, node.dump()};
    if (!knownAttribute(query)) return {400, {}};
    // A known attribute this node lacks, such as VALUE on a container, gives 204 with no body.
    if (!node.contains(query)) return {204, {}};
    // The answer holds only the named attribute, as {"ATTRIBUTE": value}.
    return {200, ofJson{{query, node[query]}}.dump()};
}
