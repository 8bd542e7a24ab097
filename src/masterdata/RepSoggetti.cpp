/*
 * Builds the printed lists of customers, suppliers and agents and registers them with the print
 * manager by report code. The customer and supplier lists print a dataset that a callback finds
 * when the report is asked for: the table of the open form, or the result of the name search. The
 * agent list runs a query of its own instead. In each constructor the columns are set first,
 * because the second detail line takes its positions from them.
 */
#include "masterdata/RepSoggetti.h"

#include "app/Calcoli.h"
#include "app/Dati.h"
#include "app/ReportRegistry.h"
#include "app/Session.h"
#include "masterdata/Agenti.h"
#include "masterdata/Clienti.h"
#include "masterdata/Fornitori.h"
#include "masterdata/RClienti.h"
#include "platform/db/Dataset.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Report.h"

namespace masterdata {

using rep::BandKind;

namespace {

// Height of one text line. Lines are spaced 5 apart, so 4.5 leaves a gap of 0.5 between them.
constexpr double kLine = 4.5;

// The second line of a detail: values under the first line's columns.
struct Riga2 {
    // Position and width use the same units as the columns; callers take left from ColumnLeft.
    double left;
    double width;
    QString field;
};

// Makes the detail band two lines high: a value at top 5 with height 4.5 ends at 9.5, inside the
// band's 10. Call it after SetColumns, since the callers work out the positions from the finished
// columns.
void SecondLine(rep::Report &report, const QList<Riga2> &fields)
{
    rep::Band &detail = *report.Detail();
    detail.SetHeight(10);
    int index = 0;
    for (const Riga2 &value : fields) {
        // The running index keeps the element names distinct: Riga2_0, Riga2_1 and so on, in list
        // order.
        auto &text = detail.Add<rep::DataField>(QStringLiteral("Riga2_%1").arg(index++), value.left, 5,
                                                value.width, kLine, value.field);
        text.GetFont().size = 7;
    }
}

// Rows whose class is left out of the printed lists do not print.
void SaltaEsclusi(rep::Report &report, db::Dataset &rows)
{
    // The handler keeps a reference to the dataset, so the rows must outlive the report's run. A
    // row is dropped only on an explicit false: a dataset without a Stampa field, or a null in it,
    // still prints.
    report.Detail()->BeforePrint = [&rows](rep::PrintContext &context) {
        const db::Field *stampa = rows.FindField(QStringLiteral("Stampa"));
        if (stampa != nullptr && !stampa->IsNull() && !stampa->AsBoolean()) context.printBand = false;
    };
}

// Returns the rows of the name search, which stay owned by its form. The search must exist, be set
// to the same archive and have its query open: a search over "Fornitori" does not serve report 16,
// which asks for "Clienti". The null test comes first because the other two read through the
// pointer.
db::Dataset &ListaRicerca(const QString &archivio)
{
    if (RClienti == nullptr || RClienti->Archivio != archivio || !RClienti->Query1->Active())
        throw db::Error(QStringLiteral("Aprire \"Ricerca Nominativi\" per stamparne l'elenco."));
    return *RClienti->Query1;
}

// One row for each pair of agent and supplier, so an agent without suppliers does not appear. The
// order by name keeps an agent's rows together for the group header in TRepAge. The query is
// returned without a parent; the caller must take it over.
db::Query *QueryAgenti()
{
    // The lookup field below reads its text from this shared table, so it is opened before the
    // query.
    TDati::OpenShared(Dati->Posizioni);
    auto *query = new db::Query(
        Dati->Database2, QStringLiteral("select a.nominativo,a.telefono,a.cellulare,a.fax,f.nominativo as "
                                        "ditta,f.cod_pos from agenti a,fornitori f where a.cod_cli=f.cod_age "
                                        "order by a.nominativo"));
    // PRODOTTI is not in the select: the row's COD_POS is looked up in Posizioni and its POSIZIONE
    // is shown. The field is added before the query opens.
    query->AddLookupField(QStringLiteral("PRODOTTI"), db::FieldType::String, 20, Dati->Posizioni,
                          QStringLiteral("COD_POS"), QStringLiteral("COD_POS"), QStringLiteral("POSIZIONE"));
    query->Open();
    return query;
}

} // namespace

TRepCli::TRepCli(QObject *owner, db::Dataset &rows)
    : TRepElenco(owner, QStringLiteral("Elenco Nominativi Clienti"), rows, true, true)
{
    QuickRep1.Description() = QStringList{QStringLiteral("Elenco Nominativi"), QStringLiteral("Clienti ")};
    SetColumns({{QStringLiteral("Nominativo"), QStringLiteral("NOMINATIVO"), 52},
                {QStringLiteral("Indirizzo"), QStringLiteral("INDIRIZZO"), 42},
                {QStringLiteral("Cap"), QStringLiteral("CAP"), 11},
                {QStringLiteral("Città"), QStringLiteral("CITTA"), 28},
                {QStringLiteral("Prov"), QStringLiteral("PROV"), 8},
                {QStringLiteral("Telefono"), QStringLiteral("TELEFONO"), 22},
                {QStringLiteral("Fido"), QStringLiteral("DARE"), 18, true},
                {QStringLiteral("Fax/Iban"), QStringLiteral("FAX"), 25},
                {QStringLiteral("Codice Id."), QStringLiteral("ID_CLI"), 18},
                {QStringLiteral("Part.Iva/Cod.Fisc."), QStringLiteral("PART_IVA"), 34}});
    // The IBAN runs under two columns, from the left of "Fax/Iban" to 2 short of
    // "Part.Iva/Cod.Fisc.", because the fax column alone is just 25 wide.
    SecondLine(QuickRep1, {{ColumnLeft(0), 52, QStringLiteral("AGGIUNTIVA")},
                           {ColumnLeft(5), 22, QStringLiteral("CELLULARE")},
                           {ColumnLeft(7), ColumnLeft(9) - 2 - ColumnLeft(7), QStringLiteral("IBAN")},
                           {ColumnLeft(9), 34, QStringLiteral("COD_FISC")}});
    // The credit line is an amount: the search's and the class list's rows carry no display
    // format of their own, and a whole 1500 would print without its decimals.
    const QString display = app::CurrentSession().formats.display;
    QuickRep1.Detail()->SetFieldMask(QStringLiteral("DARE"),
                                     display.isEmpty() ? app::DisplayMask(2) : display);
    SaltaEsclusi(QuickRep1, rows);
}

TRepFor::TRepFor(QObject *owner, db::Dataset &rows)
    : TRepElenco(owner, QStringLiteral("Elenco Nominativi Fornitori"), rows, true, true)
{
    QuickRep1.Description() = QStringList{QStringLiteral("Elenco Nominativi"), QStringLiteral("Fornitori")};
    SetColumns({{QStringLiteral("Nominativo"), QStringLiteral("NOMINATIVO"), 58},
                {QStringLiteral("Indirizzo"), QStringLiteral("INDIRIZZO"), 46},
                {QStringLiteral("Cap"), QStringLiteral("CAP"), 11},
                {QStringLiteral("Città"), QStringLiteral("CITTA"), 30},
                {QStringLiteral("Prov"), QStringLiteral("PROV"), 8},
                {QStringLiteral("Telefono-1"), QStringLiteral("TELEFONO"), 22},
                {QStringLiteral("Fax"), QStringLiteral("FAX"), 22},
                {QStringLiteral("Telefono-2"), QStringLiteral("CELLULARE"), 22},
                {QStringLiteral("Partita Iva/Iban"), QStringLiteral("PART_IVA"), 42}});
    // Column 8 is "Partita Iva/Iban": the VAT number prints on the first line and the IBAN below
    // it, at the same width of 42.
    SecondLine(QuickRep1, {{ColumnLeft(8), 42, QStringLiteral("IBAN")}});
    SaltaEsclusi(QuickRep1, rows);
}

// The base class needs its dataset at construction, so the query is made in the initializer list
// and fetched back from m_rows in the body. The cast holds because QueryAgenti returns a
// db::Query. Making the report its parent ties the query's life to the report's.
TRepAge::TRepAge(QObject *owner)
    : TRepElenco(owner, QStringLiteral("Elenco Nominativi Agenti"), *QueryAgenti(), true, false)
{
    Query1 = static_cast<db::Query *>(&m_rows->Dataset());
    Query1->setParent(this);
    QuickRep1.Description() = QStringList{QStringLiteral("Elenco Nominativi"), QStringLiteral("Agenti")};
    SetColumns({{QStringLiteral("Ditte Rappresentate"), QStringLiteral("DITTA"), 90},
                {QStringLiteral("Prodotti forniti"), QStringLiteral("PRODOTTI"), 60}});
    // The agent's own data goes in a group header, the suppliers in the detail lines below it. The
    // height of 11 holds captions at 0.5 and values at 5.5, which end at 10.
    rep::Group &agente = QuickRep1.AddGroup(QStringLiteral("NOMINATIVO"), 11);
    rep::Band &header = agente.Header();
    const QStringList captions = {QStringLiteral("Nominativo"), QStringLiteral("Telefono"),
                                  QStringLiteral("Fax"), QStringLiteral("Cellulare")};
    const QStringList fields = {QStringLiteral("NOMINATIVO"), QStringLiteral("TELEFONO"),
                                QStringLiteral("FAX"), QStringLiteral("CELLULARE")};
    const double lefts[] = {0, 70, 105, 140};
    const double widths[] = {68, 33, 33, 40};
    // The four lists run in parallel and must keep the same length and order: i = 2 puts "Fax" at
    // 105, 33 wide, with the FAX value below it.
    for (int i = 0; i < captions.size(); ++i) {
        auto &caption = header.Add<rep::Label>(QStringLiteral("Testa%1").arg(i), lefts[i], 0.5, widths[i],
                                               kLine, captions.at(i));
        caption.GetFont().bold = true;
        header.Add<rep::DataField>(QStringLiteral("Agente%1").arg(i), lefts[i], 5.5, widths[i], kLine,
                                   fields.at(i));
    }
}

// --- Registration -----------------------------------------------------------------------------------

namespace {

// The callback is copied into the registration and called at each print, so it sees the forms open
// at that moment and not those open at start-up. If it throws, no report form is built. The form
// is handed to the context's owner.
template <class Form> void Registra(int codice, const std::function<db::Dataset &()> &righe)
{
    app::RegisterReport(codice, [righe](const app::ReportContext &context) {
        auto *form = new Form(context.owner, righe());
        form->CopiaTesti(context.headerText, context.footerText);
        return form->Job();
    });
}

// Kept apart from Registra because TRepAge takes no dataset: it makes its own query.
void RegistraAgenti(int codice)
{
    app::RegisterReport(codice, [](const app::ReportContext &context) {
        auto *form = new TRepAge(context.owner);
        form->CopiaTesti(context.headerText, context.footerText);
        return form->Job();
    });
}

} // namespace

void RegisterSubjectReports()
{
    // The test on FClienti avoids reading through a null pointer when the customer form is not
    // open; TabellaEditor then receives null with the form's title.
    Registra<TRepCli>(11, []() -> db::Dataset & {
        return TabellaEditor(FClienti ? FClienti->Clienti : nullptr, QStringLiteral("Anagrafica Clienti"));
    });
    Registra<TRepFor>(12, []() -> db::Dataset & {
        return TabellaEditor(FFornitori ? FFornitori->Fornitori : nullptr,
                             QStringLiteral("Anagrafica Fornitori"));
    });
    RegistraAgenti(13);
    Registra<TRepCli>(16, []() -> db::Dataset & { return ListaRicerca(QStringLiteral("Clienti")); });
    Registra<TRepFor>(17, []() -> db::Dataset & { return ListaRicerca(QStringLiteral("Fornitori")); });
    // The same agent list as 13: both codes depend on neither an open form nor a search.
    RegistraAgenti(18);
}

} // namespace masterdata
