/*
 * Builds report 134 in three steps: a callback registered with the print manager reads the choices
 * from the open settings form, a query gathers the matching due dates and adds computed columns to
 * each row, and the form's constructor lays out the bands over those rows. Query and layout are
 * tied only by column names such as GRUPPO, NFIDO or SCADNOME, so a rename has to be made on both
 * sides. The grouping also relies on the order in which the query returns its rows.
 */
#include "warehouse/RepScadenzeAgenti.h"

#include "app/Dati.h"
#include "app/Settings.h"
#include "bookkeeping/RepScad.h"
#include "platform/core/ValueText.h"
#include "platform/db/Database.h"
#include "platform/report/Band.h"
#include "platform/report/DataSource.h"
#include "platform/report/Elements.h"
#include "platform/report/Report.h"
#include "printing/CodeBox.h"
#include "printing/Documenti.h"
#include "printing/Imposta.h"
#include "printing/Openers.h"

#include <QSqlQuery>

#include <memory>

using bookkeeping::rapporti::kRiga;

namespace warehouse {

// Runs one query, then completes each row in place with the columns the layout prints. Both ends
// of the period are inclusive and bound as midnight, so they compare cleanly with due dates stored
// without a time of day.
QList<QVariantMap> RigheScadenzeClientiAgenti(const bookkeeping::SceltaScadenze &scelta, int agente,
                                              const QDate &oggi)
{
    // The extra conditions land at %1, after the three fixed placeholders. Parameters bind by
    // position: ledger, start, end, then the agent, so the agent's value has to be appended last.
    QString where = bookkeeping::CondizioniScelta(scelta);
    QVariantList params{printing::MastroDiFonte(*Dati, true), QDateTime(scelta.inizio, QTime(0, 0)),
                        QDateTime(scelta.fine, QTime(0, 0))};
    // Zero or a negative code adds no condition, and the rows of every agent come back.
    if (agente > 0) {
        where += QStringLiteral(" and a.cod_sub=?");
        params << agente;
    }
    // The left joins bind tighter than the commas, so provvigioni must stay last in the comma list
    // for their ON clauses to see "a". They keep a due date whose agent or invoice record is
    // absent, with nulls in those columns. Being a join, the query returns a due date once per
    // matching commission row. Sorting by p.cod_sub after the name keeps two customers with the
    // same name from interleaving, which would split their groups.
    QSqlQuery query = Dati->Database2->Run(
        QStringLiteral(
            "select "
            "r.divisa,r.generale,s.rata,s.scadenza,s.appunto,s.conto,s.importo,p.cod_mas,p.cod_sub,p.segno,"
            "p.serieprima,n.nominativo,n.aggiuntiva,n.id_cli,n.telefono,n.cellulare,n.indirizzo,n.citta,n."
            "dare,"
            "(n.divisa) as div,s.tiposcadenza,s.postit,s.note,(a.cod_sub) as agente,g.id_cli as id_age,"
            "f.tipodoc,f.numdoc,f.datadoc "
            "from registro r,primanota p,scadenze s,clienti n,provvigioni a "
            "left join agenti g on g.cod_cli=a.cod_sub "
            "left join fatture f on f.serieprima=a.serieprima "
            "where s.protocollo=r.protocollo and p.serieprima=a.serieprima and s.serieprima=p.serieprima and "
            "p.cod_mas=? and s.scadenza>=? and s.scadenza<=? and n.cod_cli=p.cod_sub%1 "
            "order by a.cod_sub,n.nominativo,p.cod_sub,s.scadenza")
            .arg(where),
        params);
    QList<QVariantMap> rows = bookkeeping::rapporti::LeggiRighe(query);
    const QString divisa = app::Setting(QStringLiteral("DIVISA"));
    for (QVariantMap &row : rows) {
        const auto testo = [&row](const char *column) { return ValueText(row.value(QLatin1String(column))); };
        // A null GENERALE marks a registration without its number. The blanking below follows
        // ValoriScadenza so that nothing that call puts in the three amount columns survives for
        // such a row.
        const bool registrata = !row.value(QStringLiteral("GENERALE")).isNull();
        bookkeeping::ValoriScadenza(row, divisa, oggi);
        // Only a registration that has its number carries amounts.
        if (!registrata)
            for (const char *campo : {"NDARE", "NAVERE", "NVERSA"})
                row.insert(QLatin1String(campo), QVariant());
        // DARE here is the customer's own column, expressed in the customer's currency; that is
        // why the query returns n.divisa as DIV, apart from the registration's DIVISA. A null
        // becomes 0, which the header treats as no credit line.
        const QVariant fido = row.value(QStringLiteral("DARE"));
        row.insert(QStringLiteral("NFIDO"),
                   fido.isNull() ? 0.0 : Dati->Cambia(testo("DIV"), divisa, fido.toDouble()));
        row.insert(QStringLiteral("SCADNOME"),
                   QString(testo("NOMINATIVO") + QLatin1Char(' ') + testo("AGGIUNTIVA")));
        // Trimming removes the six separating spaces when one of the two numbers is empty.
        row.insert(QStringLiteral("SCADTEL"),
                   QString(testo("TELEFONO") + QStringLiteral("      ") + testo("CELLULARE")).trimmed());
        row.insert(QStringLiteral("SCADID"), testo("ID_CLI"));
        row.insert(QStringLiteral("SCADCITTA"),
                   QString(testo("INDIRIZZO") + QStringLiteral("  ") + testo("CITTA")));
        // The group key joins agent and customer, so a customer served by two agents gets a block
        // under each. The slash keeps pairs apart: agent 1 with customer 23 gives "1/23", agent 12
        // with customer 3 gives "12/3".
        row.insert(QStringLiteral("GRUPPO"), QString(testo("AGENTE") + QLatin1Char('/') + testo("COD_SUB")));
    }
    return rows;
}

void RegisterScadenzeAgentiReports()
{
    // Makes a repeated call harmless: the first registration stays.
    if (app::IsRegistered(134)) return;
    printing::RegisterReport(134, [](const app::ReportContext &context) {
        // The period and the agent are read from the settings form, so without it there is nothing
        // to build the query from.
        if (FImposta == nullptr) throw db::Error(QStringLiteral("Aprire \"Impostazioni\" per stampare."));
        bookkeeping::SceltaScadenze scelta = bookkeeping::SceltaDaImposta();
        scelta.soloDebito = false;
        // With no agent chosen the key converts to 0, which the query takes as all agents.
        const int agente = FImposta->DBLookupComboBox1->KeyValue().toInt();
        auto *form = new TRepAgGru(context.owner, scelta, agente, QDate::currentDate());
        printing::CopiaTestiPagina(form->QuickRep1, context);
        return form->Job();
    });
}

} // namespace warehouse

