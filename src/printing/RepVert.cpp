/*
 * Lays out a commercial document on A4 portrait and prints it from the print dialog's buffer:
 * holder and destination, article rows, totals, VAT, due dates, transport data and a tear-off
 * receipt. The opener checks the dialog and creates the layout, whose constructor first builds the
 * bands and then sets them up from the header record, the document model and the settings.
 * Elements are found again by name, so a name given while building must match the one used later.
 * While printing, one handler runs before a detail row and another before a page footer, and they
 * decide what that row or page shows. They rely on flags stored during setup, and the row handler
 * leaves the last article number for the footer.
 */
#include "printing/RepVert.h"

#include "app/Calcoli.h"
#include "app/Dati.h"
#include "app/Settings.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Error.h"
#include "platform/report/Report.h"
#include "printing/Openers.h"
#include "printing/PrintBuffer.h"
#include "printing/RDialog.h"
#include "printing/RepBande.h"
#include "printing/RepVertDati.h"

#include <QLineEdit>
#include <QListWidget>
#include <QSqlQuery>

#include <stdexcept>

// Being a QPointer, this turns null by itself when the layout is destroyed, so it has to be tested
// before use.
QPointer<TRepVert> RepVert;

using printing::Campo;
using printing::Didascalia;
using printing::Mostra;
using printing::Testo;
using rep::BandKind;

namespace {

// The band heights must cover the lowest element placed in them. In the page footer, for instance,
// the privacy memo starts at 105 and is 6 high, so it ends at 111 of 112. Move one and the other
// has to follow.
constexpr double kRiga = 4;       // one text row of a line
constexpr double kDueRighe = 7.2; // a line with its second description
constexpr double kTestata = 28;   // page header
constexpr double kColonne = 54;   // column header
constexpr double kPiede = 112;    // page footer
constexpr double kRicevuta = 30;  // receipt stub
// A box starts 3.5 below its caption and its rows follow at this step. The holder's five rows
// therefore stand at 3.5, 7.1, 10.7, 14.3 and 17.9.
constexpr double kPasso = 3.6;    // rows of a box

// The sentence stops at its verb and needs the company's name after it. FormCreate adds the name,
// or leaves this text out when there is none.
const QString kPrivacy = QStringLiteral("Ai sensi dell'art.13 del T.U. sulla privacy ( D.LGS.196/2003) il "
                                        "titolare del trattamento dei vostri dati, "
                                        "che saranno utilizzati secondo correttezza e liceità unicamente da "
                                        "personale incaricato anche con strumenti "
                                        "elettronici e ai soli fini della gestione del rapporto commerciale "
                                        "e per adempiere agli obblighi fiscali e di "
                                        "legge, è");

// The line's columns: each title stands over its values, a blank at least between two titles at
// their font.
const printing::Colonna kTitoli[] = {{"TitoloCodice", "Codice Articolo", 0, 19},
                                     {"TitoloDescrizione", "Descrizione Prodotto", 20, 45},
                                     {"TitoloColli", "Colli", 66, 7},
                                     {"TitoloConfezione", "Confezione", 74, 14},
                                     {"TitoloQuantita", "Tot.Quantità", 89, 15.5},
                                     {"TitoloUm", "UM", 105.5, 6},
                                     {"TitoloPrezzo", "Prezzo Unitario", 112.5, 19},
                                     {"TitoloRaee", "Contrib.", 132.5, 10.5},
                                     {"TitoloSc1", "Sc.1%", 144, 8},
                                     {"TitoloSc2", "Sc.2%", 153, 8},
                                     {"TitoloImporto", "Importo Totale", 162, 20},
                                     {"TitoloIva", "C.Iva", 183, 7}};

// Looks a column up by name, so titles and values take their position from the same table. An
// unknown name throws instead of returning a default, which makes a misspelled title stop the
// building of the layout rather than misplace a value.
const printing::Colonna &Titolo(const char *nome)
{
    for (const printing::Colonna &colonna : kTitoli)
        if (qstrcmp(colonna.nome, nome) == 0) return colonna;
    // The exception carries the name that was not found.
    throw std::logic_error(nome);
}

} // namespace

// DialogoDocumento throws when there is no open document, so the body runs only with a usable
// buffer. m_buffer is taken from m_dialogo, and members are initialised in the order the class
// declares them, so m_dialogo has to be declared before m_buffer.
TRepVert::TRepVert(QObject *owner, const app::ReportContext &context)
    : ReportForm(owner), m_dialogo(printing::DialogoDocumento(context)), m_buffer(m_dialogo.Buffer())
{
    // The two data sources must be known before BuildBands, which hands them to the detail band
    // and to the header fields.
    const printing::SorgentiDocumento sorgenti = printing::PreparaLayoutDocumento(
        *this, m_dialogo, QStringList{QStringLiteral("Stampa Documento "), QStringLiteral("(A4 Verticale)")});
    m_righe = sorgenti.righe;
    m_testata = sorgenti.testata;
    QuickRep1.Page().SetA4(rep::Orientation::Portrait);
    // The bands use 190 units of width, which is the 210 of A4 less 10 on each side. The last
    // column, C.Iva, ends exactly there: 183 + 7.
    QuickRep1.Page().SetMargins(10, 15, 10, 15);
    BuildBands();
    // Must come after BuildBands, because it fetches by name the elements created there.
    FormCreate();
}

// --- Bands --------------------------------------------------------------------------------------

void TRepVert::BuildBands()
{
    // The order matters for the last two calls: the receipt is attached as a child of the page
    // footer, so the footer has to exist first.
    PaginaIntestazione();
    Colonne();
    Riga();
    PiedePagina();
    Ricevuta();
}

// The logo takes the left 50 units and the company's lines are right-aligned between 60 and 190.
// Everything is created empty here and FormCreate fills it.
void TRepVert::PaginaIntestazione()
{
    rep::Band &band = QuickRep1.AddBand(BandKind::PageHeader, kTestata);
    band.SetName(QStringLiteral("PageHeaderBand1"));
    band.Add<rep::Image>(QStringLiteral("Logo"), 0, 0, 50, kTestata);
    auto &nome = Testo(band, QStringLiteral("User_Logo"), 60, 0, 130, QString(), 12);
    nome.SetAlignment(rep::Align::Right);
    nome.GetFont().bold = true;
    // The rows run from 7 to 24.5 (7 + 3.5 * 5), inside the band's 28. Names count from 1, Riga1
    // to Riga6, so a seventh company line would find no label.
    for (int i = 0; i < 6; ++i)
        Testo(band, QStringLiteral("Riga%1").arg(i + 1), 60, 7 + 3.5 * i, 130)
            .SetAlignment(rep::Align::Right);
}

