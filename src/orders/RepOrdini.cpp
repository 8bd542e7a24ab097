/*
 * Builds four printed lists and registers them under five report numbers. The history and delivery
 * lists create a query of their own and adopt it, while the cart and requirement lists print the
 * dataset of the window that is already open. Each constructor passes its dataset to the common
 * list base first, then sets columns, masks and extra bands, and hangs on BeforePrint whatever
 * depends on the current row. Registration only stores factories, so open windows are looked up
 * when a report is requested.
 */
#include "orders/RepOrdini.h"

#include "app/Dati.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "orders/Carrello.h"
#include "orders/CarrelloDati.h"
#include "orders/Fabbisogno.h"
#include "orders/RicDocFat.h"
#include "platform/core/Mask.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/Band.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Elements.h"
#include "platform/report/Report.h"
#include "printing/DataOpeners.h"
#include "printing/Openers.h"

#include <QApplication>
#include <QHash>
#include <QPointer>

namespace {

// Height of one text line, from which the band heights and row steps below are worked out.
constexpr double kLine = 4.5;

// The session's display format, or two decimals with thousands separators when the session has
// none.
QString FormatoDisplay()
{
    const QString display = app::CurrentSession().formats.display;
    return display.isEmpty() ? QStringLiteral("###,###,##0.00") : display;
}

// Every text of a band in one colour.
void Colora(rep::Band &band, const QColor &colore)
{
    // Elements that are not text fail the cast and keep their look.
    for (const auto &e : band.Elements())
        if (auto *t = dynamic_cast<rep::TextElement *>(e.get())) t->GetFont().color = colore;
}

// Returns the history query unopened and without a parent: the article parameter is still to be
// bound, and TRepSeg takes over ownership. The joins are inner ones, so a history row whose
// product code has no match in LISTFOR is not listed.
db::Query *Segnalazioni()
{
    auto *q = new db::Query(Dati->Database2);
    q->SetSQL(QStringList{
        QStringLiteral("select a.id_art,a.descriz,l.id_for,s.datasegnalazione,s.datalavorazione,s.quantita,"
                       "s.datataglio,s.fornitore,s.stato,S.SEGNALANTE"),
        QStringLiteral("from articoli a,listfor l,segnalazioni s"),
        QStringLiteral(
            "where a.cod_art=s.codicearticolo and l.cod_alt=s.codiceprodotto and s.codicearticolo=:Articolo"),
        QStringLiteral("order by datasegnalazione")});
    // The three fields filled by OnCalcFields are declared here; their sizes limit the texts, 3
    // characters being enough for "IMP" and "ORD".
    q->AddCalcField(QStringLiteral("Tipo"), db::FieldType::String, 3);
    q->AddCalcField(QStringLiteral("Da"), db::FieldType::String, 50);
    q->AddCalcField(QStringLiteral("StatoOrdine"), db::FieldType::String, 25);
    q->OnCalcFields = [](db::Dataset &ds) {
        // SEGNALANTE holds the customer of a commitment and 0 for a supplier order; the type, the
        // name and the state all follow from it.
        const int segnalante = ds.FieldByName(QStringLiteral("SEGNALANTE")).AsInteger();
        const bool impegno = segnalante != 0;
        ds.FieldByName(QStringLiteral("Tipo"))
            .SetValue(impegno ? QStringLiteral("IMP") : QStringLiteral("ORD"));
        // Runs one lookup for each row calculated. Both tables use COD_CLI as their key, so the
        // table has to change together with the number: a customer's code looked up among the
        // suppliers would bring a wrong name.
        ds.FieldByName(QStringLiteral("Da"))
            .SetValue(
                Dati->Database2
                    ->SelectValue(
                        impegno ? QStringLiteral("SELECT NOMINATIVO FROM CLIENTI WHERE COD_CLI = ?")
                                : QStringLiteral("SELECT NOMINATIVO FROM FORNITORI WHERE COD_CLI = ?"),
                        {impegno ? segnalante : ds.FieldByName(QStringLiteral("FORNITORE")).AsInteger()})
                    .toString());
        // This is the fallback for a state that is blank or not in the table: "PROVVISORIO" for an
        // order, nothing for a commitment. An order with state "S" prints "INOLTRATO", one with an
        // empty state "PROVVISORIO".
        QString stato = impegno ? QString() : QStringLiteral("PROVVISORIO");
        // Static, so the table is built once and not again for every row.
        static const QHash<QString, QString> etichette{
            {QStringLiteral("S"), QStringLiteral("INOLTRATO")},
            {QStringLiteral("D"), QStringLiteral("DISDETTATO")},
            {QStringLiteral("R"), QStringLiteral("INEVASO")},
            {QStringLiteral("C"), QStringLiteral("PARZIALMENTE CONSEGNATO")},
            {QStringLiteral("N"), QStringLiteral("NON DISPONIBILE")}};
        stato = etichette.value(ds.FieldByName(QStringLiteral("STATO")).AsString().trimmed(), stato);
        ds.FieldByName(QStringLiteral("StatoOrdine")).SetValue(stato);
    };
    return q;
}

// Runs while the base class is being initialised, because the base needs the dataset before the
// constructor body starts. The table stays the cart window's: the report does not adopt it.
db::Dataset &CarrelloDaStampare()
{
    db::Table *t = orders::CarrelloAperto();
    return printing::FinestraAperta(t, QStringLiteral("Lista Articoli in Ordine"));
}

// The order by Id_Art is required by the report's group on the same field; without it an article
// would get a new heading each time it came up again.
db::Query *Consegna()
{
    auto *q = new db::Query(Dati->Database3);
    q->SetSQL(QStringLiteral("select * from Consegna order by Id_Art"));
    return q;
}

// Returns the first visible search among the top-level windows, or null. A search that exists but
// is hidden does not count.
TRicDoc *RicercaAperta()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *r = qobject_cast<TRicDoc *>(w); r != nullptr && r->isVisible()) return r;
    return nullptr;
}

} // namespace

