#pragma once

#include "masterdata/RepCodici.h"

class TFSchede;
class TRicSche;
namespace db {
class Query;
}

// Report 96, "Piano Lavoro Schede Riparazioni": one line per card of the search form that asked,
// as filtered and ordered there. Nothing is printed for an empty result.
class TRepSLav : public masterdata::TRepElenco {
    Q_OBJECT
public:
    TRepSLav(QObject *owner, TRicSche &ricerca);
    ~TRepSLav() override;

    db::Query *Query1 = nullptr;
};

namespace rep {
class TableSource;
}

// Reports 91 "Elenco Assistenze" and 92 "Elenco Prodotti Finiti": each centre (model) with the
// rows of its intervention types below it.
class TRepAss : public masterdata::TRepElenco {
    Q_OBJECT
public:
    explicit TRepAss(QObject *owner);
    ~TRepAss() override;

private:
    std::unique_ptr<rep::TableSource> m_dettagli;
};

class TRepFin : public masterdata::TRepElenco {
    Q_OBJECT
public:
    explicit TRepFin(QObject *owner);
    ~TRepFin() override;

private:
    std::unique_ptr<rep::TableSource> m_dettagli;
};

// Report 114, "Riepilogo Dettaglio Interventi": each card of the search that asked with its
// labour and fitted parts, and the totals of parts and labour.
class TRepInt : public masterdata::TRepElenco {
    Q_OBJECT
public:
    TRepInt(QObject *owner, TRicSche &ricerca);
    ~TRepInt() override;

    db::Query *Query1 = nullptr;

private:
    std::unique_ptr<rep::TableSource> m_parti;
};

// Report 97, "Stampa Referti": the repair report of a card of the search that asked (its row
// being printed, else its current row). Its print marks the card reported (RIF_SCHEDA); a
// preview or a manager left without printing does not.
class TRepRef : public printing::ReportForm {
    Q_OBJECT
public:
    TRepRef(QObject *owner, const QVariantMap &riga);
    ~TRepRef() override;

private:
    std::unique_ptr<rep::TableSource> m_scheda;
    std::unique_ptr<rep::TableSource> m_parti;
};

// Report 94, "Scheda Servizio": the acceptance receipt of the card on the form that asked, with
// the company, the customer, the appliance, the declared fault, the conditions and the
// counterfoil; printed even for an empty card.
class TRepSch : public printing::ReportForm {
    Q_OBJECT
public:
    TRepSch(QObject *owner, const TFSchede &scheda);
    ~TRepSch() override;

private:
    std::unique_ptr<rep::TableSource> m_riga;
};

namespace service {
// The card form that asked for a report: the nearest one among the owners of `owner`.
TFSchede *SchedaRichiedente(QObject *owner);
// The card search that asked for a report: the nearest one among the owners of `owner`.
TRicSche *RicercaRichiedente(QObject *owner);
void RegisterSchedeReports();
} // namespace service
