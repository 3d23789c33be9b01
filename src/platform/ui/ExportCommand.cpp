/*
 * Exports the rows of a list grid to an .xlsx or .csv file and finds the grid to export in a
 * window. exportGrid gets its dialogs as callbacks, and standardExportDialogs supplies the Qt
 * ones. The target is asked for first, so a cancelled save dialog ends the command before rows are
 * gathered or a progress dialog is made. The progress callback returns false once the user has
 * cancelled.
 */
#include "platform/ui/ExportCommand.h"

#include "platform/ui/GridBase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QProgressDialog>
#include <QStandardPaths>

#include <memory>

namespace ui {

namespace {

const QString kXlsxFilter = QStringLiteral("Pasta de trabalho do Excel (*.xlsx)");
// targetFor compares the filter handed back by the dialog with this text, so the dialog's filter
// list must be built from these same constants.
const QString kCsvFilter = QStringLiteral("CSV (*.csv)");
// The progress dialog shows once an export has lasted this long, and is updated at most this often.
constexpr int kProgressShownAfterMs = 500;
constexpr int kProgressUpdateMs = 100;

// A window's title as a file name: characters that file systems refuse become blanks.
QString fileNameFor(const QString& title) {
    QString name = title;
    for (QChar& c : name)
        if (c.unicode() < 32 || QStringLiteral("\\/:*?\"<>|").contains(c)) c = QLatin1Char(' ');
    // Trims and collapses the blanks: "Vendas: 01/02" becomes "Vendas 01 02". A title with nothing
    // left falls back to a fixed name.
    name = name.simplified();
    return name.isEmpty() ? QStringLiteral("Lista") : name;
}

// The extension typed decides the format; without one, the filter chosen decides and its extension
// is added.
ExportTarget targetFor(QString path, const QString& filter) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    ExportTarget target;
    // "dados.CSV" keeps its path and is Csv whatever the filter; "lista.v2" under the CSV filter
    // has no known suffix and becomes "lista.v2.csv".
    if (suffix == QLatin1String("csv") || suffix == QLatin1String("xlsx")) {
        target.format = suffix == QLatin1String("csv") ? ExportFormat::Csv : ExportFormat::Xlsx;
    } else {
        target.format = filter == kCsvFilter ? ExportFormat::Csv : ExportFormat::Xlsx;
        path += target.format == ExportFormat::Csv ? QStringLiteral(".csv") : QStringLiteral(".xlsx");
    }
    target.path = path;
    return target;
}

std::optional<ExportTarget> askExportTarget(QWidget* parent, const QString& suggestedName) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Goes in as the filter first selected and comes back as the one the user chose.
    QString filter = kXlsxFilter;
    const QString path = QFileDialog::getSaveFileName(
        parent, QStringLiteral("Exportar"), QDir(folder).filePath(suggestedName + QStringLiteral(".xlsx")),
        kXlsxFilter + QStringLiteral(";;") + kCsvFilter, &filter);
    if (path.isEmpty()) return std::nullopt;
    return targetFor(path, filter);
}

QString progressText(int written, int count) {
    const QLocale portuguese(QLocale::Portuguese, QLocale::Brazil);
    // A negative count means the total is unknown. Numbers are grouped the Brazilian way, 12345 as
    // 12.345.
    if (count < 0) return QStringLiteral("Exportando %1 linhas...").arg(portuguese.toString(written));
    return QStringLiteral("Exportando %1 de %2 linhas...")
        .arg(portuguese.toString(written), portuguese.toString(count));
}

ExportProgress progressDialog(QWidget* parent) {
    // Shared with the returned callback, which has to be copyable; the dialog lives until the last
    // copy of the callback is gone.
    auto dialog = std::make_shared<QProgressDialog>(parent);
    dialog->setObjectName(QStringLiteral("ExportProgress"));
    dialog->setWindowTitle(QStringLiteral("Exportar"));
    dialog->setLabelText(progressText(0, -1));
    dialog->setCancelButtonText(QStringLiteral("Cancela"));
    dialog->setWindowModality(Qt::WindowModal);
    // With the defaults the dialog would reset and hide itself on reaching its maximum.
    dialog->setAutoReset(false);
    dialog->setAutoClose(false);
    dialog->setRange(0, 0);
    dialog->setMinimumDuration(kProgressShownAfterMs);
    auto updated = std::make_shared<QElapsedTimer>();  // not started: the first report updates
    return [dialog, updated](int written, int count) {
        // Reports that come too soon skip the redraw but still pass on a cancellation.
        if (updated->isValid() && updated->elapsed() < kProgressUpdateMs) return !dialog->wasCanceled();
        updated->start();
        dialog->setLabelText(progressText(written, count));
        if (count >= 0 && dialog->maximum() != count) dialog->setRange(0, count);
        dialog->setValue(count >= 0 ? written : 0);
        // Lets a click on the cancel button arrive before the flag is read below.
        QCoreApplication::processEvents();
        return !dialog->wasCanceled();
    };
}

}  // namespace

ExportDialogs standardExportDialogs() {
    return ExportDialogs{askExportTarget, progressDialog};
}

void exportGrid(GridBase& grid, QWidget* parent, const ExportDialogs& dialogs, const QString& title) {
    if (!dialogs.askTarget) return;
    const std::optional<ExportTarget> target = dialogs.askTarget(parent, fileNameFor(title));
    if (!target) return;
    GridRows rows(grid, GridRows::Which::All);
    const ExportProgress progress = dialogs.progress ? dialogs.progress(parent) : ExportProgress();
    exportList(rows, target->path, target->format, progress);
}

GridBase* listGrid(const QWidget* window, const db::DataSource* source) {
    GridBase* first = nullptr;
    for (GridBase* grid : window->findChildren<GridBase*>()) {
        // Without a source, a grid qualifies by having any data source. A focused grid on another
        // source is passed over.
        if (source ? grid->dataSource() != source : !grid->dataSource()) continue;
        if (grid->hasFocus()) return grid;
        if (!first) first = grid;
    }
    return first;
}

}  // namespace ui
