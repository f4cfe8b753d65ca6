// The program with one module kind more, "aborting", whose page ends the
// program (std::abort) when it loads page data: a set holding one stands for
// a set that crashes the program as it loads. Built for the tests only; the
// program's own entry is compiled in under another name.

#include <cstdlib>
#include <memory>

#include "RecordingModule.h"
#include "ofApp.h"

int orvaneProgramMain(int argc, char** argv);

namespace {

class AbortingModule : public RecordingModule {
  public:
    AbortingModule() : RecordingModule("aborting", 1, true, false, false) {}
    bool loadJson(const ofJson&) override { std::abort(); }
};

}  // namespace

int main(int argc, char** argv) {
    ofApp::moduleKinds.push_back(
        {"aborting", "Aborting",
         [](int) -> std::unique_ptr<ModuleInterface> { return std::make_unique<AbortingModule>(); },
         50});
    return orvaneProgramMain(argc, argv);
}
