#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace devservice {

// An 8-bit RGB image, row by row, three bytes per pixel.
struct RgbImage
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

// The image as a PNG file (no filtering, zlib-compressed).
std::string encodePng(const RgbImage& image);

} // namespace devservice
