/*
 * Builds a small list report over generated article rows, and turns prepared reports into text
 * that tests compare with stored files. Articles makes the rows, ArticleList binds them to the
 * bands of a report, and ExpectText passes a prepared report through DocumentText before it
 * compares or rewrites the expected file. OpsOf and FindText look at the drawing operations of one
 * page instead and return pointers into that page. Preparing the report is left to the caller.
 */
#pragma once

#include "platform/report/DataSource.h"
#include "platform/report/Prepared.h"
#include "platform/report/Report.h"

#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include "support/TestPaths.h"
#include <ostream>

// Readable QStrings in test failures.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace reptest {

using namespace rep;

// Articles of three categories: CODICE, DESCRIZIONE, CATEGORIA, QTA, PREZZO, IMPORTO.
inline QList<QVariantMap> Articles(int count)
{
    static const char *categories[] = {"Ferramenta", "Giardino", "Vernici"};
    QList<QVariantMap> rows;
    for (int i = 1; i <= count; ++i) {
        // Every fourth row has quantity 0 and so amount 0. Row 3 has quantity 3 at 3.75, which
        // gives 11.25. Multiples of 1.25 are exact in a double, so sums do not pick up rounding
        // noise.
        const int qty = i % 4;
        const double price = 1.25 * i;
        // The category index splits the rows into three consecutive runs, so equal categories are
        // adjacent: with 10 rows, rows 1 to 4 get index 0, 5 to 7 get 1 and 8 to 10 get 2. With a
        // count of 0 the loop does not run, so nothing is divided by zero.
        rows.append({{"CODICE", QStringLiteral("A%1").arg(i, 3, 10, QChar('0'))},
                     {"DESCRIZIONE", QStringLiteral("Articolo %1").arg(i)},
                     {"CATEGORIA", QString::fromLatin1(categories[(i - 1) * 3 / count])},
                     {"QTA", qty},
                     {"PREZZO", price},
                     {"IMPORTO", qty * price}});
    }
    return rows;
}

// A list of articles on a small page, so that a few rows fill it: page header and footer,
// title, column header, detail, summary.
struct ArticleList {
    // Page header, title, column header and footer take 6 + 6 + 5 + 6 = 23 of the height and each
    // row takes 5, so a lower pageHeight breaks the list after fewer rows.
    explicit ArticleList(int rows, double pageHeight = 80) : source(Articles(rows))
    {
        report.SetTitle(QStringLiteral("Elenco Articoli"));
        report.Page().SetSize(120, pageHeight);
        report.Page().SetMargins(10, 5, 10, 5);
        Band &header = report.AddBand(BandKind::PageHeader, 6);
        header.Add<Label>("Ditta", 0, 0, 60, 5, "Ferramenta Rossi & Figli, Città");
        header.Add<SystemData>("Pagina", 70, 0, 30, 5, SystemKind::PageOfPages, "Pagina ");
        report.AddBand(BandKind::Title, 6).Add<Label>("Titolo", 0, 0, 100, 5, "ELENCO ARTICOLI");
        Band &columns = report.AddBand(BandKind::ColumnHeader, 5);
        columns.Add<Label>("HCod", 0, 0, 15, 4, "Codice");
        columns.Add<Label>("HDes", 17, 0, 40, 4, "Descrizione");
        // Position, width and alignment match those of Imp and Tot below, so that heading, amounts
        // and total line up; move all three together.
        columns.Add<Label>("HImp", 70, 0, 30, 4, "Importo").SetAlignment(Align::Right);
        Band &detail = report.SetDetail(&source, 5);
        detail.Add<DataField>("Cod", 0, 0, 15, 4, "CODICE");
        detail.Add<DataField>("Des", 17, 0, 40, 4, "DESCRIZIONE");
        auto &amount = detail.Add<DataField>("Imp", 70, 0, 30, 4, "IMPORTO");
        amount.SetMask("###,##0.00");
        amount.SetAlignment(Align::Right);
        Band &summary = report.AddBand(BandKind::Summary, 6);
        summary.Add<Label>("LTot", 0, 0, 30, 5, "Totale");
        auto &total = summary.Add<Expression>("Tot", 70, 0, 30, 5, "SUM(IMPORTO)");
        total.SetMask("###,##0.00");
        total.SetAlignment(Align::Right);
        report.AddBand(BandKind::PageFooter, 6)
            .Add<SystemData>("Data", 0, 0, 40, 5, SystemKind::DetailCount, "Righe: ");
    }
    // Declared before report, so it is built first and destroyed last; report is given its address
    // in SetDetail.
    TableSource source;
    Report report;
};

// Every page's text under a "--- pagina N ---" line.
inline QString DocumentText(const rep::PreparedReport &report)
{
    QString text;
    for (int i = 0; i < report.PageCount(); ++i)
        text += QStringLiteral("--- pagina %1 ---\n").arg(i + 1) + rep::PageText(report.pages[size_t(i)]);
    return text;
}

// Compares the document's text with data/<name>.txt. With V2K_UPDATE_EXPECTED=1 the file is
// written instead (review the difference before committing it).
inline void ExpectText(const rep::PreparedReport &report, const QString &name)
{
    const QString path = test::DataDir() + QStringLiteral("/") + name + QStringLiteral(".txt");
    const QString actual = DocumentText(report);
    if (qEnvironmentVariableIntValue("V2K_UPDATE_EXPECTED") == 1) {
        QFile out(path);
        // A failed ASSERT leaves only this function, and the calling test goes on after it.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(actual.toUtf8());
        return;
    }
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << qPrintable(path);
    EXPECT_EQ(actual.toStdString(), QString::fromUtf8(in.readAll()).toStdString()) << qPrintable(name);
}

// The operations of a kind on a page.
inline std::vector<const rep::DrawOp *> OpsOf(const rep::PreparedPage &page, rep::OpKind kind)
{
    std::vector<const rep::DrawOp *> ops;
    for (const rep::DrawOp &op : page.ops)
        if (op.kind == kind) ops.push_back(&op);
    return ops;
}

// Returns the first text operation whose text is exactly equal, or null when there is none, so
// check the result before using it.
inline const rep::DrawOp *FindText(const rep::PreparedPage &page, const QString &text)
{
    for (const rep::DrawOp &op : page.ops)
        if (op.kind == rep::OpKind::Text && op.text == text) return &op;
    return nullptr;
}

} // namespace reptest
