/*
 * Reads and writes the Draw page's data and drives its panel. readRgbPageData checks all of the
 * page data into an RgbPageData before loadJson touches the map, so data it refuses (or whose
 * glide settings are refused) leaves the page as it was. loadJson then rebuilds the map's points,
 * reading each image file once and putting a grey image in place of any file that fails to load or
 * would pass the page's pixel bound. saveJson writes positions and the radius through
 * rgbJsonNumber, which keeps the numbers as they were read while their floats are unchanged.
 * Slider events tell the page's own sliders from parameter sliders by identity, and the size
 * sliders go through ShownSize so that an untouched slider keeps its exact pixel size.
 */
#include "RGBPage.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <set>

#include "PageDataRead.h"
#include "ofLog.h"
#include "ofMath.h"
#include "ofSystemUtils.h"
#include "ofTime.h"

using namespace pagedata;

namespace {

// A whole number of pixels from 0 up to the largest side an image may have.
bool readSize(const ofJson* value, int& out) {
    // Only a value the JSON holds as an integer passes: 10.0 or 1e3, stored as floating values,
    // are refused, as are negative sides.
    if (!value || !value->is_number_integer()) return false;
    const auto n = value->get<long long>();
    if (n < 0 || n > ofImage::maxSide) return false;
    out = int(n);
    return true;
}

// One value readFloat refuses fails the whole object; entries already written into out stay there,
// so callers pass a fresh map.
bool readNumbers(const ofJson& value, std::map<std::string, float>& out) {
    if (!value.is_object()) return false;
    for (auto it = value.begin(); it != value.end(); ++it) {
        float v = 0;
        if (!readFloat(&it.value(), v)) return false;
        out[it.key()] = v;
    }
    return true;
}

// Required members are pos with x and y, width, height, trigger as a boolean and image_path as a
// string; parameters and features are optional, but if present they must be objects of numbers.
bool readPoint(const ofJson& element, const RgbPageData& data, RgbPointData& point) {
    if (!element.is_object()) return false;
    const ofJson* pos = member(element, "pos");
    if (!pos || !pos->is_object()) return false;
    if (!readFloat(member(*pos, "x"), point.position.x) ||
        !readFloat(member(*pos, "y"), point.position.y))
        return false;
    // The same members are read again as doubles so that saving can write back the exact numbers
    // read while the position's floats still equal them.
    point.positionAsRead = {member(*pos, "x")->get<double>(), member(*pos, "y")->get<double>()};
    if (!readSize(member(element, "width"), point.width) ||
        !readSize(member(element, "height"), point.height))
        return false;
    // The sampled pixels are kept at the drawn size.
    if ((long long)point.width * point.height > ofImage::maxPixels) return false;
    const ofJson* trigger = member(element, "trigger");
    if (!trigger || !trigger->is_boolean()) return false;
    point.trigger = trigger->get<bool>();
    const ofJson* path = member(element, "image_path");
    if (!path || !path->is_string()) return false;
    point.imagePath = path->get<std::string>();
    if (const ofJson* parameters = member(element, "parameters"))
        if (!readNumbers(*parameters, point.parameters)) return false;
    // Features are all checked as numbers, but only those named in the page's own features list
    // are kept; without that list none are kept.
    if (const ofJson* features = member(element, "features")) {
        std::map<std::string, float> values;
        if (!readNumbers(*features, values)) return false;
        if (data.hasFeatures)
            for (const std::string& name : data.features) {
                auto it = values.find(name);
                if (it != values.end()) point.features[name] = it->second;
            }
    }
    return true;
}

// What stands in for an image that does not load.
ofImage standInImage() {
    // A fresh 100 x 100 greyscale image of level 200 on each call; in loadJson each one counts its
    // 10000 pixels against the page's bound.
    ofImage image;
    image.allocate(100, 100, OF_IMAGE_GRAYSCALE);
    image.setColor(ofColor(200));
    return image;
}

// The id written is the point's index in map.points. Parameters and features are written only when
// the point has some.
ofJson pointJson(int index, const RGBPoint& point) {
    const glm::vec2 p = point.getPosition();
    ofJson json = {{"id", index},
                   {"pos",
                    {{"x", rgbJsonNumber(p.x, point.positionAsRead.x)},
                     {"y", rgbJsonNumber(p.y, point.positionAsRead.y)}}},
                   {"width", point.width},
                   {"height", point.height},
                   {"trigger", point.triggerMode},
                   {"image_path", point.imagePath}};
    if (!point.parameters.empty()) json["parameters"] = point.parameters;
    if (!point.features.empty()) json["features"] = point.features;
    return json;
}

}  // namespace

