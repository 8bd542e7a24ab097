#pragma once

#include "app/Dati.h"
#include "bookkeeping/Primanota.h"
#include "support/DataFolder.h"
#include "support/TestDatabases.h"

#include <QString>
#include <QVariantList>

#include <memory>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace test {

// A journal line as the window shows it.
struct Linea {
    QString segno;
    double importo = 0;
    int codMas = 0;
    int codSub = 0;
    QString descrizione;
    bool operator==(const Linea &) const = default;
};
void PrintTo(const Linea &linea, std::ostream *os);

// Appends a line to the registration in the window.
void Riga(bookkeeping::Primanota &p, const QString &segno, double importo, int codMas, int codSub,
          const QString &descrizione = QString());
// Visible lines in order.
QList<Linea> Linee(bookkeeping::Primanota &p);
// Messages of a failing registration.
QStringList Errore(bookkeeping::Primanota &p);

// A fresh company with a small chart of accounts (customers' group 1, suppliers' 2, revenue 3,
// VAT 4, banks 5, cash 6), a customer (10), a supplier (20) and an agent (30), euro and dollar
// (1 USD = 0.8 EUR), a posting template for customers' invoices and the data module connected
// as the main window leaves it. `m_observer` sees only what was committed.
class PrimanotaTest : public DataFolderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A journal window's logic with its work tables and a new registration.
    std::unique_ptr<bookkeeping::Primanota> Apri();

    void Exec(const QString &sql, const QVariantList &params = {});
    void Setting(const QString &column, const QVariant &value);
    QVariant Committed(const QString &sql, const QVariantList &params = {});
    int Count(const QString &table, const QString &where = QString(), const QVariantList &params = {});

    // A stored customer invoice (kind "Documento") of `totale` with its due dates (each of
    // `rate`, keys seriescad from `seriescad` on) and one commission of 10% on the whole amount;
    // returns its GENERALE. Keys are far above what the counters give.
    int FatturaCliente(int protocollo, int serieprima, double totale, const QList<double> &rate,
                       int seriescad, const QString &divisa = QStringLiteral("EUR"));

    Company m_observer;
    std::unique_ptr<TDati> m_dati;
    // Set before SetUp to build the company on the test server under this file name instead: the
    // data module then reaches it as a workstation of the server does, and m_fileSulServer is the
    // path the other workstations open.
    QString m_nomeSulServer;
    QString m_fileSulServer;
};

} // namespace test
