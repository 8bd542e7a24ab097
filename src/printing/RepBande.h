#pragma once

#include <QString>

#include <span>

namespace rep {
class Band;
class DataSource;
} // namespace rep

// The bands' pieces that several document layouts declare alike, each at its own place on the
// page: the column titles, the document's references with its page count, the row of totals and
// discounts and the VAT summary of the page footer.
namespace printing {

// A column of the lines: the title's name and text, and where it stands.
struct Colonna {
    const char *nome, *titolo;
    double left, width;
};
// The column titles as captions at `top`.
void TitoliColonne(rep::Band &band, std::span<const Colonna> colonne, double top);

// "Pagina" (the page number) and "Pagine" ("di " and the real count of the prepared pages, not an
// estimate from the model's lines per page, which misses descriptions that stretch), in 8 points.
void NumeroPagine(rep::Band &band, double left, double top, double larghezzaPagina, double larghezzaPagine);

// The document's type, date, number with series and page, captions at `top`, values below them.
void EstremiDocumento(rep::Band &band, double top, rep::DataSource *testata);

// The first `celle` cells of the row of totals, discounts, expenses, RAEE contribution, transfer
// and rounding, across `larghezzaRiga` from the band's left edge: a caption at `top` over the
// header's value. The expense captions are named `didascaliaSpese` 1 to 3 when given, else after
// their field as the others.
void CelleTotali(rep::Band &band, int celle, double larghezzaRiga, double top, rep::DataSource *testata,
                 const QString &didascaliaSpese = {});

// The footer's VAT summary: captions and five slots (Ci, Im, Al, Iv), hidden until filled.
void RiepilogoIva(rep::Band &band);

} // namespace printing
