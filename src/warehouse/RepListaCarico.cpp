/*
 * Prints loading lists from two local tables, Bordero and txcli, which have to be filled before a
 * report is opened. Three forms lay out pages: each creates its query, adds the calculated fields
 * it needs, opens it and then defines its columns. Two of them also load the article's EAN codes
 * while printing, through CodiciEan and a table source the form owns. The raw text lists build no
 * form: ListaTesto prepares the heading at once and hands back a job that reads Bordero when it
 * runs.
 */
#include "warehouse/RepListaCarico.h"

#include "app/Dati.h"
#include "app/ReportRegistry.h"
#include "app/Settings.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/Band.h"
#include "platform/report/DataSource.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Elements.h"
#include "platform/report/Report.h"
#include "printing/RepDocFat.h"
#include "printing/TextJobs.h"
#include "warehouse/ListaCarico.h"

#include <QSqlQuery>

namespace {

constexpr double kLine = 4.5;

// Returned closed and without an owner: the form adds calculated fields, opens it and becomes its
// parent. Ordering by posizione keeps equal values together, which the POSIZIONE group of TRepOLib
// depends on.
db::Query *Bordero()
{
    auto *query = new db::Query(Dati->Database3);
    query->SetSQL(QStringLiteral("select * from Bordero order by posizione,descriz"));
    return query;
}

db::Query *ClientiCarico()
{
    auto *query = new db::Query(Dati->Database3);
    query->SetSQL(QStringLiteral("select * from txcli"));
    return query;
}

// The reference line under the title.
void Riferimento(rep::Report &report, const QString &riferimento)
{
    rep::Band &testa = *report.GetBand(rep::BandKind::PageHeader);
    // The label starts at 23 and is 4.5 high, so it ends at 27.5 and the header has to be taller
    // than that.
    testa.SetHeight(29);
    testa.Add<rep::Label>(QStringLiteral("QRLabel8"), 0, 23, report.Page().BodyWidth(), kLine, riferimento)
        .SetAlignment(rep::Align::Center);
}

// The price printed beside an EAN code: under its column's caption.
struct PrezzoEan {
    QString mask;
    double left = 0, width = 0;
};

// The EAN codes of the article printed, under its row.
void CodiciEan(rep::Report &report, rep::TableSource &ean, double sinistra, const PrezzoEan &prezzo = {})
{
    rep::SubDetail &band = report.AddSubDetail(&ean, kLine);
    auto &codice =
        band.Add<rep::DataField>(QStringLiteral("Ean"), sinistra, 0, 34, kLine, QStringLiteral("ID_FOR"));
    codice.GetFont().bold = true;
    codice.GetFont().color = QColor(Qt::darkGray);
    // An empty mask means that the caller wants codes without a price, as TRepLCar does.
    if (!prezzo.mask.isEmpty()) {
        auto &valore = band.Add<rep::DataField>(QStringLiteral("PrezzoEan"), prezzo.left, 0, prezzo.width,
                                                kLine, QStringLiteral("PREZZO"));
        valore.SetMask(prezzo.mask);
        valore.SetAlignment(rep::Align::Right);
    }
    db::Database *main = Dati->Database2;
    // The callback keeps a reference to ean, so the source must live as long as the report; the
    // forms hold it in m_ean for that.
    band.OnMasterRecord = [&ean, main](rep::DataSource &riga) {
        QList<QVariantMap> righe;
        QSqlQuery q =
            main->Run(QStringLiteral("select id_for from listfor where tipocodice='EAN' and cod_art=?"),
                      {riga.Value(QStringLiteral("COD_ART"))});
        // Every EAN row repeats the article's own UNITARIOIE, because listfor is read for codes
        // alone. An article with two codes gives two rows with the same price.
        while (db::Avanti(q))
            righe << QVariantMap{{QStringLiteral("ID_FOR"), q.value(0)},
                                 {QStringLiteral("PREZZO"), riga.Value(QStringLiteral("UNITARIOIE"))}};
        // Set even when nothing was found, so the codes of the previous article do not print
        // again.
        ean.SetRows(righe);
    };
}

void Sommario(rep::Report &report, const QString &testo)
{
    rep::Band &sommario = report.AddBand(rep::BandKind::Summary, 8);
    sommario.Add<rep::Label>(QStringLiteral("FineLista"), 0, 2, 40, kLine, testo).GetFont().bold = true;
}

} // namespace