// When the read double still gives the current float, it is written back unchanged, so loading and
// saving keep the file's digits. A NaN asRead never compares equal, so a value never read goes on
// to the shortest form: to_chars gives the shortest text that reads back as the same float, so
// 0.1f is written as 0.1 rather than its full double expansion. If to_chars fails, the float's
// double is written.
ofJson rgbJsonNumber(float value, double asRead) {
    if (float(asRead) == value) return asRead;
    if (!std::isfinite(value)) return double(value);
    char text[32];
    auto [end, error] = std::to_chars(text, text + sizeof text, value);
    double shortest = value;
    if (error == std::errc()) std::from_chars(text, end, shortest);
    return shortest;
}

// Everything is read into a local RgbPageData and moved into out only when all of it passes, so
// out is untouched on refusal.
bool readRgbPageData(const ofJson& json, RgbPageData& out) {
    if (!json.is_object()) return false;
    RgbPageData data;
    if (!readOptionalBool(json, "active", data.hasActive, data.active)) return false;
    if (!readFloat(member(json, "radius"), data.radius)) return false;
    // readFloat has accepted the member, so it is read again as a double for rgbJsonNumber on
    // saving.
    data.radiusAsRead = member(json, "radius")->get<double>();
    if (const ofJson* features = member(json, "features")) {
        if (!readStrings(*features, data.features)) return false;
        data.hasFeatures = true;
    }
    if (const ofJson* selected = member(json, "selected")) {
        if (!readAxes(*selected, data.xFeature, data.yFeature)) return false;
        data.hasSelected = true;
    }
    if (const ofJson* points = member(json, "points")) {
        if (!points->is_array()) return false;
        // The count is refused before any element is read, so an oversized list costs no per-point
        // work.
        if (points->size() > std::size_t(RGBMap::maxImages)) {
            ofLogWarning("RGBPage")
                << "page data refused: it holds " << points->size() << " images, more than the "
                << RGBMap::maxImages << " a page takes";
            return false;
        }
        // Drawn pixels are summed as long long: two sides up to ofImage::maxSide each could
        // overflow an int.
        long long drawn = 0;
        for (const ofJson& element : *points) {
            RgbPointData point;
            if (!readPoint(element, data, point)) return false;
            // Checked as they come, so that a long list refuses early.
            drawn += (long long)point.width * point.height;
            if (drawn > RGBMap::maxPagePixels) {
                ofLogWarning("RGBPage") << "page data refused: its images are drawn at more than "
                                        << RGBMap::maxPagePixels << " pixels in all";
                return false;
            }
            data.points.push_back(std::move(point));
        }
    }
    // The MIDI part is checked here too, so that loadJson can refuse the data before it clears
    // anything.
    if (!Page::midiLoadable(json)) return false;
    out = std::move(data);
    return true;
}

// Only the first slash splits: "3/7" gives "ch3/cc7", "5" gives "ch5/cc", and "1/2/3" gives
// "ch1/cc2/3".
std::string parameterLabel(const std::string& name) {
    const std::size_t slash = name.find('/');
    if (slash == std::string::npos) return "ch" + name + "/cc";
    return "ch" + name.substr(0, slash) + "/cc" + name.substr(slash + 1);
}

RGBPage::RGBPage() {
    sendSingleValues(false);
}

