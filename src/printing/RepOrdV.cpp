/*
 * Prints a commercial document on upright A4, with the parties and column titles above, one detail
 * row per document line, and totals at the foot. The constructor takes the dialog and its data
 * buffer, creates the bands with named elements, and then FormCreate looks those elements up by
 * name to fill, rebind, mask or hide them according to the document's model. The options read
 * there stay in members, which two BeforePrint handlers consult for every line and every page
 * footer. Renaming an element therefore means changing its lookups too, and the bands must exist
 * before FormCreate runs.
 */
#include "printing/RepOrdV.h"

#include "app/Calcoli.h"
#include "app/Dati.h"
#include "app/Settings.h"
#include "platform/db/Dataset.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Report.h"
#include "printing/Intestazione.h"
#include "printing/Openers.h"
#include "printing/PrintBuffer.h"
#include "printing/RDialog.h"
#include "printing/RepBande.h"
#include "printing/RepVert.h"
#include "printing/RepVertDati.h"

// Handed to CreaReport by the opener at the end; as a QPointer it turns null when the layout is
// deleted.
QPointer<TRepOrdV> RepOrdV;

using printing::Campo;
using printing::Colonna;
using printing::Didascalia;
using printing::Mostra;
using printing::Testo;
using rep::BandKind;

namespace {

constexpr double kTestata = 28; // page header: the company heading
constexpr double kColonne = 40; // column header
constexpr double kRiga = 4;     // one line
constexpr double kPiede = 38;   // page footer
// Four rows starting at 3.5 fall at 3.5, 7.1, 10.7 and 14.3, and the last is used up at 17.9, just
// before the payment caption at 18. A larger step or a fifth row would run into that caption.
constexpr double kPasso = 3.6;  // rows of a box
constexpr double kPunti = 7;    // type size of the lines

// The two long numeric titles take room from the description and the short titles, so that each
// keeps a blank before the next.
const Colonna kColonneRiga[] = {{"TitoloCodice", "Codice Articolo", 0, 20},
                                {"TitoloDescrizione", "Descrizione Prodotto", 21, 52},
                                {"TitoloColli", "Colli", 74, 7},
                                {"TitoloConfezione", "Confezione", 82, 13},
                                {"TitoloUm", "U.M.", 96, 7},
                                {"TitoloQuantita", "Quantità Totale", 104, 19},
                                {"TitoloPrezzo", "Prezzo Unitario", 124, 19},
                                {"TitoloSc1", "Sc.1%", 144, 8},
                                {"TitoloSc2", "Sc.2%", 153, 8},
                                {"TitoloImporto", "Importo Totale", 162, 20},
                                {"TitoloIva", "C.Iva", 183, 7}};

// Matches the text of the name, not the pointer. An unknown name falls back to the first entry, so
// a misspelt one puts its field over the article code, at 0 with width 20. The reference points
// into the constant table and stays valid.
const Colonna &ColonnaDi(const char *nome)
{
    for (const Colonna &c : kColonneRiga)
        if (qstrcmp(c.nome, nome) == 0) return c;
    return kColonneRiga[0];
}

} // namespace

// The buffer comes out of the dialog, so m_dialogo must be initialised first; C++ follows the
// order of declaration in the class, not the order written here.
TRepOrdV::TRepOrdV(QObject *owner, const app::ReportContext &context)
    : ReportForm(owner), m_dialogo(printing::DialogoDocumento(context)), m_buffer(m_dialogo.Buffer())
{
    const printing::SorgentiDocumento sorgenti = printing::PreparaLayoutDocumento(
        *this, m_dialogo, QStringList{QStringLiteral("Stampa Documento "), QStringLiteral("(A4 Verticale)")});
    // Both sources must be stored before BuildBands, which passes them on to the detail band and
    // to the header fields.
    m_righe = sorgenti.righe;
    m_testata = sorgenti.testata;
    QuickRep1.Page().SetA4(rep::Orientation::Portrait);
    QuickRep1.Page().SetMargins(10, 15, 10, 15);
    // This order is fixed: FormCreate fetches by name the elements that BuildBands adds.
    BuildBands();
    FormCreate();
}