// Builds the page list from Bordero: stock, committed quantity, cartons and value are calculated
// per row, while the EAN codes go in a sub-band under it. The calculated fields and their callback
// are set before Open, so that the first record read already has them.
TRepLCar::TRepLCar(QObject *owner, const QString &riferimento)
    : TRepElenco(owner, QStringLiteral("Lista Carico"), *Bordero(), true, true),
      m_ean(std::make_unique<rep::TableSource>())
{
    // The base class was given the db::Query made by Bordero(), so the downcast holds; setParent
    // then ties the query's life to the form's.
    Query1 = static_cast<db::Query *>(&m_rows->Dataset());
    Query1->setParent(this);
    QuickRep1.SetTitle(QStringLiteral("Lista Carico Impegnativi"));
    QuickRep1.Description() = QStringList{QStringLiteral("Lista Carico"), QStringLiteral("Impegnativi")};
    QuickRep1.SetPrintIfEmpty(false);
    const bool perUnita = app::SettingYes(QStringLiteral("GiacenzaUnita"));
    const int magRif = app::SettingInteger(QStringLiteral("MagRif"));
    Query1->AddCalcField(QStringLiteral("CARTONI"), db::FieldType::String, 10);
    Query1->AddCalcField(QStringLiteral("PEZZI"), db::FieldType::String, 10);
    Query1->AddCalcField(QStringLiteral("GIACENZA"), db::FieldType::Float);
    Query1->AddCalcField(QStringLiteral("IMPEGNATO"), db::FieldType::Float);
    Query1->AddCalcField(QStringLiteral("VALORE"), db::FieldType::Float);
    // Prepared once and run for each row; the shared pointer keeps the statement alive as long as
    // the callback that captured it.
    auto impegnato = std::make_shared<QSqlQuery>(
        Dati->Database2->Prepare(QStringLiteral("execute procedure IMPEGNATO(?)")));
    Query1->OnCalcFields = [=](db::Dataset &ds) {
        const auto campo = [&ds](const char *nome) -> db::Field & {
            return ds.FieldByName(QString::fromLatin1(nome));
        };
        const int codArt = campo("COD_ART").AsInteger();
        const double ordinato = campo("ORDINATO").AsFloat();
        const double confezione = campo("CONFEZIONE").AsFloat();
        campo("CARTONI").SetAsString(warehouse::CartoniCarico(ordinato, confezione));
        campo("PEZZI").SetAsString(warehouse::PezziCarico(ordinato, confezione));
        // GiacenzaUnita decides which stock is shown: the one for MagRif, or the figure
        // Dati->Giacenza gives for the article.
        campo("GIACENZA").SetAsFloat(perUnita ? Dati->GiacMagaz(codArt, magRif) : Dati->Giacenza(codArt));
        db::Exec(*impegnato, {codArt});
        // An article for which the procedure returns no row counts as 0. The value is read before
        // finish(), which closes the result and leaves the statement ready for the next article.
        campo("IMPEGNATO").SetAsFloat(db::Avanti(*impegnato) ? impegnato->value(0).toDouble() : 0);
        impegnato->finish();
        // Value of the ordered quantity: 12 at 2.50 give 30.00. VALORE has no column and serves
        // the sum in the summary.
        campo("VALORE").SetAsFloat(campo("UNITARIOIE").AsFloat() * ordinato);
    };
    Query1->Open();

    Riferimento(QuickRep1, riferimento);
    // Ean and Caricato have no field: they reserve space for the sub-band's codes and for the
    // ruled line. The code below refers to columns by index, counted from 0 (1 Ean, 9 Caricato, 11
    // Unitario IE), so inserting or moving one means adjusting those numbers.
    SetColumns({{QStringLiteral("Codice"), QStringLiteral("ID_ART"), 22},
                {QStringLiteral("Ean"), QString(), 10},
                {QStringLiteral("Descrizione Articolo"), QStringLiteral("DESCRIZ"), 62},
                {QStringLiteral("Posizione"), QStringLiteral("POSIZIONE"), 18},
                {QStringLiteral("Confezione"), QStringLiteral("CONFEZIONE"), 20, true},
                {QStringLiteral("Impegnati"), QStringLiteral("IMPEGNATO"), 19, true},
                {QStringLiteral("In Ordine"), QStringLiteral("ORDINATO"), 17, true},
                {QStringLiteral("Cartoni"), QStringLiteral("CARTONI"), 14, true},
                {QStringLiteral("Pezzi"), QStringLiteral("PEZZI"), 12, true},
                {QStringLiteral("Caricato"), QString(), 18},
                {QStringLiteral("Giacenza"), QStringLiteral("GIACENZA"), 17, true},
                {QStringLiteral("Unitario IE"), QStringLiteral("UNITARIOIE"), 19, true}});
    for (const char *campo : {"CONFEZIONE", "IMPEGNATO", "ORDINATO", "GIACENZA"})
        QuickRep1.Detail()->SetFieldMask(QString::fromLatin1(campo), QStringLiteral("######0.00"));
    QuickRep1.Detail()->SetFieldMask(QStringLiteral("UNITARIOIE"), QStringLiteral("###,###,##0.00"));
    for (const auto &element : QuickRep1.Detail()->Elements())
        if (auto *f = dynamic_cast<rep::DataField *>(element.get()))
            if (f->Field() == QLatin1String("ORDINATO")) f->GetFont().bold = true;
    // The picker writes the quantity loaded on the ruled line.
    QuickRep1.Detail()->Add<rep::Shape>(QStringLiteral("Caricato"), ColumnLeft(9), kLine, 18, 0,
                                        rep::ShapeKind::HorizontalLine);
    CodiciEan(QuickRep1, *m_ean, ColumnLeft(1));

    rep::Band &sommario = QuickRep1.AddBand(rep::BandKind::Summary, 8);
    sommario.Add<rep::Label>(QStringLiteral("FineLista"), 0, 2, 40, kLine, QStringLiteral("Fine Lista"))
        .GetFont()
        .bold = true;
    sommario
        .Add<rep::Label>(QStringLiteral("ValoreOrdine"), ColumnLeft(9), 2, 30, kLine,
                         QStringLiteral("Valore Ordine"))
        .GetFont()
        .bold = true;
    // Starts 12 left of the Unitario IE column to give the total a width of 30; it ends 18 past
    // that column's left edge, inside its 19.
    auto &valore = sommario.Add<rep::Expression>(QStringLiteral("Valore"), ColumnLeft(11) - 12, 2, 30, kLine,
                                                 QStringLiteral("SUM(VALORE)"));
    valore.SetAlignment(rep::Align::Right);
    valore.SetMask(QStringLiteral("###,###,##0.00"));
    valore.GetFont().bold = true;
    DataInPiede();
}