void RGBPage::setup(const std::string& name, int mapWidth, int mapHeight, int width,
                    ofTrueTypeFont pageFont, int bound) {
    // The page and the map both start at a radius of 0.01, with a single control at the corner (0,
    // 0).
    radius = 0.01f;
    setupMap(mapWidth, mapHeight);
    map.setRadius(0.01f);
    map.setControls({{0, 0}});
    setupMapPage(name, width, std::move(pageFont), bound);
    setupMapAnalysis("rgb");
    setupModuleGui();
}

void RGBPage::setupModuleGui() {
    controlFolder->addSlider("Radius", 0, 1, radius);
    ofxDatGuiLabel* label = addParametersLabel(*panel);
    settingsFolder = panel->addFolder("Settings", ofColor(255));
    settingsFolder->setName("settings");
    settingsFolder->addToggle("Trigger", false);
    // These four sliders hold placeholders until showPointParameters fills them from a point.
    settingsFolder->addSlider("x", 0, 1, 0.5)->setName("posX");
    settingsFolder->addSlider("y", 0, 1, 0.5)->setName("posY");
    // Shares of the map's side, reaching past it: an image may be larger.
    settingsFolder->addSlider("Width", 0, maxSizeShare, 0.5);
    settingsFolder->addSlider("Height", 0, maxSizeShare, 0.5);
    settingsFolder->collapse();
    ofxDatGuiFolder* glideFolder = addGlideItems();
    finishParameterPanel({settingsFolder, glideFolder, label});
}

// A black backdrop of the full rectangle, with the map inset by half the margin on each side.
void RGBPage::drawThumbnail(int x, int y, int w, int h, int margin) {
    ofPushStyle();
    ofFill();
    ofSetColor(0);
    ofDrawRectangle(float(x), float(y), float(w), float(h));
    map.drawCanvas(x + margin / 2, y + margin / 2, w - margin, h - margin, font);
    ofPopStyle();
}

void RGBPage::update() {
    loadFinishedAnalysis();
    // The map's buffers are drawn only for a frame that shows them.
    map.drawing = isOnScreen();
    MapPage<RGBMap>::update();
}

// A slider the folder does not hold reads as 0.
float RGBPage::sliderValue(const char* name) const {
    const ofxDatGuiSlider* slider = settingsFolder->getSlider(name);
    return slider ? float(slider->getValue()) : 0.0f;
}

// Compared by pointer, so a parameter slider that shares a name with a page slider is not taken
// for it.
bool RGBPage::ownSlider(const ofxDatGuiSlider* slider, const ofxDatGuiFolder* folder,
                        const char* name) const {
    return folder && slider && folder->getSlider(name) == slider;
}

// The decode bound is the smaller of the per-file limit and the room left on the page: with 120 Mi
// pixels already loaded, room is 8 Mi, so a file may declare at most 8 Mi pixels.
bool RGBPage::loadBounded(ofImage& image, const std::string& path, long long loaded) const {
    const long long room = RGBMap::maxPagePixels - loaded;
    if (room <= 0) {
        ofLogWarning("RGBPage") << "image " << path << " not loaded: the page's images hold "
                                << RGBMap::maxPagePixels << " pixels already";
        return false;
    }
    // The file's header is held to the bound before anything is decoded.
    return image.load(path, std::min(RGBMap::maxFilePixels, room));
}

void RGBPage::addImageFromDialog(glm::vec2 p) {
    ofFileDialogRequest request;
    request.title = "load image";
    request.filters = {{"PNG images", {"*.png", "*.PNG"}}, {"All files", {"*"}}};
    request.purpose = "images";
    const ofFileDialogResult chosen = ofSystemFileDialog(request);
    if (!chosen.bSuccess) return;
    // The extension is lowered so that ".PNG" passes; the cast to unsigned char keeps tolower
    // defined for bytes above 127.
    std::string extension = std::filesystem::path(chosen.getPath()).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (extension != ".png") {
        ofLogWarning("RGBPage") << "image " << chosen.getPath()
                                << " not added: only PNG images (.png) are drawn";
        return;
    }
    // The count is checked before loading, so a full page reads no file at all.
    if (map.points.size() >= std::size_t(RGBMap::maxImages)) {
        ofLogWarning("RGBPage") << "image " << chosen.getPath() << " not added: the page holds "
                                << RGBMap::maxImages << " images already";
        return;
    }
    ofImage image;
    if (!loadBounded(image, chosen.getPath(), map.loadedPixels())) return;
    // Drawn at its own size: that too must fit, or the page could not be
    // loaded again.
    const long long drawn = (long long)image.getWidth() * (long long)image.getHeight();
    if (map.drawnPixels() + drawn > RGBMap::maxPagePixels) {
        ofLogWarning("RGBPage") << "image " << chosen.getPath()
                                << " not added: the page's images would be drawn at more than "
                                << RGBMap::maxPagePixels << " pixels";
        return;
    }
    map.addImagePoint(p, std::move(image), chosen.getPath());
}

