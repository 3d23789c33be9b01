#pragma once

#include "platform/ui/ListExport.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace db {
class DataSource;
}

namespace ui {

class GridBase;

// Where the user chose to export a list, and in which format.
struct ExportTarget {
    QString path;
    ExportFormat format = ExportFormat::Xlsx;
};

// The dialogs of the export command, which tests replace: the save dialog (no target when the user
// cancels), and the progress shown while a long export runs, made for one export.
struct ExportDialogs {
    std::function<std::optional<ExportTarget>(QWidget* parent, const QString& suggestedName)> askTarget;
    std::function<ExportProgress(QWidget* parent)> progress;
};

// The save dialog offering "Pasta de trabalho do Excel (*.xlsx)" and "CSV (*.csv)", and a
// progress dialog with the row count and "Cancela", shown once an export lasts.
ExportDialogs standardExportDialogs();

// Exports every row of the grid's list to a file the user picks, named after `title` unless the
// user names it otherwise. A cancelled dialog or progress ends it with no file written.
void exportGrid(GridBase& grid, QWidget* parent, const ExportDialogs& dialogs, const QString& title);

// The list grid of a window: the focused grid, else the first grid on `source` (any data source when
// null); null when there is none.
GridBase* listGrid(const QWidget* window, const db::DataSource* source = nullptr);

}  // namespace ui
