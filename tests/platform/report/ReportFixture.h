#pragma once

#include "PdfReader.h"
#include "platform/db/DbFixture.h"
#include "platform/report/GraphicItems.h"
#include "platform/report/Report.h"
#include "platform/report/TextItems.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

// A SQLite database with a table of items, and a report laid out as the system's listings are:
// screen pixels, a header with a title, a column header, one detail line per item and a footer
// with the page number.
class ReportFixture : public DbFixture {
protected:
    void SetUp() override {
        if (!pdf::toolsAvailable()) GTEST_SKIP() << "poppler's pdftotext and pdfimages are not installed";
        DbFixture::SetUp();
        exec(R"(CREATE TABLE "KELMO.ITEM"(ID INTEGER PRIMARY KEY, NOME VARCHAR2(40), VALOR NUMBER,
                  DATA DATE, OBS VARCHAR2(4000)))");
    }

public:
    // Items 1..count named "Item0001"...; VALOR = id * 1.5; DATA = 2024-01-01 + id days.
    void addItems(int count) {
        const QByteArray sql =
            QStringLiteral(
                R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)
               INSERT INTO "KELMO.ITEM"(ID, NOME, VALOR, DATA)
               SELECT i, 'Item' || substr('0000' || i, -4), i * 1.5, 45292 + i FROM n)")
                .arg(count)
                .toUtf8();
        exec(sql.constData());
    }

    std::unique_ptr<db::Query> items(const char* order = "ORDER BY ID") {
        auto q = query({"SELECT ID, NOME, VALOR, DATA, OBS FROM KELMO.ITEM", order});
        q->open();
        return q;
    }

protected:
    QString pdfPath(const QString& name = QStringLiteral("out.pdf")) const { return dir.filePath(name); }

    // Header 66, column header 20, detail 17 and footer 30 pixels high: detail bands on a page.
    static int rowsPerPage(const report::Report& r) {
        return int((r.page().usableHeight() - 66 - 20 - 30) / 17);
    }

    // Header 66, column header 20, detail 17 and footer 30 pixels high.
    static void buildListing(report::Report& r) {
        using namespace report;
        r.page().setUnits(Units::Pixels);
        r.setTitle(QStringLiteral("Listagem"));
        r.pageHeader().setHeight(66);
        auto& title = r.pageHeader().add<ReportLabel>(QStringLiteral("Title"));
        title.setCaption(QStringLiteral("Listagem de Itens"));
        title.setGeometry(0, 40, 300, 20);
        title.setAlignment(Alignment::Right);
        title.setAlignToBand(true);

        r.columnHeader().setHeight(20);
        r.columnHeader().setColour(Qt::lightGray);
        for (const char* caption : {"Codigo", "Nome"}) {
            auto& label = r.columnHeader().addToRight<ReportLabel>(120);
            label.setCaption(QString::fromLatin1(caption));
        }

        r.detail().setHeight(17);
        auto& id = r.detail().add<ReportDataText>(QStringLiteral("ID"));
        id.setFieldName(QStringLiteral("ID"));
        id.setGeometry(0, 0, 120, 17);
        id.setAlignment(Alignment::Right);
        auto& name = r.detail().add<ReportDataText>(QStringLiteral("NOME"));
        name.setFieldName(QStringLiteral("NOME"));
        name.setGeometry(130, 0, 120, 17);

        r.pageFooter().setHeight(30);
        r.pageFooter().frame().top = true;
        auto& page = r.pageFooter().add<ReportSystemData>(QStringLiteral("PageNumber"));
        page.setKind(ReportSystemData::Kind::PageNumber);
        page.setPrefix(QStringLiteral("Página: "));
        page.setGeometry(0, 8, 100, 17);
        page.setAlignment(Alignment::Right);
        page.setAlignToBand(true);
        auto& printed = r.pageFooter().add<ReportSystemData>(QStringLiteral("PrintedAt"));
        printed.setKind(ReportSystemData::Kind::DateTime);
        printed.setPrefix(QStringLiteral("Emissão: "));
        printed.setGeometry(0, 8, 250, 17);
    }
};