void RGBPage::addAt(glm::vec2 p) {
    addImageFromDialog(p);
}

// The index is taken as valid: it is not checked here.
void RGBPage::showPicked(int index) {
    showPointParameters(index, map.points[std::size_t(index)]);
}

// Shows the selected point only when the sort items are hidden and the selection names an image.
void RGBPage::middleReleased() {
    if (!showSortGui && validImage(map.selected))
        showPointParameters(map.selected, map.points[map.selected]);
}

// The parameter sliders are rebuilt from the point; the size sliders go through ShownSize so that
// each remembers the point's exact pixel size as well as the share it shows.
void RGBPage::showPointParameters(int index, const RGBPoint& point) {
    panel->removeAllSliders();
    for (const auto& [name, value] : point.parameters)
        addParameterSlider(*panel, name, parameterLabel(name), value, theme, panelWidth);
    if (ofxDatGuiLabel* label = panel->getLabel("Parameters"))
        label->setLabel("Parameters: " + std::to_string(index));
    if (ofxDatGuiToggle* t = panel->getToggle("Trigger")) t->setChecked(point.triggerMode, false);
    const glm::vec2 p = point.getPosition();
    auto show = [&](const char* name, double value) {
        if (ofxDatGuiSlider* s = settingsFolder->getSlider(name)) s->setValue(value, false);
    };
    show("posX", p.x);
    show("posY", p.y);
    shownWidth.show(settingsFolder->getSlider("Width"), point.width, map.width);
    shownHeight.show(settingsFolder->getSlider("Height"), point.height, map.height);
    panel->update();
}

// One analysis at a time, run on the page's data as saveJson gives it now.
void RGBPage::startAnalysis() {
    if (!analysis.isRunning()) analysis.run(saveJson());
}

// Common toggles are handled first; Trigger acts only with a valid selected image.
void RGBPage::onToggleEvent(ofxDatGuiToggleEvent e) {
    if (takeCommonToggle(e)) return;
    if (e.target->getName() == "Trigger" && validImage(map.selected))
        map.setTriggerMode(map.selected, e.checked);
}

void RGBPage::onSliderEvent(ofxDatGuiSliderEvent e) {
    if (takeCommonSlider(e)) return;
    const std::string& name = e.target->getName();
    const float v = float(e.value);
    // The page's own sliders are told by what they are, not by their names:
    // a parameter may be named "x" or "Radius" too, and is a parameter still.
    const bool controlSlider = ownSlider(e.target, controlFolder, "x") ||
                               ownSlider(e.target, controlFolder, "y") ||
                               ownSlider(e.target, controlFolder, "Radius");
    const bool settingsSlider = ownSlider(e.target, settingsFolder, "posX") ||
                                ownSlider(e.target, settingsFolder, "posY") ||
                                ownSlider(e.target, settingsFolder, "Width") ||
                                ownSlider(e.target, settingsFolder, "Height");
    // Any other slider is a parameter of the selected point: it is set on the map and queued for
    // both output and editing.
    if (!controlSlider && !settingsSlider) {
        map.setPointParameter(map.selected, name, v);
        pushValue({name, v}, valueQueue);
        pushValue({name, v}, editQueue);
        return;
    }
    if (name == "x" || name == "y") {
        selectedControl = formatControlKey(ControlKey::slider(name));
        // In learn mode the slider only names the control key to be learned; the control does not
        // move.
        if (controlLearn) return;
        const std::vector<glm::vec2> controls = map.getControls();
        glm::vec2 c = controls.empty() ? glm::vec2(0) : controls.front();
        // This slider's y runs upwards.
        if (name == "x")
            c.x = v;
        else
            c.y = 1 - v;
        map.setControl(c, 0);
        return;
    }
    if (name == "Radius") {
        radius = v;
        map.setRadius(v);
        return;
    }
    // The settings sliders act only with a valid selected image; a position change takes the other
    // coordinate from its slider's current value.
    const int selected = map.selected;
    if (!validImage(selected)) return;
    if (name == "posX") map.setPosition(selected, {v, sliderValue("posY")});
    if (name == "posY") map.setPosition(selected, {sliderValue("posX"), v});
    if (name == "Width" || name == "Height") resizeSelected(name == "Width", v);
}

