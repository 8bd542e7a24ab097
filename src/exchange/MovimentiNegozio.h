#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

#include <functional>
#include <stdexcept>

namespace db {
class Database;
}

// The files a shop sends its head office: its stock movements (338-character records) and the
// market-research header of a day (100 characters). Windows-1252, CR LF.
namespace exchange {

// A value wider than its field: the message to show.
class MovimentoTroppoLargo : public std::runtime_error {
public:
    explicit MovimentoTroppoLargo(const QString &messaggio) : std::runtime_error(messaggio.toStdString()) {}
};

struct OpzioniMovimenti {
    QString cartella;        // CartellaUpload, with its separator
    QString codiceAffiliato; // this shop's code
    int numero = 0;          // Aggiornamento: its last three digits end the name
    QDate oggi = QDate::currentDate();
    bool riproponi = false; // "Riproponi movimenti già trasmessi": the lines of one day
    QDate periodo;          // that day
    std::function<void(int fatti, int totale)> avanzamento;
};

// "MV" + the shop code filled with "_" to six + "." + the last three digits of the number.
QString NomeMovimenti(const QString &codiceAffiliato, int numero);

// Writes the movements file of the stock lines not yet sent (or of the day) and marks their
// registrations sent, in one transaction: the file is written whole before the marks commit and
// removed when they fail, so that a failure leaves no file and no mark. Throws
// MovimentoTroppoLargo or another exception. Returns the path written.
QString InviaMovimenti(db::Database &main, const OpzioniMovimenti &opzioni);

// The market-research header of the day for the reference deposit, as NielsenPath + yyyymmdd +
// "." + the deposit's Pdv in three digits. Returns the path written.
QString InviaNielsen(db::Database &main, const QDate &giorno);

} // namespace exchange
