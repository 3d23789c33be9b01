/*
 * Builds an uncompressed 24-bit Windows bitmap in memory: one zero-filled buffer takes the two
 * headers, then the pixels that the callback supplies.
 */
#include "database/sqlite/Bitmap.h"

namespace kelmodb {

namespace {

// Low byte first, as the format wants: 0x0118 is stored as 18 01.
void put16(QByteArray& out, int offset, uint32_t v) {
    out[offset] = char(v & 0xff);
    out[offset + 1] = char((v >> 8) & 0xff);
}

void put32(QByteArray& out, int offset, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[offset + i] = char((v >> (8 * i)) & 0xff);
}

}  // namespace

QByteArray windowsBitmap(int width, int height, const std::function<uint32_t(int x, int y)>& pixel) {
    // Rows are padded to a multiple of four bytes: width 5 gives 15, stored as 16.
    const int rowBytes = (width * 3 + 3) & ~3;
    const int imageBytes = rowBytes * height;
    const int headerBytes = 14 + 40;
    // Fields not written below, such as the compression, and the row padding stay zero.
    QByteArray out(headerBytes + imageBytes, '\0');
    out[0] = 'B';
    out[1] = 'M';
    put32(out, 2, uint32_t(out.size()));
    put32(out, 10, uint32_t(headerBytes));
    put32(out, 14, 40);
    put32(out, 18, uint32_t(width));
    put32(out, 22, uint32_t(height));
    put16(out, 26, 1);   // planes
    put16(out, 28, 24);  // bits per pixel
    put32(out, 34, uint32_t(imageBytes));
    put32(out, 38, 2835);  // 72 dots per inch
    put32(out, 42, 2835);
    for (int y = 0; y < height; ++y) {
        const int row = headerBytes + (height - 1 - y) * rowBytes;
        for (int x = 0; x < width; ++x) {
            const uint32_t rgb = pixel(x, y);
            // Blue comes first, then green and red.
            out[row + 3 * x] = char(rgb & 0xff);
            out[row + 3 * x + 1] = char((rgb >> 8) & 0xff);
            out[row + 3 * x + 2] = char((rgb >> 16) & 0xff);
        }
    }
    return out;
}

}  // namespace kelmodb
