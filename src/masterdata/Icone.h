#pragma once

#include <QIcon>

// The small pictures the article forms show in their grids and beside their fields. Qt's own
// standard pictures where one says the same thing; the lock, the price tag and the printer, which
// Qt has not, are drawn here (a sign from a font shows as an empty box where no font has it).
namespace masterdata {

enum class Figura {
    Eliminato,     // a code no longer in use
    Bloccato,      // sale prices locked
    Offerta,       // a supplier offer still valid
    PrezzoVecchio, // a catalogue price older than the supplier's last list
    Affiliato,     // a price row sent by the head office
    Foto,          // the article has a picture
    Note,          // the article has notes
    Documento,     // start a document on the article
    Reparto,       // a department of the catalogue tree
    SottoFamiglia, // a sub-family of the catalogue tree
    Stampa,        // print what the page shows
};

QIcon Icona(Figura figura);

} // namespace masterdata
