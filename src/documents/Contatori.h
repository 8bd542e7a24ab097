#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace db {
class Database;
}

namespace documents {

// How many values of each counter of the settings record to take, or the first value of each
// block taken (0 where none was asked for).
struct BloccoContatori {
    int protocollo = 0, serieprima = 0, seriemag = 0, seriescad = 0, serieprovv = 0;
};

// The PROGRESSIVI column of a numbering series, named by its letter ("A"; empty for A) or by its
// column ("SerieA"): "SERIEA". Every take, trace and give-back of a number names it so.
QString ColonnaSerie(const QString &serie);

// The next number of a document counter (a PROGRESSIVI row and its series column), as
// TDati::Progressivo "W" takes it.
struct ProssimoNumero {
    QString tipo;
    QString serie; // as ColonnaSerie reads it
    int preso = 0; // filled by the take
};

// Several counters at once, in one committed transaction of the settings connection `system`:
// a block of n values is the n consecutive values that n single takes in a row would give
// (TDati::Puntatore). With `numero`, the document number is taken in the same transaction. A
// take that meets another workstation's runs again until it succeeds or the bound of
// app::Contesa passes; any other failure throws db::Error and takes nothing.
// The take of a document number leaves a trace (NUMERIPRESI) until a registration uses it.
BloccoContatori PrendiContatori(db::Database &system, const BloccoContatori &quanti,
                                ProssimoNumero *numero = nullptr);

// A registration uses the number taken: its trace goes, in the registration's transaction.
void UsaNumero(db::Database &database, const ProssimoNumero &numero);
// A registration that failed gives its number back while no later number was taken: true when
// the counter went back. Its own committed transaction of the settings connection.
bool RestituisciNumero(db::Database &system, const ProssimoNumero &numero);

// A number taken and never used: neither given back nor used by a registration.
struct NumeroNonUsato {
    QString tipo, serie;
    int numero = 0;
    QDateTime preso;
};
QList<NumeroNonUsato> NumeriNonUsati(db::Database &database);

} // namespace documents
