// libFuzzer target: Draw page data read, checked and loaded into a Draw page
// in a hidden window (run it under an X server; the README says how).

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

#include "FuzzEntries.h"
#include "RGBPage.h"
#include "ofAppRunner.h"

namespace {

// Never destroyed: at exit the window and its GL context may be gone already.
RGBPage* page = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The GL driver stays loaded so that the leak checker can place its
    // allocations (see scripts/lsan.supp).
    dlopen("libGLX_mesa.so.0", RTLD_NOW | RTLD_NODELETE);
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
    ofGLWindowSettings settings;
    settings.setGLVersion(3, 2);
    settings.setSize(900, 600);
    settings.visible = false;
    if (!ofCreateWindow(settings)) {
        std::fprintf(stderr, "fuzz_rgb_page_data: no window (is DISPLAY set?)\n");
        std::exit(1);
    }
    // The program's map size.
    page = new RGBPage();
    page->setup("draw/1", 1024, 1024, 300, ofTrueTypeFont(), 50);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzRgbPageData(*page, data, size);
    return 0;
}