// Loads the rows first, then lays out the customer group, the detail line and the two levels of
// totals. Column positions are computed once, in the header loop, and reused by every band below
// it.
TRepAgGru::TRepAgGru(QObject *owner, const bookkeeping::SceltaScadenze &scelta, int agente, const QDate &oggi)
    : TRepRapporto(owner, QStringLiteral("Scadenzario Agenti"),
                   bookkeeping::rapporti::RigaPeriodo(scelta.inizio, scelta.fine,
                                                      app::Setting(QStringLiteral("DIVISA"))),
                   false)
{
    QuickRep1.SetTitle(QStringLiteral("Scadenzario"));
    QuickRep1.Description() = QStringList{QStringLiteral("Scadenzario"), QStringLiteral("Generale")};
    ImpostaRighe(warehouse::RigheScadenzeClientiAgenti(scelta, agente, oggi));
    const QString display = bookkeeping::rapporti::FormatoDisplay();
    // Exposure is debit less credit less the amounts in NVERSA: 1000 debit, 200 credit and 300
    // paid in leave 500.
    const QString esposizione = QStringLiteral("SUM(NDARE)-SUM(NAVERE)-SUM(NVERSA)");

    struct Colonna {
        const char *caption;
        const char *field;
        double width;
        bool amount;
    };
    // Widths plus gaps of 1.5 put the last column at 167.5 and end it at 189.5, just inside the
    // 190 reached by the header fields. Widening one column means narrowing another.
    const Colonna colonne[] = {{"Scadenza", "SCADENZA", 20, false}, {"Dare", "NDARE", 22, true},
                               {"Avere", "NAVERE", 22, true},       {"Tipo Documento", "TIPODOC", 30, false},
                               {"Numero", "NUMDOC", 15, false},     {"Data", "DATADOC", 20, false},
                               {"Appunto", "APPUNTO", 28, false},   {"Importo", "NVERSA", 22, true}};

    // A new block starts whenever GRUPPO changes from one row to the next, hence the need for
    // sorted rows.
    rep::Group &cliente = QuickRep1.AddGroup(QStringLiteral("GRUPPO"), 3 * kRiga + 9);
    cliente.SetNewPageBefore(app::SettingYes(QStringLiteral("SALTOSCADENZE")));
    rep::Band &header = cliente.Header();
    Campo(header, QStringLiteral("ID_AGE"), 0, 1, 18).GetFont().bold = true;
    Campo(header, QStringLiteral("SCADNOME"), 20, 1, 90).GetFont().bold = true;
    Campo(header, QStringLiteral("SCADID"), 112, 1, 25);
    Campo(header, QStringLiteral("SCADTEL"), 20, 1 + kRiga, 90);
    Campo(header, QStringLiteral("SCADCITTA"), 112, 1 + kRiga, 78);
    auto &fido = Didascalia(header, QStringLiteral("LFido"), 140, 1, 12, QStringLiteral("Fido"));
    auto &valoreFido = Campo(header, QStringLiteral("NFIDO"), 152, 1, 38, display);
    rep::Band &detail = *QuickRep1.Detail();
    QList<rep::TextElement *> grassetto;
    // Left edge of each column by field name. A name that isn't in the table yields 0, so a
    // mistyped one would silently print at the left margin.
    QHash<QString, double> lefts;
    double left = 0;
    for (const Colonna &colonna : colonne) {
        const QString field = QLatin1String(colonna.field);
        Didascalia(header, QStringLiteral("L") + field, left, 3 + 2 * kRiga, colonna.width,
                   QString::fromUtf8(colonna.caption), colonna.amount);
        grassetto << &Campo(detail, field, left, 0.5, colonna.width, colonna.amount ? display : QString());
        lefts.insert(field, left);
        left += colonna.width + 1.5;
    }
    auto &annotazioni = Campo(detail, QStringLiteral("ANNOTAZIONI"), lefts.value(QStringLiteral("TIPODOC")),
                              0.5 + kRiga, 110);
    // The callbacks outlive this constructor, so they capture this pointer and the element
    // pointers by value, never references to locals.
    rep::TableSource *righe = Righe;
    detail.BeforePrint = [righe, grassetto, annotazioni = &annotazioni](rep::PrintContext &) {
        // The same elements serve each detail row, so bold is assigned both ways; setting it only
        // when due would leave later rows bold.
        const bool scaduta = righe->Value(QStringLiteral("SCADUTA")).toBool();
        for (rep::TextElement *element : grassetto)
            element->GetFont().bold = scaduta;
        annotazioni->SetVisible(!righe->Value(QStringLiteral("ANNOTAZIONI")).toString().trimmed().isEmpty());
    };
    // The credit line only for a customer that has one.
    header.BeforePrint = [righe, fido = &fido, valoreFido = &valoreFido](rep::PrintContext &) {
        const bool conFido = righe->Value(QStringLiteral("NFIDO")).toDouble() > 0;
        fido->SetVisible(conFido);
        valoreFido->SetVisible(conFido);
    };

    rep::Band &footer = cliente.AddFooter(2 * kRiga + 4);
    rep::Frame sopra;
    sopra.top = true;
    footer.SetFrame(sopra);
    // `alto`: where the sums start; the grand totals may print on a page of their own, away from
    // every customer's captions, so they carry their own above them.
    const auto somme = [&](rep::Band &band, const QString &titolo, bool azzera, double alto) {
        // Adds the three sums and the exposure to a band, under the columns they total. With
        // `azzera` true the sums restart after printing, as each customer's footer needs; with
        // false they run on to the end of the report.
        Didascalia(band, QStringLiteral("L") + titolo, 0, alto, 20, titolo);
        for (const char *campo : {"NDARE", "NAVERE", "NVERSA"})
            Somma(band, QStringLiteral("S%1").arg(QLatin1String(campo)), lefts.value(QLatin1String(campo)),
                  alto, 22, QStringLiteral("SUM(%1)").arg(QLatin1String(campo)), display)
                .SetResetAfterPrint(azzera);
        Didascalia(band, QStringLiteral("LEsposizione"), lefts.value(QStringLiteral("APPUNTO")), alto + kRiga,
                   28, QStringLiteral("Esposizione"));
        Somma(band, QStringLiteral("Esposizione"), lefts.value(QStringLiteral("NVERSA")), alto + kRiga, 22,
              esposizione, display)
            .SetResetAfterPrint(azzera);
    };
    somme(footer, QStringLiteral("Totali"), true, 1);
    rep::Band &summary = QuickRep1.AddBand(rep::BandKind::Summary, 3 * kRiga + 6);
    summary.SetFrame(sopra);
    for (const Colonna &colonna : colonne)
        if (colonna.amount) {
            const QString field = QLatin1String(colonna.field);
            Didascalia(summary, QStringLiteral("T") + field, lefts.value(field), 1, colonna.width,
                       QString::fromUtf8(colonna.caption), true);
        }
    // Starts one line lower than in the footer, leaving room for the captions just added at 1.
    somme(summary, QStringLiteral("TOTALI"), false, 1 + kRiga);
}
