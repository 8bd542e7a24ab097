/*
 * Prints the profit and loss account of a period, if wanted for a single cost centre. The data
 * takes two steps: RiempiCentri adds up the movements of the main database and stores the totals
 * in the local table CENTRI, then RigheEconomico reads them back, converts the currency and adds
 * the names. The constructor runs both in that order and lays out the rows with a balance for each
 * account group and one for the period. A letter printed beside a balance tells its side.
 */
#include "bookkeeping/RepEcon.h"

#include "app/Dati.h"
#include "app/Settings.h"
#include "platform/core/Italian.h"
#include "platform/core/Mask.h"
#include "platform/core/ValueText.h"
#include "platform/db/Database.h"
#include "platform/report/DataSource.h"
#include "platform/report/Report.h"

#include <QMap>
#include <QSqlQuery>

#include <memory>
#include <tuple>

namespace bookkeeping {

using rapporti::kRiga;

// Replaces the contents of CENTRI, so the table holds the totals of the latest choice and nothing
// from earlier ones.
void RiempiCentri(const SceltaEconomico &scelta)
{
    // A column name can't be a bound value, so it is put into the text through %1; it is one of
    // these two constants, while the dates and the centre go in as parameters.
    const QString data = scelta.perRiferimento ? QStringLiteral("r.DATARIF") : QStringLiteral("r.DATAREG");
    QVariantList params{QDateTime(scelta.inizio, QTime(0, 0)), QDateTime(scelta.fine, QTime(0, 0))};
    QString centro;
    // Lines with NUM_MAG 0 are common to the centres and are read along with the chosen one's. The
    // centre's value is appended after the dates because %2 comes after them in the query.
    if (scelta.centro > 0) {
        centro = QStringLiteral(" AND (r.NUM_MAG = 0 OR r.NUM_MAG = ?)");
        params << scelta.centro;
    }
    QSqlQuery query = Dati->Database2->Run(
        QStringLiteral(
            "SELECT m.TIPO, r.DIVISA, r.NUM_MAG, m.COD_MAS, p.COD_SUB, SUM(p.DARE) AS NDARE, "
            "SUM(p.AVERE) AS NAVERE FROM REGISTRO r JOIN PRIMANOTA p ON p.PROTOCOLLO = r.PROTOCOLLO "
            "JOIN MASTRI m ON m.COD_MAS = p.COD_MAS WHERE %1 >= ? AND %1 <= ? AND m.TIPO = 'Economico'%2 "
            "GROUP BY m.TIPO, r.DIVISA, r.NUM_MAG, m.COD_MAS, p.COD_SUB")
            .arg(data, centro),
        params);
    // A firm without the number of cost centres divides the common part by 1.
    const int maxDep = std::max(1, app::SettingInteger(QStringLiteral("MAX_DEP")));
    using Chiave = std::tuple<int, int, QString>;
    // The key leaves out NUM_MAG, so a centre's own amounts and its share of the common ones end
    // up in the same total.
    QMap<Chiave, std::pair<double, double>> centri;
    for (const QVariantMap &row : rapporti::LeggiRighe(query)) {
        const Chiave chiave{row.value(QStringLiteral("COD_MAS")).toInt(),
                            row.value(QStringLiteral("COD_SUB")).toInt(),
                            ValueText(row.value(QStringLiteral("DIVISA")))};
        double dare = row.value(QStringLiteral("NDARE")).toDouble();
        double avere = row.value(QStringLiteral("NAVERE")).toDouble();
        // The common part is split equally, and only when a centre was chosen; without one it
        // counts in full. With MAX_DEP 4, a common debit of 400 and the centre's own 150 give 100
        // + 150 = 250.
        if (scelta.centro > 0 && row.value(QStringLiteral("NUM_MAG")).toInt() == 0) {
            dare /= maxDep;
            avere /= maxDep;
        }
        // A key seen for the first time starts from a pair of zeros.
        auto &totali = centri[chiave];
        totali.first += dare;
        totali.second += avere;
    }
    db::Database &local = *Dati->Database3;
    // The emptying and the inserts share one transaction, committed after the last insert, so the
    // old totals and the new ones change over together.
    db::Transaction transaction(local);
    local.ExecSQL(QStringLiteral("DELETE FROM CENTRI"));
    for (auto it = centri.cbegin(); it != centri.cend(); ++it)
        local.ExecSQL(
            QStringLiteral(
                "INSERT INTO CENTRI (Cod_Mas, Cod_Sub, Divisa, Dare, Avere) VALUES (?, ?, ?, ?, ?)"),
            {std::get<0>(it.key()), std::get<1>(it.key()), std::get<2>(it.key()), it.value().first,
             it.value().second});
    transaction.Commit();
}

// Needs CENTRI to have been filled, as it doesn't look at the period or the centre again. The
// totals come from the local database and the names from the main one.
QList<QVariantMap> RigheEconomico()
{
    QSqlQuery query = Dati->Database3->Run(
        QStringLiteral("SELECT Divisa AS DIVISA, Cod_Mas AS COD_MAS, Cod_Sub AS COD_SUB, SUM(Dare) AS NDARE, "
                       "SUM(Avere) AS NAVERE FROM CENTRI GROUP BY Divisa, Cod_Mas, Cod_Sub "
                       "ORDER BY Divisa, Cod_Mas, Cod_Sub"));
    QList<QVariantMap> rows = rapporti::LeggiRighe(query);
    const QString divisa = app::Setting(QStringLiteral("DIVISA"));
    db::Database &main = *Dati->Database2;
    for (QVariantMap &row : rows) {
        // Currency is part of the grouping, so an account moved in two currencies gives two rows,
        // converted separately. An empty code means the amount is used as it is.
        const QString from = ValueText(row.value(QStringLiteral("DIVISA"))).trimmed();
        for (const auto &[source, target] : {std::pair{"NDARE", "DARE"}, std::pair{"NAVERE", "AVERE"}}) {
            const double amount = row.value(QLatin1String(source)).toDouble();
            row.insert(QLatin1String(target), from.isEmpty() ? amount : Dati->Cambia(from, divisa, amount));
        }
        // The names by key, as the shared lists would give them.
        QSqlQuery nomi =
            main.Run(QStringLiteral("SELECT ") + rapporti::ColonneNomi() +
                         QStringLiteral(
                             " FROM RDB$DATABASE LEFT JOIN MASTRI jm ON jm.COD_MAS = ? LEFT JOIN CLIENTI jc "
                             "ON jc.COD_CLI = ?"
                             " LEFT JOIN FORNITORI jf ON jf.COD_CLI = ? LEFT JOIN AGENTI ja ON ja.COD_CLI = ?"
                             " LEFT JOIN SOTTOCONTI js ON js.COD_SUB = ?"),
                     {row.value(QStringLiteral("COD_MAS")), row.value(QStringLiteral("COD_SUB")),
                      row.value(QStringLiteral("COD_SUB")), row.value(QStringLiteral("COD_SUB")),
                      row.value(QStringLiteral("COD_SUB"))});
        // RDB$DATABASE is Firebird's one-row system table, so the left joins return a row even
        // when no name matches. The sub-account code is bound four times because it may belong to
        // a customer, a supplier, an agent or a plain sub-account; PartitaPerFonte then picks the
        // text.
        const QList<QVariantMap> nome = rapporti::LeggiRighe(nomi);
        if (!nome.isEmpty()) {
            row.insert(QStringLiteral("PARTITA"), rapporti::PartitaPerFonte(nome.first()));
            row.insert(QStringLiteral("MASTRO"), nome.first().value(QStringLiteral("DES_MAS")));
        }
    }
    return rows;
}

namespace {

// The balance with the letter of its side: "A" when credit exceeds debit, else "D".
QString Lettera(double saldo)
{
    // A balance of exactly 0 falls on the D side.
    return saldo > 0 ? QStringLiteral("A") : QStringLiteral("D");
}

} // namespace

TRepEcon::TRepEcon(QObject *owner, const SceltaEconomico &scelta)
    : TRepRapporto(
          owner, QStringLiteral("Conto Economico"),
          rapporti::RigaPeriodo(scelta.inizio, scelta.fine, app::Setting(QStringLiteral("DIVISA"))) +
              (scelta.centro > 0 ? QStringLiteral(" - Centro di Costo: ") + scelta.nomeCentro : QString()),
          false)
{
    // Overwrites the second description line, leaving the period alone in it; the base constructor
    // must already have put at least two entries there.
    QuickRep1.Description()[1] =
        QStringLiteral("Dal ") + FormatDate(scelta.inizio) + QStringLiteral(" Al ") + FormatDate(scelta.fine);
    // This has to run before RigheEconomico, which would otherwise read the totals of an earlier
    // choice.
    RiempiCentri(scelta);
    ImpostaRighe(RigheEconomico());
    const QString display = rapporti::FormatoDisplay();
    const double width = Larghezza();

    rep::Band &header = *QuickRep1.GetBand(rep::BandKind::PageHeader);
    // Adds a line to the header set up by the base class, for the label saying which of the two
    // dates selected the movements.
    header.SetHeight(header.Height() + kRiga);
    auto &data = header.Add<rep::Label>(QStringLiteral("TipoData"), 0, 27, width, kRiga,
                                        scelta.perRiferimento ? QStringLiteral("Data Riferimento")
                                                              : QStringLiteral("Data Registrazione"));
    data.SetAlignment(rep::Align::Center);
    data.GetFont().size = 9;

    // Partita | Dare | Avere | Saldo Periodo and its letter.
    const double lefts[] = {0, 90, 120, 150, 182};
    rep::Band &captions = QuickRep1.AddBand(rep::BandKind::ColumnHeader, 7);
    captions.SetFrame(rep::Frame::Bottom());
    Didascalia(captions, QStringLiteral("LPartita"), lefts[0], 1.5, 88, QStringLiteral("Partita"));
    Didascalia(captions, QStringLiteral("LDare"), lefts[1], 1.5, 28, QStringLiteral("Dare"), true);
    Didascalia(captions, QStringLiteral("LAvere"), lefts[2], 1.5, 28, QStringLiteral("Avere"), true);
    Didascalia(captions, QStringLiteral("LSaldo"), lefts[3], 1.5, 30, QStringLiteral("Saldo Periodo"), true);

    rep::Band &detail = *QuickRep1.Detail();
    Campo(detail, QStringLiteral("PARTITA"), lefts[0], 0.5, 88);
    Campo(detail, QStringLiteral("DARE"), lefts[1], 0.5, 28, display);
    Campo(detail, QStringLiteral("AVERE"), lefts[2], 0.5, 28, display);
    // Without SUM the expression is worked out on the current row alone: credit 500 and debit 320
    // give 180.
    Somma(detail, QStringLiteral("Saldo"), lefts[3], 0.5, 30, QStringLiteral("AVERE-DARE"), display);
    auto &lettera = detail.Add<rep::Label>(QStringLiteral("Lettera"), lefts[4], 0.5, 8, kRiga);
    rep::TableSource *righe = Righe;
    // Takes the same difference as the Saldo field, so the letter agrees with the amount beside
    // it: 180 gets A.
    detail.BeforePrint = [righe, &lettera](rep::PrintContext &) {
        lettera.SetText(Lettera(righe->Value(QStringLiteral("AVERE")).toDouble() -
                                righe->Value(QStringLiteral("DARE")).toDouble()));
    };

    // The group has a header of no height, since the account group is named in the footer beside
    // its balance.
    rep::Group &mastro = QuickRep1.AddGroup(QStringLiteral("COD_MAS"), 0);
    rep::Band &footer = mastro.AddFooter(kRiga + 3);
    Campo(footer, QStringLiteral("MASTRO"), lefts[0], 1, 88).GetFont().bold = true;
    auto &saldoMastro = Somma(footer, QStringLiteral("SaldoMastro"), lefts[3], 1, 30,
                              QStringLiteral("SUM(AVERE-DARE)"), display);
    // Starts the sum again once it has printed; without this the next group's balance would
    // include the groups before it.
    saldoMastro.SetResetAfterPrint(true);
    saldoMastro.GetFont().bold = true;
    auto &letteraMastro = footer.Add<rep::Label>(QStringLiteral("LetteraMastro"), lefts[4], 1, 8, kRiga);
    letteraMastro.GetFont().bold = true;
    // Evaluated just before the footer prints, while the sum still holds the group's rows; after
    // the reset it would be too late.
    footer.BeforePrint = [righe, &saldoMastro, &letteraMastro](rep::PrintContext &) {
        letteraMastro.SetText(Lettera(saldoMastro.Evaluate(righe).toDouble()));
    };

    rep::Band &summary = QuickRep1.AddBand(rep::BandKind::Summary, kRiga + 6);
    rep::Frame top;
    top.top = true;
    summary.SetFrame(top);
    Didascalia(summary, QStringLiteral("LTotale"), lefts[0], 2, 88, QStringLiteral("Totale Periodo"));
    // Has the same expression as the group's sum but no reset, so it runs over all the rows to the
    // end of the report.
    auto &totale = Somma(summary, QStringLiteral("Totale"), lefts[3], 2, 30,
                         QStringLiteral("SUM(AVERE-DARE)"), rapporti::MascheraImporti());
    auto &letteraTotale = summary.Add<rep::Label>(QStringLiteral("LetteraTotale"), lefts[4], 2, 8, kRiga);
    // The letter depends on the accumulated total, which is complete only when the summary is
    // about to print.
    summary.BeforePrint = [righe, &totale, &letteraTotale](rep::PrintContext &) {
        letteraTotale.SetText(Lettera(totale.Evaluate(righe).toDouble()));
    };
}

} // namespace bookkeeping
