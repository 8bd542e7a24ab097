/*
 * Collects the due dates in a period that carry agent commissions and prints them agent by agent
 * as a wide table. RigheScadenzeAgenti runs one query, completes each row map with the partner's
 * details and returns the rows; the TRepSAge constructor hands them to ImpostaRighe and then lays
 * out bands that read them by key. NDARE, NAVERE, NVERSA and ANNOTAZIONI are not columns of the
 * SELECT, so they must be in the maps by then. Grouping rests on the query's order, which puts the
 * agent's code first.
 */
#include "bookkeeping/RepSAge.h"

#include "app/Dati.h"
#include "app/Settings.h"
#include "bookkeeping/RepScad.h"
#include "platform/core/ValueText.h"
#include "platform/db/Database.h"
#include "platform/report/DataSource.h"
#include "platform/report/Report.h"

#include <QSqlQuery>

namespace bookkeeping {

using rapporti::kRiga;

QList<QVariantMap> RigheScadenzeAgenti(const SceltaScadenze &scelta, int agente, const QDate &oggi)
{
    QString where = CondizioniScelta(scelta);
    // The values go in the order of the question marks: the two dates, then the agent.
    // CondizioniScelta adds text but no values, so a question mark in it would shift the agent's.
    // The last day is included up to its midnight.
    QVariantList params{QDateTime(scelta.inizio, QTime(0, 0)), QDateTime(scelta.fine, QTime(0, 0))};
    // Zero or a negative code means every agent.
    if (agente > 0) {
        where += QStringLiteral(" AND a.COD_SUB = ?");
        params << agente;
    }
    // The partner comes from the customers or the suppliers as the line's group says; a group of
    // sub-accounts gives the sub-account's name only.
    const QString sql =
        QStringLiteral(
            "SELECT r.DIVISA, r.GENERALE, s.RATA, s.SCADENZA, s.APPUNTO, s.CONTO, s.IMPORTO, p.COD_MAS, "
            "p.COD_SUB, p.SEGNO, p.SERIEPRIMA, a.COD_SUB AS COD_SUB_1, s.TIPOSCADENZA, s.POSTIT, s.NOTE, "
            "f.TIPODOC, f.NUMDOC, f.DATADOC, so.SOTTOCONTO AS PARTITA, ag.NOMINATIVO AS SCADAGE, "
            "jm.FONTE, ps.SOTTOCONTO AS NOMESOT, "
            "COALESCE(c.NOMINATIVO, fo.NOMINATIVO) AS NOMINATIVO, COALESCE(c.AGGIUNTIVA, fo.AGGIUNTIVA) AS "
            "AGGIUNTIVA, COALESCE(c.ID_CLI, fo.ID_CLI) AS ID_CLI, COALESCE(c.TELEFONO, fo.TELEFONO) AS "
            "TELEFONO, "
            "COALESCE(c.CELLULARE, fo.CELLULARE) AS CELLULARE, COALESCE(c.INDIRIZZO, fo.INDIRIZZO) AS "
            "INDIRIZZO, COALESCE(c.CITTA, fo.CITTA) AS CITTA "
            "FROM SCADENZE s JOIN REGISTRO r ON s.PROTOCOLLO = r.PROTOCOLLO "
            "JOIN PRIMANOTA p ON s.SERIEPRIMA = p.SERIEPRIMA "
            "JOIN PROVVIGIONI a ON a.SERIEPRIMA = p.SERIEPRIMA "
            "LEFT JOIN AGENTI ag ON ag.COD_CLI = a.COD_SUB "
            "LEFT JOIN MASTRI jm ON jm.COD_MAS = p.COD_MAS "
            "LEFT JOIN CLIENTI c ON jm.FONTE = 'Clienti' AND c.COD_CLI = p.COD_SUB "
            "LEFT JOIN FORNITORI fo ON jm.FONTE = 'Fornitori' AND fo.COD_CLI = p.COD_SUB "
            "LEFT JOIN SOTTOCONTI ps ON jm.FONTE = 'Sottoconti' AND ps.COD_SUB = p.COD_SUB "
            "LEFT JOIN FATTURE f ON f.SERIEPRIMA = p.SERIEPRIMA "
            "LEFT JOIN SOTTOCONTI so ON so.COD_SUB = s.CONTO "
            "WHERE s.SCADENZA >= ? AND s.SCADENZA <= ?%1 "
            "ORDER BY a.COD_SUB, s.SCADENZA, s.SERIESCAD, a.SERIEPROVV")
            .arg(where);
    // The inner join with the commissions gives a row per commission: an instalment whose entry
    // has commission rows for two agents appears under both and counts twice in the general total.
    // Since FONTE holds one value, only one of the customer, supplier and sub-account joins can
    // match, so COALESCE never has to choose between two partners.
    QSqlQuery query = Dati->Database2->Run(sql, params);
    QList<QVariantMap> rows = rapporti::LeggiRighe(query);
    const QString divisa = app::Setting(QStringLiteral("DIVISA"));
    for (QVariantMap &row : rows) {
        ValoriScadenza(row, divisa, oggi);
        auto text = [&row](const char *column) { return ValueText(row.value(QLatin1String(column))); };
        // Decides what the second printed line can show. A sub-account gives only its name; a
        // customer or supplier gives name and town; a row with neither gets none of these keys.
        const QString fonte = text("FONTE").trimmed();
        if (fonte == QLatin1String("Sottoconti")) {
            row.insert(QStringLiteral("SCADNOME"), text("NOMESOT"));
        } else if (!row.value(QStringLiteral("NOMINATIVO")).isNull()) {
            row.insert(QStringLiteral("SCADNOME"),
                       QString(text("NOMINATIVO") + QLatin1Char(' ') + text("AGGIUNTIVA")));
            row.insert(QStringLiteral("SCADID"), text("ID_CLI"));
            row.insert(QStringLiteral("SCADTEL"),
                       QString(text("TELEFONO") + QStringLiteral("      ") + text("CELLULARE")));
            row.insert(QStringLiteral("SCADCITTA"),
                       QString(text("INDIRIZZO") + QStringLiteral("  ") + text("CITTA")));
        }
    }
    return rows;
}

TRepSAge::TRepSAge(QObject *owner, const SceltaScadenze &scelta, int agente, const QDate &oggi)
    : TRepRapporto(owner, QStringLiteral("Scadenzario Agenti"),
                   rapporti::RigaPeriodo(scelta.inizio, scelta.fine, app::Setting(QStringLiteral("DIVISA"))),
                   true)
{
    // Overwrites the first description line, so the base constructor has to have put one there.
    QuickRep1.Description()[0] = QStringLiteral("Scadenze per Agente");
    ImpostaRighe(RigheScadenzeAgenti(scelta, agente, oggi));
    const QString display = rapporti::FormatoDisplay();
    const QString importi = rapporti::MascheraImporti();
    // Debit less credit less the third amount: 1000, 200 and 300 give an exposure of 500.
    const QString esposizione = QStringLiteral("SUM(NDARE)-SUM(NAVERE)-SUM(NVERSA)");

    struct Colonna {
        const char *caption;
        const char *field;
        double width;
        bool amount;
    };
    // The order here is the order on paper. Positions are running sums of each width plus a 1.5 mm
    // gap, so NDARE starts at 22.5, NAVERE at 48 and the last column ends at 225.
    const Colonna colonne[] = {{"Scadenza", "SCADENZA", 21, false}, {"Dare", "NDARE", 24, true},
                               {"Avere", "NAVERE", 24, true},       {"Tipo Documento", "TIPODOC", 30, false},
                               {"Numero", "NUMDOC", 15, false},     {"Data", "DATADOC", 21, false},
                               {"Appunto", "APPUNTO", 22, false},   {"Importo", "NVERSA", 24, true},
                               {"Partita", "PARTITA", 32, false}};

    rep::Group &agente_ = QuickRep1.AddGroup(QStringLiteral("COD_SUB_1"), kRiga + 9);
    agente_.SetNewPageBefore(true);
    rep::Band &header = agente_.Header();
    Campo(header, QStringLiteral("SCADAGE"), 0, 1, 150).GetFont().bold = true;
    rep::Band &detail = *QuickRep1.Detail();
    detail.SetHeight(2 * kRiga + 1);
    // Remembers where each column starts, so that the second line and the totals stay under their
    // columns when a width changes.
    QHash<QString, double> lefts;
    double left = 0;
    for (const Colonna &colonna : colonne) {
        const QString field = QLatin1String(colonna.field);
        Didascalia(header, QStringLiteral("L") + field, left, 3 + kRiga, colonna.width,
                   QString::fromUtf8(colonna.caption), colonna.amount);
        Campo(detail, field, left, 0.5, colonna.width, colonna.amount ? display : QString());
        lefts.insert(field, left);
        left += colonna.width + 1.5;
    }
    // The second line: the partner, its town and the Post-it or the note.
    Campo(detail, QStringLiteral("SCADNOME"), lefts.value(QStringLiteral("NDARE")), 0.5 + kRiga, 75);
    // Runs from the document number to just short of the amount: 167.5 - 1.5 - 105 leaves 61 mm.
    Campo(detail, QStringLiteral("SCADCITTA"), lefts.value(QStringLiteral("NUMDOC")), 0.5 + kRiga,
          lefts.value(QStringLiteral("NVERSA")) - 1.5 - lefts.value(QStringLiteral("NUMDOC")));
    Campo(detail, QStringLiteral("ANNOTAZIONI"), lefts.value(QStringLiteral("NVERSA")), 0.5 + kRiga, 70)
        .GetFont()
        .size = 7;

    // Serves both the agent's footer and the final summary. The prefix keeps the two sets of
    // control names apart, and reset decides the scope: true clears a sum after it prints, so the
    // next agent starts from zero, while false lets it run over the whole report.
    auto totali = [&](rep::Band &band, const QString &caption, const QString &prefix, bool reset,
                      double topMm) {
        rep::Frame top;
        top.top = true;
        band.SetFrame(top);
        Didascalia(band, prefix + QStringLiteral("Caption"), 0, topMm, 60, caption);
        for (const char *field : {"NDARE", "NAVERE", "NVERSA"})
            Somma(band, prefix + QLatin1String(field), lefts.value(QLatin1String(field)), topMm + kRiga, 24,
                  QStringLiteral("SUM(%1)").arg(QLatin1String(field)), display)
                .SetResetAfterPrint(reset);
        Didascalia(band, prefix + QStringLiteral("LEsposizione"), lefts.value(QStringLiteral("TIPODOC")),
                   topMm + 2 * kRiga, 30, QStringLiteral("Esposizione"));
        Somma(band, prefix + QStringLiteral("Esposizione"), lefts.value(QStringLiteral("NVERSA")),
              topMm + 2 * kRiga, 24, esposizione, importi)
            .SetResetAfterPrint(reset);
    };
    totali(agente_.AddFooter(3 * kRiga + 4), QStringLiteral("Totale Agente Periodo"),
           QStringLiteral("Agente"), true, 1);
    rep::Band &summary = QuickRep1.AddBand(rep::BandKind::Summary, 3 * kRiga + 6);
    summary.SetOwnPage(true);
    totali(summary, QStringLiteral("Totale Generale Periodo"), QStringLiteral("Generale"), false, 2);
}

} // namespace bookkeeping
