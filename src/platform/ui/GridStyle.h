#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

namespace ui {

// Look of one part of a grid view. An invalid colour or an absent font leaves the part as the
// widget style draws it.
struct GridStyle {
    QColor color;      // background
    QColor textColor;  // font colour
    std::optional<QFont> font;

    bool isEmpty() const { return !color.isValid() && !textColor.isValid() && !font; }
};

// A named set of styles for the parts of a grid view, shared by the views that use it.
struct GridStyleSheet {
    QString caption;
    GridStyle content;      // data cells
    GridStyle contentEven;  // data cells of rows 2, 4, 6 ... (rows count from 1)
    GridStyle contentOdd;   // data cells of rows 1, 3, 5 ...
    GridStyle inactive;     // the selected row while the view has no focus
    GridStyle selection;    // the selected row while the view has the focus
    GridStyle footer;
    GridStyle group;
    GridStyle groupByBox;
    GridStyle header;
    GridStyle indicator;
    GridStyle preview;
    GridStyle bandHeader;

    // Style of the data cells of a row (0-based) that is not selected: content, then the even or
    // odd rows' style over it.
    GridStyle contentFor(int row) const;
};

// `over` laid over `base`: each part of `over` that is set wins.
GridStyle mergeStyles(const GridStyle& base, const GridStyle& over);

}  // namespace ui
