#pragma once
// The one check of text made only of the decimal digits 0 to 9, shared by
// the readers of typed and stored text (ports, MIDI sources, value names).

#include <algorithm>
#include <string_view>

// True when every character is a digit; the empty text passes, so callers
// that need a number test for it being empty themselves.
inline bool digitsOnly(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}
