// libFuzzer target: autosave files read, scanned in the autosaves' folder and
// written again.

#include <unistd.h>

#include <filesystem>
#include <string>

#include "FuzzEntries.h"

namespace {

std::filesystem::path folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    folder = std::filesystem::temp_directory_path() /
             ("orvane-fuzz-autosave-" + std::to_string(getpid()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzAutosave(folder, data, size);
    return 0;
}
