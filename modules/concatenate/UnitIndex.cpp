#include "UnitIndex.h"

#include <algorithm>
#include <nanoflann.hpp>

namespace {

// nanoflann's view of the positions.
struct PositionCloud {
    const std::vector<glm::vec2>* positions = nullptr;

    std::size_t kdtree_get_point_count() const { return positions ? positions->size() : 0; }
    float kdtree_get_pt(std::size_t index, std::size_t dimension) const {
        const glm::vec2& p = (*positions)[index];
        return dimension == 0 ? p.x : p.y;
    }
    // No bounding box of our own: the tree computes it.
    template <class Box>
    bool kdtree_get_bbox(Box&) const {
        return false;
    }
};

using KDTree =
    nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<float, PositionCloud>,
                                        PositionCloud, 2, std::size_t>;

constexpr std::size_t leafSize = 10;

bool nearerFirst(const UnitIndex::Match& a, const UnitIndex::Match& b) {
    return a.second < b.second;
}

}  // namespace

struct UnitIndex::Tree {
    PositionCloud cloud;
    KDTree tree{2, cloud, nanoflann::KDTreeSingleIndexAdaptorParams(leafSize)};
};

UnitIndex::UnitIndex() : tree_(std::make_unique<Tree>()) {
    tree_->tree.buildIndex();
}

UnitIndex::~UnitIndex() = default;

void UnitIndex::build(const std::vector<glm::vec2>& positions) {
    tree_->cloud.positions = &positions;
    tree_->tree.buildIndex();
}

std::size_t UnitIndex::size() const {
    return tree_->tree.size(tree_->tree);
}

void UnitIndex::radiusSearch(glm::vec2 centre, float radiusSquared,
                             std::vector<Match>& matches) const {
    matches.clear();
    if (size() == 0) return;
    const float query[2] = {centre.x, centre.y};
    // The default parameters sort the matches by distance.
    tree_->tree.radiusSearch(query, radiusSquared, matches, nanoflann::SearchParams());
}

void scanRadius(const std::vector<glm::vec2>& positions, glm::vec2 centre, float radiusSquared,
                std::vector<UnitIndex::Match>& matches) {
    matches.clear();
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const float dx = positions[i].x - centre.x;
        const float dy = positions[i].y - centre.y;
        const float d = dx * dx + dy * dy;
        if (d < radiusSquared) matches.emplace_back(i, d);
    }
    std::sort(matches.begin(), matches.end(), nearerFirst);
}
