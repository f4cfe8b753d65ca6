#pragma once
// Calls back as a gesture of the user's starts (a mouse button pressed, the
// wheel turned, a key pressed other than the modifiers), before any panel
// made after it sees the event: the undo history takes the state a gesture
// may change while it is still as it was. Main thread; it listens to the
// toolkit's event hub and never consumes an event.

#include <functional>

class GestureStart {
  public:
    explicit GestureStart(std::function<void()> started);
    ~GestureStart();
    GestureStart(const GestureStart&) = delete;
    GestureStart& operator=(const GestureStart&) = delete;

  private:
    std::function<void()> started_;
    int mouseToken_ = 0;
    int scrollToken_ = 0;
    int keyToken_ = 0;
};
