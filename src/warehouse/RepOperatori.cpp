/*
 * Prints sales summed by deposit, operator and article, with an average price and the stock at up
 * to three deposits. VendutoOperatori builds the grouped query unopened; the TRepVOpe constructor
 * gets it back through its base, adds calculated fields with their handler, and then opens it.
 * Columns, masks, groups and totals follow. The query's sort order and the GRUPPO key belong
 * together, because a group ends where the key changes from one row to the next. The period comes
 * from the print settings FImposta, which may be absent.
 */
#include "warehouse/RepOperatori.h"

#include "app/Dati.h"
#include "app/Settings.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/Band.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Elements.h"
#include "printing/Imposta.h"
#include "printing/Openers.h"

#include <QCheckBox>
#include <QHash>
#include <QSqlQuery>

namespace {

constexpr double kLine = 4.5;

QString Data(const QDateTime &data)
{
    // An invalid date gives an empty string, which is what the period line shows when there is no
    // FImposta.
    return data.date().toString(QStringLiteral("dd/MM/yyyy"));
}

// Returns the query unopened and without a parent; the TRepVOpe constructor adopts it.
db::Query *VendutoOperatori()
{
    auto *query = new db::Query(Dati->Database2);
    // The discounts apply one after another: 100 less 10% and then 5% is 85.5, not 85. The value
    // is rounded to two decimals per movement before it is summed, so the total matches the
    // rounded movements. The factor -1 turns movements with a negative `moltiplicatore` into
    // positive sales. The quantity also counts colliomaggio times confezioneomaggio, which lowers
    // the average price worked out from it.
    query->SetSQL(QStringList{
        QStringLiteral(
            "SELECT "
            "m.magazzino,f.operatore,a.cod_art,a.id_art,a.descriz,sum(((m.colli*m.confezione+m.colliomaggio*"
            "m.confezioneomaggio)*c.moltiplicatore)*-1) as quantita,sum(cast((((((((m.colli*m.confezione*m."
            "unitarioie)*(1-m.sc1/100))*(1-m.sc2/100))*(1-m.sc3/100))*(1-m.sc4/"
            "100))-m.valoreomaggioie)*d.cambio*c."
            "moltiplicatore) as numeric(15,2))*-1) as valore"),
        QStringLiteral("FROM magazzino m,codmag c,fatture f,divise d,articoli a"),
        QStringLiteral(
            "WHERE EXISTS(SELECT id_mag FROM codmag g where g.causale='Vendita' and g.statistiche='S' and "
            "m.id_mag=g.id_mag) AND f.datadoc>=:Inizio AND f.datadoc<=:Fine AND m.serieprima=f.serieprima "
            "AND m.calcola='S' AND m.codicearticolo=a.cod_art AND d.div=m.divisa AND c.id_mag=m.id_mag"),
        QStringLiteral("GROUP BY magazzino,operatore,cod_art,id_art,descriz"),
        QStringLiteral("ORDER BY magazzino,operatore,id_art")});
    query->ParamByName(QStringLiteral("Inizio")).SetValue(FImposta ? FImposta->DataInizio : QDateTime());
    query->ParamByName(QStringLiteral("Fine")).SetValue(FImposta ? FImposta->DataFine : QDateTime());
    return query;
}

} // namespace

