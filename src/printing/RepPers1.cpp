/*
 * Prints a document on a pre-printed form of 210 by 407, with a counterfoil under the page footer
 * and a table of returnable containers after the last line. ReportModello1 opens the container
 * query and hands it to the constructor, which builds the bands and fills them from the print
 * buffer, the dialog and the model. During printing the handlers share two flags: the page footer
 * sets m_fine on the page where the lines end, the counterfoil reads it and sets m_chiuso, and
 * later footers no longer count as closing. Both flags are reset before a print starts.
 */
#include "printing/RepPers1.h"

#include "app/Calcoli.h"
#include "app/Dati.h"
#include "app/SaldoDocumento.h"
#include "app/Settings.h"
#include "platform/core/Mask.h"
#include "platform/core/Money.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Report.h"
#include "printing/Openers.h"
#include "printing/PrintBuffer.h"
#include "printing/RDialog.h"
#include "printing/RepVert.h"
#include "printing/RepVertDati.h"

#include <QDateTime>

#include <tuple>

// Set by ReportModello1 itself; it turns null when the layout is destroyed.
QPointer<TRepPers1> RepPers1;

using printing::Campo;
using printing::Mostra;
using printing::Testo;
using rep::BandKind;

namespace {

// Report pixels, in which the pre-printed form's boxes are measured.
constexpr double kPx = 25.4 / 96;
// The band heights are in millimetres, unlike the line and container measures below, which are in
// pixels and must be multiplied by kPx.
constexpr double kTitolo = 70;  // column header: holder, destination, document data
constexpr double kPiede = 75;   // page footer: totals, VAT, transport
constexpr double kMatrice = 40; // counterfoil
constexpr double kRiga = 36;    // a line (pixels)
// Height in pixels of a line whose article has an extended description: 19 * 25.4 / 96 is about 5
// mm, against 9.5 for a normal line of 36.
constexpr double kRigaEstesa = 19;
constexpr double kPunti = 7;
constexpr double kPasso = 4;

// The container box: rows from kPrimaVuoto, the frame kSottoCornice above the band's bottom.
constexpr double kPrimaVuoto = 44;
// Pitch of the container rows: row k starts at 44 + 19 * (k - 1), so the second is at 63 pixels.
constexpr double kRigaVuoto = 19;
// Full height of the container band; ProspettoVuoti lowers it when there are fewer rows. It equals
// 90 + 19 * 10, which is what the formula there gives for ten rows, so these constants have to
// change together.
constexpr double kAltezzaVuoti = 280;
constexpr double kSottoCornice = 28;

// For amounts written into labels as text, which are the VAT slots and the balance. Bound fields
// receive a mask with the configured decimals instead.
const QString kMascheraImporti = QStringLiteral("###,###,##0.00");

} // namespace

// The container query may be null, and the table is then left out. The constructor just passes it
// on to FormCreate, where its values are turned into label texts.
TRepPers1::TRepPers1(QObject *owner, const app::ReportContext &context, db::Dataset *vuoti)
    : ReportForm(owner), m_dialogo(printing::DialogoDocumento(context)), m_buffer(m_dialogo.Buffer())
{
    // Supplies the line and header sources that the band methods bind their cells to, so it has to
    // run before BuildBands.
    const printing::SorgentiDocumento sorgenti = printing::PreparaLayoutDocumento(
        *this, m_dialogo, QStringList{QStringLiteral("Stampa Documento "), QStringLiteral("(Modello 1)")});
    m_righe = sorgenti.righe;
    m_testata = sorgenti.testata;
    // The width of 210 less margins of 6 and 8 gives 196, the right edge shared by cells in
    // several bands, such as the totals at 150 + 46.
    QuickRep1.Page().SetSize(210, 407);
    QuickRep1.Page().SetMargins(6, 5, 8, 15);
    // One layout can be printed more than once, for instance as a preview and then on paper.
    // Without this reset m_chiuso would still be true from the earlier run, m_fine would stay
    // false and the totals would be missing.
    QuickRep1.BeforePrint = [this](rep::PrintContext &) { m_fine = m_chiuso = false; };
    BuildBands();
    FormCreate(vuoti);
}

// --- Bands --------------------------------------------------------------------------------------

void TRepPers1::BuildBands()
{
    // Matrice has to follow PiedePagina, because it fetches the page footer band and attaches its
    // own to it as a child.
    Testata();
    Riga();
    Vuoti();
    PiedePagina();
    Matrice();
}

