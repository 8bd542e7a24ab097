#pragma once

#include "app/Calcoli.h"
#include "exchange/Gruppo.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>
#include <stdexcept>
#include <utility>

// What the routines of the group-file reader share.
namespace db {
class Database;
}

namespace exchange {

class Preparate;

namespace gruppo {

// A received table: its file, its column names (lower case) and rows.
struct Tabella {
    QString percorso;
    QStringList nomi;
    QList<QVariantList> righe;
};

// A value of a received table that is refused: its message names field, row and file, so that
// the head office can mend what it sent.
class ValoreRifiutato : public std::runtime_error {
public:
    explicit ValoreRifiutato(const QString &messaggio) : std::runtime_error(messaggio.toStdString()) {}
};
// A code of a received table (a key naming one article, supplier, department, sub-family, unit
// or packaging): never cut, since cut it would name another one; longer than `larghezza` it is
// refused with ValoreRifiutato. `riga` counts from 0.
QString Codice(const QString &testo, int larghezza, const QString &campo, const Tabella &tabella, int riga);
// The message of a table abandoned on `e`: a refused value is named after it.
QString MessaggioErrore(const QString &messaggio, const std::exception &e);

// Reads the columns; a required one the file lacks fails, an optional one reads as not given.
Tabella LeggiTabella(const QString &percorso, const QStringList &obbligatorie,
                     const QStringList &facoltative);

QVariant Istante(const QDate &d);
// A received number, read once and strictly (platform/core/NumeroEsterno.h): a number as it
// travels, or a text with the comma the writers' workstation puts; 0 when not given (null or
// blank) and, for a value that does not read, 0 too: check it first with NumeroValido, or read it
// with NumeroCampo.
double Numero(const QVariant &v);
// Whether a received value is no number at all (empty) or one that reads and an amount holds:
// anything else is refused rather than taken as 0 or stored beyond what the program reads back.
bool NumeroValido(const QVariant &v);
// A received number as Numero, refused with ValoreRifiutato naming field, row (from 0) and file
// when it does not read or lies beyond what an amount holds.
double NumeroCampo(const QVariant &v, const QString &campo, const Tabella &tabella, int riga);
// A received whole number (no fraction, not even ",0") within [minimo, massimo]; 0 when not
// given; refused as NumeroCampo otherwise.
int InteroCampo(const QVariant &v, const QString &campo, const Tabella &tabella, int riga, int minimo,
                int massimo);
// A whole number of our own settings; 0 when the text is not one.
int Intero(const QVariant &v);
// A received date ("dd/mm/yyyy"); none when absent ("  /  /"); throws when it is not a date.
std::optional<QDate> Data(const QString &testo, const QString &campo);
QString Taglia(const QString &testo, int lunghezza);

// Statements whose column names come from this unit, never from a file.
void Inserisci(Preparate &q, const char *tabella, const QList<std::pair<const char *, QVariant>> &valori);
void Aggiorna(Preparate &q, const char *tabella, const QList<std::pair<const char *, QVariant>> &valori,
              const QString &dove, const QVariantList &chiave);

// The received-changes log: the row of (codArt, codAlt) changed, else one added; `nuovo` always
// adds one (a new article).
void ScriviLog(db::Database &locale, int codArt, int codAlt,
               const QList<std::pair<const char *, QVariant>> &valori, bool nuovo);

} // namespace gruppo

// The settings the routines follow, read once.
struct Gruppo::Impostazioni {
    int gruppo = 0;
    QString divisa;
    bool pulisciVendita = false, pulisci = false, registroAcquisto = false, taglioPrezzo = false;
    bool nonDuplicare = false, inoltroAutomatico = false, cancellaPdv = false;
    int agenti[3] = {0, 0, 0};
    int magRif = 0;
    QString modelloOrd, modelloImp, gruppoDocumento;
    QString modelloVendite, modelloVenditeBil;
    QHash<QString, app::Divisa> divise;
};

} // namespace exchange
