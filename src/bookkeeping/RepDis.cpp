/*
 * Lists the rows of the ledger window's second query and shows how the balance moves from the
 * closing figure as they are settled. The constructor sets up the columns and takes the opening
 * balance from the window; the report's BeforePrint puts it in m_saldo, and the detail's callback
 * then moves it on row by row. The callback reads the window's dataset directly, so that dataset
 * must stay alive and open until printing ends.
 */
#include "bookkeeping/RepDis.h"

#include "bookkeeping/PartitariForm.h"
#include "platform/core/Italian.h"
#include "platform/core/Mask.h"
#include "platform/core/ValueText.h"
#include "platform/db/Dataset.h"
#include "platform/report/Band.h"
#include "platform/report/Elements.h"
#include "platform/report/Report.h"
#include "platform/ui/DBCodeField.h"
#include "printing/CodeBox.h"
#include "printing/LookupBox.h"
#include "printing/Periodo.h"

#include <QDate>
#include <QLabel>
#include <QLineEdit>

#include <cmath>

namespace {

const QString kFormato = QStringLiteral("###,###,##0.00");

} // namespace

TRepDis::TRepDis(QObject *owner, TFPartitari &finestra)
    : SchedaReport(owner, {QStringLiteral("Disponibilità Conti"),
                           QStringLiteral("Partite Viaggianti"),
                           {finestra.DBLookupComboBox3->Text(), finestra.DBLookupComboBox1->currentText(),
                            QStringLiteral("Dal ") + FormatDate(QDate::currentDate()) +
                                QStringLiteral(" Al ") + printing::DataStampata(*finestra.MaskEdit2) +
                                QStringLiteral(" - Divisa ") + finestra.DBLookupComboBox2->Text()},
                           false})
{
    db::Dataset &rows = *finestra.Query2;
    Righe(rows);
    // With no rows nothing is printed, not even the balance carried forward.
    QuickRep1.SetPrintIfEmpty(false);
    // The order here fixes the indexes used below: Cella and Sinistra count from 0, so Saldo, the
    // ninth column, is 8. Inserting a column means renumbering those calls.
    Colonne({{QStringLiteral("Data"), 18},
             {QStringLiteral("Appunto"), 15},
             {QStringLiteral("Partita"), 20},
             {QStringLiteral("Tipo Documento"), 31},
             {QStringLiteral("Numero"), 14, true},
             {QStringLiteral("Data"), 18},
             {QStringLiteral("Dare"), 19, true},
             {QStringLiteral("Avere"), 19, true},
             {QStringLiteral("Saldo"), 22, true}});

    // Under the captions, today's date and the closing balance of the window (first page).
    rep::Band &titoli = Titoli();
    // Makes room for the carried line under the captions: its labels start at 7.5 and end at 12.
    titoli.SetHeight(13);
    auto &riporto = titoli.Add<rep::Label>(QStringLiteral("Riporto"), Sinistra(1), 7.5, 60, 4.5,
                                           QStringLiteral("Riporto Saldo"));
    riporto.GetFont().italic = true;
    auto &oggi = titoli.Add<rep::Label>(QStringLiteral("RiportoData"), 0, 7.5, 18, 4.5,
                                        FormatDate(QDate::currentDate()));
    auto &saldo = titoli.Add<rep::Label>(QStringLiteral("RiportoSaldo"), Sinistra(8), 7.5, 22, 4.5,
                                         finestra.Label10->text());
    saldo.SetAlignment(rep::Align::Right);
    // The labels sit in the captions' band, so they are hidden after page 1, where the balance has
    // already moved on.
    titoli.BeforePrint = [&riporto, &oggi, &saldo](rep::PrintContext &context) {
        for (rep::Label *label : {&riporto, &oggi, &saldo})
            label->SetVisible(context.pageNumber == 1);
    };

    const double parziale = finestra.SaldoFinePeriodo().ToDouble();
    // Setting the balance here, and not just once in the constructor, lets a second run of the
    // report start from the same figure. The handler already in place is captured before it is
    // replaced, and is still called.
    QuickRep1.BeforePrint = [this, parziale, previous = QuickRep1.BeforePrint](rep::PrintContext &context) {
        m_saldo = parziale;
        if (previous) previous(context);
    };
    QuickRep1.Detail()->BeforePrint = [this, &rows](rep::PrintContext &) {
        const double dare = rows.FieldByName(QStringLiteral("NDare")).AsFloat();
        const double avere = rows.FieldByName(QStringLiteral("NAvere")).AsFloat();
        // Credit raises the balance and debit lowers it; rounding to four decimals stops binary
        // residue from piling up over many rows. From 1000, a debit of 250.5 leaves 749.5 and a
        // further debit of 800 leaves -50.5. The result depends on the rows coming in order, one
        // call for each.
        m_saldo = std::round((m_saldo + avere - dare) * 10000) / 10000;
        Cella(0).SetText(DayText(rows.FieldByName(QStringLiteral("SCADENZA")).Value()));
        Cella(1).SetText(rows.FieldByName(QStringLiteral("APPUNTO")).AsString());
        Cella(2).SetText(rows.FieldByName(QStringLiteral("NomeMov")).AsString());
        Cella(3).SetText(rows.FieldByName(QStringLiteral("TIPODOC")).AsString());
        Cella(4).SetText(rows.FieldByName(QStringLiteral("NUMDOC")).AsString());
        Cella(5).SetText(DayText(rows.FieldByName(QStringLiteral("DATADOC")).Value()));
        Cella(6).SetText(dare != 0 ? FormatFloat(kFormato, dare) : QString());
        Cella(7).SetText(avere != 0 ? FormatFloat(kFormato, avere) : QString());
        // The sign is dropped and the letter stands for it: 749.5 prints with A and -50.5 as 50.5
        // with D. A balance of exactly 0 gets D.
        Cella(8).SetText(FormatFloat(kFormato, std::abs(m_saldo)) + QLatin1Char(' ') +
                         (m_saldo > 0 ? QStringLiteral("A") : QStringLiteral("D")));
    };
}
