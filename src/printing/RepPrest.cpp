/*
 * Lays out and fills a one-amount service invoice on A4 portrait, with a single description and
 * amount in the detail band. ReportPrestazione creates the layout, whose constructor first places
 * every control and then fills it from the dialog and the print buffer, so the returned job is
 * ready to print. Values taken straight from the document record are data fields bound to Table1,
 * while looked-up or computed values are plain labels written once at creation. The two steps meet
 * only through control names, many of them composed from a prefix and a number, so a renamed
 * control has to change in both.
 */
#include "printing/RepPrest.h"

#include "app/Dati.h"
#include "app/Settings.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Report.h"
#include "printing/Intestazione.h"
#include "printing/Openers.h"
#include "printing/PrintBuffer.h"
#include "printing/RDialog.h"
#include "printing/RepVert.h"
#include "printing/RepVertDati.h"

// A QPointer becomes null by itself when the layout is destroyed, so it never dangles.
QPointer<TRepPrest> RepPrest;

using printing::Campo;
using printing::Didascalia;
using printing::Mostra;
using printing::Testo;
using rep::BandKind;

namespace {

// Band heights in millimetres. With the constructor's margins an A4 page has 297 - 30 = 267 mm of
// height, and the three bands together take 28 + 50 + 95 = 173 of it, which leaves 94 for the
// detail on a page that carries them all.
constexpr double kTestata = 28;
constexpr double kTitolo = 50;
constexpr double kPiede = 95;

} // namespace

// m_buffer is obtained through m_dialogo, so the class must declare m_dialogo first: members are
// initialised in declaration order, not in the order written here.
TRepPrest::TRepPrest(QObject *owner, const app::ReportContext &context)
    : ReportForm(owner), m_dialogo(printing::DialogoDocumento(context)), m_buffer(m_dialogo.Buffer())
{
    // The form takes ownership through Adopt and m_testata is only a borrowed pointer. It must be
    // set before BuildBands, which hands it to the bound fields and to the detail band.
    m_testata =
        static_cast<rep::DatasetSource *>(Adopt(std::make_unique<rep::DatasetSource>(*m_buffer.Table1)));
    QuickRep1.SetTitle(QStringLiteral("Stampa Documento"));
    QuickRep1.Description() = QStringList{QStringLiteral("Stampa"), QStringLiteral("Fattura Prestazione")};
    QuickRep1.Page().SetA4(rep::Orientation::Portrait);
    QuickRep1.Page().SetMargins(10, 15, 10, 15);
    // BuildBands must run first, because FormCreate fetches the controls by name.
    BuildBands();
    FormCreate();
}