// The holder and payment stand on the left (0 to 95), the destination and tax codes on the right
// (97 to 190). Fixed texts come first, then a row of document details at 34, and the column titles
// close the band at 49.
void TRepVert::Colonne()
{
    rep::Band &band = QuickRep1.AddBand(BandKind::ColumnHeader, kColonne);
    band.SetName(QStringLiteral("TitleBand1"));
    Didascalia(band, QStringLiteral("CaptionIntestazione"), 0, 0, 95,
               QStringLiteral("Intestazione Documento"));
    Didascalia(band, QStringLiteral("CaptionDestinazione"), 97, 0, 93, QStringLiteral("Destinazione Merce"));
    // These names count from 0, unlike Riga1 to Riga6 in the page header. Intestatario() fills
    // them with the same index.
    for (int i = 0; i < 5; ++i) {
        Testo(band, QStringLiteral("Intestatario%1").arg(i), 0, 3.5 + kPasso * i, 95);
        Testo(band, QStringLiteral("Destinazione%1").arg(i), 97, 3.5 + kPasso * i, 93);
    }
    // The phone takes a sixth row at 21.5, below the destination's last row at 17.9 and above the
    // captions at 25.
    Testo(band, QStringLiteral("Recapito"), 97, 3.5 + kPasso * 5, 93);

    Didascalia(band, QStringLiteral("CaptionPagamento"), 0, 25, 95, QStringLiteral("Modalità di pagamento"));
    Testo(band, QStringLiteral("Pagamento"), 0, 28.5, 95);
    Didascalia(band, QStringLiteral("CaptionPartitaIva"), 97, 25, 45, QStringLiteral("Partita Iva"));
    Campo(band, QStringLiteral("PartitaIva"), 97, 28.5, 45, QStringLiteral("PartitaIva"), m_testata);
    Didascalia(band, QStringLiteral("CaptionCodiceFiscale"), 144, 25, 46, QStringLiteral("Codice Fiscale"));
    // A plain label and not a field of the header, because FormCreate fills it with the tax code
    // kept by the dialog.
    Testo(band, QStringLiteral("CodiceFiscale"), 144, 28.5, 46);

    printing::EstremiDocumento(band, 34, m_testata);
    Didascalia(band, QStringLiteral("CaptionIdNome"), 114, 34, 26, QStringLiteral("Codice Nominativo"));
    Campo(band, QStringLiteral("IdNome"), 114, 37.5, 26, QStringLiteral("IdNome"), m_testata);
    Didascalia(band, QStringLiteral("CaptionCausale"), 142, 34, 48, QStringLiteral("Causale del trasporto"));
    Campo(band, QStringLiteral("CausaleTrasporto"), 142, 37.5, 48, QStringLiteral("CausaleTrasporto"),
          m_testata);

    // The titles are drawn from the table that Riga() also uses for the values, so a change of
    // column in kTitoli moves both.
    printing::TitoliColonne(band, kTitoli, 49);
}

// Builds the row once; the same elements are reused for the rows of the document. Two places are
// shared: the unit price with the net price, and the amount with the free-goods mark.
// DetailBand1BeforePrint has to keep the two of a pair from showing together.
void TRepVert::Riga()
{
    rep::Band &band = QuickRep1.SetDetail(m_righe, kRiga);
    band.SetName(QStringLiteral("DetailBand1"));
    const double punti = 7;
    // A value under its column's title.
    const auto valore = [&](const char *titolo, const char *nome, const char *campo, bool numero,
                            double top = 0) -> rep::DataField & {
        // Position and width come from the title's column, so only the vertical offset is given by
        // the caller, and only for a second row.
        const printing::Colonna &c = Titolo(titolo);
        return Campo(band, QLatin1String(nome), c.left, top, c.width, QLatin1String(campo), nullptr, numero,
                     punti);
    };
    // A long code or description takes a smaller type rather than lose its end.
    valore("TitoloCodice", "Codice", "Interno", false).SetShrinkTo(printing::kPuntiMinimi);
    valore("TitoloDescrizione", "Descrizione", "Descrizione", false).SetShrinkTo(printing::kPuntiMinimi);
    // Sits at 3.4, partly outside the plain row height of 4. It prints whole only because the
    // handler raises the band to 7.2 when this text is not empty.
    valore("TitoloDescrizione", "Descrizione2", "Descrizione2", false, 3.4)
        .SetShrinkTo(printing::kPuntiMinimi);
    valore("TitoloColli", "Colli", "Colli", true);
    valore("TitoloConfezione", "Confezione", "Confezione", true).SetMask(QStringLiteral("####0.00"));
    valore("TitoloQuantita", "TotaleQuantita", "TotaleQuantita", true).SetMask(QStringLiteral("####0.00"));
    valore("TitoloUm", "Um", "Um", false);
    // The fields ending in IE are a starting choice. FormCreate points this one, the amount and
    // the contribution to the field with the suffix that suits the document.
    valore("TitoloPrezzo", "Unitario", "UnitarioIE", true);
    const printing::Colonna &prezzo = Titolo("TitoloPrezzo");
    // The expression is 0 only until FormCreate hands it to printing::PrezzoNetto with the suffix
    // and the rows table. It lies exactly over the unit price.
    auto &netto = band.Add<rep::Expression>(QStringLiteral("PrezzoNetto"), prezzo.left, 0, prezzo.width, 3.2,
                                            QStringLiteral("0"));
    netto.GetFont().size = punti;
    netto.SetAlignment(rep::Align::Right);
    valore("TitoloRaee", "Raee", "RaeeIE", true);
    valore("TitoloSc1", "Sc1", "Sc1", true).SetMask(QStringLiteral("##0.00"));
    valore("TitoloSc2", "Sc2", "Sc2", true).SetMask(QStringLiteral("##0.00"));
    valore("TitoloImporto", "Importo", "ImportoIE", true);
    const printing::Colonna &importo = Titolo("TitoloImporto");
    // Lies over the amount and is shown in its stead on rows given free of charge.
    auto &omaggio = Testo(band, QStringLiteral("Omaggio"), importo.left, 0, importo.width,
                          QStringLiteral("OMAGGIO"), punti);
    omaggio.SetAlignment(rep::Align::Right);
    valore("TitoloIva", "CIva", "CIva", false);
    // The lambda keeps a pointer to this layout, so the layout must stay alive as long as the
    // report can print.
    band.BeforePrint = [this](rep::PrintContext &context) { DetailBand1BeforePrint(context); };
}

