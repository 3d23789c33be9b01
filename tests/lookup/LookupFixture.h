#pragma once

// A host database with companies and service orders for the search dialogs, an exception handler
// that records what reaches it, and helpers to read what a dialog lists.

#include "platform/ui/Application.h"
#include "support/HostDatabase.h"
#include "support/UiTestSupport.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTimer>

class LookupTest : public HostDatabaseTest {
protected:
    void SetUp() override {
        HostDatabaseTest::SetUp();
        exec(R"(INSERT INTO KELMO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES
                    (1, 'MARIANA TEIXEIRA'), (2, 'Ana Maria'), (3, 'Juliana Paes'), (4, 'Bruno'),
                    (5, 'Mariana Lopes'), (10, 'Décio & Filhos'), (12, 'O''Neil Ltda');
                INSERT INTO KELMO_MAN.ORDEM_SERVICO
                    (SEQUENCIAL_ORDEM_SERVICO, CODIGO_EMPRESA, DESCRICAO_ORDEM_SERVICO, DATA_ABERTURA,
                     DATA_ENCERRAMENTO) VALUES
                    (101, 1, 'Troca de rolamento', TO_DATE('15/03/2024 10:30', 'DD/MM/YYYY HH24:MI'), NULL),
                    (102, 1, 'Pintura do galpão', TO_DATE('02/03/2024', 'DD/MM/YYYY'), NULL),
                    (103, 2, 'Revisão da bomba', TO_DATE('20/11/2023', 'DD/MM/YYYY'), NULL),
                    (104, 2, 'Solda do portão', TO_DATE('10/01/2024', 'DD/MM/YYYY'),
                          TO_DATE('12/01/2024', 'DD/MM/YYYY')))");
        ui::Application::instance().setExceptionHandler(
            [this](std::exception_ptr e) { errors << ui::exceptionMessage(e); });
    }

    void TearDown() override {
        ui::Application::instance().setExceptionHandler({});
        HostDatabaseTest::TearDown();
    }

    // Values of a field of every row of a dataset, in its order, as text.
    static QStringList values(db::Dataset& ds, const QString& field) {
        QStringList list;
        const int at = ds.recNo();
        for (ds.first(); !ds.eof(); ds.next()) list << ds.fieldByName(field).asString();
        if (at > 0) ds.setRecNo(at);
        return list;
    }

    static QWidget* focused() { return QApplication::focusWidget(); }

    // Clicks the title of a grid's column, as the user does.
    static void clickTitle(QTableView* grid, int column) {
        QHeaderView* titles = grid->horizontalHeader();
        const QPoint at(titles->sectionViewportPosition(column) + titles->sectionSize(column) / 2,
                        titles->height() / 2);
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, at);
    }

    // Messages that reached the application's exception handler.
    QStringList errors;
};

// Closes the active modal window and fails the test when a dialog that should have closed by
// itself is still open after a long while, so that a fault cannot hang the suite.
class Watchdog {
public:
    explicit Watchdog(int milliseconds = 20000) {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ADD_FAILURE() << "window still open: " << modal->objectName().toStdString();
                modal->close();
            }
        });
        timer_.start(milliseconds);
    }

private:
    QTimer timer_;
};