// The query is created in the base initialiser, where no member can hold it yet, and is fetched
// back from the row source in the body.
TRepSeg::TRepSeg(QObject *owner)
    : TRepElenco(owner, QStringLiteral("Storia Segnalazioni"), *Segnalazioni(), true, true)
{
    // The cast is valid because Segnalazioni always creates a db::Query.
    Query1 = static_cast<db::Query *>(&m_rows->Dataset());
    // From here the query is freed together with the report.
    Query1->setParent(this);
    QuickRep1.Description() =
        QStringList{QStringLiteral("Storia Segnalazioni"), QStringLiteral("Articoli da Ordinare")};
    DataInPiede();
    const double larghezza = QuickRep1.Page().BodyWidth();
    SetColumns({{QStringLiteral("Prodotto"), QStringLiteral("ID_FOR"), 40},
                {QStringLiteral("Tipo"), QStringLiteral("Tipo"), 12},
                {QStringLiteral("Segnalato il"), QStringLiteral("DATASEGNALAZIONE"), 25},
                {QStringLiteral("Da"), QStringLiteral("Da"), 69},
                {QStringLiteral("Quantità"), QStringLiteral("QUANTITA"), 22, true},
                {QStringLiteral("Lavorato il"), QStringLiteral("DATALAVORAZIONE"), 25},
                {QStringLiteral("Tagliato il"), QStringLiteral("DATATAGLIO"), 25},
                {QStringLiteral("Stato ordine"), QStringLiteral("StatoOrdine"), 45}});
    // The article heads every page, above the column captions.
    rep::Band &testata = *QuickRep1.GetBand(rep::BandKind::ColumnHeader);
    constexpr double kArticolo = 7;
    // Makes room for the article by growing the band by 7 and moving the captions down by as much.
    // The loop has to run after SetColumns and before the two article fields are added, or these
    // would be pushed down as well instead of staying at 1.
    testata.SetHeight(testata.Height() + kArticolo);
    for (const auto &element : testata.Elements())
        element->SetTop(element->Top() + kArticolo);
    testata.Add<rep::DataField>(QStringLiteral("Articolo"), 0, 1, 40, kLine, QStringLiteral("ID_ART"))
        .GetFont()
        .bold = true;
    // Starts at 42, 2 past the end of the 40 wide code, and takes the rest of the page width.
    testata
        .Add<rep::DataField>(QStringLiteral("Descrizione"), 42, 1, larghezza - 42, kLine,
                             QStringLiteral("DESCRIZ"))
        .GetFont()
        .bold = true;
    rep::Band &riga = *QuickRep1.Detail();
    for (const char *data : {"DATASEGNALAZIONE", "DATALAVORAZIONE", "DATATAGLIO"})
        riga.SetFieldMask(QLatin1String(data), QStringLiteral("dd/mm/yyyy"));
    riga.SetFieldMask(QStringLiteral("QUANTITA"), QStringLiteral("####0.00"));
    db::Query *q = Query1;
    // Orders print dark red and commitments black. The colour is set in both cases because the
    // same elements serve every row and would otherwise keep the colour of the row before.
    riga.BeforePrint = [q, &riga](rep::PrintContext &) {
        const bool ordine = q->FieldByName(QStringLiteral("SEGNALANTE")).AsInteger() == 0;
        Colora(riga, ordine ? QColor(0x80, 0, 0) : QColor(Qt::black));
    };
}

