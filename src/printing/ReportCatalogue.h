#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What every report code prints with: its opener, its report form, the folder that builds that
// form, how "&OK" and "Ante&prima" output it, and for the report forms of the warehouse, orders,
// point-of-sale and group exchange the description lines and report title they carry. Openers
// and report forms are registered by the folders that build them; the catalogue is what they are
// checked against.
namespace printing {

enum class Uscita {
    Report,    // the report form's report: printed, previewed, exported
    Composito, // several report forms printed as one composite report
    Copie,     // the report once per row of the print manager's copy table
    Diretta,   // a text-mode or serial printer: printed at once, no preview
};

struct VoceCatalogo {
    int codice = 0;
    QString opener;    // the print manager's opener of the code
    QStringList forme; // the report form; a composite: its name, then its members in order
    QString cartella;  // the source folder that builds the form (src/<cartella>)
    Uscita uscita = Uscita::Report;
    // The form's own description lines and report title, when the catalogue records them.
    bool descritto = false;
    QStringList descrizione;  // QuickRep1's lines 0 and 1
    QString titolo;           // QuickRep1's report title (names the group upload file)
    bool testiPagina = true;  // the form carries the labels TestaPagina and PiediPagina
    bool leggeCodice = false; // the form (or opener) reads the code to choose its variant

    // The report form class that the opener creates first (a composite's first member).
    QString Forma() const;
};

// Every code from 1 to 162 that prints something, in code order.
const QList<VoceCatalogo> &CatalogoReport();
// The row of a code; null for the codes without a report and for codes above 162.
const VoceCatalogo *VoceReport(int codice);

} // namespace printing
