#pragma once

#include <QSqlQuery>
#include <QString>

namespace db {
class Database;
}

// The parcel labels of the local store (table Colli): one row per parcel, numbered 1..n of n,
// which the label report prints. The document form writes those of one document, the carrier
// delivery list those of a whole day's deliveries.
namespace printing {

// The texts of one shipment's labels.
struct EtichettaCollo {
    QString nominativo, aggiuntiva, indirizzo, cap, citta, prov;
    QString destinazioneMerce, destinazioneIndirizzo, destinazioneCap, destinazioneCitta, destinazioneProv;
    QString documento, agente;
};

// Empties Colli and appends labels through one prepared statement; the caller owns the
// transaction around it.
class ScritturaColli {
public:
    explicit ScritturaColli(db::Database &local);
    // Rows Collo 1..colli, each with Colli = colli; nothing for 0 or less.
    void Aggiungi(const EtichettaCollo &etichetta, int colli);

private:
    QSqlQuery m_insert;
};

} // namespace printing
