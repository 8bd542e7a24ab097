#pragma once

#include <QDate>
#include <QList>
#include <QString>

class QWidget;
class TDati;

namespace orders {

// One line of an order letter, as the document search shows it.
struct RigaLettera {
    double quantita = 0;
    QString descrizione;   // the line's description
    QString codice;        // the article code shown in the search
    bool articolo = false; // the line's article exists: a second line with Descriz2 and publisher
    QString descriz2, editore;
};

struct DatiLettera {
    QString userName, userInd, userCitta; // the company
    QString fornitore;                    // the supplier's name
    QString stato;                        // the state label of the letter ("INOLTRATO", "DISDETTATO"...)
    QString tipoDoc;
    int numDoc = 0;
    QDate dataDoc;
    QList<RigaLettera> righe;
};

// The order letter, lines ended by CR LF.
QString LetteraOrdine(const DatiLettera &dati);

// The company's lines of the letter and, for each article line, its second description and
// publisher (EDITORI), completed from the database.
void CompletaLettera(TDati &dati, DatiLettera &lettera, const QList<int> &articoli);

// The file the letter is saved into: the default folder, the supplier, " Ord." and the number,
// ".doc". Characters that would leave the folder (separators, "..", a drive, control characters)
// become "_".
QString FileLettera(const QString &cartella, const QString &fornitore, int numDoc);
// Writes the letter in the Windows code page, replacing the file; throws on failure.
void ScriviLettera(const QString &percorso, const QString &testo);

// The mail message of a letter: "mailto:" with subject and body percent-encoded.
QString IndirizzoMail(const QString &indirizzo, const QString &oggetto, const QString &testo);

} // namespace orders