// --- Bands --------------------------------------------------------------------------------------

void TRepOrdV::BuildBands()
{
    // The band gets no content here; FormCreate fills it once the document's model is known, and
    // may disable it.
    rep::Band &testa = QuickRep1.AddBand(BandKind::PageHeader, kTestata);
    testa.SetName(QStringLiteral("PageHeaderBand1"));
    Colonne();
    Riga();
    PiedePagina();
}

// The address and payment labels are created empty and get their text in FormCreate, since it is
// composed from several values. Partita Iva is instead bound straight to the header source.
void TRepOrdV::Colonne()
{
    rep::Band &band = QuickRep1.AddBand(BandKind::ColumnHeader, kColonne);
    band.SetName(QStringLiteral("TitleBand1"));
    Didascalia(band, QStringLiteral("CaptionIntestazione"), 0, 0, 95,
               QStringLiteral("Intestazione Documento"));
    Didascalia(band, QStringLiteral("CaptionDestinazione"), 97, 0, 93, QStringLiteral("Destinazione Merce"));
    for (int i = 0; i < 4; ++i)
        Testo(band, QStringLiteral("Intestatario%1").arg(i), 0, 3.5 + kPasso * i, 95);
    for (int i = 0; i < 3; ++i)
        Testo(band, QStringLiteral("Destinazione%1").arg(i), 97, 3.5 + kPasso * i, 93);

    Didascalia(band, QStringLiteral("CaptionPagamento"), 0, 18, 95, QStringLiteral("Modalità di pagamento"));
    Testo(band, QStringLiteral("Pagamento"), 0, 21.5, 95);
    Didascalia(band, QStringLiteral("CaptionPartitaIva"), 97, 18, 45, QStringLiteral("Partita Iva"));
    Campo(band, QStringLiteral("PartitaIva"), 97, 21.5, 45, QStringLiteral("PartitaIva"), m_testata);

    printing::EstremiDocumento(band, 26, m_testata);

    printing::TitoliColonne(band, kColonneRiga, 35);
    // The discounts' titles stand over their figures' right edge, clear of "Prezzo Unitario".
    for (const char *nome : {"TitoloSc1", "TitoloSc2"})
        QuickRep1.Get<rep::Label>(QLatin1String(nome)).SetAlignment(rep::Align::Right);
}

// Each field takes its left edge and width from the column title above it, so changing an entry of
// kColonneRiga moves the title and its figures together.
void TRepOrdV::Riga()
{
    rep::Band &band = QuickRep1.SetDetail(m_righe, kRiga);
    band.SetName(QStringLiteral("DetailBand1"));
    // The fields name no source of their own, unlike the header fields, which pass m_testata;
    // their band is the detail band set up on m_righe.
    auto campo = [&band](const char *nome, const char *colonna, const char *campo, bool numero) -> auto &
    {
        const Colonna &c = ColonnaDi(colonna);
        return Campo(band, QLatin1String(nome), c.left, 0, c.width, QLatin1String(campo), nullptr, numero,
                     kPunti);
    };
    // A long code or description takes a smaller type rather than lose its end.
    campo("Codice", "TitoloCodice", "Interno", false).SetShrinkTo(printing::kPuntiMinimi);
    campo("Descrizione", "TitoloDescrizione", "DescrizioneEstesa", false).SetShrinkTo(printing::kPuntiMinimi);
    campo("Colli", "TitoloColli", "Colli", true);
    campo("Confezione", "TitoloConfezione", "Confezione", true).SetMask(QStringLiteral("####0.00"));
    campo("Um", "TitoloUm", "Um", false);
    campo("TotaleQuantita", "TitoloQuantita", "TotaleQuantita", true).SetMask(QStringLiteral("####0.00"));
    // A first binding only: FormCreate binds this field and Importo again, joining the base name
    // to the suffix chosen through the dialog.
    campo("Unitario", "TitoloPrezzo", "UnitarioIE", true);
    const Colonna &prezzo = ColonnaDi("TitoloPrezzo");
    // Occupies the same spot as Unitario. The "0" is a placeholder until FormCreate prepares the
    // expression, and the detail handler then shows one of the two at most.
    auto &netto = band.Add<rep::Expression>(QStringLiteral("PrezzoNetto"), prezzo.left, 0, prezzo.width, 3.2,
                                            QStringLiteral("0"));
    netto.GetFont().size = kPunti;
    netto.SetAlignment(rep::Align::Right);
    netto.SetVisible(false);
    campo("Sc1", "TitoloSc1", "Sc1", true).SetMask(QStringLiteral("##0.00"));
    campo("Sc2", "TitoloSc2", "Sc2", true).SetMask(QStringLiteral("##0.00"));
    campo("Importo", "TitoloImporto", "ImportoIE", true);
    campo("CIva", "TitoloIva", "CIva", false);
    band.BeforePrint = [this](rep::PrintContext &context) { DetailBand1BeforePrint(context); };
}

