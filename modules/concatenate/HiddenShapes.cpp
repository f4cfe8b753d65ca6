#include "HiddenShapes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>

namespace {

// The rasterizer places a dot's edge and a line's pixels within a small
// fraction of a pixel of the exact figure (float interpolation over a layer
// of a thousand pixels errs by about 1e-4); a twentieth of a pixel either way
// is far outside that.
constexpr double margin = 0.05;
// A line of width 1 touches only pixels whose centres lie within about 0.71
// of it (its ends included); 1.5 leaves room.
constexpr double lineReach = 1.5;
// A pixel counts as touched by a triangle of a dot's square when its
// centre's x - y offset from the dot's centre lies on that triangle's side of
// the diagonal or within this of it: the corners the rasterizer snaps to its
// subpixel grid move the diagonal by far less.
constexpr double diagonalMargin = 0.1;
// A dot well inside the layer is marked by a stamp of stampSide x stampSide
// pixels round the pixel its centre lies in, made for each of stampSteps x
// stampSteps squares of that pixel (a dot counts as possibly covering a pixel
// from anywhere in its square, and as surely covering it from everywhere).
constexpr int stampHalf = 7, stampSide = 2 * stampHalf + 1, stampSteps = 16;
constexpr int cellSize = 32;
// Points along a line are looked at this far apart: each point of the line is
// within half of it of one, so a pixel the line could touch lies within
// lineReach + 8 < cellSize of that point, in its cell or a neighbouring one.
constexpr double lineStep = 16;
// Around a cell with more uncovered pixels than this a line is taken as
// showing without measuring its distance to each.
constexpr std::size_t fewGaps = 48;

std::uint64_t bitsFrom(int first, int last) {  // bits first..last of a word, inclusive
    const std::uint64_t upTo =
        last >= 63 ? ~std::uint64_t(0) : (std::uint64_t(1) << (last + 1)) - 1;
    return upTo & ~((std::uint64_t(1) << first) - 1);
}

}  // namespace

bool HiddenShapes::covered(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
    return (covered_[std::size_t(y) * std::size_t(wordsPerRow_) + std::size_t(x / 64)] >>
            (x % 64)) &
           1;
}

void HiddenShapes::makeStamps(float radius) {
    if (stampRadius_ == radius && !stamps_.empty()) return;
    stampRadius_ = radius;
    stamps_.assign(stampSteps * stampSteps, Stamp{});
    const double reach = double(radius) + margin, sure = double(radius) - margin;
    for (int qy = 0; qy < stampSteps; ++qy)
        for (int qx = 0; qx < stampSteps; ++qx) {
            Stamp& stamp = stamps_[std::size_t(qy * stampSteps + qx)];
            // The centre somewhere in this square of its pixel.
            const double x0 = double(qx) / stampSteps, x1 = double(qx + 1) / stampSteps;
            const double y0 = double(qy) / stampSteps, y1 = double(qy + 1) / stampSteps;
            for (int r = 0; r < stampSide; ++r)
                for (int c = 0; c < stampSide; ++c) {
                    const double px = c - stampHalf + 0.5, py = r - stampHalf + 0.5;
                    const double nx = std::max({0.0, x0 - px, px - x1});
                    const double ny = std::max({0.0, y0 - py, py - y1});
                    const double fx = std::max(std::abs(px - x0), std::abs(px - x1));
                    const double fy = std::max(std::abs(py - y0), std::abs(py - y1));
                    // The centre's offset's x - y at its least and most.
                    const double least = (px - x1) - (py - y0), most = (px - x0) - (py - y1);
                    if (nx * nx + ny * ny <= reach * reach) {
                        if (most >= -diagonalMargin) stamp.reach[0][r] |= std::uint16_t(1u << c);
                        if (least <= diagonalMargin) stamp.reach[1][r] |= std::uint16_t(1u << c);
                    }
                    if (sure > 0 && fx * fx + fy * fy < sure * sure)
                        stamp.sure[r] |= std::uint16_t(1u << c);
                }
        }
}

