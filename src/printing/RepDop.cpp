/*
 * Prints a document twice on one A4 page: the receipt as ordinary bands and an internal copy as a
 * tall page footer of fixed cells. The constructor takes the line and heading sources from
 * PreparaLayoutDocumento, builds the bands, then lets FormCreate fill and mask the elements it
 * looks up by name, so that order has to hold. During printing DetailBand1BeforePrint also writes
 * the first RigheCopia lines into the copy's cells, which works because the footer comes after
 * them. Both halves share the layout helpers, told apart by a "Copia" prefix on element names.
 */
#include "printing/RepDop.h"

#include "app/Calcoli.h"
#include "app/Dati.h"
#include "app/Settings.h"
#include "platform/core/Mask.h"
#include "platform/db/Dataset.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Report.h"
#include "printing/Intestazione.h"
#include "printing/Openers.h"
#include "printing/PrintBuffer.h"
#include "printing/RDialog.h"
#include "printing/RepVert.h"
#include "printing/RepVertDati.h"

QPointer<TRepDop> RepDop;

using printing::Campo;
using printing::Didascalia;
using printing::Mostra;
using printing::Testo;
using rep::BandKind;

namespace {

constexpr double kTestata = 30;
constexpr double kCopia = 125;
constexpr double kRigo = 3.6;
constexpr double kPuntiRiga = 8;

struct Colonna {
    const char *titolo;
    double left, width;
};
// Order counts: the detail fields use these entries by index 0 to 5, the copy's cells pair them
// with c, d, q, p, t and i, and Titolo5 and CopiaTitolo5 are the amount at index 4. The amount
// ends at 148 + 26 = 174, 5 short of the VAT code.
const Colonna kColonne[] = {{"Codice Articolo", 0, 22},  {"Descrizione Prodotto", 23, 80},
                            {"Tot.Quantità", 104, 20},   {"Prezzo Unitario", 125, 22},
                            {"Importo Totale", 148, 26}, {"C.Iva", 179, 11}};

// Holder and document data of one half, from `top`; `prefisso` tells the copy's labels apart.
void Intestatario(rep::Band &band, const QString &prefisso, double top, rep::DataSource *testata)
{
    Didascalia(band, prefisso + QStringLiteral("CaptionIntestazione"), 100, top, 90,
               QStringLiteral("Intestazione Documento"));
    // Four lines made empty, for FormCreate to fill. With `top` 0 they start at 3.5, 7.1, 10.7 and
    // 14.3, above the boxes at 19.
    for (int i = 0; i < 4; ++i)
        Testo(band, prefisso + QStringLiteral("Intestatario%1").arg(i), 100, top + 3.5 + kRigo * i, 90);
    const struct {
        const char *nome, *titolo;
        double left, width;
    } caselle[] = {
        {"Tipo", "Tipo Documento", 100, 40}, {"Data", "Data", 141, 20}, {"Numero", "Numero", 162, 15}};
    for (const auto &c : caselle) {
        Didascalia(band, prefisso + QStringLiteral("Caption") + QLatin1String(c.nome), c.left, top + 19,
                   c.width, QString::fromUtf8(c.titolo));
        // `nome` is both the heading field and, after the prefix, the element's name: the copy's
        // CopiaData still reads Data.
        Campo(band, prefisso + QLatin1String(c.nome), c.left, top + 22.5, c.width, QLatin1String(c.nome),
              testata);
    }
    Campo(band, prefisso + QStringLiteral("Serie"), 178.5, top + 22.5, 11.5, QStringLiteral("Serie"),
          testata);
}

void Totali(rep::Band &band, const QString &prefisso, double top, rep::DataSource *testata)
{
    const struct {
        const char *nome, *titolo;
        double left, width;
    } totali[] = {{"Imponibile", "Totale Imponibile", 0, 30},
                  {"Imposta", "Totale Imposta", 31, 30},
                  {"Arrotondamento", "Arrotondamenti", 62, 25},
                  {"Totale", "Totale Documento", 150, 40}};
    for (const auto &t : totali) {
        Didascalia(band, prefisso + QStringLiteral("Caption") + QLatin1String(t.nome), t.left, top, t.width,
                   QString::fromUtf8(t.titolo));
        Campo(band, prefisso + QLatin1String(t.nome), t.left, top + 3.5, t.width, QLatin1String(t.nome),
              testata, true);
    }
    Didascalia(band, prefisso + QStringLiteral("CaptionDivisa"), 88, top, 30, QStringLiteral("Divisa"));
    Testo(band, prefisso + QStringLiteral("Divisa"), 88, top + 3.5, 30);
    Didascalia(band, prefisso + QStringLiteral("CaptionNote"), 0, top + 8, 148,
               QStringLiteral("Annotazioni - Variazioni"));
    Campo(band, prefisso + QStringLiteral("Note"), 0, top + 11.5, 148, QStringLiteral("Note"), testata);
    auto &proForma =
        Testo(band, prefisso + QStringLiteral("ProForma"), 120, top + 8, 28, QStringLiteral("Pro Forma"), 12);
    proForma.SetVisible(false);
    // The lowest line of the block: in the receipt's summary it starts at 2 + 16 = 18 of the
    // band's 22. FormCreate gives each half its own text.
    Testo(band, prefisso + QStringLiteral("Chiusura"), 0, top + 16, 190, QString(), 7);
}

} // namespace

