/*
 * Prints three price lists from the articles chosen in the open article-selection dialog. Each
 * constructor copies the dialog's query through QueryArticoli, adds calculated fields such as
 * stock and printed code, opens it and builds its columns from the options. While printing, the
 * detail band's BeforePrint decides whether an article appears; in TRepLis and TRepList it leaves
 * the answer in a shared flag, which the sub-bands read when they load batches, purchase rows or
 * sales rows. The dialog is read during construction, so later clicks in it do not change a report
 * already built.
 */
#include "warehouse/RepListini.h"

#include "app/Dati.h"
#include "app/ReportRegistry.h"
#include "app/Settings.h"
#include "masterdata/SListini.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/report/Band.h"
#include "platform/report/DataSource.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Elements.h"
#include "platform/report/Report.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>

#include <cmath>

namespace warehouse {

namespace {

constexpr double kLine = 4.5;

} // namespace

// Shades printed rows alternately: the first is light grey, the second white, the third grey
// again. stampate counts the rows that reach this call, so callers must leave skipped rows out, or
// two neighbours on paper could share a colour.
void ColoraRiga(rep::Band &detail, const rep::PrintContext &context, int &stampate, bool righeAlterne)
{
    // The counter belongs to the caller and can outlast a run of the report, so it goes back to
    // zero when detailCount is 0.
    if (context.detailCount == 0) stampate = 0;
    if (righeAlterne) {
        const QColor colore = (stampate % 2 == 0) ? QColor(Qt::lightGray) : QColor(Qt::white);
        for (const auto &element : detail.Elements())
            element->SetBackground(colore);
    }
    ++stampate;
}

// Reads a flag of the Preferiti dataset. If the dataset is absent or closed the answer is false
// and no field is looked up.
bool Preferito(const QString &name)
{
    return Dati->Preferiti != nullptr && Dati->Preferiti->Active() &&
           Dati->Preferiti->FieldByName(name).AsBoolean();
}

// Gives the open dialog or throws. The list constructors call it while preparing the argument of
// their base class, so without the dialog the error leaves before a form exists.
TSListini &Selezione()
{
    if (SListini == nullptr || SListini->Query1 == nullptr)
        throw db::Error(QStringLiteral("Aprire \"Selezione Articoli\" per stampare il listino."));
    return *SListini;
}

// Builds a separate query with the dialog's SQL and parameter values, so that printing does not
// move the dialog's own cursor. It is returned closed; the form that receives it adds calculated
// fields, opens it and takes ownership.
db::Query *QueryArticoli(TSListini &selezione)
{
    auto *query = new db::Query(Dati->Database2);
    query->SetSQL(selezione.Query1->SQL());
    // Values are matched by parameter name, ignoring case, and not by position. A parameter with
    // no namesake in the dialog's query keeps its initial value.
    for (db::Param &param : query->Params())
        for (db::Param &source : selezione.Query1->Params())
            if (source.Name().compare(param.Name(), Qt::CaseInsensitive) == 0) param.SetValue(source.Value());
    return query;
}

// True when one of three sort buttons is checked. TRepLis makes its DES_REP group on this answer,
// since a group needs equal values to be next to each other.
bool OrdinePerReparto(const TSListini &s)
{
    return s.RadioButton9->isChecked() || s.RadioButton20->isChecked() || s.RadioButton19->isChecked();
}

// Picks the code to print for an article. No type asked for means its own idArt, with no database
// call; otherwise CODICEBARRE is asked for a code of that type, and a missing or blank answer
// falls back to idArt.
QString CodiceStampato(db::Database &main, int codArt, const QString &idArt, const QString &tipo)
{
    if (tipo.isEmpty()) return idArt;
    // The statement is a shared one that serves article after article, so the value is copied out
    // before finish() closes the result.
    QSqlQuery &q = main.CachedRead(QStringLiteral("execute procedure CODICEBARRE(?, ?)"));
    db::Exec(q, {codArt, tipo});
    const QString codice = db::Avanti(q) ? q.value(0).toString().trimmed() : QString();
    q.finish();
    return codice.isEmpty() ? idArt : codice;
}

// Turns the dialog's radio buttons into the type that CodiceStampato passes to CODICEBARRE. With
// no dialog, or none of the four checked, it returns an empty text, which prints the article's own
// code.
QString TipoCodiceScelto()
{
    if (SListini == nullptr) return {};
    if (SListini->RadioButton12->isChecked()) return QStringLiteral("<Standard>");
    if (SListini->RadioButton13->isChecked()) return QStringLiteral("EAN");
    if (SListini->RadioButton14->isChecked()) return QStringLiteral("Gruppo");
    if (SListini->RadioButton15->isChecked()) return QStringLiteral("PLU");
    return {};
}

// Looks up an article's price in a list on a given day. The first row of trovalistino with pre1
// filled counts, and VendConIva chooses between its pre1 and pre2. No such row gives 0, which the
// noNulli option of TRepLis and TRepVLis treats as a missing price.
double PrezzoListino(db::Database &main, int codArt, int listino, const QDate &data)
{
    QSqlQuery &q = main.CachedRead(
        QStringLiteral("select first 1 pre1, pre2 from trovalistino(?, ?, ?) where pre1 is not null"));
    db::Exec(q, {codArt, listino, data});
    const double prezzo =
        db::Avanti(q) ? q.value(Preferito(QStringLiteral("VendConIva")) ? 0 : 1).toDouble() : 0;
    q.finish();
    // Rounds to four decimals: 1.23456 becomes 12345.6, then 12346, then 1.2346.
    return std::round(prezzo * 10000.0) / 10000.0;
}

double PrezzoSecondaDivisa(double prezzo)
{
    return Dati->Cambia(app::Setting(QStringLiteral("DIVISA")), app::Setting(QStringLiteral("DIVISA2")),
                        prezzo);
}

// Works out the unit cost of a purchase row. The second discount applies to what the first leaves,
// scontoSoldi comes off each unit, free pieces spread the cost of the lot, and the expenses are
// added last. Price 100, discounts 10 and 5 and 0.50 off give 85; 9 bought with 1 free give 76.5;
// 2% expenses give 78.03.
double NettoAcquisto(const RigaAcquisto &r)
{
    double netto = r.prezzo - r.prezzo * r.sconto1 / 100;
    netto -= netto * r.sconto2 / 100;
    netto -= r.scontoSoldi;
    if (r.lottoMin + r.omaggio > 0) netto = r.lottoMin * netto / (r.lottoMin + r.omaggio);
    return netto + r.spese * netto / 100;
}

// Works out the unit price of a sales row. Unlike scontoSoldi in a purchase, valore is taken once
// from the whole lot of nxm pieces: price 100 less 10% and 5% is 85.5, and with nxm 9, omaggio 1
// and valore 9.5 the result is (769.5 - 9.5) / 10 = 76. If nxm and omaggio add up to 0, the
// discounted price is returned as it is.
double NettoVendita(const RigaVendita &r)
{
    double netto = r.prezzo - r.prezzo * r.sconto1 / 100;
    netto -= netto * r.sconto2 / 100;
    if (r.nxm + r.omaggio > 0) netto = (r.nxm * netto - r.valore) / (r.nxm + r.omaggio);
    return netto;
}

// Adds the calculated fields of the stock list and the callback that fills them; call it before
// the query is opened. The callback keeps copies of the options and of the database pointer,
// because it runs after this function has returned.
void ArticoloMagazzino(db::Query &query, int listino, const QString &tipoCodice, bool inArrivo)
{
    for (const char *name : {"GIACENZA", "CARTONI", "CASSETTA", "PREZZO", "PREZZO2", "INARRIVO"})
        query.AddCalcField(QString::fromLatin1(name), db::FieldType::Float);
    query.AddCalcField(QStringLiteral("DESCRIZIONE"), db::FieldType::String, 50);
    query.AddCalcField(QStringLiteral("ANAGRAFICO"), db::FieldType::String, 20);
    db::Database *main = query.GetDatabase();
    query.OnCalcFields = [=](db::Dataset &ds) {
        const int codArt = ds.FieldByName(QStringLiteral("COD_ART")).AsInteger();
        const double stock = Dati->Giacenza(codArt);
        const double confezione = ds.FieldByName(QStringLiteral("CONFEZIONE")).AsFloat();
        // Splits the stock into whole cartons and a rest: 54 pieces at 12 a carton make 4 cartons,
        // and the remaining 6 make 2 inner packs of 3. Without a carton size CARTONI shows the
        // plain stock.
        const double cartoni = confezione > 0 ? std::trunc(stock / confezione) : stock;
        const double subImballo = ds.FieldByName(QStringLiteral("SUBIMBALLO")).AsFloat();
        ds.FieldByName(QStringLiteral("GIACENZA")).SetAsFloat(stock);
        ds.FieldByName(QStringLiteral("CARTONI")).SetAsFloat(cartoni);
        // Without an inner pack size the field is left unset, which avoids a division by zero.
        if (subImballo > 0)
            ds.FieldByName(QStringLiteral("CASSETTA"))
                .SetAsFloat((stock - confezione * cartoni) / subImballo);
        ds.FieldByName(QStringLiteral("DESCRIZIONE"))
            .SetAsString(QString(ds.FieldByName(QStringLiteral("DESCRIZ")).AsString() + QLatin1Char(' ') +
                                 ds.FieldByName(QStringLiteral("DESCRIZ2")).AsString())
                             .left(50));
        ds.FieldByName(QStringLiteral("ANAGRAFICO"))
            .SetAsString(CodiceStampato(*main, codArt, ds.FieldByName(QStringLiteral("ID_ART")).AsString(),
                                        tipoCodice));
        const double prezzo = PrezzoListino(*main, codArt, listino, QDate::currentDate());
        ds.FieldByName(QStringLiteral("PREZZO")).SetAsFloat(prezzo);
        ds.FieldByName(QStringLiteral("PREZZO2")).SetAsFloat(PrezzoSecondaDivisa(prezzo));
        // The quantity on order is looked up only if it was asked for, which saves a call per
        // article.
        ds.FieldByName(QStringLiteral("INARRIVO")).SetAsFloat(inArrivo ? Dati->Ordinato(codArt) : 0.0);
    };
}

} // namespace warehouse