// Prints the rows of the open cart, with the currency above them and the totals below.
TRepCar::TRepCar(QObject *owner)
    : TRepElenco(owner, QStringLiteral("Lista Articoli in Ordine"), CarrelloDaStampare(), true, true)
{
    QString didascalia;
    double crediti = 0;
    // A second call to the function that supplied the dataset, this time for the window's caption
    // and the credits; the credits are needed further down for the totals.
    orders::CarrelloAperto(&didascalia, &crediti);
    Titolo->SetText(didascalia);
    db::Dataset &righe = m_rows->Dataset();
    const double larghezza = QuickRep1.Page().BodyWidth();
    rep::Band &titolo = QuickRep1.AddBand(rep::BandKind::Title, 7);
    auto &divisa = titolo.Add<rep::Label>(QStringLiteral("Divisa"), 0, 1, larghezza, kLine);
    // The currency is read when the band prints, from the row the dataset stands on. A closed or
    // empty cart leaves the bare word "Divisa ", as there is no row to read from.
    titolo.BeforePrint = [&divisa, &righe](rep::PrintContext &) {
        divisa.SetText(QStringLiteral("Divisa ") +
                       (righe.Active() && !righe.IsEmpty()
                            ? righe.FieldByName(QStringLiteral("Divisa")).AsString()
                            : QString()));
    };
    // "Sconti" has no field: the label added at ColumnLeft(7), the eighth column counting from 0,
    // fills it. Inserting a column before it means changing that index.
    SetColumns({{QStringLiteral("Codice"), QStringLiteral("Id_Art"), 26},
                {QStringLiteral("Prodotto"), QStringLiteral("Id_For"), 26},
                {QStringLiteral("Descrizione Articolo"), QStringLiteral("Descriz"), 62},
                {QStringLiteral("In Ordine"), QStringLiteral("Quantita"), 18, true},
                {QStringLiteral("Consegnato"), QStringLiteral("Consegnato"), 24, true},
                {QStringLiteral("Giacenza"), QStringLiteral("Giacenza"), 18, true},
                {QStringLiteral("Prezzo"), QStringLiteral("UnitarioIE"), 20, true},
                {QStringLiteral("Sconti"), QString(), 30},
                {QStringLiteral("Nr.Ord."), QStringLiteral("NumDoc"), 14, true},
                {QStringLiteral("Del"), QStringLiteral("DataDoc"), 20}});
    rep::Band &riga = *QuickRep1.Detail();
    for (const char *q : {"Quantita", "Consegnato", "Giacenza"})
        riga.SetFieldMask(QLatin1String(q), QStringLiteral("####0.00"));
    riga.SetFieldMask(QStringLiteral("DataDoc"), QStringLiteral("dd/mm/yyyy"));
    // The price is an amount, as the totals below it: a whole 10 prints "10,00".
    riga.SetFieldMask(QStringLiteral("UnitarioIE"), FormatoDisplay());
    // The four discounts in one column.
    auto *sconti = &riga.Add<rep::Label>(QStringLiteral("ScontiTesto"), ColumnLeft(7), 0.5, 30, kLine);
    // Joins the four discounts for each row, zeros included: 10 and 5 followed by two zeros print
    // "10+5+0+0".
    riga.BeforePrint = [sconti, &righe](rep::PrintContext &) {
        QStringList s;
        for (const char *c : {"Sc1", "Sc2", "Sc3", "Sc4"})
            s << FormatFloat(QStringLiteral("#0.##"), righe.FieldByName(QLatin1String(c)).AsFloat());
        sconti->SetText(s.join(QLatin1Char('+')));
    };
    // Worked out once, while the report is built, from the cart's database and the credits read
    // above.
    const orders::TotaliCarrello t = orders::Totali(*Dati->Database3, crediti);
    // Four rows of 4.5 + 1 plus 3 make 25. The rows start at 2, 7.5, 13 and 18.5, so the last ends
    // at 23, inside the band. Another entry in the list needs a larger factor here.
    rep::Band &totali = QuickRep1.AddBand(rep::BandKind::Summary, 4 * (kLine + 1) + 3);
    // Only the top edge is drawn, as a rule between the rows and the totals.
    totali.SetFrame([] {
        rep::Frame f;
        f.top = true;
        return f;
    }());
    const QList<std::pair<QString, double>> voci{{QStringLiteral("Valore Merce Iva Escl."), t.merceIE},
                                                 {QStringLiteral("Valore Compreso Iva"), t.merceIC},
                                                 {QStringLiteral("Crediti da conteggiare"), t.crediti},
                                                 {QStringLiteral("Differenza da pagare"), t.differenza}};
    double alto = 2;
    for (const auto &[testo, valore] : voci) {
        // The caption spans from 110 to 50 before the right edge and the amount takes the last 48,
        // which leaves a gap of 2. The vertical position is part of both names, so each label gets
        // a distinct one.
        totali
            .Add<rep::Label>(QStringLiteral("T") + QString::number(alto), larghezza - 110, alto, 60, kLine,
                             testo)
            .GetFont()
            .bold = true;
        totali
            .Add<rep::Label>(QStringLiteral("V") + QString::number(alto), larghezza - 48, alto, 48, kLine,
                             FormatFloat(FormatoDisplay(), valore))
            .SetAlignment(rep::Align::Right);
        alto += kLine + 1;
    }
}

