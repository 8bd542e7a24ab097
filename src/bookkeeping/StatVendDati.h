#pragma once

#include <QDate>
#include <QString>

#include <array>

namespace db {
class Database;
class Dataset;
class Query;
} // namespace db

// The figures of the sales and invoicing statistics of an account, without their windows.
namespace bookkeeping {

// An account's ledger lines summed by weekday (row 0: cells 1..7 Monday..Sunday) and by month
// (row 1: cells 1..12 January..December); cell 0 of a row is its total. The total count of the
// month row is the number of months with lines.
struct StatisticheVenduto {
    static constexpr int Giornaliero = 0;
    static constexpr int Mensile = 1;

    std::array<std::array<double, 13>, 2> importi{};
    std::array<std::array<double, 13>, 2> numeri{};

    static QString Etichetta(int vista, int cella);

    void Azzera();
    // One line of `valore` (credit minus debit) on `data`.
    void Aggiungi(const QDate &data, double valore);
    // Every line of a loaded ledger (its DataReg, NDare and NAvere), from its first row.
    void Somma(db::Dataset &righe);

    // The cells as the window and its report show them.
    QString TestoImporto(int vista, int cella, const QString &formato) const;
    QString TestoNumero(int vista, int cella) const;
    QString TestoMedia(int vista, int cella, const QString &formato) const;
    // The share of the row's total; a total of 0 gives 0.
    QString TestoIncidenza(int vista, int cella) const;
};

// Writes the figures into the workstation's copies SGiorno (items "1".."7") and SMese ("01".."12"),
// in one transaction: existing rows are updated, missing ones are left missing.
void AggiornaCopieLocali(db::Database &local, const StatisticheVenduto &s);

// The invoicing of an account: its documents whose line on the account is not 0 and whose date
// falls in the period, by document kind, with the taxable amount in the company currency.
// `query` is the window's list (fields TIPODOC, IMPORTO, NUMERO and the calculated Media and
// Incidenza).
class Fatturato {
public:
    explicit Fatturato(db::Query &query);
    // Opens the list; returns the sum of the amounts.
    double Carica(int codMas, int codSub, const QDate &inizio, const QDate &fine);
    double TotaleImporti() const { return m_totale; }

private:
    db::Query &m_query;
    double m_totale = 0;
};

} // namespace bookkeeping
