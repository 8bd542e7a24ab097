#pragma once

#include <QObject>
#include <QStringList>

namespace db {
class Database;
class Query;
} // namespace db

// The unbalanced registrations without their window.
namespace bookkeeping {

// The query's four lines; with massimaPrecisione the balance is cut to hundredths.
QStringList SqlVerificaPrimanota(bool massimaPrecisione);

class VerificaPrimanota : public QObject {
    Q_OBJECT
public:
    explicit VerificaPrimanota(db::Database &database, QObject *parent = nullptr);

    bool MassimaPrecisione = true;
    // datareg, generale, saldo ("###,###,##0.00"), showing only the rows whose saldo is not 0.
    db::Query *Query1 = nullptr;

    // Reruns the query; returns the number of rows shown.
    int RefreshQuery();
};

} // namespace bookkeeping