// Totale and Segue are placed on the same spot on purpose: the footer handler shows Segue on pages
// that have a successor, and the total on the last page only.
void TRepOrdV::PiedePagina()
{
    rep::Band &band = QuickRep1.AddBand(BandKind::PageFooter, kPiede);
    band.SetName(QStringLiteral("PageFooterBand1"));
    Testo(band, QStringLiteral("Messaggio"), 0, 0, 130, QString(), 7);
    auto &esenzione = band.Add<rep::Memo>(QStringLiteral("TestoIva"), 0, 3.5, 130, 6);
    esenzione.GetFont().size = 6;
    auto &proForma = Testo(band, QStringLiteral("ProForma"), 135, 0, 55, QStringLiteral("Pro Forma"), 16);
    proForma.GetFont().bold = true;
    proForma.GetFont().color = Qt::gray;
    proForma.SetAlignment(rep::Align::Right);

    // Totals, discounts and expenses: eight cells of a row.
    // The expense captions are VSpe1..VSpe3.
    printing::CelleTotali(band, 8, 189.25, 11, m_testata, QStringLiteral("VSpe"));

    Didascalia(band, QStringLiteral("CaptionAgente"), 0, 19, 60, QStringLiteral("Agente"));
    Testo(band, QStringLiteral("Agente"), 0, 22.5, 60);
    Didascalia(band, QStringLiteral("CaptionDivisa"), 62, 19, 40, QStringLiteral("Divisa"));
    Testo(band, QStringLiteral("Divisa"), 62, 22.5, 40);
    Didascalia(band, QStringLiteral("CaptionControvalore"), 104, 19, 40, QStringLiteral("Controvalore in "));
    Campo(band, QStringLiteral("Controvalore"), 104, 22.5, 40, QStringLiteral("Controvalore"), m_testata,
          true);
    Didascalia(band, QStringLiteral("CaptionSommaCrediti"), 146, 19, 44, QStringLiteral("Acconto"));
    Campo(band, QStringLiteral("SommaCrediti"), 146, 22.5, 44, QStringLiteral("SommaCrediti"), m_testata,
          true);

    Didascalia(band, QStringLiteral("CaptionNote"), 0, 27, 100, QStringLiteral("Annotazioni - Variazioni"));
    Campo(band, QStringLiteral("Note"), 0, 30.5, 100, QStringLiteral("Note"), m_testata);
    Didascalia(band, QStringLiteral("CaptionTrasportoMezzo"), 104, 27, 40,
               QStringLiteral("Trasporto a cura"));
    Campo(band, QStringLiteral("TrasportoMezzo"), 104, 30.5, 40, QStringLiteral("TrasportoMezzo"), m_testata);
    Didascalia(band, QStringLiteral("CaptionTotale"), 146, 27, 44, QStringLiteral("Totale Documento"));
    auto &totale =
        Campo(band, QStringLiteral("Totale"), 146, 30.5, 44, QStringLiteral("Totale"), m_testata, true, 9);
    totale.GetFont().bold = true;
    auto &segue = Testo(band, QStringLiteral("Segue"), 146, 30.5, 44, QStringLiteral("** Segue **"), 9);
    segue.GetFont().bold = true;
    segue.SetAlignment(rep::Align::Right);
    segue.SetVisible(false);
    band.BeforePrint = [this](rep::PrintContext &context) { PageFooterBand1BeforePrint(context); };
}

