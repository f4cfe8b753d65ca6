#include "UnitIndex.h"

#include <algorithm>
#include <cmath>
#include <limits>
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

// nanoflann's result set for the nearest count within a radius, kept sorted
// by nearerFirst. The tree offers a position only when its distance is below
// worstDist, and reads that bound once per leaf, so addPoint checks again.
class NearestWithin {
  public:
    NearestWithin(float radiusSquared, std::size_t count, std::vector<UnitIndex::Match>& matches)
        : radiusSquared_(radiusSquared), count_(count), matches_(matches) {}

    bool full() const { return matches_.size() == count_; }
    // Until full, the radius; then just above the farthest kept, so that a
    // position at the same distance with a lower index is still offered.
    float worstDist() const {
        if (!full()) return radiusSquared_;
        return std::nextafter(matches_.back().second, std::numeric_limits<float>::infinity());
    }
    bool addPoint(float distance, std::size_t index) {
        if (!(distance < radiusSquared_)) return true;
        const UnitIndex::Match match{index, distance};
        if (full() && !nearerFirst(match, matches_.back())) return true;
        if (full()) matches_.pop_back();
        matches_.insert(std::upper_bound(matches_.begin(), matches_.end(), match, nearerFirst),
                        match);
        return true;
    }

  private:
    float radiusSquared_;
    std::size_t count_;
    std::vector<UnitIndex::Match>& matches_;
};

}  // namespace

bool nearerFirst(const UnitIndex::Match& a, const UnitIndex::Match& b) {
    return a.second < b.second || (a.second == b.second && a.first < b.first);
}

bool fartherFirst(const UnitIndex::Match& a, const UnitIndex::Match& b) {
    return a.second > b.second || (a.second == b.second && a.first < b.first);
}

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
    // Unsorted from the tree, then in the one order of every search here.
    unsortedWithin(centre, radiusSquared, matches);
    std::sort(matches.begin(), matches.end(), nearerFirst);
}

void UnitIndex::nearestWithin(glm::vec2 centre, float radiusSquared, std::size_t count,
                              std::vector<Match>& matches) const {
    matches.clear();
    if (size() == 0 || count == 0) return;
    // Reserved up to a bound, so that a huge count asks for no huge block.
    matches.reserve(std::min(count, std::size_t(1024)));
    const float query[2] = {centre.x, centre.y};
    NearestWithin found(radiusSquared, count, matches);
    tree_->tree.findNeighbors(found, query, nanoflann::SearchParams());
}

void UnitIndex::unsortedWithin(glm::vec2 centre, float radiusSquared,
                               std::vector<Match>& matches) const {
    matches.clear();
    if (size() == 0) return;
    const float query[2] = {centre.x, centre.y};
    nanoflann::SearchParams unsorted;
    unsorted.sorted = false;
    tree_->tree.radiusSearch(query, radiusSquared, matches, unsorted);
}

void UnitIndex::farthestWithin(glm::vec2 centre, float radiusSquared, std::size_t count,
                               std::vector<Match>& matches) const {
    matches.clear();
    if (count == 0) return;
    unsortedWithin(centre, radiusSquared, matches);
    const std::size_t kept = std::min(count, matches.size());
    std::partial_sort(matches.begin(), matches.begin() + std::ptrdiff_t(kept), matches.end(),
                      fartherFirst);
    matches.resize(kept);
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
