#pragma once

#include "platform/core/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <array>

class TDati;

// The payment split of a till receipt in the document's FATTURE row, and the booking of the paid
// part when the rest stays on credit ("Sospeso"). No widget: the payment dialog drives it.
namespace pos {

// The seven payment kinds, in the order of the dialog.
enum Pagamento : int { Contanti, Assegni, Bancomat, CarteCredito, Finanziamenti, UtilizzoBuoni, Sospeso };
inline constexpr int kTipiPagamento = 7;
// FATTURE's column of a payment kind.
QString ColonnaPagamento(int tipo);

struct RigaPagamento {
    std::array<QVariant, kTipiPagamento> importi; // null when empty
    QVariant operatore;
    QVariant numMag;
    int protocollo = 0;
    int codice = 0;
    QString tipoDoc;
    QVariant numDoc;
    QDate dataDoc;
};

// The sum of the amounts, an empty one counting as 0.
Money SommaPagamenti(const RigaPagamento &riga);
// The sum and the total agree as the dialog shows them ("###,###,##0.00").
bool Bilanciato(const RigaPagamento &riga, const Money &totale);
// An operator code is a whole number other than 0.
bool OperatoreValido(const QString &testo);
// "Acc. s/" + kind + " n." + number + " del " + date, within the journal's 40 characters.
QString DescrizioneAcconto(const RigaPagamento &riga);

// What is left on credit spread over a receipt's instalments as its terms spread the total: each
// in proportion to its amount, rounded half away from zero to `decimali`, the last taking what
// the rounding left (one instalment takes it all).
QList<Money> RipartisciSospeso(const QList<Money> &rate, const Money &sospeso, int decimali);

class RegistroPagamento {
public:
    RegistroPagamento(TDati &dati, int serieprima);

    // Reads the FATTURE row; false when there is none.
    bool Leggi(RigaPagamento &riga);
    // Stores the split, the operator and the deposit of the row.
    void Memorizza(const RigaPagamento &riga);
    // The paid part of a sale left partly on credit: the receipt's due dates take the credit,
    // spread as RipartisciSospeso spreads it (a due date left with nothing is removed), and two
    // journal rows of Totale - Sospeso (the subject's with `segno`, the cash account's with the
    // other sign), all in one transaction. Nothing when the receipt has no due date. Returns
    // whether it booked.
    bool RegistraSospeso(const RigaPagamento &riga, const Money &totale, int codMastro, const QString &segno);

private:
    TDati &m_dati;
    int m_serieprima;
};

} // namespace pos
