#pragma once
// An open path of vertices.

#include <glm/vec3.hpp>
#include <vector>

class ofPolyline {
  public:
    void addVertex(float x, float y, float z = 0) { vertices_.emplace_back(x, y, z); }
    void addVertex(const glm::vec3& v) { vertices_.push_back(v); }
    void clear() { vertices_.clear(); }
    std::size_t size() const { return vertices_.size(); }
    bool empty() const { return vertices_.empty(); }
    const std::vector<glm::vec3>& getVertices() const { return vertices_; }
    std::vector<glm::vec3>& getVertices() { return vertices_; }
    const glm::vec3& operator[](std::size_t i) const { return vertices_[i]; }

    // The length along the path.
    float getPerimeter() const;
    // count points (2 or more) evenly spaced along the path's length, the
    // first and last vertices included. An empty path stays empty; a path of
    // no length gives count copies of its first vertex.
    ofPolyline getResampledByCount(int count) const;

    // As connected lines in the current colour and line width.
    void draw() const;

  private:
    std::vector<glm::vec3> vertices_;
};
