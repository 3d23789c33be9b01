// Every kind of request of the demo database (stock, direct application, approved, with a service
// order, with attachments) opened with "&Altera" and closed untouched asks nothing; a real change
// still asks.
#include "host/HostFixture.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "platform/db/Database.h"
#include "platform/db/Values.h"
#include "platform/ui/Application.h"
#include "purchase_requests/U_Detalhe_Solicitacao_Compra_Usuario.h"
#include "purchase_requests/U_Solicitacao_Compra_Usuario.h"
#include "support/UiTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QTest>

using Browser = purchase_requests::TF_Solicitacao_Compra_Usuario;
using Editor = purchase_requests::TF_Detalhe_Solicitacao_Compra_Usuario;

namespace {

// Shares one browser form, already filled with requests, between the steps of a test. Errors that
// arrive at the application's exception handler are gathered in `errors` and fail the test only in
// TearDown.
class UntouchedRequests : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        database.attach(QStringLiteral("SQLITE"), handle);
        db::formatSettings() = db::FormatSettings();
        searchDialog = ui::Form::create<lookup::TF_PesquisaGlobal5>();
        // The search dialog is reached through a global pointer, so it is set before the browser
        // exists and cleared again in TearDown, when the form behind it is gone.
        lookup::F_PesquisaGlobal5 = searchDialog.get();
        previousHandler = ui::Application::instance().exceptionHandler();
        ui::Application::instance().setExceptionHandler(
            [this](std::exception_ptr e) { errors << ui::exceptionMessage(e); });
        browser = ui::Form::create<Browser>();
        browser->show();
        QApplication::processEvents();
        // The filters are opened wide (company key 0, dates from 2000 to 2030, all five status
        // boxes ticked) before the search click, because requests() drops every number that this
        // list does not hold.
        browser->DBComboBoxEmpresa->setKeyValue(0);
        browser->edtDataInicial->setDate(QDate(2000, 1, 1));
        browser->edtDataFinal->setDate(QDate(2030, 12, 31));
        for (QCheckBox* box : {browser->ckbAguardandoAprovacao, browser->ckbAprovadas, browser->ckbNaoAprovado,
                               browser->ckbEmCompra, browser->ckbCompradas})
            box->setChecked(true);
        browser->B_Localiza->click();
    }
    void TearDown() override {
        // The forms go first, while the handler still collects, so an error raised during their
        // destruction also counts. The handler captures `this` and must be replaced before the
        // fixture dies. The database is closed before the base class tears down.
        browser.reset();
        searchDialog.reset();
        lookup::F_PesquisaGlobal5 = nullptr;
        ui::Application::instance().setExceptionHandler(previousHandler);
        EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
        database.close();
        HostFixture::TearDown();
    }

    // Numbers of the user's requests of one kind (a condition on the request S) that the list shows,
    // the first few.
    QList<int> requests(const char* condition) {
        // The condition is pasted into the SQL as it stands, so it must be a valid expression on
        // S. Each locate also moves the browser's current row.
        QList<int> numbers;
        sqlite3_stmt* st = nullptr;
        const QByteArray sql = QByteArray("SELECT S.NUMERO_SOLICITACAO FROM \"KELMO_MAT.SOLICITACAO_COMPRA\" S "
                                          "JOIN \"KELMO_RH.FUNCIONARIO\" F ON F.CODIGO_FUNCIONARIO = "
                                          "S.CODIGO_FUNCIONARIO WHERE UPPER(F.USERNAME) = 'ANA' AND ") +
                               condition + " ORDER BY 1";
        // A failed prepare does not end the function: `st` stays null, the step returns something
        // other than SQLITE_ROW, and the caller gets an empty list.
        EXPECT_EQ(sqlite3_prepare_v2(handle, sql.constData(), -1, &st, nullptr), SQLITE_OK)
            << sqlite3_errmsg(handle);
        // The limit of four counts only numbers found in the list. If the first row is not listed
        // and the next four are, those four are returned.
        while (numbers.size() < 4 && sqlite3_step(st) == SQLITE_ROW)
            if (browser->MainTable.locate("NUMERO_SOLICITACAO", {sqlite3_column_int(st, 0)}))
                numbers << sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        return numbers;
    }

    // Opens request `numero` with "&Altera", runs `steps` and closes the editor with Esc; the texts
    // of the dialogs seen on the way ("&Não" answers a question whether to save).
    QStringList openAndClose(int numero, const std::function<void(Editor*)>& steps = {}) {
        // "&Altera" works on the current row, so the request has to be located before the click.
        EXPECT_TRUE(browser->MainTable.locate("NUMERO_SOLICITACAO", {numero})) << numero;
        QStringList asked;
        QTimer answerer;
        // A message box blocks the code that opened it, but its event loop still runs timers, so
        // polling every 10 ms can see and answer it. The click is queued to run after this handler
        // has returned, not inside it.
        QObject::connect(&answerer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            asked << box->text();
            for (QAbstractButton* b : box->buttons())
                if (b->text() == QStringLiteral("&Não")) QMetaObject::invokeMethod(b, "click", Qt::QueuedConnection);
        });
        answerer.start(10);
        // Queued before the click, since B_Altera->click() is expected to return only once the
        // editor has closed. The lambdas hold locals by reference and so must run within that
        // call.
        QTimer::singleShot(0, browser.get(), [&] {
            Editor* e = browser->editor();
            QApplication::setActiveWindow(e);
            QApplication::processEvents();
            if (steps) steps(e);
            testsupport::press(e, Qt::Key_Escape);
            // Hiding an editor that ignored Esc lets the click return, so the test reports a
            // failure instead of hanging.
            if (e->isVisible()) {
                ADD_FAILURE() << "request " << numero << ": the editor stayed open";
                e->hide();
            }
        });
        browser->B_Altera->click();
        return asked;
    }

    // Members are destroyed in reverse order, so forms that TearDown did not reset still go before
    // the database.
    db::Database database{db::kDataBase};
    ui::FormPtr<lookup::TF_PesquisaGlobal5> searchDialog;
    ui::FormPtr<Browser> browser;
    ui::Application::ExceptionHandler previousHandler;
    QStringList errors;
};

