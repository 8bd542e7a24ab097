/*
 * Builds three article lists on the shared TRepElenco form: purchase and sale prices (98), the
 * price list for large retailers (156) and stock by depot (157). Each constructor takes the
 * article query from the base class, copies the options of the selection dialog, adds calculated
 * fields, opens the query and then sets the columns. During printing the calculated fields fetch
 * stock and prices article by article, and a BeforePrint callback decides from them whether the
 * row appears. Calculated fields and their handlers are therefore set up before Open, and masks
 * and raised headings after SetColumns. RegisterDistribuzioneReports makes the lists available
 * under their codes.
 */
#include "warehouse/RepDistribuzione.h"

#include "app/Calcoli.h"
#include "app/Dati.h"
#include "app/ReportRegistry.h"
#include "app/Settings.h"
#include "masterdata/SListini.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/Band.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Elements.h"
#include "platform/report/Report.h"
#include "warehouse/RepListini.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>

#include <cmath>

using namespace warehouse;

namespace {

constexpr double kLine = 4.5;

// A line under the title, centred.
void Sottotitolo(rep::Report &report, const QString &testo)
{
    // The page header must already exist, as GetBand's result is used directly. The line runs from
    // 23 to 27.5, so the band is set to 29 to hold it.
    auto &etichetta =
        report.GetBand(rep::BandKind::PageHeader)
            ->Add<rep::Label>(QStringLiteral("Sottotitolo"), 0, 23, report.Page().BodyWidth(), kLine, testo);
    etichetta.SetAlignment(rep::Align::Center);
    report.GetBand(rep::BandKind::PageHeader)->SetHeight(29);
}

// The department group of the distribution lists: with the orderings by department and
// description or internal code, a new page per department unless the dialog says otherwise.
void GruppoReparto(rep::Report &report, const TSListini &s)
{
    // A group needs its rows in department order, which only these two orderings give. With any
    // other one the departments would alternate and repeat their headers.
    if (!s.RadioButton9->isChecked() && !s.RadioButton20->isChecked()) return;
    rep::Group &reparto = report.AddGroup(QStringLiteral("DES_REP"), 7);
    reparto.SetNewPageBefore(!s.CheckBox16->isChecked());
    reparto.Header()
        .Add<rep::DataField>(QStringLiteral("DesRep"), 0, 1, 120, kLine, QStringLiteral("DES_REP"))
        .GetFont()
        .bold = true;
}

// "Data " and the page number in the footer.
void DataStampa(rep::Report &report, const QString &prefisso)
{
    // The date starts 78 before the right edge and is 38 wide, so the last 40 of the footer stay
    // clear of it.
    report.GetBand(rep::BandKind::PageFooter)
        ->Add<rep::SystemData>(QStringLiteral("Data"), report.Page().BodyWidth() - 78, 2, 38, kLine,
                               rep::SystemKind::Date, prefisso)
        .GetFont()
        .size = 8;
}

// Rounds to four decimals, halves away from zero: 1.23456 becomes 1.2346. Besides prices it serves
// for stock, where tiny remainders of sums become a true zero.
double Quattro(double valore)
{
    return app::RoundHalfAwayFromZero(valore, 4);
}

} // namespace

namespace warehouse {

// Chooses the price list for the sale column of TRepALis. The first "Battente" row of formati wins
// over the number typed in the dialog, which counts only when there is no such row.
int ListinoAcquisti(db::Database &main, const QString &digitato)
{
    QSqlQuery battente = main.Run(QStringLiteral("select listino1 from formati where famiglia='Battente'"));
    int listino = 0;
    bool ok = false;
    if (db::Avanti(battente)) {
        listino = battente.value(0).toString().trimmed().toInt(&ok);
        // Text that is not a whole number, a null included, gives list 1. The typed number does
        // not step in here, because the row exists.
        if (!ok) listino = 1;
    } else {
        listino = digitato.trimmed().toInt(&ok);
        if (!ok) listino = 1;
    }
    // Negative numbers also fall back to 1, while 0 is kept: "-3" gives 1 and "0" gives 0.
    return listino < 0 ? 1 : listino;
}

// Returns at most five depots as number and name, in order of number, passing over those marked
// "S" in amministrativo. With depots 1 to 7 and 2 marked, the result is 1, 3, 4, 5 and 6. TRepGDep
// has exactly five depot fields and columns, so the limit must change together with them.
QList<std::pair<int, QString>> DepositiRete(db::Database &main)
{
    QList<std::pair<int, QString>> depositi;
    QSqlQuery q =
        main.Run(QStringLiteral("select num_mag, magazzino, amministrativo from depositi order by num_mag"));
    // Skipped depots do not count towards the five, because the limit looks at the list and not at
    // the rows read.
    while (db::Avanti(q) && depositi.size() < 5)
        if (q.value(2).toString() != QLatin1String("S"))
            depositi.append({q.value(0).toInt(), q.value(1).toString()});
    return depositi;
}

} // namespace warehouse

