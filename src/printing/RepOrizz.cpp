/*
 * Prints a document on landscape A4: headings, a row per document line, and a footer with totals,
 * VAT, due dates and transport. The constructor builds bands of named cells, then FormCreate reads
 * the document's model and the print dialog and sets texts, masks, field names and fixed
 * visibility by looking those cells up by name. During printing two handlers take over: one shows
 * or hides cells per line from the current row, the other per page footer from the end-of-data
 * flag. The switches FormCreate stores link the two phases, so building, filling and printing must
 * keep that order.
 */
#include "printing/RepOrizz.h"

#include "app/Calcoli.h"
#include "app/Dati.h"
#include "app/Settings.h"
#include "platform/db/Dataset.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Report.h"
#include "printing/Openers.h"
#include "printing/PrintBuffer.h"
#include "printing/RDialog.h"
#include "printing/RepBande.h"
#include "printing/RepVert.h"
#include "printing/RepVertDati.h"

#include <QLineEdit>

#include <cmath>
#include <stdexcept>

// The opener below passes its address to CreaReport. A QPointer turns null by itself when the
// layout is destroyed, so testing it for null is enough before use.
QPointer<TRepOrizz> RepOrizz;

using printing::Campo;
using printing::Didascalia;
using printing::Mostra;
using printing::Testo;
using rep::BandKind;

namespace {

// Heights in millimetres. A line is 4 high and its calculated cells 3.2, which leaves 0.8 between
// two rows of text. The band heights below come off the same sheet: 4 more in the footer is one
// line fewer on the page.
constexpr double kRiga = 4;
constexpr double kTestata = 22;
constexpr double kColonne = 42;
constexpr double kPiede = 62;
// Step between the address rows: the fourth starts at 3.5 + 3.6 * 3 = 14.3, clear of the captions
// that begin at 21.
constexpr double kPasso = 3.6;

// The line's columns: each title stands over its values, a blank at least between two titles at
// their font.
const printing::Colonna kTitoli[] = {{"TitoloCodice", "Codice Articolo", 0, 22},
                                     {"TitoloDescrizione", "Descrizione Prodotto", 23, 50},
                                     {"TitoloUm", "U.M.", 74, 8},
                                     {"TitoloColli", "Colli", 83, 9},
                                     {"TitoloConfezione", "Confezione", 93, 14},
                                     {"TitoloOmaggio", "Omaggio", 108, 11.5},
                                     {"TitoloConfezioneOmaggio", "Confezione", 120.5, 14},
                                     {"TitoloQuantita", "Quantità Totale", 135.5, 19},
                                     {"TitoloPrezzo", "Prezzo Unitario", 155.5, 19},
                                     {"TitoloRaee", "Contrib.", 175.5, 10.5},
                                     {"TitoloSc1", "Sc.1%", 187, 8},
                                     {"TitoloSc2", "Sc.2%", 196, 8},
                                     {"TitoloSc3", "Sc.3%", 205, 8},
                                     {"TitoloSc4", "Sc.4%", 214, 8},
                                     {"TitoloValore", "Sconto Val.", 223, 14},
                                     {"TitoloFinito", "Finito", 238, 13},
                                     {"TitoloImporto", "Importo Totale", 252, 18},
                                     {"TitoloIva", "C.Iva", 271, 6}};

// Finds a column by the cell name of its title, so that the title, its values and the later moves
// in FormCreate share one set of positions. The reference points into the static table and stays
// valid. Changing a left or a width in kTitoli moves title and values together.
const printing::Colonna &Titolo(const char *nome)
{
    for (const printing::Colonna &colonna : kTitoli)
        if (qstrcmp(colonna.nome, nome) == 0) return colonna;
    // A name missing from the table is a programming error. The lookups run while the layout is
    // being built, so the exception, which carries the name, stops the construction instead of
    // letting a cell land in a wrong place.
    throw std::logic_error(nome);
}

} // namespace

// The class declares m_dialogo before m_buffer and must go on doing so: members are initialised in
// declaration order, and the buffer is obtained from the dialog.
TRepOrizz::TRepOrizz(QObject *owner, const app::ReportContext &context)
    : ReportForm(owner), m_dialogo(printing::DialogoDocumento(context)), m_buffer(m_dialogo.Buffer())
{
    // Yields the two sources the band methods need: Riga binds the lines to the detail band, the
    // column header and the footer read the document's header record. It therefore comes before
    // them.
    const printing::SorgentiDocumento sorgenti = printing::PreparaLayoutDocumento(
        *this, m_dialogo,
        QStringList{QStringLiteral("Stampa Documento "), QStringLiteral("(A4 Orizzontale)")});
    m_righe = sorgenti.righe;
    m_testata = sorgenti.testata;
    // Landscape A4 is 297 wide and two side margins of 10 leave 277. The rightmost cells end
    // exactly there, as C.Iva does at 271 + 6, so wider margins would call for narrower columns.
    QuickRep1.Page().SetA4(rep::Orientation::Landscape);
    QuickRep1.Page().SetMargins(10, 15, 10, 15);
    PaginaIntestazione();
    Colonne();
    Riga();
    PiedePagina();
    // Comes last because it fetches cells by name, and the bands holding them must exist by then.
    FormCreate();
}

