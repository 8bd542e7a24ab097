#pragma once

#include "support/TestDatabases.h"

#include <QByteArray>
#include <QMap>
#include <QString>

namespace test {

// The companies the sweeps run on, each put in the current data folder as the default company.
enum class TipoAzienda {
    Nuova,       // as the program creates it: schema and starting set
    InUso,       // the company in use (support/AziendaInUso.h)
    DaPacchetto, // a new company that received the company in use's packet (AziendaDaPacchetto.h)
};
QString NomeTipo(TipoAzienda tipo);

// Puts the company of that kind in the current data folder and opens both connections on it.
Company PreparaAzienda(TipoAzienda tipo);

// The files of a folder, by name, read into memory: what a sender wrote once for the process,
// put again in each receiver's folder by Deposita (replacing files of the same name).
using FileInMemoria = QMap<QString, QByteArray>;
FileInMemoria LeggiCartella(const QString &cartella);
void Deposita(const FileInMemoria &file, const QString &cartella);

} // namespace test
