// libFuzzer target: Draw page data read, checked and loaded into a Draw page
// in a hidden window (run it under an X server; the README says how).

#include "FuzzEntries.h"
#include "FuzzWindow.h"
#include "RGBPage.h"
#include "ofAppRunner.h"

namespace {

// Never destroyed: at exit the window and its GL context may be gone already.
RGBPage* page = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    openFuzzWindow("fuzz_rgb_page_data");
    // The program's map size.
    page = new RGBPage();
    page->setup("draw/1", 1024, 1024, 300, ofTrueTypeFont(), 50);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzRgbPageData(*page, data, size);
    return 0;
}