// Positions are relative to the band and in millimetres, across a body 190 wide (210 less two
// margins of 10). Controls made with Campo name a column of the record; those made with Testo
// mostly stay empty until FormCreate writes them.
void TRepPrest::BuildBands()
{
    rep::Band &testa = QuickRep1.AddBand(BandKind::PageHeader, kTestata);
    testa.SetName(QStringLiteral("PageHeaderBand1"));

    rep::Band &titolo = QuickRep1.AddBand(BandKind::Title, kTitolo);
    titolo.SetName(QStringLiteral("TitleBand1"));
    // Four address lines, 3.6 mm apart, at 0, 3.6, 7.2 and 10.8. The names are numbered from 0,
    // unlike the other numbered controls here, which start from 1.
    for (int i = 0; i < 4; ++i)
        Testo(titolo, QStringLiteral("Intestatario%1").arg(i), 100, 3.6 * i, 90);
    // One row of boxes, each with its caption at 18 and its value at 21.5. The name also forms the
    // caption's name, for instance "Data" and "CaptionData".
    const struct {
        const char *nome, *didascalia, *campo;
        double left, width;
    } caselle[] = {{"IdNome", "Codice Nominativo", "IdNome", 0, 28},
                   {"Affidamento", "Vs. Affidamento", "Affidamento", 29, 40},
                   {"Preventivo", "Ns. Preventivo", "Preventivo", 70, 40},
                   {"Tipo", "Tipo Documento", "Tipo", 111, 30},
                   {"Data", "Data", "Data", 142, 18},
                   {"Numero", "Numero", "Numero", 161, 12}};
    for (const auto &c : caselle) {
        Didascalia(titolo, QStringLiteral("Caption") + QLatin1String(c.nome), c.left, 18, c.width,
                   QString::fromUtf8(c.didascalia));
        Campo(titolo, QLatin1String(c.nome), c.left, 21.5, c.width, QLatin1String(c.campo), m_testata);
    }
    // Starts at 173, exactly where the Numero box ends (161 + 12), so the series follows the
    // number under the same caption.
    Campo(titolo, QStringLiteral("Serie"), 173, 21.5, 7, QStringLiteral("Serie"), m_testata);
    Didascalia(titolo, QStringLiteral("CaptionPagina"), 181, 18, 9, QStringLiteral("Pag."));
    titolo.Add<rep::SystemData>(QStringLiteral("Pagina"), 181, 21.5, 9, 3.6, rep::SystemKind::PageNumber)
        .GetFont()
        .size = 8;
    Didascalia(titolo, QStringLiteral("CaptionPagamento"), 0, 28, 110,
               QStringLiteral("Modalità di pagamento"));
    Testo(titolo, QStringLiteral("Pagamento"), 0, 31.5, 110);
    Didascalia(titolo, QStringLiteral("CaptionPartitaIva"), 111, 28, 40, QStringLiteral("Partita Iva"));
    Campo(titolo, QStringLiteral("PartitaIva"), 111, 31.5, 40, QStringLiteral("PartitaIva"), m_testata);
    Didascalia(titolo, QStringLiteral("CaptionAgente"), 152, 28, 38, QStringLiteral("Agente"));
    Testo(titolo, QStringLiteral("Agente"), 152, 31.5, 38);
    Didascalia(titolo, QStringLiteral("TitoloDescrizione"), 0, 45, 150, QStringLiteral("Descrizione "));
    Didascalia(titolo, QStringLiteral("TitoloImporto"), 151, 45, 28, QStringLiteral("Importo Totale"));
    Didascalia(titolo, QStringLiteral("TitoloIva"), 180, 45, 10, QStringLiteral("C.Iva"));

    // The detail runs over the same source as the header fields, so the band prints once for each
    // record of Table1.
    rep::Band &dettaglio = QuickRep1.SetDetail(m_testata, 5);
    dettaglio.SetName(QStringLiteral("DetailBand1"));
    auto &memo = Campo(dettaglio, QStringLiteral("Memo"), 0, 0, 150, QStringLiteral("Memo"), nullptr);
    // A long description wraps within its 150 mm and stretches downwards instead of being cut at
    // one line.
    memo.SetWordWrap(true);
    memo.SetAutoStretch(true);
    Campo(dettaglio, QStringLiteral("ImponibilePrestazione"), 151, 0, 28,
          QStringLiteral("ImponibilePrestazione"), nullptr, true);
    // A label rather than a field, because the code printed here is not in the record: FormCreate
    // looks it up.
    Testo(dettaglio, QStringLiteral("IvaPrestazione"), 180, 0, 10);

    rep::Band &piede = QuickRep1.AddBand(BandKind::PageFooter, kPiede);
    piede.SetName(QStringLiteral("PageFooterBand1"));
    const struct {
        const char *nome, *didascalia, *campo;
        double left, top, width;
    } totali[] = {{"Lordo", "Totale", "Lordo", 0, 0, 28},
                  {"Sc1", "% Canale", "Sc1", 29, 0, 14},
                  {"ScMerce", "Valore Sconto", "ScMerce", 44, 0, 25},
                  {"Sc2", "% Cassa", "Sc2", 70, 0, 14},
                  {"ScCassa", "Valore Sconto", "ScCassa", 85, 0, 25},
                  {"Imponibile", "Totale Imponibile", "Imponibile", 111, 30, 38},
                  {"Imposta", "Totale Imposta", "Imposta", 150, 30, 40},
                  {"Totale", "Totale Documento", "Totale", 150, 40, 40},
                  {"SommaCrediti", "Acconti", "SommaCrediti", 150, 50, 40},
                  {"DaPagare", "Netto a pagare", "DaPagare", 150, 60, 40},
                  {"RiferimentoBolle", "Riferimenti", "RiferimentoBolle", 0, 30, 110},
                  {"NumeroServizio", "Numero Servizio", "NumeroServizio", 0, 40, 40},
                  {"Completamento", "Data Completamento", "Completamento", 41, 40, 40},
                  {"Note", "Annotazioni - Variazioni", "Note", 0, 70, 149}};
    for (const auto &t : totali) {
        Didascalia(piede, QStringLiteral("Caption") + QLatin1String(t.nome), t.left, t.top, t.width,
                   QString::fromUtf8(t.didascalia));
        // The last argument is true only for the amounts at the lower right: Imponibile, Imposta,
        // Totale, SommaCrediti and DaPagare. Lordo fails the test on top (0) and Note on left (0).
        // A box added to the table gets the flag from its position alone.
        Campo(piede, QLatin1String(t.nome), t.left, t.top + 3.5, t.width, QLatin1String(t.campo), m_testata,
              t.top > 0 && t.left >= 111);
    }
    QuickRep1.Get<rep::DataField>(QStringLiteral("Totale")).GetFont().bold = true;
    for (int i = 1; i <= 3; ++i) {
        // These captions start empty because their wording varies; FormCreate passes the "VSpe"
        // prefix to DidascalieSpese for them.
        Didascalia(piede, QStringLiteral("VSpe%1").arg(i), 111 + 27 * (i - 1), 0, 26, QString());
        Campo(piede, QStringLiteral("Spesa%1").arg(i), 111 + 27 * (i - 1), 3.5, 26,
              QStringLiteral("Spesa%1").arg(i), m_testata, true);
    }
    Didascalia(piede, QStringLiteral("CaptionCIva"), 0, 9, 12, QStringLiteral("C.Iva"));
    Didascalia(piede, QStringLiteral("CaptionImponibileIva"), 13, 9, 25, QStringLiteral("Imponibile"));
    Didascalia(piede, QStringLiteral("CaptionAliquota"), 39, 9, 45, QStringLiteral("Aliquota Iva"));
    Didascalia(piede, QStringLiteral("CaptionImpostaIva"), 85, 9, 25, QStringLiteral("Imposta"));
    // Five VAT rows, from 12.5 down to 26.1. A sixth would start at 29.5 and run into the boxes at
    // 30, so the count is bound to the space as well as to the matching loop in FormCreate.
    for (int k = 1; k <= 5; ++k) {
        const double top = 12.5 + 3.4 * (k - 1);
        Testo(piede, QStringLiteral("Ci%1").arg(k), 0, top, 12);
        Testo(piede, QStringLiteral("Im%1").arg(k), 13, top, 25).SetAlignment(rep::Align::Right);
        Testo(piede, QStringLiteral("Al%1").arg(k), 39, top, 45);
        Testo(piede, QStringLiteral("Iv%1").arg(k), 85, top, 25).SetAlignment(rep::Align::Right);
    }
    Didascalia(piede, QStringLiteral("CaptionDivisa"), 82, 40, 28, QStringLiteral("Divisa"));
    Testo(piede, QStringLiteral("Divisa"), 82, 43.5, 28);
    Didascalia(piede, QStringLiteral("CaptionControvalore"), 111, 40, 38, QStringLiteral("Controvalore in "));
    Campo(piede, QStringLiteral("Controvalore"), 111, 43.5, 38, QStringLiteral("Controvalore"), m_testata,
          true);
    Didascalia(piede, QStringLiteral("CaptionScadenze"), 0, 48, 110, QStringLiteral("Scadenze"));
    // Two pairs to a row, the box's 110 mm across: a date and an amount of five whole digits keep
    // a blank between them and before the next date.
    for (int k = 1; k <= 4; ++k) {
        // Slots fill row by row: 1 at (0, 51.5), 2 at (55, 51.5), 3 at (0, 55.1), 4 at (55, 55.1).
        // Each amount ends 40 mm into its 55 mm half.
        const double left = 55 * ((k - 1) % 2), top = 51.5 + 3.6 * ((k - 1) / 2);
        Testo(piede, QStringLiteral("Scad%1").arg(k), left, top, 17);
        Testo(piede, QStringLiteral("R%1").arg(k), left + 18, top, 22).SetAlignment(rep::Align::Right);
    }
    Testo(piede, QStringLiteral("IvaDifferita"), 111, 70, 38,
          QStringLiteral("(Iva ad esigibilità differita)"), 7);
    Testo(piede, QStringLiteral("Messaggio"), 0, 80, 190, QString(), 7);
    auto &esenzione = piede.Add<rep::Memo>(QStringLiteral("TestoIva"), 0, 85, 190, 6);
    esenzione.GetFont().size = 7;
}

