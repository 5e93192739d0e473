/*
 * Encodes an RGB image as a PNG in memory: the rows are joined into one buffer, compressed with
 * zlib and wrapped in three chunks. The pixel buffer must hold at least width * height * 3 bytes,
 * which is not checked here.
 */
#include "PngEncoder.h"

#include <stdexcept>
#include <zlib.h>

namespace devservice {

namespace {
// Most significant byte first, as PNG requires: 258 becomes 00 00 01 02.
void putBE32(std::string& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

// The length counts the data alone, but the checksum covers the type as well: for the 13-byte
// header, 17 bytes are summed.
void appendChunk(std::string& out, const char* type, const std::string& data)
{
    putBE32(out, static_cast<std::uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    const uLong crc =
        crc32(0L, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
    putBE32(out, static_cast<std::uint32_t>(crc));
}
} // namespace

std::string encodePng(const RgbImage& image)
{
    // An image 2 pixels wide has a stride of 6 and takes 7 bytes a row in raw, with the filter
    // byte.
    const std::size_t stride = static_cast<std::size_t>(image.width) * 3;
    std::string raw;
    raw.reserve((stride + 1) * static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        raw += '\0'; // filter type: none
        raw.append(reinterpret_cast<const char*>(image.pixels.data()) + y * stride, stride);
    }
    // Starts as the worst-case size; compress2 replaces it with the real one, hence the resize
    // below.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()), 6) != Z_OK)
        throw std::runtime_error("PNG compression failed");
    packed.resize(packedSize);

    std::string header;
    putBE32(header, static_cast<std::uint32_t>(image.width));
    putBE32(header, static_cast<std::uint32_t>(image.height));
    header += '\x08';               // bit depth
    header += '\x02';               // colour type: RGB
    header += std::string(3, '\0'); // compression, filter, interlace

    std::string png = "\x89PNG\r\n\x1a\n";
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", packed);
    appendChunk(png, "IEND", {});
    return png;
}

} // namespace devservice
