#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace db {
class Database;
}

namespace masterdata {

// The list of articles without a standard code of a real supplier (a "<Standard>" row of
// supplier 0 does not count).
QString SqlArticoliSenzaFornitore();

struct FornitoreAcquisto {
    int codCli = 0;
    QString nominativo;
};

// The suppliers the article was bought from, in the order the server gives them.
QList<FornitoreAcquisto> FornitoriAcquisto(db::Database &main, int codArt);
// The same suppliers as a condition over the columns of FORNITORI, the article bound to its marker.
QString CondizioneFornitoriAcquisto();

// An article of the list of those without a standard supplier, as the list showed it.
struct ArticoloSenzaFornitore {
    int codArt = 0;
    QString idArt;
};

// Gives the article the supplier's standard code `codiceProdotto`: a supplier-less code row with
// that code becomes it (keeping its key), else a new row takes the next "alternativi" key.
// Writes on the main connection as it stands: into its open transaction, or at once; only while the article
// is as the list showed it and still without a standard supplier: otherwise db::ItemTaken naming it, nothing
// written.
void RegistraFornitore(db::Database &main, const ArticoloSenzaFornitore &articolo,
                       const QString &codiceProdotto, int codFor, const QString &divisa, const QDate &oggi);

} // namespace masterdata
