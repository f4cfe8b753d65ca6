// The message line and the log panel, drawn over every view.

#include <algorithm>
#include <cmath>

#include "ofApp.h"
#include "ofAppRunner.h"
#include "ofGraphics.h"
#include "ofTime.h"

namespace {

// Error level and above is drawn red, warnings amber, and every other level light grey, both in
// the message line and in the log panel.
ofColor levelColor(ofLogLevel level) {
    if (level >= OF_LOG_ERROR) return {255, 120, 105};
    if (level == OF_LOG_WARNING) return {245, 200, 80};
    return {225, 225, 225};
}

// The text cut at a character boundary, with "..." after it, so that it
// fits width; whole when it fits.
std::string fitted(const ofTrueTypeFont& font, const std::string& text, float width) {
    if (font.stringWidth(text) <= width) return text;
    // Halving keeps the font's measuring to a dozen calls for a long line.
    std::size_t low = 0, high = text.size();
    // A binary search over byte lengths: low is always a length known to fit with "..." appended
    // (0 at the start), and high is the largest length not yet ruled out; mid rounds up so that
    // each pass moves low or high.
    while (low < high) {
        std::size_t mid = (low + high + 1) / 2;
        // A byte of the form 10xxxxxx continues a UTF-8 character, so mid steps back to that
        // character's first byte and the cut never splits it.
        while (mid > 0 && (static_cast<unsigned char>(text[mid]) & 0xC0) == 0x80)
            --mid;  // not inside a UTF-8 character
        // When stepping back lands at or below low, no untried boundary is left between them, so
        // the search ends with low.
        if (mid <= low) break;
        if (font.stringWidth(text.substr(0, mid) + "...") <= width)
            low = mid;
        else
            high = mid - 1;
    }
    // If not even one character fits, the result is "..." alone.
    return text.substr(0, low) + "...";
}

}  // namespace

float ofApp::messageLineHeight() const {
    return std::round(20.0f * uiScale);
}

ofRectangle ofApp::logPanelBox() const {
    // A closed panel gives an empty rectangle, whose zero height is what makes drawLogPanel draw
    // nothing.
    if (!logPanelOpen) return {};
    const float w = float(ofGetWidth()), h = float(ofGetHeight());
    // The panel covers from 40% of the way down the window to just above the message line.
    const float top = std::round(h * 0.4f);
    return {0, top, w, h - messageLineHeight() - top};
}

void ofApp::toggleLogPanel() {
    logPanelOpen = !logPanelOpen;
    // Reopening starts at the newest entries again.
    logPanelScroll = 0;
}

void ofApp::drawMessageLine() {
    std::optional<MessageLog::Line> line = messages.line(ofGetElapsedTimeMillis());
    if (!line || !font.isLoaded()) return;
    const float w = float(ofGetWidth()), h = float(ofGetHeight());
    const float lineH = messageLineHeight(), pad = std::round(6.0f * uiScale);
    const MessageEntry& entry = line->entry;
    const std::string source = entry.source + "\n" + entry.text;
    // The cut is recomputed only when the entry or the window width changes, because fitted
    // measures the text several times.
    if (source != fittedLineSource || w != fittedLineWidth) {
        fittedLineSource = source;
        fittedLineWidth = w;
        fittedLineText = fitted(font, entry.text, w - 2 * pad);
    }
    ofPushStyle();
    ofEnableAlphaBlending();
    ofSetColor(30, 30, 30, int(std::round(235.0f * line->opacity)));
    ofDrawRectangle(0, h - lineH, w, lineH);
    ofSetColor(levelColor(entry.level), int(std::round(255.0f * line->opacity)));
    const float capHeight = font.stringHeight("H");
    // Centres the capital height in the strip: with lineH 20 and a cap height of 10, the baseline
    // sits at h - 20 + 15, which is 5 pixels above the bottom.
    font.drawString(fittedLineText, pad, std::round(h - lineH + (lineH + capHeight) * 0.5f));
    ofPopStyle();
}

void ofApp::drawLogPanel() {
    const ofRectangle box = logPanelBox();
    if (box.height <= 0 || !font.isLoaded()) return;
    const float pad = std::round(6.0f * uiScale);
    const float rowH = std::round(font.getLineHeight() + 4.0f * uiScale);
    ofPushStyle();
    ofEnableAlphaBlending();
    ofSetColor(20, 20, 20, 235);
    ofDrawRectangle(box);
    ofSetColor(160);
    font.drawString("Log (F2 closes; scroll for older entries)", pad, box.y + rowH);
    const auto& entries = messages.entries();
    // The first row holds the title. For example, a box 300 high with rowH 20 and pad 6 gives (300
    // - 20 - 6) / 20 = 13.7, so 13 rows.
    const int rows = std::max(0, int((box.height - rowH - pad) / rowH));
    const int count = int(entries.size());
    // Scrolling stops at the oldest screenful: with 50 entries and 13 rows, the offset stays
    // within 0..37.
    logPanelScroll = std::clamp(logPanelScroll, 0, std::max(0, count - rows));
    const int last = count - 1 - logPanelScroll;  // drawn at the bottom row
    // Row 0 is the bottom row and shows the newest entry still in view; each row above it shows
    // the next older entry, until the rows or the entries run out.
    for (int row = 0; row < rows && last - row >= 0; ++row) {
        const MessageEntry& entry = entries[std::size_t(last - row)];
        ofSetColor(levelColor(entry.level));
        font.drawString(fitted(font, entry.timedText(), box.width - 2 * pad), pad,
                        box.y + box.height - pad - float(row) * rowH);
    }
    ofPopStyle();
}