using namespace warehouse;

// Builds the stock list with its optional columns. The query gets its calculated fields before
// Open, and the columns are set before the masks and the ColumnLeft positions that rely on them.
TRepLis::TRepLis(QObject *owner)
    : TRepElenco(owner, QStringLiteral("Listino Prezzi"), *QueryArticoli(Selezione()), true),
      m_lotti(std::make_unique<rep::TableSource>())
{
    const TSListini &s = Selezione();
    // The dataset is the db::Query made in the initializer list, so the downcast holds; setParent
    // ties its life to the form's.
    Query1 = static_cast<db::Query *>(&m_rows->Dataset());
    Query1->setParent(this);
    QuickRep1.Description() = QStringList{QStringLiteral("Elenco Articoli"), QStringLiteral("Magazzino")};

    const bool giacenza = s.CheckBox8->isChecked();
    const bool inventario = s.CheckBox6->isChecked();
    const bool inArrivo = s.CheckBox13->isChecked();
    const bool parziale = s.RadioButton5->isChecked();
    const bool prezzi = parziale || s.RadioButton17->isChecked();
    const bool dual = s.CheckBox9->isChecked();
    const bool soloGiacenza = s.CheckBox1->isChecked();
    const bool noNulli = s.CheckBox11->isChecked();
    const bool righeAlterne = s.CheckBox12->isChecked();
    const bool corrente = s.CheckBox3->isChecked(); // the first article only
    // Text that is not a number becomes list 0 here, unlike in TRepVLis, which puts a default list
    // in its place.
    const int listino = s.MaskEdit1->text().trimmed().toInt();
    const QString tipoCodice = TipoCodiceScelto();

    ArticoloMagazzino(*Query1, listino, tipoCodice, inArrivo);
    db::Database *main = Query1->GetDatabase();
    Query1->Open();

    Titolo->SetText(giacenza ? QStringLiteral("Anagrafica Articoli") : QStringLiteral("Listino Prezzi"));
    const QString divisa = app::Setting(QStringLiteral("DIVISA"));
    QList<Column> columns;
    // The price column, when shown, goes first and shifts the index of the columns after it, which
    // matters to ColumnLeft.
    if (prezzi) columns << Column{QStringLiteral("Listino ") + divisa, QStringLiteral("PREZZO"), 22, true};
    // Widths that keep every title a blank from the next one at the titles' font.
    columns << Column{QStringLiteral("Descrizione articolo"), QStringLiteral("DESCRIZIONE"), 45}
            << Column{QStringLiteral("Codice"), QStringLiteral("ANAGRAFICO"), 28}
            << Column{QStringLiteral("Iva"), QStringLiteral("ALI_IVA"), 8, true};
    if (giacenza) {
        columns << Column{QStringLiteral("Giacenza "), QStringLiteral("GIACENZA"), 18, true};
        // An inventory printout has no packing columns; it gets a blank one, 32 wide, for the
        // count at the end of the line.
        if (!inventario) {
            columns << Column{inArrivo ? QStringLiteral("In Arrivo") : QStringLiteral("confez. "),
                              inArrivo ? QStringLiteral("INARRIVO") : QStringLiteral("CARTONI"), 14, true};
            if (!parziale)
                columns << Column{QStringLiteral("+ s/imb."), QStringLiteral("CASSETTA"), 15, true};
        }
    }
    columns << Column{QStringLiteral("Marca"), QStringLiteral("MARCA"), 18}
            << Column{QStringLiteral("B"), QStringLiteral("BLINDATO"), 4};
    if (prezzi && dual)
        columns << Column{QStringLiteral("Listino ") + app::Setting(QStringLiteral("DIVISA2")),
                          QStringLiteral("PREZZO2"), 22, true};
    columns << Column{QStringLiteral("Imballo"), QStringLiteral("ID_IMB"), 12}
            << Column{QString(), QStringLiteral("CONFEZIONE"), 10, true};
    if (inventario) columns << Column{QStringLiteral("   Qnt. Inventario"), QString(), 32};
    SetColumns(columns);
    for (const auto &element : QuickRep1.Detail()->Elements()) {
        auto *field = dynamic_cast<rep::DataField *>(element.get());
        if (field == nullptr) continue;
        const QString name = field->Field();
        if (name.startsWith(QLatin1String("PREZZO"))) field->SetMask(QStringLiteral("###,###,##0.00"));
        if (name == QLatin1String("GIACENZA") || name == QLatin1String("INARRIVO") ||
            name == QLatin1String("CONFEZIONE"))
            field->SetMask(QStringLiteral("####0.##"));
        if (name == QLatin1String("CARTONI") || name == QLatin1String("CASSETTA"))
            field->SetMask(QStringLiteral("####0"));
    }

    // The group is made only if the articles are sorted for it: a heading comes at each change of
    // DES_REP, so unsorted rows would repeat it.
    if (OrdinePerReparto(s)) {
        rep::Group &reparto = QuickRep1.AddGroup(QStringLiteral("DES_REP"), 7);
        // Each group starts on a new page unless CheckBox16 is checked.
        reparto.SetNewPageBefore(!s.CheckBox16->isChecked());
        auto &nome = reparto.Header().Add<rep::DataField>(QStringLiteral("DesRep"), 0, 1, 120, kLine,
                                                          QStringLiteral("DES_REP"));
        nome.GetFont().bold = true;
    }

    // Rows without the price or stock asked for are left out; the others can alternate their
    // shade so that a long line is easy to follow.
    auto stampate = std::make_shared<int>(0);
    // Carries the decision of the detail band to the batch sub-band. It is a shared pointer
    // because both callbacks outlive this constructor.
    auto articoloStampato = std::make_shared<bool>(false);
    rep::Band &detail = *QuickRep1.Detail();
    // Skips an article with no price when noNulli is set and prices are shown, one with zero stock
    // when soloGiacenza is set, and those after the first when corrente is set. ColoraRiga comes
    // after the test, so skipped rows do not disturb the shading.
    detail.BeforePrint = [=, &detail](rep::PrintContext &context) {
        const double prezzo = context.rows->Value(QStringLiteral("PREZZO")).toDouble();
        const double stock = context.rows->Value(QStringLiteral("GIACENZA")).toDouble();
        *articoloStampato = !((noNulli && prezzi && prezzo == 0) || (soloGiacenza && stock == 0) ||
                              (corrente && context.recordNumber > 1));
        if (!*articoloStampato) {
            context.printBand = false;
            return;
        }
        ColoraRiga(detail, context, *stampate, righeAlterne);
    };

    // The stock of a printed article by batch, with the batch's expiry when batches are traced.
    if (s.CheckBox15->isChecked()) {
        const bool tracciabilita = app::Setting(QStringLiteral("TRACCIABILITA")) == QLatin1String("S");
        rep::SubDetail &lotti = QuickRep1.AddSubDetail(m_lotti.get(), kLine);
        lotti.Add<rep::DataField>(QStringLiteral("Dettaglio"), ColumnLeft(1) + 10, 0, 30, kLine,
                                  QStringLiteral("DETTAGLIO"));
        auto &quantita = lotti.Add<rep::DataField>(QStringLiteral("GiacenzaLotto"), ColumnLeft(1) + 42, 0, 20,
                                                   kLine, QStringLiteral("GIACENZA"));
        quantita.SetAlignment(rep::Align::Right);
        quantita.SetMask(QStringLiteral("####0.##"));
        if (tracciabilita)
            lotti
                .Add<rep::DataField>(QStringLiteral("Scadenza"), ColumnLeft(1) + 66, 0, 24, kLine,
                                     QStringLiteral("SCADENZA"))
                .SetMask(QStringLiteral("dd/mm/yyyy"));
        // Relies on the detail band having set *articoloStampato for this article first. Batches
        // are read if the article was printed and its dettagli flag is "S"; otherwise the empty
        // list clears the batches of the article before.
        lotti.OnMasterRecord = [=, this](rep::DataSource &articolo) {
            QList<QVariantMap> righe;
            const QVariant codArt = articolo.Value(QStringLiteral("COD_ART"));
            QSqlQuery abilitato =
                main->Run(QStringLiteral("select dettagli from articoli where cod_art=?"), {codArt});
            if (*articoloStampato && db::Avanti(abilitato) &&
                abilitato.value(0).toString() == QLatin1String("S")) {
                // Sums the movements per batch: quantita times collin plus omaggio times collio,
                // then times the moltiplicatore of codmag. So 2 x 6 + 1 x 6 = 18 pieces count as
                // -18 with a multiplier of -1. The left join keeps batches that have no row in
                // lotti, and codArt is bound twice, once for that join and once for the filter.
                QSqlQuery q = main->Run(
                    QStringLiteral("select d.dettaglio,sum(((d.quantita*d.collin)+(d.omaggio*d.collio))*"
                                   "c.moltiplicatore) as giacenza,max(l.scadenza) "
                                   "from dettagli d join magazzino m on d.seriemag=m.seriemag "
                                   "join codmag c on c.id_mag=m.id_mag "
                                   "left join lotti l on l.numerolotto=d.dettaglio and l.codicearticolo=? "
                                   "where m.codicearticolo=? and m.calcola='S' "
                                   "group by d.dettaglio order by d.dettaglio"),
                    {codArt, codArt});
                while (db::Avanti(q))
                    if (q.value(1).toDouble() != 0)
                        righe << QVariantMap{{QStringLiteral("DETTAGLIO"), q.value(0)},
                                             {QStringLiteral("GIACENZA"), q.value(1)},
                                             {QStringLiteral("SCADENZA"), q.value(2)}};
            }
            m_lotti->SetRows(righe);
        };
    }
}