// Pairs the last purchase cost of each article with its sale price. The base class receives the
// article query built from the dialog's choices; the body adds the calculated values and the print
// filter.
TRepALis::TRepALis(QObject *owner)
    : TRepElenco(owner, QStringLiteral("Listino Acquisto"), *QueryArticoli(Selezione()), true)
{
    const TSListini &s = Selezione();
    // The cast relies on the base class having been given a db::Query by QueryArticoli. Making the
    // form its parent ties the query's life to the form.
    Query1 = static_cast<db::Query *>(&m_rows->Dataset());
    Query1->setParent(this);
    QuickRep1.SetTitle(QStringLiteral("Giacenze Magazzino"));
    QuickRep1.Description() = QStringList{QStringLiteral("Listino Acquisto"), QStringLiteral("Articoli")};

    db::Database *main = Query1->GetDatabase();
    // The options are copied into plain values that the callbacks capture, so the list does not
    // read the dialog's controls again while it prints.
    const bool giacenza = s.CheckBox8->isChecked();
    const bool senzaCosto = s.CheckBox10->isChecked();
    const bool soloGiacenza = s.CheckBox1->isChecked();
    const bool righeAlterne = s.CheckBox12->isChecked();
    const bool acqConIva = Preferito(QStringLiteral("AcqConIva"));
    const int listino = ListinoAcquisti(*main, s.MaskEdit2->text());
    // The "Listino normale" flag asks for the standing price: the last possible date.
    const QDate data = s.CheckBox18->isChecked() ? QDate(9999, 12, 31) : QDate::currentDate();
    const QString tipoCodice = TipoCodiceScelto();

    for (const char *name : {"GIACENZA", "PREZZO", "PREZZO2", "PREZZI", "PREZZI2"})
        Query1->AddCalcField(QString::fromLatin1(name), db::FieldType::Float);
    // The sizes of these two fields are limits for the handler: the joined description is cut to
    // the same 50 characters.
    Query1->AddCalcField(QStringLiteral("DESCRIZIONE"), db::FieldType::String, 50);
    Query1->AddCalcField(QStringLiteral("ANAGRAFICO"), db::FieldType::String, 20);
    // Prepared once and run again for each article. The shared pointer keeps the statement alive
    // as long as the handler, and lets the handler run it although its captures are constant.
    auto acquisti =
        std::make_shared<QSqlQuery>(main->Prepare(QStringLiteral("execute procedure ACQUISTI(?, 1, ?)")));
    // Runs for each article and makes several database look-ups, so additions here are paid once
    // per row. The cost must be final, VAT included, before it is stored and converted to the
    // second currency.
    Query1->OnCalcFields = [=](db::Dataset &ds) {
        const auto campo = [&ds](const char *nome) -> db::Field & {
            return ds.FieldByName(QString::fromLatin1(nome));
        };
        const int codArt = campo("COD_ART").AsInteger();
        campo("GIACENZA").SetAsFloat(Dati->Giacenza(codArt));
        campo("DESCRIZIONE")
            .SetAsString(
                QString(campo("DESCRIZ").AsString() + QLatin1Char(' ') + campo("DESCRIZ2").AsString())
                    .left(50));
        campo("ANAGRAFICO")
            .SetAsString(CodiceStampato(*main, codArt, campo("ID_ART").AsString(), tipoCodice));
        // The cost is asked for as of today, even when the standing price was chosen; that choice
        // affects only the sale price further down.
        db::Exec(*acquisti, {codArt, QDate::currentDate()});
        // Column 1 is the second one returned. Its sign is dropped, and a procedure that returns
        // no row gives a cost of 0, which the print filter treats as having no cost.
        double costo = db::Avanti(*acquisti) ? Quattro(std::abs(acquisti->value(1).toDouble())) : 0; // ULT
        // Releases the result so that the same statement can run for the next article.
        acquisti->finish();
        // With a cost of 10 and a rate of 22 this gives 10 * 122 / 100 = 12.20. The result is
        // rounded again, as the multiplication can add decimals.
        if (acqConIva) costo = Quattro(costo * (campo("ALI_IVA").AsFloat() + 100) / 100);
        campo("PREZZI").SetAsFloat(costo);
        campo("PREZZI2").SetAsFloat(PrezzoSecondaDivisa(costo));
        // The date is today or the far future chosen above. The price is stored as it comes, with
        // no VAT added here.
        const double prezzo = PrezzoListino(*main, codArt, listino, data);
        campo("PREZZO").SetAsFloat(prezzo);
        campo("PREZZO2").SetAsFloat(PrezzoSecondaDivisa(prezzo));
    };
    Query1->Open();

    // The text describes the purchase cost, the only value this option changes.
    Sottotitolo(QuickRep1, acqConIva ? QStringLiteral("Iva Compresa") : QStringLiteral("Iva Esclusa"));
    const QString divisa = app::Setting(QStringLiteral("DIVISA"));
    QList<Column> colonne{{QStringLiteral("Vendita ") + divisa, QStringLiteral("PREZZO"), 22, true},
                          {QStringLiteral("Descrizione articolo"), QStringLiteral("DESCRIZIONE"), 56},
                          {QStringLiteral("Codice"), QStringLiteral("ANAGRAFICO"), 26},
                          {QStringLiteral("Iva%"), QStringLiteral("ALI_IVA"), 8, true},
                          {QStringLiteral("Imballo"), QStringLiteral("CONFEZIONE"), 14, true},
                          {QStringLiteral("Um"), QStringLiteral("ID_MIS"), 8},
                          {QStringLiteral("Acquisto ") + divisa, QStringLiteral("PREZZI"), 24, true}};
    // The option governs only the column. The stock is calculated in any case, because the filter
    // below needs it.
    if (giacenza) colonne << Column{QStringLiteral("Giacenza"), QStringLiteral("GIACENZA"), 18, true};
    SetColumns(colonne);
    QuickRep1.Detail()->SetFieldMask(QStringLiteral("PREZZO"), QStringLiteral("###,###,##0.00"));
    // Four decimals, as many as the rounding of the cost keeps.
    QuickRep1.Detail()->SetFieldMask(QStringLiteral("PREZZI"), QStringLiteral("###,###,##0.0000"));
    QuickRep1.Detail()->SetFieldMask(QStringLiteral("GIACENZA"), QStringLiteral("######0.00"));
    QuickRep1.Detail()->SetFieldMask(QStringLiteral("CONFEZIONE"), QStringLiteral("####0.##"));
    DataStampa(QuickRep1, QStringLiteral("Data Stampa "));

    // Without a cost only articles that have neither price print; otherwise the stock option.
    auto stampate = std::make_shared<int>(0);
    rep::Band &detail = *QuickRep1.Detail();
    // The band is captured by reference because the row's colour is applied to the band itself; it
    // belongs to the report of this form.
    detail.BeforePrint = [=, &detail](rep::PrintContext &context) {
        const double prezzo = context.rows->Value(QStringLiteral("PREZZO")).toDouble();
        const double costo = context.rows->Value(QStringLiteral("PREZZI")).toDouble();
        const double stock = context.rows->Value(QStringLiteral("GIACENZA")).toDouble();
        // The first option replaces the stock option: an article with neither price nor cost
        // prints even without stock. Otherwise only a stock of exactly 0 is left out, so -2 still
        // prints.
        context.printBand = senzaCosto ? (prezzo == 0 && costo == 0) : !(soloGiacenza && stock == 0);
        // Called only for rows that print, so articles left out do not disturb the alternating
        // colours.
        if (context.printBand) ColoraRiga(detail, context, *stampate, righeAlterne);
    };
}