// Places the logo and five right-aligned company lines, which start at 1, 5, 9, 13 and 17 in a
// band 22 high. Their contents arrive in FormCreate, which can also switch the whole band off.
void TRepOrizz::PaginaIntestazione()
{
    rep::Band &band = QuickRep1.AddBand(BandKind::PageHeader, kTestata);
    band.SetName(QStringLiteral("PageHeaderBand1"));
    band.Add<rep::Image>(QStringLiteral("Logo"), 0, 0, 50, kTestata);
    for (int i = 0; i < 5; ++i)
        Testo(band, QStringLiteral("Riga%1").arg(i + 1), 90, 1 + 4 * i, 187).SetAlignment(rep::Align::Right);
}

// Builds the band with addresses, document data and column titles. The values are of two sorts:
// fields bound to the header record, and labels that FormCreate fills from the dialog or from
// several columns joined together.
void TRepOrizz::Colonne()
{
    rep::Band &band = QuickRep1.AddBand(BandKind::ColumnHeader, kColonne);
    band.SetName(QStringLiteral("TitleBand1"));
    Didascalia(band, QStringLiteral("CaptionDestinazione"), 0, 0, 90, QStringLiteral("Destinazione Merce"));
    Didascalia(band, QStringLiteral("CaptionIntestazione"), 184, 0, 93,
               QStringLiteral("Intestazione Documento"));
    // These rows are numbered from 0, unlike Riga1 to Riga5, and FormCreate fills them with the
    // same numbering. Destinazione3 is the telephone row and has a visibility rule of its own.
    for (int i = 0; i < 4; ++i) {
        Testo(band, QStringLiteral("Destinazione%1").arg(i), 0, 3.5 + kPasso * i, 90);
        Testo(band, QStringLiteral("Intestatario%1").arg(i), 184, 3.5 + kPasso * i, 93);
    }
    Testo(band, QStringLiteral("Saldo"), 92, 0, 90, QString(), 6);
    // Shares the middle strip, from 92 to 182, with the balance above it and the exemption text
    // below, between the two address blocks.
    auto &proForma = Testo(band, QStringLiteral("ProForma"), 92, 4, 90, QStringLiteral("Pro Forma"), 14);
    proForma.GetFont().color = Qt::gray;
    proForma.GetFont().bold = true;
    proForma.SetAlignment(rep::Align::Center);
    auto &esenzione = band.Add<rep::Memo>(QStringLiteral("TestoIva"), 92, 11, 90, 7);
    esenzione.GetFont().size = 6;

    // Caption, cell name, left and width of the boxes in the strip at 21. The values are added
    // separately at 24.5 with the same lefts, so moving a box means changing both places. The
    // caption of Numero is 16 wide because it covers two cells: the number, 9 wide from 245, and
    // the series, 6 wide from 255.
    const struct {
        const char *caption, *nome;
        double left, width;
    } riquadri[] = {{"Codice Nominativo", "IdNome", 0, 30},
                    {"Partita Iva", "PartitaIva", 32, 40},
                    {"Codice Fiscale", "CodiceFiscale", 74, 40},
                    {"Modalità di pagamento", "Pagamento", 116, 70},
                    {"Tipo Documento", "Tipo", 188, 35},
                    {"Data", "Data", 225, 18},
                    {"Numero", "Numero", 245, 16},
                    {"Pag.", "Pagina", 263, 14}};
    for (const auto &riquadro : riquadri)
        Didascalia(band, QStringLiteral("Caption") + QLatin1String(riquadro.nome), riquadro.left, 21,
                   riquadro.width, QString::fromUtf8(riquadro.caption));
    Campo(band, QStringLiteral("IdNome"), 0, 24.5, 30, QStringLiteral("IdNome"), m_testata);
    Campo(band, QStringLiteral("PartitaIva"), 32, 24.5, 40, QStringLiteral("PartitaIva"), m_testata);
    // A label and not a bound field, like Pagamento next to it: the dialog supplies both texts in
    // FormCreate.
    Testo(band, QStringLiteral("CodiceFiscale"), 74, 24.5, 40);
    Testo(band, QStringLiteral("Pagamento"), 116, 24.5, 70);
    Campo(band, QStringLiteral("Tipo"), 188, 24.5, 35, QStringLiteral("Tipo"), m_testata);
    Campo(band, QStringLiteral("Data"), 225, 24.5, 18, QStringLiteral("Data"), m_testata);
    Campo(band, QStringLiteral("Numero"), 245, 24.5, 9, QStringLiteral("Numero"), m_testata);
    Campo(band, QStringLiteral("Serie"), 255, 24.5, 6, QStringLiteral("Serie"), m_testata);
    printing::NumeroPagine(band, 263, 24.5, 4, 10);

    // The helper gets the same table that Titolo searches, so the names listed there are the ones
    // FormCreate uses to hide, rename or move a title.
    printing::TitoliColonne(band, kTitoli, 37);
}