TRepLCar::~TRepLCar() = default;

// Builds the school-book order from the same Bordero rows as TRepLCar, but uses POSIZIONE as a
// publisher's code, both for the lookup and for the grouping.
TRepOLib::TRepOLib(QObject *owner, const QString &riferimento)
    : TRepElenco(owner, QStringLiteral("Libri di Testo"), *Bordero(), true),
      m_ean(std::make_unique<rep::TableSource>())
{
    Query1 = static_cast<db::Query *>(&m_rows->Dataset());
    Query1->setParent(this);
    QuickRep1.SetTitle(QStringLiteral("Ordine Libri Scolastici"));
    QuickRep1.Description() = QStringList{QStringLiteral("Libri di Testo"), QStringLiteral("Scolastici")};
    QuickRep1.SetPrintIfEmpty(false);
    Query1->AddCalcField(QStringLiteral("EDITORE"), db::FieldType::String, 40);
    auto editore = std::make_shared<QSqlQuery>(
        Dati->Database2->Prepare(QStringLiteral("select editore from editori where cod_edi=?")));
    // A code that editori lacks leaves the name empty, and the heading of its group prints blank.
    Query1->OnCalcFields = [editore](db::Dataset &ds) {
        db::Exec(*editore, {ds.FieldByName(QStringLiteral("POSIZIONE")).AsString()});
        ds.FieldByName(QStringLiteral("EDITORE"))
            .SetAsString(db::Avanti(*editore) ? editore->value(0).toString() : QString());
        editore->finish();
    };
    Query1->Open();

    Riferimento(QuickRep1, riferimento);
    // Ean/Isbn and Prezzo have no field because CodiciEan fills both places: the code at column 1
    // and the price at column 4, with the same width of 20.
    SetColumns({{QStringLiteral("Codice"), QStringLiteral("ID_ART"), 22},
                {QStringLiteral("Ean/Isbn"), QString(), 16},
                {QStringLiteral("Titolo"), QStringLiteral("DESCRIZ"), 60},
                {QStringLiteral("Autore"), QStringLiteral("DESCRIZ2"), 40},
                {QStringLiteral("Prezzo"), QString(), 20, true},
                {QStringLiteral("Quantità"), QStringLiteral("ORDINATO"), 18, true}});
    QuickRep1.Detail()->SetFieldMask(QStringLiteral("ORDINATO"), QStringLiteral("#####0"));
    CodiciEan(QuickRep1, *m_ean, ColumnLeft(1), {QStringLiteral("###,##0.00"), ColumnLeft(4), 20});
    // The break is on the code and the heading shows the name, so two codes with the same name get
    // separate headings.
    rep::Group &gruppo = QuickRep1.AddGroup(QStringLiteral("POSIZIONE"), 7);
    gruppo.Header()
        .Add<rep::DataField>(QStringLiteral("Editore"), 0, 1, 120, kLine, QStringLiteral("EDITORE"))
        .GetFont()
        .bold = true;
    Sommario(QuickRep1, QStringLiteral("Fine Lista"));
}

TRepOLib::~TRepOLib() = default;

