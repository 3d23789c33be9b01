/*
 * Checks the geometry of a report without printing it: the usable area of a page, the conversion
 * between pixels and millimetres, and the way bands place, find and remove their items. No PDF is
 * written and no database is opened, so these tests need neither poppler nor the fixture class
 * from the included header.
 */
#include "ReportFixture.h"

using namespace report;

namespace {

// Paper sizes are given as for portrait, before the orientation is applied; the expected sizes are
// in `units`.
struct UsableAreaCase {
    const char* name;
    Units units;
    Orientation orientation;
    double paperWidthMm, paperHeightMm;  // 0: A4
    double expectedWidth, expectedHeight;
};

class UsableArea : public ::testing::TestWithParam<UsableAreaCase> {};

TEST_P(UsableArea, FollowsPaperOrientationMarginsAndUnits) {
    const UsableAreaCase& c = GetParam();
    PageSetup page;
    page.setUnits(c.units);
    page.setOrientation(c.orientation);
    if (c.paperWidthMm > 0) page.setCustomPaperSize(c.paperWidthMm, c.paperHeightMm);
    // The first and third margins narrow the page and the second and fourth shorten it: 210 - 10 -
    // 12 = 188 and 297 - 6 - 20 = 271. Four different values make a mix-up show. Margins do not
    // turn with the paper: landscape A4 gives 297 - 22 = 275 by 210 - 26 = 184, and custom 100 x
    // 150 gives 128 by 74.
    page.setMarginsMm(10, 6, 12, 20);
    EXPECT_NEAR(page.usableWidth(), c.expectedWidth, 1e-3);
    EXPECT_NEAR(page.usableHeight(), c.expectedHeight, 1e-3);
}

// A4 is 210 x 297 mm; 96 screen pixels to 25.4 mm.
INSTANTIATE_TEST_SUITE_P(
    PageSetup, UsableArea,
    ::testing::Values(
        UsableAreaCase{"A4PortraitMm", Units::Millimetres, Orientation::Portrait, 0, 0, 188, 271},
        UsableAreaCase{"A4LandscapeMm", Units::Millimetres, Orientation::Landscape, 0, 0, 275, 184},
        UsableAreaCase{"A4PortraitPixels", Units::Pixels, Orientation::Portrait, 0, 0, 188 * 96 / 25.4,
                       271 * 96 / 25.4},
        UsableAreaCase{"A4LandscapePixels", Units::Pixels, Orientation::Landscape, 0, 0, 275 * 96 / 25.4,
                       184 * 96 / 25.4},
        UsableAreaCase{"CustomPortrait", Units::Millimetres, Orientation::Portrait, 200, 250, 178, 224},
        UsableAreaCase{"CustomLandscape", Units::Millimetres, Orientation::Landscape, 100, 150, 128, 74}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Units, ScreenPixelsConvertAtNinetySixPerInch) {
    EXPECT_DOUBLE_EQ(pixelsToMillimetres(96), 25.4);
    EXPECT_NEAR(pixelsToMillimetres(17), 4.4979, 1e-4);
    // There and back must give the same length, up to the last few bits of a double.
    EXPECT_DOUBLE_EQ(millimetresToPixels(pixelsToMillimetres(333)), 333);
    EXPECT_DOUBLE_EQ(convertLength(10, Units::Pixels, Units::Millimetres), pixelsToMillimetres(10));
    EXPECT_DOUBLE_EQ(convertLength(10, Units::Pixels, Units::Pixels), 10);
}

// Each test gets a new Report, so items added to a band in one test are not seen in another.
class BandItems : public ::testing::Test {
protected:
    Report report;
};

TEST_F(BandItems, AddToRightLeavesTenPixelsAfterTheRightmostEnabledItem) {
    report.page().setUnits(Units::Pixels);
    ReportBand& band = report.columnHeader();
    band.setHeight(20);

    auto& first = band.addToRight<ReportLabel>(120, QStringLiteral("A"));
    // An empty band starts at 0, and the new item takes the band's height, so setHeight() has to
    // come before it.
    EXPECT_DOUBLE_EQ(first.left(), 0);
    EXPECT_DOUBLE_EQ(first.height(), 20);

    // The rightmost edge counts, not the last item added.
    auto& wide = band.add<ReportLabel>(QStringLiteral("Wide"));
    wide.setGeometry(300, 0, 50, 20);
    auto& narrow = band.add<ReportLabel>(QStringLiteral("Narrow"));
    narrow.setGeometry(0, 0, 40, 20);
    // The wide label ends at 300 + 50 = 350, and the gap of 10 gives 360; counting from the narrow
    // one, added last, would give 50.
    EXPECT_DOUBLE_EQ(band.addToRight<ReportLabel>(10).left(), 360);

    // Disabled items are not counted; a band whose items are all disabled starts at 0.
    ReportBand& detail = report.detail();
    auto& off = detail.add<ReportDataText>(QStringLiteral("Off"));
    off.setGeometry(0, 0, 500, 17);
    off.setEnabled(false);
    EXPECT_DOUBLE_EQ(detail.addToRight<ReportDataText>(80).left(), 0);
    // The label added by the line above is enabled and ends at 80, so the next starts at 90, still
    // inside the disabled item's 0 to 500.
    EXPECT_DOUBLE_EQ(detail.addToRight<ReportDataText>(80).left(), 90);
}

TEST_F(BandItems, AddToRightConvertsTheGapToMillimetres) {
    ReportBand& band = report.pageHeader();
    band.addToRight<ReportLabel>(30);
    // The units are left at their default, millimetres. The gap stays ten screen pixels, about
    // 2.646 mm, so the second label starts near 32.646.
    EXPECT_NEAR(band.addToRight<ReportLabel>(30).left(), 30 + 10 * 25.4 / 96, 1e-9);
}

TEST_F(BandItems, ItemsAreFoundByNameAcrossBandsAndRemoved) {
    auto& logo = report.pageHeader().add<ReportImage>(QStringLiteral("QRImage1"));
    auto& page = report.pageFooter().add<ReportSystemData>(QStringLiteral("QRSysData2"));
    // The lookup ignores case. item() goes further and demands the type as well: asking for the
    // image as a label throws, while findItem() answers an unknown name with null.
    EXPECT_EQ(report.findItem(QStringLiteral("qrimage1")), &logo);
    EXPECT_EQ(&report.item<ReportSystemData>(QStringLiteral("QRSysData2")), &page);
    EXPECT_EQ(report.findItem(QStringLiteral("Missing")), nullptr);
    EXPECT_THROW(report.item<ReportLabel>(QStringLiteral("QRImage1")), ReportError);

    // The refused removal comes first because it must leave the item in place for the real one.
    EXPECT_FALSE(report.pageHeader().remove(page));  // on another band
    EXPECT_TRUE(report.pageFooter().remove(page));
    EXPECT_EQ(report.findItem(QStringLiteral("QRSysData2")), nullptr);
}

}  // namespace