// Builds the row. Some cells lie over one another in one column: Confezione with Pagata, Unitario
// with PrezzoNetto, Importo with Omaggio. DetailBand1BeforePrint picks which of them shows on a
// given line, so a new cell in an occupied place needs a rule there that excludes the others.
void TRepOrizz::Riga()
{
    rep::Band &band = QuickRep1.SetDetail(m_righe, kRiga);
    band.SetName(QStringLiteral("DetailBand1"));
    const double punti = 7;
    // Values under their column's title.
    auto numero = [&band, punti](const char *titolo, const char *nome, const char *campo,
                                 const QString &maschera = {}) {
        // The mask is optional. Cells added without one, such as Importo and Finito, receive
        // theirs in FormCreate, once the configured number of decimals has been read.
        const printing::Colonna &c = Titolo(titolo);
        auto &field =
            Campo(band, QLatin1String(nome), c.left, 0, c.width, QLatin1String(campo), nullptr, true, punti);
        if (!maschera.isEmpty()) field.SetMask(maschera);
    };
    auto espressione = [&band, punti](const char *titolo, const char *nome, const QString &testo) {
        const printing::Colonna &c = Titolo(titolo);
        // The cell holds a formula over the row's columns and not a column name: with 3 in Colli
        // and 12 in Confezione, Pagata gives 36.
        auto &e = band.Add<rep::Expression>(QLatin1String(nome), c.left, 0, c.width, 3.2, testo);
        e.GetFont().size = punti;
        e.SetAlignment(rep::Align::Right);
        e.SetMask(QStringLiteral("####0.00"));
    };
    // A long code or description takes a smaller type rather than lose its end.
    auto testo = [&band, punti](const char *titolo, const char *nome, const char *campo) {
        const printing::Colonna &c = Titolo(titolo);
        Campo(band, QLatin1String(nome), c.left, 0, c.width, QLatin1String(campo), nullptr, false, punti)
            .SetShrinkTo(printing::kPuntiMinimi);
    };
    const QString quantita = QStringLiteral("####0.00");
    testo("TitoloCodice", "Codice", "Interno");
    testo("TitoloDescrizione", "Descrizione", "DescrizioneEstesa");
    testo("TitoloUm", "Um", "Um");
    numero("TitoloColli", "Colli", "Colli");
    numero("TitoloConfezione", "Confezione", "Confezione", quantita);
    // Stands in for Confezione when SoloTotaleQuantita is set: packages times pieces, in place of
    // the two factors shown apart.
    espressione("TitoloConfezione", "Pagata", QStringLiteral("Colli*Confezione"));
    numero("TitoloOmaggio", "ColliOmaggio", "ColliOmaggio");
    numero("TitoloConfezioneOmaggio", "ConfezioneOmaggio", "ConfezioneOmaggio", quantita);
    espressione("TitoloConfezioneOmaggio", "QuantitaOmaggio",
                QStringLiteral("ColliOmaggio*ConfezioneOmaggio"));
    numero("TitoloQuantita", "TotaleQuantita", "TotaleQuantita", quantita);
    // The IE ending is provisional. FormCreate cuts the last two characters and appends the suffix
    // from SuffissoPrezzi, here as for Raee, ValoreOmaggio and Importo, so these four column names
    // must end in two characters that can go.
    numero("TitoloPrezzo", "Unitario", "UnitarioIE");
    const printing::Colonna &prezzo = Titolo("TitoloPrezzo");
    // The formula 0 is a placeholder until FormCreate hands the cell to printing::PrezzoNetto
    // together with the price suffix and the line table.
    auto &netto = band.Add<rep::Expression>(QStringLiteral("PrezzoNetto"), prezzo.left, 0, prezzo.width, 3.2,
                                            QStringLiteral("0"));
    netto.GetFont().size = punti;
    netto.SetAlignment(rep::Align::Right);
    numero("TitoloRaee", "Raee", "RaeeIE");
    numero("TitoloSc1", "Sc1", "Sc1", QStringLiteral("##0.00"));
    numero("TitoloSc2", "Sc2", "Sc2", QStringLiteral("##0.00"));
    numero("TitoloSc3", "Sc3", "Sc3", QStringLiteral("##0.00"));
    numero("TitoloSc4", "Sc4", "Sc4", QStringLiteral("##0.00"));
    numero("TitoloValore", "ValoreOmaggio", "ValoreOmaggioIE");
    numero("TitoloFinito", "Finito", "Finito");
    numero("TitoloImporto", "Importo", "ImportoIE");
    const printing::Colonna &importo = Titolo("TitoloImporto");
    Testo(band, QStringLiteral("Omaggio"), importo.left, 0, importo.width, QStringLiteral("OMAGGIO"), punti)
        .SetAlignment(rep::Align::Right);
    testo("TitoloIva", "CIva", "CIva");
    band.BeforePrint = [this](rep::PrintContext &context) { DetailBand1BeforePrint(context); };
}