// Places the holder, the destination and the document data. In the table of cells the name is also
// the column that is read, so renaming a cell there changes what it prints.
void TRepPers1::Testata()
{
    rep::Band &band = QuickRep1.AddBand(BandKind::ColumnHeader, kTitolo);
    band.SetName(QStringLiteral("TitleBand1"));
    const struct {
        const char *nome;
        double left, top, width;
    } campi[] = {{"DestinazioneMerce", 0, 20, 95},
                 {"DestinazioneIndirizzo", 0, 24, 95},
                 {"DestinazioneCap", 0, 28, 14},
                 {"DestinazioneCitta", 15, 28, 68},
                 {"DestinazioneProv", 84, 28, 11},
                 {"Aggiuntiva", 100, 24, 96},
                 {"Indirizzo", 100, 28, 96},
                 {"Cap", 100, 32, 14},
                 {"Citta", 115, 32, 70},
                 {"Prov", 186, 32, 10},
                 {"IdNome", 0, 46, 28},
                 {"PartitaIva", 29, 46, 40},
                 {"Tipo", 70, 46, 40},
                 {"Numero", 111, 46, 20},
                 {"Data", 132, 46, 22}};
    for (const auto &c : campi)
        Campo(band, QLatin1String(c.nome), c.left, c.top, c.width, QLatin1String(c.nome), m_testata);
    // A label above the bound address rows: the holder's name comes from the dialog and is written
    // in FormCreate, which also writes it on the counterfoil.
    Testo(band, QStringLiteral("Intestatario"), 100, 20, 96);
    band.Add<rep::SystemData>(QStringLiteral("Pagina"), 155, 46, 10, 3.6, rep::SystemKind::PageNumber)
        .GetFont()
        .size = 8;
    // The real count of the prepared pages, as the counterfoil's last page.
    band.Add<rep::SystemData>(QStringLiteral("Pagine"), 166.5, 46, 18.5, 3.6, rep::SystemKind::PageCount,
                              QStringLiteral("di "))
        .GetFont()
        .size = 8;
    Testo(band, QStringLiteral("Pagamento"), 0, 56, 110);
    Testo(band, QStringLiteral("Magazzino"), 112, 56, 40, QStringLiteral("Magazzino"));
}

// Builds the line from a table in which the last value tells numbers from text. The IE endings of
// the unit price and the amount are provisional, as FormCreate binds those two cells to the
// columns with the wanted suffix.
void TRepPers1::Riga()
{
    rep::Band &band = QuickRep1.SetDetail(m_righe, kRiga * kPx);
    band.SetName(QStringLiteral("DetailBand1"));
    const struct {
        const char *nome, *campo;
        double left, width;
        bool numero;
    } colonne[] = {{"Codice", "Interno", 0, 22, false},
                   {"Descrizione", "DescrizioneEstesa", 23, 70, false},
                   {"TotaleQuantita", "TotaleQuantita", 94, 16, true},
                   {"Um", "Um", 111, 8, false},
                   {"Unitario", "UnitarioIE", 120, 18, true},
                   {"Sc1", "Sc1", 139, 9, true},
                   {"Sc2", "Sc2", 149, 9, true},
                   {"Importo", "ImportoIE", 159, 26, true},
                   {"CIva", "CIva", 186, 10, false}};
    for (const auto &c : colonne)
        Campo(band, QLatin1String(c.nome), c.left, 0, c.width, QLatin1String(c.campo), nullptr, c.numero,
              kPunti);
    // A long code in a smaller type rather than cut.
    QuickRep1.Get<rep::DataField>(QStringLiteral("Codice")).SetShrinkTo(printing::kPuntiMinimi);
    // The description may wrap and grow beyond its box. It starts at 32 pixels, 4 less than the
    // line, and DetailBand1BeforePrint sets that height again for each row together with the
    // band's.
    auto &descrizione = QuickRep1.Get<rep::DataField>(QStringLiteral("Descrizione"));
    descrizione.SetHeight((kRiga - 4) * kPx);
    descrizione.SetWordWrap(true);
    descrizione.SetAutoStretch(true);
    QuickRep1.Get<rep::DataField>(QStringLiteral("TotaleQuantita")).SetMask(QStringLiteral("####0.00"));
    for (const char *nome : {"Sc1", "Sc2"})
        QuickRep1.Get<rep::DataField>(QLatin1String(nome)).SetMask(QStringLiteral("##0.00"));
    band.BeforePrint = [this](rep::PrintContext &context) { DetailBand1BeforePrint(context); };
}

