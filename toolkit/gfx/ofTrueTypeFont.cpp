/*
 * Rasterizes text with FreeType and draws it from a single-channel atlas texture. load opens a
 * face at a size into a Face shared by the font's copies. Glyphs are rendered the first time a
 * layout meets them, packed into 1024 by 1024 shelves of coverage, and the atlas is uploaded to GL
 * only when it has changed since the last upload. layout walks the decoded text and feeds a pen
 * position to its callers: getStringBoundingBox measures, appendString makes two triangles and
 * texture coordinates per glyph, and drawAppended uploads and draws them. Measuring can add glyphs
 * to the atlas too.
 */
#include "ofTrueTypeFont.h"

#include <GL/glew.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <utf8.h>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <unordered_map>
#include <vector>

#include "ofFileUtils.h"
#include "ofGLObjects.h"
#include "ofGLRenderer.h"
#include "ofLog.h"

namespace {

// Side of the atlas in pixels; texture coordinates are atlas pixels divided by it.
constexpr int kAtlasSize = 1024;

struct Glyph {
    bool present = false;  // the face has it and it fitted into the atlas
    float advance = 0;
    int left = 0, top = 0;  // bitmap offset from the pen: right, up
    int width = 0, height = 0;
    int atlasX = 0, atlasY = 0;
};

// The library is started once, on the first call, and stays null if that fails.
FT_Library freetype() {
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
        return lib;
    }();
    return library;
}

// A malformed sequence makes the byte at it a code point of its own and moves on by one byte.
std::vector<char32_t> decodeUtf8(const std::string& text) {
    std::vector<char32_t> out;
    auto it = text.begin();
    while (it != text.end()) {
        try {
            out.push_back(char32_t(utf8::next(it, text.end())));
        } catch (const utf8::exception&) {
            // A broken byte stands for itself, so that nothing is lost silently.
            out.push_back(char32_t(static_cast<unsigned char>(*it)));
            ++it;
        }
    }
    return out;
}

}  // namespace

struct ofTrueTypeFont::Face {
    FT_Face face = nullptr;
    int size = 0;
    bool antialiased = true;
    bool fullCharacterSet = true;
    float lineHeight = 0;
    std::unordered_map<char32_t, Glyph> glyphs;

    // The atlas: single-channel coverage, shelves filled left to right.
    std::vector<unsigned char> atlas = std::vector<unsigned char>(kAtlasSize * kAtlasSize, 0);
    // Starting at 1 and leaving one pixel after each glyph and shelf keeps linear filtering from
    // taking in a neighbour's coverage.
    int shelfX = 1, shelfY = 1, shelfHeight = 0;
    bool atlasStale = true;
    std::shared_ptr<unsigned> texture;

    ~Face() {
        if (face) FT_Done_Face(face);
    }

    // Every code point is looked up once; one the face lacks is cached too, with advance 0, so it
    // is not loaded again. Without the full set, only codes below 128 are looked up.
    const Glyph& glyph(char32_t c) {
        auto found = glyphs.find(c);
        if (found != glyphs.end()) return found->second;
        Glyph g;
        bool wanted = fullCharacterSet || c < 128;
        FT_UInt index = wanted ? FT_Get_Char_Index(face, FT_ULong(c)) : 0;
        FT_Int32 flags =
            FT_LOAD_RENDER | (antialiased ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO);
        if (index != 0 && FT_Load_Glyph(face, index, flags) == 0) {
            FT_GlyphSlot slot = face->glyph;
            // FreeType gives the advance in 26.6 fixed point: 640 becomes 10 pixels.
            g.advance = float(slot->advance.x) / 64.0f;
            g.left = slot->bitmap_left;
            g.top = slot->bitmap_top;
            g.width = int(slot->bitmap.width);
            g.height = int(slot->bitmap.rows);
            g.present = place(g, slot->bitmap);
        }
        return glyphs.emplace(c, g).first->second;
    }