// Lays out the foot once for the whole print. Nothing here depends on the page:
// PageFooterBand1BeforePrint turns totals, transport data and notes on or off as each page closes.
void TRepOrizz::PiedePagina()
{
    rep::Band &band = QuickRep1.AddBand(BandKind::PageFooter, kPiede);
    band.SetName(QStringLiteral("PageFooterBand1"));
    Testo(band, QStringLiteral("Messaggio"), 0, 0, 178, QString(), 7);
    Testo(band, QStringLiteral("NotaPrezzi"), 180, 0, 97, QString(), 7).SetAlignment(rep::Align::Right);

    printing::CelleTotali(band, 11, 274.5, 5, m_testata);

    printing::RiepilogoIva(band);

    Didascalia(band, QStringLiteral("CaptionImponibile"), 102, 14, 35, QStringLiteral("Totale Imponibile"));
    Campo(band, QStringLiteral("Imponibile"), 102, 17.5, 35, QStringLiteral("Imponibile"), m_testata, true);
    Didascalia(band, QStringLiteral("CaptionImposta"), 138, 14, 35, QStringLiteral("Totale Imposta"));
    Campo(band, QStringLiteral("Imposta"), 138, 17.5, 35, QStringLiteral("Imposta"), m_testata, true);
    Testo(band, QStringLiteral("IvaDifferita"), 174, 17.5, 40,
          QStringLiteral("(Iva ad esigibilità differita)"), 6);
    Didascalia(band, QStringLiteral("CaptionTotale"), 215, 14, 62, QStringLiteral("Totale Documento"));
    Campo(band, QStringLiteral("Totale"), 215, 17.5, 62, QStringLiteral("Totale"), m_testata, true);
    // Lies over Totale without clashing: the handler shows Totale on the last page at most and
    // Segue on the pages before it.
    Testo(band, QStringLiteral("Segue"), 215, 17.5, 62, QStringLiteral("** Segue **"))
        .SetAlignment(rep::Align::Right);
    Didascalia(band, QStringLiteral("CaptionControvalore"), 102, 22, 35, QStringLiteral("Controvalore in "));
    Campo(band, QStringLiteral("Controvalore"), 102, 25.5, 35, QStringLiteral("Controvalore"), m_testata,
          true);
    Didascalia(band, QStringLiteral("CaptionAcconti"), 138, 22, 35, QStringLiteral("Acconti"));
    Campo(band, QStringLiteral("SommaCrediti"), 138, 25.5, 35, QStringLiteral("SommaCrediti"), m_testata,
          true);
    Didascalia(band, QStringLiteral("CaptionDaPagare"), 174, 22, 40, QStringLiteral("Netto a pagare"));
    Campo(band, QStringLiteral("DaPagare"), 174, 25.5, 40, QStringLiteral("DaPagare"), m_testata, true);

    Didascalia(band, QStringLiteral("CaptionScadenze"), 102, 30, 175, QStringLiteral("Scadenze"));
    // Four pairs of date and amount, created hidden. The pitch is 44, so the fourth pair starts at
    // 234 and its amount ends at 234 + 20 + 22 = 276, inside the 277 available. A fifth would not
    // fit on this row.
    for (int k = 1; k <= 4; ++k) {
        const double left = 102 + 44.0 * (k - 1);
        Testo(band, QStringLiteral("Scad%1").arg(k), left, 33.5, 20, QStringLiteral("Scadenza"))
            .SetVisible(false);
        auto &r = Testo(band, QStringLiteral("R%1").arg(k), left + 20, 33.5, 22, QStringLiteral("0,00"));
        r.SetAlignment(rep::Align::Right);
        r.SetVisible(false);
    }

    // Cell name and column differ for the packages. Colli is already a cell of the detail row, and
    // cells are fetched by name from the whole report, so the document's own count is called
    // ColliTestata.
    const struct {
        const char *caption, *nome, *campo;
        double left, width;
    } trasporto[] = {{"Trasporto a cura", "TrasportoMezzo", "TrasportoMezzo", 0, 30},
                     {"Aspetto esteriore dei beni", "Aspetto", "Aspetto", 31, 43},
                     {"Colli", "ColliTestata", "Colli", 75, 12},
                     {"Causale del trasporto", "CausaleTrasporto", "CausaleTrasporto", 88, 50},
                     {"Peso", "Peso", "Peso", 139, 15},
                     {"Ora inizio trasporto", "OraTrasporto", "OraTrasporto", 155, 24},
                     {"Data inizio trasporto", "InizioTrasporto", "InizioTrasporto", 180, 26}};
    for (const auto &t : trasporto) {
        Didascalia(band, QStringLiteral("Caption") + QLatin1String(t.nome), t.left, 38, t.width,
                   QString::fromUtf8(t.caption));
        // A value up to its column's length (the appearance of goods: 30 characters) takes a
        // smaller type rather than lose its end.
        Campo(band, QLatin1String(t.nome), t.left, 41.5, t.width, QLatin1String(t.campo), m_testata)
            .SetShrinkTo(printing::kPuntiMinimi);
    }
    Didascalia(band, QStringLiteral("CaptionVettore"), 0, 46, 110, QStringLiteral("Vettore"));
    // A label, since the carrier's name comes from the dialog, while the address and town beside
    // it are columns of the header record.
    Testo(band, QStringLiteral("NomeVettore"), 0, 49.5, 40);
    Campo(band, QStringLiteral("IndirizzoVettore"), 41, 49.5, 40, QStringLiteral("IndirizzoVettore"),
          m_testata);
    Campo(band, QStringLiteral("CittaVettore"), 82, 49.5, 30, QStringLiteral("CittaVettore"), m_testata);
    Didascalia(band, QStringLiteral("CaptionDivisa"), 113, 46, 30, QStringLiteral("Divisa"));
    Testo(band, QStringLiteral("Divisa"), 113, 49.5, 30);
    Didascalia(band, QStringLiteral("CaptionNote"), 144, 46, 133, QStringLiteral("Annotazioni - Variazioni"));
    // Down to the band's end.
    printing::Annotazioni(band, 144, 49.5, 133, 12, 8);
    // The signature captions stand inside their boxes, clear of the frame.
    Didascalia(band, QStringLiteral("CaptionFirmaConducente"), 1, 55.5, 58,
               QStringLiteral("Firma Conducente"));
    // The box ends at 55 + 6 = 61 and the notes at 49.5 + 12 = 61.5, in a band 62 high. Moving
    // either down requires a larger kPiede.
    band.Add<rep::Shape>(QStringLiteral("BoxFirmaConducente"), 0, 55, 60, 6, rep::ShapeKind::Rectangle);
    Didascalia(band, QStringLiteral("CaptionFirmaAccettazione"), 63, 55.5, 58,
               QStringLiteral("Firma per Accettazione"));
    band.Add<rep::Shape>(QStringLiteral("BoxFirmaAccettazione"), 62, 55, 60, 6, rep::ShapeKind::Rectangle);
    band.BeforePrint = [this](rep::PrintContext &context) { PageFooterBand1BeforePrint(context); };
}

