#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

class QSqlQuery;

namespace db {
class Database;
}

// What the bank-batch, bills and financing windows share.
namespace bookkeeping::riba {

inline const QString ErroreRegistrazione =
    QStringLiteral("Errore durante la registrazione. Operazione annullata.");
inline const QString RegistrazioneCompletata = QStringLiteral("Registrazione completata con successo.");

// The kinds of collection through the bank, in the order the windows list them.
const QStringList &TipiScadenza();

// COD_MAS of the ledger group whose FONTE is "Clienti"; 0 when there is none.
int MastroClienti(db::Database &main);

// Binds the values in order and runs the statement; returns the rows it changed. A failure
// throws the server's error.
int Esegui(QSqlQuery &statement, const QVariantList &values);

} // namespace bookkeeping::riba