// --- Preparation --------------------------------------------------------------------------------

void TRepOrdV::FormCreate()
{
    rep::Report &r = QuickRep1;
    db::Dataset &testata = *m_buffer.Table1;
    db::Dataset &righe = *m_buffer.Table2;
    // The header fields are read from the current record, so the dataset must be on its first one
    // before h is used.
    testata.First();
    auto h = [&testata](const char *name) { return testata.FieldByName(QLatin1String(name)).AsString(); };
    const printing::ModelloDocumento modello = printing::ModelloDocumento::Leggi(h("Documento"));

    // Company heading in the settings' company font; a model for pre-printed paper leaves it out.
    rep::Band &testa = *r.GetBand(BandKind::PageHeader);
    printing::IntestazioneDocumento(testa, modello, r.Page().BodyWidth(), true);
    // Only an exact "N" drops the heading; an empty or different value keeps it.
    testa.SetEnabled(modello.Testo(QStringLiteral("TestaModello")) != QLatin1String("N"));
    printing::MarginiModello(r, modello);

    // Kept in members because the print handlers need them long after the local model is gone.
    StampaConteggi = modello.Si(QStringLiteral("StampaConteggi"));
    StampaPrezzi = modello.Si(QStringLiteral("StampaPrezzi"));
    TotaliQuantita = modello.Si(QStringLiteral("TotaliQuantita"));
    PrezziNetti = modello.Si(QStringLiteral("PrezziNetti"));
    StampaTrasporto = modello.Si(QStringLiteral("StampaTrasporto"));

    printing::DecimaliPrezzi(righe, modello);

    // Two settings must agree before lines get a rule beneath them: this document is the one named
    // in ModelloOrd, and StampaRiga is exactly "S".
    if (app::Setting(QStringLiteral("ModelloOrd")) == h("Documento") &&
        app::Setting(QStringLiteral("StampaRiga")) == QLatin1String("S"))
        r.Detail()->SetFrame(rep::Frame::Bottom());

    r.Get<rep::DataField>(QStringLiteral("Codice")).SetField(printing::CampoCodice(modello, m_dialogo));

    const QString suffisso = printing::SuffissoPrezzi(m_dialogo);
    // With the suffix "IE", for example, the fields become UnitarioIE and ImportoIE; the price and
    // the amount must share one suffix so that they stay on the same basis.
    r.Get<rep::DataField>(QStringLiteral("Unitario")).SetField(QStringLiteral("Unitario") + suffisso);
    r.Get<rep::DataField>(QStringLiteral("Importo")).SetField(QStringLiteral("Importo") + suffisso);
    printing::PrezzoNetto(r.Get<rep::Expression>(QStringLiteral("PrezzoNetto")), suffisso, righe);

    const bool destinazione = modello.Si(QStringLiteral("Coda")) || StampaTrasporto;
    // Trimming removes the separators left by empty parts: with only the town "Parma" the joined
    // text is " Parma " and prints as "Parma", and with all three empty it becomes an empty
    // string.
    const QString luogo = h("DestinazioneCap") + QLatin1Char(' ') + h("DestinazioneCitta") +
                          QLatin1Char(' ') + h("DestinazioneProv");
    const QStringList merce = {h("DestinazioneMerce"), h("DestinazioneIndirizzo"), luogo.trimmed()};
    for (int i = 0; i < 3; ++i) {
        auto &riga = r.Get<rep::Label>(QStringLiteral("Destinazione%1").arg(i));
        riga.SetText(merce.at(i));
        riga.SetVisible(destinazione);
    }

    if (TotaliQuantita) {
        // U.M. takes the place of Confezione, the description widens over Colli's.
        const Colonna &colli = ColonnaDi("TitoloColli");
        const Colonna &confezione = ColonnaDi("TitoloConfezione");
        // Titles are hidden once, here, since they don't change from line to line; the figures
        // below them are switched by the detail handler.
        Mostra(r, QStringLiteral("TitoloColli"), false);
        Mostra(r, QStringLiteral("TitoloConfezione"), false);
        // The width goes from 52 to 52 + 7 + 1 = 60, so the column runs from 21 to 81 and stops
        // one short of Confezione's left edge at 82. The addition starts from the current width,
        // so running FormCreate twice would widen it again.
        for (const char *nome : {"TitoloDescrizione", "Descrizione"}) {
            rep::Element &e = r.Get(QLatin1String(nome));
            e.SetWidth(e.Width() + colli.width + 1);
        }
        for (const char *nome : {"TitoloUm", "Um"}) {
            rep::Element &e = r.Get(QLatin1String(nome));
            e.Move(confezione.left, e.Top());
            e.SetWidth(confezione.width);
        }
    }

    // Context texts.
    const QStringList intestatario = printing::RigheIntestatario(m_dialogo, testata);
    // The list must hold at least four entries, blank ones included, because at() doesn't tolerate
    // an index past the end.
    for (int i = 0; i < 4; ++i)
        r.Get<rep::Label>(QStringLiteral("Intestatario%1").arg(i)).SetText(intestatario.at(i));
    r.Get<rep::Label>(QStringLiteral("Pagamento")).SetText(m_dialogo.DescrizionePagamento);
    Mostra(r, QStringLiteral("Pagamento"), StampaConteggi);
    r.Get<rep::Label>(QStringLiteral("Agente")).SetText(m_dialogo.NomeAgente);
    r.Get<rep::Label>(QStringLiteral("Divisa")).SetText(m_dialogo.DescrizioneDivisa);
    r.Get<rep::Label>(QStringLiteral("Messaggio")).SetText(m_dialogo.MessaggioModello);
    Mostra(r, QStringLiteral("Serie"), m_dialogo.SerieVisibile);
    Mostra(r, QStringLiteral("ProForma"), m_dialogo.ProForma);
    printing::DidascalieSpese(r, m_dialogo, QStringLiteral("VSpe"));
    printing::PartitaIvaOCodiceFiscale(r, testata);

    auto &esenzione = r.Get<rep::Memo>(QStringLiteral("TestoIva"));
    esenzione.SetText(printing::TestoEsenzione(m_dialogo, testata, *m_buffer.Table3, false));
    esenzione.SetVisible(m_dialogo.PrezziIvaCompresa);

    // Remembered for the footer handler, which prints the Controvalore figure only when this is
    // true.
    m_divisa2 = printing::DidascaliaControvalore(r, testata);

    // Amounts follow the Decimali setting, while the two header discounts set below keep two
    // decimals whatever that setting is.
    const QString importi = app::DisplayMask(app::SettingInteger(QStringLiteral("Decimali")));
    for (const char *nome : {"Importo", "Lordo", "ScMerce", "ScCassa", "Spesa1", "Spesa2", "Spesa3", "Totale",
                             "Controvalore", "SommaCrediti"})
        r.Get<rep::DataField>(QLatin1String(nome)).SetMask(importi);
    for (const char *nome : {"ScTestata1", "ScTestata2"})
        r.Get<rep::DataField>(QLatin1String(nome)).SetMask(QStringLiteral("##0.00"));
}