// Turns the bare layout into the one for this document. It runs once, from the constructor, and
// works on the first header record, so a later change to the model or to that record does not
// reach the texts and switches set here.
void TRepOrizz::FormCreate()
{
    rep::Report &r = QuickRep1;
    db::Table &testata = *m_buffer.Table1;
    db::Table &righe = *m_buffer.Table2;
    // The helper h below reads the current record, so the cursor has to be in place before the
    // model is looked up by the Documento column.
    testata.First();
    auto h = [&testata](const char *name) { return testata.FieldByName(QLatin1String(name)).AsString(); };

    const printing::ModelloDocumento modello = printing::ModelloDocumento::Leggi(h("Documento"));
    StampaConteggi = modello.Si(QStringLiteral("StampaConteggi"));
    // A starting value: the partner's switch further down can turn prices on but not off.
    StampaPrezzi = modello.Si(QStringLiteral("StampaPrezzi"));
    SoloTotaleQuantita = modello.Si(QStringLiteral("TotaliQuantita"));
    PrezziNetti = modello.Si(QStringLiteral("PrezziNetti"));
    // Model and member names part ways here: Coda governs the transport data, while the model's
    // StampaTrasporto governs the destination address. The address prints if either of them is on.
    DatiTrasporto = modello.Si(QStringLiteral("Coda"));
    StampaDestinazione = modello.Si(QStringLiteral("StampaTrasporto"));
    // Weight, start time and start date have this second condition. With Coda and OmettiTrasporto
    // both on, carrier, appearance and packages still print and these three stay blank.
    TrasportoFacoltativo = DatiTrasporto && !modello.Si(QStringLiteral("OmettiTrasporto"));
    SaldoSospesi = modello.Si(QStringLiteral("Sospesi"));
    m_finito = modello.Si(QStringLiteral("Finito"));
    m_scadenze = modello.Si(QStringLiteral("Scadenze"));
    Righe = modello.Righe(15);
    // The partner's own price switch and the model's price decimals apply as in portrait.
    if (m_dialogo.StampaPrezziNominativo) StampaPrezzi = true;
    // Read before DecimaliPrezzi works on the same table, so the balance text uses the format the
    // column had until then and not the model's price decimals.
    const QString formatoConsegnato = righe.FieldByName(QStringLiteral("UnitarioIE")).DisplayFormat();
    const QString saldo =
        SaldoSospesi ? printing::RigaSaldo(m_dialogo, testata, formatoConsegnato) : QString();
    r.Get<rep::Label>(QStringLiteral("Saldo")).SetText(saldo);
    Mostra(r, QStringLiteral("Saldo"), !saldo.isEmpty());
    printing::DecimaliPrezzi(righe, modello);

    rep::Band &intestazione = *r.GetBand(BandKind::PageHeader);
    // The value N alone drops the heading; an empty or unfamiliar setting keeps it. The logo is
    // given the band's own height, so it follows kTestata.
    intestazione.SetEnabled(modello.Testo(QStringLiteral("TestaModello")) != QLatin1String("N"));
    printing::ImpostaLogo(r.Get<rep::Image>(QStringLiteral("Logo")), modello, intestazione.Height());
    printing::MarginiModello(r, modello);
    const QStringList azienda =
        printing::RigheAziendaOrizzontale(printing::DepositoRiferimento().luogoRitiro);
    // The cells Riga1 to Riga5 exist, so the list may hold five lines at most. With fewer, the
    // remaining cells keep what they were built with.
    for (int i = 0; i < azienda.size(); ++i) {
        auto &riga = r.Get<rep::Label>(QStringLiteral("Riga%1").arg(i + 1));
        riga.SetText(azienda.at(i));
        printing::FontAzienda(riga);
    }

    const QStringList intestatario = printing::RigheIntestatario(m_dialogo, testata);
    // value(i) gives an empty string past the end of the list, so a holder with two lines leaves
    // the last two cells blank.
    for (int i = 0; i < 4; ++i)
        r.Get<rep::Label>(QStringLiteral("Intestatario%1").arg(i)).SetText(intestatario.value(i));
    const bool destinazione = DatiTrasporto || StampaDestinazione;
    const QString telefono = h("Telefono");
    // One text per destination cell. Postcode, town and province are joined with blanks and
    // trimmed below: with the three empty, two blanks remain and trimmed() reduces them to
    // nothing. The telephone needs both the Recapito switch and a number.
    const QStringList merce = {h("DestinazioneMerce"), h("DestinazioneIndirizzo"),
                               h("DestinazioneCap") + QLatin1Char(' ') + h("DestinazioneCitta") +
                                   QLatin1Char(' ') + h("DestinazioneProv"),
                               modello.Si(QStringLiteral("Recapito")) && !telefono.isEmpty()
                                   ? QStringLiteral("Recapito tel. ") + telefono
                                   : QString()};
    for (int i = 0; i < 4; ++i) {
        auto &riga = r.Get<rep::Label>(QStringLiteral("Destinazione%1").arg(i));
        riga.SetText(merce.value(i).trimmed());
        // The telephone row does not depend on the destination switches, so it can print where the
        // address above it is hidden.
        riga.SetVisible(destinazione || i == 3);
    }

    Mostra(r, QStringLiteral("ProForma"), m_dialogo.ProForma);
    auto &esenzione = r.Get<rep::Memo>(QStringLiteral("TestoIva"));
    esenzione.SetText(printing::TestoEsenzione(m_dialogo, testata, *m_buffer.Table3, false));
    esenzione.SetVisible(m_dialogo.IvaSospesaVisibile);
    r.Get<rep::Label>(QStringLiteral("CodiceFiscale")).SetText(m_dialogo.CodiceFiscaleDocumento);
    r.Get<rep::Label>(QStringLiteral("Pagamento")).SetText(m_dialogo.DescrizionePagamento);
    // Pagamento and the exemption text follow IvaSospesaVisibile, whereas the IvaDifferita notice
    // below follows IvaSospesa. They are two separate flags of the dialog.
    Mostra(r, QStringLiteral("Pagamento"), m_dialogo.IvaSospesaVisibile);
    printing::PartitaIvaOCodiceFiscale(r, testata);
    Mostra(r, QStringLiteral("Serie"), m_dialogo.SerieVisibile);
    r.Get<rep::Label>(QStringLiteral("Divisa")).SetText(m_dialogo.DescrizioneDivisa);
    Mostra(r, QStringLiteral("IvaDifferita"), m_dialogo.IvaSospesa);
    r.Get<rep::Label>(QStringLiteral("NomeVettore")).SetText(m_dialogo.NomeVettore);
    r.Get<rep::Label>(QStringLiteral("Messaggio")).SetText(m_dialogo.MessaggioModello);
    r.Get<rep::Label>(QStringLiteral("NotaPrezzi")).SetText(printing::NotaPrezzi(m_dialogo));

    printing::DidascaliaControvalore(r, testata);
    printing::DidascalieSpese(r, m_dialogo, QStringLiteral("CaptionSpesa"));

    const QString suffisso = printing::SuffissoPrezzi(m_dialogo);
    r.Get<rep::DataField>(QStringLiteral("Codice")).SetField(printing::CampoCodice(modello, m_dialogo));
    // Points the price cells at the wanted columns: UnitarioIE loses two characters and becomes
    // Unitario plus the suffix. The loop expects the names still to carry the ending given in
    // Riga.
    for (const char *name : {"Unitario", "Importo", "Raee", "ValoreOmaggio"}) {
        auto &field = r.Get<rep::DataField>(QLatin1String(name));
        QString campo = field.Field();
        campo.chop(2);
        field.SetField(campo + suffisso);
    }
    for (const char *name : {"Raee", "TitoloRaee", "Contributo", "CaptionContributo"})
        Mostra(r, QLatin1String(name), m_dialogo.GestioneRaee);
    // The title is settled here for the whole print and the value in the row handler, both from
    // m_finito, so the two appear or vanish together.
    Mostra(r, QStringLiteral("TitoloFinito"), m_finito);
    const QString mascheraImporti = app::DisplayMask(app::SettingInteger(QStringLiteral("Decimali")));
    // Unitario and Raee are not in this list, so the decimals configured for amounts are not
    // applied to them here.
    for (const char *name : {"Importo", "ValoreOmaggio", "Finito", "Lordo", "ScMerce", "ScCassa", "Spesa1",
                             "Spesa2", "Spesa3", "Contributo", "Bonifico", "Imponibile", "Imposta",
                             "Arrotondamento", "Totale", "Controvalore", "SommaCrediti", "DaPagare"})
        r.Get<rep::DataField>(QLatin1String(name)).SetMask(mascheraImporti);
    for (const char *name : {"ScTestata1", "ScTestata2"})
        r.Get<rep::DataField>(QLatin1String(name)).SetMask(QStringLiteral("##0.00"));
    r.Get<rep::DataField>(QStringLiteral("Peso")).SetMask(QStringLiteral("###0.00"));
    printing::PrezzoNetto(r.Get<rep::Expression>(QStringLiteral("PrezzoNetto")), suffisso, righe);

    // Packages and pieces give way to a single quantity: two titles go and two are renamed. The
    // description widens from 50 to 83 - 1 - 23 = 59, and the unit of measure moves from 74 to 83,
    // where it ends at 91, before the quantity at 93. Titles and values are moved in pairs to stay
    // aligned.
    if (SoloTotaleQuantita) {
        Mostra(r, QStringLiteral("TitoloColli"), false);
        Mostra(r, QStringLiteral("TitoloOmaggio"), false);
        r.Get<rep::Label>(QStringLiteral("TitoloConfezione")).SetText(QStringLiteral("Quantità"));
        r.Get<rep::Label>(QStringLiteral("TitoloConfezioneOmaggio")).SetText(QStringLiteral("Omaggio"));
        // The unit of measure takes the packages' place, the description the room left before it.
        const printing::Colonna &colli = Titolo("TitoloColli");
        for (const char *name : {"TitoloDescrizione", "Descrizione"})
            r.Get(QLatin1String(name)).SetWidth(colli.left - 1 - Titolo("TitoloDescrizione").left);
        r.Get(QStringLiteral("TitoloUm")).SetLeft(colli.left);
        r.Get(QStringLiteral("Um")).SetLeft(colli.left);
    }

    // VAT and due date texts are written once, from Table3 and Table4; whether they show is
    // decided again at each footer.
    printing::ScriviSlotsIva(r, printing::SlotsIva(*m_buffer.Table3, false));
    printing::ScriviSlotsScadenze(r, printing::SlotsScadenze(*m_buffer.Table4));
}

