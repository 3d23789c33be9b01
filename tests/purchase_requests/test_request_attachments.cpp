// The request editor's attachments on a host database: adding (which saves the request first),
// the flag and the description written to the table, deleting, viewing through a folder of the
// temporary folder, and the locks of approved requests and of view-only users.
#include "RequestEditorFixture.h"

#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace testsupport;

namespace {

// Bytes of every value, zeros among them, different for every seed.
QByteArray conteudo(int size, int seed) {
    // Left uninitialized because the loop writes each byte. The factor 131 is odd, so 256 bytes in
    // a row take all 256 values; seed 1 starts with 1, 132, 7 (263 - 256). The seed shifts the
    // sequence, so contents of different seeds cannot be confused.
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) bytes[i] = char(i * 131 + seed);
    return bytes;
}

// A file that cannot be opened gives a marker text and not an empty array, so a missing file
// cannot pass for an empty one in a comparison.
QByteArray lido(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(sem arquivo)");
}

// Replaces the editor's two ways out to the desktop, the file dialog and the opening of a file, by
// the lists `escolhas` and `abertos`. The tests fill the first before the click that adds and read
// the second after viewing.
class RequestAttachments : public RequestEditorTest {
protected:
    void SetUp() override {
        RequestEditorTest::SetUp();
        savableRequests();
        // What viewing writes goes to a temporary folder of the test's own.
        ASSERT_TRUE(temporaria.isValid() && escolhidos.isValid());
        // The old value is saved before it is overwritten, for TearDown to put back. Both
        // temporary folders were created with the fixture, before this change, so `escolhidos`
        // does not lie inside `temporaria` and the entries counted there come from viewing alone.
        tmpdirAntes = qgetenv("TMPDIR");
        qputenv("TMPDIR", temporaria.path().toLocal8Bit());
        Editor* e = editor();
        // Each call takes the next path from the list. When none is left it gives an empty path,
        // which the editor takes as a cancelled dialog.
        e->OD_Anexos = [this] { return escolhas.isEmpty() ? QString() : escolhas.takeFirst(); };
        e->abreArquivo = [this](const QString& path) { abertos << path; };
    }

    void TearDown() override {
        // The environment belongs to the whole process: later tests would otherwise be pointed to
        // a folder that is removed together with this fixture.
        qputenv("TMPDIR", tmpdirAntes);
        RequestEditorTest::TearDown();
    }

