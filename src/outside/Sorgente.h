#pragma once

#include "outside/Valori.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace outside {

// The rows of a supplier's table (a dBase file, or a group table file), read one by one with
// the columns a track needs. Opening checks that every needed column is there; a value that does
// not read as what the track expects stops the track with a message naming field and row.
// Failures throw db::Error with an Italian message.
class SorgenteTabella {
public:
    virtual ~SorgenteTabella() = default;

    // A dBase table, by its path.
    static std::unique_ptr<SorgenteTabella> Dbf(const QString &percorso, const QStringList &colonne);
    // A one-table file exchanged between installations (the group tables).
    static std::unique_ptr<SorgenteTabella> TabellaGruppo(const QString &percorso,
                                                          const QStringList &colonne);
    // The dBase reader for a ".dbf" name, the group-table reader otherwise.
    static std::unique_ptr<SorgenteTabella> Apri(const QString &percorso, const QStringList &colonne);

    virtual int Conteggio() const = 0;
    // Moves to the next row; false past the last.
    virtual bool Avanti() = 0;
    // The 1-based number of the current row.
    int Riga() const { return m_riga; }

    // The value as written, trimmed; empty for an empty value.
    virtual QString Testo(const QString &colonna) const = 0;
    // A code (a key that names one product, publisher or EAN): never cut, since cut it would name
    // another one; longer than `larghezza` it stops the track naming field and row.
    QString Codice(const QString &colonna, int larghezza) const;
    // A number: empty counts as 0 (or as null for Valore); anything else that does not read
    // stops the track.
    double Numero(const QString &colonna) const;
    QVariant Valore(const QString &colonna) const;

protected:
    int m_riga = 0;
};

} // namespace outside
