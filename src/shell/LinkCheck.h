#pragma once

#include <QList>
#include <QString>

class TDati;

// The check of the links between the registration, stock and price tables: rows whose parent
// row is missing, and stock lines whose article and code pair no purchase-list row holds.
namespace shell {

struct LinkCheckRow {
    QString label;     // "Primanota", "Documenti", ...
    QString count;     // "select count(*) as totrec from <table> <alias>"
    QString condition; // "where not exists(...)"
    QString deletion;  // "delete from <table> <alias>"
};

// The eight checks in the order they run: journal lines first, so that the rows that hang on
// deleted journal lines are found orphans in the same run.
const QList<LinkCheckRow> &LinkCheckRows();

struct LinkCheckResult {
    QString label;
    int orphans = 0; // counted after any deletion
    int total = 0;
};

struct LinkCheckReport {
    QList<LinkCheckResult> rows;
    int brokenPairs = 0; // left after any repair
    int stockLines = 0;  // the total shown beside them: the stock lines
};

// The statements of the lost links: the broken pairs, and the documents of their lines.
QString BrokenPairsSql();
QString BrokenPairDocumentsSql();

// Runs the checks. With `correggi`, each check first deletes its orphans in a transaction of
// the System connection, and each broken pair is repaired in a transaction of the main
// connection (any transaction open there is rolled back first). A deletion or a repair that
// fails is rolled back and passed over: the counts show what is left.
LinkCheckReport VerificaCollegamenti(TDati &dati, bool correggi);

} // namespace shell
