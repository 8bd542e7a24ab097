#pragma once

#include "platform/core/Money.h"

#include <QString>

class TDati;

namespace db {
class Table;
}

namespace bookkeeping {

// Replacing a customer's open due dates by new bills: the due dates outside any batch are
// loaded into the local table "selezione", the bills typed into "riba" must add up to the
// same amount, and registering deletes the one and inserts the other in one transaction. The
// new bills wait for presentation (batch 0) under the kind chosen. Amounts of both tables are
// in the company currency.
class Riba {
public:
    explicit Riba(TDati &dati);
    ~Riba();
    Riba(const Riba &) = delete;
    Riba &operator=(const Riba &) = delete;

    db::Table *Selezione = nullptr; // local "selezione", in due-date order
    db::Table *Appunti = nullptr;   // local "riba", in the order typed

    QString Nominativo; // the customer of the last selection
    Money TotaleSelezione;
    Money Differenza; // TotaleSelezione minus the bills' total
    int ProtocolloRiferimento = 0;
    int SerieprimaRiferimento = 0;

    // Empties both tables and loads the due dates of the customer with this VAT number whose
    // journal line is on the customers' group and that are in no batch. The reference becomes
    // the last debit due date. Returns false when the customer has none. Throws db::Error
    // when the customers' group is missing or the database fails.
    bool PreparaSelezione(const QString &partitaIva);
    // Closes both tables (a new VAT number is being typed).
    void ChiudiTabelle();

    // Sum of the bills' amounts.
    Money TotaleAppunti() const;
    // Differenza from the selection total and the bills.
    void Ricalcola();
    // Takes the current due date out of the selection (the server is not touched): a debit
    // lowers the total, a credit raises it.
    void RimuoviScadenza();

    // Registers the bills in place of the selected due dates. Returns the message that refuses
    // the registration, empty on success. A selected due date another workstation replaced,
    // collected, presented or removed since the selection was made throws db::ItemTaken naming
    // it, and nothing is written. A database error rolls every row back and throws.
    QString Registra(const QString &tipoScadenza);

private:
    void SvuotaTabelle();
    // One attempt of the registration, in a transaction of its own.
    void SostituisciScadenze(const QString &tipoScadenza);
    TDati &m_dati;
};

} // namespace bookkeeping
