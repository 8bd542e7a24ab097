/*
 * Builds the payment programme: the due dates of a period on one sub-account or several, each
 * sub-account with its current balance, its period totals and the balance that results. The
 * dialog's choices go into a SceltaProgramma, RigheProgramma turns them into rows, and the
 * TRepProg constructor loads those rows before it lays out the bands. RigheProgramma also copies
 * the journal totals from TotaliContiCorrenti into each row, so the handlers that run at print
 * time find them on whichever row of the sub-account is current. The rows must stay sorted by
 * sub-account, because the group breaks when CONTO changes.
 */
#include "bookkeeping/RepProg.h"

#include "app/Dati.h"
#include "app/Settings.h"
#include "bookkeeping/RepScad.h"
#include "platform/core/Italian.h"
#include "platform/core/Mask.h"
#include "platform/core/ValueText.h"
#include "platform/db/Database.h"
#include "platform/report/DataSource.h"
#include "platform/report/Report.h"
#include "printing/CodeBox.h"
#include "printing/Imposta.h"
#include "printing/LookupBox.h"

#include <QSqlQuery>

#include <cmath>

namespace bookkeeping {

using rapporti::kRiga;

SceltaProgramma SceltaProgrammaDaImposta()
{
    const auto [inizio, fine] = rapporti::PeriodoImpostato();
    SceltaProgramma scelta;
    scelta.inizio = inizio;
    scelta.fine = fine;
    // A key that holds no number converts to 0, which RigheProgramma takes as every sub-account
    // above 0.
    scelta.conto = FImposta->DBLookupComboBox1->KeyValue().toInt();
    scelta.divisa = FImposta->DBLookupComboBox3->KeyValue().toString().trimmed();
    if (scelta.divisa.isEmpty()) scelta.divisa = app::Setting(QStringLiteral("DIVISA"));
    return scelta;
}

// The query sums by sub-account and registration currency, so one sub-account can come back in
// several rows; each is changed into `divisa` and added to the same pair. With 100 Dare in the
// target currency and 50 Dare in another that changes to 45, the sub-account ends at 145 Dare.
QHash<int, std::pair<double, double>> TotaliContiCorrenti(const QString &divisa)
{
    QSqlQuery query = Dati->Database2->Run(
        QStringLiteral("SELECT r.DIVISA, SUM(p.DARE) AS NDARE, SUM(p.AVERE) AS NAVERE, p.COD_MAS, p.COD_SUB "
                       "FROM REGISTRO r JOIN PRIMANOTA p ON p.PROTOCOLLO = r.PROTOCOLLO "
                       "WHERE p.COD_MAS = ? GROUP BY p.COD_MAS, p.COD_SUB, r.DIVISA"),
        {app::SettingInteger(QStringLiteral("CONTO_CORRENTE"))});
    QHash<int, std::pair<double, double>> totali;
    for (const QVariantMap &row : rapporti::LeggiRighe(query)) {
        const QString from = ValueText(row.value(QStringLiteral("DIVISA"))).trimmed();
        // Amounts without a currency cannot be changed, so they are skipped before operator[]
        // below creates an entry for them.
        if (from.isEmpty()) continue;
        auto &conto = totali[row.value(QStringLiteral("COD_SUB")).toInt()];
        // SUM gives null when no line of the group has an amount on that side; the running total
        // then stays as it is.
        if (!row.value(QStringLiteral("NDARE")).isNull())
            conto.first += Dati->Cambia(from, divisa, row.value(QStringLiteral("NDARE")).toDouble());
        if (!row.value(QStringLiteral("NAVERE")).isNull())
            conto.second += Dati->Cambia(from, divisa, row.value(QStringLiteral("NAVERE")).toDouble());
    }
    return totali;
}

// Runs the due-date query, then completes each row in memory with the values that the bands print.
QList<QVariantMap> RigheProgramma(const SceltaProgramma &scelta)
{
    // The values fill the question marks in the order of the SQL text: the two period bounds, then
    // the sub-account if one is chosen, whose condition comes last in the WHERE. A new condition
    // must keep text and values in step.
    QVariantList params{QDateTime(scelta.inizio, QTime(0, 0)), QDateTime(scelta.fine, QTime(0, 0))};
    QString conto = QStringLiteral(" AND s.CONTO > 0");
    if (scelta.conto > 0) {
        conto = QStringLiteral(" AND s.CONTO = ?");
        params << scelta.conto;
    }
    QSqlQuery query = Dati->Database2->Run(
        QStringLiteral("SELECT r.DIVISA, r.GENERALE, s.SCADENZA, s.APPUNTO, s.CONTO, s.IMPORTO, p.COD_MAS, "
                       "p.COD_SUB, p.SEGNO, p.SERIEPRIMA, s.POSTIT, f.TIPODOC, f.NUMDOC, f.DATADOC, "
                       "cc.SOTTOCONTO AS NOMECONTO, ") +
            rapporti::ColonneNomi() +
            QStringLiteral(" FROM SCADENZE s JOIN REGISTRO r ON s.PROTOCOLLO = r.PROTOCOLLO "
                           "JOIN PRIMANOTA p ON s.SERIEPRIMA = p.SERIEPRIMA ") +
            rapporti::JoinNomi(QStringLiteral("p")) +
            QStringLiteral("LEFT JOIN FATTURE f ON f.SERIEPRIMA = p.SERIEPRIMA "
                           "LEFT JOIN SOTTOCONTI cc ON cc.COD_SUB = s.CONTO "
                           "WHERE s.SCADENZA >= ? AND s.SCADENZA <= ?") +
            conto + QStringLiteral(" ORDER BY s.CONTO, s.SCADENZA, s.SERIESCAD"),
        params);
    QList<QVariantMap> rows = rapporti::LeggiRighe(query);
    const QHash<int, std::pair<double, double>> totali = TotaliContiCorrenti(scelta.divisa);
    for (QVariantMap &row : rows) {
        // The SQL selects no NDARE or NAVERE: this call has to add them to the row, since the
        // columns and the SUM expressions of the report read them.
        ValoriScadenza(row, scelta.divisa, QDate(), QStringLiteral("IMPORTO"), true);
        const bool agente =
            ValueText(row.value(QStringLiteral("FONTE"))).trimmed() == QLatin1String("Agenti");
        // Rows whose FONTE is Agenti get an empty counterpart; the others take it from
        // PartitaPerFonte.
        row.insert(QStringLiteral("SCADNOME"), agente ? QString() : rapporti::PartitaPerFonte(row));
        // value() gives (0, 0) for a sub-account absent from the totals, such as one outside the
        // current-account group, so its balance starts from zero.
        const auto saldo = totali.value(row.value(QStringLiteral("CONTO")).toInt());
        row.insert(QStringLiteral("RDARE"), saldo.first);
        row.insert(QStringLiteral("RAVERE"), saldo.second);
    }
    return rows;
}

// --- TRepProg ------------------------------------------------------------------------------------------

TRepProg::TRepProg(QObject *owner, const SceltaProgramma &scelta, const QDate &oggi)
    : TRepRapporto(owner, QStringLiteral("Partite Viaggianti"),
                   rapporti::RigaPeriodo(scelta.inizio, scelta.fine, scelta.divisa), true)
{
    // The rows come first because Righe, copied further down for the print handlers, must already
    // be set.
    ImpostaRighe(RigheProgramma(scelta));
    const QString display = rapporti::FormatoDisplay();

    // The company logo at half its size, the header's texts on its right.
    const QString logo = app::Setting(QStringLiteral("Logo")).trimmed();
    if (app::SettingYes(QStringLiteral("StampaLogo")) && !logo.isEmpty()) {
        // Millimetres per pixel at 96 pixels an inch, halved: about 0.132. A logo 200 pixels wide
        // takes about 26.5 mm, and the header's labels then start at about 29.5.
        const double mm = 25.4 / 96.0 / 2.0;
        const double width = app::SettingInteger(QStringLiteral("LogoLarghezza")) * mm;
        const double height = app::SettingInteger(QStringLiteral("LogoAltezza")) * mm;
        rep::Band &header = *QuickRep1.GetBand(rep::BandKind::PageHeader);
        header.Add<rep::Image>(QStringLiteral("Immagine"), 0, 0, width, height, logo);
        for (rep::Label *label : {TestaPagina, Logo, Titolo, Periodo}) {
            label->SetLeft(width + 3);
            label->SetWidth(Larghezza() - width - 3);
        }
        header.SetHeight(std::max(header.Height(), height + 2));
    }

    struct Colonna {
        const char *caption;
        const char *field;
        double width;
        bool amount;
    };
    // The left edges are the running sum of the widths plus a gap of 1.5: 0, 23.5, 49, 76.5 and so
    // on, until the last column ends at 275. Widening one pushes all those to its right.
    const Colonna colonne[] = {{"Scadenza", "SCADENZA", 22, false},
                               {"Appunto", "APPUNTO", 24, false},
                               {"Dare", "NDARE", 26, true},
                               {"Avere", "NAVERE", 26, true},
                               {"Tipo Documento", "TIPODOC", 30, false},
                               {"Numero", "NUMDOC", 14, false},
                               {"Data", "DATADOC", 22, false},
                               {"Contropartita", "SCADNOME", 55, false},
                               {"Annotazioni", "ANNOTAZIONI", 44, false}};
    rep::Band &captions = QuickRep1.AddBand(rep::BandKind::ColumnHeader, 7);
    captions.SetFrame(rep::Frame::Bottom());
    rep::Band &detail = *QuickRep1.Detail();
    // Keeps each column's left edge by field name, so that balances and totals in the other bands
    // line up with Dare and Avere.
    QHash<QString, double> lefts;
    double left = 0;
    for (const Colonna &colonna : colonne) {
        const QString field = QLatin1String(colonna.field);
        Didascalia(captions, QStringLiteral("L") + field, left, 1.5, colonna.width,
                   QString::fromUtf8(colonna.caption), colonna.amount);
        Campo(detail, field, left, 0.5, colonna.width, colonna.amount ? display : QString());
        lefts.insert(field, left);
        left += colonna.width + 1.5;
    }
    const double dareLeft = lefts.value(QStringLiteral("NDARE"));
    const double avereLeft = lefts.value(QStringLiteral("NAVERE"));

    rep::Group &partita = QuickRep1.AddGroup(QStringLiteral("CONTO"), kRiga + 3);
    partita.SetNewPageBefore(rapporti::Preferito(QStringLiteral("NuovaPaginaProgramma")));
    Campo(partita.Header(), QStringLiteral("NOMECONTO"), 0, 1, 150).GetFont().bold = true;
    // The current balance of the sub-account: its journal totals, on the side that prevails.
    rep::Band &saldo = partita.Header().AddChild(kRiga + 2);
    saldo.Add<rep::Label>(QStringLiteral("Oggi"), 0, 0.5, 20, kRiga, FormatDate(oggi));
    Didascalia(saldo, QStringLiteral("LSaldoAttuale"), lefts.value(QStringLiteral("APPUNTO")), 0.5, 24,
               QStringLiteral("Saldo Attuale"));
    auto &saldoDare = saldo.Add<rep::Label>(QStringLiteral("SaldoAttualeDare"), dareLeft, 0.5, 26, kRiga);
    auto &saldoAvere = saldo.Add<rep::Label>(QStringLiteral("SaldoAttualeAvere"), avereLeft, 0.5, 26, kRiga);
    saldoDare.SetAlignment(rep::Align::Right);
    saldoAvere.SetAlignment(rep::Align::Right);
    // The handlers run after this constructor has returned. They hold the pointer and the mask by
    // value, and the captured references denote the labels themselves, not local variables.
    rep::TableSource *righe = Righe;
    // Prints only the difference, on the larger side: 1200 Dare against 900 Avere gives 300 under
    // Dare. Equal totals print a formatted zero under Avere.
    saldo.BeforePrint = [righe, display, &saldoDare, &saldoAvere](rep::PrintContext &) {
        const double dare = righe->Value(QStringLiteral("RDARE")).toDouble();
        const double avere = righe->Value(QStringLiteral("RAVERE")).toDouble();
        const QString text = FormatFloat(display, std::abs(dare - avere));
        saldoDare.SetText(dare > avere ? text : QString());
        saldoAvere.SetText(dare > avere ? QString() : text);
    };

    rep::Band &footer = partita.AddFooter(2 * kRiga + 4);
    rep::Frame top;
    top.top = true;
    footer.SetFrame(top);
    Didascalia(footer, QStringLiteral("LTotaliPartita"), 0, 1, 45, QStringLiteral("Totali Partita Periodo"));
    auto &totaleDare =
        Somma(footer, QStringLiteral("TotaleDare"), dareLeft, 1, 26, QStringLiteral("SUM(NDARE)"), display);
    auto &totaleAvere = Somma(footer, QStringLiteral("TotaleAvere"), avereLeft, 1, 26,
                              QStringLiteral("SUM(NAVERE)"), display);
    // Without the reset, a sub-account's totals would include those printed before it.
    totaleDare.SetResetAfterPrint(true);
    totaleAvere.SetResetAfterPrint(true);
    Didascalia(footer, QStringLiteral("LSaldoFinale"), 0, 1 + kRiga, 45,
               QStringLiteral("Saldo Finale Periodo"));
    auto &finaleDare =
        footer.Add<rep::Label>(QStringLiteral("SaldoFinaleDare"), dareLeft, 1 + kRiga, 26, kRiga);
    auto &finaleAvere =
        footer.Add<rep::Label>(QStringLiteral("SaldoFinaleAvere"), avereLeft, 1 + kRiga, 26, kRiga);
    finaleDare.SetAlignment(rep::Align::Right);
    finaleAvere.SetAlignment(rep::Align::Right);
    // Adds the period's totals to the journal totals and prints the difference on the side that
    // prevails. With 100 Dare and 500 Avere in the period and journal totals of 1200 and 900, d is
    // 1300 and a is 1400, so 100 prints under Avere. When the two are equal both labels stay
    // blank, unlike the current balance.
    footer.BeforePrint = [righe, display, &totaleDare, &totaleAvere, &finaleDare,
                          &finaleAvere](rep::PrintContext &) {
        const double dare = totaleDare.Evaluate(righe).toDouble();
        const double avere = totaleAvere.Evaluate(righe).toDouble();
        totaleDare.SetVisible(dare > 0);
        totaleAvere.SetVisible(avere > 0);
        const double d = dare + righe->Value(QStringLiteral("RDARE")).toDouble();
        const double a = avere + righe->Value(QStringLiteral("RAVERE")).toDouble();
        finaleDare.SetText(d > a ? FormatFloat(display, d - a) : QString());
        finaleAvere.SetText(a > d ? FormatFloat(display, a - d) : QString());
    };

    rep::Band &summary = QuickRep1.AddBand(rep::BandKind::Summary, kRiga + 6);
    summary.SetFrame(top);
    Didascalia(summary, QStringLiteral("LTotaliGenerali"), 0, 2, 45,
               QStringLiteral("Totali Generali Periodo"));
    // These sums have no reset, so they run over all the sub-accounts printed.
    Somma(summary, QStringLiteral("GeneraleDare"), dareLeft, 2, 26, QStringLiteral("SUM(NDARE)"), display);
    Somma(summary, QStringLiteral("GeneraleAvere"), avereLeft, 2, 26, QStringLiteral("SUM(NAVERE)"), display);
}

} // namespace bookkeeping
