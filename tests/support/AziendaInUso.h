#pragma once

#include <QDate>
#include <QString>

namespace test {

// A company as a shop has it after a few weeks of work, for the sweeps over every window and for
// drives: articles with codes, lots, kits, both sale lists and a promotion; customers, suppliers
// and agents with long and accented names; registered invoices, credit notes, delivery notes, an
// order delivered in part, quotes, due dates, journal registrations, till receipts, a repair
// card, staff and exchange packets. Everything is written on a company as the program creates
// it, through the registration paths the windows use, and dated from one fixed day, so that
// tests can check its figures.
//
// Puts the default company (db/Varnetica.fdb) and its outbox in `dataFolder`, the data folder of
// a program that is not running there. The company is built once per process and copied for
// every later call.
void CreaAziendaInUso(const QString &dataFolder);

// Removes the company built for the process. A process that made one calls this after stopping
// the database engine and before it ends: it ends by _Exit, which destroys nothing, and the
// folder (some 15 MB) would otherwise stay in the temporary folder after every run.
void RimuoviAziendaCostruita();

// The last working day of the company in use: its documents and movements stand in the weeks
// before it. What must be "open" whenever a test runs (a promotion, an offer, due dates) lies
// years after it; what is expired lies before it.
QDate GiornoAziendaInUso();

// Figures of the company in use that tests check.
namespace in_uso {
// Customer with open credits from a credit note, and their amount.
inline const QString kClienteConCrediti = QStringLiteral("Rossi Anna");
// A customer whose name fills its column, with accents.
inline const QString kClienteNomeLungo =
    QStringLiteral("Società Cooperativa Caffè & Ferramenta dell'Alta Valle d'Aosta");
// The customer order delivered in part: its article, ordered and delivered quantities.
inline const QString kArticoloOrdinato = QStringLiteral("Quaderno A4 a righe");
inline constexpr double kOrdinato = 20;
inline constexpr double kConsegnato = 8;
// The outbox ("Posta in uscita" in the data folder): a customer's invoice and a supplier's order
// wait there to be sent.
inline const QString kPostaCliente = QStringLiteral("rossi.anna@esempio.it");
inline const QString kPostaFornitore = QStringLiteral("ordini@cartieralombarda.it");
} // namespace in_uso

} // namespace test