unsigned HiddenShapes::addDot(glm::vec2 centre, float radius) {
    const double cx = centre.x, cy = centre.y;
    const double reach = double(radius) + margin, sure = double(radius) - margin;
    // Well inside the layer: the stamp of where the centre lies in its pixel.
    const double fx = std::floor(cx), fy = std::floor(cy);
    if (radius + margin < stampHalf && fx >= stampHalf && fy >= stampHalf &&
        fx + stampHalf < width_ && fy + stampHalf < height_) {
        const int ix = int(fx), iy = int(fy);
        const int qx = std::min(stampSteps - 1, int((cx - fx) * stampSteps));
        const int qy = std::min(stampSteps - 1, int((cy - fy) * stampSteps));
        const Stamp& stamp = stamps_[std::size_t(qy * stampSteps + qx)];
        const int left = ix - stampHalf, word = left / 64, shift = left % 64;
        std::uint64_t* row = &covered_[std::size_t(iy - stampHalf) * std::size_t(wordsPerRow_)];
        unsigned shows = 0;
        for (int r = 0; r < stampSide && shows != 3; ++r, row += wordsPerRow_) {
            std::uint64_t bits = row[word] >> shift;
            if (shift > 64 - stampSide) bits |= row[word + 1] << (64 - shift);
            if ((bits & stamp.reach[0][r]) != stamp.reach[0][r]) shows |= 1;
            if ((bits & stamp.reach[1][r]) != stamp.reach[1][r]) shows |= 2;
        }
        row = &covered_[std::size_t(iy - stampHalf) * std::size_t(wordsPerRow_)];
        for (int r = 0; r < stampSide; ++r, row += wordsPerRow_) {
            row[word] |= std::uint64_t(stamp.sure[r]) << shift;
            if (shift > 64 - stampSide)
                row[word + 1] |= std::uint64_t(stamp.sure[r]) >> (64 - shift);
        }
        return shows;
    }
    // Wholly outside the layer (or too far out to count rows): it touches nothing.
    if (cx + reach < 0 || cy + reach < 0 || cx - reach > width_ || cy - reach > height_) return 0;
    // The pixel rows whose centres lie within y -/+ r, and in each the pixels
    // whose centres lie within the circle of radius r.
    auto rows = [&](double r, auto&& span) {
        const int y0 = std::max(0, int(std::ceil(cy - r - 0.5)));
        const int y1 = std::min(height_ - 1, int(std::floor(cy + r - 0.5)));
        for (int y = y0; y <= y1; ++y) {
            const double dy = y + 0.5 - cy;
            const double q = r * r - dy * dy;
            if (q < 0) continue;
            const double half = std::sqrt(q);
            const int x0 = std::max(0, int(std::ceil(cx - half - 0.5)));
            const int x1 = std::min(width_ - 1, int(std::floor(cx + half - 0.5)));
            if (x0 <= x1 && span(&covered_[std::size_t(y) * std::size_t(wordsPerRow_)], x0, x1))
                return true;
        }
        return false;
    };
    const bool shows = rows(reach, [](const std::uint64_t* row, int x0, int x1) {
        for (int word = x0 / 64; word <= x1 / 64; ++word) {
            const std::uint64_t want =
                bitsFrom(word == x0 / 64 ? x0 % 64 : 0, word == x1 / 64 ? x1 % 64 : 63);
            if ((row[word] & want) != want) return true;
        }
        return false;
    });
    if (sure > 0)
        rows(sure, [](std::uint64_t* row, int x0, int x1) {
            for (int word = x0 / 64; word <= x1 / 64; ++word)
                row[word] |=
                    bitsFrom(word == x0 / 64 ? x0 % 64 : 0, word == x1 / 64 ? x1 % 64 : 63);
            return false;
        });
    // Near the edges, both triangles are kept whenever the dot shows.
    return shows ? 3 : 0;
}

