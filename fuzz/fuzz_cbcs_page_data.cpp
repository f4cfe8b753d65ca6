// libFuzzer target: Concatenate page data and corpus results read and
// checked, placed on a map, searched and cut down.

#include "FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzCbcsPageData(data, size);
    return 0;
}
