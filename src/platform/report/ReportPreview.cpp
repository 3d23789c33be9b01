/*
 * Shows a report by letting it print itself on the window's printer whenever the preview widget
 * asks for pages, so that screen, paper and PDF all go through the report's own output methods.
 * The printer is set up first, then the preview widget that draws on it, then the tool bar whose
 * actions drive both. An exception raised while painting is stored, closes the window and leaves
 * through exec(), so the window has to be run with exec() for its caller to learn of the failure.
 */
#include "platform/report/ReportPreview.h"

#include "platform/report/Report.h"
#include "platform/ui/Application.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>

namespace report {

ReportPreview::ReportPreview(Report& report, QWidget* parent)
    : QDialog(parent), report_(report), printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(report.title().isEmpty() ? QStringLiteral("Visualização") : report.title());
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);

    printer_->setFullPage(true);
    // The printer has the report's paper and orientation before the preview widget is built on it.
    // The same printer later serves the print dialog.
    printer_->setPageLayout(report.page().deviceLayout());
    printer_->setDocName(report.title());

    preview_ = new QPrintPreviewWidget(printer_.get(), this);
    preview_->setObjectName(QStringLiteral("Preview"));
    preview_->setZoomMode(QPrintPreviewWidget::FitInView);
    connect(preview_, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* p) { paintRequested(p); });

    toolBar_ = new QToolBar(this);
    toolBar_->setObjectName(QStringLiteral("PreviewToolBar"));
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Gives each action an object name that does not depend on its visible caption, so code can
    // find it by that name. The action is returned because two of them are kept in members.
    auto add = [this](const QString& name, const QString& text, auto slot) {
        QAction* action = toolBar_->addAction(text);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    add(QStringLiteral("FitPage"), QStringLiteral("Página inteira"), [this] { preview_->fitInView(); });
    add(QStringLiteral("FitWidth"), QStringLiteral("Largura da página"), [this] { preview_->fitToWidth(); });
    add(QStringLiteral("ZoomIn"), QStringLiteral("Aumentar"), [this] { preview_->zoomIn(); });
    add(QStringLiteral("ZoomOut"), QStringLiteral("Diminuir"), [this] { preview_->zoomOut(); });
    toolBar_->addSeparator();
    add(QStringLiteral("FirstPage"), QStringLiteral("Primeira"), [this] { preview_->setCurrentPage(1); });
    // Pages count from 1. The preview widget ignores a page number outside its range, so stepping
    // back from the first page or on from the last does nothing.
    add(QStringLiteral("PreviousPage"), QStringLiteral("Anterior"),
        [this] { preview_->setCurrentPage(preview_->currentPage() - 1); });
    add(QStringLiteral("NextPage"), QStringLiteral("Próxima"),
        [this] { preview_->setCurrentPage(preview_->currentPage() + 1); });
    add(QStringLiteral("LastPage"), QStringLiteral("Última"),
        [this] { preview_->setCurrentPage(preview_->pageCount()); });
    toolBar_->addSeparator();
    printAction_ = add(QStringLiteral("Print"), QStringLiteral("Imprimir"), [this] { printClicked(); });
    savePdfAction_ =
        add(QStringLiteral("SavePdf"), QStringLiteral("Salvar PDF"), [this] { savePdfClicked(); });
    toolBar_->addSeparator();
    add(QStringLiteral("Close"), QStringLiteral("Fechar"), [this] { reject(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar_);
    layout->addWidget(preview_, 1);

    // A replaceable function, so that a caller can supply a file name without a dialog. It takes
    // the parent as an argument and reads the title when it runs, so a title changed after
    // construction is still used.
    choosePdfFile = [this](QWidget* parentWidget) {
        QFileDialog dialog(parentWidget, QStringLiteral("Salvar PDF"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilters(
            {QStringLiteral("Arquivos PDF (*.pdf)"), QStringLiteral("Todos os arquivos (*)")});
        dialog.setDefaultSuffix(QStringLiteral("pdf"));
        const QString base = report_.title().isEmpty() ? QStringLiteral("relatorio") : report_.title();
        dialog.selectFile(base + QStringLiteral(".pdf"));
        // An empty result stands for a cancelled dialog, and savePdfClicked() then writes nothing.
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                   ? dialog.selectedFiles().first()
                   : QString();
    };

    // Maximized where a window manager does it; where none does (a bare X server), the window still
    // takes the screen's working area, which shows a whole page.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    setWindowState(windowState() | Qt::WindowMaximized);
}

void ReportPreview::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Takes the keyboard at once (Esc closes it), also where no window manager activates it.
    activateWindow();
    raise();
}

// Defined here, where QPrinter is a complete type; the header only declares it, and the unique_ptr
// needs the full type to delete it.
ReportPreview::~ReportPreview() = default;

void ReportPreview::paintRequested(QPrinter* printer) {
    // Qt calls this; nothing may unwind through it. The failure is kept and raised by exec().
    if (failure_) return;
    try {
        report_.print(*printer);
    } catch (...) {
        // Keeps the first failure: once it is set, later paint requests return before they run the
        // report again.
        failure_ = std::current_exception();
        // Queued, because this code runs inside the preview widget's own painting; the dialog
        // closes only after control is back in the event loop.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
    }
}

void ReportPreview::savePdf(const QString& fileName) {
    QString name = fileName;
    // Only a name without any suffix is extended: "sales" becomes "sales.pdf", while "sales.txt"
    // stays as it is.
    if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".pdf");
    report_.printToPdf(name);
}

// The tool bar's actions are the user's: a failure goes to the application's exception handler,
// as in every other window, and the preview stays open.
void ReportPreview::savePdfClicked() {
    const QString fileName = choosePdfFile ? choosePdfFile(this) : QString();
    if (fileName.isEmpty()) return;
    ui::Application::instance().guard([&] { savePdf(fileName); });
}

void ReportPreview::printClicked() {
    // The dialog works on the window's own printer, so what the user chooses there stays set on it
    // for later use. Nothing is printed unless the dialog is accepted.
    QPrintDialog dialog(printer_.get(), this);
    if (dialog.exec() != QDialog::Accepted) return;
    ui::Application::instance().guard([this] { report_.print(*printer_); });
}

int ReportPreview::exec() {
    const int result = QDialog::exec();
    if (failure_) {
        // The member is cleared before the rethrow, since nothing after the throw would run. A
        // failure left in it would make paintRequested() skip painting the next time the window is
        // shown.
        std::exception_ptr failure = failure_;
        failure_ = nullptr;
        std::rethrow_exception(failure);
    }
    return result;
}

}  // namespace report
