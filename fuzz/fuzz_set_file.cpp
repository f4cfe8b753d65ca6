// libFuzzer target: set files loaded into an application in a hidden window
// (run it under an X server; the README says how).

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "FuzzEntries.h"
#include "FuzzWindow.h"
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
    openFuzzWindow("fuzz_set_file");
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