// Positions are fixed, and totals, due dates and transport data keep their room on pages where
// they are hidden. The left half holds the VAT summary, references and notes, the right half
// totals, due dates, transport and signatures. PageFooterBand1BeforePrint decides what shows on
// each page.
void TRepVert::PiedePagina()
{
    rep::Band &band = QuickRep1.AddBand(BandKind::PageFooter, kPiede);
    band.SetName(QStringLiteral("PageFooterBand1"));
    Testo(band, QStringLiteral("Messaggio"), 0, 0, 118, QString(), 7);
    Testo(band, QStringLiteral("NotaPrezzi"), 120, 0, 70, QString(), 7).SetAlignment(rep::Align::Right);

    // Totals and discounts: ten cells of a row.
    printing::CelleTotali(band, 10, 190, 5, m_testata);

    printing::RiepilogoIva(band);

    Didascalia(band, QStringLiteral("CaptionImponibile"), 100, 14, 44, QStringLiteral("Totale Imponibile"));
    Campo(band, QStringLiteral("Imponibile"), 100, 17.5, 44, QStringLiteral("Imponibile"), m_testata, true);
    Didascalia(band, QStringLiteral("CaptionImposta"), 146, 14, 44, QStringLiteral("Totale Imposta"));
    Campo(band, QStringLiteral("Imposta"), 146, 17.5, 44, QStringLiteral("Imposta"), m_testata, true);
    Testo(band, QStringLiteral("IvaDifferita"), 146, 21.5, 44,
          QStringLiteral("(Iva ad esigibilità differita)"), 6);
    Didascalia(band, QStringLiteral("CaptionArrotondamento"), 100, 25, 44, QStringLiteral("Arrotondamenti"));
    Campo(band, QStringLiteral("Arrotondamento"), 100, 28.5, 44, QStringLiteral("Arrotondamento"), m_testata,
          true);
    Didascalia(band, QStringLiteral("CaptionTotale"), 146, 25, 44, QStringLiteral("Totale Documento"));
    Campo(band, QStringLiteral("Totale"), 146, 28.5, 44, QStringLiteral("Totale"), m_testata, true);
    // Occupies the very place of the document total. The footer handler shows this mark on pages
    // before the last and the total only on the last one, so they never overlap.
    Testo(band, QStringLiteral("Segue"), 146, 28.5, 44, QStringLiteral("** Segue **"))
        .SetAlignment(rep::Align::Right);
    Didascalia(band, QStringLiteral("CaptionControvalore"), 100, 32, 29, QStringLiteral("Controvalore in "));
    Campo(band, QStringLiteral("Controvalore"), 100, 35.5, 29, QStringLiteral("Controvalore"), m_testata,
          true);
    Didascalia(band, QStringLiteral("CaptionAcconti"), 130, 32, 29, QStringLiteral("Acconti"));
    Campo(band, QStringLiteral("SommaCrediti"), 130, 35.5, 29, QStringLiteral("SommaCrediti"), m_testata,
          true);
    Didascalia(band, QStringLiteral("CaptionDaPagare"), 161, 32, 29, QStringLiteral("Netto a pagare"));
    Campo(band, QStringLiteral("DaPagare"), 161, 35.5, 29, QStringLiteral("DaPagare"), m_testata, true);

    Didascalia(band, QStringLiteral("CaptionRiferimenti"), 0, 40, 95, QStringLiteral("Riferimenti"));
    // Ends at 85.5 (43.5 + 42), just above the notes caption at 86. A taller memo would run into
    // the notes.
    auto &riferimenti = band.Add<rep::Memo>(QStringLiteral("Riferimenti"), 0, 43.5, 95, 42);
    riferimenti.GetFont().size = 6;
    Didascalia(band, QStringLiteral("CaptionScadenze"), 100, 40, 90, QStringLiteral("Scadenze"));
    // The rows stand at 43.5, 47.1, 50.7 and 54.3; a fifth would start at 57.9 and collide with
    // the exemption text at 58. They start hidden, so a document with fewer due dates does not
    // print the sample texts.
    for (int k = 1; k <= 4; ++k) {
        const double top = 43.5 + kPasso * (k - 1);
        Testo(band, QStringLiteral("Scad%1").arg(k), 100, top, 25, QStringLiteral("Scadenza"))
            .SetVisible(false);
        auto &r = Testo(band, QStringLiteral("R%1").arg(k), 126, top, 25, QStringLiteral("0,00"));
        r.SetAlignment(rep::Align::Right);
        r.SetVisible(false);
    }
    // Ends at 66, one unit above the transport captions at 67.
    auto &esenzione = band.Add<rep::Memo>(QStringLiteral("TestoIva"), 100, 58, 90, 8);
    esenzione.GetFont().size = 6;

    // The appearance of goods (up to 30 characters) takes a smaller type rather than lose its end.
    Didascalia(band, QStringLiteral("CaptionTrasportoMezzo"), 100, 67, 21,
               QStringLiteral("Trasporto a cura"));
    Campo(band, QStringLiteral("TrasportoMezzo"), 100, 70.5, 21, QStringLiteral("TrasportoMezzo"), m_testata);
    Didascalia(band, QStringLiteral("CaptionAspetto"), 122, 67, 42,
               QStringLiteral("Aspetto esteriore dei beni"));
    Campo(band, QStringLiteral("Aspetto"), 122, 70.5, 42, QStringLiteral("Aspetto"), m_testata)
        .SetShrinkTo(printing::kPuntiMinimi);
    Didascalia(band, QStringLiteral("CaptionColli"), 165, 67, 10, QStringLiteral("Colli"));
    Campo(band, QStringLiteral("ColliTestata"), 165, 70.5, 10, QStringLiteral("Colli"), m_testata, true);
    Didascalia(band, QStringLiteral("CaptionPeso"), 176, 67, 14, QStringLiteral("Peso"));
    Campo(band, QStringLiteral("Peso"), 176, 70.5, 14, QStringLiteral("Peso"), m_testata, true);
    // The carrier's three rows end above the signature boxes.
    Didascalia(band, QStringLiteral("CaptionVettore"), 100, 74.5, 38, QStringLiteral("Vettore"));
    Testo(band, QStringLiteral("NomeVettore"), 100, 78, 38);
    Campo(band, QStringLiteral("IndirizzoVettore"), 100, 81.5, 38, QStringLiteral("IndirizzoVettore"),
          m_testata);
    Campo(band, QStringLiteral("CittaVettore"), 100, 85, 38, QStringLiteral("CittaVettore"), m_testata);
    Didascalia(band, QStringLiteral("CaptionInizioTrasporto"), 139, 74.5, 25.5,
               QStringLiteral("Data inizio trasporto"));
    Campo(band, QStringLiteral("InizioTrasporto"), 139, 78, 25.5, QStringLiteral("InizioTrasporto"),
          m_testata);
    Didascalia(band, QStringLiteral("CaptionOraTrasporto"), 166, 74.5, 24,
               QStringLiteral("Ora inizio trasporto"));
    Campo(band, QStringLiteral("OraTrasporto"), 166, 78, 24, QStringLiteral("OraTrasporto"), m_testata);

    Didascalia(band, QStringLiteral("CaptionNote"), 0, 86, 60, QStringLiteral("Annotazioni - Variazioni"));
    // Two rows down to the balance line.
    printing::Annotazioni(band, 0, 89.5, 60, 6, 7);
    Didascalia(band, QStringLiteral("CaptionDivisa"), 62, 86, 33, QStringLiteral("Divisa"));
    Testo(band, QStringLiteral("Divisa"), 62, 89.5, 33);
    // The signature captions stand inside their boxes, clear of the frame.
    Didascalia(band, QStringLiteral("CaptionFirmaConducente"), 101, 89.5, 43,
               QStringLiteral("Firma Conducente (1)"));
    // The frame ends at 95 (89 + 6) and the balance line starts at 95.5, so neither can grow
    // without moving the other.
    band.Add<rep::Shape>(QStringLiteral("BoxFirmaConducente"), 100, 89, 45, 6, rep::ShapeKind::Rectangle);
    Didascalia(band, QStringLiteral("CaptionFirmaAccettazione"), 147, 89.5, 42,
               QStringLiteral("Firma per Accettazione (1)"));
    band.Add<rep::Shape>(QStringLiteral("BoxFirmaAccettazione"), 146, 89, 44, 6, rep::ShapeKind::Rectangle);

    Testo(band, QStringLiteral("Saldo"), 0, 95.5, 130, QString(), 7);
    // Created for the whole range of documents; FormCreate shows it only when the dialog marks the
    // document as pro forma.
    auto &proForma = Testo(band, QStringLiteral("ProForma"), 135, 95.5, 55, QStringLiteral("Pro Forma"), 14);
    proForma.GetFont().color = Qt::gray;
    proForma.GetFont().bold = true;
    proForma.SetAlignment(rep::Align::Right);
    band.Add<rep::Shape>(QStringLiteral("MarchioCee"), 0, 100.5, 34, 4, rep::ShapeKind::Ellipse);
    Testo(band, QStringLiteral("Cee"), 2, 101, 30, QString(), 6).SetAlignment(rep::Align::Center);
    Testo(band, QStringLiteral("CeeNorma"), 36, 101, 60,
          QStringLiteral("Ai sensi D.L.531/92 Tipolog. II - III"), 6);
    Testo(band, QStringLiteral("Deposito"), 100, 101, 90, QStringLiteral("Deposito"), 6);
    auto &privacy = band.Add<rep::Memo>(QStringLiteral("Privacy"), 0, 105, 190, 6);
    privacy.GetFont().size = 5;
    band.BeforePrint = [this](rep::PrintContext &context) { PageFooterBand1BeforePrint(context); };
}

