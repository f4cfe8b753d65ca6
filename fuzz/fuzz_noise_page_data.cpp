// libFuzzer target: Noise page data read, checked and written again.

#include "FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzNoisePageData(data, size);
    return 0;
}
