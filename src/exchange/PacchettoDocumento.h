#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace db {
class Database;
}

// The package of one document for one shop: the group article and EAN tables of its articles
// and its lines, in "Fatture" with the shop's code in front.
namespace exchange {

// A refusal the user is told as it is.
class PacchettoRifiutato : public std::runtime_error {
public:
    explicit PacchettoRifiutato(const QString &messaggio) : std::runtime_error(messaggio.toStdString()) {}
};
// The files were written but the document could not be marked as sent.
class MarcaNonRegistrata : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct OpzioniPacchetto {
    QString soggetto;         // "Clienti" or "Fornitori" (the document search's list)
    QString cartellaUpload;   // GruppoUpload, with its separator
    int affiliatoVendita = 1; // the price list of a partner that has none
    bool bloccoTx = false;    // the operator may not send a document already sent
    QDate oggi = QDate::currentDate();
    db::Database *locale = nullptr; // the workstation's DocArt, DocEan and DocMag keep the package
};

// The recipient shop's two-digit code: on a supplier document the Pdv of the deposit of its first
// line, on a customer document the partner's Estremi; "00" when neither is a number.
QString DestinatarioDocumento(db::Database &main, int serieprima, const QString &soggetto);

// Writes dd.Art + n, dd.Ean + n and dd.Doc + n (n the document number in five digits) and then
// marks the document sent ("T", DataRit today) in a transaction of its own. Throws
// PacchettoRifiutato with the message to show, MarcaNonRegistrata when only the mark failed (the
// files stay), std::exception for any other failure with no file left. Returns the paths.
QStringList EsportaPacchetto(db::Database &main, int serieprima, const OpzioniPacchetto &opzioni);

} // namespace exchange
