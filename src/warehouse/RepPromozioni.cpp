/*
 * Builds two printed lists from SQL queries and registers them as reports 121 and 122. Each
 * constructor passes its base class a closed query, takes ownership of it, adds calculated fields,
 * opens it and lays out columns that name the query's fields. OnCalcFields completes each row as
 * it is read. The order matters: calculated fields and their handler come before Open, and number
 * masks come after SetColumns, once the fields they apply to exist. The registered functions build
 * a form, copy the header and footer texts into it and return its job.
 */
#include "warehouse/RepPromozioni.h"

#include "app/Dati.h"
#include "app/ReportRegistry.h"
#include "app/Settings.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/Band.h"
#include "platform/report/DataSource.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Elements.h"
#include "platform/report/Report.h"
#include "warehouse/RepListini.h"

#include <QDate>

namespace {

// Height of one printed line; the second row of the promotion header and the height of that header
// derive from it.
constexpr double kLine = 4.5;

// Gives one row per warehouse line of the document, in seriemag order. The joins are inner, so a
// line whose article has no matching unit, department or VAT row is left out. The query is
// returned closed and without a parent: the caller adds its fields, opens it and owns it.
db::Query *RigheDocumento(int seriePrima)
{
    auto *query = new db::Query(Dati->Database2);
    query->SetSQL(QStringList{
        QStringLiteral(
            "select a.descriz,a.cod_art,a.confezione,a.formato,a.cod_rep,a.id_art,m.id_mis,i.id_iva,"
            "i.ali_iva,i.des_iva,a.descriz2,a.marca"),
        QStringLiteral("from articoli a,misure m,reparti r,iva i,magazzino d"),
        QStringLiteral("where (a.cod_rep is not null) and a.cod_mis=m.cod_mis and a.cod_rep=r.cod_rep and "
                       "a.cod_art=d.codicearticolo and r.cod_iva=i.cod_iva and d.serieprima=:Prot"),
        QStringLiteral("order by seriemag")});
    query->ParamByName(QStringLiteral("Prot")).SetValue(seriePrima);
    return query;
}

// Code 0 selects every promotion, leaving out only the prices with cod_per 0. Sorting by list,
// then promotion name, then cod_per keeps the rows of one list and promotion together even when
// two promotions share a name; the page groups of TRepOff depend on that.
db::Query *ArticoliPromozione(int codicePromozione)
{
    auto *query = new db::Query(Dati->Database2);
    query->SetSQL(QStringList{
        QStringLiteral(
            "select a.id_art,a.descriz,i.id_imb,m.id_mis,a.formato,l.prezzoic,c.inizio,c.fine,"
            "c.promozione,a.tipolocandina,l.listino,c.sellinizio,c.sellfine,a.confezione,c.cod_per,"
            "l.note"),
        QStringLiteral("from articoli a,calendari c,listcli l,misure m,imballi i"),
        QStringLiteral("where a.cod_art=l.cod_art and c.cod_per=l.cod_per and a.cod_mis=m.cod_mis and "
                       "a.cod_imb=i.cod_imb"),
        codicePromozione != 0 ? QStringLiteral("and c.cod_per=:Promozione")
                              : QStringLiteral("and c.cod_per<>0"),
        QStringLiteral("order by listino,promozione,cod_per,descriz")});
    // The parameter is in the SQL text only for a non-zero code, so it is set under the same
    // condition.
    if (codicePromozione != 0) query->ParamByName(QStringLiteral("Promozione")).SetValue(codicePromozione);
    return query;
}

} // namespace

