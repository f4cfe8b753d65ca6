// libFuzzer target: Draw page data read and checked.

#include "FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzRgbPageData(data, size);
    return 0;
}
