/*
 * Drives the error dialog with made-up database errors and checks the text it shows, the technical
 * text it keeps and what its copy command puts on the clipboard. Each test queues steps in a
 * DialogAnswerer before it calls Translate, because the window opens and closes inside that call;
 * what the steps read is compared afterwards. An error with the upper-case marker CTB_ONLINE takes
 * another path, where a window listing the noted inconsistencies opens in place of the dialog, or
 * no window when none are noted.
 */
#include "errors/U_Erro.h"
#include "errors/U_ProcessarContabilizacaoInconsistencia.h"

#include "platform/report/PdfReader.h"
#include "support/HostDatabase.h"
#include "support/UiTestSupport.h"

#include <QClipboard>
#include <QTemporaryDir>

using namespace testsupport;

namespace {

class ErrorDialog : public HostDatabaseTest {
protected:
    void SetUp() override {
        HostDatabaseTest::SetUp();
        // Created after the base set-up and released before the base tear-down, so the form does
        // not outlive the database set up for it.
        dialog = ui::Form::create<errors::TF_Erro>();
    }
    void TearDown() override {
        dialog.reset();
        HostDatabaseTest::TearDown();
    }
    static std::exception_ptr error(const QString& message) {
        return std::make_exception_ptr(db::DatabaseError(message));
    }
    void noteInconsistency(int empresa, const QString& especie, const QString& descricao) {
        run("BEGIN KELMO_FIS.PKG_INCONSISTENCIA_CONTABIL.REGISTRA_INCONSISTENCIA(:e, :d, :c, :es, :doc, "
            ":desc); END;",
            {{"e", empresa},
             {"d", db::makeDateTime(QDate(2026, 12, 1))},
             {"c", 77},
             {"es", especie},
             {"doc", "NF 123"},
             {"desc", descricao}});
    }
    // Closes the error dialog with its OK button, remembering what it showed.
    void answerWithOk(DialogAnswerer& answers) {
        // The step runs while the window is still up; the memo is read before the click because
        // the click ends the dialog.
        answers.onWindow("F_Erro", [this](QWidget*) {
            shown = dialog->Memo1->toPlainText();
            QTest::mouseClick(dialog->SpeedButton1, Qt::LeftButton);
        });
    }
    ui::FormPtr<errors::TF_Erro> dialog;
    QString shown;
};

TEST_F(ErrorDialog, ShowsTheDatabasesReadableTextAndCopiesBothTexts) {
    // Each engine's own text for the same missing column.
    const QString raw =
        onPostgres()
            ? R"(null value in column "quantidade" of relation "solicitacao_compra" violates not-null constraint)"
            : "NOT NULL constraint failed: KELMO_MAT.SOLICITACAO_COMPRA.QUANTIDADE";
    {
        DialogAnswerer answers;
        answerWithOk(answers);
        dialog->Translate(error(raw));
    }
    // Both engines' messages must give this one sentence, so the column name has to come out of
    // either form and appear in upper case without schema or table.
    EXPECT_EQ(shown, "O campo QUANTIDADE é de preenchimento obrigatório.");
    EXPECT_EQ(dialog->sMensagemTecnica, raw);
    EXPECT_EQ(dialog->modalResult(), ui::ModalResult::Ok);
    // The dialog is closed by now, so the copy works from the texts the form still holds.
    dialog->Copiarinformaestcnicas1->click();
    EXPECT_EQ(QApplication::clipboard()->text(),
              "****** Mensagem Exibida ******\r\nO campo QUANTIDADE é de preenchimento obrigatório.\r\n\r\n"
              "****** Mensagem Técnica ******\r\n" +
                  raw + "\r\n");

    // An unknown message comes back unchanged; Enter in the memo closes the dialog.
    {
        DialogAnswerer answers;
        answers.onWindow("F_Erro", [this](QWidget*) {
            shown = dialog->Memo1->toPlainText();
            press(dialog.get(), Qt::Key_Return);
        });
        dialog->Translate(error("erro ctb_online em minúsculas"));  // the marker is case-sensitive
    }
    EXPECT_EQ(shown, "erro ctb_online em minúsculas");

    // Texts of several lines: every copied line ends with a carriage return and a line feed.
    {
        DialogAnswerer answers;
        answerWithOk(answers);
        dialog->Translate(error("Falha ao gravar.\nTente outra vez.\r\nDetalhe"));
    }
    // The memo gives back plain line feeds, whichever ending came in. In the clipboard text the
    // \r\n that was already there must not turn into a doubled carriage return.
    EXPECT_EQ(shown, "Falha ao gravar.\nTente outra vez.\nDetalhe");
    dialog->Copiarinformaestcnicas1->click();
    EXPECT_EQ(QApplication::clipboard()->text(),
              "****** Mensagem Exibida ******\r\nFalha ao gravar.\r\nTente outra vez.\r\nDetalhe\r\n\r\n"
              "****** Mensagem Técnica ******\r\nFalha ao gravar.\r\nTente outra vez.\r\nDetalhe\r\n");
}

// When the database cannot be asked (the connection is gone), the message itself is shown; an error
// of a known cause is shown in the user's language without asking.
TEST_F(ErrorDialog, WhatTheDatabaseCannotTranslateIsShownAsItStands) {
    {
        DialogAnswerer answers;
        answerWithOk(answers);
        dialog->Translate(std::make_exception_ptr(db::DatabaseError(
            QStringLiteral("server closed the connection"), 0, db::ErrorCause::ConnectionLost)));
        EXPECT_TRUE(answers.done());
    }
    EXPECT_EQ(shown, db::causeMessage(db::ErrorCause::ConnectionLost));
    reopenHostConnection();  // a connection the library does not hold
    {
        DialogAnswerer answers;
        answerWithOk(answers);
        dialog->Translate(error("qualquer erro"));
        EXPECT_TRUE(answers.done());
    }
    EXPECT_EQ(shown, "qualquer erro");
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(ErrorDialog, AccountingFailuresListAndPrintTheInconsistenciesInstead) {
    {
        DialogAnswerer answers;
        answerWithOk(answers);
        // Leaves a known technical text behind, so the check after the accounting error can show
        // that it was not overwritten.
        dialog->Translate(error("mensagem anterior"));
    }
    const QString longText = QString("Conta contábil sem centro de custo. ").repeated(10);  // 360 characters
    // The text is ten sentences of 36 characters with their spaces. A cut at 250 leaves six whole
    // ones, so counting ten in the PDF proves that the report does not use the shortened text.
    noteInconsistency(1, "Nota Fiscal", longText);
    noteInconsistency(1, "Duplicata", "Histórico não informado");
    const QTemporaryDir dir;
    const QString pdfFile = dir.filePath("inconsistencias.pdf");
    int rows = -1;
    QString footer, gridText;
    {
        DialogAnswerer answers;
        answers.onWindow("F_ProcessarContabilizacaoInconsistencia", [&](QWidget* w) {
            auto* viewer = static_cast<errors::TF_ProcessarContabilizacaoInconsistencia*>(w);
            rows = viewer->Q_Inconsistencia.recordCount();
            footer = viewer->cxGrid1DBTableView1->footerText(0);
            // Picks the row with the long text by its kind, so the test does not depend on row
            // order.
            viewer->Q_Inconsistencia.locate("ESPECIE", {"Nota Fiscal"});
            gridText = viewer->Q_Inconsistencia.fieldByName("DESCRICAO").asString();
            viewer->printReport = [&](report::Report& r) { r.printToPdf(pdfFile); };
            viewer->B_Imprime->click();
            press(viewer, Qt::Key_Escape);
        });
        dialog->Translate(error("ORA-20100: CTB_ONLINE falha na contabilização"));
    }
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(footer, "Total:2");
    EXPECT_EQ(gridText.size(), 250);  // cut in the grid
    EXPECT_EQ(dialog->sMensagemTecnica, "mensagem anterior");
    // Showing the list also uses up the notes; the last part of the test needs this empty table.
    EXPECT_EQ(value("select count(*) from kelmo_fis.inconsistencia_contabilizacao").toInt(), 0);
    if (pdf::toolsAvailable()) {
        // Runs of white space become one space, so a line wrapped in the PDF still matches a
        // sentence searched for.
        const QString text = pdf::pageTexts(pdfFile).join(" ").simplified();
        EXPECT_TRUE(text.contains("Relação Inconsistências Contabilização"));
        EXPECT_TRUE(text.contains("<Todas>"));  // no company current in the session
        EXPECT_TRUE(text.contains("Histórico não informado"));
        EXPECT_EQ(text.count("Conta contábil sem centro de custo."), 10);  // whole in the report
    }

    // Nothing noted: nothing is shown at all.
    DialogAnswerer none;
    dialog->Translate(error("CTB_ONLINE"));
    EXPECT_TRUE(none.seen.isEmpty());
}

}  // namespace
