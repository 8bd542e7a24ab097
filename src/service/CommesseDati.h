#pragma once

#include <QDate>
#include <QString>

class TDati;

namespace db {
class Database;
class Dataset;
} // namespace db

namespace service {
struct DocumentoCantiere;

// The work of the job-site report form on its working copies, without widgets: filling a material
// line from an article, importing a registered purchase document, the totals, and moving the
// copies' rows to and from the registration.

// The copies of one report: material lines (DocMov), worker spans and non-conformity spans
// (PresMov).
struct CopieCantiere {
    QString materiale, risorse, nonConformita;
};

// Fills the material line `riga` (in edit) from the article `codArt`: codes, description, the
// VAT rate of its department (of the workstation's standard rate without one), the first
// supplier code, and the last purchase cost up to `data` as net price. False, and nothing
// written, when the article does not exist.
bool ElaboraArticolo(TDati &dati, int codArt, const QDate &data, db::Dataset &riga);

// Appends to `righe` a line for each stock row of the supplier's registered document of that
// kind, number and date whose article still exists, its prices converted into `divisa` and its
// quantity the packages times the pack. Returns the lines appended; -1 when there is no such
// document.
int ImportaAcquisto(TDati &dati, int fornitore, const QString &tipo, int numero, const QDate &data,
                    const QString &divisa, db::Dataset &righe);

// The totals page: the visible lines and spans of the copies.
struct TotaliCantiere {
    double materiale = 0;
    double personale = 0;
    int minuti = 0;
    int risorse = 0;
};
TotaliCantiere CalcTotali(db::Database &local, const CopieCantiere &copie);

// Reads the copies' rows (hidden ones too) into `documento`'s lists, in their order.
void LeggiCopie(db::Database &local, const CopieCantiere &copie, DocumentoCantiere &documento);
// Writes the registered keys of `documento`'s lists back to the copies' rows, in the same order
// LeggiCopie read them: a repeated registration updates those rows.
void ScriviChiavi(db::Database &local, const CopieCantiere &copie, const DocumentoCantiere &documento);
// Empties the copies and fills them with a reloaded report's rows.
void CaricaCopie(TDati &dati, const CopieCantiere &copie, const DocumentoCantiere &documento);

} // namespace service