// Prepares the container table that follows the last line. The cells for RigheVuoti rows are
// created hidden, and ProspettoVuoti fills and shows as many as there are articles. A cell's name
// is the column prefix plus the row number, Vd1 for the first description, and both methods must
// compose it alike.
void TRepPers1::Vuoti()
{
    rep::Band &band = QuickRep1.AddBand(BandKind::Summary, kAltezzaVuoti * kPx);
    band.SetName(QStringLiteral("SummaryBand1"));
    auto &titolo = Testo(band, QStringLiteral("TitoloVuoti"), 2, 4 * kPx, 120,
                         QStringLiteral("SITUAZIONE GIACENZA VUOTI"), 9);
    titolo.GetFont().bold = true;
    const struct {
        const char *nome, *titolo;
        double left, width;
    } colonne[] = {{"Vd", "Descrizione Articolo", 2, 90},
                   {"Vp", "Preced.", 93, 18},
                   {"Vc", "Cons.", 112, 18},
                   {"Vt", "Totale", 131, 18},
                   {"Resi", "Resi", 150, 18},
                   {"DaRip", "Da Rip", 169, 18}};
    for (const auto &c : colonne) {
        auto &caption = Testo(band, QStringLiteral("Caption") + QLatin1String(c.nome), c.left, 26 * kPx,
                              c.width, QString::fromUtf8(c.titolo));
        caption.GetFont().bold = true;
        // The description stays on the left; the other columns are aligned right, the caption here
        // and the cells below.
        if (qstrcmp(c.nome, "Vd") != 0) caption.SetAlignment(rep::Align::Right);
        // These two columns have a caption but no cells, so ProspettoVuoti has nothing to write
        // under them.
        if (qstrcmp(c.nome, "Resi") == 0 || qstrcmp(c.nome, "DaRip") == 0) continue;
        for (int k = 1; k <= RigheVuoti; ++k) {
            auto &cella = Testo(band, QLatin1String(c.nome) + QString::number(k), c.left,
                                (kPrimaVuoto + kRigaVuoto * (k - 1)) * kPx, c.width);
            if (qstrcmp(c.nome, "Vd") != 0) cella.SetAlignment(rep::Align::Right);
            cella.SetVisible(false);
        }
    }
    // Stands one row below the last possible one. It needs the band's full height, which
    // ProspettoVuoti keeps whenever this warning is shown.
    Testo(band, QStringLiteral("AltriVuoti"), 2, (kPrimaVuoto + kRigaVuoto * RigheVuoti) * kPx, 185,
          QStringLiteral("Attenzione: esistono altri vuoti con giacenza non visualizzati nel prospetto."))
        .SetVisible(false);
    // The frame is 252 pixels high in a band of 280. ProspettoVuoti repeats the subtraction of 28
    // when it lowers the band, so the gap underneath stays the same.
    band.Add<rep::Shape>(QStringLiteral("CorniceVuoti"), 0, 0, 196, (kAltezzaVuoti - kSottoCornice) * kPx,
                         rep::ShapeKind::Rectangle);
}

