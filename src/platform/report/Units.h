#pragma once

namespace report {

// Unit of the positions and sizes of a report's bands and items. Millimetres are physical; pixels
// are screen pixels of a designer at 96 dots per inch (a band 17 pixels high is 4.5 mm).
enum class Units { Millimetres, Pixels };

inline constexpr double kScreenPixelsPerInch = 96.0;
inline constexpr double kMillimetresPerInch = 25.4;
inline constexpr double kPointsPerInch = 72.0;

constexpr double pixelsToMillimetres(double pixels) {
    return pixels * kMillimetresPerInch / kScreenPixelsPerInch;
}
constexpr double millimetresToPixels(double mm) {
    return mm * kScreenPixelsPerInch / kMillimetresPerInch;
}

constexpr double toMillimetres(double value, Units units) {
    return units == Units::Millimetres ? value : pixelsToMillimetres(value);
}
constexpr double fromMillimetres(double mm, Units units) {
    return units == Units::Millimetres ? mm : millimetresToPixels(mm);
}
// Converts a length between two units.
constexpr double convertLength(double value, Units from, Units to) {
    return from == to ? value : fromMillimetres(toMillimetres(value, from), to);
}

}  // namespace report
