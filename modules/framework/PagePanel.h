#pragma once
// The control panel of every page: a panel of the kit with a vertical scroll
// that keeps it covering the window, and a cache of slider bounds by slider
// name, so that a page can find the parameter slider under the mouse and
// take sliders out again when it reloads its parameters. Each page has two:
// the main panel right of the square and the sort panel at its left edge.
// A page creates them in setupGui, places them with setPosition, switches
// their automatic drawing off and draws them in its own draw. Main thread.
//
// Labels. What an item shows is apart from the name it is known by: the
// name is for lookups and events and for everything kept by it (the control
// keys of MIDI mappings in set files, "slider/center x"), and never changes;
// the label is only for the user. Every page labels by one rule:
//   - sentence case: the first word capitalised, the rest lower case
//     ("Clear MIDI mappings", "Learn parameters", "Settings"), acronyms in
//     capitals ("MIDI learn"), the axis letters x and y always lower case
//     ("Center x", the "x" slider);
//   - one action, the same words on every page ("MIDI learn", "Clear MIDI
//     mappings", "Learn parameters", "Randomize", "Generate");
//   - data (features, parameters, gesture names) shown as it is.
// An item labelled otherwise than it is named is added with its label and
// named at once:
//   control->addToggle("MIDI learn", false)->setName("controlLearn");
// A control mapped to a MIDI source shows the source as its label note
// (mappingNote, "(ch1/cc7)"), never in its label. With that note every
// label fits its component (getLabelRoom) at content scale 1 and 2;
// tests/app/AppPageLabelTest.cpp measures every item of every page kind.

#include <map>
#include <string>

#include "ofRectangle.h"
#include "ofxDatGui.h"

class PagePanel : public ofxDatGui {
  public:
    explicit PagePanel(ofxDatGuiAnchor anchor = ofxDatGuiAnchor::TOP_LEFT) : ofxDatGui(anchor) {}

    // The label column's share of a page panel's width: wide enough for the
    // longest slider label with a mapping note ("Unit length (ch16/cc127)")
    // at every content scale, the track and value box taking the rest.
    static constexpr float labelShare = 0.45f;

    // Window y that the panel's bottom edge must stay at or below while
    // scrolling; the map pages set it to the window height.
    int scrollLimit = 0;
    // Bounds of sliders in window pixels, by slider name, in name order.
    std::map<std::string, ofRectangle> sliderRects;

    // The slider of that name among the panel's own items, not inside a
    // folder: where the pages add their parameter sliders, apart from their
    // own sliders (which all sit in folders) whatever a parameter is named.
    // The cache below finds its sliders here.
    ofxDatGuiSlider* getParameterSlider(const std::string& name) const;
    // Stores the current bounds of the slider with that name unless the
    // name is cached already (or the panel has no such slider).
    void cacheRect(const std::string& name);
    // Re-reads the bounds of every cached slider (sliders move when the
    // panel scrolls or its items change); an entry whose slider has gone
    // keeps its bounds.
    void refreshRects();
    // The first cached name, in name order, whose bounds hold (x, y)
    // strictly inside (the border does not count); empty when none does.
    std::string hitTest(int x, int y) const;
    // For a cached name: takes the slider of that name out of the item list
    // and forgets the entry; the slider is destroyed at the panel's next
    // update (removeItem). An uncached name changes nothing.
    void removeSlider(const std::string& name);
    // removeSlider for every cached name; the cache ends empty.
    void removeAllSliders();

    void setScrollLimit(int limit) { scrollLimit = limit; }
    // Moves the panel by dy (the page's wheel steps times 5) unless its top
    // would come below the window's top edge or its bottom rise above
    // scrollLimit; a step that would overshoot is not taken at all.
    void scroll(int dy);
};