TRepRLis::TRepRLis(QObject *owner, int seriePrima)
    : TRepElenco(owner, QStringLiteral("Listino Agenti"), *RigheDocumento(seriePrima), true)
{
    Query1 = static_cast<db::Query *>(&m_rows->Dataset());
    // The query was created without a parent; from here on it is deleted with the form.
    Query1->setParent(this);
    QuickRep1.Description() = QStringList{QStringLiteral("Listino Agenti"), QStringLiteral("Documento")};
    // This choice changes only the wording of the title, as the prices below are computed without
    // it. A missing or closed Preferiti reads as VAT excluded.
    const bool conIva = Dati->Preferiti != nullptr && Dati->Preferiti->Active() &&
                        Dati->Preferiti->FieldByName(QStringLiteral("VendConIva")).AsBoolean();
    Titolo->SetText(QStringLiteral("Listino Vendita ") +
                    (conIva ? QStringLiteral("Iva Compresa") : QStringLiteral("Iva Esclusa")));
    const QString tipoCodice = app::Setting(QStringLiteral("CODICEAGENTE")).trimmed();
    // Runs parallel to prezzi: list i fills the field prezzi[i]. A setting that is empty or not a
    // number becomes 0, which later means no column.
    QList<int> listini;
    for (const char *setting : {"LISTINOAGENTE1", "LISTINOAGENTE2", "LISTINOAGENTE3"})
        listini << app::SettingValue(QString::fromLatin1(setting)).toInt();
    const QStringList prezzi{QStringLiteral("PREZZO"), QStringLiteral("PREZZI"), QStringLiteral("PREZZA")};

    // Each list gets two fields, such as PREZZO for the price and PREZZO2 for the same price in
    // the second currency. They must be added before Open.
    for (const QString &prezzo : prezzi) {
        Query1->AddCalcField(prezzo, db::FieldType::Float);
        Query1->AddCalcField(prezzo + QLatin1Char('2'), db::FieldType::Float);
    }
    Query1->AddCalcField(QStringLiteral("DESCRIZIONE"), db::FieldType::String, 80);
    Query1->AddCalcField(QStringLiteral("ANAGRAFICO"), db::FieldType::String, 20);
    db::Database *main = Query1->GetDatabase();
    // Runs for each row, long after the constructor has returned, so it captures copies of the
    // lists, the field names and the code type instead of references to locals.
    Query1->OnCalcFields = [=](db::Dataset &ds) {
        const int codArt = ds.FieldByName(QStringLiteral("COD_ART")).AsInteger();
        ds.FieldByName(QStringLiteral("DESCRIZIONE"))
            .SetAsString(ds.FieldByName(QStringLiteral("DESCRIZ")).AsString() + QLatin1Char(' ') +
                         ds.FieldByName(QStringLiteral("DESCRIZ2")).AsString());
        ds.FieldByName(QStringLiteral("ANAGRAFICO"))
            .SetAsString(warehouse::CodiceStampato(
                *main, codArt, ds.FieldByName(QStringLiteral("ID_ART")).AsString(), tipoCodice));
        for (int i = 0; i < prezzi.size(); ++i) {
            // The price is the one valid on the day the row is computed, not on the document's
            // date. It is also worked out for a list of 0, whose value simply has no column.
            const double prezzo =
                warehouse::PrezzoListino(*main, codArt, listini.at(i), QDate::currentDate());
            ds.FieldByName(prezzi.at(i)).SetAsFloat(prezzo);
            ds.FieldByName(prezzi.at(i) + QLatin1Char('2'))
                .SetAsFloat(warehouse::PrezzoSecondaDivisa(prezzo));
        }
    };
    Query1->Open();

    const QString divisa = app::Setting(QStringLiteral("DIVISA"));
    QList<Column> columns{{QStringLiteral("Descrizione articolo"), QStringLiteral("DESCRIZIONE"), 70},
                          {QStringLiteral("Codice"), QStringLiteral("ANAGRAFICO"), 24},
                          {QStringLiteral("Iva%"), QStringLiteral("ALI_IVA"), 10, true},
                          {QStringLiteral("Marca"), QStringLiteral("MARCA"), 20}};
    // A list the settings leave at 0 has no column.
    for (int i = 0; i < prezzi.size(); ++i)
        if (listini.at(i) > 0)
            columns << Column{QStringLiteral("Listino %1 %2").arg(listini.at(i)).arg(divisa), prezzi.at(i),
                              20, true};
    SetColumns(columns);
    // The prefix matches PREZZO, PREZZI and PREZZA alike, so whichever price columns were added
    // get two decimals. This has to follow SetColumns.
    for (const auto &element : QuickRep1.Detail()->Elements())
        if (auto *field = dynamic_cast<rep::DataField *>(element.get()))
            if (field->Field().startsWith(QLatin1String("PREZZ")))
                field->SetMask(QStringLiteral("###,###,##0.00"));
}

TRepRLis::~TRepRLis() = default;

