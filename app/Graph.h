#pragma once
// The graph: the modules, the endpoint nodes and the connections between
// them, owned together. The application adds and removes through these
// operations and reads the lists; it never reorders them behind the graph.
//
// What holds at all times:
// - Modules, input nodes and output nodes stay in the order they were added
//   in, and a removal keeps the others' order: the drawing, the hit test, the
//   set file and the routing go by these orders.
// - Connections stay in the order they were connected in, which is the
//   routing order and the set file's. connect takes a connection as it is:
//   it checks neither for a twin nor for nodes of its names, since a set file
//   may bring both; a connection to a node that is not there carries nothing.
// - A connection names its nodes by node name only (NodeKey has the forms).
//   Removing an endpoint node removes the connections that use it; removing
//   a module removes none by itself (the graph view removes a module only
//   once no connection of its output was left to remove).
// - Every change bumps revision(), by which the routing knows to resolve its
//   connections again. A module's node name must be final by the time the
//   next routing pass runs after it was added: creation and duplication
//   rename a new module at once, and nothing renames one later.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Connection.h"
#include "ModuleInterface.h"
#include "VRKNode.h"

// A list of endpoint nodes: its nodes can be changed, the list cannot.
template <class Node>
class NodeView : public std::span<Node> {
  public:
    using std::span<Node>::span;
    Node& at(std::size_t index) const {
        if (index >= this->size()) throw std::out_of_range("no endpoint node of that index");
        return (*this)[index];
    }
};

class Graph {
  public:
    using ModuleList = std::vector<std::unique_ptr<ModuleInterface>>;

    // Modules. The list is read-only; the modules in it are not.
    ModuleInterface& addModule(std::unique_ptr<ModuleInterface> module);
    // The index must name a module.
    void removeModule(std::size_t index);
    const ModuleList& modules() const { return modules_; }
    ModuleInterface& module(std::size_t index) const { return *modules_.at(index); }
    // The first module of that node name, or -1 / nullptr.
    int findModule(std::string_view name) const;
    ModuleInterface* moduleNamed(std::string_view name) const;

    // Endpoint nodes: inputs (MIDI and OSC inputs), outputs (MIDI and OSC
    // outputs). The nodes can be moved and drawn; the lists change only here.
    VRKNode& addInputNode(VRKNode node);
    VRKNode& addOutputNode(VRKNode node);
    NodeView<VRKNode> inputNodes() { return inputNodes_; }
    NodeView<VRKNode> outputNodes() { return outputNodes_; }
    NodeView<const VRKNode> inputNodes() const { return inputNodes_; }
    NodeView<const VRKNode> outputNodes() const { return outputNodes_; }
    // Removes the first input node of the name and then every connection
    // leaving it; false, touching nothing, when there is none.
    bool removeInputNode(std::string_view name);
    // The same for an output node and every connection into it.
    bool removeOutputNode(std::string_view name);

    // Connections.
    bool isConnected(std::string_view fromId, std::string_view toId) const;
    void connect(Connection connection);
    // Removes the connections leaving the node, and also those into it when
    // incoming; the number removed.
    std::size_t disconnect(std::string_view name, bool incoming);
    void clearConnections();
    const std::vector<Connection>& connections() const { return connections_; }

    // Puts the modules, input nodes and output nodes of those names first,
    // in the order given; the others follow in their own order. An undo
    // uses it to bring a node back where it was, not at the end.
    void reorder(std::span<const std::string> modules, std::span<const std::string> inputs,
                 std::span<const std::string> outputs);

    // Empties the graph: connections, modules (destroyed, pages and all),
    // output nodes, input nodes, in that order.
    void clear();

    // Every node's box: modules, then input nodes, then output nodes.
    template <class F>
    void forEachNode(F&& f) {
        for (auto& m : modules_)
            f(m->node());
        for (VRKNode& n : inputNodes_)
            f(n);
        for (VRKNode& n : outputNodes_)
            f(n);
    }

    uint64_t revision() const { return revision_; }

  private:
    bool removeNode(std::vector<VRKNode>& list, std::string_view name, bool bySource);

    ModuleList modules_;
    std::vector<VRKNode> inputNodes_;
    std::vector<VRKNode> outputNodes_;
    std::vector<Connection> connections_;
    uint64_t revision_ = 0;
};
