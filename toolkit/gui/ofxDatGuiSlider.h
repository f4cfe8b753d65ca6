#pragma once
// A slider: a value in a range, shown with a number of decimals (its
// precision, two unless set). A left press or drag on the track sets the
// value under the pointer. Every value the slider takes is first rounded to
// the precision, then clamped to the range; a result equal to the current
// value changes nothing and reports nothing. A changed value is reported as
// an ofxDatGuiSliderEvent unless the program set it without its event.

#include "ofxDatGuiComponent.h"

class ofxDatGuiSlider : public ofxDatGuiComponent {
  public:
    // A range given upside down is turned round; a value outside it is
    // clamped.
    ofxDatGuiSlider(const std::string& label, double min, double max, double value);
    ofxDatGuiSlider(const std::string& label, double min, double max)
        : ofxDatGuiSlider(label, min, max, (min + max) / 2) {}

    double getValue() const { return value_; }
    double getMin() const { return min_; }
    double getMax() const { return max_; }
    // The value as a share of the range, 0..1 (0 for an empty range).
    double getScale() const;
    // Not a number is ignored.
    void setValue(double value, bool dispatchEvent = true);

    int getPrecision() const { return precision_; }
    // 0..10 decimals; the current value is rounded to it without an event.
    void setPrecision(int precision);

    // The track, in window pixels: where presses set the value.
    ofRectangle getTrackBounds() const;

    void onMousePress(int x, int y) override;
    void onMouseDrag(int x, int y) override;
    void onMouseRelease(int x, int y, bool inside) override;
    void draw() const override;

  protected:
    int labelRoomRight() const override { return labelRoomLeftOfValue(); }

  private:
    double rounded(double value) const;
    void setFromPointer(int x);

    double min_;
    double max_;
    double value_;
    int precision_ = 2;
    bool dragging_ = false;  // the press fell on the track
};