// Places totals, VAT slots, notes and transport data once for the whole print. What shows on a
// given page is mostly settled in PageFooterBand1BeforePrint, the rest in FormCreate.
void TRepPers1::PiedePagina()
{
    rep::Band &band = QuickRep1.AddBand(BandKind::PageFooter, kPiede);
    band.SetName(QStringLiteral("PageFooterBand1"));
    // Cell and column names differ for the two header discounts: Sc1 and Sc2 are already cells of
    // the detail row, and lookups by name span the whole report.
    const struct {
        const char *nome, *campo;
        double left, top, width;
    } importi[] = {{"Lordo", "Lordo", 0, 2, 30},
                   {"ScTestata1", "Sc1", 31, 2, 12},
                   {"ScTestata2", "Sc2", 44, 2, 12},
                   {"Sconto", "Sconto", 57, 2, 28},
                   {"Spesa1", "Spesa1", 86, 2, 26},
                   {"Spesa2", "Spesa2", 113, 2, 26},
                   {"Spesa3", "Spesa3", 140, 2, 26},
                   {"ImponibileMeno", "ImponibileMeno", 150, 12, 46},
                   {"Imposta", "Imposta", 150, 17, 46},
                   {"Cauzione", "Cauzione", 150, 22, 46},
                   {"Totale", "Totale", 150, 27, 46},
                   {"Arrotondamento", "Arrotondamento", 150, 32, 46},
                   {"SommaCrediti", "SommaCrediti", 150, 37, 46},
                   {"DaPagare", "DaPagare", 150, 42, 46}};
    for (const auto &c : importi)
        Campo(band, QLatin1String(c.nome), c.left, c.top, c.width, QLatin1String(c.campo), m_testata, true);
    QuickRep1.Get<rep::DataField>(QStringLiteral("Totale")).GetFont().bold = true;
    // Occupies the place of DaPagare. The footer handler shows DaPagare on the closing page at
    // most and Segue on the others, so the two do not overprint.
    auto &segue = Testo(band, QStringLiteral("Segue"), 150, 42, 46, QStringLiteral("** Segue **"));
    segue.GetFont().bold = true;
    segue.SetAlignment(rep::Align::Right);
    segue.SetVisible(false);

    // Four VAT slots at 12, 16, 20 and 24. The text 0,00 is more than a filler: the footer handler
    // takes a slot whose Im and Iv both read 0,00 as unused and leaves it hidden. This text and
    // that test must change together, or empty slots would print their placeholder words.
    for (int k = 1; k <= 4; ++k) {
        const double top = 12 + kPasso * (k - 1);
        const QString n = QString::number(k);
        Testo(band, QStringLiteral("Ci") + n, 0, top, 10, QStringLiteral("CIva")).SetVisible(false);
        Testo(band, QStringLiteral("Al") + n, 11, top, 44, QStringLiteral("Descrizione")).SetVisible(false);
        // FormCreate writes the net taxable amount into Im, the Iva column into Ai and the tax
        // into Iv.
        for (const auto &[nome, left, width] :
             {std::tuple{"Im", 56.0, 28.0}, std::tuple{"Ai", 85.0, 10.0}, std::tuple{"Iv", 96.0, 26.0}}) {
            auto &label = Testo(band, QLatin1String(nome) + n, left, top, width, QStringLiteral("0,00"));
            label.SetAlignment(rep::Align::Right);
            label.SetVisible(false);
        }
    }
    Testo(band, QStringLiteral("IvaDifferita"), 85, 30, 60, QStringLiteral("(Iva ad esigibilità differita)"),
          6);
    Campo(band, QStringLiteral("Note"), 0, 36, 145, QStringLiteral("Note"), m_testata);

    const struct {
        const char *nome, *campo;
        double left, width;
    } trasporto[] = {{"Aspetto", "Aspetto", 21, 40},
                     {"ColliTestata", "Colli", 62, 15},
                     {"InizioTrasporto", "InizioTrasporto", 78, 22},
                     {"OraTrasporto", "OraTrasporto", 101, 15},
                     {"TrasportoMezzo", "TrasportoMezzo", 117, 30},
                     {"CausaleTrasporto", "CausaleTrasporto", 148, 48}};
    Testo(band, QStringLiteral("Franco"), 0, 56, 20, QStringLiteral("Franco"));
    for (const auto &c : trasporto)
        Campo(band, QLatin1String(c.nome), c.left, 56, c.width, QLatin1String(c.campo), m_testata);
    band.BeforePrint = [this](rep::PrintContext &context) { PageFooterBand1BeforePrint(context); };
}

// Adds the counterfoil as a child of the page footer, so that it accompanies the footer on the
// page. Its cells repeat header columns under names ending in Matrice, because Testata and
// PiedePagina already use the plain names and a lookup must lead to one cell.
void TRepPers1::Matrice()
{
    rep::Band &band = QuickRep1.GetBand(BandKind::PageFooter)->AddChild(kMatrice);
    band.SetName(QStringLiteral("ChildBand1"));
    const struct {
        const char *nome, *campo;
        double left, top, width;
    } campi[] = {{"IdNomeMatrice", "IdNome", 0, 6, 25},    {"IndirizzoMatrice", "Indirizzo", 26, 10, 90},
                 {"CittaMatrice", "Citta", 26, 14, 90},    {"TipoMatrice", "Tipo", 120, 6, 40},
                 {"NumeroMatrice", "Numero", 161, 6, 15},  {"DataMatrice", "Data", 177, 6, 19},
                 {"TotaleMatrice", "Totale", 150, 14, 46}, {"DivisaMatrice", "Divisa", 146, 24, 12}};
    // TotaleMatrice is the one cell passed on as a number; the others are treated as text.
    for (const auto &c : campi)
        Campo(band, QLatin1String(c.nome), c.left, c.top, c.width, QLatin1String(c.campo), m_testata,
              qstrcmp(c.nome, "TotaleMatrice") == 0);
    QuickRep1.Get<rep::DataField>(QStringLiteral("TotaleMatrice")).GetFont().bold = true;
    Testo(band, QStringLiteral("IntestatarioMatrice"), 26, 6, 90);
    Testo(band, QStringLiteral("SaldoTesto"), 0, 24, 145,
          QStringLiteral("Il saldo contabile della ditta, comprensivo della presente fattura, è pari a:"));
    Testo(band, QStringLiteral("Saldo"), 159, 24, 37).SetAlignment(rep::Align::Right);
    band.BeforePrint = [this](rep::PrintContext &context) { ChildBand1BeforePrint(context); };
}

// --- Preparation --------------------------------------------------------------------------------

