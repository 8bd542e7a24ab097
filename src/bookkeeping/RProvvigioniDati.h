#pragma once

#include "platform/core/Money.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class TDati;
namespace db {
class Dataset;
class Query;
} // namespace db

// The commissions of one agent in a period, without the window: the rows of Query1 (one per
// commissioned journal line, or per open due date in "Sospeso") with their amounts converted
// into the chosen currency and signed as the mode counts them, and their totals.
namespace bookkeeping {

enum class ModoProvvigioni { Venduto, Maturato, Sospeso };

// The SQL of a mode, in lines; the period is bound as :dal and :al (the day after the end).
QStringList SqlProvvigioni(ModoProvvigioni modo, bool nonContabili);

struct TotaliProvvigioni {
    Money base, provvigioni, extra;
    Money Totale() const { return provvigioni + extra; }
    // (commissions + extra) / base x 100; 0 for a base of 0.
    double Media() const;
};

class RicercaProvvigioni : public QObject {
    Q_OBJECT
public:
    explicit RicercaProvvigioni(TDati &dati, QObject *parent = nullptr);

    ModoProvvigioni Modo = ModoProvvigioni::Venduto;
    bool NonContabili = false;
    int Agente = 0;
    QDate Dal, Al;
    QString Divisa; // the currency the amounts are shown in

    // Stored datareg, tiporeg, divisa, generale, base_provv, provvig, perc_provv, extra, segno,
    // descrizione, importo, cod_mas, codice; calculated Nimporto, NBase, NProvv, NExtra,
    // RagioneSociale, ProvvsuVend.
    db::Query *Query1 = nullptr;

    // Rebuilds the SQL of the mode and opens the list.
    void EseguiQuery();
    void Chiudi();
    // Reopens an open list, so that every amount is converted again into Divisa.
    void Riconverti();
    // Sums of the listed NBase, NProvv and NExtra (zero when the list is closed).
    TotaliProvvigioni CalcScad();
    // -1 for a credit line in "Venduto" and a debit line in "Maturato", else +1.
    static int Fattore(ModoProvvigioni modo, const QString &segno);

private:
    void CalcFields(db::Dataset &ds);

    TDati &m_dati;
    QHash<int, QString> m_nomi; // partner names by Cod_Cli, read once per search
};

} // namespace bookkeeping
