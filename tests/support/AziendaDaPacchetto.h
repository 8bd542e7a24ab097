#pragma once

#include <QDate>
#include <QString>

namespace test {

// A company that got its master data and movements by packet: a company as the program has just
// created it (schema and starting set) that received, whole ("Completo"), the update packet of
// the company in use (support/AziendaInUso.h) carrying everything changed since
// PacchettoDalGiorno(), with EAN and PLU codes and movements. Its articles, code rows, prices,
// suppliers, customers and registrations are the receiver's copies, under the receiver's keys.
//
// Puts the default company (db/Varnetica.fdb) in `dataFolder`, the data folder of a program that
// is not running there. The company is built once per process and copied for every later call.
void CreaAziendaDaPacchetto(const QString &dataFolder);

// Removes the company built for the process (see RimuoviAziendaCostruita).
void RimuoviAziendaDaPacchettoCostruita();

// Writes the company in use's packet as packet `numero` in `cartella` (ending with the
// separator), as "Invia" makes it on the last day of the company in use. The company in use is
// copied into a temporary folder for this.
void PacchettoAziendaInUso(const QString &cartella, int numero);

// The first day of the packet of the company in use.
QDate PacchettoDalGiorno();

} // namespace test
