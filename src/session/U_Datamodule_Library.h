#pragma once

#include "platform/db/Database.h"
#include "platform/ui/GridStyle.h"
#include "platform/ui/Translator.h"

#include <QStringList>

namespace session {

// The module every screen shares: the database "Data_Base", the language dispatcher, the
// toolkit's translations and the grid style sheets.
class TDataModule_Library {
public:
    TDataModule_Library();
    ~TDataModule_Library();
    TDataModule_Library(const TDataModule_Library&) = delete;
    TDataModule_Library& operator=(const TDataModule_Library&) = delete;

    db::Database Database1{db::kDataBase};
    ui::LanguageDispatcher siLangDispatcher_Main;
    // Main_StyleRepository: the style sheets "Windows Standard" of table and banded table views.
    ui::GridStyleSheet Default;
    ui::GridStyleSheet Default2;

    // Loads the toolkit's translations from the file beside the host's executable.
    void DataModuleCreate();
    // After the library connected by itself: role, session formats and company.
    void Database1AfterConnect();
    // Makes a company current for the session.
    void SetEmpresa(double empresa);

    // The parameter list used when the library connects by itself.
    static QStringList designParams();
    // Name of the grid toolkit's translation file.
    static QString translationFileName() { return QStringLiteral("traducaodevexpress.ini"); }
};

// The single instance, created at load and freed by LibExit.
extern TDataModule_Library* DataModule_Library;

}  // namespace session
