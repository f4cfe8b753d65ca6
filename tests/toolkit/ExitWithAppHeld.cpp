// A program that returns from main with its application still held by the
// main loop, as one does that keeps its application in static storage (the
// benchmark programs). The application's handlers leave the toolkit's events
// as it goes at exit; the program must exit cleanly (0), or 77 when there is
// no display to open a window on.

#include <memory>
#include <string>
#include <vector>

#include "ofAppRunner.h"
#include "ofBaseApp.h"
#include "ofEvents.h"

namespace {

class HookedApp : public ofBaseApp {
  public:
    void setup() override {
        // Handlers too large to sit inside their std::function, as the
        // panels' are: each is an allocation of its own.
        for (int i = 0; i < 100; ++i) {
            std::string name = "a handler named at some length, number " + std::to_string(i);
            tokens_.push_back(
                ofEvents().mousePressed.add([name](ofMouseEventArgs&) { return name.empty(); }));
        }
    }
    ~HookedApp() override {
        for (int token : tokens_)
            ofEvents().mousePressed.remove(token);
    }

  private:
    std::vector<int> tokens_;
};

}  // namespace

int main() {
    ofGLWindowSettings settings;
    settings.setSize(64, 48);
    settings.visible = false;
    if (!ofCreateWindow(settings)) return 77;
    ofGetMainLoop()->setupApp(std::make_shared<HookedApp>());
    return 0;
}