void TRepPers1::FormCreate(db::Dataset *vuoti)
{
    // Settles what stays the same for the whole print; what varies by line or page is left to the
    // handlers. The bands must be complete, as the cells are fetched by name.
    rep::Report &r = QuickRep1;
    db::Dataset &testata = *m_buffer.Table1;
    db::Dataset &righe = *m_buffer.Table2;
    // Partner code, currency and document type are read from the current record through the rest
    // of this method, so the cursor is placed first.
    testata.First();
    auto h = [&testata](const char *name) { return testata.FieldByName(QLatin1String(name)).AsString(); };

    // The partner's balance up to ten days from today, in the document's currency, as owed.
    const int mastro = Dati->Database2
                           ->SelectValue(QStringLiteral("SELECT FIRST 1 COD_MAS FROM MASTRI WHERE FONTE = ?"),
                                         {m_dialogo.SoggettoDocumento})
                           .toInt();
    // Read through the document form that asked for the print: without one, no balance.
    const std::optional<double> saldo =
        app::SaldoDocumento::Leggi
            ? app::SaldoDocumento::Leggi(mastro, testata.FieldByName(QStringLiteral("Codice")).AsInteger(),
                                         QDate::currentDate().addDays(10))
            : std::nullopt;
    // Without a balance the label stays empty. Otherwise the amount passes from the configured
    // currency to the document's, is rounded to four decimals and changes sign: a converted
    // balance of -1250.50 is printed as a positive 1250.50.
    if (saldo) {
        const double convertito = Dati->Cambia(app::Setting(QStringLiteral("Divisa")), h("Divisa"), *saldo);
        r.Get<rep::Label>(QStringLiteral("Saldo"))
            .SetText(FormatFloat(kMascheraImporti, -RoundHalfEven(convertito, 4)));
    }

    ProspettoVuoti(vuoti);

    const printing::ModelloDocumento modello = printing::ModelloDocumento::Leggi(h("Documento"));
    StampaConteggi = modello.Si(QStringLiteral("StampaConteggi"));
    // Prices print if the model or the partner's own switch asks for them; neither can overrule
    // the other to hide them.
    StampaPrezzi = modello.Si(QStringLiteral("StampaPrezzi")) || m_dialogo.StampaPrezziNominativo;
    PrezziNetti = modello.Si(QStringLiteral("PrezziNetti"));
    Coda = modello.Si(QStringLiteral("Coda"));

    printing::DecimaliPrezzi(righe, modello);
    printing::MarginiModello(r, modello);

    for (const char *nome : {"Intestatario", "IntestatarioMatrice"})
        r.Get<rep::Label>(QLatin1String(nome)).SetText(m_dialogo.IntestatarioDocumento);
    r.Get<rep::Label>(QStringLiteral("Pagamento")).SetText(m_dialogo.DescrizionePagamento);
    Mostra(r, QStringLiteral("Pagamento"), m_dialogo.IvaSospesaVisibile);
    Mostra(r, QStringLiteral("IvaDifferita"), m_dialogo.IvaSospesa);
    // Without a VAT number the same box shows the tax code. The choice is made once, from the
    // first header record, by binding the cell to another column.
    if (h("PartitaIva").isEmpty())
        r.Get<rep::DataField>(QStringLiteral("PartitaIva")).SetField(QStringLiteral("CodiceFiscale"));

    // Maps the model's choice to a column of the line table: Codice EAN leads to Ean, and an empty
    // or unfamiliar text falls back to Interno. The comparison is exact, so these strings must
    // match the stored ones letter for letter.
    const QString stampaCodice = modello.Testo(QStringLiteral("StampaCodice"));
    QString codice = QStringLiteral("Interno");
    if (stampaCodice == QLatin1String("Codice Prodotto"))
        codice = QStringLiteral("Prodotto");
    else if (stampaCodice == QLatin1String("Codice Gruppo"))
        codice = QStringLiteral("Gruppo");
    else if (stampaCodice == QLatin1String("Codice EAN"))
        codice = QStringLiteral("Ean");
    r.Get<rep::DataField>(QStringLiteral("Codice")).SetField(codice);

    // The column names are composed from the start here, so the IE endings given in Riga are
    // replaced and not extended.
    const QString suffisso = printing::SuffissoPrezzi(m_dialogo);
    r.Get<rep::DataField>(QStringLiteral("Unitario")).SetField(QStringLiteral("Unitario") + suffisso);
    r.Get<rep::DataField>(QStringLiteral("Importo")).SetField(QStringLiteral("Importo") + suffisso);
    Mostra(r, QStringLiteral("CausaleTrasporto"), Coda);

    // The first four VAT rows with a taxable amount under a code.
    db::Dataset &riepilogo = *m_buffer.Table3;
    int k = 0;
    // Skipped rows use up no slot, because k grows just before a slot is written. With five valid
    // rows except the second, the first, third, fourth and fifth fill slots 1 to 4. Rows beyond
    // the fourth accepted one do not print.
    for (riepilogo.First(); !riepilogo.Eof() && k < 4; riepilogo.Next()) {
        // The test is on Imponibile while the slot prints ImponibileNetto. A row with 50 in the
        // first, 0 in the second and a tax of 11 therefore takes a slot, and its tax is enough for
        // the footer handler to show it.
        if (riepilogo.FieldByName(QStringLiteral("Imponibile")).AsFloat() == 0) continue;
        bool numero = false;
        const int codiceIva = riepilogo.FieldByName(QStringLiteral("Cod_Iva")).AsString().toInt(&numero);
        // Accepts whole numbers above zero: a code of 22 passes, while 0, an empty string or one
        // with letters is left out.
        if (!numero || codiceIva <= 0) continue;
        const QString n = QString::number(++k);
        r.Get<rep::Label>(QStringLiteral("Ci") + n)
            .SetText(riepilogo.FieldByName(QStringLiteral("IdIva")).AsString());
        r.Get<rep::Label>(QStringLiteral("Im") + n)
            .SetText(FormatFloat(kMascheraImporti,
                                 riepilogo.FieldByName(QStringLiteral("ImponibileNetto")).AsFloat()));
        r.Get<rep::Label>(QStringLiteral("Iv") + n)
            .SetText(
                FormatFloat(kMascheraImporti, riepilogo.FieldByName(QStringLiteral("Imposta")).AsFloat()));
        r.Get<rep::Label>(QStringLiteral("Al") + n)
            .SetText(riepilogo.FieldByName(QStringLiteral("Descrizione")).AsString());
        r.Get<rep::Label>(QStringLiteral("Ai") + n)
            .SetText(riepilogo.FieldByName(QStringLiteral("Iva")).AsString());
    }
    // The loop leaves the cursor at the end or on the row after the last one used; rewinding gives
    // later readers of the buffer a known position.
    riepilogo.First();

    // The configured decimals reach the bound amounts alone. The VAT slots above are finished text
    // with the two decimals of kMascheraImporti.
    const QString importi = app::DisplayMask(app::SettingInteger(QStringLiteral("Decimali")));
    for (const char *nome :
         {"Importo", "Lordo", "Sconto", "Spesa1", "Spesa2", "Spesa3", "ImponibileMeno", "Imposta", "Cauzione",
          "Totale", "Arrotondamento", "SommaCrediti", "DaPagare", "TotaleMatrice"})
        r.Get<rep::DataField>(QLatin1String(nome)).SetMask(importi);
    for (const char *nome : {"ScTestata1", "ScTestata2"})
        r.Get<rep::DataField>(QLatin1String(nome)).SetMask(QStringLiteral("##0.00"));
}

