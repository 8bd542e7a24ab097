/*
 * Builds two lists from the choices in the open parameter dialog: articles moved in a period, with
 * quantities and value, and purchase prices from the local Carrello set against sale and promotion
 * prices. Each constructor creates its query through a helper, hands it to the TRepElenco base,
 * takes it back from m_rows, makes the form its parent and opens it before laying out columns and
 * bands. The first report prints what its query returns and sums it; the second works out prices
 * and markups row by row in a callback that runs two prepared queries on Database2. Both need
 * FImposta to exist while they are constructed.
 */
#include "warehouse/RepStatistiche.h"

#include "app/Calcoli.h"
#include "app/Dati.h"
#include "app/Promozioni.h"
#include "app/ReportRegistry.h"
#include "app/Settings.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/report/Band.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Elements.h"
#include "platform/report/Report.h"
#include "printing/Imposta.h"
#include "warehouse/StatistichePeriodo.h"

#include <QRadioButton>
#include <QSqlQuery>

namespace {

// Height of one text line, from which other sizes follow: the article group header below is 2 *
// 4.5 + 3 = 12 high.
constexpr double kLine = 4.5;

// The parameter dialog both reports read: the job that prints them keeps it open.
TFImposta &Impostazioni()
{
    // TRepMov reaches this check while the arguments of its base are evaluated, so without the
    // dialog it stops before any part of the form exists. TRepVPre reaches it in the constructor
    // body.
    if (FImposta == nullptr) throw db::Error(QStringLiteral("Aprire \"Impostazioni\" per stampare."));
    return *FImposta;
}

// Day and month are padded to two digits. An invalid date gives an empty string, so a period line
// then shows "Dal" and "al" with nothing after them.
QString Data(const QDate &data)
{
    return data.toString(QStringLiteral("dd/MM/yyyy"));
}

// The line under the title, centred.
void Sottotitolo(rep::Report &report, const QString &testo)
{
    const double larghezza = report.Page().BodyWidth();
    rep::Band &titolo = report.AddBand(rep::BandKind::Title, 7);
    titolo.Add<rep::Label>(QStringLiteral("Periodo"), 0, 1, larghezza, kLine, testo)
        .SetAlignment(rep::Align::Center);
}

// The period comes from the dialog at the moment of the call, before the base of TRepMov is built.
// The query is returned unopened; the constructor opens it once it has become its parent.
db::Query *Statistica()
{
    TFImposta &imposta = Impostazioni();
    const warehouse::PeriodoStatistica periodo = warehouse::PeriodoScelto(
        imposta.RadioButton1->isChecked(), imposta.DataInizio.date(), imposta.DataFine.date());
    return warehouse::StatisticaPeriodo(*Dati->Database2, periodo, nullptr);
}

// Returned without a parent and still closed: TRepVPre takes ownership with setParent() and opens
// it only after adding the calculated fields.
db::Query *CarrelloVariazioni()
{
    auto *query = new db::Query(Dati->Database3);
    query->SetSQL(QStringLiteral("select * from Carrello order by Riga"));
    return query;
}

} // namespace

