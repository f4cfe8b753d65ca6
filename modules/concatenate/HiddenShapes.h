#pragma once
// Which of the units layer's dots and triangle outlines can show, worked out
// on the processor so that the rasterizer is spared the rest. The layer is
// every outline in one opaque grey, then every dot in order, each a disc of
// outerRadius (its rings opaque too), without blending: a pixel shows the
// last dot that covers it, else grey where an outline crosses it, else
// white. So a dot that later dots cover wholly never shows, and an outline
// shows only where no dot covers it; at 100,000 units in the square the dots
// cover nearly every pixel, and the outlines, some fifty million pixels of
// lines, nearly never show.
//
// Both decisions keep a margin over the rasterizer's rounding: a pixel counts
// as covered only when its centre lies well within a later dot, and a dot or
// an outline is left out only when nothing it could touch is uncovered. What
// is kept is drawn as before (the same dots in their order, the same lines
// from the same end), so the layer's pixels are those of drawing everything.
//
// Coordinates are the layer's pixels, (0, 0) at a corner, pixel (x, y) centred
// at (x + 0.5, y + 0.5).

#include <cstddef>
#include <cstdint>
#include <glm/vec2.hpp>
#include <utility>
#include <vector>

class HiddenShapes {
  public:
    // Works out which of the dots at centres (in drawing order) show on a
    // width x height layer, and where it is left uncovered. Storage is kept
    // for the next call.
    void findDots(int width, int height, float outerRadius, const std::vector<glm::vec2>& centres);
    // Then which outlines between corners (a line from corners[2k] to
    // corners[2k + 1]) show on that layer, and where.
    void findLines(const std::vector<glm::vec2>& corners);

    // Indices into centres of the dots that can show, in drawing order.
    const std::vector<std::size_t>& shownDots() const { return dots_; }
    // For each shown dot, which of the two triangles of its square can show:
    // bit 0 the one of corners (-, -), (+, -), (+, +) (offsets from the
    // centre with x >= y), bit 1 the one of (-, -), (+, +), (-, +) (y >= x).
    // A triangle left out touches only pixels that later dots cover.
    const std::vector<std::uint8_t>& shownHalves() const { return halves_; }
    // Indices k of the lines corners[2k] -> corners[2k + 1] that can show, in order.
    const std::vector<std::size_t>& shownLines() const { return lines_; }

    // Where the shown lines can show. A line can show only on a pixel no
    // dot surely covers (a gap); where the layer has few gaps, a line passing
    // near one need be drawn only within the gap's cell, the rest of it lying
    // under dots. The lines to draw whole, in order; then each patch, a
    // rectangle of the layer (pixels x0 <= x < x1, y0 <= y < y1) with the
    // lines to draw within it (patchLines() from first, count of them, in
    // order). Drawing these gives the layer the pixels of drawing every shown
    // line whole.
    struct Patch {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        std::size_t first = 0, count = 0;
    };
    const std::vector<std::size_t>& wholeLines() const { return wholeLines_; }
    const std::vector<Patch>& patches() const { return patches_; }
    const std::vector<std::size_t>& patchLines() const { return patchLines_; }

    // Whether pixel (x, y) lies surely within some dot (after findDots).
    bool covered(int x, int y) const;

  private:
    // Marks the pixels surely within the dot; returns for each triangle of
    // its square (the bits of shownHalves) whether some pixel it could touch
    // was not yet marked.
    unsigned addDot(glm::vec2 centre, float radius);
    // Adds line k to the whole lines, or its cells to cellLines_, or
    // neither where it cannot show.
    void placeLine(std::size_t k, glm::vec2 a, glm::vec2 b);
    // Forgets the lines found, their cells and their patches.
    void clearLines();
    void makeStamps(float radius);

    // What a dot possibly covers with each triangle of its square, and
    // surely covers, a row of bits a pixel row.
    struct Stamp {
        std::uint16_t reach[2][15] = {};
        std::uint16_t sure[15] = {};
    };
    std::vector<Stamp> stamps_;
    float stampRadius_ = 0;

    int width_ = 0, height_ = 0, wordsPerRow_ = 0;
    std::vector<std::uint64_t> covered_;  // one bit a pixel, rows of wordsPerRow_
    int cellsX_ = 0, cellsY_ = 0;
    // Cells of the layer: the uncovered pixels in a cell and its eight
    // neighbours, and the centres of those in each cell that has few
    // (cell c's from cellStart_[c] to cellStart_[c + 1]; none for a cell of many).
    std::vector<std::size_t> nearGaps_;
    std::vector<std::size_t> cellStart_;
    std::vector<glm::vec2> gaps_;
    std::size_t gapCount_ = 0;  // uncovered pixels in the layer
    std::vector<std::size_t> dots_;
    std::vector<std::uint8_t> halves_;
    std::vector<std::size_t> lines_;
    std::vector<std::size_t> wholeLines_;
    // (cell, line) for each cell of gaps a line can show in, lines in order.
    std::vector<std::pair<std::size_t, std::size_t>> cellLines_;
    std::vector<std::size_t> lineCells_;  // one line's cells, reused
    std::vector<Patch> patches_;
    std::vector<std::size_t> patchLines_;
};