// Fills the container table or removes it. With no article to list, or with the dialog's option
// off, the band is disabled and the method returns before touching a label. Otherwise it counts
// the articles, writes the first RigheVuoti of them and fits band and frame to the number found.
void TRepPers1::ProspettoVuoti(db::Dataset *vuoti)
{
    rep::Report &r = QuickRep1;
    rep::Band &band = *r.GetBand(BandKind::Summary);
    // The order of these tests matters: a null, closed or empty query is ruled out before a column
    // is read from it.
    const bool articoli = vuoti != nullptr && vuoti->Active() && !vuoti->IsEmpty() &&
                          !vuoti->FieldByName(QStringLiteral("COD_ART")).IsNull();
    band.SetEnabled(articoli && m_dialogo.StampaProspettoCauzioni);
    if (!band.Enabled()) return;

    // What this document delivers of an article, read from the document form's own lines.
    db::Query consegna(Dati->Database3);
    // Adds paid and free pieces over the document's lines for one article: 3 packages of 12 and 1
    // free package of 12 make 48. Without coalesce a single null factor would make the line's
    // result null, and the sum would skip it. The table name is joined in as text because SQL
    // takes no parameter there; the article is bound.
    consegna.SetSQL(QStringList{
        QStringLiteral("select sum(coalesce(colli,0)*coalesce(confezione,0)+coalesce(colliomaggio,0)*"
                       "coalesce(confezioneomaggio,0)) as consegna"),
        QStringLiteral("from ") + m_buffer.Table2->TableName(),
        QStringLiteral("where codicearticolo=:Prodotto")});

    int righe = 0;
    for (vuoti->First(); !vuoti->Eof(); vuoti->Next()) {
        // Rows beyond the limit are still counted, because the count decides afterwards whether
        // the AltriVuoti warning is due.
        if (++righe > RigheVuoti) continue;
        // One query serves the whole loop: it is closed, given the next article and opened again,
        // so the sum read below belongs to the current row.
        consegna.Close();
        consegna.ParamByName(QStringLiteral("Prodotto"))
            .SetAsInteger(vuoti->FieldByName(QStringLiteral("COD_ART")).AsInteger());
        consegna.Open();
        const double resta = vuoti->FieldByName(QStringLiteral("RESTA")).AsFloat();
        const double consegnati = consegna.FieldByName(QStringLiteral("consegna")).AsFloat();
        const QString n = QString::number(righe);
        const QString formato = QStringLiteral("####0");
        r.Get<rep::Label>(QStringLiteral("Vd") + n)
            .SetText(vuoti->FieldByName(QStringLiteral("DESCRIZ")).AsString());
        r.Get<rep::Label>(QStringLiteral("Vt") + n).SetText(FormatFloat(formato, resta));
        r.Get<rep::Label>(QStringLiteral("Vc") + n).SetText(FormatFloat(formato, consegnati));
        // The previous stock is derived: with 40 outstanding and 12 delivered here, 28 is printed.
        // The subtraction takes RESTA to include this document's deliveries already.
        r.Get<rep::Label>(QStringLiteral("Vp") + n).SetText(FormatFloat(formato, resta - consegnati));
        for (const char *colonna : {"Vd", "Vt", "Vc", "Vp"})
            Mostra(r, QLatin1String(colonna) + n, true);
    }
    vuoti->First();
    Mostra(r, QStringLiteral("AltriVuoti"), righe > RigheVuoti);
    // Under the limit the band shrinks: two rows give 90 + 38 = 128 pixels and a frame of 100,
    // with the second row between 63 and 82. At the limit or above it the full 280 is kept, which
    // leaves room for the warning.
    const double altezza = righe < RigheVuoti ? 90 + kRigaVuoto * righe : kAltezzaVuoti;
    band.SetHeight(altezza * kPx);
    r.Get(QStringLiteral("CorniceVuoti")).SetHeight((altezza - kSottoCornice) * kPx);
}

