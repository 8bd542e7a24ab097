#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class TDati;
class TFImposta;
namespace db {
class Query;
}

// The data of the document totals per partner and document kind (report code 84).
namespace printing {

// The choices of the report-parameter dialog the totals read.
struct ScelteDocumenti {
    bool clienti = true;      // customers, else suppliers
    bool soloPeriodo = false; // only documents dated in the period
    QDate inizio, fine;
};

// From the parameter dialog: customers when its RadioButton9 is on, the period when "Solo
// periodo" (RadioButton2) is on, the dates typed in MaskEdit1 and MaskEdit2.
ScelteDocumenti ScelteDaImposta(const TFImposta &imposta);

// The ledger group of the partner kind: Cod_Mas of the group (TDati::Mastri, read again) whose
// Fonte is "Clienti" or "Fornitori"; 0 when there is none.
int MastroDiFonte(TDati &dati, bool clienti);

// The totals query (select, FROM, WHERE, group by, order by): each document's taxable amount
// in the company currency on the side of its partner's journal line, summed per partner and
// document kind, with the count of documents. The WHERE line binds :cod_mas, and with
// soloPeriodo :inizio and :fine.
QStringList DocumentiSql(bool clienti, bool soloPeriodo);

// Puts the totals query in `query` with its parameters (the group of the kind and, with "Solo
// periodo", the two dates) and opens it.
void ApriDocumenti(db::Query &query, const ScelteDocumenti &scelte, int mastro);

} // namespace printing