TRepMov::TRepMov(QObject *owner)
    : TRepElenco(owner, QStringLiteral("Articoli Movimentati Periodo"), *Statistica(), true, true)
{
    // The cast holds because the dataset behind m_rows is the db::Query that Statistica() made for
    // the base. Changing the type built there means changing this line too.
    Query4 = static_cast<db::Query *>(&m_rows->Dataset());
    // As a child of the form the query is deleted in the QObject destructor, after the form's own
    // members are gone.
    Query4->setParent(this);
    QuickRep1.Description() =
        QStringList{QStringLiteral("Rilevazione Prodotti"), QStringLiteral("Movimentati Periodo")};
    Query4->Open();

    const QString importo = QStringLiteral("###,##0.00");
    // The order fixes the indices used further down: 4 is CARICO, 5 is SCARICO and 6 is VALORE. A
    // column inserted before them shifts the spanning title and the totals unless those indices
    // change as well.
    SetColumns({{QStringLiteral("Codice"), QStringLiteral("ID_ART"), 24},
                {QStringLiteral("Descrizione Articolo"), QStringLiteral("DESCRIZ"), 70},
                {QStringLiteral("U.M."), QStringLiteral("ID_MIS"), 10},
                {QStringLiteral("Iva"), QStringLiteral("ALI_IVA"), 10, true},
                {QStringLiteral("Acquisto"), QStringLiteral("CARICO"), 22, true},
                {QStringLiteral("Vendita"), QStringLiteral("SCARICO"), 22, true},
                {QStringLiteral("Valore Vendita"), QStringLiteral("VALORE"), 26, true},
                {QStringLiteral("Listino"), QStringLiteral("LISTINO"), 22, true},
                {QStringLiteral("Ultimo Fornitore"), QStringLiteral("FORNITORE"), 50}});
    QuickRep1.Detail()->SetFieldMask(QStringLiteral("ALI_IVA"), QStringLiteral("#0"));
    QuickRep1.Detail()->SetFieldMask(QStringLiteral("CARICO"), QStringLiteral("######0.00"));
    QuickRep1.Detail()->SetFieldMask(QStringLiteral("SCARICO"), QStringLiteral("#####0.00"));
    QuickRep1.Detail()->SetFieldMask(QStringLiteral("VALORE"), importo);
    QuickRep1.Detail()->SetFieldMask(QStringLiteral("LISTINO"), importo);
    // "Quantità" over the two quantity columns.
    rep::Band &colonne = *QuickRep1.GetBand(rep::BandKind::ColumnHeader);
    // The existing titles move down by 5 to free the strip for the spanning title, which runs from
    // 0.5 to 0.5 + 4.5 = 5. The loop has to run before that label is added, or the label would
    // move with the others.
    colonne.SetHeight(11);
    for (const auto &element : colonne.Elements())
        element->SetTop(element->Top() + 5);
    // The width runs from the left of column 4 to the left of column 6, so the centred text covers
    // both quantity columns and follows them if their widths change.
    colonne
        .Add<rep::Label>(QStringLiteral("Quantita"), ColumnLeft(4), 0.5, ColumnLeft(6) - ColumnLeft(4), kLine,
                         QStringLiteral("Quantità"))
        .SetAlignment(rep::Align::Center);

    // Worked out again from the same three dialog values that Statistica() used, so the printed
    // dates match the rows selected.
    TFImposta &imposta = Impostazioni();
    const warehouse::PeriodoStatistica periodo = warehouse::PeriodoScelto(
        imposta.RadioButton1->isChecked(), imposta.DataInizio.date(), imposta.DataFine.date());
    Sottotitolo(QuickRep1,
                QStringLiteral("Dal ") + Data(periodo.inizio) + QStringLiteral(" al ") + Data(periodo.fine));

    rep::Band &sommario = QuickRep1.AddBand(rep::BandKind::Summary, 8);
    sommario.SetFrame([] {
        rep::Frame f;
        f.top = true;
        return f;
    }());
    sommario.Add<rep::Label>(QStringLiteral("Totali"), 0, 2, 40, kLine, QStringLiteral("Totali"))
        .GetFont()
        .bold = true;
    // Each field is paired with its column index. The index sets the position and also tells the
    // value column, 26 wide with thousands separators, from the two quantity columns, 22 wide
    // without them. For the first pair the expression text becomes SUM(CARICO).
    const QList<std::pair<QString, int>> somme{
        {QStringLiteral("CARICO"), 4}, {QStringLiteral("SCARICO"), 5}, {QStringLiteral("VALORE"), 6}};
    for (const auto &[campo, colonna] : somme) {
        // Each sum in its own column, so that two wide sums never run together.
        auto &somma = sommario.Add<rep::Expression>(QStringLiteral("Somma") + campo, ColumnLeft(colonna), 2,
                                                    colonna == 6 ? 26 : 22, kLine,
                                                    QStringLiteral("SUM(%1)").arg(campo));
        somma.SetAlignment(rep::Align::Right);
        somma.SetMask(colonna == 6 ? importo : QStringLiteral("######0.00"));
        somma.GetFont().bold = true;
    }
    // The date starts 78 before the right edge and is 38 wide, so the last 40 of the footer stay
    // free of it.
    rep::Band &piede = *QuickRep1.GetBand(rep::BandKind::PageFooter);
    piede
        .Add<rep::SystemData>(QStringLiteral("Data"), QuickRep1.Page().BodyWidth() - 78, 2, 38, kLine,
                              rep::SystemKind::Date, QStringLiteral("Data "))
        .GetFont()
        .size = 8;
}

TRepMov::~TRepMov() = default;