void HiddenShapes::placeLine(std::size_t k, glm::vec2 from, glm::vec2 to) {
    double ax = from.x, ay = from.y, bx = to.x, by = to.y;
    if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by)) {
        lines_.push_back(k);
        wholeLines_.push_back(k);
        return;
    }
    // Clipped to the layer with room round it (a line touches no pixel of
    // the layer from further out), so that a line reaching far outside is
    // not walked there.
    const double lo = -lineStep, right = width_ + lineStep, bottom = height_ + lineStep;
    double t0 = 0, t1 = 1;
    const double dx = bx - ax, dy = by - ay;
    auto clip = [&](double p, double q) {
        if (p == 0) return q >= 0;
        const double t = q / p;
        if (p < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        return t0 <= t1;
    };
    if (!clip(-dx, ax - lo) || !clip(dx, right - ax) || !clip(-dy, ay - lo) ||
        !clip(dy, bottom - ay))
        return;
    const double sx = ax + t0 * dx, sy = ay + t0 * dy;
    const double ex = ax + t1 * dx, ey = ay + t1 * dy;
    const int steps = std::max(
        1, int(std::ceil(std::sqrt((ex - sx) * (ex - sx) + (ey - sy) * (ey - sy)) / lineStep)));
    // Distance from a pixel centre to the line, the clipped part of it.
    const double lx = ex - sx, ly = ey - sy, length2 = lx * lx + ly * ly;
    auto reaches = [&](glm::vec2 p) {
        double t = length2 > 0 ? ((p.x - sx) * lx + (p.y - sy) * ly) / length2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        const double ox = sx + t * lx - p.x, oy = sy + t * ly - p.y;
        return ox * ox + oy * oy <= lineReach * lineReach;
    };
    auto cellOf = [&](glm::vec2 g) {
        return std::size_t(int(g.y) / cellSize) * std::size_t(cellsX_) +
               std::size_t(int(g.x) / cellSize);
    };
    lineCells_.clear();
    if (gapCount_ <= fewGaps) {
        // A layer of few gaps, as a dense corpus leaves: each measured, no
        // walk. In single precision and without an early way out, which the
        // compiler turns into vector arithmetic; lineReach is twice what a
        // line reaches, far beyond single precision's error on the layer.
        const float fx = float(sx), fy = float(sy), flx = float(lx), fly = float(ly);
        const float inverse = length2 > 0 ? float(1 / length2) : 0.0f;
        const float reach2 = float(lineReach * lineReach);
        auto near = [&](glm::vec2 g) {
            const float t = std::clamp(((g.x - fx) * flx + (g.y - fy) * fly) * inverse, 0.0f, 1.0f);
            const float ox = fx + t * flx - g.x, oy = fy + t * fly - g.y;
            return ox * ox + oy * oy <= reach2;
        };
        bool any = false;
        for (const glm::vec2& g : gaps_)
            any |= near(g);
        if (!any) return;
        for (const glm::vec2& g : gaps_)
            if (near(g)) lineCells_.push_back(cellOf(g));
    } else {
        std::size_t lastCell = std::size_t(-1);
        for (int i = 0; i <= steps; ++i) {
            const double t = double(i) / steps;
            // A point beyond the layer counts as its nearest edge cell:
            // clamping brings it no further from any pixel of the layer.
            const int cx = std::clamp(int(std::floor((sx + t * lx) / cellSize)), 0, cellsX_ - 1);
            const int cy = std::clamp(int(std::floor((sy + t * ly) / cellSize)), 0, cellsY_ - 1);
            const std::size_t cell = std::size_t(cy) * std::size_t(cellsX_) + std::size_t(cx);
            if (cell == lastCell || nearGaps_[cell] == 0) continue;
            lastCell = cell;
            // Among many gaps the line is taken as showing, and drawn whole.
            if (nearGaps_[cell] > fewGaps) {
                lines_.push_back(k);
                wholeLines_.push_back(k);
                return;
            }
            for (int ny = std::max(0, cy - 1); ny <= std::min(cellsY_ - 1, cy + 1); ++ny)
                for (int nx = std::max(0, cx - 1); nx <= std::min(cellsX_ - 1, cx + 1); ++nx) {
                    const std::size_t near =
                        std::size_t(ny) * std::size_t(cellsX_) + std::size_t(nx);
                    for (std::size_t g = cellStart_[near]; g < cellStart_[near + 1]; ++g)
                        if (reaches(gaps_[g])) {
                            lineCells_.push_back(near);
                            break;
                        }
                }
        }
    }
    if (lineCells_.empty()) return;
    std::sort(lineCells_.begin(), lineCells_.end());
    lineCells_.erase(std::unique(lineCells_.begin(), lineCells_.end()), lineCells_.end());
    lines_.push_back(k);
    for (std::size_t cell : lineCells_)
        cellLines_.push_back({cell, k});
}