TRepLis::~TRepLis() = default;

namespace {

struct Colonna {
    QString caption;
    QString field;
    double width;
    QString mask; // a number's mask; empty for a text
};

// Captions over the rows of a sub-band and its fields, from `left` (mm).
// `prefisso` names the fields of the band; a band that already has its captions gets none.
void Colonne(rep::SubDetail &band, double left, const QList<Colonna> &colonne,
             const QString &prefisso = QStringLiteral("Val"))
{
    rep::Band *header = band.Header() == nullptr ? &band.AddHeader(kLine + 1) : nullptr;
    for (const Colonna &c : colonne) {
        auto &value = band.Add<rep::DataField>(prefisso + c.field, left, 0, c.width, kLine, c.field);
        rep::Label *caption = header == nullptr
                                  ? nullptr
                                  : &header->Add<rep::Label>(QStringLiteral("Cap") + c.field, left, 0.5,
                                                             c.width, kLine, c.caption);
        if (caption != nullptr) {
            caption->GetFont().bold = true;
            caption->GetFont().size = 8;
        }
        if (!c.mask.isEmpty()) {
            if (caption != nullptr) caption->SetAlignment(rep::Align::Right);
            value.SetAlignment(rep::Align::Right);
            value.SetMask(c.mask);
        }
        // Leaves a gap of 2 between columns: from 10, a width of 20 puts the next column at 32,
        // and a width of 30 there puts the third at 64.
        left += c.width + 2;
    }
}

// An amount of a row in the company currency.
double InDivisa(const QVariant &divisa, double importo)
{
    // An empty currency counts as the company's own, so the amount is returned as it is and Cambia
    // is not called.
    const QString da = divisa.toString().trimmed();
    const QString a = app::Setting(QStringLiteral("DIVISA"));
    return da.isEmpty() || da == a ? importo : Dati->Cambia(da, a, importo);
}

} // namespace

