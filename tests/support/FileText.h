#pragma once
// Files read whole, byte for byte, and golden files written anew on request.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// A file's whole content, byte for byte; empty when it cannot be read.
inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Copies written over golden when ORVANE_WRITE_GOLDEN is set, to write the
// golden file anew on purpose; otherwise leaves golden alone.
inline void writeGoldenWhenAsked(const std::filesystem::path& written,
                                 const std::filesystem::path& golden) {
    if (!std::getenv("ORVANE_WRITE_GOLDEN")) return;
    std::filesystem::create_directories(golden.parent_path());
    std::filesystem::copy_file(written, golden, std::filesystem::copy_options::overwrite_existing);
}
