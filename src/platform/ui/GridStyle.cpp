/*
 * Lays grid styles over one another field by field; a 0-based row 0 is the first row and so takes
 * contentOdd.
 */
#include "platform/ui/GridStyle.h"

namespace ui {

GridStyle mergeStyles(const GridStyle& base, const GridStyle& over) {
    GridStyle s = base;
    if (over.color.isValid()) s.color = over.color;
    if (over.textColor.isValid()) s.textColor = over.textColor;
    if (over.font) s.font = over.font;
    return s;
}

GridStyle GridStyleSheet::contentFor(int row) const {
    return mergeStyles(content, row % 2 == 0 ? contentOdd : contentEven);
}

}  // namespace ui
