#include "session/DeploymentSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

namespace session {

QString DeploymentSettings::settingsFilePath() {
    const QString named = qEnvironmentVariable("KELMO_SETTINGS");
    if (!named.isEmpty()) return named;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kelmo_solicitacao.ini"));
}

DeploymentSettings DeploymentSettings::load() {
    DeploymentSettings s;
    QSettings ini(settingsFilePath(), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Database"));
    auto pick = [&](const char* env, const char* key, QString& target) {
        const QString fromEnv = qEnvironmentVariable(env);
        if (!fromEnv.isEmpty())
            target = fromEnv;
        else if (ini.contains(QLatin1String(key)))
            target = ini.value(QLatin1String(key)).toString();
    };
    pick("KELMO_DB_ENGINE", "Engine", s.engine);
    pick("KELMO_DB_SERVER", "ServerName", s.serverName);
    pick("KELMO_DB_USER", "UserName", s.userName);
    pick("KELMO_DB_PASSWORD", "Password", s.password);
    pick("KELMO_DB_EXTENSION", "Extension", s.extension);
    pick("KELMO_ROLE_PASSWORD", "RolePassword", s.rolePassword);
    return s;
}

}  // namespace session
