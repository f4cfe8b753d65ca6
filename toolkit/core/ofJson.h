#pragma once
// JSON files. Written text is pretty-printed with an indent of 4, object keys
// in ascending byte order, "\n" line ends, no final line end, UTF-8 kept as is.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

using ofJson = nlohmann::json;

// The document in the file (data-folder relative or absolute), or null after
// logging "Error loading json from <path>: file doesn't exist" or the parse
// error.
ofJson ofLoadJson(const std::filesystem::path& path);

// What a JSON file may hold: its size in bytes, checked before it is read;
// the number of values (each null, boolean, number, string, array and object
// counts one) and how deep arrays and objects nest, checked while it is
// parsed. A parsed document takes many times its text in memory, and running
// out of memory inside the parser cannot be recovered from (the document's
// own destructor allocates), so a reader of outside files bounds them here.
struct ofJsonBounds {
    std::uintmax_t maxBytes = std::numeric_limits<std::uintmax_t>::max();
    std::size_t maxValues = std::numeric_limits<std::size_t>::max();
    std::size_t maxDepth = std::numeric_limits<std::size_t>::max();
};

// A document read, or why none was.
struct ofJsonReadResult {
    ofJson document;    // null unless read
    std::string error;  // empty when read; else the reason, for a parse error
                        // with its line and column
    bool ok() const { return error.empty(); }
};

// ofLoadJson within bounds, answering the reason a file did not read as well
// as logging it ("Error loading json from <path>: <reason>"). Nothing of a
// refused document is kept.
ofJsonReadResult ofReadJson(const std::filesystem::path& path, const ofJsonBounds& bounds);
// The reason a parse failed, as a user reads it: "parse error at line 3,
// column 5: ...".
std::string ofJsonErrorText(const std::exception& e);
// The pretty text of a value.
std::string ofJsonToPrettyText(const ofJson& json);
// Writes the pretty text through ofReplaceFile (ofFileReplace.h), keeping no
// backup; false (logged) when the file could not be written or the value
// holds a number that is not finite (NaN or infinite: the text would hold
// null in its place). A failed write leaves an earlier file whole.
bool ofSavePrettyJson(const std::filesystem::path& path, const ofJson& json);
// The same, keeping up to that many earlier versions of the file as
// "<path>.bak1" (the newest) to "<path>.bak<backups>".
bool ofSavePrettyJson(const std::filesystem::path& path, const ofJson& json, int backups);
