#pragma once
// The radius search structure of the Concatenate map: a two-dimensional k-d
// tree (nanoflann, float coordinates, size_t indices, leaf size 10) over a
// list of positions that the caller owns. The tree refers to the list: it is
// valid only for the list as it stood at the last build, and the owner
// builds it again whenever the list changes. Main thread only.

#include <cstddef>
#include <glm/vec2.hpp>
#include <memory>
#include <utility>
#include <vector>

class UnitIndex {
  public:
    // (index into the positions, squared distance)
    using Match = std::pair<std::size_t, float>;

    UnitIndex();
    ~UnitIndex();
    UnitIndex(const UnitIndex&) = delete;
    UnitIndex& operator=(const UnitIndex&) = delete;

    // Builds the tree over positions, which must outlive it and stay as they
    // are until the next build.
    void build(const std::vector<glm::vec2>& positions);
    // How many positions the tree was built over.
    std::size_t size() const;

    // Every position whose squared distance to centre is strictly below
    // radiusSquared, nearest first, equal distances by index. matches is
    // emptied first; its storage is reused.
    void radiusSearch(glm::vec2 centre, float radiusSquared, std::vector<Match>& matches) const;
    // What radiusSearch finds in the tree's own order (the same for the same
    // tree and query), without sorting it: for a choice among the circle.
    void unsortedWithin(glm::vec2 centre, float radiusSquared, std::vector<Match>& matches) const;
    // The first count of what radiusSearch finds, in its order, without
    // collecting and sorting the rest of the circle: a k-nearest search
    // bounded by the radius.
    void nearestWithin(glm::vec2 centre, float radiusSquared, std::size_t count,
                       std::vector<Match>& matches) const;

    // The last count of what radiusSearch finds, farthest first (equal
    // distances by index): the whole circle is collected, and only the
    // farthest count of it sorted.
    void farthestWithin(glm::vec2 centre, float radiusSquared, std::size_t count,
                        std::vector<Match>& matches) const;

  private:
    struct Tree;
    std::unique_ptr<Tree> tree_;
};

// Nearest first, equal distances by index: the order of every search here
// but farthestWithin's.
bool nearerFirst(const UnitIndex::Match& a, const UnitIndex::Match& b);
// Farthest first, equal distances by index.
bool fartherFirst(const UnitIndex::Match& a, const UnitIndex::Match& b);

// The same answer as radiusSearch by a scan of every position: the reference the tree is
// tested and measured against.
void scanRadius(const std::vector<glm::vec2>& positions, glm::vec2 centre, float radiusSquared,
                std::vector<UnitIndex::Match>& matches);
