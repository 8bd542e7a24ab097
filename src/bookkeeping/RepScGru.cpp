/*
 * Prints the due dates of customers or suppliers grouped by partner. The constructor loads
 * finished rows through RigheScadenzario, puts the partner's data and the column captions in the
 * group header, one due date in each detail line, and sums in the group footer and the summary.
 * Callbacks run at print time set what depends on the current row: bold for expired dates and the
 * credit line. Column positions are worked out once and reused, so that totals stand under their
 * amounts.
 */
#include "bookkeeping/RepScGru.h"

#include "app/Settings.h"
#include "bookkeeping/RepScad.h"
#include "platform/report/DataSource.h"
#include "platform/report/Report.h"

#include <memory>

namespace bookkeeping {

using rapporti::kRiga;

TRepScGru::TRepScGru(QObject *owner, int codice, const SceltaScadenze &scelta, const QDate &oggi)
    : TRepRapporto(owner,
                   QStringLiteral("Scadenzario ") +
                       (codice == 80 ? QStringLiteral("Clienti") : QStringLiteral("Fornitori")),
                   rapporti::RigaPeriodo(scelta.inizio, scelta.fine, app::Setting(QStringLiteral("DIVISA"))),
                   true)
{
    QuickRep1.Description()[0] = QStringLiteral("Scadenzario");
    ImpostaRighe(RigheScadenzario(codice == 80, true, scelta, oggi));
    const QString display = rapporti::FormatoDisplay();
    const QString importi = rapporti::MascheraImporti();
    // Exposure is what the partner still owes, or is still owed, less the recorded amounts, so the
    // sign of debit and credit turns with the partner kind. For a customer with 1000 in debit, 200
    // in credit and 300 recorded it is 500.
    const QString esposizione = codice == 80 ? QStringLiteral("SUM(NDARE)-SUM(NAVERE)-SUM(NVERSA)")
                                             : QStringLiteral("SUM(NAVERE)-SUM(NDARE)-SUM(NVERSA)");

    struct Colonna {
        const char *caption;
        const char *field;
        double width;
        bool amount;
    };
    const Colonna colonne[] = {{"Scadenza", "SCADENZA", 22, false},
                               {"Dare", "NDARE", 26, true},
                               {"Avere", "NAVERE", 26, true},
                               {"Tipo Documento", "TIPODOC", 30, false},
                               {"Numero", "NUMDOC", 14, false},
                               {"Data", "DATADOC", 22, false},
                               {"Appunto", "APPUNTO", 26, false},
                               {"Importo", "NVERSA", 26, true},
                               {"Annotazioni", "ANNOTAZIONI", 70, false}};

    // Grouping by code works because the rows come ordered by name and then by COD_SUB: a
    // partner's rows are adjacent, and two partners with the same name stay apart.
    rep::Group &partner = QuickRep1.AddGroup(QStringLiteral("COD_SUB"), 3 * kRiga + 9);
    // Only "N" keeps partners on the same page; any other value, an empty one included, starts a
    // new page.
    partner.SetNewPageBefore(app::Setting(QStringLiteral("SALTOSCADENZE")).trimmed() != QLatin1String("N"));
    rep::Band &header = partner.Header();
    Campo(header, QStringLiteral("SCADNOME"), 0, 1, 120).GetFont().bold = true;
    Campo(header, QStringLiteral("SCADID"), 125, 1, 30);
    Campo(header, QStringLiteral("SCADTEL"), 160, 1, 90);
    Campo(header, QStringLiteral("SCADCITTA"), 0, 1 + kRiga, 160);
    rep::Band &detail = *QuickRep1.Detail();
    QList<rep::TextElement *> grassetto;
    QHash<QString, double> lefts;
    double left = 0;
    // Each column starts 1.5 after the end of the one before: Scadenza at 0, Dare at 22 + 1.5 =
    // 23.5, Avere at 51. The captions go in the group header, so they print again for each
    // partner.
    for (const Colonna &colonna : colonne) {
        const QString field = QLatin1String(colonna.field);
        Didascalia(header, QStringLiteral("L") + field, left, 3 + 2 * kRiga, colonna.width,
                   QString::fromUtf8(colonna.caption), colonna.amount);
        auto &value = Campo(detail, field, left, 0.5, colonna.width, colonna.amount ? display : QString());
        // The notes stay out of the list, so they keep their normal weight on expired rows.
        if (field != QLatin1String("ANNOTAZIONI")) grassetto << &value;
        lefts.insert(field, left);
        left += colonna.width + 1.5;
    }
    rep::TableSource *righe = Righe;
    // Bold is both set and cleared here, because the same elements print every row.
    detail.BeforePrint = [righe, grassetto](rep::PrintContext &) {
        const bool scaduta = righe->Value(QStringLiteral("SCADUTA")).toBool();
        for (rep::TextElement *element : grassetto)
            element->GetFont().bold = scaduta;
    };

    // Partner totals; the credit line prints only for a partner that has one, as read when its
    // group starts.
    rep::Band &footer = partner.AddFooter(2 * kRiga + 4);
    rep::Frame top;
    top.top = true;
    footer.SetFrame(top);
    Didascalia(footer, QStringLiteral("Totali"), 0, 1, 20, QStringLiteral("Totali"));
    // Adds a sum under the column of its field, 26 wide like the three amount columns. In the
    // footer it resets after printing, so each partner starts from zero; in the summary it never
    // resets and covers the whole report.
    auto somma = [&](rep::Band &band, const QString &name, const QString &field, double topMm,
                     const QString &mask) {
        auto &value =
            Somma(band, name, lefts.value(field), topMm, 26, QStringLiteral("SUM(%1)").arg(field), mask);
        value.SetResetAfterPrint(&band == &footer);
        return &value;
    };
    somma(footer, QStringLiteral("PartnerDare"), QStringLiteral("NDARE"), 1, display);
    somma(footer, QStringLiteral("PartnerAvere"), QStringLiteral("NAVERE"), 1, display);
    somma(footer, QStringLiteral("PartnerVersa"), QStringLiteral("NVERSA"), 1, display);
    auto &fido = Didascalia(footer, QStringLiteral("LFido"), lefts.value(QStringLiteral("TIPODOC")),
                            1 + kRiga, 20, QStringLiteral("Fido"));
    auto &valoreFido = Campo(footer, QStringLiteral("NFIDO"), lefts.value(QStringLiteral("TIPODOC")) + 20,
                             1 + kRiga, 30, display);
    Didascalia(footer, QStringLiteral("LEsposizione"), lefts.value(QStringLiteral("APPUNTO")) - 10, 1 + kRiga,
               30, QStringLiteral("Esposizione"));
    Somma(footer, QStringLiteral("PartnerEsposizione"), lefts.value(QStringLiteral("NVERSA")), 1 + kRiga, 26,
          esposizione, importi)
        .SetResetAfterPrint(true);
    // Shared by two callbacks that run after the constructor has returned, so the flag cannot be a
    // plain local variable. NFIDO is 0 for a partner without a credit line, which leaves the flag
    // false.
    auto conFido = std::make_shared<bool>(false);
    header.BeforePrint = [righe, conFido](rep::PrintContext &) {
        *conFido = righe->Value(QStringLiteral("NFIDO")).toDouble() > 0;
    };
    // Caption and value are switched together, and for each partner, so that one partner's state
    // does not remain for the next.
    footer.BeforePrint = [conFido, &fido, &valoreFido](rep::PrintContext &) {
        fido.SetVisible(*conFido);
        valoreFido.SetVisible(*conFido);
    };

    rep::Band &summary = QuickRep1.AddBand(rep::BandKind::Summary, 2 * kRiga + 6);
    summary.SetFrame(top);
    Didascalia(summary, QStringLiteral("TOTALI"), 0, 2, 20, QStringLiteral("TOTALI"));
    somma(summary, QStringLiteral("SommaDare"), QStringLiteral("NDARE"), 2, importi);
    somma(summary, QStringLiteral("SommaAvere"), QStringLiteral("NAVERE"), 2, importi);
    somma(summary, QStringLiteral("SommaVersa"), QStringLiteral("NVERSA"), 2, importi);
    Didascalia(summary, QStringLiteral("LEsposizioneTotale"), lefts.value(QStringLiteral("APPUNTO")) - 10,
               2 + kRiga, 30, QStringLiteral("Esposizione"));
    // Same formula as the partner's exposure, but without the reset, so it is computed over all
    // the rows.
    Somma(summary, QStringLiteral("EsposizioneTotale"), lefts.value(QStringLiteral("NVERSA")), 2 + kRiga, 26,
          esposizione, importi);
}

} // namespace bookkeeping