    bool place(Glyph& g, const FT_Bitmap& bitmap) {
        // A glyph without a bitmap, such as a space, needs no room and counts as present.
        if (g.width == 0 || g.height == 0) return true;
        // When the glyph does not fit the shelf's width, a new shelf opens below the tallest glyph
        // so far.
        if (shelfX + g.width + 1 > kAtlasSize) {
            shelfX = 1;
            shelfY += shelfHeight + 1;
            shelfHeight = 0;
        }
        // A full atlas leaves the glyph absent: it still advances the pen but is not drawn.
        if (shelfY + g.height + 1 > kAtlasSize || g.width + 2 > kAtlasSize) return false;
        g.atlasX = shelfX;
        g.atlasY = shelfY;
        for (int row = 0; row < g.height; ++row) {
            // pitch is the bytes a bitmap row takes. A mono row holds 8 pixels a byte, first pixel
            // in the top bit: column 9 reads byte 1 with mask 0x40.
            const unsigned char* src = bitmap.buffer + row * bitmap.pitch;
            unsigned char* dst = &atlas[std::size_t(g.atlasY + row) * kAtlasSize + g.atlasX];
            for (int col = 0; col < g.width; ++col) {
                if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                    dst[col] = (src[col >> 3] & (0x80 >> (col & 7))) ? 255 : 0;
                else
                    dst[col] = src[col];
            }
        }
        shelfX += g.width + 1;
        shelfHeight = std::max(shelfHeight, g.height);
        atlasStale = true;
        return true;
    }

    // The texture is made on the first call; from then on the whole atlas goes up again after any
    // glyph is added. Needs a current GL context.
    unsigned uploadedTexture() {
        if (!texture) {
            texture = ofgl::makeTexture();
            atlasStale = true;
        }
        if (atlasStale) {
            glBindTexture(GL_TEXTURE_2D, *texture);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasSize, kAtlasSize, 0, GL_RED,
                         GL_UNSIGNED_BYTE, atlas.data());
            // A mono font is sampled without filtering, keeping its pixels hard.
            GLint filter = antialiased ? GL_LINEAR : GL_NEAREST;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glBindTexture(GL_TEXTURE_2D, 0);
            atlasStale = false;
        }
        return *texture;
    }

    // Calls f(glyph, penX, baselineY) for every glyph of the text laid out
    // from (x, y); a newline starts the next line one line height down.
    template <class F>
    void layout(const std::string& text, float x, float y, F&& f) {
        // Each newline returns the pen to x and moves it one line height down, with y growing
        // downwards.
        float penX = x, penY = y;
        for (char32_t c : decodeUtf8(text)) {
            if (c == '\n') {
                penX = x;
                penY += lineHeight;
                continue;
            }
            const Glyph& g = glyph(c);
            f(g, penX, penY);
            penX += g.advance;
        }
    }
};

ofTrueTypeFont::ofTrueTypeFont() = default;
ofTrueTypeFont::~ofTrueTypeFont() = default;
ofTrueTypeFont::ofTrueTypeFont(const ofTrueTypeFont&) = default;
ofTrueTypeFont& ofTrueTypeFont::operator=(const ofTrueTypeFont&) = default;
ofTrueTypeFont::ofTrueTypeFont(ofTrueTypeFont&&) noexcept = default;
ofTrueTypeFont& ofTrueTypeFont::operator=(ofTrueTypeFont&&) noexcept = default;

bool ofTrueTypeFont::load(const std::string& filename, int fontSize, bool antialiased,
                          bool fullCharacterSet, bool /*makeContours*/, float /*simplifyAmount*/,
                          int dpi) {
    // Reset first, so any failure below leaves the font unloaded.
    face_.reset();
    std::string path = ofToDataPath(filename);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        ofLogError("ofTrueTypeFont") << "couldn't load font " << path << ": file doesn't exist";
        return false;
    }
    if (fontSize <= 0) {
        ofLogError("ofTrueTypeFont") << "couldn't load font " << path << " at size " << fontSize;
        return false;
    }
    if (!freetype()) {
        ofLogError("ofTrueTypeFont") << "couldn't start FreeType";
        return false;
    }
    auto face = std::make_shared<Face>();
    // The face is set back to null, so the Face's destructor does not release a handle FreeType
    // never gave.
    if (FT_New_Face(freetype(), path.c_str(), 0, &face->face) != 0) {
        face->face = nullptr;
        ofLogError("ofTrueTypeFont") << "couldn't load font " << path << ": not a font file";
        return false;
    }
    if (dpi <= 0) dpi = 96;
    // The size is passed in 26.6 fixed point; at 96 dpi, 12 points make an em of 12 × 96 / 72 = 16
    // pixels.
    FT_Set_Char_Size(face->face, FT_F26Dot6(fontSize) << 6, FT_F26Dot6(fontSize) << 6, FT_UInt(dpi),
                     FT_UInt(dpi));
    face->size = fontSize;
    face->antialiased = antialiased;
    face->fullCharacterSet = fullCharacterSet;
    // The line height is the face's own in 26.6 fixed point, at this size.
    face->lineHeight = float(face->face->size->metrics.height) / 64.0f;
    face_ = std::move(face);
    return true;
}

