// Every label of every page kind's panels, as the application sets the pages
// up at content scale 1 and 2, measured with the panel's own font against
// the room its component gives it: none runs into its value area or icon or
// past its edge, with every control of the page mapped to the widest MIDI
// source and so showing its mapping note.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "AppHarness.h"
#include "CBCSPage.h"
#include "ControlAddress.h"
#include "GesturePage.h"
#include "ModuleNode.h"
#include "NNIPage.h"
#include "NoiseGenerator.h"
#include "RGBPage.h"
#include "TriggerPage.h"
#include "ofxDatGuiFolder.h"

namespace {

template <class T>
Page* pageAs(ModuleInterface& module) {
    auto* node = dynamic_cast<ModuleNode<T>*>(&module);
    return node ? &node->getPage() : nullptr;
}

Page& pageOf(ModuleInterface& module) {
    for (Page* page :
         {pageAs<NNIPage>(module), pageAs<CBCSPage>(module), pageAs<TriggerPage>(module),
          pageAs<RGBPage>(module), pageAs<GesturePage>(module), pageAs<NoiseGenerator>(module)})
        if (page) return *page;
    throw std::logic_error("a module of no page kind");
}

void collect(const std::vector<ofxDatGuiComponent*>& items, std::vector<ofxDatGuiComponent*>& out) {
    for (ofxDatGuiComponent* item : items) {
        out.push_back(item);
        if (item->getType() == ofxDatGuiType::FOLDER)
            collect(static_cast<ofxDatGuiFolder*>(item)->getItems(), out);
    }
}

// The header and every item, those in folders included, in order.
std::vector<ofxDatGuiComponent*> componentsOf(const PagePanel& panel) {
    std::vector<ofxDatGuiComponent*> out;
    if (panel.getHeader()) out.push_back(panel.getHeader());
    collect(panel.getItems(), out);
    return out;
}

// The control key a set file maps an item by; none for an item no mapping
// can name, or a parameter's slider (no mapping is learned for one).
std::optional<ControlKey> controlKeyOf(const ofxDatGuiComponent& item, const PagePanel& panel) {
    switch (item.getType()) {
        case ofxDatGuiType::TOGGLE:
            return ControlKey::toggle(item.getName());
        case ofxDatGuiType::BUTTON:
            return ControlKey::button(item.getName());
        case ofxDatGuiType::SLIDER:
            if (panel.sliderRects.count(item.getName())) return std::nullopt;
            return ControlKey::slider(item.getName());
        default:
            return std::nullopt;
    }
}

// The page data that gives a page all it shows at once: the map pages'
// features (the sort panel's axis dropdowns and "Close"), a learned
// parameter of the widest source, and a mapping of every control.
ofJson dataShowingEverything(Page& page, bool mapPage) {
    ofJson data = page.saveJson();
    if (mapPage) {
        data["features"] = {"tsne_x", "tsne_y"};
        data["selected"] = {"tsne_x", "tsne_y"};
    }
    if (dynamic_cast<NNIPage*>(&page)) data["parameters"] = {"16/127"};
    ofJson midi = ofJson::array();
    for (ofxDatGuiComponent* item : componentsOf(*page.getPanel()))
        if (std::optional<ControlKey> key = controlKeyOf(*item, *page.getPanel()))
            midi.push_back({{"name", formatControlKey(*key)}, {"value", "16/127"}});
    data["midi"] = std::move(midi);
    return data;
}

float inkRight(const ofxDatGuiComponent& c, const std::string& text) {
    return text.empty() ? 0.0f : c.getTheme().font.ptr.getStringBoundingBox(text, 0, 0).getRight();
}

struct KindCase {
    const char* kind;
    bool mapPage;
};

}  // namespace

TEST(PageLabels, NoLabelOfAnyPageKindIsWiderThanItsComponentAtContentScaleOneAndTwo) {
    const KindCase kinds[] = {{"interpolate", true}, {"concatenate", true}, {"trigger", true},
                              {"draw", true},        {"gesture", false},    {"noise", false}};
    for (float scale : {1.0f, 2.0f}) {
        AppHarness h(scale);
        REQUIRE_APP(h);
        for (const KindCase& k : kinds) {
            SCOPED_TRACE(std::string(k.kind) + " at content scale " + std::to_string(scale));
            h.app->addModule(k.kind, 0.5f, 0.5f);
            Page& page = pageOf(*h.app->graph.modules().back());
            ASSERT_TRUE(page.loadJson(dataShowingEverything(page, k.mapPage)));
            h.frame();

            int mapped = 0;
            int checked = 0;
            for (PagePanel* panel : {page.getPanel(), page.getSortPanel()})
                for (const ofxDatGuiComponent* c : componentsOf(*panel)) {
                    if (!c->getLabelNote().empty()) ++mapped;
                    const std::string shown = c->getShownLabel();
                    if (shown.empty()) continue;
                    ++checked;
                    ASSERT_TRUE(c->getTheme().font.ptr.isLoaded());
                    EXPECT_LE(inkRight(*c, shown), c->getLabelRoom())
                        << '"' << shown << "\" (" << c->getName() << ") is wider than its room";
                }
            // Every control the data maps shows its note; the rest is read.
            EXPECT_EQ(mapped, int(page.getMidiMappings().size()));
            EXPECT_GT(mapped, 3);
            EXPECT_GT(checked, mapped);
        }
    }
}
