// libFuzzer target: Trigger page data read and checked, and put on a map.

#include "FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzTriggerPageData(data, size);
    return 0;
}