// Chooses the row's cells from the current record of Table2. A line with no total quantity loses
// unit, quantities, prices, amount and VAT code, while code and description are not touched and
// still print. Each cell named here is set to shown or hidden on every line, because the same
// cells serve the next one and would keep their state.
void TRepOrizz::DetailBand1BeforePrint(rep::PrintContext &)
{
    rep::Report &r = QuickRep1;
    const db::Table &riga = *m_buffer.Table2;
    auto f = [&riga](const char *name) { return riga.FieldByName(QLatin1String(name)).AsFloat(); };
    const bool quantita = f("TotaleQuantita") != 0;
    // The free quantity is judged to four decimals: 1 by 0.5 gives 5000 and shows, 0.1 by 0.0004
    // gives 0.4, rounds to 0 and stays hidden. A tiny floating point residue thus does not count
    // as goods.
    const bool omaggioQ = std::llround(f("ColliOmaggio") * f("ConfezioneOmaggio") * 10000) != 0;
    // This flag marks the line as free and is independent of omaggioQ, which looks at the free
    // packages entered on it.
    const bool omaggio = riga.FieldByName(QStringLiteral("FlagOmaggio")).AsString() == QLatin1String("S");
    const bool prezzi = quantita && StampaPrezzi;

    Mostra(r, QStringLiteral("Um"), quantita);
    Mostra(r, QStringLiteral("Colli"), quantita && !SoloTotaleQuantita);
    Mostra(r, QStringLiteral("Confezione"), quantita && !SoloTotaleQuantita);
    Mostra(r, QStringLiteral("Pagata"), quantita && SoloTotaleQuantita);
    Mostra(r, QStringLiteral("ColliOmaggio"), quantita && omaggioQ && !SoloTotaleQuantita);
    Mostra(r, QStringLiteral("ConfezioneOmaggio"), quantita && omaggioQ && !SoloTotaleQuantita);
    Mostra(r, QStringLiteral("QuantitaOmaggio"), quantita && omaggioQ && SoloTotaleQuantita);
    Mostra(r, QStringLiteral("TotaleQuantita"), quantita);
    // Both price cells need a quantity and StampaPrezzi. PrezziNetti then chooses between them
    // and, when on, also removes the discounts.
    Mostra(r, QStringLiteral("Unitario"), prezzi && !PrezziNetti);
    Mostra(r, QStringLiteral("PrezzoNetto"), prezzi && PrezziNetti);
    for (const char *name : {"Sc1", "Sc2", "Sc3", "Sc4", "ValoreOmaggio"})
        Mostra(r, QLatin1String(name), prezzi && StampaConteggi && !PrezziNetti);
    Mostra(r, QStringLiteral("Finito"), m_finito);
    // The free-goods mark takes the amount's place.
    Mostra(r, QStringLiteral("Importo"), quantita && StampaConteggi && !omaggio);
    // The mark needs neither a quantity nor a switch. The amount it replaces follows
    // StampaConteggi and not StampaPrezzi, so a model can print line amounts without unit prices.
    Mostra(r, QStringLiteral("Omaggio"), omaggio);
    Mostra(r, QStringLiteral("CIva"), quantita);
}