TRepALis::~TRepALis() = default;

// Lists today's price with the price per reference unit and the pallet layout of each article.
// Fourteen narrow columns make it the tightest of the three lists, hence the smaller headings.
TRepLDis::TRepLDis(QObject *owner)
    : TRepElenco(owner, QStringLiteral("Listino prezzi"), *QueryArticoli(Selezione()), true)
{
    const TSListini &s = Selezione();
    Query1 = static_cast<db::Query *>(&m_rows->Dataset());
    Query1->setParent(this);
    QuickRep1.SetTitle(QStringLiteral("Listino Distribuzione"));
    QuickRep1.Description() = QStringList{QStringLiteral("Listino Prezzi"),
                                          QStringLiteral("Grande Distribuzione"), QStringLiteral(" ")};
    GruppoReparto(QuickRep1, s);

    db::Database *main = Query1->GetDatabase();
    // A text that is not a number gives list 0. Unlike the purchase list, this one does not fall
    // back to 1.
    const int listino = s.MaskEdit1->text().trimmed().toInt();
    const bool inArrivo = s.CheckBox13->isChecked();
    const bool noNulli = s.CheckBox11->isChecked();
    const bool soloGiacenza = s.CheckBox1->isChecked();
    const QString tipoCodice = TipoCodiceScelto();
    for (const char *name : {"GIACENZA", "PREZZO", "PREZZO2", "INARRIVO"})
        Query1->AddCalcField(QString::fromLatin1(name), db::FieldType::Float);
    Query1->AddCalcField(QStringLiteral("PALLET"), db::FieldType::Integer);
    Query1->AddCalcField(QStringLiteral("ANAGRAFICO"), db::FieldType::String, 20);
    Query1->OnCalcFields = [=](db::Dataset &ds) {
        const auto campo = [&ds](const char *nome) -> db::Field & {
            return ds.FieldByName(QString::fromLatin1(nome));
        };
        const int codArt = campo("COD_ART").AsInteger();
        // Rounded so that a remainder such as 0.00001 becomes 0 and the stock option can leave the
        // article out.
        campo("GIACENZA").SetAsFloat(Quattro(Dati->Giacenza(codArt)));
        // Cartons per layer times layers: 8 and 5 give 40. Without a value in CTSTRATO the field
        // is not set, so no false zero is written.
        if (!campo("CTSTRATO").IsNull())
            campo("PALLET").SetAsInteger(campo("CTSTRATO").AsInteger() * campo("NRSTRATI").AsInteger());
        campo("ANAGRAFICO")
            .SetAsString(CodiceStampato(*main, codArt, campo("ID_ART").AsString(), tipoCodice));
        const double prezzo = PrezzoListino(*main, codArt, listino, QDate::currentDate());
        campo("PREZZO").SetAsFloat(prezzo);
        const double formato = campo("FORMATO").AsFloat();
        // Price per reference unit: 3.00 for a format of 750 with RAP_MIS 1000 gives 3 / 750 *
        // 1000 = 4.00. The test avoids dividing by zero; such articles get no value. Only the
        // whole part of RAP_MIS counts.
        if (formato > 0)
            campo("PREZZO2").SetAsFloat(prezzo / formato * static_cast<int>(campo("RAP_MIS").AsFloat()));
        campo("INARRIVO").SetAsFloat(inArrivo ? Dati->Ordinato(codArt) : 0.0);
    };
    Query1->Open();

    Sottotitolo(QuickRep1, QStringLiteral("Divisa: ") + app::Setting(QStringLiteral("DIVISA")));
    // The two columns without a title belong to their left neighbour: the unit to the format, the
    // amount to its reference unit. Columns are counted from 0, so the pallet data are 10 to 13,
    // and the heading below uses these numbers.
    SetColumns({{QStringLiteral("Codice"), QStringLiteral("ANAGRAFICO"), 22},
                {QStringLiteral("Descrizione prodotto"), QStringLiteral("DESCRIZ"), 31},
                {QStringLiteral("Formato"), QStringLiteral("FORMATO"), 12, true},
                {QString(), QStringLiteral("ID_MIS"), 6},
                {QStringLiteral("Listino"), QStringLiteral("PREZZO"), 16, true},
                {QStringLiteral("Prz.U.m."), QStringLiteral("RIF_MIS"), 6},
                {QString(), QStringLiteral("PREZZO2"), 14, true},
                {QStringLiteral("Conf."), QStringLiteral("CONFEZIONE"), 8, true},
                {QStringLiteral("Iva"), QStringLiteral("ALI_IVA"), 6, true},
                {QStringLiteral("Imb"), QStringLiteral("ID_IMB"), 8},
                {QStringLiteral("Ctxstr"), QStringLiteral("CTSTRATO"), 9, true},
                {QStringLiteral("strati"), QStringLiteral("NRSTRATI"), 8, true},
                {QStringLiteral("ct.pall."), QStringLiteral("PALLET"), 10, true},
                {QStringLiteral("h.cm"), QStringLiteral("ALTEZZA"), 8, true}});
    QuickRep1.Detail()->SetFieldMask(QStringLiteral("PREZZO"), QStringLiteral("###,##0.00"));
    QuickRep1.Detail()->SetFieldMask(QStringLiteral("PREZZO2"), QStringLiteral("###,##0.00"));
    QuickRep1.Detail()->SetFieldMask(QStringLiteral("CONFEZIONE"), QStringLiteral("####0.##"));
    // "Pallet" over its four columns; the fourteen titles in 7 points, so that each fits its column.
    rep::Band &colonne = *QuickRep1.GetBand(rep::BandKind::ColumnHeader);
    colonne.SetHeight(11);
    // Moves the titles down by 5 to free a line above them. This must come before the "Pallet"
    // label is added, or the label would move and shrink as well.
    for (const auto &element : colonne.Elements()) {
        element->SetTop(element->Top() + 5);
        if (auto *titolo = dynamic_cast<rep::TextElement *>(element.get())) titolo->GetFont().size = 7;
    }
    // The width runs from the left of column 10 to the right edge of column 13, whose width of 8
    // is repeated here. Change both together.
    colonne
        .Add<rep::Label>(QStringLiteral("Pallet"), ColumnLeft(10), 0.5, ColumnLeft(13) + 8 - ColumnLeft(10),
                         kLine, QStringLiteral("Pallet"))
        .SetAlignment(rep::Align::Center);
    DataStampa(QuickRep1, QStringLiteral("Data "));

    QuickRep1.Detail()->BeforePrint = [=](rep::PrintContext &context) {
        const double prezzo = context.rows->Value(QStringLiteral("PREZZO")).toDouble();
        const double stock = context.rows->Value(QStringLiteral("GIACENZA")).toDouble();
        // Either option is enough to leave a row out. A price of 0 matters only with the first
        // one, a stock of 0 only with the second.
        context.printBand = !((noNulli && prezzo == 0) || (soloGiacenza && stock == 0));
    };
}