    // A file the user can pick, at `name` (folders included) in a folder of the test's own.
    QString arquivo(const QString& name, const QByteArray& bytes) {
        // The folders in `name` are created first, since opening a file for writing does not
        // create them. The check is an EXPECT because an ASSERT cannot be used in a function that
        // returns a value.
        const QString path = escolhidos.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // An attachment stored for a request of 2024 (see addRequest).
    void guardaAnexo(int id, int numero, const QString& nome, const QByteArray& bytes) {
        // Name and content are bound as parameters, so line breaks, backslashes and zero bytes
        // arrive unchanged. The flag ENVIAR_FORNECEDOR starts at 1, which the tests that clear it
        // or try to clear it rely on.
        run("INSERT INTO KELMO_MAT.SOLICITACAO_COMPRA_ANEXOS (ID_SOLICITACAO_COMPRA_ANEXOS, ANO_SOLICITACAO, "
            "NUMERO_SOLICITACAO, NOME_ARQUIVO, ANEXO, ENVIAR_FORNECEDOR) VALUES (:id, 2024, :n, :nome, "
            ":anexo, 1)",
            {{"id", id}, {"n", numero}, {"nome", nome}, {"anexo", bytes}});
    }

    // Reads the table itself, not the editor's dataset, so it shows what has really been written.
    // The column is put into the text because a name cannot be bound. A row that does not exist
    // gives a null value, which the delete test uses.
    QVariant coluna(const char* column, int id) {
        return value(QStringLiteral("SELECT %1 FROM KELMO_MAT.SOLICITACAO_COMPRA_ANEXOS "
                                    "WHERE ID_SOLICITACAO_COMPRA_ANEXOS = :id")
                         .arg(QLatin1String(column)),
                     {{"id", id}});
    }

    int anexos(int numero) {
        return value("SELECT COUNT(*) FROM KELMO_MAT.SOLICITACAO_COMPRA_ANEXOS WHERE NUMERO_SOLICITACAO = :n",
                     {{"n", numero}})
            .toInt();
    }

    // Opens a stored request in the editor and runs `steps` in it, answering the dialogs that
    // `dialogs` expects after the editor's window.
    void altera(int numero, std::function<void(Editor*)> steps,
                const std::function<void(DialogAnswerer&)>& dialogs = {}) {
        // The search comes first so that rows inserted by the test are in MainTable. A failed
        // ASSERT leaves this helper but not the test that called it.
        browser()->B_Localiza->click();
        ASSERT_TRUE(browser()->MainTable.locate("NUMERO_SOLICITACAO", {numero}));
        DialogAnswerer answers;
        // The editor's steps are queued before the dialogs, and both before the click, because the
        // dialogs come up while the steps run.
        whenEditorShows(answers, std::move(steps));
        if (dialogs) dialogs(answers);
        browser()->B_Altera->click();
        EXPECT_TRUE(answers.done());
    }

    static QModelIndex celula(Editor* e, int row, ui::GridColumn* column) {
        return e->cxGrid5DBTableView1->model()->index(row, column->index());
    }

    // Row positions depend on how the list is sorted, so tests identify a row by its key.
    static int idDaLinha(Editor* e, int row) {
        return e->cxGrid5DBTableView1->value(row, "ID_SOLICITACAO_COMPRA_ANEXOS").toInt();
    }

    // Types into a description cell as the user does, without leaving it.
    static void digita(Editor* e, int row, const QString& text) {
        // Making the cell current first leaves the row that was current before, and leaving a row
        // is what stores its description. The text then goes to the in-place editor and stays
        // there unposted, which the tests need to tell typing from storing.
        ui::GridTableView* grid = e->cxGrid5DBTableView1;
        const QModelIndex cell = celula(e, row, e->cxGrid5DBTableView1Descricao);
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        QWidget* editor = grid->indexWidget(cell);
        // Sending keys to a null widget would crash the whole run; this ends the helper with a
        // failure instead.
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, text);
    }

    QTemporaryDir temporaria;
    QTemporaryDir escolhidos;
    QByteArray tmpdirAntes;
    QStringList escolhas;  // what the file dialog gives, in order; empty: cancelled
    QStringList abertos;   // what was handed to the desktop to open
};

// ---------------------------------------------------------------- adding

