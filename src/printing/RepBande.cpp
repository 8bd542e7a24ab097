/*
 * Places ready-made groups of elements on a report band: column headings, page numbers, document
 * details, a row of totals and a VAT summary. Captions stand at a given height with their values
 * kSotto lower. Document details and totals are fields bound to the data source passed in, while
 * the VAT rows are placeholder texts that start hidden. Nothing is kept between calls; each
 * function only adds named elements to the band it receives.
 */
#include "printing/RepBande.h"

#include "platform/report/Band.h"
#include "platform/report/Elements.h"
#include "printing/RepVertDati.h"

#include <algorithm>
#include <iterator>

namespace printing {

namespace {

constexpr double kPasso = 3.6; // rows of a box
constexpr double kSotto = 3.5; // a value below its caption

} // namespace

void TitoliColonne(rep::Band &band, std::span<const Colonna> colonne, double top)
{
    // The name is read as Latin-1 and the title as UTF-8, so accented letters belong in titolo
    // only.
    for (const Colonna &c : colonne)
        Didascalia(band, QLatin1String(c.nome), c.left, top, c.width, QString::fromUtf8(c.titolo));
}

void NumeroPagine(rep::Band &band, double left, double top, double larghezzaPagina, double larghezzaPagine)
{
    band.Add<rep::SystemData>(QStringLiteral("Pagina"), left, top, larghezzaPagina, 3.6,
                              rep::SystemKind::PageNumber)
        .GetFont()
        .size = 8;
    // A blank apart, so that the number and "di" never run together.
    constexpr double kSpazio = 1;
    // The blank is taken out of the second width, so the right edge stays at left plus both
    // widths. With left 90 and widths 8 and 14, the number ends at 98 and the count runs from 99
    // to 112.
    band.Add<rep::SystemData>(QStringLiteral("Pagine"), left + larghezzaPagina + kSpazio, top,
                              larghezzaPagine - kSpazio, 3.6, rep::SystemKind::PageCount,
                              QStringLiteral("di "))
        .GetFont()
        .size = 8;
}

void EstremiDocumento(rep::Band &band, double top, rep::DataSource *testata)
{
    const double valore = top + kSotto;
    Didascalia(band, QStringLiteral("CaptionTipo"), 0, top, 40, QStringLiteral("Tipo Documento"));
    Campo(band, QStringLiteral("Tipo"), 0, valore, 40, QStringLiteral("Tipo"), testata);
    Didascalia(band, QStringLiteral("CaptionData"), 42, top, 22, QStringLiteral("Data"));
    Campo(band, QStringLiteral("Data"), 42, valore, 22, QStringLiteral("Data"), testata);
    // One caption covers two fields: it spans 66 to 88, over Numero (66 to 77) and Serie (78 to
    // 88).
    Didascalia(band, QStringLiteral("CaptionNumero"), 66, top, 22, QStringLiteral("Numero"));
    Campo(band, QStringLiteral("Numero"), 66, valore, 11, QStringLiteral("Numero"), testata);
    Campo(band, QStringLiteral("Serie"), 78, valore, 10, QStringLiteral("Serie"), testata);
    Didascalia(band, QStringLiteral("CaptionPagina"), 90, top, 22, QStringLiteral("Pag."));
    NumeroPagine(band, 90, valore, 8, 14);
}

void CelleTotali(rep::Band &band, int celle, double larghezzaRiga, double top, rep::DataSource *testata,
                 const QString &didascaliaSpese)
{
    // The percentages take less room than the amounts; "Contributo RAEE" is the longest caption.
    static const struct {
        const char *caption, *nome, *campo;
        double peso;
    } kCelle[] = {{"Totale", "Lordo", "Lordo", 1},
                  {"% Canale", "ScTestata1", "Sc1", 0.65},
                  {"Valore Sconto", "ScMerce", "ScMerce", 1},
                  {"% Cassa", "ScTestata2", "Sc2", 0.65},
                  {"Valore Sconto", "ScCassa", "ScCassa", 1},
                  {"", "Spesa1", "Spesa1", 1},
                  {"", "Spesa2", "Spesa2", 1},
                  {"", "Spesa3", "Spesa3", 1},
                  {"Contributo RAEE", "Contributo", "Contributo", 1.1},
                  {"Bonifico", "Bonifico", "Bonifico", 1},
                  {"Arrotondamento", "Arrotondamento", "Arrotondamento", 1.05}};
    // Index of "Spesa1" in the table above; it must move if a cell is inserted before it. The
    // order also matters because celle takes the first cells.
    constexpr int kPrimaSpesa = 5;
    constexpr double kSpazio = 1.3; // between two cells
    const int n = std::min(celle, int(std::size(kCelle)));
    double pesi = 0;
    for (int i = 0; i < n; ++i)
        pesi += kCelle[i].peso;
    // Each cell gives up one gap, the last included, so one gap is added to the row first. Two
    // cells in 196.7 give 198 / 1.65 = 120, hence widths of 118.7 and 76.7, which with the 1.3
    // between them fill 196.7 exactly.
    const double unita = (larghezzaRiga + kSpazio) / pesi;
    double left = 0;
    for (int i = 0; i < n; ++i) {
        const double larghezza = unita * kCelle[i].peso - kSpazio;
        // The three expense cells have no caption text in the table. Their caption elements can be
        // named by the caller: index 6 with the prefix "X" becomes "X2", while an empty prefix
        // gives "CaptionSpesa2".
        const bool spesa = i >= kPrimaSpesa && i < kPrimaSpesa + 3;
        const QString caption = spesa && !didascaliaSpese.isEmpty()
                                    ? QString(didascaliaSpese + QString::number(i - kPrimaSpesa + 1))
                                    : QString(QStringLiteral("Caption") + QLatin1String(kCelle[i].nome));
        // Captions stand over their amounts' right edge: a left caption over a right amount reads as
        // the next cell's.
        Didascalia(band, caption, left, top, larghezza, QString::fromUtf8(kCelle[i].caption))
            .SetAlignment(rep::Align::Right);
        Campo(band, QLatin1String(kCelle[i].nome), left, top + kSotto, larghezza,
              QLatin1String(kCelle[i].campo), testata, true);
        left += larghezza + kSpazio;
    }
}

void RiepilogoIva(rep::Band &band)
{
    Didascalia(band, QStringLiteral("CaptionCi"), 0, 14, 12, QStringLiteral("C.Iva"));
    Didascalia(band, QStringLiteral("CaptionIm"), 13, 14, 25, QStringLiteral("Imponibile"));
    Didascalia(band, QStringLiteral("CaptionAl"), 40, 14, 34, QStringLiteral("Aliquota Iva"));
    Didascalia(band, QStringLiteral("CaptionIv"), 75, 14, 23, QStringLiteral("Imposta"));
    for (int k = 1; k <= 5; ++k) {
        // The first row lies kSotto below the captions at 14; the fifth starts at 31.9.
        const double top = 17.5 + kPasso * (k - 1);
        Testo(band, QStringLiteral("Ci%1").arg(k), 0, top, 12, QStringLiteral("CIva")).SetVisible(false);
        auto &im = Testo(band, QStringLiteral("Im%1").arg(k), 13, top, 25, QStringLiteral("0,00"));
        im.SetAlignment(rep::Align::Right);
        im.SetVisible(false);
        Testo(band, QStringLiteral("Al%1").arg(k), 40, top, 34, QStringLiteral("Descrizione"))
            .SetVisible(false);
        auto &iv = Testo(band, QStringLiteral("Iv%1").arg(k), 75, top, 23, QStringLiteral("0,00"));
        iv.SetAlignment(rep::Align::Right);
        iv.SetVisible(false);
    }
}

} // namespace printing
