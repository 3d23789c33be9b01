#pragma once

#include <QString>

namespace session {

// Settings of an installation that the library reads when it connects by itself: where the
// database is and as whom to connect, and the password of the database role it enables.
//
// They come from the file named by KELMO_SETTINGS, or "kelmo_solicitacao.ini" beside the host's
// executable, section [Database]: Engine, ServerName, UserName, Password, Extension, RolePassword.
// The environment variables KELMO_DB_ENGINE, KELMO_DB_SERVER, KELMO_DB_USER, KELMO_DB_PASSWORD,
// KELMO_DB_EXTENSION and KELMO_ROLE_PASSWORD take precedence. Passwords are never logged or shown.
struct DeploymentSettings {
    QString engine = QStringLiteral("SQLITE");
    QString serverName;
    QString userName;
    QString password;
    QString extension;
    QString rolePassword;

    static DeploymentSettings load();
    static QString settingsFilePath();
};

}  // namespace session
