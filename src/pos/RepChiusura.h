#pragma once

#include "masterdata/RepCodici.h"

namespace db {
class Query;
}

// The reports of the cash closing: the day's register (124), its hourly statistics (125) and
// unbalanced documents (138), read from the open "Chiusura Giornata"; and the period's register
// (126 by day, 148 by operator) and statistics (127 by hour, 149 by operator), over the period
// of the report-parameter dialog.

class TRepGiorn : public masterdata::TRepElenco { // 124 "Registro Cassa"
    Q_OBJECT
public:
    explicit TRepGiorn(QObject *owner);
    ~TRepGiorn() override;
    db::Query *Query1 = nullptr;
};

class TRepStatV : public masterdata::TRepElenco { // 125 "Chiusura Giornata", per hour
    Q_OBJECT
public:
    explicit TRepStatV(QObject *owner);
    ~TRepStatV() override;
    db::Query *Query1 = nullptr;
};

class TRepSbi : public masterdata::TRepElenco { // 138 "Movimenti Sbilanciati"
    Q_OBJECT
public:
    explicit TRepSbi(QObject *owner);
    ~TRepSbi() override;
    db::Query *Query1 = nullptr;
};

class TRepPer : public masterdata::TRepElenco { // 126 per day, 148 per operator
    Q_OBJECT
public:
    TRepPer(QObject *owner, const app::ReportContext &context);
    ~TRepPer() override;
    db::Query *Query1 = nullptr;
};

class TRepStatP : public masterdata::TRepElenco { // 127 per hour, 149 per operator
    Q_OBJECT
public:
    TRepStatP(QObject *owner, const app::ReportContext &context);
    ~TRepStatP() override;
    db::Query *Query1 = nullptr;
};

namespace pos {
void RegisterChiusuraReports();
// "Operatore n. " + number, or "Altri Operatori" for 0.
QString NomeOperatore(int operatore);
} // namespace pos