// Works in a fixed order: prepare the price queries, declare the calculated fields, attach the
// callback, open the dataset, then lay out columns and group header, which name those calculated
// fields.
TRepVPre::TRepVPre(QObject *owner)
    : TRepElenco(owner, QStringLiteral("Variazione Prezzi Acquisto"), *CarrelloVariazioni(), true, true)
{
    Carrello = static_cast<db::Query *>(&m_rows->Dataset());
    Carrello->setParent(this);
    TFImposta &imposta = Impostazioni();
    const QString divisa = app::Setting(QStringLiteral("DIVISA"));
    const QString periodo = QStringLiteral("Dal ") + Data(imposta.DataInizio.date()) +
                            QStringLiteral(" Al ") + Data(imposta.DataFine.date()) +
                            QStringLiteral(" - Divisa ") + divisa;
    QuickRep1.Description() = QStringList{QStringLiteral("Variazioni Prezzi Acquisto"), periodo};

    // One price list number serves both queries, so the normal price and the promotion price of an
    // article come from the same list.
    const int listino = app::SettingValue(QStringLiteral("AFFILIATOVENDITA")).toInt();
    db::Database &main = *Dati->Database2;
    // The callback needs this statement after the constructor has returned. The shared pointer
    // keeps it alive and lets copies of the callback use the same prepared query. Here cod_per=0
    // picks the price outside promotions, multiplied by the exchange rate of its currency.
    auto vendita = std::make_shared<QSqlQuery>(main.Prepare(
        QStringLiteral("select (l.prezzoic*d.cambio) as prezzo from listcli l,divise d where l.listino=? and "
                       "l.cod_art=? and l.cod_per=0 and l.divisa=d.div")));
    // The condition is a piece of SQL plus its parameters. Its text comes after the placeholders
    // for list and article, so its parameters must be appended after those two values. The current
    // day is taken once here, not for each row.
    const app::CondizioneSql inCorso = app::PromozioneInCorso(QStringLiteral("c"), QDate::currentDate());
    auto offerte = std::make_shared<QSqlQuery>(main.Prepare(
        QStringLiteral(
            "select (l.prezzoic*d.cambio) as prezzo,c.inizio,c.fine,c.promozione,c.motto,c.sellinizio,"
            "c.sellfine,l.cod_per,l.nxm,l.qntomaggio,l.valoreic,l.tabella from listcli l,divise d,"
            "calendari c where l.listino=? and l.cod_art=? and l.divisa=d.div and c.cod_per=l.cod_per "
            "and ") +
        inCorso.testo + QStringLiteral(" order by c.inizio")));
    for (const char *nome : {"ACQUISTO", "VENDITA", "RIC1", "OFFERTA", "RIC2"})
        Carrello->AddCalcField(QString::fromLatin1(nome), db::FieldType::Float);
    Carrello->AddCalcField(QStringLiteral("INIZIOOFF"), db::FieldType::Date);
    Carrello->AddCalcField(QStringLiteral("FINEOFF"), db::FieldType::Date);
    // Captures by value, because it runs for rows read after the local variables of the
    // constructor are gone.
    Carrello->OnCalcFields = [=](db::Dataset &ds) {
        const auto campo = [&ds](const char *nome) -> db::Field & {
            return ds.FieldByName(QString::fromLatin1(nome));
        };
        // The purchase price is converted to the report currency and rounded to four decimals, as
        // many as its mask shows, so the markups start from the printed figure.
        const double acquisto = app::RoundHalfAwayFromZero(Dati->Cambia2(campo("DIVISA").AsString(), divisa,
                                                                         campo("UNITARIOIE").AsFloat(),
                                                                         QStringLiteral("###,###,##0.0000")),
                                                           4);
        campo("ACQUISTO").SetAsFloat(acquisto);
        const QVariant articolo = campo("CODICEARTICOLO").Value();
        // Turns a rate into a divisor: 22 gives 1.22.
        const double iva = (100 + campo("COD_IVA").AsFloat()) / 100;
        // Markup on the purchase price after taking the tax out of the sale price. With a price of
        // 12.20, a rate of 22 and a purchase price of 8: 12.20 / 1.22 = 10, then (10 - 8) / 8 *
        // 100 = 25. It divides by the purchase price, so both callers test that for zero first.
        const auto ricarico = [&](double prezzo) { return ((prezzo / iva) - acquisto) / acquisto * 100; };

        db::Exec(*vendita, {listino, articolo});
        // An article without a row in the list gets a price of 0, and its RIC1 then works out as
        // -100.
        const double prezzo =
            db::Avanti(*vendita) ? app::RoundHalfAwayFromZero(vendita->value(0).toDouble(), 4) : 0;
        // Ends the result set so that the same prepared statement can be executed again for the
        // next row.
        vendita->finish();
        campo("VENDITA").SetAsFloat(prezzo);
        if (acquisto != 0) campo("RIC1").SetAsFloat(ricarico(prezzo));

        // Rows come ordered by start date and only the first is read, so among several running
        // promotions the one that began earliest is printed. A cod_per of 0 is the normal price,
        // not a promotion; in that case, or with no row, none of the offer fields is written.
        db::Exec(*offerte, QVariantList{listino, articolo} + inCorso.parametri);
        if (db::Avanti(*offerte) && offerte->value(QStringLiteral("COD_PER")).toInt() > 0) {
            const double offerta = app::RoundHalfAwayFromZero(offerte->value(0).toDouble(), 4);
            campo("OFFERTA").SetAsFloat(offerta);
            campo("INIZIOOFF").SetAsDateTime(offerte->value(QStringLiteral("INIZIO")).toDateTime());
            campo("FINEOFF").SetAsDateTime(offerte->value(QStringLiteral("FINE")).toDateTime());
            if (acquisto != 0) campo("RIC2").SetAsFloat(ricarico(offerta));
        }
        offerte->finish();
    };
    // Comes after the calculated fields and the callback, so that they are in place when the first
    // row is read.
    Carrello->Open();

    Sottotitolo(QuickRep1, periodo);
    const QString ricarico = QStringLiteral("####0.00");
    // The two columns titled "Ric. %" differ in their sale price: RIC1 uses VENDITA and RIC2 uses
    // OFFERTA, the prices shown in the group header.
    SetColumns({{QStringLiteral("Data"), QStringLiteral("DATADOC"), 22},
                {QStringLiteral("Tipo Documento"), QStringLiteral("TIPODOC"), 40},
                {QStringLiteral("Numero"), QStringLiteral("NUMDOC"), 20, true},
                {QStringLiteral("Nominativo"), QStringLiteral("NOTE"), 60},
                {QStringLiteral("Prezzo"), QStringLiteral("ACQUISTO"), 30, true},
                {QStringLiteral("Qnt."), QStringLiteral("QUANTITA"), 18, true},
                {QStringLiteral("Ric. %"), QStringLiteral("RIC1"), 20, true},
                {QStringLiteral("Ric. %"), QStringLiteral("RIC2"), 20, true}});
    QuickRep1.Detail()->SetFieldMask(QStringLiteral("DATADOC"), QStringLiteral("dd/mm/yyyy"));
    QuickRep1.Detail()->SetFieldMask(QStringLiteral("ACQUISTO"), QStringLiteral("###,###,##0.0000"));
    QuickRep1.Detail()->SetFieldMask(QStringLiteral("QUANTITA"), QStringLiteral("######0"));
    QuickRep1.Detail()->SetFieldMask(QStringLiteral("RIC1"), ricarico);
    QuickRep1.Detail()->SetFieldMask(QStringLiteral("RIC2"), ricarico);

    // Holds two lines: titles at 1 and values at 5.5, which end at 10 and leave 2 above the bottom
    // rule.
    rep::Group &gruppo = QuickRep1.AddGroup(QStringLiteral("CODICEARTICOLO"), 2 * kLine + 3);
    rep::Band &testa = gruppo.Header();
    testa.SetFrame(rep::Frame::Bottom());
    struct Voce {
        // An empty maschera means the value prints without a mask; it must not be null, since its
        // first character is read below.
        const char *titolo, *campo, *maschera;
        double larghezza;
    };
    const QList<Voce> voci{{"Codice", "ID_ART", "", 28},
                           {"Descrizione Articolo", "DESCRIZ", "", 80},
                           {"Vendita", "VENDITA", "###,###,##0.00", 26},
                           {"Offerta", "OFFERTA", "###,###,##0.00", 26},
                           {"Inizio Off.", "INIZIOOFF", "dd/mm/yyyy", 22},
                           {"Fine Off.", "FINEOFF", "dd/mm/yyyy", 22},
                           {"Iva", "COD_IVA", "#0", 12}};
    // Left edge of the next entry, moved on by the width plus a gap of 2: the first three entries
    // start at 0, 30 and 112. Title and value share it, so they stay aligned.
    double sinistra = 0;
    for (const Voce &v : voci) {
        const QString campo = QString::fromLatin1(v.campo);
        testa
            .Add<rep::Label>(QStringLiteral("Titolo") + campo, sinistra, 1, v.larghezza, kLine,
                             QString::fromUtf8(v.titolo))
            .GetFont()
            .bold = true;
        auto &valore = testa.Add<rep::DataField>(QStringLiteral("Gruppo") + campo, sinistra, 1 + kLine,
                                                 v.larghezza, kLine, campo);
        valore.GetFont().bold = true;
        if (*v.maschera) valore.SetMask(QString::fromLatin1(v.maschera));
        sinistra += v.larghezza + 2;
    }
}

TRepVPre::~TRepVPre() = default;
