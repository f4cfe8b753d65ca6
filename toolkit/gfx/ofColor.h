/*
 * ofColor stores 8-bit channels and clamps every int passed to its constructors into 0..255.
 * ofFloatColor stores floats and passes them through unchanged. Converting divides each channel by
 * 255, either through the implicit constructor or through toFloat.
 */
#pragma once
// Colours: 8-bit components (ofColor) and their float form (ofFloatColor, 0..1).

#include <algorithm>

struct ofFloatColor;

struct ofColor {
    unsigned char r = 255;
    unsigned char g = 255;
    unsigned char b = 255;
    unsigned char a = 255;

    constexpr ofColor() = default;
    // Grey levels.
    constexpr ofColor(int grey, int alpha = 255)
        : r(clamp(grey)), g(clamp(grey)), b(clamp(grey)), a(clamp(alpha)) {}
    constexpr ofColor(int red, int green, int blue, int alpha = 255)
        : r(clamp(red)), g(clamp(green)), b(clamp(blue)), a(clamp(alpha)) {}
    constexpr ofColor(const ofColor& c, int alpha) : r(c.r), g(c.g), b(c.b), a(clamp(alpha)) {}

    void set(int red, int green, int blue, int alpha = 255) {
        *this = ofColor(red, green, blue, alpha);
    }
    ofFloatColor toFloat() const;

    constexpr bool operator==(const ofColor&) const = default;

    static const ofColor white, black;

  private:
    // Out-of-range values saturate: ofColor(300, -5, 128) stores 255, 0, 128.
    static constexpr unsigned char clamp(int v) {
        return (unsigned char)(v < 0 ? 0 : v > 255 ? 255 : v);
    }
};

inline constexpr ofColor ofColor::white{255, 255, 255, 255};
inline constexpr ofColor ofColor::black{0, 0, 0, 255};

struct ofFloatColor {
    float r = 1;
    float g = 1;
    float b = 1;
    float a = 1;

    constexpr ofFloatColor() = default;
    constexpr ofFloatColor(float red, float green, float blue, float alpha = 1)
        : r(red), g(green), b(blue), a(alpha) {}
    // This constructor is not explicit, so an ofColor is accepted wherever an ofFloatColor is
    // expected. A channel of 128 becomes about 0.502.
    ofFloatColor(const ofColor& c)
        : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(c.a / 255.0f) {}

    constexpr bool operator==(const ofFloatColor&) const = default;
};

inline ofFloatColor ofColor::toFloat() const {
    return ofFloatColor(*this);
}
