#pragma once

namespace documents {

// The rounding of document amounts, one rule each, shared by lines, totals, postings and the
// print buffer.

// An amount rounded to the company's amount decimals: halves away from zero.
double ArrotondaImporto(double importo, int decimali);
// An amount or a quantity rounded to whole units: halves away from zero, as every amount.
double ArrotondaUnita(double valore);

} // namespace documents
