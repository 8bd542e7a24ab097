#pragma once

#include "printing/ReportForm.h"

#include <QDate>

namespace rep {
class TableSource;
}

namespace bookkeeping {

// "Riepilogo Presentazioni" (141, landscape): every presented due date by bank account, with
// the account's total and the grand total, over a period or all of them.
class TRepRPres : public printing::ReportForm {
public:
    // Without a valid period every presented due date prints.
    TRepRPres(QObject *owner, const QDate &dal, const QDate &al);

    rep::TableSource *Righe = nullptr;

private:
    void Carica();
    void BuildReport();

    QDate m_dal, m_al;
};

} // namespace bookkeeping