// --- While printing ---------------------------------------------------------------------------------

void TRepOrdV::DetailBand1BeforePrint(rep::PrintContext &)
{
    // Runs before each line and works on the current record of Table2. The elements are reused
    // from line to line, so every visibility is set both ways; setting only the true cases would
    // let one line's state leak into the next.
    rep::Report &r = QuickRep1;
    const db::Dataset &riga = *m_buffer.Table2;
    // Zero marks a line of text only. The test is for non-zero, so a negative quantity still
    // prints its figures.
    const bool quantita = riga.FieldByName(QStringLiteral("TotaleQuantita")).AsFloat() != 0;

    // A description-only line prints its whole text over as many rows as it needs.
    auto &descrizione = r.Get<rep::DataField>(QStringLiteral("Descrizione"));
    // With a quantity of 3 the description stays on a single row beside its figures; with 0 it
    // wraps and the row grows.
    descrizione.SetWordWrap(!quantita);
    descrizione.SetAutoStretch(!quantita);
    for (const char *nome : {"Um", "Colli", "Confezione"})
        Mostra(r, QLatin1String(nome), quantita && !TotaliQuantita);
    Mostra(r, QStringLiteral("TotaleQuantita"), quantita);
    Mostra(r, QStringLiteral("CIva"), quantita);
    // Exactly one price prints when the line has a quantity and StampaPrezzi is on: PrezzoNetto if
    // PrezziNetti is set, otherwise Unitario.
    Mostra(r, QStringLiteral("PrezzoNetto"), quantita && StampaPrezzi && PrezziNetti);
    Mostra(r, QStringLiteral("Unitario"), quantita && StampaPrezzi && !PrezziNetti);
    // Discounts need StampaConteggi as well, and disappear with net prices.
    for (const char *nome : {"Sc1", "Sc2"})
        Mostra(r, QLatin1String(nome), quantita && StampaPrezzi && StampaConteggi && !PrezziNetti);
    // Independent of StampaPrezzi: a model can leave out unit prices and still print line amounts.
    Mostra(r, QStringLiteral("Importo"), quantita && StampaConteggi);
}

