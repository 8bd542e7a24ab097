#pragma once

#include "warehouse/MovimentiPeriodo.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

class QObject;
class TDati;

namespace db {
class Database;
class Query;
} // namespace db

// The two warehouse jobs of the main window: the articles moved in a period (printed, or written
// to the period movements file and the local STATMOV.dbf) and the purchase-price variations
// collected into the local Carrello for their report.
namespace warehouse {

struct PeriodoStatistica {
    QDate inizio, fine;
};
// "Tutti i movimenti" reads from 01/01/0001 to 01/01/9999; otherwise the dates chosen.
PeriodoStatistica PeriodoScelto(bool tutti, const QDate &inizio, const QDate &fine);

// The articles moved in the period, one row per article in department, sub-department and
// description order, with COD_ART, ID_ART, DESCRIZ, ID_MIS, ALI_IVA (the department's rate),
// ID_REP, DES_REP, CARICO, SCARICO, VALORE and the calculated LISTINO (the price of the label
// format's lists today, without VAT; 0 without one) and FORNITORE (the last supplier's name).
// Owned by `parent`, not yet open.
db::Query *StatisticaPeriodo(db::Database &main, const PeriodoStatistica &periodo, QObject *parent);

// Progress of a job: rows done and rows in all.
using Avanzamento = std::function<void(int fatti, int totale)>;

// Writes the period movements file at `percorso` (a Windows path goes through the drive map)
// and refills `statmov` (the local STATMOV.dbf: emptied, created when missing) from the period
// statistics. Nothing is written when a line is refused or the file cannot be written; a table
// that cannot be read or lacks a column says which (io::WriteError / db::Error).
void ScriviStatisticaPeriodo(TDati &dati, const PeriodoStatistica &periodo, const QString &percorso,
                             const QString &statmov, const Avanzamento &avanzamento = {});

// The local STATMOV.dbf beside the workstation's local tables.
QString PercorsoStatMov(TDati &dati);

// One listed purchase of the price variations.
struct AcquistoVariato {
    int codiceArticolo = 0;
    double aliquota = 0;
    QString idArt, descrizione, tipoDoc, numDoc, fornitore, divisa;
    QDate dataDoc;
    double prezzo = 0, quantita = 0;
};

struct Variazioni {
    QList<AcquistoVariato> righe; // in the order listed, articles one after the other
    int variati = 0;              // articles with two rows or more
    QString errore;               // the failure that cut the walk short, empty when none
};

// Walks the purchase history of every article bought (by delivery date) in the period, latest
// purchase first, and lists each price that differs from the one listed before it, stopping
// before the period once two purchases have counted; an article with a single row is left out.
// A failure stops the walk and keeps what was listed so far, with its message in `errore`.
Variazioni
CercaVariazioni(db::Database &main, const QDate &inizio, const QDate &fine,
                const std::function<void(int fatti, int totale, const QString &codice)> &avanzamento = {});

// Empties the local Carrello and writes the listed rows into it, in one transaction.
void ScriviCarrelloVariazioni(db::Database &local, const QList<AcquistoVariato> &righe);

} // namespace warehouse
