#pragma once
// Helpers the page tests share: where a map point lies on a page drawn in
// the tests' 220-pixel square below a 10-pixel margin, a panel's items as
// "label|name", typing into a text input, reading a JSON file, and a page's
// analysis runner set to the installed program under a name of its own,
// and where two pictures first differ.

#include <fstream>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "GuiInput.h"
#include "ToolSetup.h"
#include "ofFileUtils.h"
#include "ofJson.h"
#include "ofPixels.h"
#include "ofxDatGuiComponent.h"
#include "ofxDatGuiTextInput.h"

// Where two pictures of the same size first differ, or "" when they match
// byte for byte.
inline std::string firstDifference(const ofPixels& a, const ofPixels& b) {
    if (a.getWidth() != b.getWidth() || a.size() != b.size()) return "sizes differ";
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a.getData()[i] != b.getData()[i]) {
            const std::size_t px = i / 4;
            return "pixel (" + std::to_string(px % std::size_t(a.getWidth())) + ", " +
                   std::to_string(px / std::size_t(a.getWidth())) + ") channel " +
                   std::to_string(i % 4) + ": " + std::to_string(a.getData()[i]) + " vs " +
                   std::to_string(b.getData()[i]);
        }
    return "";
}

inline glm::ivec2 pixel(glm::vec2 p) {
    return {int(p.x * 220), int(10 + p.y * 220)};
}

inline std::vector<std::string> itemNames(const std::vector<ofxDatGuiComponent*>& items) {
    std::vector<std::string> names;
    for (auto* item : items)
        names.push_back(item->getLabel() + "|" + item->getName());
    return names;
}

inline void typeInto(ofxDatGuiTextInput* input, const std::string& text) {
    click(input);
    typeText(text);
    pressKey(OF_KEY_RETURN);
}

// Null for a missing file or text that is not JSON.
inline ofJson readJsonFile(const std::string& path) {
    std::ifstream in(path);
    return ofJson::parse(in, nullptr, false);
}

// The runner's request and result files get the name, so that tests running
// at once do not share them.
template <class P>
void useOwnRunnerFiles(P& page, const std::string& name) {
    ofSetDataPathRoot(ofGetExecutableFolder() / "data" / "");
    page.analysis.setup(kAnalysisToolPath, name, "");
}
