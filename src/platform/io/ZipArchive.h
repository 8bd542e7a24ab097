#pragma once

#include <QString>
#include <QStringList>

// Zip archives of the shop network: flat members, written whole or not at all, and extracted
// only when every entry is safe and sound.
namespace io {

// Writes an archive holding the files by their names alone (no folders), deflated at level 9.
// The archive is written under a temporary name in the same folder and renamed when it is
// complete, replacing an archive of the same name; the files are read while it is written, so
// they must stay until this returns. Throws std::runtime_error with an Italian message naming
// the archive, leaving no archive and no temporary file.
void ScriviZip(const QString &archivio, const QStringList &file);

// Whether an entry name may become a file of the destination folder: not empty, no path
// separator (so no folder, no absolute name, no ".."), no drive or stream colon, no control
// character, not "." or "..".
bool NomeVoceSicuro(const QString &nome);

// What an extraction did.
struct EsitoEstrazione {
    bool riuscita = false;
    // When refused or damaged: the entry at fault, or the archive's own fault when no entry is.
    QString voce;
    QString motivo;
    QStringList estratti; // the names written, in archive order
};

// Extracts every entry of the archive into the folder, replacing files of the same name. Every
// entry name is checked first; then every entry is read (with its CRC checked) into a private
// subfolder of the folder, and only when all are sound are they moved into place. A refused or
// damaged archive therefore writes nothing into the folder.
EsitoEstrazione EstraiZip(const QString &archivio, const QString &cartella);

// The names of the entries, in archive order; throws std::runtime_error when the archive cannot
// be opened.
QStringList VociZip(const QString &archivio);

} // namespace io