TEST_F(RequestAttachments, AddingToANewRequestSavesItFirstThenStoresThePickedFileOrOnlyReopensTheList) {
    const QByteArray bytes = conteudo(300000, 1);
    // The date comes from the database's clock and is cut to midnight, because DATA is expected
    // without a time of day.
    const QDateTime hoje = db::makeDateTime(db::variantToDateTime(value("SELECT SYSDATE FROM DUAL")).date());
    // Both passes save the request. They differ in what follows: one stored row with a picked
    // file, an empty but open list when the dialog is cancelled.
    for (const bool escolhe : {true, false}) {
        SCOPED_TRACE(escolhe ? "a file picked" : "the dialog cancelled");
        // The file lies in a subfolder and has an accent and a space in its name; the name stored
        // must be the last part alone.
        if (escolhe) escolhas << arquivo(QStringLiteral("cotacoes/cotação 1.pdf"), bytes);
        qint64 numero = 0;
        DialogAnswerer answers;
        whenEditorShows(answers, [&](Editor* e) {
            numero = field("NUMERO_SOLICITACAO").asInteger();
            // Adding saves the request, so it first gets a warehouse, a material and a quantity.
            enter(e->DBEdit13, "10", e->DBEdit5);
            enter(e->DBEdit2, "100", e->DBEdit3);
            enter(e->DBEdit3, "2", e->DBEdit5);
            e->B_AdicionaAnexo->click();
            // Asked while the editor is still open and without a click on B_Grava: the row can
            // only come from the add, which needs a stored request to attach to.
            EXPECT_EQ(value("SELECT COUNT(*) FROM KELMO_MAT.SOLICITACAO_COMPRA WHERE NUMERO_SOLICITACAO = :n",
                            {{"n", numero}})
                          .toInt(),
                      1);
            // The save turned the insert into an edit of the stored row, so the user can go on
            // working in the same window.
            EXPECT_EQ(browser()->MainTable.state(), db::DatasetState::Edit);
            ASSERT_TRUE(e->Q_Anexos.active());
            ASSERT_EQ(e->cxGrid5DBTableView1->rowCount(), escolhe ? 1 : 0);
            if (!escolhe) return;
            // The new row, ready for its description.
            EXPECT_EQ(e->Q_Anexos.state(), db::DatasetState::Edit);
            db::Query& q = e->Q_Anexos;
            EXPECT_EQ(q.fieldByName("NOME_ARQUIVO").asString(), "cotação 1.pdf");
            EXPECT_TRUE(q.fieldByName("OBSERVACAO").isNull());
            EXPECT_EQ(q.fieldByName("ENVIAR_FORNECEDOR").asInteger(), 1);
            EXPECT_EQ(e->cxGrid5DBTableView1->model()
                          ->data(celula(e, 0, e->cxGrid5DBTableView1EnviaFornecedor), Qt::CheckStateRole)
                          .toInt(),
                      Qt::Checked);
            EXPECT_EQ(q.fieldByName("USUARIO").asString(), "ANA");
            EXPECT_EQ(q.fieldByName("DATA").asDateTime(), hoje);
            EXPECT_EQ(q.fieldByName("ANO_SOLICITACAO").asInteger(), field("ANO_SOLICITACAO").asInteger());
            // Compared inside EXPECT_TRUE so that a failure does not print 300000 bytes.
            EXPECT_TRUE(
                coluna("ANEXO", q.fieldByName("ID_SOLICITACAO_COMPRA_ANEXOS").asInteger()).toByteArray() ==
                bytes);
        });
        browser()->B_Novo->click();
        EXPECT_TRUE(answers.done());
        EXPECT_TRUE(browser()->MainTable.locate("NUMERO_SOLICITACAO", {numero}));
        EXPECT_EQ(anexos(int(numero)), escolhe ? 1 : 0);
        // The next new request finds no pending one to ask about.
        run("DELETE FROM KELMO_MAT.SOLICITACAO_COMPRA_ANEXOS");
        run("DELETE FROM KELMO_MAT.SOLICITACAO_COMPRA");
    }
}

// A file gone since it was picked, or a folder, adds nothing and says nothing; the list is reopened.
TEST_F(RequestAttachments, APickedFileThatIsGoneOrNoFileAddsNothing) {
    addRequest(5);
    guardaAnexo(1, 5, "foto.jpg", "x");
    // The first path names a file that was never created, the second is a folder.
    escolhas << escolhidos.filePath("sumiu.pdf") << escolhidos.path();
    altera(5, [&](Editor* e) {
        for (int i = 0; i < 2; ++i) {
            // Closing the list makes the row count below meaningful: it can be 1 again only if the
            // click has reopened the list.
            e->Q_Anexos.close();
            e->B_AdicionaAnexo->click();
            EXPECT_EQ(e->cxGrid5DBTableView1->rowCount(), 1);
        }
    });
    EXPECT_EQ(anexos(5), 1);
    // Both paths were asked for, so the two clicks really got as far as the dialog.
    EXPECT_TRUE(escolhas.isEmpty());
}

