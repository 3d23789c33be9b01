#pragma once

// Reads back the first sheet of a workbook file and the styles of its cells (the unzip tool
// extracts the parts).

#include <QProcess>
#include <QString>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace testsupport {

// A member of a workbook file, as the unzip tool extracts it.
inline QByteArray zipMember(const QString& zip, const QString& member) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, member});
    EXPECT_TRUE(unzip.waitForFinished()) << "unzip did not run";
    EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardError().toStdString();
    return unzip.readAllStandardOutput();
}

// The cells of a sheet and the styles they point to, read back from the file.
struct Workbook {
    struct Cell {
        QString type;  // "inlineStr" for texts, empty for numbers
        int style = 0;
        QString value;
    };
    struct Style {
        int numFmtId = 0;
        bool bold = false;
    };
    std::map<QString, Cell> cells;
    std::vector<Style> styles;
    std::map<int, QString> numFmts;
    QString frozenPane;  // ySplit of a frozen pane
    std::vector<double> widths;
    QString dimension;

    explicit Workbook(const QString& path) {
        readSheet(zipMember(path, QStringLiteral("xl/worksheets/sheet1.xml")));
        readStyles(zipMember(path, QStringLiteral("xl/styles.xml")));
    }

    const Cell& cell(const QString& ref) const {
        static const Cell none{QStringLiteral("(none)"), -1, {}};
        const auto it = cells.find(ref);
        return it == cells.end() ? none : it->second;
    }
    // The number format of a cell's style: its code, or "builtin N".
    QString format(const QString& ref) const {
        const int id = styles.at(size_t(cell(ref).style)).numFmtId;
        const auto it = numFmts.find(id);
        return it != numFmts.end() ? it->second : QStringLiteral("builtin %1").arg(id);
    }
    bool bold(const QString& ref) const { return styles.at(size_t(cell(ref).style)).bold; }

private:
    void readSheet(const QByteArray& xml) {
        QXmlStreamReader r(xml);
        QString ref;
        while (!r.atEnd()) {
            r.readNext();
            if (!r.isStartElement()) continue;
            const auto a = r.attributes();
            if (r.name() == QLatin1String("dimension")) dimension = a.value("ref").toString();
            if (r.name() == QLatin1String("pane") && a.value("state") == QLatin1String("frozen"))
                frozenPane = a.value("ySplit").toString();
            if (r.name() == QLatin1String("col")) widths.push_back(a.value("width").toDouble());
            if (r.name() == QLatin1String("c")) {
                ref = a.value("r").toString();
                cells[ref] = {a.value("t").toString(), a.value("s").toInt(), {}};
            }
            if (r.name() == QLatin1String("v") || r.name() == QLatin1String("t"))
                cells[ref].value = r.readElementText();
        }
        EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    }
    void readStyles(const QByteArray& xml) {
        QXmlStreamReader r(xml);
        std::vector<bool> boldFonts;
        bool inXfs = false;
        while (!r.atEnd()) {
            r.readNext();
            if (r.isEndElement() && r.name() == QLatin1String("cellXfs")) inXfs = false;
            if (!r.isStartElement()) continue;
            const auto a = r.attributes();
            if (r.name() == QLatin1String("numFmt"))
                numFmts[a.value("numFmtId").toInt()] = a.value("formatCode").toString();
            if (r.name() == QLatin1String("font")) boldFonts.push_back(false);
            if (r.name() == QLatin1String("b")) boldFonts.back() = true;
            if (r.name() == QLatin1String("cellXfs")) inXfs = true;
            if (inXfs && r.name() == QLatin1String("xf"))
                styles.push_back(
                    {a.value("numFmtId").toInt(), boldFonts.at(size_t(a.value("fontId").toInt()))});
        }
    }
};

}  // namespace testsupport
