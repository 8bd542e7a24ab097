/*
 * Builds the school, publisher and class book lists and the summary of adopted books, and
 * registers their openers together with the customer list over a class's pupils. The simple lists
 * print the dataset of a form that is already open. The summary instead runs its own query, which
 * the opener prepares and the form then takes over, and refills two in-memory row sources for each
 * book to print its schools and its yearly figures. Everything is read when a report is opened, so
 * registration needs no form to be open.
 */
#include "masterdata/RepLibri.h"

#include "app/Dati.h"
#include "app/ReportRegistry.h"
#include "app/Settings.h"
#include "masterdata/AdozioniRegole.h"
#include "masterdata/Classe.h"
#include "masterdata/Editori.h"
#include "masterdata/Istituti.h"
#include "masterdata/RepSoggetti.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/DataSource.h"
#include "platform/report/Report.h"
#include "printing/CodeBox.h"
#include "printing/Imposta.h"

#include <QSqlQuery>

namespace masterdata {

using rep::Align;
using rep::BandKind;

namespace {

constexpr double kLine = 4.5;

// Run from the initializer list of TRepCla, whose body then uses FClasse without testing it again.
// This check is what makes that valid, so it must stay ahead of any other use of the form.
db::Dataset &ListaClasse()
{
    if (FClasse == nullptr || !FClasse->Query1->Active())
        throw db::Error(QStringLiteral("Aprire \"Dettagli Classe\" per stamparne l'elenco."));
    return *FClasse->Query1;
}

// Adds a label one text line high and returns it by reference, so that callers can keep its
// address or go on to set its alignment.
rep::Label &Etichetta(rep::Band &band, const QString &name, double left, double top, double width,
                      const QString &text, bool bold = false)
{
    auto &label = band.Add<rep::Label>(name, left, top, width, kLine, text);
    label.GetFont().bold = bold;
    return label;
}

} // namespace

// With the editor's form missing, a null table goes to TabellaEditor, which throws with the
// editor's name; the conditional keeps FIstituti from being dereferenced before that.
TRepIst::TRepIst(QObject *owner)
    : TRepElenco(
          owner, QStringLiteral("Elenco Istituti Scolastici"),
          TabellaEditor(FIstituti ? FIstituti->Table1 : nullptr, QStringLiteral("Istituti Scolastici")),
          false)
{
    SetColumns({{QStringLiteral("Codice"), QStringLiteral("COD_IST"), 30},
                {QStringLiteral("Denominazione"), QStringLiteral("ISTITUTO"), 130}});
}

TRepEdi::TRepEdi(QObject *owner)
    : TRepElenco(owner, QStringLiteral("Elenco Case Editrici"),
                 TabellaEditor(FEditori ? FEditori->Table1 : nullptr, QStringLiteral("Case Editrici")), false)
{
    SetColumns({{QStringLiteral("Codice"), QStringLiteral("COD_EDI"), 25},
                {QStringLiteral("Denominazione"), QStringLiteral("EDITORE"), 85},
                {QStringLiteral("Distributore"), QStringLiteral("Fornitore"), 70}});
}

TRepCla::TRepCla(QObject *owner)
    : TRepElenco(owner, QStringLiteral("Libri di testo adottati"), ListaClasse(), true)
{
    QuickRep1.Description() =
        QStringList{QStringLiteral("Elenco Libri di Testo"), QStringLiteral("Adottati"), QStringLiteral(" ")};
    rep::Band &titolo = QuickRep1.AddBand(BandKind::Title, 12);
    // Both texts are copied from the class form while the report is built. The school line is the
    // form's window title, so a change to how that title is composed also changes this heading.
    Istituto = &Etichetta(titolo, QStringLiteral("Istituto"), 0, 1, 150, FClasse->windowTitle(), true);
    Classe = &Etichetta(titolo, QStringLiteral("Classe"), 0, 6, 150,
                        QStringLiteral("Classe ") + FClasse->Classe());
    SetColumns({{QStringLiteral("Codice"), QStringLiteral("CODICE"), 30},
                {QStringLiteral("Casa Editrice"), QStringLiteral("EDITORE"), 45},
                {QStringLiteral("Titolo / Autore"), QStringLiteral("DESCRIZ"), 85},
                {QStringLiteral("Prezzo"), QStringLiteral("PREZZO"), 24, true}});
    // The detail line holds two text lines: the title from SetColumns and the author below it at 5
    // mm. With a height of 4.5 mm the author ends at 9.5 mm, hence the band height of 10.
    rep::Band &detail = *QuickRep1.Detail();
    detail.SetHeight(10);
    auto &autore = detail.Add<rep::DataField>(QStringLiteral("Autore"), ColumnLeft(2), 5, 85, kLine,
                                              QStringLiteral("DESCRIZ2"));
    autore.GetFont().size = 7;
    rep::Band &somma = QuickRep1.AddBand(BandKind::Summary, 8);
    // The lambda is called on the spot to pass a frame in which only the top side is switched on,
    // drawing a rule between the books and the total.
    somma.SetFrame([] {
        rep::Frame top;
        top.top = true;
        return top;
    }());
    Totale = &Etichetta(somma, QStringLiteral("Totale"), ColumnLeft(2), 1.5, 85,
                        QStringLiteral("Totale ") + app::Setting(QStringLiteral("Divisa")), true);
    auto &valore = somma.Add<rep::Expression>(QStringLiteral("SommaPrezzo"), ColumnLeft(3), 1.5, 24, kLine,
                                              QStringLiteral("SUM(PREZZO)"));
    valore.SetMask(QStringLiteral("###,###,##0.00"));
    valore.SetAlignment(Align::Right);
    valore.GetFont().bold = true;
}

// The query must not be null and must already carry the calculated fields CODICE and GIACENZA, as
// LibriAdottati prepares it. It is dereferenced for the base class before the body runs.
TRepAdo::TRepAdo(QObject *owner, db::Query *libri, const QString &codEdi, const QString &editore)
    : TRepElenco(owner, QStringLiteral("Riepilogo Libri Adottati"), *libri, true), Query1(libri),
      m_istituti(std::make_unique<rep::TableSource>()), m_anni(std::make_unique<rep::TableSource>())
{
    // The form becomes the query's parent and deletes it. QObject removes children after the
    // members of derived classes are destroyed, so the query outlives the row sources.
    Query1->setParent(this);
    QuickRep1.Description() =
        QStringList{QStringLiteral("Riepilogo Libri Adottati"),
                    codEdi.isEmpty() ? QStringLiteral("Generale") : editore, QStringLiteral(" ")};
    rep::Group &gruppo = QuickRep1.AddGroup(QStringLiteral("EDITORE"), 8);
    auto &nome = gruppo.Header().Add<rep::DataField>(QStringLiteral("Editore"), 0, 2, 150, 5,
                                                     QStringLiteral("EDITORE"));
    nome.GetFont().bold = true;
    // The Codice caption stands over ID_ART; the column after it has no caption and prints the
    // calculated CODICE beside it.
    SetColumns({{QStringLiteral("Titolo"), QStringLiteral("DESCRIZ"), 62},
                {QStringLiteral("Autore"), QStringLiteral("DESCRIZ2"), 40},
                {QStringLiteral("Codice"), QStringLiteral("ID_ART"), 25},
                {QString(), QStringLiteral("CODICE"), 28},
                {QStringLiteral("Giacenza"), QStringLiteral("GIACENZA"), 20, true}});

    db::Database *main = Query1->GetDatabase();
    rep::SubDetail &scuole = QuickRep1.AddSubDetail(m_istituti.get(), kLine + 0.5);
    rep::Band &testaScuole = scuole.AddHeader(kLine + 0.5);
    Etichetta(testaScuole, QStringLiteral("TestaIstituto"), 10, 0.5, 100, QStringLiteral("Istituto"), true);
    Etichetta(testaScuole, QStringLiteral("TestaClassi"), 112, 0.5, 70, QStringLiteral("Classi"), true);
    scuole.Add<rep::DataField>(QStringLiteral("Istituto"), 10, 0.5, 100, kLine, QStringLiteral("ISTITUTO"));
    scuole.Add<rep::DataField>(QStringLiteral("Classi"), 112, 0.5, 70, kLine, QStringLiteral("CLASSE"));
    // Fetches the schools for the current book's COD_ART. There is one row per adoption, so a
    // school adopting the book in three classes gives three rows. Rows are sorted by school only,
    // with no set order among its classes, and an adoption whose school is missing from ISTITUTI
    // drops out of the join. The list starts empty on each call, so a book without adoptions
    // leaves no rows from the previous one.
    scuole.OnMasterRecord = [this, main](rep::DataSource &libro) {
        QList<QVariantMap> righe;
        QSqlQuery query =
            main->Run(QStringLiteral("select i.istituto,a.classe from istituti i,adozioni a where "
                                     "a.cod_ist=i.cod_ist and a.cod_art=? order by istituto"),
                      {libro.Value(QStringLiteral("COD_ART"))});
        while (db::Avanti(query))
            righe << QVariantMap{{QStringLiteral("ISTITUTO"), query.value(0)},
                                 {QStringLiteral("CLASSE"), query.value(1)}};
        m_istituti->SetRows(righe);
    };

    rep::SubDetail &anni = QuickRep1.AddSubDetail(m_anni.get(), kLine + 0.5);
    rep::Band &testaAnni = anni.AddHeader(kLine + 0.5);
    Etichetta(testaAnni, QStringLiteral("TestaAnno"), 10, 0.5, 20, QStringLiteral("Anno"), true);
    auto &ta =
        Etichetta(testaAnni, QStringLiteral("TestaAcquisti"), 32, 0.5, 25, QStringLiteral("Acquisti"), true);
    ta.SetAlignment(Align::Right);
    auto &tv =
        Etichetta(testaAnni, QStringLiteral("TestaVendite"), 59, 0.5, 25, QStringLiteral("Vendite"), true);
    tv.SetAlignment(Align::Right);
    anni.Add<rep::DataField>(QStringLiteral("Anno"), 10, 0.5, 20, kLine, QStringLiteral("ANNO"));
    auto &acq =
        anni.Add<rep::DataField>(QStringLiteral("Acquisti"), 32, 0.5, 25, kLine, QStringLiteral("ACQUISTI"));
    acq.SetMask(QStringLiteral("#####0.00"));
    acq.SetAlignment(Align::Right);
    auto &ven =
        anni.Add<rep::DataField>(QStringLiteral("Vendite"), 59, 0.5, 25, kLine, QStringLiteral("VENDITE"));
    ven.SetMask(QStringLiteral("#####0.00"));
    ven.SetAlignment(Align::Right);
    // Works like the schools' handler, with AnniLibro supplying the rows; they need the keys ANNO,
    // ACQUISTI and VENDITE that the fields above read. A null COD_ART becomes 0 through toInt.
    anni.OnMasterRecord = [this, main](rep::DataSource &libro) {
        m_anni->SetRows(AnniLibro(*main, libro.Value(QStringLiteral("COD_ART")).toInt()));
    };
}

TRepAdo::~TRepAdo() = default;

namespace {

// The adopted books of one publisher, or of every publisher with a code, with their code and
// stock, open.
db::Query *LibriAdottati(const QString &codEdi)
{
    // The unique_ptr frees the query if a step up to Open throws. After release the caller owns
    // it, and TRepAdo takes it over as its child.
    auto query = std::make_unique<db::Query>(Dati->Database2);
    query->SetSQL(SqlRiepilogoAdozioni(codEdi));
    // The SQL text is built from the same code, so SqlRiepilogoAdozioni must contain the Editore
    // parameter exactly when the code is not empty.
    if (!codEdi.isEmpty()) query->ParamByName(QStringLiteral("Editore")).SetValue(codEdi);
    query->AddCalcField(QStringLiteral("CODICE"), db::FieldType::String, 20);
    query->AddCalcField(QStringLiteral("GIACENZA"), db::FieldType::Float)
        .SetDisplayFormat(QStringLiteral("#####0.00"));
    db::Database *main = Dati->Database2;
    // Set before Open, like the calculated fields, so that the first record already has its
    // values. The handler needs COD_ART and ID_ART among the query's columns.
    query->OnCalcFields = [main](db::Dataset &ds) {
        const int codArt = ds.FieldByName(QStringLiteral("COD_ART")).AsInteger();
        ds.FieldByName(QStringLiteral("CODICE"))
            .SetValue(CodiceLibro(*main, codArt, ds.FieldByName(QStringLiteral("ID_ART")).AsString()));
        ds.FieldByName(QStringLiteral("GIACENZA")).SetAsFloat(Dati->Giacenza(codArt));
    };
    query->Open();
    return query.release();
}

// Serves forms whose constructor takes just the owner. The form class is a template argument, so
// the lambda captures nothing; 116 and 137 need further arguments and are registered by hand.
template <class Form> void Registra(int codice)
{
    app::RegisterReport(codice, [](const app::ReportContext &context) {
        auto *form = new Form(context.owner);
        form->CopiaTesti(context.headerText, context.footerText);
        return form->Job();
    });
}

} // namespace

void RegisterBookReports()
{
    Registra<TRepIst>(153);
    Registra<TRepEdi>(154);
    Registra<TRepCla>(113);
    app::RegisterReport(116, [](const app::ReportContext &context) {
        QString codEdi, editore;
        // The publisher is read each time the report is opened. Without the dialog or a choice in
        // it both strings stay empty: LibriAdottati then covers every publisher with a code, and
        // the description reads "Generale".
        if (FImposta != nullptr && !FImposta->DBLookupComboBox1->KeyValue().toString().isEmpty()) {
            codEdi = FImposta->DBLookupComboBox1->KeyValue().toString();
            editore = FImposta->DBLookupComboBox1->Text();
        }
        auto *form = new TRepAdo(context.owner, LibriAdottati(codEdi), codEdi, editore);
        form->CopiaTesti(context.headerText, context.footerText);
        return form->Job();
    });
    app::RegisterReport(137, [](const app::ReportContext &context) {
        // Tested before the form is created, because the pupils' query is passed by reference and
        // must exist and be open.
        if (FClasse == nullptr || !FClasse->Query3->Active())
            throw db::Error(QStringLiteral("Aprire \"Dettagli Classe\" per stamparne l'elenco."));
        auto *form = new TRepCli(context.owner, *FClasse->Query3);
        form->CopiaTesti(context.headerText, context.footerText);
        // Every pupil of the class prints, whatever the class of customers says.
        form->QuickRep1.Detail()->BeforePrint = nullptr;
        return form->Job();
    });
}

} // namespace masterdata