// The stub hangs from the page footer, so the footer must already be there: the result of GetBand
// is used without a test. Positions start again from 0 at the top of the child band.
void TRepVert::Ricevuta()
{
    rep::Band &band = QuickRep1.GetBand(BandKind::PageFooter)->AddChild(kRicevuta);
    band.SetName(QStringLiteral("ChildBand1"));
    // A dotted line of no height across the full width, separating the stub from the footer above.
    band.Add<rep::Shape>(QStringLiteral("Taglio"), 0, 0, 190, 0, rep::ShapeKind::HorizontalLine)
        .SetPen(0.2, Qt::black, Qt::DotLine);
    auto &testo = band.Add<rep::Memo>(
        QStringLiteral("TestoRicevuta"), 0, 1, 190, 6,
        QStringLiteral(
            " La presente firmata vale come attestazione del credito relativo alla fattura indicata - In "
            "caso di ritardato pagamento verranno addebitati gli interessi di mora al tasso bancario "
            "corrente"));
    testo.GetFont().size = 6;
    Didascalia(band, QStringLiteral("CaptionIntestazioneRicevuta"), 0, 8, 90,
               QStringLiteral("Intestazione Documento"));
    // Four rows, one fewer than the holder's block at the top of the page, ending with a row at
    // 22.3.
    for (int i = 0; i < 4; ++i)
        Testo(band, QStringLiteral("Ricevuta%1").arg(i), 0, 11.5 + kPasso * i, 90);
    Didascalia(band, QStringLiteral("CaptionTipoRicevuta"), 95, 8, 30, QStringLiteral("Tipo Documento"));
    Campo(band, QStringLiteral("TipoRicevuta"), 95, 11.5, 30, QStringLiteral("Tipo"), m_testata);
    Didascalia(band, QStringLiteral("CaptionDataRicevuta"), 126, 8, 20, QStringLiteral("Data"));
    Campo(band, QStringLiteral("DataRicevuta"), 126, 11.5, 20, QStringLiteral("Data"), m_testata);
    Didascalia(band, QStringLiteral("CaptionNumeroRicevuta"), 147, 8, 20, QStringLiteral("Numero"));
    // A label and not a field, because Intestatario() writes number and series joined together.
    Testo(band, QStringLiteral("NumeroRicevuta"), 147, 11.5, 20);
    Didascalia(band, QStringLiteral("CaptionTotaleRicevuta"), 168, 8, 22, QStringLiteral("Totale Documento"));
    Campo(band, QStringLiteral("TotaleRicevuta"), 168, 11.5, 22, QStringLiteral("Totale"), m_testata, true);
    Didascalia(band, QStringLiteral("CaptionFirmaRicevuta"), 96, 18.5, 93,
               QStringLiteral("Firma per Accettazione"));
    band.Add<rep::Shape>(QStringLiteral("BoxFirmaRicevuta"), 95, 18, 95, 10, rep::ShapeKind::Rectangle);
}

// --- Preparation --------------------------------------------------------------------------------

