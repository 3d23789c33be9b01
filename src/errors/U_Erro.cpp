/*
 * Turns an exception into what the user sees. Translate sends a message containing CTB_ONLINE down
 * the accounting path, which writes the inconsistencies, shows them in their viewer and clears
 * them again. Other messages go to the dialog: the database is asked for a readable text, the raw
 * one is kept in sMensagemTecnica, and both can be copied to the clipboard from the popup menu.
 */
#include "errors/U_Erro.h"

#include "errors/U_ProcessarContabilizacaoInconsistencia.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"

#include <QApplication>
#include <QClipboard>
#include <QPainter>

namespace errors {

TF_Erro* F_Erro = nullptr;

namespace {

// The dialog's background: a white card with a navy title band and frame.
QPixmap backgroundArt(QSize size) {
    QPixmap art(size);
    art.fill(Qt::white);
    QPainter p(&art);
    p.setPen(QPen(QColor(0, 0, 128), 2));
    // The two-pixel pen is centred on the rectangle's edge, so the rectangle is inset by one pixel
    // to keep the whole stroke inside the pixmap.
    p.drawRect(QRect(QPoint(1, 1), size - QSize(2, 2)));
    // A beige strip 150 pixels wide on the left, holding the name. The dialog's own controls start
    // to the right of it: Memo1 at 159, Image2 at 164.
    p.fillRect(QRect(0, 0, 150, size.height()), QColor(0xDE, 0xDE, 0xBC));
    p.setPen(QColor(0, 0, 128));
    QFont f(QStringLiteral("MS Sans Serif"), 14);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(10, 10, 130, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Kelmo"));
    return art;
}

QPixmap warningIcon() {
    QPixmap icon(53, 57);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0xE0, 0x30, 0x30));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRect(2, 4, 49, 49));
    p.setPen(Qt::white);
    QFont f(QStringLiteral("Arial"), 26);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(2, 4, 49, 49), Qt::AlignCenter, QStringLiteral("!"));
    return icon;
}

// The query lives for this one call. An exception from execSQL passes to the caller, and
// accountingPath relies on that.
void runBlock(const QString& statement) {
    db::Query q(db::kDataBase);
    q.sql().setText(statement);
    q.execSQL();
}

// The inconsistencies just written, in their viewer, when there are any.
void showInconsistencies() {
    // The viewer's FormCreate opens the query as well, so it is closed first to have the select
    // run now, on the rows just written. showModal returns after the user closes the viewer, which
    // keeps the rows in place for as long as they are being read or printed.
    const auto viewer = ui::Form::create<TF_ProcessarContabilizacaoInconsistencia>();
    ui::Application::instance().adopt(viewer.get());
    viewer->Q_Inconsistencia.close();
    viewer->Q_Inconsistencia.open();
    if (!viewer->Q_Inconsistencia.isEmpty()) viewer->showModal();
}

}  // namespace

TF_Erro::TF_Erro(QWidget* parent) : ui::Form(parent) {
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(QStringLiteral("Mensagem"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(479, 208);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));

    // Created first so that it lies beneath the controls that follow: Qt stacks later siblings on
    // top.
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 479, 208);
    Image1->setPixmap(backgroundArt(size()));
    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(164, 14, 53, 57);
    Image2->setPixmap(warningIcon());

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(159, 71, 305, 90);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setReadOnly(true);
    QPalette navy = Memo1->palette();
    navy.setColor(QPalette::Text, QColor(0, 0, 128));
    Memo1->setPalette(navy);

    SpeedButton1 = new ui::ToolButton(QStringLiteral("SpeedButton1"), QStringLiteral("&OK"), this);
    SpeedButton1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    SpeedButton1->setGeometry(270, 169, 100, 25);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    SpeedButton1->setNavyBold();
    SpeedButton1->onClick = [this] { SpeedButton1Click(); };

    PopupMenu1 = new ui::PopupMenu(QStringLiteral("PopupMenu1"), this);
    Copiarinformaestcnicas1 = PopupMenu1->addItem(QStringLiteral("Copiarinformaestcnicas1"),
                                                  QStringLiteral("Copiar informações técnicas"), {},
                                                  [this] { Copiarinformaestcnicas1Click(); });
    Fechar1 = PopupMenu1->addItem(QStringLiteral("Fechar1"), QStringLiteral("Fechar"),
                                  QKeySequence(Qt::Key_Return), [this] { SpeedButton1Click(); });
    ui::setPopupMenu(Memo1, PopupMenu1);
}

