/*
 * Keeps the graph's four lists in order-keeping vectors and bumps revision_ on each changing call.
 * Some calls bump it even when nothing changes, such as disconnect of an unknown name or clear of
 * an empty graph. Lookups are linear scans by node name, and the first match wins. Removing an
 * endpoint node also drops its connections, matched by source or target name depending on the
 * list. reorder rebuilds each list through a stable helper.
 */
#include "Graph.h"

#include <algorithm>

ModuleInterface& Graph::addModule(std::unique_ptr<ModuleInterface> module) {
    ++revision_;
    modules_.push_back(std::move(module));
    return *modules_.back();
}

void Graph::removeModule(std::size_t index) {
    ++revision_;
    // The caller must pass a valid index: erase does no bounds check here, unlike module().
    modules_.erase(modules_.begin() + std::ptrdiff_t(index));
}

int Graph::findModule(std::string_view name) const {
    for (std::size_t i = 0; i < modules_.size(); ++i)
        if (modules_[i]->node().getName() == name) return int(i);
    return -1;
}

ModuleInterface* Graph::moduleNamed(std::string_view name) const {
    int index = findModule(name);
    return index < 0 ? nullptr : modules_[std::size_t(index)].get();
}

VRKNode& Graph::addInputNode(VRKNode node) {
    ++revision_;
    inputNodes_.push_back(std::move(node));
    return inputNodes_.back();
}

VRKNode& Graph::addOutputNode(VRKNode node) {
    ++revision_;
    outputNodes_.push_back(std::move(node));
    return outputNodes_.back();
}

bool Graph::removeNode(std::vector<VRKNode>& list, std::string_view name, bool bySource) {
    auto node = std::find_if(list.begin(), list.end(),
                             [&](const VRKNode& n) { return n.getName() == name; });
    // No node of that name: returns before revision_ is touched, so a failed removal does not make
    // the routing resolve again.
    if (node == list.end()) return false;
    ++revision_;
    list.erase(node);
    // bySource picks the end to match: input nodes are sources (fromId), output nodes are targets
    // (toId). Matching is by name alone, so if another node of that name remains in the list, it
    // loses these connections too.
    std::erase_if(connections_,
                  [&](const Connection& c) { return (bySource ? c.fromId : c.toId) == name; });
    return true;
}

bool Graph::removeInputNode(std::string_view name) {
    return removeNode(inputNodes_, name, true);
}

bool Graph::removeOutputNode(std::string_view name) {
    return removeNode(outputNodes_, name, false);
}

bool Graph::isConnected(std::string_view fromId, std::string_view toId) const {
    return std::any_of(connections_.begin(), connections_.end(),
                       [&](const Connection& c) { return c.fromId == fromId && c.toId == toId; });
}

void Graph::connect(Connection connection) {
    ++revision_;
    connections_.push_back(std::move(connection));
}

std::size_t Graph::disconnect(std::string_view name, bool incoming) {
    // Bumps the revision even when nothing matches. Outgoing connections always go; with incoming
    // true, the name "trigger/2" removes both "trigger/2"→x and x→"trigger/2".
    ++revision_;
    return std::erase_if(connections_, [&](const Connection& c) {
        return c.fromId == name || (incoming && c.toId == name);
    });
}

void Graph::clearConnections() {
    ++revision_;
    connections_.clear();
}

void Graph::clear() {
    ++revision_;
    connections_.clear();
    modules_.clear();
    outputNodes_.clear();
    inputNodes_.clear();
}

namespace {

// Stable: the named elements first in the given order, then the rest.
template <class T, class Name>
void putFirst(std::vector<T>& list, std::span<const std::string> names, Name name) {
    // Each wanted name takes at most one element, the first not yet taken, so a name listed twice
    // takes two same-named elements in list order; names with no match are skipped. Example: list
    // [a,b,c,d] with names [c,x,a] gives [c,a,b,d].
    std::vector<T> ordered;
    ordered.reserve(list.size());
    std::vector<bool> taken(list.size(), false);
    for (const std::string& wanted : names)
        for (std::size_t i = 0; i < list.size(); ++i)
            if (!taken[i] && name(list[i]) == wanted) {
                taken[i] = true;
                ordered.push_back(std::move(list[i]));
                break;
            }
    for (std::size_t i = 0; i < list.size(); ++i)
        if (!taken[i]) ordered.push_back(std::move(list[i]));
    list = std::move(ordered);
}

}  // namespace

void Graph::reorder(std::span<const std::string> modules, std::span<const std::string> inputs,
                    std::span<const std::string> outputs) {
    // One revision bump covers all three reorders.
    ++revision_;
    putFirst(modules_, modules,
             [](const std::unique_ptr<ModuleInterface>& m) -> const std::string& {
                 return m->node().getName();
             });
    putFirst(inputNodes_, inputs,
             [](const VRKNode& n) -> const std::string& { return n.getName(); });
    putFirst(outputNodes_, outputs,
             [](const VRKNode& n) -> const std::string& { return n.getName(); });
}