void TRepVert::FormCreate()
{
    // Sets up whatever stays the same for the whole document and stores the flags that the two
    // print handlers read later. What depends on the row or the page is left to those handlers.
    rep::Report &r = QuickRep1;
    db::Table &testata = *m_buffer.Table1;
    db::Table &righe = *m_buffer.Table2;
    // The header must stand on its record before the lambda below reads from it.
    testata.First();
    auto h = [&testata](const char *name) { return testata.FieldByName(QLatin1String(name)).AsString(); };

    // Zero means that no article has been printed yet. DetailBand1BeforePrint replaces it with
    // each positive article code.
    UltimoArticolo = 0;
    TrasportoNonDestinatario = h("TrasportoMezzo") != QLatin1String("Destinatario");
    // Starts equal to the line above and can only be lowered later, by the model's option to omit
    // the transport data.
    TrasportoFacoltativo = TrasportoNonDestinatario;
    r.Get<rep::Label>(QStringLiteral("Note")).SetText(h("Note"));
    // The notice names the company as the holder of the data; until the company's name is filled
    // in, the sentence that would end on nothing is left out.
    const QString titolare = app::Setting(QStringLiteral("User_Name")).trimmed();
    const QString dichiarazione = QStringLiteral("(1) Con questa firma, si dichiara altresì di conoscere i "
                                                 "diritti di cui all'art. 7 del D.LGS. 196/2003.");
    r.Get<rep::Memo>(QStringLiteral("Privacy"))
        .SetText(titolare.isEmpty()
                     ? dichiarazione
                     : kPrivacy + QLatin1Char(' ') + titolare + QStringLiteral(". ") + dichiarazione);

    // The flags below come from the model named in the header's Documento field, so two documents
    // of the same session can print differently.
    const printing::ModelloDocumento modello = printing::ModelloDocumento::Leggi(h("Documento"));
    StampaConteggi = modello.Si(QStringLiteral("StampaConteggi"));
    StampaPrezzi = modello.Si(QStringLiteral("StampaPrezzi"));
    InfoTransfer = modello.Si(QStringLiteral("Transfer"));
    // Decides on weight and on the date and time of transport. With "Destinatario" the value stays
    // false, whatever the model says. With another carrier it is true, unless the model sets
    // OmettiTrasporto.
    if (TrasportoNonDestinatario) TrasportoFacoltativo = !modello.Si(QStringLiteral("OmettiTrasporto"));
    SaldoSospesi = modello.Si(QStringLiteral("Sospesi"));

    const QString telefono = h("Telefono");
    auto &recapito = r.Get<rep::Label>(QStringLiteral("Recapito"));
    recapito.SetText(QStringLiteral("Recapito tel. ") + telefono);
    // Both conditions are needed: without the second, a holder with no phone would print the words
    // "Recapito tel." followed by nothing.
    recapito.SetVisible(modello.Si(QStringLiteral("Recapito")) && !telefono.isEmpty());
    const bool cee = modello.Si(QStringLiteral("Stampa_Cee"));
    r.Get<rep::Label>(QStringLiteral("Cee"))
        .SetText(QStringLiteral("I ") + app::Setting(QStringLiteral("USER_CEE")) + QStringLiteral(" CEE"));
    for (const char *name : {"MarchioCee", "Cee", "CeeNorma"})
        Mostra(r, QLatin1String(name), cee);
    Mostra(r, QStringLiteral("Deposito"), modello.Si(QStringLiteral("Stampa_Dep")));
    // The child is the receipt added by Ricevuta(), and it is dereferenced without a test, so that
    // call cannot be dropped from BuildBands even for models that never print the stub.
    rep::Band &ricevuta = *r.GetBand(BandKind::PageFooter)->Child();
    ricevuta.SetEnabled(modello.Si(QStringLiteral("Stampa_Ric")));
    // Switching the band off goes with a height of zero, so nothing of its 30 units is left to be
    // reserved under the footer.
    if (!ricevuta.Enabled()) ricevuta.SetHeight(0);

    // The balance uses the unit-price format the document form handed over.
    const QString formatoPrezzi = righe.FieldByName(QStringLiteral("UnitarioIE")).DisplayFormat();
    const QString saldo = SaldoSospesi ? printing::RigaSaldo(m_dialogo, testata, formatoPrezzi) : QString();
    r.Get<rep::Label>(QStringLiteral("Saldo")).SetText(saldo);
    Mostra(r, QStringLiteral("Saldo"), !saldo.isEmpty());

    // The dialog can only turn prices on for this holder; it never turns off what the model asks
    // for. Row amounts and totals follow StampaConteggi and are not touched.
    if (m_dialogo.StampaPrezziNominativo) StampaPrezzi = true;
    printing::DecimaliPrezzi(righe, modello);

    SoloTotaleQuantita = modello.Si(QStringLiteral("TotaliQuantita"));
    PrezziNetti = modello.Si(QStringLiteral("PrezziNetti"));
    DatiTrasporto = modello.Si(QStringLiteral("Coda"));
    StampaDestinazione = modello.Si(QStringLiteral("StampaTrasporto"));
    Righe = modello.Righe(21);

    // A rule under each row needs both conditions: the document uses the model named in the
    // ModelloOrd setting, and StampaRiga is on.
    if (app::Setting(QStringLiteral("ModelloOrd")) == h("Documento") &&
        app::SettingYes(QStringLiteral("StampaRiga"))) {
        rep::Frame riga;
        riga.bottom = true;
        r.Detail()->SetFrame(riga);
    }

    rep::Band &intestazione = *r.GetBand(BandKind::PageHeader);
    // Only the exact value N removes the header. An empty or different value leaves it in place.
    intestazione.SetEnabled(modello.Testo(QStringLiteral("TestaModello")) != QLatin1String("N"));
    printing::ImpostaLogo(r.Get<rep::Image>(QStringLiteral("Logo")), modello, intestazione.Height());
    printing::MarginiModello(r, modello);

    const printing::Deposito deposito = printing::DepositoRiferimento();
    const QStringList azienda = printing::RigheAziendaVerticale(deposito.luogoRitiro);
    // The list counts from 0 and the labels from 1, so the first company line goes into Riga1.
    // Labels beyond the end of the list keep their empty text.
    for (int i = 0; i < azienda.size(); ++i) {
        auto &riga = r.Get<rep::Label>(QStringLiteral("Riga%1").arg(i + 1));
        riga.SetText(azienda.at(i));
        printing::FontAzienda(riga);
    }
    auto &evidenza = r.Get<rep::Label>(QStringLiteral("User_Logo"));
    evidenza.SetText(app::Setting(QStringLiteral("User_Logo")));
    // Two points larger than the company's lines. It reads the size of Riga1, so it must follow
    // the loop that sets that font: with lines at 8 this becomes 10.
    evidenza.GetFont().size = r.Get<rep::Label>(QStringLiteral("Riga1")).GetFont().size + 2;
    evidenza.SetVisible(app::SettingYes(QStringLiteral("EvidenziaIntestazione")));
    // Without a location the label keeps the plain word it was built with.
    if (!deposito.ubicazione.isEmpty())
        r.Get<rep::Label>(QStringLiteral("Deposito"))
            .SetText(QStringLiteral("Deposito ") + deposito.ubicazione);

    // Needs the model as well as the header, because the model decides whether the destination is
    // printed.
    Intestatario(modello);

    r.Get<rep::Label>(QStringLiteral("CodiceFiscale")).SetText(m_dialogo.CodiceFiscaleDocumento);
    r.Get<rep::Label>(QStringLiteral("Divisa")).SetText(m_dialogo.DescrizioneDivisa);
    Mostra(r, QStringLiteral("IvaDifferita"), m_dialogo.IvaSospesa);
    Mostra(r, QStringLiteral("ProForma"), m_dialogo.ProForma);
    auto &esenzione = r.Get<rep::Memo>(QStringLiteral("TestoIva"));
    esenzione.SetText(printing::TestoEsenzione(m_dialogo, testata, *m_buffer.Table3, true));
    esenzione.SetVisible(m_dialogo.IvaSospesaVisibile);
    printing::PartitaIvaOCodiceFiscale(r, testata);
    r.Get<rep::Label>(QStringLiteral("NomeVettore")).SetText(m_dialogo.NomeVettore);
    r.Get<rep::Label>(QStringLiteral("Messaggio")).SetText(m_dialogo.MessaggioModello);

    printing::DidascaliaControvalore(r, testata);
    printing::DidascalieSpese(r, m_dialogo, QStringLiteral("CaptionSpesa"));
    // The suffix selects one family of price fields for unit price, amount and contribution alike.
    // It must be known before the SetField calls and before PrezzoNetto; using different suffixes
    // would print a unit price and an amount that do not match.
    m_suffisso = printing::SuffissoPrezzi(m_dialogo);
    r.Get<rep::Label>(QStringLiteral("NotaPrezzi")).SetText(printing::NotaPrezzi(m_dialogo));
    // Replaces the field Interno used while building with the code the model and the dialog call
    // for.
    r.Get<rep::DataField>(QStringLiteral("Codice")).SetField(printing::CampoCodice(modello, m_dialogo));

    r.Get<rep::DataField>(QStringLiteral("Unitario")).SetField(QStringLiteral("Unitario") + m_suffisso);
    r.Get<rep::DataField>(QStringLiteral("Importo")).SetField(QStringLiteral("Importo") + m_suffisso);
    r.Get<rep::DataField>(QStringLiteral("Raee")).SetField(QStringLiteral("Raee") + m_suffisso);
    // Title, value, caption and total are switched together. The other columns do not move, so the
    // room stays blank when the contribution is not managed.
    for (const char *name : {"Raee", "TitoloRaee", "Contributo", "CaptionContributo"})
        Mostra(r, QLatin1String(name), m_dialogo.GestioneRaee);
    // One mask, built from the Decimali setting, serves row amounts, totals and the receipt, so
    // the same figure never appears with different decimals. Percentages and weight keep two
    // decimals regardless.
    const QString mascheraImporti = app::DisplayMask(app::SettingInteger(QStringLiteral("Decimali")));
    for (const char *name : {"Importo", "Lordo", "ScMerce", "ScCassa", "Spesa1", "Spesa2", "Spesa3",
                             "Contributo", "Bonifico", "Imponibile", "Imposta", "Arrotondamento", "Totale",
                             "Controvalore", "SommaCrediti", "DaPagare", "TotaleRicevuta"})
        r.Get<rep::DataField>(QLatin1String(name)).SetMask(mascheraImporti);
    for (const char *name : {"ScTestata1", "ScTestata2"})
        r.Get<rep::DataField>(QLatin1String(name)).SetMask(QStringLiteral("##0.00"));
    r.Get<rep::DataField>(QStringLiteral("Peso")).SetMask(QStringLiteral("###0.00"));

    // Gives the placeholder expression its real content; it has to use the same suffix as the
    // fields above.
    printing::PrezzoNetto(r.Get<rep::Expression>(QStringLiteral("PrezzoNetto")), m_suffisso, righe);

    Mostra(r, QStringLiteral("CausaleTrasporto"), DatiTrasporto);
    Mostra(r, QStringLiteral("CaptionFirmaAccettazione"),
           modello.Testo(QStringLiteral("RichiamaDocumenti")) == QLatin1String("N"));
    Mostra(r, QStringLiteral("Serie"), m_dialogo.SerieVisibile);
    // When only the total quantity is wanted, the two package columns are given to their
    // neighbours. Titles are hidden here once, while the values are hidden row by row in
    // DetailBand1BeforePrint.
    if (SoloTotaleQuantita) {
        // The unit of measure takes the packages' place, the description the room left before it.
        Mostra(r, QStringLiteral("TitoloColli"), false);
        Mostra(r, QStringLiteral("TitoloConfezione"), false);
        const printing::Colonna &colli = Titolo("TitoloColli");
        const printing::Colonna &confezione = Titolo("TitoloConfezione");
        const printing::Colonna &descrizione = Titolo("TitoloDescrizione");
        // The description starts at 20 and now ends where Colli ended: 66 + 7 - 20 = 53 wide
        // instead of 45. Title and both descriptions change together to stay aligned.
        for (const char *name : {"TitoloDescrizione", "Descrizione", "Descrizione2"})
            r.Get(QLatin1String(name)).SetWidth(colli.left + colli.width - descrizione.left);
        // The unit moves from 105.5 to 74 and widens from 6 to 14, filling the place of Confezione
        // up to the quantity at 89. The top is kept, since title and value lie in different bands.
        for (const char *name : {"TitoloUm", "Um"}) {
            rep::Element &um = r.Get(QLatin1String(name));
            um.Move(confezione.left, um.Top());
            um.SetWidth(confezione.width);
        }
    }

    printing::ScriviSlotsIva(r, printing::SlotsIva(*m_buffer.Table3, true));
    const QVector<printing::SlotScadenza> scadenze = printing::SlotsScadenze(*m_buffer.Table4);
    printing::ScriviSlotsScadenze(r, scadenze);
    // The choice is also kept in m_scadenze, because the footer handler sets the visibility of
    // these rows again on each page.
    const bool stampaScadenze = m_scadenze = modello.Si(QStringLiteral("Scadenze"));
    // Touches only as many rows as there are due dates. With two of them, Scad1, R1, Scad2 and R2
    // follow the model and rows 3 and 4 stay hidden as built.
    for (int k = 0; k < scadenze.size(); ++k) {
        const QString n = QString::number(k + 1);
        Mostra(r, QStringLiteral("Scad") + n, stampaScadenze);
        Mostra(r, QStringLiteral("R") + n, stampaScadenze);
    }
    // The box serves two purposes: the linked documents listed in the dialog, or the supplier of
    // the goods when the model asks for Transfer. Either is enough to show it.
    const bool riferimenti = m_dialogo.CollegamentiVisibili || InfoTransfer;
    Mostra(r, QStringLiteral("Riferimenti"), riferimenti);
    Mostra(r, QStringLiteral("CaptionRiferimenti"), riferimenti);
}