// Builds the article list whose purchase and sales conditions print in sub-bands beneath each
// article. The options are gathered first, then the query gets its calculated fields and is
// opened, then the bands are set up with callbacks that load their rows as printing goes on.
TRepList::TRepList(QObject *owner)
    : TRepElenco(owner, QStringLiteral("Listino Articoli"), *QueryArticoli(Selezione()), true, true),
      m_acquisti(std::make_unique<rep::TableSource>()), m_vendite(std::make_unique<rep::TableSource>())
{
    const TSListini &s = Selezione();
    Query1 = static_cast<db::Query *>(&m_rows->Dataset());
    Query1->setParent(this);
    QuickRep1.Description() = QStringList{QStringLiteral("Elenco Articoli"), QStringLiteral("Listino")};
    Titolo->SetText(QStringLiteral("Listino Prezzi"));
    const double larghezza = QuickRep1.Page().BodyWidth();
    auto &divisa = QuickRep1.GetBand(rep::BandKind::PageHeader)
                       ->Add<rep::Label>(QStringLiteral("LabelDivisa"), larghezza - 40, 17, 40, kLine,
                                         QStringLiteral("Divisa ") + app::Setting(QStringLiteral("DIVISA")));
    divisa.SetAlignment(rep::Align::Right);

    const masterdata::SelezioneArticoli scelta = s.Scelta();
    const bool acquisti = s.RadioButton1->isChecked() || s.RadioButton2->isChecked();
    const bool vendite = s.RadioButton1->isChecked() || s.RadioButton3->isChecked();
    const bool giacenza = s.CheckBox8->isChecked();
    const bool soloGiacenza = s.CheckBox1->isChecked();
    const bool inventario = s.CheckBox6->isChecked();
    const bool ricarica = s.CheckBox5->isChecked();
    const bool tuttiCodici = s.CheckBox2->isChecked();
    const bool acqConIva = Preferito(QStringLiteral("AcqConIva"));
    const bool vendConIva = Preferito(QStringLiteral("VendConIva"));
    const QString tipoCodice = TipoCodiceScelto();
    // With RadioButton5 unchecked the text is empty, and righeVendita then adds no list filter.
    const QString listino = s.RadioButton5->isChecked() ? s.MaskEdit1->text().trimmed() : QString();

    Query1->AddCalcField(QStringLiteral("GIACENZA"), db::FieldType::Float);
    Query1->AddCalcField(QStringLiteral("CARTONI"), db::FieldType::Float);
    Query1->AddCalcField(QStringLiteral("ANAGRAFICO"), db::FieldType::String, 20);
    db::Database *main = Query1->GetDatabase();
    Query1->OnCalcFields = [=](db::Dataset &ds) {
        const int codArt = ds.FieldByName(QStringLiteral("COD_ART")).AsInteger();
        const double stock = giacenza ? Dati->Giacenza(codArt) : 0.0;
        const double confezione = ds.FieldByName(QStringLiteral("CONFEZIONE")).AsFloat();
        ds.FieldByName(QStringLiteral("GIACENZA")).SetAsFloat(stock);
        // Not truncated, unlike in ArticoloMagazzino: 54 pieces at 12 a carton print as 4.50. An
        // article without a carton size leaves the field unset.
        if (confezione != 0) ds.FieldByName(QStringLiteral("CARTONI")).SetAsFloat(stock / confezione);
        ds.FieldByName(QStringLiteral("ANAGRAFICO"))
            .SetAsString(CodiceStampato(*main, codArt, ds.FieldByName(QStringLiteral("ID_ART")).AsString(),
                                        tipoCodice));
    };
    Query1->Open();

    QList<Column> columns{{QStringLiteral("Descrizione articolo"), QStringLiteral("DESCRIZ"), 80},
                          {QStringLiteral("Codice"), QStringLiteral("ANAGRAFICO"), 30},
                          {inventario ? QStringLiteral("Inventario") : QStringLiteral("in confez."),
                           QStringLiteral("CONFEZIONE"), 18, true},
                          {QStringLiteral("Iva"), QStringLiteral("DES_IVA"), 24},
                          {QStringLiteral("Giacenza "), QStringLiteral("GIACENZA"), 20, true}};
    if (!inventario) columns << Column{QStringLiteral("per totale"), QStringLiteral("CARTONI"), 18, true};
    columns << Column{QStringLiteral("Imballo"), QStringLiteral("ID_MIS"), 14};
    if (inventario) columns << Column{QString(), QString(), 30};
    SetColumns(columns);
    for (const auto &element : QuickRep1.Detail()->Elements())
        if (auto *field = dynamic_cast<rep::DataField *>(element.get()))
            if (field->Field() == QLatin1String("GIACENZA") || field->Field() == QLatin1String("CARTONI") ||
                field->Field() == QLatin1String("CONFEZIONE"))
                field->SetMask(QStringLiteral("#####0.00"));

    const QString importo = QStringLiteral("###,###,##0.00");
    const QString percento = QStringLiteral("##0.00");
    // The rows of an article print with it; "Record corrente" prints the first article only.
    const bool corrente = s.CheckBox3->isChecked();
    auto articoloStampato = std::make_shared<bool>(false);
    // Lets the sub-bands ask about the current article; the argument is not used, since the flag
    // set by the detail band holds the answer.
    const auto stampaArticolo = [articoloStampato](rep::DataSource &) { return *articoloStampato; };
    // Decides once per article, before its sub-bands load, so a skipped article leaves no stray
    // conditions on the page.
    QuickRep1.Detail()->BeforePrint = [=](rep::PrintContext &context) {
        *articoloStampato =
            !(soloGiacenza && context.rows->Value(QStringLiteral("GIACENZA")).toDouble() == 0) &&
            !(corrente && context.recordNumber > 1);
        context.printBand = *articoloStampato;
    };

    // Kept in a variable since the same columns go either to the sales band or, with advanced
    // lists, onto the purchase band. The field names must match the keys that righeVendita puts in
    // its rows.
    QList<Colonna> colonneVendita{
        {QStringLiteral("Listino"), QStringLiteral("LISTINO"), 12, QStringLiteral("#0")},
        {QStringLiteral("Prezzo"), QStringLiteral("PREZZO"), 20, importo},
        {QStringLiteral("Sc.1"), QStringLiteral("SCONTO1"), 12, percento},
        {QStringLiteral("Sc.2"), QStringLiteral("SCONTO2"), 12, percento},
        {QStringLiteral("Omaggio"), QStringLiteral("QNTOMAGGIO"), 14, percento},
        {QStringLiteral("Sc.Val."), QStringLiteral("SCONTO"), 16, importo},
        {QStringLiteral("Sp%/Tab"), QStringLiteral("TABELLA"), 14, QStringLiteral("#0")},
        {QStringLiteral("Ord.Min."), QStringLiteral("NXM"), 14, percento},
        {QStringLiteral("Validità"), QStringLiteral("VALE"), 20, QStringLiteral("dd/mm/yyyy")},
        {QStringLiteral("Finito"), QStringLiteral("FINITO"), 22, importo}};
    if (ricarica)
        colonneVendita << Colonna{QStringLiteral("Ric.%"), QStringLiteral("RICARICA"), 16,
                                  QStringLiteral("####.00")};
    // The sales rows of an article, or of one of its purchase rows (`codAlt`) with advanced lists.
    const int promozione = scelta.promozione;
    // Turns the listcli rows of an article into printable ones. It is copied into the band
    // callbacks, so it captures by value. An invalid codAlt means that no link to a purchase row
    // is asked for.
    const auto righeVendita = [=](rep::DataSource &articolo, const QVariant &codAlt) {
        QList<QVariantMap> righe;
        QString sql = QStringLiteral("select l.*, c.fine from listcli l left join calendari c on "
                                     "c.cod_per=l.cod_per where l.cod_art=?");
        const QVariant codArt = articolo.Value(QStringLiteral("COD_ART"));
        QVariantList valori{codArt};
        // Each condition adds its placeholder and its value together, so the order of valori
        // matches the question marks. The comma keeps both under the same if.
        if (!listino.isEmpty()) sql += QStringLiteral(" and l.listino=?"), valori << listino.toInt();
        if (promozione > 0) sql += QStringLiteral(" and l.cod_per=?"), valori << promozione;
        if (codAlt.isValid()) sql += QStringLiteral(" and l.cod_alt=?"), valori << codAlt;
        double costo = 0;
        // The cost serves the markup alone; it stays 0 if the procedure returns no row, and
        // RICARICA is then left out.
        if (ricarica) {
            QSqlQuery acquisti = main->Run(
                QStringLiteral("execute procedure ACQUISTI(?, ?, ?)"),
                {codArt, articolo.Value(QStringLiteral("GIACENZA")).toDouble(), QDate::currentDate()});
            if (db::Avanti(acquisti)) costo = std::abs(acquisti.value(1).toDouble()); // ULT
        }
        const double iva = 1 + articolo.Value(QStringLiteral("ALI_IVA")).toDouble() / 100;
        QSqlQuery q = main->Run(sql + QStringLiteral(" order by l.listino"), valori);
        while (db::Avanti(q)) {
            const QVariant div = q.value(QStringLiteral("DIVISA"));
            // Amounts of money are converted to the company currency before NettoVendita combines
            // them; percentages and quantities are taken as stored.
            RigaVendita r{InDivisa(div, q.value(QStringLiteral("PREZZOIE")).toDouble()),
                          q.value(QStringLiteral("SCONTO1")).toDouble(),
                          q.value(QStringLiteral("SCONTO2")).toDouble(),
                          InDivisa(div, q.value(QStringLiteral("VALOREIE")).toDouble()),
                          q.value(QStringLiteral("NXM")).toDouble(),
                          q.value(QStringLiteral("QNTOMAGGIO")).toDouble()};
            const double netto = NettoVendita(r);
            // VAT goes on as the row is filled: price, money discount and final price get the
            // factor, 1.22 for a rate of 22, while percentages and quantities do not.
            const double f = vendConIva ? iva : 1;
            QVariantMap riga{{QStringLiteral("TIPO"), QStringLiteral("V")},
                             {QStringLiteral("LISTINO"), q.value(QStringLiteral("LISTINO"))},
                             {QStringLiteral("PREZZO"), r.prezzo * f},
                             {QStringLiteral("SCONTO1"), r.sconto1},
                             {QStringLiteral("SCONTO2"), r.sconto2},
                             {QStringLiteral("QNTOMAGGIO"), r.omaggio},
                             {QStringLiteral("SCONTO"), r.valore * f},
                             {QStringLiteral("TABELLA"), q.value(QStringLiteral("TABELLA"))},
                             {QStringLiteral("NXM"), r.nxm},
                             {QStringLiteral("VALE"), q.value(QStringLiteral("FINE"))},
                             {QStringLiteral("FINITO"), netto * f}};
            // Markup over cost, taken before the VAT factor: a net price of 120 on a cost of 80
            // gives 50. The test also avoids a division by zero.
            if (costo > 0) riga.insert(QStringLiteral("RICARICA"), (netto - costo) / costo * 100);
            righe << riga;
        }
        return righe;
    };
    // Nesting sales rows under purchase rows needs both kinds to be requested as well as the
    // setting.
    const bool avanzata =
        acquisti && vendite && app::Setting(QStringLiteral("GESTIONEAVANZATALISTINI")) == QLatin1String("S");

    if (acquisti) {
        rep::SubDetail &band = QuickRep1.AddSubDetail(m_acquisti.get(), kLine);
        Colonne(band, 10,
                {{QStringLiteral("Prezzo"), QStringLiteral("COSTO"), 20, importo},
                 {QStringLiteral("Codice"), QStringLiteral("ID_FOR"), 30, {}},
                 {QStringLiteral("Fornitore"), QStringLiteral("FORNITORE"), 36, {}},
                 {QStringLiteral("Sc.1"), QStringLiteral("SCONTO1"), 12, percento},
                 {QStringLiteral("Sc.2"), QStringLiteral("SCONTO2"), 12, percento},
                 {QStringLiteral("Omaggio"), QStringLiteral("QNTOMAGGIO"), 14, percento},
                 {QStringLiteral("Sc.Val."), QStringLiteral("SCONTO"), 16, importo},
                 {QStringLiteral("Ord.Min."), QStringLiteral("LOTTOMIN"), 14, percento},
                 {QStringLiteral("Sp%/Tab"), QStringLiteral("SPESE"), 14, percento},
                 {QStringLiteral("Validità"), QStringLiteral("DATAVAL"), 20, QStringLiteral("dd/mm/yyyy")},
                 {QStringLiteral("Finito"), QStringLiteral("FINITO"), 22, importo}});
        // With advanced lists each purchase row carries its sales rows, which print under it.
        if (avanzata) {
            // The sales fields are laid over the purchase fields from the same left edge, and the
            // "Ven" prefix tells the two sets apart. The band keeps the captions of the purchase
            // columns.
            Colonne(band, 10, colonneVendita, QStringLiteral("Ven"));
            // Shows one set of fields and hides the other for the row about to print. Purchase
            // rows carry no TIPO, so their value is not "V" and the "Ven" fields are hidden.
            band.BeforePrint = [&band](rep::PrintContext &context) {
                const bool vendita =
                    context.rows->Value(QStringLiteral("TIPO")).toString() == QLatin1String("V");
                for (const auto &element : band.Elements())
                    element->SetVisible(element->Name().startsWith(QLatin1String("Ven")) == vendita);
            };
        }
        const int fornitore = scelta.fornitore;
        band.OnMasterRecord = [=, this](rep::DataSource &articolo) {
            QList<QVariantMap> righe;
            if (stampaArticolo(articolo)) {
                QString sql =
                    QStringLiteral("select f.*, s.nominativo from listfor f left join fornitori s on "
                                   "s.cod_cli=f.cod_for where f.cod_art=?");
                QVariantList valori{articolo.Value(QStringLiteral("COD_ART"))};
                // Unless tuttiCodici is set, codes of two types are read and the dialog's
                // supplier, if chosen, narrows them further; with it set neither limit applies.
                if (!tuttiCodici) {
                    sql += QStringLiteral(" and (f.tipocodice='<Standard>' or f.tipocodice='Gruppo')");
                    if (fornitore > 0) sql += QStringLiteral(" and f.cod_for=?"), valori << fornitore;
                }
                const double iva = 1 + articolo.Value(QStringLiteral("ALI_IVA")).toDouble() / 100;
                QSqlQuery q = main->Run(sql + QStringLiteral(" order by f.cod_alt"), valori);
                while (db::Avanti(q)) {
                    const QVariant div = q.value(QStringLiteral("DIVISA"));
                    // The braces fill RigaAcquisto by position, so the order of these values has
                    // to follow its members.
                    RigaAcquisto r{InDivisa(div, q.value(QStringLiteral("PREZZOIE")).toDouble()),
                                   q.value(QStringLiteral("SCONTO1")).toDouble(),
                                   q.value(QStringLiteral("SCONTO2")).toDouble(),
                                   InDivisa(div, q.value(QStringLiteral("SCONTOSOLDIIE")).toDouble()),
                                   q.value(QStringLiteral("LOTTOMIN")).toDouble(),
                                   q.value(QStringLiteral("QNTOMAGGIO")).toDouble(),
                                   q.value(QStringLiteral("SPESE")).toDouble()};
                    const double netto = NettoAcquisto(r);
                    const double f = acqConIva ? iva : 1;
                    righe << QVariantMap{{QStringLiteral("COSTO"), r.prezzo * f},
                                         {QStringLiteral("ID_FOR"), q.value(QStringLiteral("ID_FOR"))},
                                         {QStringLiteral("FORNITORE"), q.value(QStringLiteral("NOMINATIVO"))},
                                         {QStringLiteral("SCONTO1"), r.sconto1},
                                         {QStringLiteral("SCONTO2"), r.sconto2},
                                         {QStringLiteral("QNTOMAGGIO"), r.omaggio},
                                         {QStringLiteral("SCONTO"), r.scontoSoldi * f},
                                         {QStringLiteral("LOTTOMIN"), r.lottoMin},
                                         {QStringLiteral("SPESE"), r.spese},
                                         {QStringLiteral("DATAVAL"), q.value(QStringLiteral("DATAVAL"))},
                                         {QStringLiteral("FINITO"), netto * f}};
                    // Sales rows go right after the purchase row they belong to, matched by
                    // COD_ALT; their place in the list is what puts them under it.
                    if (avanzata) righe << righeVendita(articolo, q.value(QStringLiteral("COD_ALT")));
                }
            }
            // Set in both cases: a skipped article gets an empty list, so nothing of the article
            // before it is printed.
            m_acquisti->SetRows(righe);
        };
    }

    if (vendite && !avanzata) {
        rep::SubDetail &band = QuickRep1.AddSubDetail(m_vendite.get(), kLine);
        Colonne(band, 10, colonneVendita);
        band.OnMasterRecord = [=, this](rep::DataSource &articolo) {
            // The invalid QVariant leaves out the cod_alt condition, which gives the sales rows of
            // the whole article.
            m_vendite->SetRows(stampaArticolo(articolo) ? righeVendita(articolo, QVariant())
                                                        : QList<QVariantMap>());
        };
    }
}

