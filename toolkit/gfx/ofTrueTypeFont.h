#pragma once
// A TrueType font at one size, its glyphs rendered on demand into a texture
// atlas. Text is UTF-8; y is the baseline. Copies share the loaded face.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <vector>

#include "ofRectangle.h"

class ofTrueTypeFont {
  public:
    ofTrueTypeFont();
    ~ofTrueTypeFont();
    ofTrueTypeFont(const ofTrueTypeFont&);
    ofTrueTypeFont& operator=(const ofTrueTypeFont&);
    ofTrueTypeFont(ofTrueTypeFont&&) noexcept;
    ofTrueTypeFont& operator=(ofTrueTypeFont&&) noexcept;

    // Loads the file (data-folder relative or absolute) at a size in points
    // (96 pixels an inch unless dpi is given). fullCharacterSet: every
    // character the face has, else only ASCII. Contours and simplification
    // are not offered and are ignored. False (logged) when the file is missing
    // or not a font; the font is then empty.
    bool load(const std::string& filename, int fontSize, bool antialiased = true,
              bool fullCharacterSet = true, bool makeContours = false, float simplifyAmount = 0.3f,
              int dpi = 0);
    bool isLoaded() const;
    int getSize() const;

    // The rectangle the glyphs' ink covers with the text's start at (x, y)
    // on the baseline; y grows downwards, so the box starts above y.
    ofRectangle getStringBoundingBox(const std::string& text, float x, float y) const;
    float stringWidth(const std::string& text) const;
    float stringHeight(const std::string& text) const;
    float getLineHeight() const;

    // In the current colour. An empty font draws nothing.
    void drawString(const std::string& text, float x, float y) const;
    // Many texts in one draw call: each appended as the triangles drawString
    // would draw, then all drawn at once.
    void appendString(const std::string& text, float x, float y, std::vector<glm::vec3>& triangles,
                      std::vector<glm::vec2>& texCoords) const;
    void drawAppended(const std::vector<glm::vec3>& triangles,
                      const std::vector<glm::vec2>& texCoords) const;

    // True when both draw from one loaded face (and so one glyph atlas).
    bool sharesFace(const ofTrueTypeFont& other) const { return face_ == other.face_; }
    // The glyph atlas's texture with every glyph laid out so far uploaded;
    // 0 for an empty font. For drawing appended glyphs in a batch.
    unsigned atlasTexture() const;

    struct Face;

  private:
    std::shared_ptr<Face> face_;
};
