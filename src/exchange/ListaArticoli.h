#pragma once

#include "platform/io/TabellaFileScrittura.h"

#include <QList>
#include <QString>

namespace app {
struct RigaListaArticoli;
}
namespace db {
class Database;
}

// The article list of the sales selection, which a document reads back as its lines.
namespace exchange {

// The columns of "TxDoc.db": Id_Art (text), Descriz (text), Quantita (number).
const QList<io::CampoTabella> &TracciatoTxDoc();

// Writes the rows in their order as folder + "TxDoc.db", replacing an earlier list whole, and
// keeps them in the workstation's TxDoc when `locale` is given. Throws std::runtime_error when no
// folder is set or the file cannot be written.
void ScriviListaArticoli(const QString &cartella, const QList<app::RigaListaArticoli> &righe,
                         db::Database *locale = nullptr);

} // namespace exchange
