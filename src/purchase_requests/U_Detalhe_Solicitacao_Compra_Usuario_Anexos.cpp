#include "purchase_requests/U_Detalhe_Solicitacao_Compra_Usuario.h"

// The editor's page "Anexos": the request's files, added, deleted, described and viewed.

#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Values.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageDialog.h"
#include "session/U_Funcoes.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QTemporaryDir>
#include <QUrl>
#include <QVBoxLayout>

namespace purchase_requests {

// ---------------------------------------------------------------- attachments

namespace {

const QString kSequenciaAnexos = QStringLiteral("KELMO_MAT.SQ_SOLICITACAO_COMPRA_ANEXOS");

// Names that the desktop reads as devices, with any extension after them.
bool nomeDeDispositivo(const QString& nome) {
    static const QStringList fixos{QStringLiteral("CON"),    QStringLiteral("PRN"),
                                   QStringLiteral("AUX"),    QStringLiteral("NUL"),
                                   QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
    const QString raiz = nome.section(QLatin1Char('.'), 0, 0).trimmed().toUpper();
    if (fixos.contains(raiz)) return true;
    const bool porta = raiz.startsWith(QLatin1String("COM")) || raiz.startsWith(QLatin1String("LPT"));
    return porta && raiz.size() == 4 &&
           (raiz[3].isDigit() || raiz[3] == QChar(0xB9) || raiz[3] == QChar(0xB2) || raiz[3] == QChar(0xB3));
}

// A stored file name as the plain name of one entry of a folder: without folder parts, without the
// characters that the desktop reads as a path, a stream or a wildcard, without invisible ones, not
// a device, never empty.
QString nomeArquivoSeguro(const QString& nome) {
    QString simples =
        nome.mid(std::max(nome.lastIndexOf(QLatin1Char('/')), nome.lastIndexOf(QLatin1Char('\\'))) + 1);
    for (QChar& c : simples) {
        const QChar::Category categoria = c.category();
        if (categoria == QChar::Other_Control || categoria == QChar::Other_Format ||
            categoria == QChar::Other_Surrogate || QStringLiteral("<>:\"|?*").contains(c))
            c = QLatin1Char('_');
    }
    // The desktop drops dots and blanks at the end of a name: ".." would name the folder above.
    while (simples.endsWith(QLatin1Char('.')) || simples.endsWith(QLatin1Char(' '))) simples.chop(1);
    simples = simples.trimmed();
    if (simples.isEmpty()) return QStringLiteral("anexo");
    return nomeDeDispositivo(simples) ? QLatin1Char('_') + simples : simples;
}

}  // namespace

void TF_Detalhe_Solicitacao_Compra_Usuario::buildAttachments() {
    Q_Anexos.objectName = QStringLiteral("Q_Anexos");
    Q_Anexos.sql().setLines({
        QStringLiteral("SELECT a.id_solicitacao_compra_anexos, a.ano_solicitacao, a.numero_solicitacao, "
                       "a.nome_arquivo, a.observacao,"),
        QStringLiteral("       a.enviar_fornecedor, a.usuario, a.data"),
        QStringLiteral("  FROM kelmo_mat.solicitacao_compra_anexos a"),
        QStringLiteral(" WHERE a.ano_solicitacao    = :ano_solicitacao"),
        QStringLiteral("   AND a.numero_solicitacao = :numero_solicitacao"),
    });
    for (const char* name : {"ano_solicitacao", "numero_solicitacao"})
        Q_Anexos.paramByName(QString::fromLatin1(name)).setDataType(db::FieldType::Float);
    UPD_Anexos.modifySql.setLines({
        QStringLiteral("update kelmo_mat.solicitacao_compra_anexos"),
        QStringLiteral("   set OBSERVACAO = :OBSERVACAO,"),
        QStringLiteral("       ENVIAR_FORNECEDOR = :ENVIAR_FORNECEDOR"),
        QStringLiteral(" where ID_SOLICITACAO_COMPRA_ANEXOS = :OLD_ID_SOLICITACAO_COMPRA_ANEXOS"),
    });
    UPD_Anexos.deleteSql.setLines({
        QStringLiteral("delete from kelmo_mat.solicitacao_compra_anexos"),
        QStringLiteral(" where ID_SOLICITACAO_COMPRA_ANEXOS = :OLD_ID_SOLICITACAO_COMPRA_ANEXOS"),
    });
    Q_Anexos.setCachedUpdates(true);
    Q_Anexos.setUpdateObject(&UPD_Anexos);
    Q_Anexos.afterPost = [this](db::Dataset&) { Q_AnexosAfterPost(); };
    Q_Anexos.afterDelete = [this](db::Dataset&) { Q_AnexosAfterDelete(); };
    DS_Anexos.objectName = QStringLiteral("DS_Anexos");

    auto* page = new QHBoxLayout(Anexos);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    buildAttachmentsGrid();
    page->addWidget(cxGrid5, 1);
    pnlCteCad = new QFrame(Anexos);
    pnlCteCad->setObjectName(QStringLiteral("pnlCteCad"));
    pnlCteCad->setFixedWidth(29);
    auto* buttons = new QVBoxLayout(pnlCteCad);
    buttons->setContentsMargins(2, 2, 2, 2);
    auto button = [&](const QString& name, const QString& caption, const QString& hint,
                      std::function<void()> handler) {
        auto* b = new ui::ToolButton(name, caption, pnlCteCad);
        b->setFixedSize(25, 25);
        b->setHint(hint, true);
        b->onClick = std::move(handler);
        buttons->addWidget(b);
        return b;
    };
    B_AdicionaAnexo = button(QStringLiteral("B_AdicionaAnexo"), QStringLiteral("+"),
                             QStringLiteral("Adiciona Anexo"), [this] { B_AdicionaAnexoClick(); });
    B_ExcluiAnexo = button(QStringLiteral("B_ExcluiAnexo"), QStringLiteral("-"),
                           QStringLiteral("Exclui Anexo"), [this] { B_ExcluiAnexoClick(); });
    B_VisualizaAnexo = button(QStringLiteral("B_VisualizaAnexo"), QStringLiteral("..."),
                              QStringLiteral("Visualizar Anexo"), [this] { B_VisualizaAnexoClick(); });
    buttons->addStretch(1);
    page->addWidget(pnlCteCad);

    // The menu items stand for the buttons: a locked button's command is given by neither.
    Adiciona1->onClick = [this] { B_AdicionaAnexo->click(); };
    Modifica1->setVisible(false);
    Exclui1->onClick = [this] { B_ExcluiAnexo->click(); };
    Visualiza1 = PopupMenu2->addItem(QStringLiteral("Visualiza1"), QStringLiteral("Visualiza Anexo"),
                                     QKeySequence(), [this] { B_VisualizaAnexo->click(); });
    OD_Anexos = [this] { return QFileDialog::getOpenFileName(this); };
    abreArquivo = [](const QString& caminho) { QDesktopServices::openUrl(QUrl::fromLocalFile(caminho)); };
}

void TF_Detalhe_Solicitacao_Compra_Usuario::buildAttachmentsGrid() {
    cxGrid5 = new ui::GridControl(Anexos);
    cxGrid5->setObjectName(QStringLiteral("cxGrid5"));
    cxGrid5DBTableView1 = new ui::GridTableView(cxGrid5);
    cxGrid5DBTableView1->setObjectName(QStringLiteral("cxGrid5DBTableView1"));
    cxGrid5DBTableView1->setReadOnly(false);
    cxGrid5DBTableView1->setGroupByBox(false);
    cxGrid5DBTableView1->setHeadersCentred(true);
    cxGrid5DBTableView1->setTabKeyNavigation(true);
    struct Coluna {
        ui::GridColumn** column;
        const char* name;
        const char* caption;
        const char* field;
        int width;
        bool readOnly;
    };
    const Coluna colunas[] = {
        {&cxGrid5DBTableView1Descricao, "Descricao", "Descrição", "OBSERVACAO", 290, false},
        {&cxGrid5DBTableView1NomeArquivo, "NomeArquivo", "Nome Arquivo", "NOME_ARQUIVO", 146, true},
        {&cxGrid5DBTableView1EnviaFornecedor, "EnviaFornecedor", "Envia p/ Fornecedor", "ENVIAR_FORNECEDOR",
         124, false},
        {&cxGrid5DBTableView1Usuario, "Usuario", "Usuário", "USUARIO", 101, true},
        {&cxGrid5DBTableView1Data, "Data", "Data", "DATA", 79, true},
    };
    for (const Coluna& c : colunas) {
        ui::GridColumn& column = cxGrid5DBTableView1->addColumn(QString::fromLatin1(c.field),
                                                                QString::fromUtf8(c.caption), c.width);
        column.setName(QStringLiteral("cxGrid5DBTableView1") + QString::fromLatin1(c.name));
        column.setReadOnly(c.readOnly);
        *c.column = &column;
    }
    cxGrid5DBTableView1EnviaFornecedor->setKind(ui::ColumnKind::CheckBox);
    cxGrid5DBTableView1EnviaFornecedor->setCheckValues(1, 0);
    cxGrid5DBTableView1EnviaFornecedor->setImmediatePost(true);
    cxGrid5DBTableView1->setDataSource(&DS_Anexos);
    ui::setPopupMenu(cxGrid5DBTableView1, PopupMenu2);
}

db::Field& TF_Detalhe_Solicitacao_Compra_Usuario::anexo(const QString& name) const {
    return Q_Anexos.fieldByName(name);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::abreAnexos() {
    gravaEdicaoAnexos();
    Q_Anexos.close();
    Q_Anexos.paramByName(QStringLiteral("ano_solicitacao"))
        .setValue(campo(QStringLiteral("ANO_SOLICITACAO")).value());
    Q_Anexos.paramByName(QStringLiteral("numero_solicitacao"))
        .setValue(campo(QStringLiteral("NUMERO_SOLICITACAO")).value());
    Q_Anexos.open();
    // Each change of the list is written at once: a window about to be locked for viewing keeps it
    // as it is.
    cxGrid5DBTableView1->setReadOnly(SaveObjectsNow);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::B_AdicionaAnexoClick() {
    // A request the window locks, or shows for viewing only, takes no attachment by any path.
    if (!recordWritable()) return;
    // The attachment refers to the request: a new or changed one is saved first, and once saved a
    // new one is a stored request to the window (type, year and number fixed).
    if (tabela().editing()) {
        const bool novo = tabela().state() == db::DatasetState::Insert;
        Grava();
        Altera();
        if (novo) prepareRecord();
    }
    // The list is read again in every case, also when the file could not be stored.
    try {
        const QString caminho = OD_Anexos();
        if (!caminho.isEmpty()) adicionaArquivo(caminho);
    } catch (...) {
        try {
            mostraAnexosGravados();
        } catch (...) {
        }
        throw;
    }
    mostraAnexosGravados();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::mostraAnexosGravados() {
    abreAnexos();
    if (!Q_Anexos.isEmpty()) Q_Anexos.edit();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::adicionaArquivo(const QString& caminho) {
    const QFileInfo info(caminho);
    if (!info.isFile() || info.fileName().trimmed().isEmpty()) return;
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly)) {
        if (!arquivo.exists()) return;  // gone since it was picked
        throw ui::Error(QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2")
                            .arg(caminho, arquivo.errorString()));
    }
    const ui::WaitCursor ampulheta;
    db::Query q(db::kDataBase);
    q.sql().setLines({
        QStringLiteral("INSERT INTO KELMO_MAT.SOLICITACAO_COMPRA_ANEXOS"),
        QStringLiteral(
            "  (id_solicitacao_compra_anexos, ano_solicitacao, numero_solicitacao, nome_arquivo, anexo,"),
        QStringLiteral("   enviar_fornecedor, usuario, data)"),
        QStringLiteral("VALUES"),
        QStringLiteral(
            "  (:id_solicitacao_compra_anexos, :ano_solicitacao, :numero_solicitacao, :nome_arquivo, "
            ":anexo,"),
        QStringLiteral("   :enviar_fornecedor, :usuario, :data)"),
    });
    q.paramByName(QStringLiteral("id_solicitacao_compra_anexos"))
        .setAsFloat(session::ProximaSequencia(kSequenciaAnexos));
    q.paramByName(QStringLiteral("ano_solicitacao"))
        .setAsFloat(campo(QStringLiteral("ANO_SOLICITACAO")).asFloat());
    q.paramByName(QStringLiteral("numero_solicitacao"))
        .setAsFloat(campo(QStringLiteral("NUMERO_SOLICITACAO")).asFloat());
    q.paramByName(QStringLiteral("nome_arquivo")).setAsString(info.fileName());
    q.paramByName(QStringLiteral("anexo")).setAsBlobStream(arquivo);
    q.paramByName(QStringLiteral("enviar_fornecedor")).setAsInteger(1);
    q.paramByName(QStringLiteral("usuario")).setAsString(session::RetornaUsuarioBanco());
    q.paramByName(QStringLiteral("data")).setAsDateTime(db::makeDateTime(session::DataHoraServidor().date()));
    q.execSQL();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::B_ExcluiAnexoClick() {
    if (!Q_Anexos.active() || Q_Anexos.isEmpty() ||
        anexo(QStringLiteral("ID_SOLICITACAO_COMPRA_ANEXOS")).isNull())
        return;
    if (ui::messageDlg(QStringLiteral("Deseja excluir o arquivo?"), ui::MsgKind::Confirmation,
                       ui::mbYes | ui::mbNo) != ui::ModalResult::Yes)
        return;
    Q_Anexos.deleteRecord();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::B_VisualizaAnexoClick() {
    if (!Q_Anexos.active() || Q_Anexos.isEmpty()) return;
    const ui::WaitCursor ampulheta;
    // A new folder of its own for every file viewed: two files of one name never meet, and no name
    // stored in the database reaches outside it. It goes again unless the file is written whole.
    QTemporaryDir pasta(QDir::tempPath() + QStringLiteral("/anexo-XXXXXX"));
    if (!pasta.isValid())
        throw ui::Error(QStringLiteral("Não foi possível criar uma pasta em \"%1\": %2")
                            .arg(QDir::tempPath(), pasta.errorString()));
    const QString caminho =
        pasta.filePath(nomeArquivoSeguro(anexo(QStringLiteral("NOME_ARQUIVO")).asString()));
    QFile arquivo(caminho);
    const auto naoGravou = [&] {
        // A write cut short says nothing of its own: the disk is full or the file may grow no more.
        const QString motivo = arquivo.error() != QFileDevice::NoError
                                   ? arquivo.errorString()
                                   : QStringLiteral("gravado só em parte; o disco pode estar cheio");
        return ui::Error(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(caminho, motivo));
    };
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::NewOnly)) throw naoGravou();
    const db::BlobCell celula{QStringLiteral("KELMO_MAT.SOLICITACAO_COMPRA_ANEXOS"), QStringLiteral("ANEXO"),
                              QStringLiteral("ID_SOLICITACAO_COMPRA_ANEXOS"),
                              anexo(QStringLiteral("ID_SOLICITACAO_COMPRA_ANEXOS")).value()};
    bool gravado = false;
    try {
        gravado = Q_Anexos.database().saveBlobTo(celula, arquivo);
    } catch (const db::WriteError&) {
        throw naoGravou();  // the disk, not the database
    }
    if (!gravado) return;  // deleted meanwhile
    if (!arquivo.flush()) throw naoGravou();
    arquivo.close();
    pasta.setAutoRemove(false);
    abreArquivo(caminho);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::Q_AnexosAfterPost() {
    Q_Anexos.applyUpdates();
    Q_Anexos.commitUpdates();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::Q_AnexosAfterDelete() {
    Q_Anexos.applyUpdates();
    Q_Anexos.commitUpdates();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::FormClose(ui::CloseAction& Action) {
    TF_DetailGrid2::FormClose(Action);
    gravaEdicaoAnexos();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::gravaEdicaoAnexos() {
    if (!Q_Anexos.active()) return;
    // Text typed into a cell and not left yet reaches the list first.
    Q_Anexos.notify(db::DataEvent::UpdateRecord);
    Q_Anexos.checkBrowseMode();
}

}  // namespace purchase_requests
