#pragma once

#include "bookkeeping/Presentazioni.h"
#include "printing/ReportForm.h"

namespace rep {
class TableSource;
}

namespace bookkeeping {

// "Presentazione Appunti" (99): the list of a presented batch for the bank, one block per due
// date. With the settings' Avvisi "S" the notices go to the firm: each block shows the firm's
// address and bank in place of the debtor's.
class TRepRiba : public printing::ReportForm {
public:
    TRepRiba(QObject *owner, const Distinta &distinta);

    rep::TableSource *Righe = nullptr;

private:
    void Carica(const Distinta &distinta);
    void BuildReport();

    QString m_banca; // the portfolio account's name
    QDate m_data;    // presentation date
};

// The page header of the bank reports: the company lines and, with StampaLogo "S", the logo
// at half its size. Returns the bottom of what it placed.
double IntestazioneAzienda(rep::Band &band, double top);

} // namespace bookkeeping
