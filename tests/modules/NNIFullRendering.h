#pragma once
// The map's counting done the plain way, as the reference for its cached
// images: every cone drawn again for each query, into frame buffers of its
// own, and the query cell's pixels counted over the whole image.

#include <algorithm>
#include <vector>

#include "NNI.h"
#include "ofFbo.h"
#include "ofPixels.h"

struct NNIFullRendering {
    ofFbo cells, insert, view;
    ofPixels cellsPixels, insertPixels;
    std::vector<float> weights;

    explicit NNIFullRendering(const NNI& map) {
        cells.allocate(map.sampleSize, map.sampleSize);
        insert.allocate(map.sampleSize, map.sampleSize);
        view.allocate(map.width, map.height);
    }

    // The index image and the plain view of the map's points.
    void renderPlain(NNI& map) {
        map.renderCells(cells, 0, -1, map.points);
        cells.readToPixels(cellsPixels);
        map.renderCells(view, 1, -1, map.points);
    }

    // The query image at p (and the view with p's cell when show), and the
    // weights it gives (all 0 when the cell covers no pixel).
    void query(NNI& map, glm::vec2 p, bool show) {
        const int n = std::min(int(map.points.size()), map.maxPoints - 1);
        std::vector<Point> probe(map.points.begin(), map.points.begin() + n);
        probe.emplace_back(p);
        map.renderCells(insert, 0, n, probe);
        if (show) map.renderCells(view, 1, n, probe);
        insert.readToPixels(insertPixels);
        weights.assign(std::size_t(n), 0.0f);
        float total = 0;
        const unsigned char* in = insertPixels.getData();
        const unsigned char* owners = cellsPixels.getData();
        for (std::size_t k = 0; k + 3 < insertPixels.size(); k += 4)
            if (in[k] > 200 && in[k + 1] < 10) {
                if (owners[k] < n) weights[owners[k]] += 1;
                total += 1;
            }
        if (total > 0)
            for (auto& w : weights)
                w /= total;
    }
};