// Fills the name blocks: holder, receipt, destination and payment. Where the header has its own
// free text for the holder or the payment, that text wins over the data from the dialog.
void TRepVert::Intestatario(const printing::ModelloDocumento &modello)
{
    rep::Report &r = QuickRep1;
    db::Table &testata = *m_buffer.Table1;
    auto h = [&testata](const char *name) { return testata.FieldByName(QLatin1String(name)).AsString(); };

    // A filled RagioneSociale replaces the whole block and is split at its line breaks.
    const QString ragioneSociale = h("RagioneSociale");
    const QStringList intestatario = ragioneSociale.isEmpty()
                                         ? printing::RigheIntestatario(m_dialogo, testata)
                                         : ragioneSociale.split(QLatin1Char('\n'));
    // value(i) gives an empty string past the end of the list, so a block of three lines simply
    // leaves the last two rows blank. Lines after the fifth are not printed.
    for (int i = 0; i < 5; ++i)
        r.Get<rep::Label>(QStringLiteral("Intestatario%1").arg(i)).SetText(intestatario.value(i).trimmed());
    // The receipt stub always names the holder, never the free-text block.
    const QStringList ricevuta = printing::RigheIntestatario(m_dialogo, testata);
    for (int i = 0; i < 4; ++i)
        r.Get<rep::Label>(QStringLiteral("Ricevuta%1").arg(i)).SetText(ricevuta.value(i));
    // Number and series are joined with no separator: 12 and A give 12A.
    r.Get<rep::Label>(QStringLiteral("NumeroRicevuta")).SetText(h("Numero") + h("Serie"));

    // Either flag of the model is enough to show the destination.
    const bool destinazione =
        modello.Si(QStringLiteral("Coda")) || modello.Si(QStringLiteral("StampaTrasporto"));
    // Three lines for five rows; the last two stay empty. Postcode, town and province are joined
    // by blanks, and the trimming below reduces a destination with none of them to an empty row
    // instead of two blanks.
    const QStringList merce = {h("DestinazioneMerce"), h("DestinazioneIndirizzo"),
                               h("DestinazioneCap") + QLatin1Char(' ') + h("DestinazioneCitta") +
                                   QLatin1Char(' ') + h("DestinazioneProv")};
    for (int i = 0; i < 5; ++i) {
        auto &riga = r.Get<rep::Label>(QStringLiteral("Destinazione%1").arg(i));
        riga.SetText(merce.value(i).trimmed());
        riga.SetVisible(destinazione);
    }
    // Payment instructions written on the document take precedence over the description of the
    // payment terms.
    const QString indicazioni = h("Indicazioni");
    r.Get<rep::Label>(QStringLiteral("Pagamento"))
        .SetText(indicazioni.isEmpty() ? m_dialogo.DescrizionePagamento : indicazioni);
}

