#pragma once

#include <QString>
#include <QVariant>

#include <functional>

namespace db {
class Database;
class Dataset;
} // namespace db

// Rules of the bookkeeping code tables (ledger groups, sub-accounts, payment terms), kept apart
// from their editors so that the tests drive them on datasets alone.
namespace masterdata {

// --- Ledger groups (MASTRI) ----------------------------------------------------------------------
// A new group is "Economico", fed by "Sottoconti", with no statistics ("Nessuna").
void InstallMastriRules(db::Dataset &mastri);

// --- Sub-accounts (SOTTOCONTI) -------------------------------------------------------------------
// A new sub-account holds its balances in the currency `divisa` gives (PUNTATORI.Divisa), at 0.
void InstallSottocontiRules(db::Dataset &sottoconti, std::function<QString()> divisa);
// The group the shared sub-account list holds for a sub-account; null when it is not there.
QVariant GruppoRegistrato(db::Dataset &sottocontiCondivisi, int codSub);
// Moves the journal lines of a sub-account from one group to the other (in the connection's
// open transaction); returns the lines moved.
int SpostaRighePrimanota(db::Database &database, int codSub, int daMastro, int aMastro);

// --- Payment terms (PAGAMENTI) --------------------------------------------------------------------
extern const QString kValoreNonCorretto;   // "Valore non corretto"
extern const QString kSommaPercentuali;    // "La somma delle percentuali non è corretta."
extern const QString kSottocontoImmediato; // "E' necessario specificare un sottoconto per ..."
// A new payment term: no due-date type, not at month end, not cash on delivery, not immediate,
// no discount. Declares the fields PERC1 to PERC4 and SCAD1 to SCAD4, so it is called before the
// dataset opens. Each instalment's per cent must lie in 0..100 and needs the days of the same
// instalment when above 0 ("Valore non corretto"); days set to 0 (or cleared) clear the per cent.
void InstallPagamentiRules(db::Dataset &pagamenti);

enum class EsitoPagamento { Corretto, SommaPercentuali, SottocontoMancante };
// The checks of a payment term before it is posted: the per cents add up to 0 or 100, and an
// immediate payment names the sub-account that receives it.
EsitoPagamento ControllaPagamento(const db::Dataset &pagamenti);

} // namespace masterdata