// --- While printing ---------------------------------------------------------------------------------

void TRepPers1::DetailBand1BeforePrint(rep::PrintContext &context)
{
    // Reads the current record of the line table. A line without quantity loses code, unit,
    // quantity and VAT code, while the description is not switched here, so lines of plain text
    // still print.
    rep::Report &r = QuickRep1;
    const db::Dataset &riga = *m_buffer.Table2;
    const bool quantita = riga.FieldByName(QStringLiteral("TotaleQuantita")).AsFloat() != 0;
    // Tests UnitarioIE whichever suffix the printed cell was given; it serves to tell priced lines
    // from the others.
    const bool prezzo = riga.FieldByName(QStringLiteral("UnitarioIE")).AsFloat() != 0;
    for (const char *nome : {"Codice", "Um", "TotaleQuantita", "CIva"})
        Mostra(r, QLatin1String(nome), quantita);
    // With PrezziNetti on, the unit price and the discounts are hidden, while the amount below
    // still prints under StampaConteggi.
    Mostra(r, QStringLiteral("Unitario"), prezzo && StampaPrezzi && !PrezziNetti);
    for (const char *nome : {"Sc1", "Sc2"})
        Mostra(r, QLatin1String(nome), prezzo && StampaPrezzi && StampaConteggi && !PrezziNetti);
    Mostra(r, QStringLiteral("Importo"), prezzo && StampaConteggi);

    // A line with the article's extended description gets a lower box; its text stretches.
    const bool estesa = !riga.FieldByName(QStringLiteral("Descrizione2")).AsString().isEmpty();
    // Gives 19 pixels with 15 for the text, or 36 with 32. Both heights are set on every line,
    // because the band and the cell are reused and would otherwise keep the values of the line
    // before.
    const double altezza = estesa ? kRigaEstesa : kRiga;
    context.band->SetHeight(altezza * kPx);
    r.Get(QStringLiteral("Descrizione")).SetHeight((altezza - 4) * kPx);
}

