#pragma once
// Compact JSON text, byte for byte as ofJson::dump() writes it, put together
// from pieces: a caller with much data of one simple shape writes that part
// straight into the text, and leaves the rest of the document to dump.
//
// A document holds ofJsonPieceMarker(i) where piece i goes; ofJsonDumpWithPieces
// dumps it and puts each piece in place of its marker.

#include <optional>
#include <string>
#include <vector>

#include "ofJson.h"

// A number as dump writes a floating-point value ("null" when not finite).
void ofJsonAppendNumber(std::string& out, double value);
// A string as dump writes one, quoted and escaped; throws as dump does on
// text that is not UTF-8.
void ofJsonAppendString(std::string& out, const std::string& text);

// The string value that stands for piece i in a document.
std::string ofJsonPieceMarker(std::size_t i);
// document.dump() with pieces[i] in place of the marker of piece i. None
// when the markers do not stand in the text once each, in order (a string
// of the document's own that held one): the caller then dumps the document
// whole.
std::optional<std::string> ofJsonDumpWithPieces(const ofJson& document,
                                                const std::vector<std::string>& pieces);
