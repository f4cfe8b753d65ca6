/*
 * Collects every regular file under ORVANE_TEST_DATA/fuzz/<target> as its file name and bytes,
 * sorted by path so the order is the same on each run; subfolders are skipped. ORVANE_TEST_DATA
 * must be defined at compile time.
 */
#pragma once
// The kept inputs of a fuzz target (crash inputs and seeds) under
// tests/data/fuzz/<target>/, read whole, in name order.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

inline std::vector<std::pair<std::string, std::vector<std::uint8_t>>> fuzzInputs(
    const std::string& target) {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> inputs;
    std::filesystem::path folder = std::filesystem::path(ORVANE_TEST_DATA) / "fuzz" / target;
    std::vector<std::filesystem::path> files;
    // directory_iterator throws when the folder is missing, so a target without inputs fails the
    // caller.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
        inputs.emplace_back(file.filename().string(), std::move(bytes));
    }
    return inputs;
}