void HiddenShapes::findDots(int width, int height, float outerRadius,
                            const std::vector<glm::vec2>& centres) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    wordsPerRow_ = (width_ + 63) / 64;
    covered_.assign(std::size_t(wordsPerRow_) * std::size_t(height_), 0);
    dots_.clear();
    halves_.clear();
    clearLines();
    if (width_ == 0 || height_ == 0) return;

    makeStamps(outerRadius);
    // From the last dot back: a dot shows unless the later ones cover all it
    // could touch.
    for (std::size_t i = centres.size(); i-- > 0;) {
        const glm::vec2 c = centres[i];
        // Left as it was drawn: what the rasterizer makes of it is not ours to guess.
        const unsigned shows =
            !std::isfinite(c.x) || !std::isfinite(c.y) ? 3 : addDot(c, outerRadius);
        if (shows != 0) {
            dots_.push_back(i);
            halves_.push_back(std::uint8_t(shows));
        }
    }
    std::reverse(dots_.begin(), dots_.end());
    std::reverse(halves_.begin(), halves_.end());

    // The uncovered pixels counted in cells, and listed in the cells that
    // have few.
    cellsX_ = (width_ + cellSize - 1) / cellSize;
    cellsY_ = (height_ + cellSize - 1) / cellSize;
    const std::size_t cells = std::size_t(cellsX_) * std::size_t(cellsY_);
    auto eachGapWord = [&](auto&& use) {
        for (int y = 0; y < height_; ++y) {
            const std::uint64_t* row = &covered_[std::size_t(y) * std::size_t(wordsPerRow_)];
            for (int word = 0; word < wordsPerRow_; ++word) {
                const int last = std::min(63, width_ - 1 - word * 64);
                for (int part = 0; part * cellSize <= last; ++part) {
                    const std::uint64_t gaps =
                        ~row[word] &
                        bitsFrom(part * cellSize, std::min(last, part * cellSize + cellSize - 1));
                    if (gaps != 0)
                        use(y, word * 64, gaps,
                            std::size_t(y / cellSize) * std::size_t(cellsX_) +
                                std::size_t((word * 64 + part * cellSize) / cellSize));
                }
            }
        }
    };
    std::vector<std::size_t> count(cells, 0);
    eachGapWord([&](int, int, std::uint64_t gaps, std::size_t cell) {
        count[cell] += std::size_t(std::popcount(gaps));
    });
    gapCount_ = std::accumulate(count.begin(), count.end(), std::size_t(0));
    cellStart_.assign(cells + 1, 0);
    for (std::size_t c = 0; c < cells; ++c)
        cellStart_[c + 1] = cellStart_[c] + (count[c] <= fewGaps ? count[c] : 0);
    gaps_.resize(cellStart_[cells]);
    std::vector<std::size_t> next(cellStart_.begin(), cellStart_.end() - 1);
    eachGapWord([&](int y, int x0, std::uint64_t gaps, std::size_t cell) {
        if (count[cell] > fewGaps) return;
        for (; gaps != 0; gaps &= gaps - 1)
            gaps_[next[cell]++] = {float(x0 + std::countr_zero(gaps)) + 0.5f, float(y) + 0.5f};
    });
    nearGaps_.assign(cells, 0);
    for (int cy = 0; cy < cellsY_; ++cy)
        for (int cx = 0; cx < cellsX_; ++cx) {
            std::size_t near = 0;
            for (int ny = std::max(0, cy - 1); ny <= std::min(cellsY_ - 1, cy + 1); ++ny)
                for (int nx = std::max(0, cx - 1); nx <= std::min(cellsX_ - 1, cx + 1); ++nx)
                    near += count[std::size_t(ny) * std::size_t(cellsX_) + std::size_t(nx)];
            nearGaps_[std::size_t(cy) * std::size_t(cellsX_) + std::size_t(cx)] = near;
        }
}

void HiddenShapes::clearLines() {
    lines_.clear();
    wholeLines_.clear();
    cellLines_.clear();
    patches_.clear();
    patchLines_.clear();
}

void HiddenShapes::findLines(const std::vector<glm::vec2>& corners) {
    clearLines();
    if (width_ == 0 || height_ == 0) return;
    for (std::size_t k = 0; 2 * k + 1 < corners.size(); ++k)
        placeLine(k, corners[2 * k], corners[2 * k + 1]);

    // Each cell's lines, in order, make its patch.
    std::sort(cellLines_.begin(), cellLines_.end());
    for (std::size_t i = 0; i < cellLines_.size(); ++i) {
        const std::size_t cell = cellLines_[i].first;
        if (i == 0 || cellLines_[i - 1].first != cell) {
            const int x0 = int(cell % std::size_t(cellsX_)) * cellSize;
            const int y0 = int(cell / std::size_t(cellsX_)) * cellSize;
            patches_.push_back({x0, y0, std::min(width_, x0 + cellSize),
                                std::min(height_, y0 + cellSize), patchLines_.size(), 0});
        }
        patchLines_.push_back(cellLines_[i].second);
        ++patches_.back().count;
    }
}
