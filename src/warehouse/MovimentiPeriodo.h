#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace warehouse {

// The lines of the period movements file: 150 characters each, names, addresses, descriptions
// and the supplier's name cut and padded on the right, whole numbers padded on the left. A code
// or a number wider than its field refuses the line (db::Error naming the article and the field)
// rather than be cut into another one or shift the rest of the record.
struct TestataMovimenti {
    QString azienda;
    QDate inizio, fine;
    QString ubicazione, cap, citta, prov;
};
QString RigaTestata(const TestataMovimenti &testata);

struct ArticoloMovimentato {
    QString codice, descrizione, unita, fornitore;
    double carico = 0, scarico = 0;
    double valore = 0;  // sales value, written in cents
    double listino = 0; // list price without VAT, written in cents
    double aliquota = 0;
};
QString RigaArticolo(const ArticoloMovimentato &articolo);

// Writes the file at the path typed (a Windows path goes through the drive map): every line
// ends in CR LF, in the Windows code page. The file is written under a temporary name and
// renamed when complete, so a refused line or a folder that cannot be written leaves nothing
// (db::Error or io::WriteError with the message to show).
void ScriviFileMovimenti(const QString &percorso, const TestataMovimenti &testata,
                         const QList<ArticoloMovimentato> &articoli);

} // namespace warehouse