// m_buffer is taken from m_dialogo, so the class must declare m_dialogo first: members initialise
// in declaration order, whatever this list says.
TRepDop::TRepDop(QObject *owner, const app::ReportContext &context)
    : ReportForm(owner), m_dialogo(printing::DialogoDocumento(context)), m_buffer(m_dialogo.Buffer())
{
    const printing::SorgentiDocumento sorgenti = printing::PreparaLayoutDocumento(
        *this, m_dialogo, QStringList{QStringLiteral("Stampa Documento "), QStringLiteral("(A4 Verticale)")});
    m_righe = sorgenti.righe;
    m_testata = sorgenti.testata;
    QuickRep1.Page().SetA4(rep::Orientation::Portrait);
    QuickRep1.Page().SetMargins(10, 15, 10, 15);
    BuildBands();
    FormCreate();
}

void TRepDop::BuildBands()
{
    rep::Band &testa = QuickRep1.AddBand(BandKind::PageHeader, kTestata);
    testa.SetName(QStringLiteral("PageHeaderBand1"));
    testa.Add<rep::Image>(QStringLiteral("Logo"), 0, 0, 50, kTestata);
    Intestatario(testa, QString(), 0, m_testata);

    rep::Band &colonne = QuickRep1.AddBand(BandKind::ColumnHeader, 5);
    colonne.SetName(QStringLiteral("TitleBand1"));
    int n = 0;
    for (const Colonna &c : kColonne)
        Didascalia(colonne, QStringLiteral("Titolo%1").arg(++n), c.left, 1, c.width,
                   QString::fromUtf8(c.titolo));
    // The amount stands under its title, a few mm clear of the VAT code.
    QuickRep1.Get<rep::Label>(QStringLiteral("Titolo5")).SetAlignment(rep::Align::Right);

    rep::Band &riga = QuickRep1.SetDetail(m_righe, 4);
    riga.SetName(QStringLiteral("DetailBand1"));
    // The line's values stand in their titles' columns, as the copy's cells do.
    const auto colonna = [&riga](int j, const char *nome, const char *campo, bool destra = false) -> auto &
    {
        return Campo(riga, QLatin1String(nome), kColonne[j].left, 0, kColonne[j].width, QLatin1String(campo),
                     nullptr, destra);
    };
    colonna(0, "Codice", "Interno").SetShrinkTo(printing::kPuntiMinimi); // a long code smaller, not cut
    colonna(1, "Descrizione", "Descrizione").SetAutoStretch(true);
    colonna(2, "TotaleQuantita", "TotaleQuantita", true).SetMask(QStringLiteral("####0.00"));
    // UnitarioIE and ImportoIE hold only until FormCreate, which points both fields at the columns
    // with the dialog's price suffix; the code's Interno is replaced there in the same way.
    colonna(3, "Unitario", "UnitarioIE", true);
    colonna(4, "Importo", "ImportoIE", true);
    colonna(5, "CIva", "CIva");
    riga.BeforePrint = [this](rep::PrintContext &context) { DetailBand1BeforePrint(context); };

    // A summary by kind despite its name, so the receipt's totals follow the last line; the real
    // page footer is PageFooterBand2 below.
    rep::Band &riepilogo = QuickRep1.AddBand(BandKind::Summary, 22);
    riepilogo.SetName(QStringLiteral("PageFooterBand1"));
    Totali(riepilogo, QString(), 2, m_testata);
    Testo(riepilogo, QStringLiteral("IvaDifferita"), 120, 2, 28,
          QStringLiteral("(Iva ad esigibilità differita)"), 6);

    rep::Band &copia = QuickRep1.AddBand(BandKind::PageFooter, kCopia);
    copia.SetName(QStringLiteral("PageFooterBand2"));
    rep::Frame regola;
    regola.top = true;
    copia.SetFrame(regola);
    copia.Add<rep::Image>(QStringLiteral("CopiaLogo"), 0, 2, 50, kTestata);
    Intestatario(copia, QStringLiteral("Copia"), 2, m_testata);
    n = 0;
    for (const Colonna &c : kColonne)
        Didascalia(copia, QStringLiteral("CopiaTitolo%1").arg(++n), c.left, 33, c.width,
                   QString::fromUtf8(c.titolo));
    QuickRep1.Get<rep::Label>(QStringLiteral("CopiaTitolo5")).SetAlignment(rep::Align::Right);
    for (int k = 1; k <= RigheCopia; ++k) {
        // Row 1 stands at 37, row 2 at 40.6, row 3 at 44.2. Names join letter and row, as in c1 or
        // t3, and the detail handler rebuilds them from the record number, so rows count from 1.
        const double top = 37 + kRigo * (k - 1);
        const char *nomi[] = {"c", "d", "q", "p", "t", "i"};
        for (int j = 0; j < 6; ++j) {
            // The size of the receipt's own lines: the two halves read alike.
            auto &label = Testo(copia, QLatin1String(nomi[j]) + QString::number(k), kColonne[j].left, top,
                                kColonne[j].width, QString(), kPuntiRiga);
            if (j >= 2 && j <= 4) label.SetAlignment(rep::Align::Right);
            // A copy cell holds what its line holds: a long code or description takes a smaller
            // type in its column, as on the receipt, rather than run into the next one.
            if (j <= 1) {
                label.SetAutoSize(false);
                label.SetShrinkTo(printing::kPuntiMinimi);
            }
            // Cells start hidden, so rows past a short document's last line stay blank.
            label.SetVisible(false);
        }
    }
    // The block moves down with the number of rows. With 20 of them it would start at 37 + 72 + 2
    // = 111 and its closing line at 127, past the band's 125, so RigheCopia and kCopia have to be
    // changed together.
    Totali(copia, QStringLiteral("Copia"), 37 + kRigo * RigheCopia + 2, m_testata);
}