// A file that could not be stored still leaves the list read again: what another session added
// meanwhile shows, and the error is reported.
TEST_F(RequestAttachments, AFailedAddReadsTheListAgainAndReportsTheError) {
    addRequest(5);
    guardaAnexo(1, 5, "foto.jpg", "x");
    // A second connection, because the rival row has to come from outside the editor's own
    // session.
    const QString outra = openOther("ANA");
    escolhas << arquivo(QStringLiteral("cotacao.pdf"), "y");
    altera(5, [&](Editor* e) {
        // Another session takes the key the add will draw: its insert fails on the key.
        const int proximo =
            value("SELECT KELMO_MAT.SQ_SOLICITACAO_COMPRA_ANEXOS.NEXTVAL FROM DUAL").toInt() + 1;
        db::Query q(outra);
        q.sql().setText(
            "INSERT INTO KELMO_MAT.SOLICITACAO_COMPRA_ANEXOS (ID_SOLICITACAO_COMPRA_ANEXOS, ANO_SOLICITACAO, "
            "NUMERO_SOLICITACAO, NOME_ARQUIVO) VALUES (:id, 2024, 5, 'planta.pdf')");
        // NEXTVAL has used up one number and the add draws the following one. If 7 was drawn here,
        // 8 is planted and the editor's insert with 8 hits the existing key.
        q.paramByName("id").setAsInteger(proximo);
        q.execSQL();
        // A mouse event, so that the exception ends in the application's error handling and is
        // collected in `errors` rather than thrown into this step.
        QTest::mouseClick(e->B_AdicionaAnexo, Qt::LeftButton);
        EXPECT_EQ(e->cxGrid5DBTableView1->rowCount(), 2);
    });
    EXPECT_EQ(errors.size(), 1);
    errors.clear();
    // The two rows are foto.jpg and the other session's planta.pdf; the picked cotacao.pdf is not
    // among them.
    EXPECT_EQ(anexos(5), 2);
}

// ---------------------------------------------------------------- writing the list

TEST_F(RequestAttachments, TheFlagIsStoredAtOnceAndADescriptionWhenItsRowIsLeftOrTheEditorCloses) {
    // Follows two attachments through the ways a change gets stored: the flag at once, a
    // description on leaving its row, on reading the list again and on closing the editor.
    addRequest(5);
    guardaAnexo(1, 5, "cotacao.pdf", "a");
    guardaAnexo(2, 5, "foto.jpg", "b");
    int primeiro = 0, segundo = 0;
    altera(5, [&](Editor* e) {
        QAbstractItemModel* model = e->cxGrid5DBTableView1->model();
        // The keys are taken now because later steps reread the list, after which a row number may
        // mean another attachment.
        primeiro = idDaLinha(e, 0);
        segundo = idDaLinha(e, 1);
        EXPECT_TRUE(model->setData(celula(e, 0, e->cxGrid5DBTableView1EnviaFornecedor), Qt::Unchecked,
                                   Qt::CheckStateRole));
        EXPECT_EQ(coluna("ENVIAR_FORNECEDOR", primeiro).toInt(), 0);
        // Nothing is left waiting in the dataset, so closing the editor could not lose the flag.
        EXPECT_FALSE(e->Q_Anexos.updatesPending());

        digita(e, 0, "Cotacao de tres fornecedores");
        EXPECT_TRUE(coluna("OBSERVACAO", primeiro).isNull());
        // Moving to the other row is what posts the text; the check just before shows that typing
        // alone stored nothing.
        e->cxGrid5DBTableView1->setCurrentIndex(celula(e, 1, e->cxGrid5DBTableView1Descricao));
        QApplication::processEvents();
        EXPECT_EQ(coluna("OBSERVACAO", primeiro).toString(), "Cotacao de tres fornecedores");

        // Reading the list again, as adding does (here the dialog is cancelled), loses nothing typed.
        digita(e, 1, "Foto da peca quebrada");
        // No path is queued, so the dialog counts as cancelled, yet the list is still reread. The
        // text typed in the second row has to be stored before that.
        e->B_AdicionaAnexo->click();
        EXPECT_EQ(coluna("OBSERVACAO", segundo).toString(), "Foto da peca quebrada");

        // Looks up the row of the first attachment again, as the list was reread since its
        // position was noted.
        digita(e, idDaLinha(e, 0) == primeiro ? 0 : 1, "Cotacao revista");
        // The description is left open in its cell on purpose: closing has to store it without a
        // change of row.
        e->B_Sair->click();
    });
    EXPECT_EQ(coluna("OBSERVACAO", primeiro).toString(), "Cotacao revista");
    EXPECT_EQ(coluna("ENVIAR_FORNECEDOR", primeiro).toInt(), 0);
    EXPECT_EQ(coluna("ENVIAR_FORNECEDOR", segundo).toInt(), 1);
}

