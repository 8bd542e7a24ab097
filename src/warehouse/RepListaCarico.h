#pragma once

#include "masterdata/RepCodici.h"

#include <memory>

namespace db {
class Query;
}
namespace rep {
class TableSource;
}

// The loading lists printed from the rows a caller prepared in the local Bordero: the page list
// (117), the school-book order by publisher (132), the customers of the documents (119, from the
// local txcli), and the raw lists 120 and 162 on the default printer.

class TRepLCar : public masterdata::TRepElenco { // 117 "Lista Carico Impegnativi"
    Q_OBJECT
public:
    TRepLCar(QObject *owner, const QString &riferimento);
    ~TRepLCar() override;

    db::Query *Query1 = nullptr;

private:
    std::unique_ptr<rep::TableSource> m_ean;
};

class TRepOLib : public masterdata::TRepElenco { // 132 "Ordine Libri Scolastici"
    Q_OBJECT
public:
    TRepOLib(QObject *owner, const QString &riferimento);
    ~TRepOLib() override;

    db::Query *Query1 = nullptr;

private:
    std::unique_ptr<rep::TableSource> m_ean;
};

class TRepLCli : public masterdata::TRepElenco { // 119 "Clienti Lista Carico"
    Q_OBJECT
public:
    explicit TRepLCli(QObject *owner);
    ~TRepLCli() override;

    db::Query *Query1 = nullptr;
};

namespace warehouse {
// Registers 117, 119, 120, 132 and 162 with the print manager.
void RegisterListaCaricoReports();
} // namespace warehouse
