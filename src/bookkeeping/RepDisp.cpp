/*
 * Prints the movements of the availability accounts over a period, and beneath them the lines that
 * balance them. Two queries share the condition built by Dove: one reads the movements, the other
 * all the lines of the same registrations, kept in a hash by PROTOCOLLO. Importi turns the amounts
 * of both into ENTRATE and USCITE. While printing, the sub-detail looks up the current movement's
 * registration in the hash and refills its own source, so no query runs at that stage.
 */
#include "bookkeeping/RepDisp.h"

#include "app/Dati.h"
#include "app/Settings.h"
#include "platform/core/ValueText.h"
#include "platform/db/Database.h"
#include "platform/report/DataSource.h"
#include "platform/report/Report.h"

#include <QSqlQuery>

namespace bookkeeping {

using rapporti::kRiga;

namespace {

// The lines of the availability group in the period, as a condition on `r` and `p` whose values
// are appended to `params`.
QString Dove(const SceltaDisponibilita &scelta, QVariantList &params)
{
    // The values go in the order of the question marks in the text below. The sub-account is
    // always tested as a range: 5 gives 5 to 5, while 0 gives 0 to 999999 and so takes in the
    // whole group.
    params << QDateTime(scelta.inizio, QTime(0, 0)) << QDateTime(scelta.fine, QTime(0, 0))
           << app::SettingInteger(QStringLiteral("CONTO_DISP")) << scelta.sottoconto
           << (scelta.sottoconto > 0 ? scelta.sottoconto : 999999);
    QString where =
        QStringLiteral("WHERE r.DATAREG >= ? AND r.DATAREG <= ? AND p.COD_MAS = ? AND p.COD_SUB >= ? AND "
                       "p.COD_SUB <= ?");
    // Keeps a movement when some line of its registration belongs to the chosen group. With EXISTS
    // the movement comes out once even if several lines match, where a join would repeat it.
    if (scelta.mastro > 0) {
        where += QStringLiteral(" AND EXISTS(SELECT x.PROTOCOLLO FROM PRIMANOTA x WHERE x.COD_MAS = ? AND "
                                "x.PROTOCOLLO = p.PROTOCOLLO)");
        params << scelta.mastro;
    }
    return where;
}

// ENTRATE for a line in Dare, USCITE otherwise, in the settings' currency.
void Importi(QVariantMap &row, const QString &divisa)
{
    // A line without a currency is taken as already being in the settings' one. A null IMPORTO is
    // not converted and leaves both columns null, so it stays distinct from a real 0.
    const QString from = ValueText(row.value(QStringLiteral("DIVISA"))).trimmed();
    const QVariant importo = row.value(QStringLiteral("IMPORTO"));
    QVariant amount;
    if (!importo.isNull())
        amount = from.isEmpty() ? importo.toDouble() : Dati->Cambia(from, divisa, importo.toDouble());
    // Exactly one of the columns gets the amount: 100 with SEGNO D becomes ENTRATE 100 and USCITE
    // null, and any other sign does the reverse.
    const bool dare = ValueText(row.value(QStringLiteral("SEGNO"))).trimmed() == QLatin1String("D");
    row.insert(QStringLiteral("ENTRATE"), dare ? amount : QVariant());
    row.insert(QStringLiteral("USCITE"), dare ? QVariant() : amount);
}

} // namespace

QList<QVariantMap> RigheDisponibilita(const SceltaDisponibilita &scelta)
{
    QVariantList params;
    const QString where = Dove(scelta, params);
    // The left join keeps a movement whose sub-account has no name on file. COD_SUB leads the
    // order because the report starts a page when it changes.
    QSqlQuery query = Dati->Database2->Run(
        QStringLiteral(
            "SELECT r.DATAREG, r.DATARIF, r.DIVISA, r.GENERALE, r.TIPOREG, p.IMPORTO, p.DESCRIZIONE, "
            "p.COD_MAS, p.COD_SUB, p.SEGNO, p.PROTOCOLLO, p.SERIEPRIMA, so.SOTTOCONTO AS NOMESOT "
            "FROM REGISTRO r JOIN PRIMANOTA p ON p.PROTOCOLLO = r.PROTOCOLLO "
            "LEFT JOIN SOTTOCONTI so ON so.COD_SUB = p.COD_SUB ") +
            where + QStringLiteral(" ORDER BY p.COD_SUB, r.DATAREG, r.GENERALE, p.SERIEPRIMA"),
        params);
    QList<QVariantMap> rows = rapporti::LeggiRighe(query);
    const QString divisa = app::Setting(QStringLiteral("DIVISA"));
    for (QVariantMap &row : rows) {
        Importi(row, divisa);
        // The text replaces the date under the same key. Selection and order were settled in SQL,
        // so they still follow the real dates.
        row.insert(QStringLiteral("DATAREG"), DayText(row.value(QStringLiteral("DATAREG"))));
        row.insert(QStringLiteral("DATARIF"), DayText(row.value(QStringLiteral("DATARIF"))));
    }
    return rows;
}

QHash<int, QList<QVariantMap>> ContropartiteDisponibilita(const SceltaDisponibilita &scelta)
{
    QVariantList params;
    const QString where = Dove(scelta, params);
    // Dove's condition goes inside the subquery, where r and p are defined; the outer query uses q
    // and rq to keep clear of them. The inner part picks the registrations and the outer one
    // returns their lines, the availability movements included.
    QSqlQuery query = Dati->Database2->Run(
        QStringLiteral(
            "SELECT q.PROTOCOLLO, q.SERIEPRIMA, q.SEGNO, q.IMPORTO, q.DESCRIZIONE, q.COD_MAS, q.COD_SUB, "
            "rq.DIVISA, ") +
            rapporti::ColonneNomi() +
            QStringLiteral(" FROM PRIMANOTA q JOIN REGISTRO rq ON rq.PROTOCOLLO = q.PROTOCOLLO ") +
            rapporti::JoinNomi(QStringLiteral("q")) +
            QStringLiteral("WHERE q.PROTOCOLLO IN (SELECT p.PROTOCOLLO FROM REGISTRO r JOIN PRIMANOTA p ON "
                           "p.PROTOCOLLO = r.PROTOCOLLO ") +
            where + QStringLiteral(") ORDER BY q.PROTOCOLLO, q.SERIEPRIMA"),
        params);
    QHash<int, QList<QVariantMap>> righe;
    const QString divisa = app::Setting(QStringLiteral("DIVISA"));
    for (QVariantMap &row : rapporti::LeggiRighe(query)) {
        Importi(row, divisa);
        row.insert(QStringLiteral("PARTITA"), rapporti::PartitaPerFonte(row));
        row.insert(QStringLiteral("CONTO"), row.value(QStringLiteral("DES_MAS")));
        // The first line of a registration creates its list, and the query's order leaves the
        // lines sorted by SERIEPRIMA.
        righe[row.value(QStringLiteral("PROTOCOLLO")).toInt()] << row;
    }
    return righe;
}

TRepDisp::TRepDisp(QObject *owner, const SceltaDisponibilita &scelta)
    : TRepRapporto(owner, QStringLiteral("Registro Disponibilità"),
                   rapporti::RigaPeriodo(scelta.inizio, scelta.fine, app::Setting(QStringLiteral("DIVISA"))),
                   true)
{
    QuickRep1.Get<rep::SystemData>(QStringLiteral("DataStampa")).SetPrefix(QStringLiteral("Data Stampa "));
    QuickRep1.Get<rep::SystemData>(QStringLiteral("Pagina")).SetPrefix(QStringLiteral("Pagina "));
    ImpostaRighe(RigheDisponibilita(scelta));
    m_contropartite = ContropartiteDisponibilita(scelta);
    // Starts empty: the sub-detail's callback fills it for one movement at a time. As with other
    // adopted sources, the member is a plain pointer and the report keeps the object.
    Contropartite = static_cast<rep::TableSource *>(Adopt(std::make_unique<rep::TableSource>()));
    const QString display = rapporti::FormatoDisplay();

    struct Colonna {
        const char *caption;
        double width;
        bool amount;
    };
    const Colonna colonne[] = {{"Data", 20, false},          {"Descrizione movimento", 52, false},
                               {"Entrate", 24, true},        {"Uscite", 24, true},
                               {"Prot.", 12, true},          {"Data Rif.", 20, false},
                               {"Contropartite", 64, false}, {"Dare", 24, true},
                               {"Avere", 24, true}};
    rep::Band &captions = QuickRep1.AddBand(rep::BandKind::ColumnHeader, 7);
    captions.SetFrame(rep::Frame::Bottom());
    // Left edges worked out from the widths with 1.5 between columns: 0, 21.5, 75, 100.5, 126,
    // 139.5, 161, 226.5 and 252. The fields below refer to them by index, so the order of the
    // columns matters.
    QList<double> lefts;
    double left = 0;
    for (const Colonna &colonna : colonne) {
        Didascalia(captions, QStringLiteral("Col%1").arg(lefts.size()), left, 1.5, colonna.width,
                   QString::fromUtf8(colonna.caption), colonna.amount);
        lefts << left;
        left += colonna.width + 1.5;
    }

    rep::Group &sottoconto = QuickRep1.AddGroup(QStringLiteral("COD_SUB"), kRiga + 3);
    sottoconto.SetNewPageBefore(true);
    Campo(sottoconto.Header(), QStringLiteral("NOMESOT"), 0, 1, 150).GetFont().bold = true;

    rep::Band &detail = *QuickRep1.Detail();
    Campo(detail, QStringLiteral("DATAREG"), lefts[0], 0.5, 20);
    Campo(detail, QStringLiteral("DESCRIZIONE"), lefts[1], 0.5, 52);
    auto &entrate = Campo(detail, QStringLiteral("ENTRATE"), lefts[2], 0.5, 24, display);
    auto &uscite = Campo(detail, QStringLiteral("USCITE"), lefts[3], 0.5, 24, display);
    Campo(detail, QStringLiteral("GENERALE"), lefts[4], 0.5, 12).SetAlignment(rep::Align::Right);
    Campo(detail, QStringLiteral("DATARIF"), lefts[5], 0.5, 20);
    rep::TableSource *righe = Righe;
    // The side a movement doesn't carry is null and converts to 0, so it is left blank instead of
    // printing a zero.
    detail.BeforePrint = [righe, &entrate, &uscite](rep::PrintContext &) {
        entrate.SetVisible(righe->Value(QStringLiteral("ENTRATE")).toDouble() > 0);
        uscite.SetVisible(righe->Value(QStringLiteral("USCITE")).toDouble() > 0);
    };

    // The other lines of the line's registration.
    rep::SubDetail &altre = QuickRep1.AddSubDetail(Contropartite, kRiga + 0.5);
    rep::TableSource *contropartite = Contropartite;
    // A pointer to the member, which lives as long as the report, and not to a local that would be
    // gone when printing starts.
    const QHash<int, QList<QVariantMap>> *tutte = &m_contropartite;
    altre.OnMasterRecord = [contropartite, tutte](rep::DataSource &master) {
        const int serieprima = master.Value(QStringLiteral("SERIEPRIMA")).toInt();
        QList<QVariantMap> rows;
        for (const QVariantMap &row : tutte->value(master.Value(QStringLiteral("PROTOCOLLO")).toInt()))
            if (row.value(QStringLiteral("SERIEPRIMA")).toInt() != serieprima) rows << row;
        contropartite->SetRows(rows);
    };
    // Adds a field of the sub-detail in the smaller font. The return type is a reference so that
    // the callback below acts on the field in the band, not on a copy.
    auto campo = [&](const QString &field, double leftMm, double width,
                     const QString &mask = QString()) -> auto &
    {
        auto &value = Campo(altre, field, leftMm, 0.25, width, mask);
        value.GetFont().size = 8;
        return value;
    };
    campo(QStringLiteral("CONTO"), lefts[1], 52);
    // Runs from 75 to 125, across the movement's Entrate and Uscite columns, which the counterpart
    // lines don't use; their amounts go further right.
    campo(QStringLiteral("DESCRIZIONE"), lefts[2], 50);
    campo(QStringLiteral("PARTITA"), lefts[6], 64);
    // ENTRATE holds the debit amounts, so here it belongs under the caption Dare, and USCITE under
    // Avere.
    auto &dare = campo(QStringLiteral("ENTRATE"), lefts[7], 24, display);
    auto &avere = campo(QStringLiteral("USCITE"), lefts[8], 24, display);
    altre.BeforePrint = [contropartite, &dare, &avere](rep::PrintContext &) {
        dare.SetVisible(contropartite->Value(QStringLiteral("ENTRATE")).toDouble() != 0);
        avere.SetVisible(contropartite->Value(QStringLiteral("USCITE")).toDouble() != 0);
    };
}

} // namespace bookkeeping