void TRepDop::FormCreate()
{
    rep::Report &r = QuickRep1;
    db::Dataset &testata = *m_buffer.Table1;
    db::Dataset &righe = *m_buffer.Table2;
    // Puts the heading table on its first record, since the model is read from the current one.
    testata.First();
    const printing::ModelloDocumento modello =
        printing::ModelloDocumento::Leggi(testata.FieldByName(QStringLiteral("Documento")).AsString());

    printing::DecimaliPrezzi(righe, modello);

    // Only an exact "N" takes the receipt's heading away; other text keeps it. The copy's heading
    // lies in the footer band and is not affected.
    r.GetBand(BandKind::PageHeader)
        ->SetEnabled(modello.Testo(QStringLiteral("TestaModello")) != QLatin1String("N"));
    // Both logos at half the company size, from the model's picture first.
    const printing::LogoCarta meta = printing::LogoStampato(true);
    for (const char *nome : {"Logo", "CopiaLogo"}) {
        auto &logo = r.Get<rep::Image>(QLatin1String(nome));
        logo.Resize(meta.larghezza, meta.altezza);
        printing::ImpostaLogo(logo, modello, kTestata);
    }
    printing::MarginiModello(r, modello);

    const QStringList intestatario = printing::RigheIntestatario(m_dialogo, testata);
    for (const QString &prefisso : {QString(), QStringLiteral("Copia")}) {
        // RigheIntestatario has to return at least four entries, as at() does not accept an index
        // outside the list.
        for (int i = 0; i < 4; ++i)
            r.Get<rep::Label>(prefisso + QStringLiteral("Intestatario%1").arg(i)).SetText(intestatario.at(i));
        r.Get<rep::Label>(prefisso + QStringLiteral("Divisa")).SetText(m_dialogo.DescrizioneDivisa);
    }
    Mostra(r, QStringLiteral("IvaDifferita"), m_dialogo.IvaSospesa);
    Mostra(r, QStringLiteral("ProForma"), m_dialogo.ProForma);
    Mostra(r, QStringLiteral("Serie"), m_dialogo.SerieVisibile);
    Mostra(r, QStringLiteral("CopiaSerie"), m_dialogo.SerieVisibile);

    const QString suffisso = printing::SuffissoPrezzi(m_dialogo);
    // A suffix of "IE" gives UnitarioIE and ImportoIE. The detail handler reads these names back
    // from the fields, so the copy shows the same columns without working out the suffix again.
    r.Get<rep::DataField>(QStringLiteral("Unitario")).SetField(QStringLiteral("Unitario") + suffisso);
    r.Get<rep::DataField>(QStringLiteral("Importo")).SetField(QStringLiteral("Importo") + suffisso);
    // Amounts with the company's decimals, as the other layouts print them; prices keep the model's.
    m_maschera = app::DisplayMask(app::SettingInteger(QStringLiteral("Decimali")));
    // The mask is also kept in m_maschera because the copy's cells are plain labels: the handler
    // has to format their numbers itself.
    r.Get<rep::DataField>(QStringLiteral("Importo")).SetMask(m_maschera);
    for (const QString &prefisso : {QString(), QStringLiteral("Copia")})
        for (const char *nome : {"Imponibile", "Imposta", "Arrotondamento", "Totale"})
            r.Get<rep::DataField>(prefisso + QLatin1String(nome)).SetMask(m_maschera);
    const QString prezzi = printing::NotaPrezzi(m_dialogo);
    r.Get<rep::Label>(QStringLiteral("Chiusura"))
        .SetText(QStringLiteral("Documento non valido ai fini fiscali. Richiedere scontrino o fattura - ") +
                 prezzi);
    r.Get<rep::Label>(QStringLiteral("CopiaChiusura"))
        .SetText(QStringLiteral("Copia documento per esclusivo uso interno - ") + prezzi);

    r.Get<rep::DataField>(QStringLiteral("Codice")).SetField(printing::CampoCodice(modello, m_dialogo));

    const bool conteggi = modello.Si(QStringLiteral("StampaConteggi"));
    for (const char *nome : {"Imponibile", "Imposta", "Totale"})
        Mostra(r, QLatin1String(nome), conteggi);
}