// --- While printing ---------------------------------------------------------------------------------

void TRepVert::DetailBand1BeforePrint(rep::PrintContext &context)
{
    // Runs before each row with the rows table on the current record. Visibility stays as last
    // set, so each element handled here gets a value either way; setting it only in one case would
    // carry the state of one row into the next.
    rep::Report &r = QuickRep1;
    const db::Table &riga = *m_buffer.Table2;
    auto f = [&riga](const char *name) { return riga.FieldByName(QLatin1String(name)).AsFloat(); };
    // A row without quantity counts as a text row: packages, quantity, unit and VAT code disappear
    // and the descriptions remain.
    const bool quantita = f("TotaleQuantita") != 0;
    const bool confezione = f("Confezione") != 0;
    // Tests UnitarioIE even when another suffix is printed, so whether the row has a price does
    // not depend on the price family chosen.
    const bool prezzo = f("UnitarioIE") != 0;
    const bool omaggio = riga.FieldByName(QStringLiteral("FlagOmaggio")).AsString() == QLatin1String("S");

    // Follows the total quantity and not its own value, whereas Confezione below is hidden by its
    // own zero.
    Mostra(r, QStringLiteral("Colli"), quantita && !SoloTotaleQuantita);
    Mostra(r, QStringLiteral("Confezione"), confezione && !SoloTotaleQuantita);
    Mostra(r, QStringLiteral("TotaleQuantita"), quantita);
    Mostra(r, QStringLiteral("Um"), quantita);
    // Unit price and net price exclude each other through PrezziNetti. With net prices on, the
    // discounts are hidden too, because they are meant to be read beside the undiscounted price.
    // Discounts also need StampaConteggi, so a model with prices but no calculations prints the
    // bare unit price.
    Mostra(r, QStringLiteral("Unitario"), prezzo && StampaPrezzi && !PrezziNetti);
    Mostra(r, QStringLiteral("PrezzoNetto"), prezzo && StampaPrezzi && PrezziNetti);
    Mostra(r, QStringLiteral("Sc1"), prezzo && StampaPrezzi && StampaConteggi && !PrezziNetti);
    Mostra(r, QStringLiteral("Sc2"), prezzo && StampaPrezzi && StampaConteggi && !PrezziNetti);
    // The free-goods mark takes the amount's place.
    Mostra(r, QStringLiteral("Importo"), prezzo && StampaConteggi && !omaggio);
    // Depends on the flag alone: a free row shows the mark even when it has no price or when
    // amounts are switched off.
    Mostra(r, QStringLiteral("Omaggio"), omaggio);
    Mostra(r, QStringLiteral("CIva"), quantita);

    const bool seconda = !riga.FieldByName(QStringLiteral("Descrizione2")).AsString().isEmpty();
    // Set for each row in both directions. A row with a second description takes 7.2, and the next
    // plain one must return to 4.
    context.band->SetHeight(seconda ? kDueRighe : kRiga);
    Mostra(r, QStringLiteral("Descrizione2"), seconda);
    const int articolo = riga.FieldByName(QStringLiteral("CodiceArticolo")).AsInteger();
    // Text rows have no positive code and leave the previous one in place, so the footer still
    // finds the last real article when a page ends on a note.
    if (articolo > 0) UltimoArticolo = articolo;
}