TEST_F(RequestAttachments, DeletingAsksAndOnlyYesRemovesTheFileFromTheListAndTheTable) {
    addRequest(5);
    guardaAnexo(1, 5, "cotacao.pdf", "a");
    guardaAnexo(2, 5, "foto.jpg", "b");
    altera(
        5,
        [&](Editor* e) {
            // Both delete attempts aim at attachment 2, so the dataset is placed on it first. The
            // answer no leaves it there for the second attempt.
            ASSERT_TRUE(e->Q_Anexos.locate("ID_SOLICITACAO_COMPRA_ANEXOS", {2}));
            e->B_ExcluiAnexo->click();
            EXPECT_EQ(e->cxGrid5DBTableView1->rowCount(), 2);
            EXPECT_EQ(anexos(5), 2);
            // The grid's menu: Ctrl+Del.
            e->PageControl1->setCurrentWidget(e->Anexos);
            focus(e->cxGrid5DBTableView1);
            press(e, Qt::Key_Delete, Qt::ControlModifier);
            EXPECT_EQ(e->cxGrid5DBTableView1->rowCount(), 1);
            EXPECT_EQ(idDaLinha(e, 0), 1);
        },
        [](DialogAnswerer& answers) {
            // The first answer belongs to the button, the second to Ctrl+Del.
            answers.answer("Deseja excluir o arquivo?", ui::MsgKind::Confirmation, "&Não")
                .answer("Deseja excluir o arquivo?", ui::MsgKind::Confirmation, "&Sim");
        });
    EXPECT_EQ(anexos(5), 1);
    EXPECT_TRUE(coluna("ID_SOLICITACAO_COMPRA_ANEXOS", 2).isNull());
}

// ---------------------------------------------------------------- viewing

