// libFuzzer target: OSC datagrams decoded and their messages written again.

#include "FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzOscPacket(data, size);
    return 0;
}
