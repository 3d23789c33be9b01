#include "session/U_Datamodule_Library.h"

#include "platform/db/Query.h"
#include "platform/db/SqlLexer.h"
#include "platform/ui/Localizer.h"
#include "session/DeploymentSettings.h"
#include "session/SessionState.h"

#include <QCoreApplication>
#include <QDir>

namespace session {

TDataModule_Library* DataModule_Library = nullptr;

namespace {

ui::GridStyleSheet windowsStandard(bool banded) {
    const QFont verdana(QStringLiteral("Verdana"), 8);
    auto style = [&](QColor background, QColor text) { return ui::GridStyle{background, text, verdana}; };
    ui::GridStyleSheet s;
    s.caption = QStringLiteral("Windows Standard");
    s.content = style(Qt::white, Qt::black);
    s.contentEven = style(QColor(0xF1, 0xF0, 0xED), Qt::black);
    s.contentOdd = style(Qt::white, Qt::black);
    s.inactive = style(QColor(0x0A, 0x24, 0x6A), Qt::white);
    s.selection = style(QColor(0x0A, 0x24, 0x6A), Qt::white);
    s.footer = style(QColor(0xD4, 0xD0, 0xC8), Qt::black);
    s.group = style(Qt::gray, QColor(0xD4, 0xD0, 0xC8));
    s.groupByBox = style(QColor(0x3A, 0x6E, 0xA5), Qt::white);
    s.header = ui::GridStyle{QColor(0xDE, 0xDE, 0xBC), QColor(), verdana};
    s.indicator = style(QColor(0xD4, 0xD0, 0xC8), Qt::black);
    s.preview = style(Qt::white, QColor(0x0A, 0x24, 0x6A));
    if (banded)
        s.bandHeader =
            ui::GridStyle{QColor(0xD4, 0xD0, 0xC8), Qt::black, QFont(QStringLiteral("Tahoma"), 10)};
    return s;
}

}  // namespace

TDataModule_Library::TDataModule_Library()
    : Default(windowsStandard(false)), Default2(windowsStandard(true)) {
    const DeploymentSettings settings = DeploymentSettings::load();
    Database1.setDriverName(settings.engine);
    Database1.setParams(designParams());
    Database1.afterConnect = [this](db::Database&) { Database1AfterConnect(); };
    DataModuleCreate();
}

TDataModule_Library::~TDataModule_Library() {
    Database1.close();
}

QStringList TDataModule_Library::designParams() {
    const DeploymentSettings s = DeploymentSettings::load();
    QStringList params = {
        QStringLiteral("SERVER NAME=") + s.serverName,
        QStringLiteral("NET PROTOCOL=TNS"),
        QStringLiteral("OPEN MODE=READ/WRITE"),
        QStringLiteral("SCHEMA CACHE SIZE=8"),
        QStringLiteral("LANGDRIVER=BLLT1PT0"),
        QStringLiteral("SQLQRYMODE=SERVER"),
        QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
        QStringLiteral("SCHEMA CACHE TIME=-1"),
        QStringLiteral("MAX ROWS=-1"),
        QStringLiteral("BATCH COUNT=200"),
        QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
        QStringLiteral("SCHEMA CACHE DIR="),
        QStringLiteral("ENABLE BCD=FALSE"),
        QStringLiteral("ENABLE INTEGERS=FALSE"),
        QStringLiteral("LIST SYNONYMS=NONE"),
        QStringLiteral("ROWSET SIZE=20"),
        QStringLiteral("BLOBS TO CACHE=6144"),
        QStringLiteral("BLOB SIZE=8192"),
        QStringLiteral("USER NAME=") + s.userName,
        QStringLiteral("PASSWORD=") + s.password,
        QStringLiteral("DEFAULT COMPANY=1"),
    };
    if (!s.extension.isEmpty()) params << QStringLiteral("EXTENSION=") + s.extension;
    return params;
}

void TDataModule_Library::DataModuleCreate() {
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(translationFileName());
    ui::Localizer& localizer = ui::Localizer::instance();
    if (!localizer.loadFromFile(path)) return;
    localizer.setLanguageIndex(1);
    localizer.setActive(true);
}

void TDataModule_Library::Database1AfterConnect() {
    db::Query q(Database1.databaseName());
    // The role's password is a deployment setting; the engine's errors never carry the statement.
    const QString rolePassword = DeploymentSettings::load().rolePassword;
    if (rolePassword.isEmpty())
        throw db::Error(
            QStringLiteral("A senha de acesso ao banco de dados não está configurada. Procure o "
                           "administrador do sistema.\nRolePassword (KELMO_ROLE_PASSWORD)"));
    q.sql().setText(QStringLiteral("SET ROLE KELMO_USER IDENTIFIED BY ") +
                    db::sql::quoteIdentifier(rolePassword));
    q.execSQL();
    q.sql().setText(QStringLiteral("BEGIN KELMO.SET_NLS_PARAMETERS; END;"));
    q.execSQL();
    q.sql().setText(QStringLiteral("BEGIN KELMO.PKG_KELMO.SET_EMPRESA(:empresa); END;"));
    double empresa = 1;
    if (!db::textToFloat(Database1.param(QStringLiteral("DEFAULT COMPANY")), &empresa)) empresa = 1;
    q.paramByName(QStringLiteral("empresa")).setAsFloat(empresa);
    q.execSQL();
    keepSessionStateAcrossRollbacks(Database1);
}

void TDataModule_Library::SetEmpresa(double empresa) {
    db::Query q(Database1.databaseName());
    q.sql().setText(QStringLiteral("BEGIN KELMO.PKG_KELMO.SET_EMPRESA(:empresa); END;"));
    q.paramByName(QStringLiteral("empresa")).setAsFloat(empresa);
    q.execSQL();
}

}  // namespace session