// Runs before each detail line: it first adjusts the receipt's fields, then mirrors the line into
// the copy's row of the same number. It reads Table2 directly, so that table has to stand on the
// line being printed.
void TRepDop::DetailBand1BeforePrint(rep::PrintContext &context)
{
    rep::Report &r = QuickRep1;
    db::Dataset &riga = *m_buffer.Table2;
    const double q = riga.FieldByName(QStringLiteral("TotaleQuantita")).AsFloat();
    // A line with quantity 0 is treated as pure text: code, quantity, price, amount and VAT code
    // are hidden and the description stays. A negative quantity, -2 say, prints in full.
    const bool quantita = q != 0;
    for (const char *nome : {"Codice", "TotaleQuantita", "Unitario", "Importo", "CIva"})
        Mostra(r, QLatin1String(nome), quantita);

    const int n = context.recordNumber;
    // Cells exist only for rows 1 to RigheCopia, so a later line prints on the receipt alone and
    // must not look up labels that were never made. The return comes after the receipt's fields
    // are set.
    if (n < 1 || n > RigheCopia) return;
    const QString k = QString::number(n);
    auto testo = [&riga](const QString &campo) { return riga.FieldByName(campo).AsString(); };
    auto numero = [&riga](const QString &campo, const QString &maschera) {
        return FormatFloat(maschera, riga.FieldByName(campo).AsFloat());
    };
    const QString unitario = r.Get<rep::DataField>(QStringLiteral("Unitario")).Field();
    const QString importo = r.Get<rep::DataField>(QStringLiteral("Importo")).Field();
    // The price takes the display format of UnitarioIE even when the suffix selects another
    // column; the amount takes m_maschera, as on the receipt.
    const struct {
        const char *label;
        QString valore;
    } copia[] = {{"c", testo(r.Get<rep::DataField>(QStringLiteral("Codice")).Field())},
                 {"d", testo(QStringLiteral("Descrizione"))},
                 {"q", numero(QStringLiteral("TotaleQuantita"), QStringLiteral("####0.00"))},
                 {"p", numero(unitario, riga.FieldByName(QStringLiteral("UnitarioIE")).DisplayFormat())},
                 {"t", numero(importo, m_maschera)},
                 {"i", testo(QStringLiteral("CIva"))}};
    // Record 3 fills c3, d3, q3, p3, t3 and i3. Visibility follows the receipt, so a text line
    // leaves only d3 showing.
    for (const auto &cella : copia) {
        auto &label = r.Get<rep::Label>(QLatin1String(cella.label) + k);
        label.SetText(cella.valore);
        label.SetVisible(quantita || qstrcmp(cella.label, "d") == 0);
    }
}

namespace printing {

app::ReportJob ReportDoppia(const app::ReportContext &context)
{
    // Building the layout runs the whole preparation, so the job is made only afterwards, from the
    // heading table and the holder the dialog then has.
    TRepDop *layout = CreaReport<TRepDop>(context, &RepDop);
    TQRDialog &dialogo = DialogoDocumento(context);
    return JobDocumento(*layout, *dialogo.Buffer().Table1, dialogo.IntestatarioDocumento);
}

} // namespace printing
