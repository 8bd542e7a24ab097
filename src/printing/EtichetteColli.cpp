/*
 * Fills the local table Colli with one label row per parcel. Constructing a ScritturaColli deletes
 * the rows already there and prepares the insert; Aggiungi then reuses that statement, so several
 * shipments can follow one another in the table.
 */
#include "printing/EtichetteColli.h"

#include "platform/db/Database.h"
#include "platform/db/Error.h"

#include <QSqlError>

namespace printing {

ScritturaColli::ScritturaColli(db::Database &local)
{
    local.ExecSQL(QStringLiteral("DELETE FROM Colli"));
    m_insert = local.Prepare(QStringLiteral(
        "INSERT INTO Colli (Collo, Colli, Nominativo, Aggiuntiva, Indirizzo, Cap, Prov, Citta, "
        "DestinazioneMerce, DestinazioneIndirizzo, DestinazioneCap, DestinazioneCitta, "
        "DestinazioneProv, Documento, Agente) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
}

void ScritturaColli::Aggiungi(const EtichettaCollo &e, int colli)
{
    // The order is that of the INSERT columns from Nominativo on, where Prov comes before Citta.
    // Placeholders 0 and 1 are the parcel number and the count, so testi[0] goes to 2 and
    // testi[12] to 14.
    const QString testi[] = {e.nominativo,
                             e.aggiuntiva,
                             e.indirizzo,
                             e.cap,
                             e.prov,
                             e.citta,
                             e.destinazioneMerce,
                             e.destinazioneIndirizzo,
                             e.destinazioneCap,
                             e.destinazioneCitta,
                             e.destinazioneProv,
                             e.documento,
                             e.agente};
    for (int i = 0; i < 13; ++i)
        m_insert.bindValue(i + 2, testi[i]);
    // The texts stay bound between executions: colli = 3 writes 1 of 3, 2 of 3 and 3 of 3. A
    // failed insert throws and leaves the rows already written to the caller's transaction.
    for (int collo = 1; collo <= colli; ++collo) {
        m_insert.bindValue(0, collo);
        m_insert.bindValue(1, colli);
        if (!m_insert.exec()) throw db::ServerError(m_insert.lastError());
    }
}

} // namespace printing