// Prints the list of the open requirement window, with the options chosen there for printing.
TRepFab::TRepFab(QObject *owner)
    : TRepElenco(owner, QStringLiteral("Fabbisogno Magazzino"),
                 printing::FinestraAperta(orders::ListaFabbisogno(), QStringLiteral("Fabbisogno aziendale")),
                 true, true)
{
    Titolo->SetText(QStringLiteral("Fabbisogno Aziendale"));
    // The choices are read once, so a later change in the window does not affect a report already
    // built.
    const orders::SceltaStampaFabbisogno scelta = orders::SceltaStampa();
    QList<Column> colonne{{QStringLiteral("Descrizione"), QStringLiteral("Descrizione"), 80},
                          {QStringLiteral("Prodotto"), QStringLiteral("Id_Art"), 30},
                          {QStringLiteral("Giacenza"), QStringLiteral("Giacenza"), 20, true},
                          {QStringLiteral("Sc.Min."), QStringLiteral("Scorta"), 18, true},
                          {QStringLiteral("Richiesta"), QStringLiteral("Richiesta"), 20, true},
                          {QStringLiteral("Ordinato"), QStringLiteral("Ordinato"), 20, true},
                          {QStringLiteral("Rit./N.D."), QStringLiteral("Ritardo"), 20, true},
                          {QStringLiteral("Esigenza"), QStringLiteral("Fabbisogno"), 20, true}};
    // The price and note columns come last and together; they widen the table from 228 to 258.
    if (scelta.prezzo)
        colonne << Column{QStringLiteral("Prezzo"), QStringLiteral("Prezzo"), 24, true}
                << Column{QStringLiteral("N"), QStringLiteral("Note"), 6};
    SetColumns(colonne);
    rep::Band &riga = *QuickRep1.Detail();
    for (const char *q : {"Giacenza", "Scorta", "Richiesta", "Ordinato", "Ritardo", "Fabbisogno"})
        riga.SetFieldMask(QLatin1String(q), QStringLiteral("####0.00"));
    riga.SetFieldMask(QStringLiteral("Prezzo"), QStringLiteral("###,##0.00"));
    db::Dataset &righe = m_rows->Dataset();
    // Copied to a local because the handler runs after the constructor has ended and `scelta` is
    // gone.
    const bool stessoColore = scelta.stessoColore;
    riga.BeforePrint = [&righe, &riga, stessoColore](rep::PrintContext &) {
        // A row with nothing to order, such as a requirement of 0 or below, turns grey unless a
        // single colour was chosen. Black is set again for the others, since the elements are
        // reused from row to row.
        const bool serve = righe.FieldByName(QStringLiteral("Fabbisogno")).AsFloat() > 0;
        Colora(riga, serve || stessoColore ? QColor(Qt::black) : QColor(Qt::gray));
    };
}