TRepVOpe::TRepVOpe(QObject *owner)
    : TRepElenco(owner, QStringLiteral("Venduto Operatori"), *VendutoOperatori(), true)
{
    // The cast holds because the base was given the db::Query made by VendutoOperatori. Setting
    // the parent hands its lifetime to this form.
    Query1 = static_cast<db::Query *>(&m_rows->Dataset());
    Query1->setParent(this);
    QuickRep1.Description() = QStringList{QStringLiteral("Venduto Operatori"), QStringLiteral(" ")};
    QuickRep1.SetPrintIfEmpty(false);
    const bool sintetico = FImposta && FImposta->CheckBox4->isChecked();

    // The first three deposits that are not administrative, in order of number.
    QStringList nomi(3);
    QHash<int, QString> depositi;
    QSqlQuery d = Dati->Database2->Run(
        QStringLiteral("SELECT num_mag, Magazzino, AMMINISTRATIVO FROM DEPOSITI ORDER BY num_mag"));
    int colonna = 0;
    while (db::Avanti(d)) {
        // Each deposit goes into the name map, administrative ones included, since a sale may
        // belong to one that gets no stock column.
        depositi.insert(d.value(0).toInt(), d.value(1).toString());
        if (colonna < 3 && d.value(2).toString() != QLatin1String("S")) {
            // Number and name share one index, so column i of the report always pairs
            // DepositiGiacenza[i] with nomi[i]. With fewer than three suitable deposits the rest
            // stay 0 and unnamed.
            DepositiGiacenza[colonna] = d.value(0).toInt();
            nomi[colonna++] = d.value(1).toString();
        }
    }

    for (const char *campo : {"VENDITORE", "PUNTOVENDITA"})
        Query1->AddCalcField(QString::fromLatin1(campo), db::FieldType::String, 30);
    for (const char *campo : {"MEDIA", "GIACENZA1", "GIACENZA2", "GIACENZA3", "GRUPPO"})
        Query1->AddCalcField(QString::fromLatin1(campo), db::FieldType::Float);
    // A copy as std::array, so the handler can capture the numbers by value and does not need
    // `this`.
    const std::array<int, 3> giacenze{DepositiGiacenza[0], DepositiGiacenza[1], DepositiGiacenza[2]};
    Query1->OnCalcFields = [depositi, giacenze](db::Dataset &ds) {
        const int magazzino = ds.FieldByName(QStringLiteral("MAGAZZINO")).AsInteger();
        const int operatore = ds.FieldByName(QStringLiteral("OPERATORE")).AsInteger();
        ds.FieldByName(QStringLiteral("VENDITORE"))
            .SetAsString(QStringLiteral("Operatore ") + QString::number(operatore));
        ds.FieldByName(QStringLiteral("PUNTOVENDITA")).SetAsString(depositi.value(magazzino));
        // Joins deposit and operator into one number for the group band: deposit 2 and operator 15
        // give 200015. The key is unique as long as operator numbers stay below 100000.
        ds.FieldByName(QStringLiteral("GRUPPO")).SetAsFloat(magazzino * 100000.0 + operatore);
        const double quantita = ds.FieldByName(QStringLiteral("QUANTITA")).AsFloat();
        // With a zero quantity MEDIA is left unset, which avoids a division by zero.
        if (quantita != 0)
            ds.FieldByName(QStringLiteral("MEDIA"))
                .SetAsFloat(ds.FieldByName(QStringLiteral("VALORE")).AsFloat() / quantita);
        const int articolo = ds.FieldByName(QStringLiteral("COD_ART")).AsInteger();
        // Asks for the stock of this article once per chosen deposit, so up to three calls for a
        // row.
        for (int i = 0; i < 3; ++i)
            if (giacenze[size_t(i)] > 0)
                ds.FieldByName(QStringLiteral("GIACENZA%1").arg(i + 1))
                    .SetAsFloat(Dati->GiacMagaz(articolo, giacenze[size_t(i)]));
    };
    // The calculated fields and their handler have to exist before the rows are read.
    Query1->Open();

    QuickRep1.GetBand(rep::BandKind::PageHeader)
        ->Add<rep::Label>(QStringLiteral("Periodo"), 0, 16, 80, kLine,
                          QStringLiteral("Dal ") + Data(FImposta ? FImposta->DataInizio : QDateTime()) +
                              QStringLiteral(" Al ") + Data(FImposta ? FImposta->DataFine : QDateTime()) +
                              QStringLiteral(" - Divisa ") + app::Setting(QStringLiteral("DIVISA")))
        .GetFont()
        .size = 8;
    // Positions count from 0 and are used further down: ColumnLeft(3) and "Col3" are the value,
    // ColumnLeft(5) the first stock column. An unused stock column keeps its place with an empty
    // field name.
    SetColumns({{QStringLiteral("Codice"), QStringLiteral("ID_ART"), 22},
                {QStringLiteral("Descrizione"), QStringLiteral("DESCRIZ"), 55},
                {QStringLiteral("Qnt"), QStringLiteral("QUANTITA"), 14, true},
                {QStringLiteral("Valore"), QStringLiteral("VALORE"), 22, true},
                {QStringLiteral("P.Medio"), QStringLiteral("MEDIA"), 18, true},
                {nomi[0], DepositiGiacenza[0] > 0 ? QStringLiteral("GIACENZA1") : QString(), 16, true},
                {nomi[1], DepositiGiacenza[1] > 0 ? QStringLiteral("GIACENZA2") : QString(), 16, true},
                {nomi[2], DepositiGiacenza[2] > 0 ? QStringLiteral("GIACENZA3") : QString(), 16, true}});
    rep::Band &didascalie = *QuickRep1.GetBand(rep::BandKind::ColumnHeader);
    didascalie.SetHeight(12);
    // Moves the existing captions down before the common heading is added, so that the heading
    // itself stays at 1 mm above them.
    for (const auto &element : didascalie.Elements())
        element->SetTop(6.5);
    didascalie
        .Add<rep::Label>(QStringLiteral("GiacenzaSedi"), ColumnLeft(5), 1, 52, kLine,
                         QStringLiteral("Giacenza Sedi"))
        .GetFont()
        .bold = true;
    rep::Band &detail = *QuickRep1.Detail();
    // Code and description keep their plain text. Quantities and stocks show decimals only where
    // there are some, while amounts have two fixed ones: 1234.5 appears with one decimal under the
    // first mask and as .50 under the second.
    for (const auto &element : detail.Elements())
        if (auto *campo = dynamic_cast<rep::DataField *>(element.get());
            campo && campo->Field() != QLatin1String("ID_ART") && campo->Field() != QLatin1String("DESCRIZ"))
            campo->SetMask(campo->Field() == QLatin1String("QUANTITA") ||
                                   campo->Field().startsWith(QLatin1String("GIAC"))
                               ? QStringLiteral("###,##0.##")
                               : QStringLiteral("###,###,##0.00"));

    // Works because the query sorts by deposit and operator first; in another order the same pair
    // would open several groups.
    rep::Group &gruppo = QuickRep1.AddGroup(QStringLiteral("GRUPPO"), kLine + 2);
    rep::Band &testa = gruppo.Header();
    testa.Add<rep::DataField>(QStringLiteral("PuntoVendita"), 0, 1, 60, kLine, QStringLiteral("PUNTOVENDITA"))
        .GetFont()
        .bold = true;
    testa.Add<rep::DataField>(QStringLiteral("Venditore"), 62, 1, 60, kLine, QStringLiteral("VENDITORE"))
        .GetFont()
        .bold = true;
    // The totals end where the values do: the columns narrow when the depots' ones do not fit.
    const double valore = didascalie.Find(QStringLiteral("Col3"))->Width();
    // Adds a caption and a running sum of VALORE to a band. `azzera` decides whether the sum
    // restarts after printing: with groups of 100 and 50 the footers show 100 and 50, and the
    // summary, which does not reset, shows 150.
    const auto totale = [&](rep::Band &band, const QString &testo, bool azzera) {
        band.Add<rep::Label>(QStringLiteral("Totali"), ColumnLeft(1), 0.5, 40, kLine, testo).GetFont().bold =
            true;
        auto &somma = band.Add<rep::Expression>(QStringLiteral("Somma"), ColumnLeft(3), 0.5, valore, kLine,
                                                QStringLiteral("SUM(VALORE)"));
        somma.SetMask(QStringLiteral("###,###,##0.00"));
        somma.SetAlignment(rep::Align::Right);
        somma.SetResetAfterPrint(azzera);
        // Ties the sum to the detail band, so it is the article lines that are added up.
        somma.SetMaster(&detail);
        somma.GetFont().bold = true;
    };
    totale(gruppo.AddFooter(kLine + 2), QStringLiteral("Totali"), true);
    totale(QuickRep1.AddBand(rep::BandKind::Summary, kLine + 3), QStringLiteral("TOTALI"), false);

    // The summary keeps the groups and their totals: the lines count without printing.
    if (sintetico) {
        // The band stays in the report at zero height because the sums are fed by its lines;
        // removing it would leave them nothing to count.
        detail.SetHeight(0);
        for (const auto &element : detail.Elements())
            element->SetVisible(false);
        // Captions are recognised by their text, so renaming one in SetColumns has to be repeated
        // here or it will stay visible in the summary view.
        for (const auto &element : didascalie.Elements())
            if (auto *l = dynamic_cast<rep::Label *>(element.get());
                l && (l->Text() == QLatin1String("Codice") || l->Text() == QLatin1String("Descrizione") ||
                      l->Text() == QLatin1String("Qnt") || l->Text() == QLatin1String("P.Medio")))
                l->SetVisible(false);
    }
}

TRepVOpe::~TRepVOpe() = default;

namespace warehouse {

void RegisterOperatoriReports()
{
    if (app::IsRegistered(155)) return;
    printing::RegisterForm<TRepVOpe>(155);
}

} // namespace warehouse