TEST_F(UntouchedRequests, AskNothingWhenClosedAndARealChangeStillAsks) {
    const std::pair<const char*, const char*> kinds[] = {
        {"stock, pending", "S.TIPO = 1 AND S.APROVADO = 'P'"},
        {"direct application", "S.TIPO = 2"},
        {"approved", "S.APROVADO = 'S'"},
        {"with a service order", "S.SEQUENCIAL_ORDEM_SERVICO IS NOT NULL"},
        {"with attachments", "EXISTS (SELECT 1 FROM \"KELMO_MAT.SOLICITACAO_COMPRA_ANEXOS\" A WHERE "
                             "A.ANO_SOLICITACAO = S.ANO_SOLICITACAO AND A.NUMERO_SOLICITACAO = S.NUMERO_SOLICITACAO)"},
        {"named in the report", "S.NUMERO_SOLICITACAO IN (1513, 1534, 1541)"},
    };
    for (const auto& [kind, condition] : kinds) {
        const QList<int> numbers = requests(condition);
        // Without this check a kind with no requests would pass with nothing opened.
        EXPECT_FALSE(numbers.isEmpty()) << kind;
        for (int numero : numbers)
            EXPECT_EQ(openAndClose(numero).join(QLatin1Char('|')).toStdString(), "") << kind << " request " << numero;
    }
    // An empty result gives 0 here, which then shows up as a failed locate in openAndClose.
    const int pending = requests("S.TIPO = 1 AND S.APROVADO = 'P'").value(0);
    const QStringList asked = openAndClose(pending, [](Editor* e) {
        testsupport::focus(e->DBEdit5);
        QTest::keyClicks(e->DBEdit5, QStringLiteral("Outra marca"));
    });
    // The joined text also proves that the question came once: asked twice, it would appear two
    // times with a bar between.
    EXPECT_EQ(asked.join(QLatin1Char('|')), QStringLiteral("Dados alterados. Deseja gravar o registro?"));
}

}  // namespace
