#pragma once
// The hidden window (and GL context) of a fuzz target that draws, opened in
// its LLVMFuzzerInitialize; a target without one ends at once, named.

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

#include "ofAppRunner.h"

inline void openFuzzWindow(const char* target) {
    // The GL driver stays loaded so that the leak checker can place its
    // allocations (see scripts/lsan.supp).
    dlopen("libGLX_mesa.so.0", RTLD_NOW | RTLD_NODELETE);
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
    ofGLWindowSettings settings;
    settings.setGLVersion(3, 2);
    settings.setSize(900, 600);
    settings.visible = false;
    if (!ofCreateWindow(settings)) {
        std::fprintf(stderr, "%s: no window (is DISPLAY set?)\n", target);
        std::exit(1);
    }
}
