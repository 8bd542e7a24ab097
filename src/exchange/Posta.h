#pragma once

#include <QDate>
#include <QList>
#include <QString>

// The group's communications: document files that arrive in the group download folder.
namespace exchange {

struct Comunicazione {
    QString file;  // the file name, as on disk
    QString testo; // NAME (dd/mm/yyyy)
};

// The list text of a communication: the name in upper case without ".DOC", ".QRP", ".PDF" and
// ".RTF" wherever they occur, then the date in brackets.
QString TestoComunicazione(const QString &file, const QDate &data);
// The communications ("*.doc;*.pdf;*.rtf;*.qrp", ignoring case) of the folder, in file-name order,
// dated by their modification time.
QList<Comunicazione> ComunicazioniAziendali(const QString &cartella);

} // namespace exchange
