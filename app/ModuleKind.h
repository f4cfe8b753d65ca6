#pragma once
// One record per module kind: the type key that node names and set files
// give it ("interpolate"), the label of its button in the menu's "Modules"
// folder, how a module of it is made, and the bound of its page's queues.
// The application keeps the records in ofApp::moduleKinds, in menu order;
// its factory, its menu folder and its per-kind id counters all read them.
// A new kind is its folder under modules/, its lines in
// modules/CMakeLists.txt and one record in builtInModuleKinds
// (app/ModuleKind.cpp).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ModuleInterface.h"
#include "ModuleNode.h"

struct ModuleKind {
    std::string typeKey;
    std::string menuLabel;
    // A module of the kind, its page made (not yet set up) with that queue
    // bound.
    std::function<std::unique_ptr<ModuleInterface>(int queueBound)> make;
    int queueBound = 50;
};

// The record of the kind whose page class is T, with T's own queue bound.
template <class T>
ModuleKind moduleKindOf(std::string typeKey, std::string menuLabel) {
    return {std::move(typeKey), std::move(menuLabel),
            [](int queueBound) -> std::unique_ptr<ModuleInterface> {
                return std::make_unique<ModuleNode<T>>(queueBound);
            },
            T::kindQueueBound};
}

// The kinds the program has, in the menu's order.
std::vector<ModuleKind> builtInModuleKinds();
