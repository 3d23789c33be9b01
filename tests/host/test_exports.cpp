/*
 * Loads the built library at run time and drives it through its exported C functions alone, as a
 * host program would, on the SQLite connection that the fixture opened. Each test resolves its
 * functions by name, hands the connection over with DBSync, reads failures as text from
 * kelmo_last_error, and calls LibExit before unloading. A last query on the connection shows that
 * the library did not close it, since the fixture still has to.
 */
#include "kelmo_solicitacao_compra.h"

#include "host/HostFixture.h"

#include <QApplication>
#include <QLibrary>
#include <QWidget>

namespace {

using DBSyncFn = void KELMO_CALL (*)(int32_t, const KelmoDbHandle*, int32_t);
using LibExitFn = void KELMO_CALL (*)();
using LastErrorFn = const char* KELMO_CALL (*)();

TEST_F(HostFixture, TheExportsKeepFailuresForTheHostAndUnloadCleanly) {
    QLibrary library(KELMO_LIBRARY_FILE);
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    auto dbSync = reinterpret_cast<DBSyncFn>(library.resolve("DBSync"));
    auto libExit = reinterpret_cast<LibExitFn>(library.resolve("LibExit"));
    auto lastError = reinterpret_cast<LastErrorFn>(library.resolve("kelmo_last_error"));
    ASSERT_TRUE(dbSync && libExit && lastError);

    // An engine name the library does not accept: the call returns normally and the message it
    // leaves names the engine.
    const KelmoDbHandle unknown{"INFORMIX", handle};
    dbSync(0, &unknown, 0);
    EXPECT_TRUE(QString::fromUtf8(lastError()).contains("INFORMIX"));

    handOver("*BDE*LANGUAGE", "3", 1);
    const KelmoDbHandle sqlite{"SQLITE", handle};
    dbSync(7, &sqlite, 9);  // the reserved arguments are ignored
    // The empty text shows that a successful call clears the message left by the failed one before
    // it.
    EXPECT_STREQ(lastError(), "");
    EXPECT_EQ(scalar(R"(SELECT count(*) FROM "KELMO.KELMO_SESSION")"), 0);

    libExit();
    EXPECT_STREQ(lastError(), "");
    EXPECT_TRUE(library.unload());
    // The host's connection is still its own and usable.
    EXPECT_EQ(scalar("SELECT 1"), 1);
}

}  // namespace

namespace {

using ScreenFn = void KELMO_CALL (*)(int32_t, uint8_t);

TEST_F(HostFixture, TwoModelessScreensStayOpenUntilTheLibraryIsReleased) {
    QLibrary library(KELMO_LIBRARY_FILE);
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    auto dbSync = reinterpret_cast<DBSyncFn>(library.resolve("DBSync"));
    auto screen = reinterpret_cast<ScreenFn>(library.resolve("ex_solicitacao_compra_usuario"));
    auto libExit = reinterpret_cast<LibExitFn>(library.resolve("LibExit"));
    auto lastError = reinterpret_cast<LastErrorFn>(library.resolve("kelmo_last_error"));
    ASSERT_TRUE(dbSync && screen && libExit && lastError);

    const KelmoDbHandle sqlite{"SQLITE", handle};
    dbSync(0, &sqlite, 0);
    // The library's windows are widgets of this process's QApplication, so they can be counted
    // from outside by object name.
    auto browsers = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "F_Solicitacao_Compra_Usuario" && w->isVisible()) ++n;
        return n;
    };
    screen(0, 0);
    EXPECT_STREQ(lastError(), "");
    screen(5, 0);
    EXPECT_STREQ(lastError(), "");
    QApplication::processEvents();
    EXPECT_EQ(browsers(), 2);

    libExit();
    EXPECT_STREQ(lastError(), "");
    EXPECT_EQ(browsers(), 0);
    EXPECT_TRUE(library.unload());
    EXPECT_EQ(scalar("SELECT 1"), 1);
}

}  // namespace