bool ofTrueTypeFont::isLoaded() const {
    return face_ != nullptr;
}
int ofTrueTypeFont::getSize() const {
    return face_ ? face_->size : 0;
}
float ofTrueTypeFont::getLineHeight() const {
    return face_ ? face_->lineHeight : 0.0f;
}

ofRectangle ofTrueTypeFont::getStringBoundingBox(const std::string& text, float x, float y) const {
    if (!face_ || text.empty()) return ofRectangle(x, y, 0, 0);
    // If no glyph with a bitmap is met, the bounds stay crossed and the blanks case below returns
    // an empty box at (x, y).
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    face_->layout(text, x, y, [&](const Glyph& g, float penX, float baseline) {
        // A glyph with a bitmap counts even when it found no room in the atlas; the pen is used
        // unrounded.
        if (g.width == 0 || g.height == 0) return;
        minX = std::min(minX, penX + float(g.left));
        maxX = std::max(maxX, penX + float(g.left + g.width));
        // The bitmap's top lies top pixels above the baseline, so its y is baseline - top.
        minY = std::min(minY, baseline - float(g.top));
        maxY = std::max(maxY, baseline - float(g.top) + float(g.height));
    });
    if (minX > maxX) return ofRectangle(x, y, 0, 0);  // blanks only
    return ofRectangle(minX, minY, maxX - minX, maxY - minY);
}

float ofTrueTypeFont::stringWidth(const std::string& text) const {
    // The inked width, not the sum of advances: leading and trailing spaces add nothing.
    return getStringBoundingBox(text, 0, 0).width;
}

float ofTrueTypeFont::stringHeight(const std::string& text) const {
    return getStringBoundingBox(text, 0, 0).height;
}

void ofTrueTypeFont::drawString(const std::string& text, float x, float y) const {
    if (!face_ || text.empty()) return;
    std::vector<glm::vec3> quads;
    std::vector<glm::vec2> uvs;
    appendString(text, x, y, quads, uvs);
    drawAppended(quads, uvs);
}

void ofTrueTypeFont::appendString(const std::string& text, float x, float y,
                                  std::vector<glm::vec3>& quads,
                                  std::vector<glm::vec2>& uvs) const {
    // Appends to what the vectors already hold; callers clear them.
    if (!face_ || text.empty()) return;
    const float s = 1.0f / kAtlasSize;
    face_->layout(text, x, y, [&](const Glyph& g, float penX, float baseline) {
        if (!g.present || g.width == 0 || g.height == 0) return;
        // The pen is rounded to whole pixels so each atlas texel falls on one pixel: pen 10.6 with
        // left 1 gives x0 12.
        float x0 = std::round(penX) + float(g.left), y0 = std::round(baseline) - float(g.top);
        float x1 = x0 + float(g.width), y1 = y0 + float(g.height);
        // A glyph at atlas x 5 and 8 pixels wide spans u from 5/1024 to 13/1024.
        float u0 = g.atlasX * s, v0 = g.atlasY * s, u1 = (g.atlasX + g.width) * s,
              v1 = (g.atlasY + g.height) * s;
        quads.insert(
            quads.end(),
            {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y0, 0}, {x1, y1, 0}, {x0, y1, 0}});
        uvs.insert(uvs.end(), {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v0}, {u1, v1}, {u0, v1}});
    });
}

void ofTrueTypeFont::drawAppended(const std::vector<glm::vec3>& quads,
                                  const std::vector<glm::vec2>& uvs) const {
    if (!face_ || quads.empty() || uvs.size() != quads.size()) return;
    // Uploading here puts into the texture every glyph that appendString met.
    unsigned texture = face_->uploadedTexture();
    ofgl::Renderer::get().drawTriangles(quads, GL_TRIANGLES, &uvs, ofgl::TexMode::Alpha, texture);
}

unsigned ofTrueTypeFont::atlasTexture() const {
    // Uploads pending glyphs first, so the texture returned holds every glyph laid out so far.
    return face_ ? face_->uploadedTexture() : 0;
}
