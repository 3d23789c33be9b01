#pragma once

#include <QByteArray>

#include <cstdint>
#include <functional>

namespace kelmodb {

// A Windows bitmap file (BITMAPINFOHEADER, 24 bits per pixel, bottom-up rows) of the given size;
// `pixel` gives 0xRRGGBB for each point, (0, 0) being the top left corner.
QByteArray windowsBitmap(int width, int height, const std::function<uint32_t(int x, int y)>& pixel);

}  // namespace kelmodb