// Decides whether this is the closing page. The container table can run onto a further page where
// endOfData is still true; m_chiuso, set by the counterfoil on the page before, then keeps m_fine
// false and the totals listed here from printing twice. The counterfoil's handler relies on m_fine
// as left here, so the footer has to be prepared first.
void TRepPers1::PageFooterBand1BeforePrint(rep::PrintContext &context)
{
    rep::Report &r = QuickRep1;
    // The closing footer is the one of the page where the lines end.
    m_fine = context.endOfData && !m_chiuso;
    const bool conteggi = m_fine && StampaConteggi;
    Mostra(r, QStringLiteral("Segue"), !m_fine);
    for (const char *nome : {"Lordo", "ScTestata1", "Sconto", "Spesa1", "Spesa2", "Spesa3", "ImponibileMeno",
                             "Imposta", "Totale", "SommaCrediti", "DaPagare", "Arrotondamento"})
        Mostra(r, QLatin1String(nome), conteggi);
    // A slot whose two amounts still read 0,00 is skipped and keeps the hidden state it was
    // created with. The slots in use are switched on or off with the totals.
    for (int k = 1; k <= 4; ++k) {
        const QString n = QString::number(k);
        // A free-goods code has no taxable amount but its tax counts in the total: it prints.
        if (r.Get<rep::Label>(QStringLiteral("Im") + n).Text() == QLatin1String("0,00") &&
            r.Get<rep::Label>(QStringLiteral("Iv") + n).Text() == QLatin1String("0,00"))
            continue;
        for (const char *slot : {"Ci", "Al", "Im", "Ai", "Iv"})
            Mostra(r, QLatin1String(slot) + n, conteggi);
    }
    // CausaleTrasporto is not in this list: FormCreate settled it from Coda alone, so it does not
    // depend on the page.
    for (const char *nome : {"TrasportoMezzo", "Aspetto", "ColliTestata", "InizioTrasporto", "OraTrasporto"})
        Mostra(r, QLatin1String(nome), m_fine && Coda);
    Mostra(r, QStringLiteral("Note"), m_fine);
}

// Shows the listed counterfoil cells on the closing page and blanks them on the others, going by
// the flag the page footer has just set.
void TRepPers1::ChildBand1BeforePrint(rep::PrintContext &)
{
    rep::Report &r = QuickRep1;
    for (const char *nome :
         {"SaldoTesto", "Saldo", "IntestatarioMatrice", "IdNomeMatrice", "IndirizzoMatrice", "CittaMatrice",
          "NumeroMatrice", "DataMatrice", "TotaleMatrice", "DivisaMatrice"})
        Mostra(r, QLatin1String(nome), m_fine);
    // Marked here, when footer and counterfoil have both used m_fine. From now until the next
    // print starts, no footer counts as closing.
    if (m_fine) m_chiuso = true;
}

// --- Opener ---------------------------------------------------------------------------------------

namespace printing {

// Opens the container query for the document's partner, builds the layout with it and returns the
// print job. The dialog's buffer must be filled already, since both the query's parameter and the
// layout come from it.
app::ReportJob ReportModello1(const app::ReportContext &context)
{
    TQRDialog &dialogo = DialogoDocumento(context);
    db::Dataset &testata = *dialogo.Buffer().Table1;
    // The partner code bound to the query below is taken from the current header record.
    testata.First();

    // The partner's returnable containers: what his registered documents unloaded less what
    // they loaded back, per article; kept open with the print manager.
    auto *vuoti = new db::Query(Dati->Database2, &dialogo);
    // The multiplier splits the movements. With -1 the first sum's factor is -1 * (-1 - 1) / 2 = 1
    // and the second's is 0; with +1 it is the reverse. So 10 pieces unloaded and 4 loaded back
    // leave a resta of 6. The join on serieprima limits the movements to the partner's documents,
    // and flagcauzione to the lines marked S.
    vuoti->SetSQL(QStringList{
        QStringLiteral("select a.cod_art,a.descriz,sum((((m.colli*m.confezione)+(m.colliomaggio*m."
                       "confezioneomaggio))*-1*(c.moltiplicatore-1)/2))-sum((((m.colli*m.confezione)+(m."
                       "colliomaggio*m.confezioneomaggio))*(c.moltiplicatore+1)/2)) as resta"),
        QStringLiteral("from articoli a,magazzino m,fatture f,codmag c"),
        QStringLiteral("where f.codice=:Cliente"),
        QStringLiteral(
            "and f.serieprima=m.serieprima and m.codicearticolo=a.cod_art and m.id_mag=c.id_mag and "
            "m.flagcauzione='S'"),
        QStringLiteral("group by cod_art,descriz"), QStringLiteral("order by descriz")});
    vuoti->ParamByName(QStringLiteral("Cliente"))
        .SetAsInteger(testata.FieldByName(QStringLiteral("Codice")).AsInteger());
    // Settled articles drop out, while a negative remainder, more loaded back than unloaded, stays
    // in. ProspettoVuoti thus counts just the articles with something to show.
    vuoti->Filter = [](db::Dataset &riga) {
        return riga.FieldByName(QStringLiteral("RESTA")).AsFloat() != 0;
    };
    vuoti->SetFiltered(true);
    vuoti->Open();

    // Created directly, because the constructor takes the query as a third argument; RepPers1 is
    // therefore assigned by hand. The query has to be open by now, as ProspettoVuoti tests
    // Active() during construction and would leave the table out.
    auto *layout = new TRepPers1(context.owner, context, vuoti);
    RepPers1 = layout;
    CopiaTestiPagina(layout->QuickRep1, context);
    return JobDocumento(*layout, testata, dialogo.IntestatarioDocumento);
}

} // namespace printing
