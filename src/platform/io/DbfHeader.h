#pragma once

#include <QList>
#include <QString>

namespace io {

// A field of a dBase table as its header declares it.
struct DbfCampo {
    QString nome; // upper case
    char tipo = 'C';
    int larghezza = 0;
    int decimali = 0;
};

// What the header of a dBase file declares, after it has been checked against the file.
struct DbfIntestazione {
    qint64 record = 0;
    int lunghezzaIntestazione = 0;
    int lunghezzaRecord = 0;
    QList<DbfCampo> campi;
};

// Reads the header of a dBase file and checks it against the file's size before anything else
// trusts it: a known version, field descriptors inside the header and ended by their
// terminator, field widths that add up to the record length, and the records the header
// claims held by the file. Throws db::Error with an Italian message naming the file otherwise
// (a file cut in transfer, a damaged header, a file that is not a dBase table).
DbfIntestazione ControllaDbf(const QString &percorso);

} // namespace io