// Needs no calculated fields, so the query is opened as soon as the form owns it.
TRepLCli::TRepLCli(QObject *owner)
    : TRepElenco(owner, QStringLiteral("Elenco Clienti Carico Magazzino"), *ClientiCarico(), true)
{
    Query1 = static_cast<db::Query *>(&m_rows->Dataset());
    Query1->setParent(this);
    QuickRep1.SetTitle(QStringLiteral("Clienti Lista Carico"));
    QuickRep1.Description() =
        QStringList{QStringLiteral("Elenco Clienti"), QStringLiteral("Carico Magazzino")};
    QuickRep1.SetPrintIfEmpty(false);
    Query1->Open();
    SetColumns({{QStringLiteral("Codice"), QStringLiteral("ID_CLI"), 18},
                {QStringLiteral("Nominativo"), QStringLiteral("NOMINATIVO"), 56},
                {QString(), QStringLiteral("VALIDITA"), 20},
                {QStringLiteral("Estremi Documento"), QStringLiteral("ESTREMI"), 44},
                {QString(), QStringLiteral("INDIRIZZO"), 44}});
    QuickRep1.Detail()->SetFieldMask(QStringLiteral("VALIDITA"), QStringLiteral("dd/mm/yyyy"));
}

TRepLCli::~TRepLCli() = default;

namespace warehouse {

namespace {

// The raw lists: read when "OK" is pressed, sent to the default printer.
app::ReportJob ListaTesto(const app::ReportContext &context, bool ridotta)
{
    TestataCarico testata;
    testata.note = context.riferimento;
    // Printed for the document search, the head says where its current document goes.
    const QObject *chiamante = context.owner;
    // Climbs from the caller through its parents to the object named RicDoc; if there is none, the
    // delivery fields of the heading keep their defaults.
    while (chiamante != nullptr && chiamante->objectName() != QLatin1String("RicDoc"))
        chiamante = chiamante->parent();
    db::Dataset *ricerca = printing::RicercaDocumenti().documenti;
    // The current record is read only if the search is open and has a row. Its values are copied
    // now, so moving in the search later does not change the heading.
    if (chiamante != nullptr && ricerca != nullptr && ricerca->Active() && !ricerca->IsEmpty()) {
        testata.consegna = ricerca->FieldByName(QStringLiteral("DESTINAZIONECITTA")).AsString();
        testata.localita = ricerca->FieldByName(QStringLiteral("Localita")).AsString();
        testata.indirizzo = ricerca->FieldByName(QStringLiteral("DESTINAZIONEINDIRIZZO")).AsString();
    }
    app::ReportJob job;
    job.description = QStringList{testata.descrizione, testata.note};
    // Captures copies, as the job runs after this function has returned. UsaLogistica and the rows
    // are read at that time, so the text shows Bordero as it is when printing starts.
    job.direct = [testata, ridotta] {
        const QString ordine = app::SettingYes(QStringLiteral("UsaLogistica"))
                                   ? QStringLiteral("order by posizione")
                                   : QStringLiteral("order by id_rep,descriz");
        printing::StampaSuStampantePredefinita(
            TestoListaCarico(LeggiBordero(*Dati, ordine), testata, ridotta), QStringLiteral("Lista Carico"));
    };
    return job;
}

} // namespace

void RegisterListaCaricoReports()
{
    // 117 is the first of the five to be registered and stands for the group: once it is there, a
    // second call changes nothing.
    if (app::IsRegistered(117)) return;
    app::RegisterReport(117, [](const app::ReportContext &context) {
        auto *form = new TRepLCar(context.owner, context.riferimento);
        form->CopiaTesti(context.headerText, context.footerText);
        app::ReportJob job = form->Job();
        // Replaces the description taken from the form with one that carries the reference of this
        // list.
        job.description = QStringList{QStringLiteral("Lista Carico"), context.riferimento};
        return job;
    });
    app::RegisterReport(132, [](const app::ReportContext &context) {
        auto *form = new TRepOLib(context.owner, context.riferimento);
        form->CopiaTesti(context.headerText, context.footerText);
        app::ReportJob job = form->Job();
        job.description = QStringList{QStringLiteral("Libri di Testo"), context.riferimento};
        return job;
    });
    app::RegisterReport(119, [](const app::ReportContext &context) {
        auto *form = new TRepLCli(context.owner);
        form->CopiaTesti(context.headerText, context.footerText);
        return form->Job();
    });
    // Both raw lists share one builder; the flag selects the reduced layout for 162.
    app::RegisterReport(120, [](const app::ReportContext &context) { return ListaTesto(context, false); });
    app::RegisterReport(162, [](const app::ReportContext &context) { return ListaTesto(context, true); });
}

} // namespace warehouse
