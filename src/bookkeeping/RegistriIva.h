#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <utility>

// What the VAT registers share: the period typed in the report-parameter dialog, the ledger
// group of the register's partners and the register queries; and the registration of the VAT
// registers, the VAT summary and the sales-register export.
namespace bookkeeping {

enum class Registro { Corrispettivi = 110, Vendite = 111, Acquisti = 112 };

// A date typed in a parameter field; one that does not read refuses the report
// (db::Error "'<text>' non è una data valida").
QDate DataDigitata(const QString &text);

// The period of a register: the two date fields, whichever period option is chosen. With "Tutti
// i movimenti" a field left blank (a new profile has no default dates) stands for the first or
// last day of every movement. Throws as DataDigitata.
std::pair<QDate, QDate> PeriodoRegistro(bool tuttiMovimenti, const QString &dal, const QString &al);

// The ledger group of the customers (Fonte "Clienti") or suppliers ("Fornitori"): the first in
// description order of the data module's list, refreshed. None refuses the register
// (db::Error "Il mastro clienti non è stato definito!" / "Il mastro fornitori ...").
int MastroRegistro(Registro registro);

// The register's query: parameters Inizio and fine (registration dates), and Mastro for the
// sales and purchase registers.
QStringList SqlRegistro(Registro registro);
// The sign of a document's stored amounts in its register, as an SQL expression over FATTURE f
// and the SEGNI s of the document's partner line (the PRIMANOTA row with the header's
// Serieprima): +1 for a sale or a purchase, -1 for a credit note; a supplier's side is read the
// other way round, as the purchase register does.
QString SegnoRegistro();
// The customers or suppliers with documents of a year: parameters Sog, Inizio and Fine.
QStringList SqlRegistroSoggetti(bool clienti);

// Registers reports 110, 111, 112, 158 and 161, the window "Prospetto Iva" and the export of
// the sales register.
void RegisterVatRegisters();

} // namespace bookkeeping
