/*
 * Builds the printed article lists and registers them under their report codes. Righe or Catalogo
 * finds the rows while the base class is being constructed, so a list that needs a closed form
 * fails before any layout starts. The constructors then set the columns, the number and date masks
 * and the footer date. The registered factories create a form per request, copy the page texts
 * into it and return its job. The rows come from forms reached through global pointers or from a
 * query the report owns.
 */
#include "masterdata/RepArt.h"

#include "app/Dati.h"
#include "app/ReportRegistry.h"
#include "masterdata/ArticoliRegole.h"
#include "masterdata/RArticoliRicerca.h"
#include "platform/core/Italian.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/Band.h"
#include "platform/report/DataSource.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Elements.h"
#include "platform/report/Report.h"
#include "printing/Imposta.h"

#include <QLineEdit>

namespace masterdata {

namespace {

constexpr double kLine = 4.5;

// The report's own article query: line 0 the columns, 1 to 3 FROM, WHERE and ORDER.
db::Query *QueryArticoli()
{
    // Created without a parent: the TRepArt constructor takes it over once the base class is
    // built.
    auto *query = new db::Query(Dati->Database2);
    query->SetSQL(QStringList{
        QStringLiteral("select id_art,descriz,cod_imb,cod_mis,formato,confezione,cod_rep,scortamin,ult_var"),
        QStringLiteral("from articoli"), QStringLiteral("where ult_var>=:Inizio"),
        QStringLiteral("order by ult_var")});
    // The look-ups and the calculated VAT below read these tables, so they are opened before the
    // query is.
    for (db::Dataset *shared :
         {static_cast<db::Dataset *>(Dati->Imballi), static_cast<db::Dataset *>(Dati->Misure),
          static_cast<db::Dataset *>(Dati->Reparti), static_cast<db::Dataset *>(Dati->Iva)})
        TDati::OpenShared(shared);
    // The article's COD_IMB is matched with COD_IMB of the packings and the field shows ID_IMB,
    // the code the user knows; UNITA does the same for the measures.
    query->AddLookupField(QStringLiteral("IMBALLO"), db::FieldType::String, 10, Dati->Imballi,
                          QStringLiteral("COD_IMB"), QStringLiteral("COD_IMB"), QStringLiteral("ID_IMB"));
    query->AddLookupField(QStringLiteral("UNITA"), db::FieldType::String, 10, Dati->Misure,
                          QStringLiteral("COD_MIS"), QStringLiteral("COD_MIS"), QStringLiteral("ID_MIS"));
    // The VAT of an article is its department's.
    query->AddCalcField(QStringLiteral("IVA"), db::FieldType::String, 30);
    // Two steps lead to the text: the article's COD_REP gives the department's COD_IVA, and that
    // gives DES_IVA. A null at either step leaves the column unset instead of looking up a null
    // key.
    query->OnCalcFields = [](db::Dataset &ds) {
        const QVariant reparto = ds.FieldByName(QStringLiteral("COD_REP")).Value();
        if (reparto.isNull()) return;
        const QVariant iva =
            Dati->Reparti->Lookup(QStringLiteral("COD_REP"), reparto, QStringLiteral("COD_IVA"));
        if (!iva.isNull())
            ds.FieldByName(QStringLiteral("IVA"))
                .SetValue(Dati->Iva->Lookup(QStringLiteral("COD_IVA"), iva, QStringLiteral("DES_IVA")));
    };
    return query;
}

// The rows of a list: the article form's table for 14, the report's own query otherwise. 15
// takes the FROM, WHERE and ORDER lines of the picker's article list and their values; without
// an open list it keeps its own date condition with no date, and prints nothing.
db::Dataset &Righe(TRepArt::Elenco elenco, const QDate &inizio)
{
    // This table belongs to the article form and is only borrowed; TabellaEditor throws when the
    // form or its table is not open.
    if (elenco == TRepArt::Elenco::Anagrafica)
        return TabellaEditor(ArchivioAperto ? ArchivioAperto->Table1 : nullptr,
                             QStringLiteral("Anagrafica Articoli"));
    db::Query *own = QueryArticoli();
    if (elenco == TRepArt::Elenco::Variazioni) {
        // Midnight together with ">=" keeps the articles changed at any hour of the start day.
        own->ParamByName(QStringLiteral("Inizio")).SetAsDateTime(QDateTime(inizio, QTime(0, 0)));
    } else if (RicercaAperta != nullptr && RicercaAperta->ElencoArticoli() != nullptr) {
        db::Query *elencoRicerca = RicercaAperta->ElencoArticoli();
        for (int line = 1; line <= 3; ++line)
            own->SetSQLLine(line, elencoRicerca->SQL().value(line));
        // Values are copied by name, ignoring case, so the order of the parameters in the two
        // queries does not matter. This follows the replacement of the lines because the picker's
        // conditions bring their own parameters.
        for (db::Param &param : own->Params())
            for (db::Param &source : elencoRicerca->Params())
                if (source.Name().compare(param.Name(), Qt::CaseInsensitive) == 0)
                    param.SetValue(source.Value());
    } else {
        // A comparison with null is true for no row, which is what makes this list empty.
        own->ParamByName(QStringLiteral("Inizio")).Clear();
    }
    // Opened last, when the text and the parameter values are final.
    own->Open();
    return *own;
}

} // namespace

TRepArt::TRepArt(QObject *owner, Elenco elenco, const QDate &inizio)
    : TRepElenco(owner, QStringLiteral("Elenco Articoli"), Righe(elenco, inizio), true)
{
    if (elenco != Elenco::Anagrafica) {
        // The cast holds because Righe returns the query made by QueryArticoli for 15 and 52.
        // Making it a child frees it with this form; the table of 14 stays with the article form,
        // and Query1 stays null.
        Query1 = static_cast<db::Query *>(&m_rows->Dataset());
        Query1->setParent(this);
    }
    QuickRep1.SetPrintIfEmpty(false);
    // Only 14 has the supplier code column, so the index of each later column differs by one
    // between the lists.
    const bool prodotto = elenco == Elenco::Anagrafica;
    // The columns fill the page's 190 mm.
    QList<Column> columns{{QStringLiteral("Codice"), QStringLiteral("ID_ART"), 22}};
    // 15 and 52 print no supplier code: the description takes its place.
    if (prodotto) columns << Column{QStringLiteral("Prodotto"), QString(), 22};
    // With "Prodotto" the ten widths make 172 mm and the nine gaps of 2 mm make 18, together 190.
    // SetColumns therefore leaves them unscaled, which the fixed 22 passed to CodiceFornitore
    // relies on. A wider column has to be paid for by another.
    columns << Column{QStringLiteral("Descrizione Articolo"), QStringLiteral("DESCRIZ"), 36}
            << Column{QStringLiteral("Imballo Articolo"), QStringLiteral("IMBALLO"), 12}
            << Column{QString(), QStringLiteral("UNITA"), 8}
            << Column{QString(), QStringLiteral("FORMATO"), 8, true}
            << Column{QStringLiteral("Conf."), QStringLiteral("CONFEZIONE"), 14, true}
            << Column{QStringLiteral("Iva"), QStringLiteral("IVA"), 16}
            << Column{QStringLiteral("Scorta"), QStringLiteral("SCORTAMIN"), 14, true}
            << Column{QStringLiteral("Ult.Var."), QStringLiteral("ULT_VAR"), 20};
    // The description gains the missing column's 22 mm and its 2 mm gap, going from 36 to 60: nine
    // columns of 174 mm and eight gaps of 16 again make 190.
    if (!prodotto) columns[1].width += 22 + 2;
    SetColumns(columns);
    // "Imballo Articolo" stands over the packing, its unit and its format together.
    const int imballo = prodotto ? 3 : 2;
    // The labels are found by the names SetColumns gives them, "Col" and the index, so this must
    // follow it, and a new column before the packing changes the index above.
    auto &titoloImballo = QuickRep1.Get<rep::Label>(QStringLiteral("Col%1").arg(imballo));
    const auto &formato = QuickRep1.Get<rep::Label>(QStringLiteral("Col%1").arg(imballo + 2));
    // Runs from the left edge of the packing to the right edge of the format: 12 + 2 + 8 + 2 + 8 =
    // 32 mm. The two titles it covers are blank.
    titoloImballo.SetWidth(formato.Left() + formato.Width() - titoloImballo.Left());
    // Masks are chosen by field name because the column positions differ between the lists.
    for (const auto &element : QuickRep1.Detail()->Elements()) {
        auto *field = dynamic_cast<rep::DataField *>(element.get());
        if (field == nullptr) continue;
        if (field->Field() == QStringLiteral("CONFEZIONE")) field->SetMask(QStringLiteral("#####0.00"));
        if (field->Field() == QStringLiteral("SCORTAMIN")) field->SetMask(QStringLiteral("####0.00"));
        if (field->Field() == QStringLiteral("ULT_VAR")) field->SetMask(QStringLiteral("dd/mm/yyyy"));
    }
    // Fills the slot SetColumns left without a value, since "Prodotto" names no field.
    if (prodotto) CodiceFornitore(ColumnLeft(1), 22);
    // The second line is a placeholder that must exist: the registration of 52 writes the start
    // date into it by index.
    QuickRep1.Description() =
        QStringList{QStringLiteral("Elenco Articoli di Magazzino"), QStringLiteral(" ")};
    DataInPiede();
}

// "Prodotto": the article's code at its supplier, its first supplier code row as the article
// form finds it, read for each article printed.
void TRepArt::CodiceFornitore(double left, double width)
{
    // The source passes to Adopt, while the field and the hook below keep the plain pointer, so it
    // has to live as long as they do.
    auto *codice = static_cast<rep::TableSource *>(Adopt(std::make_unique<rep::TableSource>()));
    auto &valore = QuickRep1.Detail()->Add<rep::DataField>(QStringLiteral("Prodotto"), left, 0.5, width, 4.5,
                                                           QStringLiteral("PRODOTTO"));
    // The field reads this one-row source rather than the article rows the other columns print.
    valore.SetSource(codice);
    valore.SetShrinkTo(5);
    // The hook already on the band is kept and called after the new one, so that adding the code
    // does not replace earlier work.
    auto prima = QuickRep1.Detail()->BeforePrint;
    QuickRep1.Detail()->BeforePrint = [codice, prima](rep::PrintContext &context) {
        // One query runs for each article printed, and the lowest COD_ALT wins. The rows must have
        // a COD_ART field: the form's table is read for it, whereas the report's own query does
        // not select it, so printing this column for 15 or 52 would need it added there.
        const QVariant trovato = Dati->Database2->SelectValue(
            QStringLiteral(
                "SELECT FIRST 1 ID_FOR FROM LISTFOR WHERE COD_ART = ? AND TIPOCODICE = '<Standard>' "
                "AND COD_FOR > 0 ORDER BY COD_ALT"),
            {context.rows->Value(QStringLiteral("COD_ART"))});
        // Replacing the row each time keeps the previous article's code from being printed again.
        codice->SetRows({{{QStringLiteral("PRODOTTO"), trovato}}});
        if (prima) prima(context);
    };
}

TRepArt::~TRepArt() = default;

namespace {

// Lends the picker's catalogue query, which stays the picker's property; unlike Query1 it must not
// be given a new parent.
db::Dataset &Catalogo()
{
    if (RicercaAperta == nullptr || !RicercaAperta->Query2->Active())
        throw db::Error(QStringLiteral("Aprire \"Ricerca Articoli\" sul catalogo per stamparne l'elenco."));
    return *RicercaAperta->Query2;
}

} // namespace

// The widths total 267 mm, but the landscape page leaves 277 - 18 = 259 for them. SetColumns
// therefore narrows every column to about 97% and prints in the smaller type.
TRepProd::TRepProd(QObject *owner)
    : TRepElenco(owner, QStringLiteral("Elenco Articoli"), Catalogo(), true, true)
{
    QuickRep1.SetPrintIfEmpty(false);
    Titolo->SetText(QStringLiteral("Elenco Prodotti"));
    // Replaces the title and empty line the base class put in the description.
    QuickRep1.Description() =
        QStringList{QStringLiteral("Elenco Articoli "), QStringLiteral("Database Supporto ")};
    // A supplier's name (50 characters) takes as much room as a catalogue description of the same
    // length, so that neither is cut.
    SetColumns({{QStringLiteral("Codice"), QStringLiteral("CODICE"), 32},
                {QStringLiteral("Descrizione Articolo"), QStringLiteral("DESCRIZIONE"), 60},
                {QStringLiteral("Fornitore"), QStringLiteral("FORNITRICE"), 60},
                {QStringLiteral("Lotto Min."), QStringLiteral("LOTTOMIN"), 16, true},
                {QStringLiteral("Div"), QStringLiteral("DIVISA"), 9},
                {QStringLiteral("Acquisto"), QStringLiteral("LISTINO"), 20, true},
                {QStringLiteral("Pubblico"), QStringLiteral("PUBBLICO"), 20, true},
                {QStringLiteral("Tecnico"), QStringLiteral("TECNICO"), 20, true},
                {QStringLiteral("Ult.Var."), QStringLiteral("ULT_VAR"), 22},
                {QStringLiteral("Obs."), QStringLiteral("OBSOLETO"), 8}});
    // The value fields exist only after SetColumns, so the masks come after it.
    for (const auto &element : QuickRep1.Detail()->Elements()) {
        auto *field = dynamic_cast<rep::DataField *>(element.get());
        if (field == nullptr) continue;
        const QString name = field->Field();
        if (name == QStringLiteral("LISTINO") || name == QStringLiteral("PUBBLICO") ||
            name == QStringLiteral("TECNICO"))
            field->SetMask(QStringLiteral("###,###,##0.00"));
        if (name == QStringLiteral("LOTTOMIN")) field->SetMask(QStringLiteral("#####0.00"));
        if (name == QStringLiteral("ULT_VAR")) field->SetMask(QStringLiteral("dd/mm/yyyy"));
    }
    DataInPiede();
}

TRepProd::~TRepProd() = default;

void RegisterArticleReports()
{
    // The kind of list is captured by value because the factory runs long after this function has
    // returned.
    const auto registra = [](int codice, TRepArt::Elenco elenco) {
        app::RegisterReport(codice, [elenco](const app::ReportContext &context) {
            // The start date of 52 is the one typed in the report-parameter dialog.
            QDate inizio = context.from;
            // The dialog is read only when the context brings no valid date; without the dialog
            // the date stays invalid. Only 52 uses the result.
            if (!inizio.isValid() && FImposta != nullptr) inizio = ParseDate(FImposta->MaskEdit1->text());
            auto *form = new TRepArt(context.owner, elenco, inizio);
            form->CopiaTesti(context.headerText, context.footerText);
            app::ReportJob job = form->Job();
            // The job gets its description before the date is put into it, so the form's own
            // description keeps its blank second line.
            job.description = form->QuickRep1.Description();
            // The changes' list names its start date in the print manager.
            if (elenco == TRepArt::Elenco::Variazioni)
                job.description[1] = QStringLiteral("Variazioni dal ") + FormatDate(inizio);
            return job;
        });
    };
    // The numbers repeat the values of the Elenco enumerators and must change together with them.
    registra(14, TRepArt::Elenco::Anagrafica);
    registra(15, TRepArt::Elenco::Ricerca);
    registra(52, TRepArt::Elenco::Variazioni);
    app::RegisterReport(65, [](const app::ReportContext &context) {
        auto *form = new TRepProd(context.owner);
        form->CopiaTesti(context.headerText, context.footerText);
        return form->Job();
    });
}

} // namespace masterdata
