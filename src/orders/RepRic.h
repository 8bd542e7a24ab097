#pragma once

#include "printing/ReportForm.h"

#include <QDate>
#include <QStringList>

namespace rep {
class Image;
class Label;
class Memo;
} // namespace rep

// "Ricevuta acconti versati" (89): one page with two copies of the receipt of a deposit, the
// customer's above the dotted line and the company's below it.
class TRepRic : public printing::ReportForm {
public:
    explicit TRepRic(QObject *owner);

    // The first copy, filled by the caller; CopiaSeconda() repeats it below the line.
    rep::Memo *QRMemo1 = nullptr;
    rep::Label *QRLabel5 = nullptr; // "Annotazioni: ..."
    rep::Label *QRLabel8 = nullptr; // the date
    rep::Memo *QRMemo2 = nullptr;
    rep::Label *QRLabel6 = nullptr;
    rep::Label *QRLabel9 = nullptr;
    rep::Image *QRImage1 = nullptr;
    rep::Image *QRImage2 = nullptr;
    rep::Label *NomeAzienda1 = nullptr;
    rep::Label *NomeAzienda2 = nullptr;

    // Fills the first copy: the memo lines, "Annotazioni: " + annotazioni and the date.
    void Compila(const QStringList &righe, const QString &annotazioni, const QDate &data);
    void CopiaSeconda();
};

namespace orders {
// Registers 89 with the print manager.
void RegisterRicevutaReports();
} // namespace orders
