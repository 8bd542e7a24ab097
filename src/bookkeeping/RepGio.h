#pragma once

#include "bookkeeping/RepScadComune.h"

#include <QDate>

namespace rep {
class TableSource;
}

namespace bookkeeping {

// The journal lines of registrations dated in the period, by date, registration and line, with
// PARTITA (the partner or sub-account by the source of the line's group), CONTO (the group's
// description), MOVIMENTO (the description, followed by " del " and the document's date unless
// it already ends with it) and DATAREG as text. `senzaZeri` leaves out lines of amount 0. They
// replace the rows of `righe`, a row of values each (no map a row: a year holds 100,000 lines).
void RigheGiornale(rep::TableSource &righe, const QDate &inizio, const QDate &fine, bool senzaZeri);

// The description of a journal line with the date of its document.
QString MovimentoConData(const QString &descrizione, const QString &dataDocumento);

// 30 "Giornale Primanota": every registration of the period with its lines, amounts in the
// registration's currency. Lines of amount 0 are left out when the workstation profile's
// DocumentiSospesi is set.
class TRepGio : public rapporti::TRepRapporto {
    Q_OBJECT
public:
    TRepGio(QObject *owner, const QDate &inizio, const QDate &fine);
};

// Registers the journal reports 29, 30, 45, 54 and 84 with the print manager.
void RegisterGiornaleReports();

} // namespace bookkeeping