TEST_F(RequestAttachments, AttachmentsOfOneNameOpenSideBySideAndAnEmptyListOpensNothing) {
    addRequest(5);
    addRequest(6);
    // The two contents differ in size and in seed, so a mix-up of two attachments of the same name
    // would show.
    const QByteArray primeiro = conteudo(400000, 1), segundo = conteudo(1000, 2);
    guardaAnexo(1, 5, "cotacao.pdf", primeiro);
    guardaAnexo(2, 5, "cotacao.pdf", segundo);
    {
        altera(5, [&](Editor* e) {
            ASSERT_TRUE(e->Q_Anexos.locate("ID_SOLICITACAO_COMPRA_ANEXOS", {1}));
            // One attachment is viewed through the button and the other through the menu item, so
            // both ways are covered.
            e->B_VisualizaAnexo->click();
            ASSERT_TRUE(e->Q_Anexos.locate("ID_SOLICITACAO_COMPRA_ANEXOS", {2}));
            e->Visualiza1->trigger();
        });
    }
    ASSERT_EQ(abertos.size(), 2);
    // The paths differ while the file names are equal, so each view has used a folder of its own
    // and the second did not overwrite the first.
    EXPECT_NE(abertos[0], abertos[1]);
    for (const QString& path : abertos) EXPECT_EQ(QFileInfo(path).fileName(), "cotacao.pdf");
    EXPECT_TRUE(lido(abertos[0]) == primeiro);
    EXPECT_TRUE(lido(abertos[1]) == segundo);

    // Request 6 has no attachment. The click opens nothing and, as the next count shows, does not
    // leave an empty folder either.
    altera(6, [&](Editor* e) { e->B_VisualizaAnexo->click(); });
    EXPECT_EQ(abertos.size(), 2);
    EXPECT_EQ(
        QDir(temporaria.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 2);
}

TEST_F(RequestAttachments, AStoredNameIsViewedAsAPlainNameInsideAFolderOfItsOwn) {
    struct Case {
        const char* armazenado;
        const char* visto;
    };
    // What follows the last slash or backslash is kept, and "anexo" stands in when that leaves no
    // name. Colons, line breaks, question marks and the direction mark U+202E become "_", and dots
    // and spaces at the end are dropped. Windows device names get a leading "_" whatever their
    // case or extension: "Lpt9 .doc" counts as one despite the space, "console.txt" does not.
    const Case cases[] = {
        {"../../fora.txt", "fora.txt"},
        {"..\\..\\fora.txt", "fora.txt"},
        {"/etc/passwd", "passwd"},
        {"C:\\Windows\\system.ini", "system.ini"},
        {"..", "anexo"},
        {"../..", "anexo"},
        {"C:relatorio.pdf", "C_relatorio.pdf"},
        {"dados.txt:oculto", "dados.txt_oculto"},
        {"relatorio.pdf. . ", "relatorio.pdf"},
        {"CON", "_CON"},
        {"nul.txt", "_nul.txt"},
        {"com1.pdf", "_com1.pdf"},
        {"Lpt9 .doc", "_Lpt9 .doc"},
        {"console.txt", "console.txt"},
        {"foto\u202Egpj.exe", "foto_gpj.exe"},
        {"linha\nquebrada?.txt", "linha_quebrada_.txt"},
    };
    addRequest(5);
    int id = 0;
    for (const Case& c : cases) {
        ++id;
        // The id is also the content, so case i (from 0) must open a file that holds the number i
        // + 1.
        guardaAnexo(id, 5, QString::fromUtf8(c.armazenado), QByteArray::number(id));
    }
    altera(5, [&](Editor* e) {
        for (int i = 1; i <= id; ++i) {
            ASSERT_TRUE(e->Q_Anexos.locate("ID_SOLICITACAO_COMPRA_ANEXOS", {i}));
            e->B_VisualizaAnexo->click();
        }
    });
    ASSERT_EQ(abertos.size(), id);
    // Both sides of the later comparison are canonical, since the temporary folder may be reached
    // through a symbolic link.
    const QString base = QDir(temporaria.path()).canonicalPath();
    for (int i = 0; i < id; ++i) {
        SCOPED_TRACE(cases[i].armazenado);
        const QFileInfo visto(abertos[i]);
        EXPECT_EQ(visto.fileName(), QString::fromUtf8(cases[i].visto));
        // The parent of the file's folder must be the temporary folder itself: exactly one level
        // down, and not outside it by way of a ".." in the stored name.
        EXPECT_EQ(QFileInfo(visto.canonicalPath()).path(), base);
        EXPECT_EQ(lido(abertos[i]), QByteArray::number(i + 1));
    }
    // One new folder for every file viewed, and nothing else.
    EXPECT_EQ(QDir(base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), id);
}

// A file that cannot be written whole where it is viewed (a full disk; here the file-size limit) is
// reported; nothing is left in the temporary folder, nothing is opened, and the list is as it was.
TEST_F(RequestAttachments, AnAttachmentThatCannotBeWrittenWholeLeavesNothingBehind) {
    addRequest(5);
    guardaAnexo(1, 5, "planta.pdf", conteudo(300000, 3));
    altera(5, [&](Editor* e) {
        {
            // The limit of 65536 bytes lies below the 300000 of the attachment, so the write fails
            // part of the way. The block lifts it again before the checks run.
            const FileSizeLimit full(65536);
            QTest::mouseClick(e->B_VisualizaAnexo, Qt::LeftButton);
        }
        // An ASSERT, because errors.front() on an empty list would be undefined.
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors.front().startsWith("Não foi possível gravar o arquivo"))
            << errors.front().toStdString();
        EXPECT_TRUE(abertos.isEmpty());
        EXPECT_TRUE(QDir(temporaria.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
        EXPECT_EQ(e->cxGrid5DBTableView1->rowCount(), 1);
        EXPECT_TRUE(e->isVisible());
    });
    errors.clear();
}

// ---------------------------------------------------------------- locks

TEST_F(RequestAttachments, ApprovedRequestsAndViewOnlyUsersCannotChangeTheAttachments) {
    addRequest(5, "S");
    addRequest(6);
    guardaAnexo(1, 6, "cotacao.pdf", "a");
    // Takes the editor as an argument because the lists are needed in three separate openings.
    auto botoes = [](Editor* e) {
        return QList<QWidget*>{e->B_AdicionaAnexo, e->B_ExcluiAnexo, e->B_VisualizaAnexo};
    };
    auto itens = [](Editor* e) { return QList<QAction*>{e->Adiciona1, e->Exclui1, e->Visualiza1}; };
    {
        altera(5, [&](Editor* e) {
            // Approval also switches off viewing, which by itself would change nothing.
            for (QWidget* b : botoes(e)) EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
            EXPECT_FALSE(e->cxGrid5DBTableView1->isEnabled());
        });
    }
    exec(
        R"(INSERT INTO KELMO.PERMISSAO_TELA (USUARIO, TELA, NO_UPDATE) VALUES ('ANA', 'F_SOLICITACAO_COMPRA_USUARIO', 1))");
    {
        altera(6, [&](Editor* e) {
            // Lets events left over from the opening run before the locks are looked at.
            QApplication::processEvents();
            for (QWidget* b : botoes(e)) EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
            for (QAction* item : itens(e))
                EXPECT_FALSE(item->isEnabled()) << item->objectName().toStdString();
            // Each change of the list would be written at once: the grid takes none.
            EXPECT_FALSE(e->cxGrid5DBTableView1->model()->setData(
                celula(e, 0, e->cxGrid5DBTableView1EnviaFornecedor), Qt::Unchecked, Qt::CheckStateRole));
            EXPECT_FALSE(
                e->cxGrid5DBTableView1->model()->flags(celula(e, 0, e->cxGrid5DBTableView1Descricao)) &
                Qt::ItemIsEditable);
        });
    }
    // The refused setData must not have reached the table either: the flag is still the 1 it was
    // stored with.
    EXPECT_EQ(coluna("ENVIAR_FORNECEDOR", 1).toInt(), 1);
    // A new request afterwards has everything back.
    DialogAnswerer answers;
    // The NO_UPDATE row still exists, but it does not hold for a new request. The editor window is
    // used again, so the locks of the openings before have to be lifted.
    whenEditorShows(answers, [&](Editor* e) {
        for (QWidget* b : botoes(e)) EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
        for (QAction* item : itens(e)) EXPECT_TRUE(item->isEnabled()) << item->objectName().toStdString();
        EXPECT_FALSE(e->cxGrid5DBTableView1->readOnly());
        EXPECT_TRUE(e->cxGrid5DBTableView1->isEnabled());
    });
    browser()->B_Novo->click();
    EXPECT_TRUE(answers.done());
}

}  // namespace
