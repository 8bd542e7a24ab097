#pragma once

#include <QDate>
#include <QString>

namespace db {
class Database;
}

// Merging a received update packet into the company.
namespace exchange {

// The suppliers and the customers of one packet, each table in one transaction of the main
// connection: a failure rolls its table back whole and is thrown (db::Error or
// std::runtime_error naming packet, table, row and field), leaving the packet to wait.
class Scarico {
public:
    Scarico(db::Database &main, const QString &cartella, int numero,
            const QDate &oggi = QDate::currentDate());

    // TxFor: found by VAT number, else by code; a supplier found by VAT number takes the
    // sender's code.
    void Fornitori();
    // TxCli: found by code; the carrier and the VAT code are found by their codes (0 when not).
    void Clienti();

private:
    db::Database &m_main;
    QString m_cartella;
    int m_numero;
    QDate m_oggi;
};

} // namespace exchange
