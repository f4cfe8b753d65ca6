#pragma once
// The page of the "draw" module: PNG images dropped on the square with a
// double click, picked, dragged and deleted with the mouse while the map is
// inactive; each image with its own size, trigger mode and parameters
// (learned from MIDI, typed as control numbers, randomised or set with one
// slider each), and a layout by the analysis program. Control 0 of the map
// follows the mouse, the "x" and "y" sliders, MIDI mappings and control
// addresses; while the map is active the darkness of each image around it
// scales that image's values, which leave through the value queue.
//
// Two selection indices: selectedPoint, the mouse pick (dragging, "Random"),
// and map.selected (the folder "settings", the parameter sliders, parameter
// learning, the coordinate label). Each is -1 or the index of an image.
//
// Page data ("active", "features", "selected", "radius", "points",
// "parameters", "midi") is what saveJson writes and loadJson reads, and the
// request to the analysis program and the form of its answer.
//
// Main thread only, with the window's GL context current.

#include <limits>
#include <map>
#include <string>
#include <vector>

#include "MapPage.h"
#include "RGBMap.h"

// One image of page data, read and checked.
struct RgbPointData {
    glm::vec2 position{0, 0};
    // The numbers as the data held them (see RGBPoint::positionAsRead).
    glm::dvec2 positionAsRead{0, 0};
    int width = 0;
    int height = 0;
    bool trigger = false;
    std::string imagePath;
    std::map<std::string, float> parameters;
    // Only the listed feature names the element has.
    std::map<std::string, float> features;
};

// Page data read and checked, before any of it reaches the page.
struct RgbPageData {
    bool hasActive = false;
    bool active = false;
    bool hasFeatures = false;
    std::vector<std::string> features;
    bool hasSelected = false;
    std::string xFeature;
    std::string yFeature;
    float radius = 0;
    double radiusAsRead = 0;
    std::vector<RgbPointData> points;
};

// A float for page data: the number read while value is still its float, so
// that stored data is written back as it was; else the shortest decimal that
// reads back to value (0.01 rather than 0.009999999776482582).
ofJson rgbJsonNumber(float value, double asRead);

// Reads page data into out (loadJson has set data holding "error" aside
// already). False when the data breaks the format: not an object; "active"
// not a boolean; "radius" missing or not a number a float holds; "features"
// or "selected" not arrays of strings, "selected" not two of them;
// "points" not an array of objects; an element without "pos" numbers "x"
// and "y", integers "width" and "height" (0 up to what an image may
// declare), a boolean "trigger" and a string "image_path"; "parameters" or
// "features" of an element not objects of numbers; a "midi" array that
// cannot be taken.
bool readRgbPageData(const ofJson& json, RgbPageData& out);

// The slider label of a parameter: "ch", the part before the first "/",
// "/cc" and the rest ("ch1/cc20" for "1/20").
std::string parameterLabel(const std::string& name);

class RGBPage : public MapPage<RGBMap> {
  public:
    RGBPage();

    void setup(const std::string& name, int mapWidth, int mapHeight, int panelWidth,
               ofTrueTypeFont font, int queueBound) override;
    // A finished analysis is loaded as page data, then the template's update.
    void update() override;
    // The map without its size label, which the tile's caption carries
    // instead: on a tile the label would cover the images beneath it.
    void drawThumbnail(int x, int y, int w, int h, int margin) override;
    std::string getTileCaption() const override { return map.sizeLabel; }

    // Replaces images, features and MIDI mappings with the data. Data
    // holding "error" is ignored (true, nothing changes). Malformed data is
    // refused whole: false, and the page stays as it was. An image that does
    // not load becomes a 100 x 100 grey-200 stand-in keeping its path. An
    // empty object empties the page and keeps the radius.
    bool loadJson(const ofJson& json) override;
    ofJson saveJson() override;

    // The image's parameters as sliders, its index on the label "Parameters"
    // and its mode, position and size on the folder "settings" (no events).
    void showPointParameters(int index, const RGBPoint& point);

    const RGBMap& getMap() const { return map; }
    float getRadius() const { return radius; }

  protected:
    void setupModuleGui();

    // Runs the analysis unless it runs already.
    void startAnalysis() override;
    // A double click's image (addImageFromDialog); a pick or a middle
    // release shows the image on the panel.
    void addAt(glm::vec2 p) override;
    std::string emptyHint() const override { return "Load an image with a double-click"; }
    void showPicked(int index) override;
    void middleReleased() override;
    void onToggleEvent(ofxDatGuiToggleEvent e) override;
    void onSliderEvent(ofxDatGuiSliderEvent e) override;

    bool validImage(int index) const { return index >= 0 && index < int(map.points.size()); }
    // The value of a slider of the folder "settings".
    float sliderValue(const char* name) const;
    // Whether the slider is the folder's own slider of that name.
    bool ownSlider(const ofxDatGuiSlider* slider, const ofxDatGuiFolder* folder,
                   const char* name) const;
    // The double click's dialog: the chosen PNG file at p.
    void addImageFromDialog(glm::vec2 p);
    // Loads the file unless it declares more than RGBMap::maxFilePixels or
    // more than the room left beside loaded pixels (logged either way).
    bool loadBounded(ofImage& image, const std::string& path, long long loaded) const;
    // The slider "Width" or "Height" moved to v: the selected image resized,
    // its other side as its slider shows it, kept within the page's bounds.
    void resizeSelected(bool widthMoved, float v);

    // The size behind the slider "Width" or "Height": the share the slider
    // showed when it was given a size in pixels, and that size, so that
    // moving the other slider keeps this side to the pixel.
    struct ShownSize {
        double share = -1;
        int size = 0;
        // The size while the slider shows share, else its value times extent.
        int pixels(const ofxDatGuiSlider* slider, int extent) const;
        // Shows pixels as a share of extent (without an event) and keeps both.
        void show(ofxDatGuiSlider* slider, int pixels, int extent);
    };
    // The sliders "Width" and "Height" run from 0 to this share of the map.
    static constexpr double maxSizeShare = 4;
    ShownSize shownWidth;
    ShownSize shownHeight;

    float radius = 0.01f;
    // "radius" as the loaded data held it: written back as it was while the
    // radius is still that number's float (not a number: none loaded).
    double radiusAsRead = std::numeric_limits<double>::quiet_NaN();
};
