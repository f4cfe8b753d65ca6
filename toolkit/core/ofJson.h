#pragma once
// JSON files. Written text is pretty-printed with an indent of 4, object keys
// in ascending byte order, "\n" line ends, no final line end, UTF-8 kept as is.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

using ofJson = nlohmann::json;

// The document in the file (data-folder relative or absolute), or null after
// logging "Error loading json from <path>: file doesn't exist" or the parse
// error.
ofJson ofLoadJson(const std::filesystem::path& path);
// The pretty text of a value.
std::string ofJsonToPrettyText(const ofJson& json);
// Writes the pretty text; false (logged) when the file could not be written
// or the value holds a number that is not finite (NaN or infinite: the text
// would hold null in its place). A failed write leaves an earlier file whole.
bool ofSavePrettyJson(const std::filesystem::path& path, const ofJson& json);
