#pragma once
// The Draw map: images placed on the square (each point's top-left corner
// at its position), sampled around one or more controls. In every frame in
// which the map is active, each image's darkness in a square window around
// each control (0 white, 1 black) scales that image's parameter values; in
// trigger mode an image sends its scaled values once when the darkness rises
// above 0.75 and zeros once when it falls below 0.25.
//
// Sampling reads only each point's own copy of its pixels in memory, kept
// at the drawn size; nothing is read back from the graphics card.
//
// The images are kept composited over white in a frame buffer of their own,
// composited again only where an image was placed, sized or replaced (the
// pixels it covered before and covers now), drawing there only the part of
// each image that no later image hides; the map's frame buffer is that
// layer copied pixel for pixel with the controls' cross-hair over it while
// active, copied again only where the layer changed and where the cross-hair
// was and is. Neither buffer is touched while drawing is off.
//
// Main thread only, with the window's GL context current.

#include <cstddef>
#include <cstdint>
#include <glm/vec2.hpp>
#include <limits>
#include <string>
#include <vector>

#include "BaseMap.h"
#include "ofFbo.h"
#include "ofGraphics.h"
#include "ofImage.h"
#include "ofPixels.h"

class RGBPoint : public Point {
  public:
    RGBPoint() : RGBPoint(0, 0, 100) {}
    // At (0, 0), both trigger flags off, no image yet.
    RGBPoint(int width, int height, int stepBase);

    // Keeps the path, the image turned to greyscale, its size as the drawn
    // size, a frame buffer of it over white, and a copy of its pixels.
    void setImage(ofImage image, std::string path);
    // The frame buffer stretched to the drawn size at (x, y) in map pixels,
    // a red outline and a red 10 x 10 square at the corner. Nothing without
    // an image.
    void draw(int x, int y) const { drawParts(x, y, true, true, true); }
    // As draw, with only the parts asked for, in the same order.
    void drawParts(int x, int y, bool picture, bool outline, bool corner) const;
    // The darkness in a window of half side radius around offset (map
    // pixels, relative to the corner); in trigger mode also the hysteresis.
    float sample(glm::vec2 offset, float radius);
    // The drawn size and the sampled pixels; the image and frame buffer keep
    // the loaded size.
    void resize(int w, int h);

    int getWidth() const { return width; }
    int getHeight() const { return height; }
    bool getTriggerState() const { return triggerState; }
    bool getTriggerMode() const { return triggerMode; }
    const std::string& getImagePath() const { return imagePath; }
    void setTriggerMode(bool on) { triggerMode = on; }

    bool triggerMode = false;
    bool triggerState = false;
    int width = 0;
    int height = 0;
    int stepBase = 100;
    ofImage image;
    ofFbo fbo;
    ofPixels pixels;
    std::string imagePath;
    // Names the image: every setImage gives a new one (a copy of the point
    // keeps it, with the same picture).
    std::uint64_t imageStamp = 0;
    // The position as page data held it, written back as it was while the
    // position is still those numbers' floats (not numbers: none loaded).
    glm::dvec2 positionAsRead{std::numeric_limits<double>::quiet_NaN()};
};

// The step between sampled rows and columns for a window of half side r:
// 1 up to stepBase, above it r / stepBase rounded up.
int samplingStep(float r, int stepBase);

class RGBMap : public BaseMap<RGBPoint> {
  public:
    // What the images of one map may hold, so that neither page data nor
    // image files can claim memory and time without end. An image file
    // decoded for the map declares at most maxFilePixels; the images' drawn
    // sizes (width x height, the sampled pixels) add up to at most
    // maxPagePixels, and so do the sizes of their decoded files (each image
    // holds its own copy, and a frame buffer of it).
    static constexpr long long maxFilePixels = 32LL * 1024 * 1024;
    static constexpr long long maxPagePixels = 128LL * 1024 * 1024;
    // And at most this many images: each costs a frame buffer and, when its
    // file does not load, a grey stand-in of its own.
    static constexpr int maxImages = 4096;

    RGBMap() = default;

    // The drawn pixels of all images, and the pixels of their loaded images.
    long long drawnPixels() const;
    long long loadedPixels() const;

    void setup(int w, int h) override;
    // The output while active, then the rendering while drawing is on,
    // active or not.
    void update() override;
    void draw(int x, int y, int w, int h, ofTrueTypeFont& font) override;
    // As draw, without the size label.
    void drawCanvas(int x, int y, int w, int h, ofTrueTypeFont& font);

    // A new point holding the image, its corner at position; its index.
    int addImagePoint(glm::vec2 position, ofImage image, std::string path);
    // Callers pass a valid index.
    void setPointSize(int index, int w, int h);
    void setTriggerMode(int index, bool on);
    void setRadius(float r) { radius = r; }