// Lists the goods ready for delivery, one customer per row under a heading for each article.
TRepCons::TRepCons(QObject *owner)
    : TRepElenco(owner, QStringLiteral("Articoli disponibili da consegnare"), *Consegna(), true, true)
{
    db::Query *q = static_cast<db::Query *>(&m_rows->Dataset());
    q->setParent(this);
    // This query has no parameters, so it can be opened at once, unlike that of the history
    // report.
    q->Open();
    Titolo->SetText(QStringLiteral("Articoli disponibili da consegnare ai Clienti"));
    const double larghezza = QuickRep1.Page().BodyWidth();
    rep::Band &titolo = QuickRep1.AddBand(rep::BandKind::Title, 7);
    titolo.Add<rep::Label>(QStringLiteral("QRLabel3"), 0, 1, larghezza, kLine, QStringLiteral("Generale"))
        .SetAlignment(rep::Align::Center);
    // The service card column is added only when this setting is on; it widens the table from 216
    // to 240.
    const bool schede = app::SettingYes(QStringLiteral("GestioneAssistenza"));
    QList<Column> colonne{{QStringLiteral("Cliente"), QStringLiteral("Nominativo"), 70},
                          {QStringLiteral("Prodotto"), QStringLiteral("Id_For"), 30},
                          {QStringLiteral("Telefono"), QStringLiteral("Telefono"), 28},
                          {QStringLiteral("Richiesta"), QStringLiteral("Richiesta"), 20, true},
                          {QStringLiteral("Giacenza"), QStringLiteral("Giacenza"), 20, true},
                          {QStringLiteral("Data Ord."), QStringLiteral("DataDoc"), 22},
                          {QStringLiteral("Acconti"), QStringLiteral("Saldo"), 26, true}};
    if (schede) colonne << Column{QStringLiteral("Rif. Scheda"), QStringLiteral("Scheda"), 24};
    SetColumns(colonne);
    rep::Band &riga = *QuickRep1.Detail();
    riga.SetFieldMask(QStringLiteral("Richiesta"), QStringLiteral("####0.00"));
    riga.SetFieldMask(QStringLiteral("Giacenza"), QStringLiteral("####0.00"));
    riga.SetFieldMask(QStringLiteral("DataDoc"), QStringLiteral("dd/mm/yyyy"));
    // The deposit is an amount of money, so it follows the session's format and not the
    // quantities' fixed one.
    riga.SetFieldMask(QStringLiteral("Saldo"), FormatoDisplay());
    // A new heading starts whenever Id_Art changes, which relies on the query's sorting. Its
    // height of 2 * 4.5 + 2 = 11 holds the captions at 0.5 and the values at 5, which end at 9.5.
    rep::Group &gruppo = QuickRep1.AddGroup(QStringLiteral("Id_Art"), 2 * kLine + 2);
    rep::Band &testa = gruppo.Header();
    testa.SetFrame(rep::Frame::Bottom());
    testa.Add<rep::Label>(QStringLiteral("TCodice"), 0, 0.5, 30, kLine, QStringLiteral("Codice"))
        .GetFont()
        .bold = true;
    testa
        .Add<rep::Label>(QStringLiteral("TDescriz"), 32, 0.5, 100, kLine,
                         QStringLiteral("Descrizione Articolo"))
        .GetFont()
        .bold = true;
    testa.Add<rep::Label>(QStringLiteral("TGiacenza"), 134, 0.5, 30, kLine, QStringLiteral("Giacenza"))
        .GetFont()
        .bold = true;
    testa.Add<rep::DataField>(QStringLiteral("GCodice"), 0, 0.5 + kLine, 30, kLine, QStringLiteral("Id_Art"));
    testa.Add<rep::DataField>(QStringLiteral("GDescriz"), 32, 0.5 + kLine, 100, kLine,
                              QStringLiteral("Descriz"));
    // The stock needs its own mask here: the one set for "Giacenza" above was given to the detail
    // band, not to this header.
    testa
        .Add<rep::DataField>(QStringLiteral("GGiacenza"), 134, 0.5 + kLine, 30, kLine,
                             QStringLiteral("Giacenza"))
        .SetMask(QStringLiteral("####0.00"));
}

namespace orders {

void RegisterOrdiniReports()
{
    // Number 72 stands for all five: it is registered first, so finding it means this function has
    // already run.
    if (app::IsRegistered(72)) return;
    // The history goes through an opener of its own because its query still waits for the article.
    printing::RegisterReport(
        72, [](const app::ReportContext &c) { return printing::ReportSegnalazioni<TRepSeg>(c); });
    printing::RegisterForm<TRepCar>(73);
    printing::RegisterForm<TRepFab>(75);
    // Both numbers print the same delivery list.
    for (int codice : {67, 71})
        printing::RegisterReport(codice, [](const app::ReportContext &c) {
            // Looked up at each print, not at registration, when no search window need exist.
            // Without a visible search the opener receives a null query.
            TRicDoc *ricerca = RicercaAperta();
            return printing::ReportConsegna<TRepCons>(c, ricerca != nullptr ? ricerca->Query1 : nullptr);
        });
}

} // namespace orders
