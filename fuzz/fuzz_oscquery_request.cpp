// libFuzzer target: HTTP request targets answered by an OSCQuery namespace.

#include "FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzOscQueryRequest(data, size);
    return 0;
}
