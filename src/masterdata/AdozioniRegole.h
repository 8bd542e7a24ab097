#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace db {
class Database;
class Query;
} // namespace db

namespace masterdata {

// The four SQL lines of a class's book list and its parameters: the books a school adopts whose
// classes contain the class text (bound, upper case; empty selects every book of the school).
// The book import of documents copies the same lines.
void PreparaClasse(db::Query &libri, const QString &istituto, const QString &classe);

// The calculated fields of a book list: EDITORE (the publisher's name), CODICE (see CodiceLibro)
// and PREZZO (with VAT, lists 1 then 2 at today; 0 when there is none).
void AggiungiCampiLibro(db::Query &libri);

// The code printed for a book: its EAN, else its standard code when that differs from the
// article's own code, else empty.
QString CodiceLibro(db::Database &main, int codArt, const QString &idArt);

// The fourth SQL line and the second description line of the adoption summary: one publisher
// (by its code, bound) or every publisher with a code ("Generale").
QStringList SqlRiepilogoAdozioni(const QString &codEdi);

// Per year of sales of a book (its sale movements, turned positive): ANNO, VENDITE and ACQUISTI,
// the purchases of the same year (null when there were none). By year.
QList<QVariantMap> AnniLibro(db::Database &main, int codArt);

} // namespace masterdata