// Sets the footer for one page. On the last page Segue goes and, with StampaConteggi on, the
// totals appear; with it off that page shows neither. Both states are set explicitly, since the
// cells are the same on every page.
void TRepOrizz::PageFooterBand1BeforePrint(rep::PrintContext &context)
{
    rep::Report &r = QuickRep1;
    const bool last = context.endOfData;
    const bool conteggi = last && StampaConteggi;
    auto &note = r.Get<rep::Label>(QStringLiteral("Note"));
    // Taken from the dialog while printing and not in FormCreate, so text typed after the layout
    // was built still comes out.
    note.SetText(m_dialogo.Edit2->text());
    note.SetVisible(last);
    Mostra(r, QStringLiteral("Segue"), !last);
    for (const char *name : {"TrasportoMezzo", "Aspetto", "ColliTestata", "CausaleTrasporto",
                             "IndirizzoVettore", "CittaVettore", "NomeVettore"})
        Mostra(r, QLatin1String(name), last && DatiTrasporto);
    for (const char *name : {"Peso", "OraTrasporto", "InizioTrasporto"})
        Mostra(r, QLatin1String(name), last && TrasportoFacoltativo);
    // The gross total follows the last-page rule of the other totals.
    for (const char *name : {"Lordo", "ScTestata1", "ScTestata2", "ScMerce", "ScCassa", "Bonifico",
                             "Arrotondamento", "Imponibile", "Imposta", "Totale", "SommaCrediti", "DaPagare"})
        Mostra(r, QLatin1String(name), conteggi);
    // SpesaStampata counts the charges from 0 and the cells from 1: index 2 is Spesa3.
    for (int i = 0; i < 3; ++i)
        Mostra(r, QStringLiteral("Spesa%1").arg(i + 1), conteggi && printing::SpesaStampata(m_dialogo, i));
    Mostra(r, QStringLiteral("Controvalore"),
           conteggi && Dati->Preferiti->FieldByName(QStringLiteral("PrezzoDivisa2")).AsBoolean());
    // As conteggi is false before the last page, the slots obey the same rule as the totals;
    // m_scadenze adds the model's own switch for due dates.
    printing::MostraSlotsPiede(r, conteggi, m_scadenze);
}

namespace printing {

// Creating the layout runs FormCreate, which reads the first header record, so the dialog's buffer
// has to be filled before this call.
app::ReportJob ReportOrizzontale(const app::ReportContext &context)
{
    TRepOrizz *layout = CreaReport<TRepOrizz>(context, &RepOrizz);
    TQRDialog &dialogo = DialogoDocumento(context);
    return JobDocumento(*layout, *dialogo.Buffer().Table1, dialogo.IntestatarioDocumento);
}

} // namespace printing