// A share computed from the pixels can lose a pixel on the way back, so an unmoved slider returns
// the stored size instead of extent x value truncated.
int RGBPage::ShownSize::pixels(const ofxDatGuiSlider* slider, int extent) const {
    const double value = slider ? slider->getValue() : 0.0;
    // Still showing the size it was given: that size, to the pixel.
    if (value == share) return size;
    return int(float(extent) * float(value));
}

// The share kept is what the slider holds after setValue, not the quotient, so that the comparison
// in pixels matches the slider's own value; an extent of 0 shows 0.
void RGBPage::ShownSize::show(ofxDatGuiSlider* slider, int pixels, int extent) {
    size = pixels;
    share = 0;
    if (!slider) return;
    slider->setValue(extent > 0 ? double(pixels) / extent : 0.0, false);
    share = slider->getValue();
}

// The moved side comes from v; the other side from its ShownSize, so an untouched slider keeps its
// exact pixels. Both are clamped to 0 .. maxSide.
void RGBPage::resizeSelected(bool widthMoved, float v) {
    RGBPoint& point = map.points[map.selected];
    ofxDatGuiSlider* widthSlider = settingsFolder->getSlider("Width");
    ofxDatGuiSlider* heightSlider = settingsFolder->getSlider("Height");
    int w = widthMoved ? int(float(map.width) * v) : shownWidth.pixels(widthSlider, map.width);
    int h = widthMoved ? shownHeight.pixels(heightSlider, map.height) : int(float(map.height) * v);
    w = std::clamp(w, 0, ofImage::maxSide);
    h = std::clamp(h, 0, ofImage::maxSide);
    // The moved side gives way so that the page stays within its bound (and
    // can be saved and loaded again).
    const long long others = map.drawnPixels() - (long long)point.width * point.height;
    // Room is the page bound less every other image's drawn pixels, and at most one image's limit.
    // For example with 100 Mi pixels drawn by others the page leaves 28 Mi, 29360128; when that is
    // the smaller, a height of 4096 lets the width grow to 29360128 / 4096 = 7168.
    const long long room = std::min(ofImage::maxPixels, RGBMap::maxPagePixels - others);
    if ((long long)w * h > room) {
        if (widthMoved)
            w = h > 0 ? int(room / h) : w;
        else
            h = w > 0 ? int(room / w) : h;
    }
    map.setPointSize(map.selected, w, h);
    shownWidth.show(widthSlider, w, map.width);
    shownHeight.show(heightSlider, h, map.height);
}

