#pragma once

#include <QDialog>
#include <QString>

#include <exception>
#include <functional>
#include <memory>

class QAction;
class QPrinter;
class QPrintPreviewWidget;
class QToolBar;

namespace report {

class Report;

// Preview window of a report: opens maximised with the page fitted to the window; the user pages
// through, zooms, prints on a printer of his choice or saves a PDF ("Salvar PDF"). Building it
// shows nothing; exec() shows it modally.
class ReportPreview : public QDialog {
    Q_OBJECT
public:
    explicit ReportPreview(Report& report, QWidget* parent = nullptr);
    ~ReportPreview() override;

    QPrintPreviewWidget* previewWidget() const { return preview_; }
    QPrinter* printer() const { return printer_.get(); }
    QToolBar* toolBar() const { return toolBar_; }
    QAction* printAction() const { return printAction_; }
    QAction* savePdfAction() const { return savePdfAction_; }

    // Asks for the file that "Salvar PDF" writes; empty cancels. By default a save dialog
    // filtered to PDF files.
    std::function<QString(QWidget* parent)> choosePdfFile;

    // Writes the report to a PDF file (".pdf" is added when the name has no suffix).
    void savePdf(const QString& fileName);

    // Shows the window modally; a failure of the report while it was shown is raised afterwards.
    int exec() override;

    // What the report raised while the preview painted it, if anything.
    std::exception_ptr failure() const { return failure_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void paintRequested(QPrinter* printer);
    void savePdfClicked();
    void printClicked();

    Report& report_;
    std::unique_ptr<QPrinter> printer_;
    QPrintPreviewWidget* preview_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QAction* printAction_ = nullptr;
    QAction* savePdfAction_ = nullptr;
    std::exception_ptr failure_;
};

}  // namespace report
