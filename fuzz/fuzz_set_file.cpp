// libFuzzer target: set files loaded into an application in a hidden window
// (run it under an X server; the README says how).

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "FuzzEntries.h"
#include "ofApp.h"
#include "ofAppRunner.h"
#include "ofSystemUtils.h"

namespace {

// Never destroyed: at exit the window and its events may be gone already.
std::shared_ptr<ofApp>* kept = nullptr;
ofApp* app = nullptr;
std::filesystem::path file;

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
        std::fprintf(stderr, "fuzz_set_file: no window (is DISPLAY set?)\n");
        std::exit(1);
    }
    auto owned = std::make_shared<ofApp>();
    app = owned.get();
    kept = new std::shared_ptr<ofApp>(owned);
    ofGetMainLoop()->setupApp(owned);
    app->keyReleased('x');  // past the opening animation
    file = std::filesystem::temp_directory_path() /
           ("orvane-fuzz-set-" + std::to_string(getpid())) / "input.vrk";
    std::filesystem::create_directories(file.parent_path());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzSetFile(*app, file, data, size);
    return 0;
}