void TRepVert::PageFooterBand1BeforePrint(rep::PrintContext &context)
{
    // Runs before each page footer. Most of it turns on whether the data has ended: earlier pages
    // show the continuation mark, and the last one shows the notes, the totals and the transport
    // data.
    rep::Report &r = QuickRep1;
    const bool last = context.endOfData;
    // Totals need both the last page and a model that prints calculations. With the calculations
    // off, the last page shows neither total nor continuation mark.
    const bool conteggi = last && StampaConteggi;

    auto &note = r.Get<rep::Label>(QStringLiteral("Note"));
    // Reads the dialog's edit box each time, so what is typed there replaces the header's notes
    // set by FormCreate.
    note.SetText(m_dialogo.Edit2->text());
    note.SetVisible(last);
    Mostra(r, QStringLiteral("Segue"), !last);
    for (const char *name : {"Lordo", "ScTestata1", "ScTestata2", "ScMerce", "ScCassa", "Imponibile",
                             "Imposta", "Totale", "SommaCrediti", "DaPagare", "Arrotondamento", "Bonifico"})
        Mostra(r, QLatin1String(name), conteggi);
    // Labels count from 1 and the dialog's expenses from 0: Spesa1 asks for expense 0. An expense
    // that is not to be printed stays hidden even on the last page.
    for (int i = 0; i < 3; ++i)
        Mostra(r, QStringLiteral("Spesa%1").arg(i + 1), conteggi && printing::SpesaStampata(m_dialogo, i));
    // Due dates print only when the model asks for them ("Scadenze documento").
    printing::MostraSlotsPiede(r, conteggi, m_scadenze);
    for (const char *name :
         {"TrasportoMezzo", "Aspetto", "ColliTestata", "NomeVettore", "IndirizzoVettore", "CittaVettore"})
        Mostra(r, QLatin1String(name), last && DatiTrasporto);
    // Stricter than the group above: weight, date and time also need TrasportoFacoltativo, which
    // is false when the recipient carries the goods.
    for (const char *name : {"Peso", "InizioTrasporto", "OraTrasporto"})
        Mostra(r, QLatin1String(name), last && DatiTrasporto && TrasportoFacoltativo);
    // Also needs the PrezzoDivisa2 preference, read at each footer from the current record of the
    // preferences table.
    Mostra(r, QStringLiteral("Controvalore"),
           conteggi && Dati->Preferiti->FieldByName(QStringLiteral("PrezzoDivisa2")).AsBoolean());

    // The whole list is gathered again for each page, and FinestraRiferimenti picks the lines to
    // show from the page number.
    auto &riferimenti = r.Get<rep::Memo>(QStringLiteral("Riferimenti"));
    QStringList righe;
    for (int i = 0; i < m_dialogo.ListBox2->count(); ++i)
        righe << m_dialogo.ListBox2->item(i)->text();
    riferimenti.SetLines(printing::FinestraRiferimenti(righe, context.pageNumber));
    // With Transfer, the box names the supplier of the last article printed so far. This comes
    // after the references are set, so they remain whenever no supplier is found; the caption
    // changes in both cases.
    if (InfoTransfer) {
        r.Get<rep::Label>(QStringLiteral("CaptionRiferimenti"))
            .SetText(QStringLiteral("Merci consegnate per ordine e conto della ditta:"));
        // The article code is bound as a parameter. Before any article has been printed it is 0.
        QSqlQuery query = Dati->Database2->Run(
            QStringLiteral(
                "SELECT f.cod_cli, f.nominativo, f.aggiuntiva, f.indirizzo, f.cap, f.citta, f.prov "
                "FROM listfor l, fornitori f WHERE l.cod_art = ? AND l.cod_for = f.cod_cli"),
            {UltimoArticolo});
        // Only the first row of the result is used, and a supplier code of zero counts as none.
        if (db::Avanti(query) && query.value(0).toInt() > 0) {
            // Builds three or four lines: name, the additional name only if filled, address, and
            // postcode with town and province. Leaving out the empty one avoids a blank line in
            // the middle.
            QStringList fornitore{query.value(1).toString()};
            if (!query.value(2).toString().isEmpty()) fornitore << query.value(2).toString();
            fornitore << query.value(3).toString()
                      << query.value(4).toString() + QLatin1Char(' ') + query.value(5).toString() +
                             QLatin1Char(' ') + query.value(6).toString();
            riferimenti.SetLines(fornitore);
        }
    }
}

// --- Openers --------------------------------------------------------------------------------------

namespace printing {

// Gives the dialog behind the context, or throws when there is nothing to print. The layout's
// constructor and the opener both go through here, so neither has to test the buffer or its first
// two tables again. The reference points to the caller's object and is valid only while that
// dialog lives.
TQRDialog &DialogoDocumento(const app::ReportContext &context)
{
    auto *dialogo = qobject_cast<TQRDialog *>(context.owner);
    // The order of the tests matters: qobject_cast gives null for a missing owner or one of
    // another class, and Buffer() is asked for only after HasBuffer() has said yes.
    if (dialogo == nullptr || !dialogo->HasBuffer() || !dialogo->Buffer().Table1->Active() ||
        !dialogo->Buffer().Table2->Active())
        throw rep::Error(QStringLiteral("Nessun documento da stampare."));
    return *dialogo;
}

app::ReportJob ReportVerticale(const app::ReportContext &context)
{
    // The constructor makes the same check of the dialog, so without an open document the error is
    // thrown here and no job is returned. RepVert is passed along to CreaReport as the global
    // pointer for this layout.
    TRepVert *layout = CreaReport<TRepVert>(context, &RepVert);
    TQRDialog &dialogo = DialogoDocumento(context);
    // The job joins the finished layout with the header table and the holder known to the dialog.
    return JobDocumento(*layout, *dialogo.Buffer().Table1, dialogo.IntestatarioDocumento);
}

} // namespace printing