// Runs once, from the constructor, and copies the dialog's values as they are at that moment; a
// later change in the dialog does not reach the labels set here.
void TRepPrest::FormCreate()
{
    rep::Report &r = QuickRep1;
    db::Dataset &testata = *m_buffer.Table1;
    // The reads below take the current record, so the table has to stand on the document before
    // the first of them.
    testata.First();
    auto h = [&testata](const char *name) { return testata.FieldByName(QLatin1String(name)).AsString(); };
    const printing::ModelloDocumento modello = printing::ModelloDocumento::Leggi(h("Documento"));

    // Company heading; a model for pre-printed paper leaves it out.
    rep::Band &testa = *r.GetBand(BandKind::PageHeader);
    // BodyWidth is read before MarginiModello is applied, so the heading receives the width given
    // by the constructor's margins.
    printing::IntestazioneDocumento(testa, modello, r.Page().BodyWidth(), false);
    // Only the exact value "N" switches the heading off; any other value, an empty one included,
    // keeps it.
    testa.SetEnabled(modello.Testo(QStringLiteral("TestaModello")) != QLatin1String("N"));
    printing::MarginiModello(r, modello);

    const QStringList intestatario = printing::RigheIntestatario(m_dialogo, testata);
    // RigheIntestatario has to return at least four entries, blank ones included, since at() does
    // not accept an index past the end.
    for (int i = 0; i < 4; ++i)
        r.Get<rep::Label>(QStringLiteral("Intestatario%1").arg(i)).SetText(intestatario.at(i));
    r.Get<rep::Label>(QStringLiteral("Pagamento")).SetText(m_dialogo.DescrizionePagamento);
    Mostra(r, QStringLiteral("Pagamento"), m_dialogo.IvaSospesaVisibile);
    r.Get<rep::Label>(QStringLiteral("Agente")).SetText(m_dialogo.NomeAgente);
    r.Get<rep::Label>(QStringLiteral("Divisa")).SetText(m_dialogo.DescrizioneDivisa);
    r.Get<rep::Label>(QStringLiteral("Messaggio")).SetText(m_dialogo.MessaggioModello);
    Mostra(r, QStringLiteral("IvaDifferita"), m_dialogo.IvaSospesa);
    Mostra(r, QStringLiteral("Serie"), m_dialogo.SerieVisibile);
    printing::DidascalieSpese(r, m_dialogo, QStringLiteral("VSpe"));

    printing::PartitaIvaOCodiceFiscale(r, testata);

    auto &esenzione = r.Get<rep::Memo>(QStringLiteral("TestoIva"));
    esenzione.SetText(printing::TestoEsenzione(m_dialogo, testata, *m_buffer.Table3, false));
    esenzione.SetVisible(m_dialogo.IvaSospesaVisibile);

    // The call does double duty: it is given the report to work on, and its result decides whether
    // the amount is shown.
    Mostra(r, QStringLiteral("Controvalore"), printing::DidascaliaControvalore(r, testata));

    // The record holds the numeric COD_IVA, while the invoice shows the matching ID_IVA. A null
    // result turns into an empty string, so the cell then stays blank.
    const QVariant idIva = Dati->Database2->SelectValue(
        QStringLiteral("SELECT ID_IVA FROM IVA WHERE COD_IVA = ?"),
        {testata.FieldByName(QStringLiteral("AliquotaPrestazione")).AsInteger()});
    r.Get<rep::Label>(QStringLiteral("IvaPrestazione")).SetText(idIva.toString());

    const QVector<printing::SlotIva> iva = printing::SlotsIva(*m_buffer.Table3, false);
    for (int k = 1; k <= 5; ++k) {
        const QString n = QString::number(k);
        // Rows past the end of the list take a default slot, which keeps at() within range, and
        // are hidden. With two slots, rows 1 and 2 are filled and 3 to 5 disappear; the loop
        // prints five at most.
        const bool pieno = k <= iva.size();
        const printing::SlotIva slot = pieno ? iva.at(k - 1) : printing::SlotIva{};
        r.Get<rep::Label>(QStringLiteral("Ci") + n).SetText(slot.codice);
        r.Get<rep::Label>(QStringLiteral("Im") + n).SetText(slot.imponibile);
        r.Get<rep::Label>(QStringLiteral("Al") + n).SetText(slot.descrizione);
        r.Get<rep::Label>(QStringLiteral("Iv") + n).SetText(slot.imposta);
        for (const char *nome : {"Ci", "Im", "Al", "Iv"})
            Mostra(r, QLatin1String(nome) + n, pieno);
    }
    const QVector<printing::SlotScadenza> scadenze = printing::SlotsScadenze(*m_buffer.Table4);
    // Unused due-date slots are cleared rather than hidden: with three due dates, Scad4 and R4 get
    // an empty text. At most four are printed.
    for (int k = 1; k <= 4; ++k) {
        const QString n = QString::number(k);
        const bool pieno = k <= scadenze.size();
        r.Get<rep::Label>(QStringLiteral("Scad") + n).SetText(pieno ? scadenze.at(k - 1).data : QString());
        r.Get<rep::Label>(QStringLiteral("R") + n).SetText(pieno ? scadenze.at(k - 1).importo : QString());
    }
    const QString importi = QStringLiteral("###,###,##0.00");
    // Each name listed must belong to a control created with Campo, since the mask is set on a
    // DataField; the labels receive text that is already formatted.
    for (const char *nome :
         {"ImponibilePrestazione", "Lordo", "ScMerce", "ScCassa", "Spesa1", "Spesa2", "Spesa3", "Imponibile",
          "Imposta", "Totale", "Controvalore", "SommaCrediti", "DaPagare"})
        r.Get<rep::DataField>(QLatin1String(nome)).SetMask(importi);
    for (const char *nome : {"Sc1", "Sc2"})
        r.Get<rep::DataField>(QLatin1String(nome)).SetMask(QStringLiteral("##0.00"));
}

namespace printing {

// The dialog fetched here comes from the same context the layout was built with, so the job's
// table and addressee belong to the document just laid out.
app::ReportJob ReportPrestazione(const app::ReportContext &context)
{
    TRepPrest *layout = CreaReport<TRepPrest>(context, &RepPrest);
    TQRDialog &dialogo = DialogoDocumento(context);
    return JobDocumento(*layout, *dialogo.Buffer().Table1, dialogo.IntestatarioDocumento);
}

} // namespace printing
