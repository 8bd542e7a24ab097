/*
 * Fills a test archive with a small staff data set and gives tests the means to drive forms by
 * keyboard and to read reports as text. PresenzeTest adds jobs, rates and workers on top of what
 * ArchivioTest prepares, so a test inserts just its own attendance rows. ShowActive has to run
 * before Key and Type, which send to the widget that has the focus. TestoReport goes from a report
 * code to an open job, then to prepared pages, then to plain text.
 */
#pragma once

#include "support/ActiveWindow.h"
#include "support/Archivio.h"

#include "platform/db/Database.h"
#include "service/PresenzeDati.h"

#include "app/ReportRegistry.h"
#include "platform/report/Engine.h"
#include "platform/report/Prepared.h"

#include <QApplication>
#include <QDateTime>
#include <QTest>
#include <QWidget>

#include <memory>

namespace test {

// Two workers, rates of every type (in euro, one in dollars), two jobs.
class PresenzeTest : public ArchivioTest {
protected:
    void SetUp() override
    {
        // The base comes first: the inserts below need the archive it sets up.
        ArchivioTest::SetUp();
        Exec(QStringLiteral("INSERT INTO LAVORI (ID_LAV, LAVORO) VALUES ('L1', 'Muratura')"));
        Exec(QStringLiteral("INSERT INTO LAVORI (ID_LAV, LAVORO) VALUES ('L2', 'Intonaco')"));
        // The third value is the type the tests count on: 1 is priced by the hour, so 08.30-17.00
        // at 10 gives 85, and 2 is a payment, kept as a negative amount.
        const char *tariffe[] = {
            "('ORA', 'Ora ordinaria', 1, 10, 'EUR', 'S', 'S', 'N')",
            "('GIO', 'Giornata', 0, 100, 'USD', 'S', 'S', 'N')",
            "('PAG', 'Acconto', 2, 0, 'EUR', 'S', 'S', 'N')",
            "('RIP', 'Riporto', 3, 0, 'EUR', 'S', 'S', 'N')",
            "('ATT', 'Scavo', 4, 0, 'EUR', 'S', 'S', 'S')",
        };
        for (const char *t : tariffe)
            Exec(QStringLiteral(
                     "INSERT INTO TARIFFE (COD_TAR, DESC_TAR, TIPO_TAR, VAL_TAR, DIV_TAR, F_PAGA, F_COSTO, "
                     "F_ATTIVITA) VALUES ") +
                 QLatin1String(t));
        Exec(QStringLiteral("INSERT INTO PERSONALE (ID_CLI, NOMINATIVO, COD_TAR, COD_REP) VALUES ('M1', "
                            "'Neri Luca', 'ORA', 1)"));
        Exec(QStringLiteral("INSERT INTO PERSONALE (ID_CLI, NOMINATIVO, COD_TAR, COD_REP) VALUES ('M2', "
                            "'Gialli Ugo', 'GIO', 3)"));
    }
    // FINE is fixed at 12.00, so a row with the default start lasts four hours, or 240 minutes. An
    // empty job or memo is stored as NULL. The worker is given by COD_CLI (1, 2), not by ID_CLI
    // (M1, M2).
    void Presenza(const QDate &data, int lavoratore, const QString &tariffa, double importo,
                  const QString &divisa = QStringLiteral("EUR"), const QString &lavoro = QString(),
                  const QString &inizio = QStringLiteral("08.00"), int reparto = 1,
                  const QString &memo = QString(), int serieprima = 0, const QString &note = QString())
    {
        Exec(QStringLiteral(
                 "INSERT INTO PRESENZE (DATA, COD_CLI, COD_TAR, IMPORTO, DIVISA, RIF_OP, INIZIO, FINE, "
                 "COD_REP, MEMO, SERIEPRIMA, NOTE) VALUES (?, ?, ?, ?, ?, ?, ?, '12.00', ?, ?, ?, ?)"),
             {QDateTime(data, QTime(0, 0)), lavoratore, tariffa, importo, divisa,
              lavoro.isEmpty() ? QVariant() : QVariant(lavoro), inizio, reparto,
              memo.isEmpty() ? QVariant() : QVariant(memo), serieprima, note});
    }
    QVariant Loc(const QString &sql) { return m_dati->Database3->SelectValue(sql); }
    int LocCount(const QString &table)
    {
        return Loc(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
    }
    std::unique_ptr<service::CopiaLocale> Copia(const QString &modello, const QString &nome)
    {
        return std::make_unique<service::CopiaLocale>(*m_dati->Database3, modello, nome);
    }
};

// Shows a form as a window of its own and gives it the keyboard.
inline void ShowActive(QWidget *form)
{
    form->show();
    EXPECT_TRUE(test::Activated(form));
    QApplication::processEvents();
}

// Keys as the user types them, to whatever has the focus.
inline void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target = QApplication::focusWidget();
    // With no focused widget the key goes to the active window instead.
    if (target == nullptr) target = QApplication::activeWindow();
    QTest::keyClick(target, Qt::Key(key), modifiers);
}

inline void Type(const QString &text)
{
    // The focus is looked up again for each character: the first one typed in a grid cell opens an
    // editor, which must get the rest.
    for (const QChar c : text)
        QTest::keyClicks(QApplication::focusWidget(), QString(c));
}

// The text of every page of a report code's run, pages joined.
inline QString TestoReport(int codice, QObject *owner)
{
    app::ReportContext context;
    context.owner = owner;
    const app::ReportJob job = app::OpenReport(codice, context);
    // A code that opens no report gives an empty text.
    if (job.report == nullptr) return {};
    const rep::PreparedReport pagine = rep::Prepare(*job.report);
    QStringList testo;
    for (const rep::PreparedPage &pagina : pagine.pages)
        testo << rep::PageText(pagina);
    return testo.join(QLatin1Char('\n'));
}

} // namespace test