TRepOff::TRepOff(QObject *owner, int codicePromozione)
    : TRepElenco(owner, QStringLiteral("Elenco Articoli in Promozione"),
                 *ArticoliPromozione(codicePromozione), true)
{
    Query1 = static_cast<db::Query *>(&m_rows->Dataset());
    Query1->setParent(this);
    QuickRep1.Description() =
        QStringList{QStringLiteral("Elenco Articoli"), QStringLiteral("in Promozione"), QStringLiteral(" ")};
    QuickRep1.SetPrintIfEmpty(false);
    Query1->AddCalcField(QStringLiteral("GRUPPO"), db::FieldType::String, 30);
    // The group key joins list and promotion: list 2 with promotion 15 gives L2P15. The letters
    // keep pairs apart that plain digits would merge, such as list 1 with promotion 12 (L1P12) and
    // list 11 with promotion 2 (L11P2).
    Query1->OnCalcFields = [](db::Dataset &ds) {
        ds.FieldByName(QStringLiteral("GRUPPO"))
            .SetAsString(QStringLiteral("L") + ds.FieldByName(QStringLiteral("LISTINO")).AsString() +
                         QStringLiteral("P") + ds.FieldByName(QStringLiteral("COD_PER")).AsString());
    };
    Query1->Open();

    SetColumns({{QStringLiteral("Codice"), QStringLiteral("ID_ART"), 28},
                {QStringLiteral("Descrizione Articolo"), QStringLiteral("DESCRIZ"), 70},
                {QStringLiteral("Prezzo"), QStringLiteral("PREZZOIC"), 24, true},
                {QStringLiteral("Tipo Locandina"), QStringLiteral("TIPOLOCANDINA"), 30},
                {QStringLiteral("Note"), QStringLiteral("NOTE"), 24}});
    for (const auto &element : QuickRep1.Detail()->Elements())
        if (auto *field = dynamic_cast<rep::DataField *>(element.get()))
            if (field->Field() == QLatin1String("PREZZOIC")) field->SetMask(QStringLiteral("###,###,##0.00"));

    // A change of GRUPPO starts a new header. Its height is 2 * 4.5 + 3 = 12: the rows start at 1
    // and 5.5, the second ends at 10, and 2 remain before the articles.
    rep::Group &gruppo = QuickRep1.AddGroup(QStringLiteral("GRUPPO"), 2 * kLine + 3);
    gruppo.SetNewPageBefore(true);
    rep::Band &testa = gruppo.Header();
    auto campo = [&testa](const QString &name, double left, double top, double width, const QString &field,
                          const QString &mask = {}) {
        auto &f = testa.Add<rep::DataField>(name, left, top, width, kLine, field);
        f.GetFont().bold = true;
        if (!mask.isEmpty()) f.SetMask(mask);
    };
    auto etichetta = [&testa](const QString &name, double left, double top, const QString &text) {
        // Captions are 20 wide, so each field that follows one starts 20 further right: 150 and
        // 170, 0 and 20, 80 and 100.
        testa.Add<rep::Label>(name, left, top, 20, kLine, text).GetFont().bold = true;
    };
    const QString data = QStringLiteral("dd/mm/yyyy");
    campo(QStringLiteral("Promozione"), 0, 1, 80, QStringLiteral("PROMOZIONE"));
    etichetta(QStringLiteral("LabelListino"), 150, 1, QStringLiteral("Listino"));
    campo(QStringLiteral("Listino"), 170, 1, 20, QStringLiteral("LISTINO"));
    etichetta(QStringLiteral("LabelSellIn"), 0, 1 + kLine, QStringLiteral("Sell In"));
    campo(QStringLiteral("SellInizio"), 20, 1 + kLine, 24, QStringLiteral("SELLINIZIO"), data);
    campo(QStringLiteral("SellFine"), 46, 1 + kLine, 24, QStringLiteral("SELLFINE"), data);
    etichetta(QStringLiteral("LabelSellOut"), 80, 1 + kLine, QStringLiteral("Sell Out"));
    campo(QStringLiteral("Inizio"), 100, 1 + kLine, 24, QStringLiteral("INIZIO"), data);
    campo(QStringLiteral("Fine"), 126, 1 + kLine, 24, QStringLiteral("FINE"), data);
}

TRepOff::~TRepOff() = default;

namespace warehouse {

void RegisterPromozioniReports()
{
    // Both numbers are registered together, so finding 121 is enough to know that 122 is there
    // too.
    if (app::IsRegistered(121)) return;
    // The form belongs to the context's owner and is not deleted here, since the returned job
    // comes from it. The texts are copied in before the job is handed over.
    app::RegisterReport(121, [](const app::ReportContext &context) {
        auto *form = new TRepRLis(context.owner, context.seriePrimaDocumento);
        form->CopiaTesti(context.headerText, context.footerText);
        return form->Job();
    });
    // A codicePromozione of 0 in the context prints every promotion, as ArticoliPromozione reads
    // it.
    app::RegisterReport(122, [](const app::ReportContext &context) {
        auto *form = new TRepOff(context.owner, context.codicePromozione);
        form->CopiaTesti(context.headerText, context.footerText);
        return form->Job();
    });
}

} // namespace warehouse
