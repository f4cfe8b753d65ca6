#pragma once
// Images for the Draw tests: made in memory, written as PNG files, and the
// damaged files a user may drop on the page.

#include <FreeImage.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "ofImage.h"

// A greyscale image whose pixel (x, y) has grey(x, y).
inline ofImage greyImage(int w, int h, const std::function<int(int, int)>& grey) {
    ofImage image;
    image.allocate(w, h, OF_IMAGE_GRAYSCALE);
    unsigned char* data = image.getPixels().getData();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            data[std::size_t(y) * w + x] = (unsigned char)grey(x, y);
    image.update();
    return image;
}

inline ofImage uniformImage(int w, int h, int grey) {
    return greyImage(w, h, [grey](int, int) { return grey; });
}

// An RGB PNG file of the image's greys (pixel rows from the top).
inline void writePng(const std::filesystem::path& path, int w, int h,
                     const std::function<int(int, int)>& grey) {
    FIBITMAP* bitmap = FreeImage_Allocate(w, h, 24);
    for (int y = 0; y < h; ++y) {
        BYTE* line = FreeImage_GetScanLine(bitmap, h - 1 - y);
        for (int x = 0; x < w; ++x) {
            BYTE g = BYTE(grey(x, y));
            line[x * 3 + FI_RGBA_RED] = g;
            line[x * 3 + FI_RGBA_GREEN] = g;
            line[x * 3 + FI_RGBA_BLUE] = g;
        }
    }
    FreeImage_Save(FIF_PNG, bitmap, path.c_str(), 0);
    FreeImage_Unload(bitmap);
}

inline uint32_t pngCrc(const unsigned char* data, std::size_t n) {
    uint32_t crc = 0xffffffffu;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xffffffffu;
}

// A PNG signature and a valid header chunk declaring w x h RGB pixels, then
// one tiny data chunk and the end: the size is what the file claims.
inline void writeHugeHeaderPng(const std::filesystem::path& path, uint32_t w, uint32_t h) {
    std::string bytes = "\x89PNG\r\n\x1a\n";
    auto be32 = [](uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    auto chunk = [&](const std::string& type, const std::string& body) {
        std::string typed = type + body;
        bytes += be32(uint32_t(body.size())) + typed +
                 be32(pngCrc(reinterpret_cast<const unsigned char*>(typed.data()), typed.size()));
    };
    chunk("IHDR", be32(w) + be32(h) + std::string{8, 2, 0, 0, 0});
    chunk("IDAT", std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8));
    chunk("IEND", "");
    std::ofstream(path, std::ios::binary) << bytes;
}

// The damaged image files: (name, how it is made).
inline std::vector<std::pair<std::string, std::function<void(const std::filesystem::path&)>>>
badImageFiles() {
    return {
        {"truncated.png",
         [](const std::filesystem::path& p) {
             writePng(p, 64, 64, [](int x, int y) { return (x * 7 + y * 13) % 256; });
             std::filesystem::resize_file(p, std::filesystem::file_size(p) / 2);
         }},
        {"empty.png", [](const std::filesystem::path& p) { std::ofstream(p, std::ios::binary); }},
        {"text.png",
         [](const std::filesystem::path& p) { std::ofstream(p) << "not an image at all\n"; }},
        {"huge.png", [](const std::filesystem::path& p) { writeHugeHeaderPng(p, 100000, 100000); }},
    };
}
