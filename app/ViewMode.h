#pragma once
// The application's three views, with the numbers the set file and the
// docs give them.

#include <ostream>

enum class ViewMode { graph = 0, page = 1, grid = 2 };

inline std::ostream& operator<<(std::ostream& out, ViewMode mode) {
    switch (mode) {
        case ViewMode::graph:
            return out << "graph";
        case ViewMode::page:
            return out << "page";
        case ViewMode::grid:
            return out << "grid";
    }
    return out << int(mode);
}