    float getRadius() const { return radius; }
    // The half side of the sampling window in map pixels: int(W x radius),
    // kept to 0 .. 1e8 (a radius that is not a number gives 0).
    int windowHalfSide() const;

    std::vector<glm::vec2> getControls() const { return controls; }
    void setControls(std::vector<glm::vec2> list) { controls = std::move(list); }
    // Ignored unless 0 <= index < the number of controls.
    void setControl(glm::vec2 position, int index);

    // Both names feature names: every point at its two features used as unit
    // coordinates (-1 without one), pulled back where the image would pass
    // the right or bottom edge.
    void setAxes(const std::string& xName, const std::string& yName);
    // One coordinate of every point: its parameter (0 without it), pulled
    // back likewise.
    void arrangeByParameter(bool yAxis, const std::string& name);

    void computeOutput();
    // The frame buffer brought up to date with the images and the
    // cross-hair: nothing drawn when neither changed since the last redraw.
    void redraw();
    void drawSelectedLabel(int x, int y, int w, int h, ofTrueTypeFont& font, int alpha) const {
        BaseMap<RGBPoint>::drawSelectedLabel(x, y, w, h, font, alpha);
    }

    float radius = 0;
    std::string sizeLabel;
    std::vector<glm::vec2> controls;
    ofFbo fbo;
    // Whether update brings the frame buffer up to date; the page sets it
    // each frame from whether it is on screen. While off the output goes on,
    // and the buffer keeps what it last showed until the first update with
    // drawing on.
    bool drawing = true;
    // Every update clears the frame buffer and draws every image and the
    // cross-hair into it, drawing on or off, with no image layer: the
    // reference the layered drawing must match pixel for pixel.
    bool fullRedraw = false;

  private:
    // A rectangle of map pixels: columns x0 .. x1 and rows y0 .. y1, the
    // ends excluded.
    struct Box {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool empty() const { return x0 >= x1 || y0 >= y1; }
        long long area() const { return empty() ? 0 : (long long)(x1 - x0) * (y1 - y0); }
    };
    // What the layer shows of one drawn image: its corner in map pixels, its
    // drawn size, its image and whether its frame buffer covers its
    // rectangle (the point it is drawn from is not part of the picture).
    struct Placed {
        int x, y, width, height;
        std::uint64_t image;
        bool opaque;
        std::size_t point;
        bool showsAs(const Placed& o) const {
            return x == o.x && y == o.y && width == o.width && height == o.height &&
                   image == o.image && opaque == o.opaque;
        }
    };
    void placedImages(std::vector<Placed>& out) const;
    void drawImages() const;
    void drawCrossHair() const;
    // Every pixel an image's drawing may touch (its outline reaches past
    // its rectangle), and the pixels its frame buffer alone covers.
    Box reach(const Placed& image) const;
    static Box cover(const Placed& image);
    // The pixels well inside the rectangle that its outline cannot reach
    // (none for an image too small for any).
    Box insideOutline(const Placed& image) const;
    // Where the layer showing `before` differs from one showing `after`.
    void layerChanges(const std::vector<Placed>& before, const std::vector<Placed>& after,
                      std::vector<Box>& out) const;
    // The layer drawn again within the boxes alone, as drawImages draws it.
    void redrawLayer(const std::vector<Box>& boxes);
    // Into seen: the boxes of part that no image from reaching[from] on
    // covers (all of part when not hiding, or when they splinter).
    void seenPart(const Box& part, std::size_t from, bool hiding);
    // Every pixel the cross-hair's drawing may touch (none while inactive).
    void crossHairBoxes(std::vector<Box>& out) const;
    // Boxes that overlap joined where their join wastes little.
    static void join(std::vector<Box>& boxes);
    // The images alone, as layerShows lists them (valid while layerDrawn),
    // and what the map's buffer was last put together with (valid while
    // composed).
    ofFbo imageLayer;
    std::vector<Placed> layerShows, placedNow;
    bool layerDrawn = false;
    bool composed = false;
    bool composedActive = false;
    int composedRadius = 0;
    std::vector<glm::vec2> composedControls;
    std::vector<Box> composedCrossHair;
    // The style both were drawn in.
    float layerLineWidth = 1;
    ofRectMode layerRectMode = OF_RECTMODE_CORNER;
    // Scratch kept for its storage.
    std::vector<Box> changedBoxes, crossHairNow, seen, pieces;
    std::vector<std::size_t> reaching;
    // How many more pieces this redrawLayer may cut.
    std::ptrdiff_t cutsLeft = 0;

    // v as a unit coordinate, pulled back so that size pixels from it end
    // at the edge of a map of extent pixels at most.
    static float pulledBack(float v, int extent, int size);
    void clearToWhite() const;
};
