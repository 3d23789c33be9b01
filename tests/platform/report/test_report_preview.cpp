/*
 * Runs the print preview dialog and direct printing against reports built by the shared fixture.
 * The preview tests build a report, show or execute the dialog, and then read back its widget, its
 * printer's page layout or the PDF it wrote. Expected page counts for listings with rows come from
 * the rows per page measured on the same report, so no count is fixed here. Errors take two ways
 * out: a failed save goes to the application's handler, a failed painting is raised by exec().
 */
#include "ReportFixture.h"

#include "platform/report/ReportPreview.h"
#include "platform/ui/Application.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>

using namespace report;

namespace {

class ReportPreviewTest : public ReportFixture {};

TEST_F(ReportPreviewTest, OpensMaximisedFittedToThePageAndSavesAPdf) {
    addItems(130);
    auto q = items();
    Report r;
    buildListing(r);
    r.setTitle(QStringLiteral("Visualização"));
    r.setDataset(q.get());
    const int perPage = rowsPerPage(r);

    ReportPreview preview(r);
    preview.show();
    QApplication::processEvents();
    EXPECT_EQ(preview.windowTitle(), QStringLiteral("Visualização"));
    EXPECT_TRUE(preview.windowState() & Qt::WindowMaximized);
    // A whole page shows also where no window manager maximizes the window (a bare X server).
    const QRect area = preview.screen()->availableGeometry();
    EXPECT_GE(preview.height(), area.height() * 9 / 10);
    EXPECT_GE(preview.width(), area.width() * 9 / 10);
    EXPECT_EQ(preview.previewWidget()->zoomMode(), QPrintPreviewWidget::FitInView);
    // Rounds the division up so that a part-filled last page counts: with 40 rows to a page, (130
    // + 39) / 40 gives 4.
    EXPECT_EQ(preview.previewWidget()->pageCount(), (130 + perPage - 1) / perPage);
    EXPECT_EQ(preview.printer()->pageLayout().orientation(), QPageLayout::Portrait);
    EXPECT_EQ(preview.savePdfAction()->text(), QStringLiteral("Salvar PDF"));

    // Cancelling the file choice writes nothing; a name without suffix gets ".pdf".
    QStringList offered;
    // The list is still empty at the first trigger, so the dialog gets an empty name, which stands
    // for a cancelled choice; the second trigger takes the one name added below.
    preview.choosePdfFile = [&](QWidget*) { return offered.isEmpty() ? QString() : offered.takeFirst(); };
    preview.savePdfAction()->trigger();
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files).isEmpty());
    offered << dir.filePath(QStringLiteral("salvo"));
    preview.savePdfAction()->trigger();
    ASSERT_TRUE(QFile::exists(dir.filePath(QStringLiteral("salvo.pdf"))));
    const QStringList pages = pdf::pageTexts(dir.filePath(QStringLiteral("salvo.pdf")));
    EXPECT_EQ(pages.size(), preview.previewWidget()->pageCount());
    EXPECT_TRUE(pages.last().contains(QStringLiteral("Página: %1").arg(pages.size())));

    // Esc closes it, as it closes the other windows, wherever the focus is in it.
    preview.previewWidget()->setFocus();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers at once, so visibility can be checked right after it. Where no widget has
    // the focus, focusWidget() is null and the key goes to the dialog itself.
    QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : &preview, &esc);
    EXPECT_FALSE(preview.isVisible());
}

TEST_F(ReportPreviewTest, AFileThatCannotBeWrittenGoesToTheApplicationsErrorHandler) {
    addItems(3);
    auto q = items();
    Report r;
    buildListing(r);
    r.setDataset(q.get());
    ReportPreview preview(r);
    QStringList reported;
    ui::Application::instance().setExceptionHandler(
        [&](std::exception_ptr e) { reported << ui::exceptionMessage(e); });
    // The test does not create the folder sem-pasta, so the file cannot be opened for writing.
    preview.choosePdfFile = [&](QWidget*) { return dir.filePath(QStringLiteral("sem-pasta/relatorio.pdf")); };
    preview.savePdfAction()->trigger();
    // The handler refers to the local list, so it is removed before the assertion, which may leave
    // the test early.
    ui::Application::instance().setExceptionHandler({});
    ASSERT_EQ(reported.size(), 1);
    EXPECT_FALSE(reported.first().isEmpty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);  // no box of its own
}

TEST_F(ReportPreviewTest, ShowsTheReportsOrientation) {
    Report r;
    buildListing(r);
    r.page().setOrientation(Orientation::Landscape);
    ReportPreview preview(r);
    preview.show();
    QApplication::processEvents();
    EXPECT_EQ(preview.previewWidget()->pageCount(), 1);
    EXPECT_EQ(preview.printer()->pageLayout().orientation(), QPageLayout::Landscape);
}

TEST_F(ReportPreviewTest, AFailureWhilePaintingClosesThePreviewAndIsRaisedByExec) {
    Report r;
    buildListing(r);
    // This runs inside the event loop of exec(), and Qt does not carry exceptions through its
    // loop; the preview has to keep the error and raise it once the loop has ended.
    r.beforePrint = [](Report&) { throw ReportError(QStringLiteral("logotipo ilegível")); };
    ReportPreview preview(r);
    QTimer::singleShot(30000, &preview, &QDialog::reject);  // only so that a broken build cannot hang
    try {
        preview.exec();
        FAIL() << "no error";
    } catch (const ReportError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("logotipo ilegível"));
    }
    EXPECT_FALSE(preview.isVisible());
}

// Direct printing: the printer takes the report's paper and orientation, and the report places
// its own margins on the whole sheet.
TEST_F(ReportPreviewTest, PrintsOnAPrinterWithTheReportsPageLayout) {
    addItems(60);
    auto q = items();
    Report r;
    buildListing(r);
    r.setDataset(q.get());
    r.page().setOrientation(Orientation::Landscape);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfPath());
    // Orientation and margins start out unlike the report's, so the position checks below fail if
    // the printer's own settings survive.
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(30, 30, 30, 30), QPageLayout::Millimeter);

    const int pages = r.print(printer);
    const int perPage = rowsPerPage(r);
    EXPECT_EQ(pages, (60 + perPage - 1) / perPage);
    const pdf::Layout layout = pdf::layout(pdfPath());
    ASSERT_EQ(layout.pages.size(), pages);
    EXPECT_GT(layout.pages[0].width, layout.pages[0].height);
    const auto title = layout.find(QStringLiteral("Itens"));
    ASSERT_FALSE(title.isEmpty());
    // 10 mm are 28.35 points, so the title ends that far from the right edge; the printer's 30 mm
    // would put it about 57 points further in.
    EXPECT_NEAR(title[0].xMax, layout.pages[0].width - 10 * 72 / 25.4, 1.0);
    EXPECT_NEAR(title[0].yMin, 10 * 72 / 25.4 + 40 * 0.75, 3.0);
}

}  // namespace
