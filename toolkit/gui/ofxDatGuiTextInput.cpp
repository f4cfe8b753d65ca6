/*
 * Edits a UTF-8 string only at its end. While editing_ is set, typed code points are encoded and
 * appended, Backspace and Delete drop the last whole character, and selected_ marks the whole text
 * so that the next character or deletion replaces it. A press starts editing, Enter reports the
 * text and stops, and Escape or a lost focus stops silently. The key and character handlers return
 * whether they used the input, and return false whenever the field is not editing.
 */
#include "ofxDatGuiTextInput.h"

#include <algorithm>

#include "ofGraphics.h"
#include "ofKeys.h"

namespace {

void appendUtf8(std::string& s, unsigned int cp) {
    // Encodes one code point in one to four bytes; U+00E9 gives 0xC3 then 0xA9. onCharTyped passes
    // only values up to 0x10FFFF.
    if (cp < 0x80) {
        s += char(cp);
    } else if (cp < 0x800) {
        s += char(0xC0 | (cp >> 6));
        s += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += char(0xE0 | (cp >> 12));
        s += char(0x80 | ((cp >> 6) & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    } else {
        s += char(0xF0 | (cp >> 18));
        s += char(0x80 | ((cp >> 12) & 0x3F));
        s += char(0x80 | ((cp >> 6) & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    }
}

// Removes the last character, with all the bytes of its UTF-8 form.
void popUtf8(std::string& s) {
    while (!s.empty()) {
        unsigned char c = static_cast<unsigned char>(s.back());
        s.pop_back();
        // Continuation bytes match 10xxxxxx, so the loop goes on through them and stops after the
        // lead byte, removing one character.
        if ((c & 0xC0) != 0x80) break;
    }
}

}  // namespace

void ofxDatGuiTextInput::onMousePress(int /*x*/, int /*y*/) {
    editing_ = true;
    // An empty text starts unselected, so the caret shows at once.
    selected_ = !text_.empty();
}

bool ofxDatGuiTextInput::onCharTyped(unsigned int codepoint) {
    // Returning false leaves the character to the application.
    if (!editing_) return false;
    // Control characters and code points outside Unicode are not text.
    if (codepoint < 32 || codepoint == 127 || codepoint > 0x10FFFF ||
        (codepoint >= 0xD800 && codepoint <= 0xDFFF))
        return true;
    // Typing over a selection replaces the whole text.
    if (selected_) text_.clear();
    selected_ = false;
    appendUtf8(text_, codepoint);
    return true;
}

bool ofxDatGuiTextInput::onKeyPress(int key) {
    if (!editing_) return false;
    switch (key) {
        case OF_KEY_RETURN:
            editing_ = false;
            selected_ = false;
            report(ofxDatGuiTextInputEvent{this, text_});
            return true;
        case OF_KEY_ESC:
            // Escape keeps the text as edited and sends no report.
            onFocusLost();
            return true;
        case OF_KEY_BACKSPACE:
        case OF_KEY_DEL:
            // There is no caret position, so Delete acts as Backspace at the end.
            if (selected_)
                text_.clear();
            else
                popUtf8(text_);
            selected_ = false;
            return true;
        case OF_KEY_LEFT:
        case OF_KEY_RIGHT:
        case OF_KEY_HOME:
        case OF_KEY_END:
            // The caret stays at the end; these keys only drop the selection.
            selected_ = false;
            return true;
        default:
            return false;  // Control, Tab and the rest stay the application's
    }
}

void ofxDatGuiTextInput::onFocusLost() {
    editing_ = false;
    selected_ = false;
}

ofRectangle ofxDatGuiTextInput::fieldBounds() const {
    int pad = getTheme().layout.padding;
    int left = labelColumnRight();
    // The field runs from the label column to the right padding, and its width never falls below
    // zero.
    return ofRectangle(float(left), float(y_ + pad), float(std::max(0, x_ + width_ - pad - left)),
                       float(std::max(0, rowHeight() - 2 * pad)));
}

void ofxDatGuiTextInput::draw() const {
    ofxDatGuiComponent::draw();
    const auto& c = getTheme().color;
    ofRectangle field = fieldBounds();
    ofSetColor(withOpacity(editing_ ? c.textInputBackgroundOnFocus : c.inputAreaBackground));
    ofDrawRectangle(field);
    float textX = field.x + getTheme().layout.textMargin;
    const ofTrueTypeFont& font = getTheme().font.ptr;
    // The highlight's width needs the font, so nothing is highlighted without one.
    if (selected_ && font.isLoaded()) {
        ofSetColor(c.textInputHighlight);
        ofDrawRectangle(textX - 1, field.y + 2, font.stringWidth(text_) + 2, field.height - 4);
    }
    drawText(text_, textX, y_, editing_ ? c.textInputText : c.label);
    if (editing_ && !selected_) {
        // The caret after the last character.
        float caretX = textX + (font.isLoaded() ? font.stringWidth(text_) : 0) + 1;
        ofSetColor(c.textInputText);
        ofDrawRectangle(caretX, field.y + 4, 1, field.height - 8);
    }
}
