#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class TDati;

// The cost summaries and the calendar grids of the attendance diary PRESENZE, without widgets.
namespace service {

// What a summary run is asked: a worker above 0 sums that worker's pay ("Competenze"), 0 sums
// the firm's staff cost ("Costo"); an empty job takes every job.
struct ParametriRiepilogo {
    int lavoratore = 0;
    QString lavoro;
    QString divisa;
    QDate dal;
    QDate al;
    bool Paga() const { return lavoratore > 0; }
};

// The SQL of the summary's two queries and their parameter values: the rows ("SELECT *", by
// date) or the totals by rate and currency, over [inizio, fine].
QStringList SqlRighe(const ParametriRiepilogo &p, QVariantMap &valori);
QStringList SqlTotali(const ParametriRiepilogo &p, const QDate &inizio, const QDate &fine,
                      QVariantMap &valori);

struct EsitoRiepilogo {
    double riporto = 0;    // brought forward from 01/01/1900 to the day before "Dalla data"
    double successivi = 0; // pay mode: payments dated after "Alla data" (as positive amounts)
    double periodo = 0;
    double totale = 0;
    QString didascaliaRiporto; // "Riporto al dd/mm/yyyy" or "Costo al dd/mm/yyyy"
    QString didascaliaTotale;  // "Competenze al dd/mm/yyyy" or "Costo al dd/mm/yyyy"
};

// "&Esegui": the balance brought forward, the later payments, the period and the total. In pay
// mode every rate flagged for pay counts (payments too, negative); in cost mode the rates
// flagged for cost of the types below 2. Amounts are converted into the chosen currency; a row
// without currency counts 0.
EsitoRiepilogo CalcolaRiepilogo(TDati &dati, const ParametriRiepilogo &p);

// The monthly grid: fills the local copy `tabella` (emptied first) for the month, one row per
// worker with rows of that month (every worker when `tutte`), the first counted rate code of
// each day and whether a counted row of the day has a memo.
void RiempiMensile(TDati &dati, const QString &tabella, const QString &modalita, int mese, int anno,
                   bool tutte);

// The weekly activity grid: fills `tabella` (emptied first) with the activities of the week of
// `data`, Monday to Saturday, of the department `reparto` (0: all). Returns the Monday.
QDate RiempiSettimana(TDati &dati, const QString &tabella, const QDate &data, int reparto);

} // namespace service