TRepLDis::~TRepLDis() = default;

// Extends the warehouse stock list with one column for each depot. The columns before those depend
// on the dialog, so their number is worked out while the list is built.
TRepGDep::TRepGDep(QObject *owner)
    : TRepElenco(owner, QStringLiteral("Listino Prezzi"), *QueryArticoli(Selezione()), true, true)
{
    const TSListini &s = Selezione();
    Query1 = static_cast<db::Query *>(&m_rows->Dataset());
    Query1->setParent(this);
    QuickRep1.SetTitle(QStringLiteral("Articoli Magazzino"));
    QuickRep1.Description() = QStringList{QStringLiteral("Giacenze Rete"), QStringLiteral("Depositi")};
    GruppoReparto(QuickRep1, s);

    db::Database *main = Query1->GetDatabase();
    // Read once, before the fields and columns that depend on it. The handler captures the list,
    // so both use the same depots in the same order.
    const QList<std::pair<int, QString>> depositi = DepositiRete(*main);
    const bool giacenza = s.CheckBox8->isChecked();
    const bool inventario = s.CheckBox6->isChecked();
    const bool inArrivo = s.CheckBox13->isChecked();
    const bool parziale = s.RadioButton5->isChecked();
    // The partial list always shows prices; the other choice adds them to the full one.
    const bool prezzi = parziale || s.RadioButton17->isChecked();
    const bool dual = s.CheckBox9->isChecked();
    const bool soloGiacenza = s.CheckBox1->isChecked();
    const bool noNulli = s.CheckBox11->isChecked();
    const bool righeAlterne = s.CheckBox12->isChecked();
    const bool corrente = s.CheckBox3->isChecked();
    const int listino = s.MaskEdit1->text().trimmed().toInt();
    const QString tipoCodice = TipoCodiceScelto();

    ArticoloMagazzino(*Query1, listino, tipoCodice, inArrivo);
    // All five fields exist even with fewer depots, and only those that have a depot receive a
    // value and a column bound to them.
    for (int i = 1; i <= 5; ++i)
        Query1->AddCalcField(QStringLiteral("GIACENZA%1").arg(i), db::FieldType::Float);
    // The depot columns, after the stock list's own fields.
    Query1->OnCalcFields.Add([=](db::Dataset &ds) {
        const int codArt = ds.FieldByName(QStringLiteral("COD_ART")).AsInteger();
        // The field number is the place in the list, not the depot's own number: with depots 1, 3
        // and 7, GIACENZA2 holds the stock of depot 3.
        for (int i = 0; i < depositi.size(); ++i)
            ds.FieldByName(QStringLiteral("GIACENZA%1").arg(i + 1))
                .SetAsFloat(Dati->GiacMagaz(codArt, depositi.at(i).first));
    });
    Query1->Open();

    Titolo->SetText(giacenza ? QStringLiteral("Anagrafica Articoli") : QStringLiteral("Listino Prezzi"));
    QList<Column> colonne{{QStringLiteral("Codice"), QStringLiteral("ANAGRAFICO"), 24},
                          {QStringLiteral("Descrizione articolo"), QStringLiteral("DESCRIZIONE"), 49},
                          {QStringLiteral("Imballo"), QStringLiteral("ID_IMB"), 8},
                          {QString(), QStringLiteral("CONFEZIONE"), 8, true},
                          {QStringLiteral("Marca"), QStringLiteral("MARCA"), 18}};
    if (giacenza) {
        colonne << Column{s.RadioButton16->isChecked() ? QStringLiteral("Giacenza")
                                                       : QStringLiteral("per totale"),
                          QStringLiteral("GIACENZA"), 16, true};
        // A stock list shows incoming goods or cartons next to the total, and the partial form
        // leaves out the loose pieces. An inventory list replaces all this with one column that
        // has no field and so prints blank.
        if (!inventario) {
            colonne << Column{inArrivo ? QStringLiteral("In Arrivo") : QStringLiteral("confez. "),
                              inArrivo ? QStringLiteral("INARRIVO") : QStringLiteral("CARTONI"), 14, true};
            if (!parziale)
                colonne << Column{QStringLiteral("+ s/imb."), QStringLiteral("CASSETTA"), 15, true};
        } else {
            colonne << Column{QStringLiteral("   Qnt. Inventario"), QString(), 20};
        }
    }
    if (prezzi) colonne << Column{QStringLiteral("Listino"), QStringLiteral("PREZZO"), 20, true};
    // The second currency needs the first: without prices the option has no effect.
    if (prezzi && dual)
        colonne << Column{QStringLiteral("Listino ") + app::Setting(QStringLiteral("DIVISA2")),
                          QStringLiteral("PREZZO2"), 20, true};
    colonne << Column{QStringLiteral("Iva"), QStringLiteral("ALI_IVA"), 6, true}
            << Column{QStringLiteral("B"), QStringLiteral("BLINDATO"), 4};
    // Remembered because the number of columns before the depots varies. With stock, no inventory,
    // the full form and no prices there are 5 + 3 + 2 = 10, so the depots take columns 10 to 14.
    const int primoDeposito = static_cast<int>(colonne.size());
    // Five columns are added in any case, so the heading above them keeps its width. Places
    // without a depot get a blank title and no field; names are cut to 10 characters to fit.
    for (int i = 0; i < 5; ++i)
        colonne << Column{i < depositi.size() ? depositi.at(i).second.left(10) : QStringLiteral(" "),
                          i < depositi.size() ? QStringLiteral("GIACENZA%1").arg(i + 1) : QString(), 16,
                          true};
    SetColumns(colonne);
    // Masks are assigned by field name since the set of columns changes with the options. The
    // prefix tests cover both prices, the total stock and the five depots at once.
    for (const auto &element : QuickRep1.Detail()->Elements()) {
        auto *field = dynamic_cast<rep::DataField *>(element.get());
        if (field == nullptr) continue;
        const QString name = field->Field();
        if (name.startsWith(QLatin1String("PREZZO"))) field->SetMask(QStringLiteral("###,###,##0.00"));
        if (name.startsWith(QLatin1String("GIACENZA")) || name == QLatin1String("CONFEZIONE"))
            field->SetMask(QStringLiteral("####0.##"));
        if (name == QLatin1String("INARRIVO")) field->SetMask(QStringLiteral("####.##"));
        if (name == QLatin1String("CARTONI") || name == QLatin1String("CASSETTA"))
            field->SetMask(QStringLiteral("####0"));
    }
    // "Giacenza Sedi" over the five depot columns.
    rep::Band &intestazione = *QuickRep1.GetBand(rep::BandKind::ColumnHeader);
    intestazione.SetHeight(11);
    // The titles move down first, so that the heading added next stays on the upper line.
    for (const auto &element : intestazione.Elements())
        element->SetTop(element->Top() + 5);
    // Spans from the first depot column to the right edge of the fifth, whose width of 16 must
    // match the one given above.
    intestazione
        .Add<rep::Label>(QStringLiteral("GiacenzaSedi"), ColumnLeft(primoDeposito), 0.5,
                         ColumnLeft(primoDeposito + 4) + 16 - ColumnLeft(primoDeposito), kLine,
                         QStringLiteral("Giacenza Sedi"))
        .SetAlignment(rep::Align::Center);

    auto stampate = std::make_shared<int>(0);
    rep::Band &detail = *QuickRep1.Detail();
    detail.BeforePrint = [=, &detail](rep::PrintContext &context) {
        const double prezzo = context.rows->Value(QStringLiteral("PREZZO")).toDouble();
        const double stock = context.rows->Value(QStringLiteral("GIACENZA")).toDouble();
        // The zero-price option works only when prices are shown; otherwise articles would vanish
        // for a value the list does not print. The third condition keeps just the first record.
        context.printBand = !((noNulli && prezzi && prezzo == 0) || (soloGiacenza && stock == 0) ||
                              (corrente && context.recordNumber > 1));
        if (context.printBand) ColoraRiga(detail, context, *stampate, righeAlterne);
    };
}

TRepGDep::~TRepGDep() = default;

namespace warehouse {

// The three codes are registered together, so finding 98 is enough to know that all are there.
void RegisterDistribuzioneReports()
{
    if (app::IsRegistered(98)) return;
    // Wraps a constructor call into a report callback. The function is copied into the callback
    // because it runs long after this one has returned.
    const auto registra = [](int codice, auto crea) {
        app::RegisterReport(codice, [crea](const app::ReportContext &context) {
            auto *form = crea(context.owner);
            // The heading and footer texts are copied in before the job is taken from the form.
            form->CopiaTesti(context.headerText, context.footerText);
            return form->Job();
        });
    };
    registra(98, [](QObject *owner) { return new TRepALis(owner); });
    registra(156, [](QObject *owner) { return new TRepLDis(owner); });
    registra(157, [](QObject *owner) { return new TRepGDep(owner); });
}

} // namespace warehouse