TRepList::~TRepList() = default;

namespace {

// A list number as typed in the dialog, or the list taken when the text is not a number.
int NumeroListino(const QLineEdit &edit, int altrimenti)
{
    // ok tells unreadable text from a real number: "3" gives 3, while "abc" or an empty box gives
    // altrimenti. A typed 0 is a number and is returned.
    bool ok = false;
    const int numero = edit.text().trimmed().toInt(&ok);
    return ok ? numero : altrimenti;
}

} // namespace

// Builds the sales list that sets two price lists side by side: PREZZO comes from the list typed
// in MaskEdit2 and PREZZI from the one in MaskEdit3. Both are calculated per article, and the
// detail band then filters on them.
TRepVLis::TRepVLis(QObject *owner)
    : TRepElenco(owner, QStringLiteral("Giacenze Magazzino"), *QueryArticoli(Selezione()), true)
{
    const TSListini &s = Selezione();
    Query1 = static_cast<db::Query *>(&m_rows->Dataset());
    Query1->setParent(this);
    QuickRep1.Description() = QStringList{QStringLiteral("Listino Vendita"), QStringLiteral("Articoli")};
    // VendConIva is read here for the title and again by PrezzoListino for the prices, so both
    // follow the same preference.
    const bool conIva = Preferito(QStringLiteral("VendConIva"));
    Titolo->SetText(QStringLiteral("Listino Vendita ") +
                    (conIva ? QStringLiteral("Iva Compresa") : QStringLiteral("Iva Esclusa")));

    const bool giacenza = s.CheckBox8->isChecked();
    const bool inArrivo = s.CheckBox13->isChecked();
    const bool margine = s.CheckBox14->isChecked();
    const bool soloGiacenza = s.CheckBox1->isChecked();
    const bool noNulli = s.CheckBox11->isChecked();
    const bool righeAlterne = s.CheckBox12->isChecked();
    const int listino1 = NumeroListino(*s.MaskEdit2, 1);
    const int listino2 = NumeroListino(*s.MaskEdit3, 2);
    // "Listino normale" reads the list's standing price: the one valid on the last day there is.
    const QDate oggi = QDate::currentDate();
    const QDate data1 = s.CheckBox18->isChecked() ? QDate(9999, 12, 31) : oggi;
    const QDate data2 = s.CheckBox19->isChecked() ? QDate(9999, 12, 31) : oggi;
    const QString tipoCodice = TipoCodiceScelto();

    for (const char *name : {"GIACENZA", "PREZZO", "PREZZO2", "PREZZI", "PREZZI2", "INARRIVO", "MARGINE"})
        Query1->AddCalcField(QString::fromLatin1(name), db::FieldType::Float);
    Query1->AddCalcField(QStringLiteral("DESCRIZIONE"), db::FieldType::String, 80);
    Query1->AddCalcField(QStringLiteral("ANAGRAFICO"), db::FieldType::String, 20);
    db::Database *main = Query1->GetDatabase();
    Query1->OnCalcFields = [=](db::Dataset &ds) {
        const int codArt = ds.FieldByName(QStringLiteral("COD_ART")).AsInteger();
        // Looked up even when the stock column is not shown, because the soloGiacenza test in
        // BeforePrint reads it.
        ds.FieldByName(QStringLiteral("GIACENZA")).SetAsFloat(Dati->Giacenza(codArt));
        QString descrizione = ds.FieldByName(QStringLiteral("DESCRIZ")).AsString();
        if (ds.FieldByName(QStringLiteral("ESTESA")).AsString() == QLatin1String("S"))
            descrizione += ds.FieldByName(QStringLiteral("DESCRIZ2")).AsString();
        ds.FieldByName(QStringLiteral("DESCRIZIONE")).SetAsString(descrizione);
        ds.FieldByName(QStringLiteral("ANAGRAFICO"))
            .SetAsString(CodiceStampato(*main, codArt, ds.FieldByName(QStringLiteral("ID_ART")).AsString(),
                                        tipoCodice));
        const double prezzo = PrezzoListino(*main, codArt, listino1, data1);
        const double prezzi = PrezzoListino(*main, codArt, listino2, data2);
        ds.FieldByName(QStringLiteral("PREZZO")).SetAsFloat(prezzo);
        ds.FieldByName(QStringLiteral("PREZZO2")).SetAsFloat(PrezzoSecondaDivisa(prezzo));
        ds.FieldByName(QStringLiteral("PREZZI")).SetAsFloat(prezzi);
        ds.FieldByName(QStringLiteral("PREZZI2")).SetAsFloat(PrezzoSecondaDivisa(prezzi));
        ds.FieldByName(QStringLiteral("INARRIVO")).SetAsFloat(inArrivo ? Dati->Ordinato(codArt) : 0.0);
        // Margin as a share of PREZZO: with PREZZO 100 and PREZZI 80 it is (1 - 80 / 100) * 100 =
        // 20. It is left unset if either price is 0, which also avoids a division by zero.
        if (prezzi != 0 && prezzo != 0)
            ds.FieldByName(QStringLiteral("MARGINE")).SetAsFloat((1 - prezzi / prezzo) * 100);
    };
    Query1->Open();

    const QString divisa = app::Setting(QStringLiteral("DIVISA"));
    // Two columns change meaning with the options: the margin takes the place of the VAT rate, and
    // the quantity on order that of CONFEZIONE.
    QList<Column> columns{
        {QStringLiteral("Listino ") + s.MaskEdit3->text().trimmed() + QLatin1Char(' ') + divisa,
         QStringLiteral("PREZZI"), 24, true},
        {QStringLiteral("Descrizione articolo"), QStringLiteral("DESCRIZIONE"), 56},
        {QStringLiteral("Codice"), QStringLiteral("ANAGRAFICO"), 24},
        {margine ? QStringLiteral("%") : QStringLiteral("Iva%"),
         margine ? QStringLiteral("MARGINE") : QStringLiteral("ALI_IVA"), 12, true},
        {inArrivo ? QStringLiteral("In Arrivo") : QStringLiteral("Pz.xCt"),
         inArrivo ? QStringLiteral("INARRIVO") : QStringLiteral("CONFEZIONE"), 16, true}};
    if (giacenza) columns << Column{QStringLiteral("Giacenza"), QStringLiteral("GIACENZA"), 18, true};
    columns << Column{QStringLiteral("Listino ") + s.MaskEdit2->text().trimmed() + QLatin1Char(' ') + divisa,
                      QStringLiteral("PREZZO"), 24, true};
    SetColumns(columns);
    for (const auto &element : QuickRep1.Detail()->Elements()) {
        auto *field = dynamic_cast<rep::DataField *>(element.get());
        if (field == nullptr) continue;
        const QString name = field->Field();
        if (name.startsWith(QLatin1String("PREZZ"))) field->SetMask(QStringLiteral("###,###,##0.00"));
        if (name == QLatin1String("CONFEZIONE") || name == QLatin1String("MARGINE"))
            field->SetMask(QStringLiteral("####0.00"));
        if (name == QLatin1String("INARRIVO")) field->SetMask(QStringLiteral("####.##"));
        if (name == QLatin1String("GIACENZA")) field->SetMask(QStringLiteral("######.00"));
    }

    auto stampate = std::make_shared<int>(0);
    rep::Band &detail = *QuickRep1.Detail();
    detail.BeforePrint = [=, &detail](rep::PrintContext &context) {
        const double prezzo = context.rows->Value(QStringLiteral("PREZZO")).toDouble();
        const double prezzi = context.rows->Value(QStringLiteral("PREZZI")).toDouble();
        const double stock = context.rows->Value(QStringLiteral("GIACENZA")).toDouble();
        // noNulli is stricter here than in TRepLis: one of the two prices at 0 is enough to drop
        // the article.
        if ((noNulli && (prezzo == 0 || prezzi == 0)) || (soloGiacenza && stock == 0)) {
            context.printBand = false;
            return;
        }
        ColoraRiga(detail, context, *stampate, righeAlterne);
    };
}

TRepVLis::~TRepVLis() = default;

namespace warehouse {

void RegisterListiniReports()
{
    // 79 is registered last and stands for the three: if it is there, the others were added before
    // it.
    if (app::IsRegistered(79)) return;
    app::RegisterReport(93, [](const app::ReportContext &context) {
        // The form is built when the report is asked for, not at registration, so it reads the
        // dialog as it stands then.
        auto *form = new TRepVLis(context.owner);
        form->CopiaTesti(context.headerText, context.footerText);
        return form->Job();
    });
    app::RegisterReport(48, [](const app::ReportContext &context) {
        auto *form = new TRepList(context.owner);
        form->CopiaTesti(context.headerText, context.footerText);
        return form->Job();
    });
    app::RegisterReport(79, [](const app::ReportContext &context) {
        auto *form = new TRepLis(context.owner);
        form->CopiaTesti(context.headerText, context.footerText);
        return form->Job();
    });
}

} // namespace warehouse
