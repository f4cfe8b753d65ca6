#include "ofJsonText.h"

#include <cmath>

void ofJsonAppendNumber(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    // The library's own shortest form, so that the text is dump's.
    char text[64];
    char* end = nlohmann::detail::to_chars(text, text + sizeof text, value);
    out.append(text, end);
}

void ofJsonAppendString(std::string& out, const std::string& text) {
    bool plain = true;
    for (unsigned char c : text)
        if (c < 0x20 || c >= 0x7f || c == '"' || c == '\\') {
            plain = false;
            break;
        }
    if (!plain) {
        // Escapes, and the check of the UTF-8, as dump does them.
        out += ofJson(text).dump();
        return;
    }
    out += '"';
    out += text;
    out += '"';
}

namespace {

// Control characters no name or text of a set holds.
const std::string kMarkerStart = "\x01piece ";

}  // namespace

std::string ofJsonPieceMarker(std::size_t i) {
    return kMarkerStart + std::to_string(i) + "\x01";
}

std::optional<std::string> ofJsonDumpWithPieces(const ofJson& document,
                                                const std::vector<std::string>& pieces) {
    const std::string text = document.dump();
    std::string out;
    std::size_t size = text.size();
    for (const std::string& piece : pieces)
        size += piece.size();
    out.reserve(size);
    std::size_t from = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const std::string marker = ofJson(ofJsonPieceMarker(i)).dump();
        const std::size_t at = text.find(marker, from);
        if (at == std::string::npos) return std::nullopt;
        out.append(text, from, at - from);
        out += pieces[i];
        from = at + marker.size();
    }
    out.append(text, from, std::string::npos);
    // Each marker once: as many markers in the text as pieces, each found.
    std::string start = ofJson(kMarkerStart).dump();
    start.pop_back();  // the closing quote: a marker's text goes on
    std::size_t count = 0;
    for (std::size_t at = text.find(start); at != std::string::npos; at = text.find(start, at + 1))
        ++count;
    if (count != pieces.size()) return std::nullopt;
    return out;
}
