/*
 * Once a frame, collects every module's control states into one flat list, with moduleEnds_
 * marking where each module's run ends, and compares it with the previous frame's list. The whole
 * leaf list is rebuilt and handed to the tree when nothing was published yet, a name or the module
 * count changed, a run's length moved, or any address or action flag differs. Otherwise only the
 * values whose bits moved are passed to update. The current and previous buffers are swapped at
 * the end, so their storage is reused.
 */
#include "OscQueryPublisher.h"

#include <cstring>

namespace {

// Before the modules' leaves, in this order.
const ControlAddress kGlobals[] = {ControlAddress::active(), ControlAddress::control("x"),
                                   ControlAddress::control("y")};
// The globals come first, so the state at index i is tree leaf kGlobalCount + i; the changes sent
// to update rely on this.
constexpr std::size_t kGlobalCount = std::size(kGlobals);

// Bitwise comparison: a NaN that stays NaN is not a change (== would report one every frame),
// while 0 turning to -0 is a change.
bool sameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool sameAddresses(const std::vector<ControlState>& a, const std::vector<ControlState>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].action != b[i].action || !(a[i].address == b[i].address)) return false;
    return true;
}

}  // namespace

void OscQueryPublisher::publish(const Graph& graph, OscQueryTree& tree) {
    states_.clear();
    moduleEnds_.clear();
    // A change in module count counts as a rename; resize keeps the stored names at the indices
    // both frames share.
    bool renamed = names_.size() != graph.modules().size();
    names_.resize(graph.modules().size());
    for (std::size_t m = 0; m < graph.modules().size(); ++m) {
        ModuleInterface& module = *graph.modules()[m];
        const std::string& name = module.node().getName();
        if (names_[m] != name) {
            names_[m] = name;
            renamed = true;
        }
        module.listControls(states_);
        moduleEnds_.push_back(states_.size());
    }

    // The run ends are compared as well as the flat list, because the same addresses split
    // differently among modules get different "/name/" heads.
    if (!published_ || renamed || moduleEnds_ != previousEnds_ ||
        !sameAddresses(states_, previous_)) {
        OscQueryTree::Leaves leaves;
        std::vector<float> values;
        leaves.reserve(kGlobalCount + states_.size());
        values.reserve(kGlobalCount + states_.size());
        for (const ControlAddress& global : kGlobals) {
            // Globals get the range 0 to 1 and access 2, like action controls; other controls get
            // 3. The tree accepts a set "?VALUE=" only where bit 2 is set.
            leaves.push_back({formatGlobalAddress(global), 0, 1, 2,
                              "reaches every module the input is connected to"});
            values.push_back(0);
        }
        std::size_t begin = 0;
        for (std::size_t m = 0; m < names_.size(); ++m) {
            const std::string head = "/" + names_[m] + "/";
            for (std::size_t i = begin; i < moduleEnds_[m]; ++i) {
                const ControlState& s = states_[i];
                leaves.push_back({head + formatControlAddress(s.address), s.min, s.max,
                                  s.action ? 2 : 3, s.description});
                values.push_back(s.value);
            }
            begin = moduleEnds_[m];
        }
        tree.replace(std::move(leaves), std::move(values));
        published_ = true;
    } else {
        changes_.clear();
        // Indices line up with previous_ here, because the sizes and addresses matched. Action
        // controls send no value changes.
        for (std::size_t i = 0; i < states_.size(); ++i)
            if (!states_[i].action && !sameBits(states_[i].value, previous_[i].value))
                changes_.push_back({kGlobalCount + i, states_[i].value});
        tree.update(changes_);
    }
    // After the swap, previous_ holds this frame, and states_ holds the old storage, which is
    // cleared at the start of the next publish.
    states_.swap(previous_);
    moduleEnds_.swap(previousEnds_);
}