// The search for CTB_ONLINE is case-sensitive. On that path neither Memo1 nor sMensagemTecnica
// changes, so both still hold the texts of the previous dialog.
void TF_Erro::Translate(std::exception_ptr error) {
    const QString message = ui::exceptionMessage(error);
    if (message.contains(QStringLiteral("CTB_ONLINE"), Qt::CaseSensitive)) {
        accountingPath();
        return;
    }
    sMensagemTecnica = message;
    Memo1->setPlainText(readableMessage(error, message));
    Memo1->setFocus();
    showModal();
}

// Rethrowing is how the type behind an exception_ptr is found out. A DatabaseError whose cause is
// not Other returns its message unchanged; a DatabaseError with cause Other and exceptions of
// different types fall through to the lookup.
QString TF_Erro::readableMessage(std::exception_ptr error, const QString& message) {
    // A message of the layer's own, already in the user's language, needs no database; without a
    // connection none could be asked.
    try {
        std::rethrow_exception(error);
    } catch (const db::DatabaseError& e) {
        if (e.cause() != db::ErrorCause::Other) return message;
    } catch (...) {
    }
    try {
        // The message is bound as a parameter, so quotes inside it cannot break the statement. If
        // the lookup itself fails with a db::Error, the user gets the raw message and the first
        // error is not hidden by a second one.
        db::Query q(db::kDataBase);
        q.sql().setText(QStringLiteral("select kelmo.pkg_erro.mensagem_erro(:1) mensagem from dual"));
        q.paramByName(QStringLiteral("1")).setAsString(message);
        q.open();
        return q.fieldByName(QStringLiteral("mensagem")).asString();
    } catch (const db::Error&) {
        return message;  // the database cannot say it better: the message itself
    }
}

// The order matters: the rows must be written before the viewer selects them, and cleared after it
// closes. They are cleared on failure too, so that they do not turn up in the next viewer. If
// writing them fails, the exception leaves at once and nothing is shown or cleared.
void TF_Erro::accountingPath() {
    runBlock(QStringLiteral("BEGIN KELMO_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA; END;"));
    const auto clear = [] {
        runBlock(
            QStringLiteral("BEGIN KELMO_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA; "
                           "DELETE FROM KELMO_FIS.INCONSISTENCIA_CONTABILIZACAO; END;"));
    };
    try {
        showInconsistencies();
    } catch (...) {
        clear();
        throw;
    }
    clear();
}

// Setting the result ends the showModal call in Translate. The OK button and the menu's Fechar
// item both come here.
void TF_Erro::SpeedButton1Click() {
    setModalResult(ui::ModalResult::Ok);
}

QString TF_Erro::technicalText() const {
    const QStringList lines = {QStringLiteral("****** Mensagem Exibida ******"), Memo1->toPlainText(),
                               QString(), QStringLiteral("****** Mensagem Técnica ******"), sMensagemTecnica};
    // A text of several lines gives several lines: each one ends with CR LF, whatever it ended with.
    QString text;
    // CR LF pairs are replaced before single CRs, otherwise each pair would become two line
    // breaks. For example "a\r\nb\r" becomes "a\nb\n", splits into "a", "b" and an empty piece,
    // and gives "a\r\nb\r\n\r\n". The empty entry in the list becomes the blank line between the
    // two sections.
    for (QString entry : lines) {
        entry.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
            .replace(QLatin1Char('\r'), QLatin1Char('\n'));
        for (const QString& line : entry.split(QLatin1Char('\n'))) text += line + QStringLiteral("\r\n");
    }
    return text;
}

void TF_Erro::Copiarinformaestcnicas1Click() {
    QApplication::clipboard()->setText(technicalText());
}

}  // namespace errors
