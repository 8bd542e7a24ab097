#pragma once

#include "masterdata/RepCodici.h"

#include <QDate>

namespace db {
class Query;
} // namespace db

namespace bookkeeping {

// The VAT registers of a period by registration date, portrait: 110 "Registro Corrispettivi",
// 111 "Registro Vendite", 112 "Registro Acquisto". Amounts in the company currency; the sales
// and purchase registers sign them by the side of the partner's line and print the "di cui"
// split of the totals. The period is the two dates typed in the parameter dialog.
class TRepRegistro : public masterdata::TRepElenco {
    Q_OBJECT
public:
    TRepRegistro(QObject *owner, int codice, const QDate &inizio, const QDate &fine);
    ~TRepRegistro() override;

    db::Query *Query1 = nullptr;
    rep::Label *Sottotitolo = nullptr;
};

class TRepCorr : public TRepRegistro {
    Q_OBJECT
public:
    TRepCorr(QObject *owner, const QDate &inizio, const QDate &fine);
};
class TRepRVen : public TRepRegistro {
    Q_OBJECT
public:
    TRepRVen(QObject *owner, const QDate &inizio, const QDate &fine);
};
class TRepRAcq : public TRepRegistro {
    Q_OBJECT
public:
    TRepRAcq(QObject *owner, const QDate &inizio, const QDate &fine);
};

// 158: the customers or suppliers with documents in a year, each once in name order, landscape.
class TRepCF : public masterdata::TRepElenco {
    Q_OBJECT
public:
    TRepCF(QObject *owner, bool clienti, int anno);
    ~TRepCF() override;

    db::Query *Query1 = nullptr;
    rep::Label *Sottotitolo = nullptr;
};

// 161 "Movimenti per Causale Iva": the stock lines that the VAT summary's detail window shows,
// landscape, with their total.
class TRepDIva : public masterdata::TRepElenco {
    Q_OBJECT
public:
    explicit TRepDIva(QObject *owner);
    ~TRepDIva() override;
};

// Registers 110, 111, 112, 158 and 161 with the print manager.
void RegisterVatReports();

} // namespace bookkeeping