// Whether the data has ended decides what the footer shows. In a three-page document, pages 1 and
// 2 carry Segue and page 3 the totals; if StampaConteggi is off, page 3 shows neither of them.
void TRepOrdV::PageFooterBand1BeforePrint(rep::PrintContext &context)
{
    rep::Report &r = QuickRep1;
    const bool last = context.endOfData;
    const bool conteggi = last && StampaConteggi;
    Mostra(r, QStringLiteral("Segue"), !last);
    for (const char *nome : {"Totale", "Lordo", "ScTestata1", "ScMerce", "ScTestata2", "ScCassa"})
        Mostra(r, QLatin1String(nome), conteggi);
    Mostra(r, QStringLiteral("Controvalore"), conteggi && m_divisa2);
    Mostra(r, QStringLiteral("TrasportoMezzo"), last);
    // The index counts from 0 but the element names from 1, so expense 0 is Spesa1. An expense
    // that SpesaStampata rejects stays hidden even on the last page.
    for (int i = 0; i < 3; ++i)
        Mostra(r, QStringLiteral("Spesa%1").arg(i + 1), conteggi && printing::SpesaStampata(m_dialogo, i));
}

// --- Opener ---------------------------------------------------------------------------------------

namespace printing {

// Creates the layout, whose constructor does all the preparation, and then wraps it in a job
// together with the header table and the name of the document's holder. The dialog is obtained
// from the same context that the layout used.
app::ReportJob ReportOrdiniV(const app::ReportContext &context)
{
    TRepOrdV *layout = CreaReport<TRepOrdV>(context, &RepOrdV);
    TQRDialog &dialogo = DialogoDocumento(context);
    return JobDocumento(*layout, *dialogo.Buffer().Table1, dialogo.IntestatarioDocumento);
}

} // namespace printing
