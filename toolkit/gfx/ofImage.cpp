/*
 * Loads image files through FreeImage into top-down RGB, RGBA or grey pixels, and refuses any file
 * whose size exceeds the caller's pixel bound. It also keeps ofImage's texture in step with its
 * pixels lazily. Each method that changes the pixels only marks the texture stale, and getTexture
 * uploads again on its next call. load clears first, so a failed load leaves an empty image.
 */
#include "ofImage.h"

#include <FreeImage.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "ofFileUtils.h"
#include "ofLog.h"

namespace {

// The size the file's header declares, read without decoding its pixels,
// must be one that can be held: a damaged or hostile header must not make
// the decoder reserve gigabytes. Formats that cannot be read header-only
// are decoded as they are.
bool sizeFits(uint64_t w, uint64_t h, uint64_t pixelBound, const std::string& path) {
    // The product is reached only when both sides are at most maxSide. Example: a 10000 x 8000
    // header passes the side test, but its 80,000,000 pixels exceed the default bound of
    // 67,108,864.
    if (w > uint64_t(ofImage::maxSide) || h > uint64_t(ofImage::maxSide) || w * h > pixelBound) {
        ofLogError("ofImage") << "refused image " << path << ": it declares " << w << " x " << h
                              << " pixels (at most " << ofImage::maxSide << " on a side and "
                              << pixelBound << " in all)";
        return false;
    }
    return true;
}

bool declaredSizeFits(FREE_IMAGE_FORMAT format, const std::string& path, uint64_t pixelBound) {
    if (!FreeImage_FIFSupportsNoPixels(format)) return true;
    FIBITMAP* header = FreeImage_Load(format, path.c_str(), FIF_LOAD_NOPIXELS);
    // A header that fails to load refuses the file instead of falling through to a full decode.
    if (!header) return false;
    const uint64_t w = FreeImage_GetWidth(header), h = FreeImage_GetHeight(header);
    FreeImage_Unload(header);
    return sizeFits(w, h, pixelBound, path);
}

// FreeImage keeps rows bottom-up and colours as BGR(A) on little-endian
// machines; pixels here are top-down RGB(A).
bool decode(const std::string& path, ofPixels& out, uint64_t pixelBound) {
    FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path.c_str(), 0);
    // The file's content decides the format; the extension is used only when the content is not
    // recognised.
    if (format == FIF_UNKNOWN) format = FreeImage_GetFIFFromFilename(path.c_str());
    if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format)) return false;
    if (!declaredSizeFits(format, path, pixelBound)) return false;
    FIBITMAP* bitmap = FreeImage_Load(format, path.c_str(), 0);
    if (!bitmap) return false;
    // A format read whole is held to the bound once decoded.
    if (!sizeFits(FreeImage_GetWidth(bitmap), FreeImage_GetHeight(bitmap), pixelBound, path)) {
        FreeImage_Unload(bitmap);
        return false;
    }
    // Only 8-bit greyscale stays at one channel; other images become 32 bits when transparent or
    // already 32-bit, and 24 bits otherwise.
    bool grey = FreeImage_GetColorType(bitmap) == FIC_MINISBLACK && FreeImage_GetBPP(bitmap) == 8;
    bool alpha = FreeImage_IsTransparent(bitmap) || FreeImage_GetBPP(bitmap) == 32;
    FIBITMAP* converted = grey    ? FreeImage_ConvertTo8Bits(bitmap)
                          : alpha ? FreeImage_ConvertTo32Bits(bitmap)
                                  : FreeImage_ConvertTo24Bits(bitmap);
    FreeImage_Unload(bitmap);
    if (!converted) return false;
    int w = int(FreeImage_GetWidth(converted)), h = int(FreeImage_GetHeight(converted));
    int channels = grey ? 1 : alpha ? 4 : 3;
    out.allocate(w, h, channels);
    for (int y = 0; y < h; ++y) {
        const BYTE* src = FreeImage_GetScanLine(converted, h - 1 - y);
        // Each source row is fetched through its own pointer because FreeImage pads scan lines,
        // while the output rows are packed at w * channels bytes.
        unsigned char* dst = out.getData() + std::size_t(y) * w * channels;
        for (int x = 0; x < w; ++x) {
            if (channels == 1) {
                dst[x] = src[x];
            } else {
                // The FI_RGBA offsets pick each channel by its byte position in FreeImage's order,
                // so the output comes out as R, G, B, A.
                dst[x * channels + 0] = src[x * channels + FI_RGBA_RED];
                dst[x * channels + 1] = src[x * channels + FI_RGBA_GREEN];
                dst[x * channels + 2] = src[x * channels + FI_RGBA_BLUE];
                if (channels == 4) dst[x * 4 + 3] = src[x * 4 + FI_RGBA_ALPHA];
            }
        }
    }
    FreeImage_Unload(converted);
    return out.isAllocated();
}

}  // namespace

ofImage& ofImage::operator=(const ofImage& other) {
    if (this != &other) {
        // The copy takes only the pixels; this image drops its own texture and builds a new one
        // from the copied pixels on the next draw.
        pixels_ = other.pixels_;
        texture_.clear();
        textureStale_ = true;
    }
    return *this;
}

bool ofImage::load(const std::string& path, long long pixelBound) {
    // Clearing first means that every failure path below leaves the image empty.
    clear();
    std::string full = ofToDataPath(path);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(full, ec)) {
        ofLogError("ofImage") << "couldn't load image from " << full << ": file doesn't exist";
        return false;
    }
    // A negative bound becomes 0, which refuses every non-empty image, and a bound above maxPixels
    // is cut to maxPixels.
    const uint64_t bound = uint64_t(std::clamp(pixelBound, 0LL, maxPixels));
    if (!decode(full, pixels_, bound)) {
        pixels_.clear();
        ofLogError("ofImage") << "couldn't load image from " << full << ": not a readable image";
        return false;
    }
    return true;
}

void ofImage::allocate(int width, int height, ofImageType type) {
    pixels_.allocate(width, height, type);
    textureStale_ = true;
}

void ofImage::clear() {
    pixels_.clear();
    texture_.clear();
    textureStale_ = true;
}

void ofImage::setFromPixels(const ofPixels& pixels) {
    pixels_ = pixels;
    textureStale_ = true;
}

void ofImage::resize(int width, int height) {
    pixels_.resize(width, height);
    textureStale_ = true;
}

void ofImage::setImageType(ofImageType type) {
    pixels_.setImageType(type);
    textureStale_ = true;
}

void ofImage::setColor(const ofColor& color) {
    pixels_.setColor(color);
    textureStale_ = true;
}

const ofTexture& ofImage::getTexture() const {
    // The upload happens on the first call after any change and needs a current GL context at that
    // time; mutable lets the const draw do it.
    if (textureStale_) {
        texture_.loadData(pixels_);
        textureStale_ = false;
    }
    return texture_;
}

void ofImage::draw(float x, float y, float w, float h) const {
    if (!isAllocated()) return;
    getTexture().draw(x, y, w, h);
}