bool RGBPage::loadJson(const ofJson& json) {
    // An analysis that failed says so under "error": the page keeps what it has.
    if (json.is_object() && json.contains("error")) return true;
    RgbPageData data;
    // An empty object is the data of an empty page, as sets written before
    // this page held any data have it: no images, the radius as it is.
    if (json.is_object() && json.empty()) {
        data.radius = radius;
        data.radiusAsRead = radiusAsRead;
    } else if (!readRgbPageData(json, data)) {
        return false;
    }
    GlideSettings glideData;
    // Glide settings are read before the map is cleared, so that their refusal too leaves the page
    // as it was.
    if (!readGlideSettings(json, glideData)) return false;

    map.clearPoints();
    panel->removeAllSliders();
    if (data.hasFeatures) map.setFeatureNames(data.features);
    // Each file is read once, however many images name it; each image then
    // holds its own copy, and the copies count against the page's bound.
    std::map<std::string, ofImage> files;
    long long loaded = 0;
    for (const RgbPointData& element : data.points) {
        // try_emplace loads a path only the first time it appears; a file that failed to load
        // stays unallocated, so every image naming it stands in grey.
        auto [file, fresh] = files.try_emplace(element.imagePath);
        if (fresh && loadBounded(file->second, element.imagePath, loaded))
            file->second.setImageType(OF_IMAGE_GRAYSCALE);
        const long long pixels =
            (long long)file->second.getWidth() * (long long)file->second.getHeight();
        ofImage image;
        if (!file->second.isAllocated()) {
            image = standInImage();
        } else if (loaded + pixels > RGBMap::maxPagePixels) {
            ofLogWarning("RGBPage")
                << "image " << element.imagePath << " stands in grey: the page's "
                << "images would hold more than " << RGBMap::maxPagePixels << " pixels";
            image = standInImage();
        } else {
            image = file->second;
        }
        loaded += (long long)image.getWidth() * (long long)image.getHeight();
        const int index = map.addImagePoint(element.position, std::move(image), element.imagePath);
        // Set after addImagePoint, and the size after the image, so that the sampled pixels end at
        // the drawn size the data names.
        map.points[index].positionAsRead = element.positionAsRead;
        map.setTriggerMode(index, element.trigger);
        map.setPointSize(index, element.width, element.height);
        for (const auto& [name, value] : element.parameters)
            map.setPointParameterIfAbsent(index, name, value);
        if (data.hasFeatures)
            for (const auto& [name, value] : element.features)
                if (!map.points[index].hasFeature(name)) map.points[index].setFeature(name, value);
    }
    radius = data.radius;
    radiusAsRead = data.radiusAsRead;
    map.setRadius(data.radius);
    // Whatever the map had before: data with an empty "features" builds the
    // items without leaving the map any feature names to tell by.
    removeSortItems();
    if (data.hasFeatures) {
        // The axes are set after the feature names are in the map, so both names can be found
        // there.
        if (data.hasSelected) map.setAxes(data.xFeature, data.yFeature);
        buildSortItems(offeredFeature, true);
    }
    // The first image is selected and shown; an empty page leaves nothing selected.
    if (!map.points.empty()) {
        map.select(0);
        showPointParameters(0, map.points.front());
    } else {
        map.deselect();
    }
    // A selected point index that no longer names an image is cleared.
    if (!validImage(selectedPoint)) selectedPoint = -1;
    loadMidi(json);
    applyGlideSettings(glideData);
    if (data.hasActive) showActive(data.active);
    return true;
}

// Always writes active, selected and radius; features and points only when there are some.
// Parameter names are the union of the map's table and every point's parameters, sorted and
// without repeats by the std::set.
ofJson RGBPage::saveJson() {
    ofJson json = {{"active", map.active}};
    if (!map.featureNames.empty()) json["features"] = map.featureNames;
    auto [xFeature, yFeature] = map.getAxes();
    json["selected"] = ofJson::array({xFeature, yFeature});
    json["radius"] = rgbJsonNumber(radius, radiusAsRead);
    if (!map.points.empty()) {
        ofJson points = ofJson::array();
        for (std::size_t i = 0; i < map.points.size(); ++i)
            points.push_back(pointJson(int(i), map.points[i]));
        json["points"] = points;
    }
    std::set<std::string> names;
    for (const auto& entry : map.parameterTable)
        names.insert(entry.first);
    for (const RGBPoint& point : map.points)
        for (const auto& entry : point.parameters)
            names.insert(entry.first);
    if (!names.empty()) json["parameters"] = names;
    saveGlideSettings(json);
    saveMidi(json);
    return json;
}
