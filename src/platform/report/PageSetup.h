#pragma once

#include "platform/report/Units.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QSizeF>

namespace report {

enum class Orientation { Portrait, Landscape };

// Paper, orientation, margins and units of a report. Paper sizes and margins are always in
// millimetres; the usable area (the width of every band) is given in the report's units and
// follows the orientation.
class PageSetup {
public:
    // A4 portrait, margins of 10 mm, units in millimetres.
    PageSetup();

    void setPaperSize(QPageSize::PageSizeId id);
    // Paper of its own size, given upright (width less than height for a portrait sheet).
    void setCustomPaperSize(double widthMm, double heightMm);
    const QPageSize& paperSize() const { return paper_; }
    // Size of the sheet as it lies in the current orientation, in millimetres.
    QSizeF sheetSizeMm() const;

    Orientation orientation() const { return orientation_; }
    void setOrientation(Orientation orientation) { orientation_ = orientation; }

    // Left, top, right, bottom in millimetres.
    const QMarginsF& marginsMm() const { return margins_; }
    void setMarginsMm(double left, double top, double right, double bottom);

    Units units() const { return units_; }
    void setUnits(Units units) { units_ = units; }

    // Usable area inside the margins, in the report's units.
    double usableWidth() const;
    double usableHeight() const;

    // Length in the report's units from millimetres or screen pixels, and back.
    double fromMm(double mm) const { return fromMillimetres(mm, units_); }
    double toMm(double value) const { return toMillimetres(value, units_); }
    double fromPixels(double pixels) const { return convertLength(pixels, Units::Pixels, units_); }

    // Layout for a paint device: the whole sheet, no margins (the report places its own margins).
    QPageLayout deviceLayout() const;

private:
    QPageSize paper_;
    Orientation orientation_ = Orientation::Portrait;
    QMarginsF margins_{10, 10, 10, 10};
    Units units_ = Units::Millimetres;
};

}  // namespace report
