#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

#include <functional>

class TDati;

// "Invia a Manutenzione": the queue of article-code changes that the tills (EAN codes) and the
// scales (PLU numbers) must receive, worked out from the label work list.
namespace pos {

// A work-list row as the label form shows it.
struct RigaManutenzione {
    int articolo = 0;
    int listino = 0;   // the price list the label price comes from
    double prezzo = 0; // the label price
    QString offerta;   // "SI" when the label price is a promotion price
};

struct ContatoriManutenzione {
    int ean = 0, eanInserimenti = 0, eanVariazioni = 0, eanCancellazioni = 0;
    int plu = 0, pluInserimenti = 0, pluVariazioni = 0, pluCancellazioni = 0;
};

struct OpzioniManutenzione {
    bool soloEanPlu = true; // "Limita la manutenzione solamente ai codici EAN e PLU"
    bool pulisci = false;   // "Pulisci quelle vecchie"
    int listino1 = 0;       // the current label format's first price list
    QDate oggi = QDate::currentDate();
    QTime ora = QTime::currentTime();
};

struct EsitoManutenzione {
    ContatoriManutenzione contatori;
    bool coda = true; // false under GestioneBattenti "S": labels only, nothing queued
};

// What a device must do with a code: "I", "V", "C", or empty when the code is not the devices'
// (a "Manuale" code that was never loaded).
QString AzioneCodice(const QString &periferica, const QString &inPos);

// Queues the changes of every code of the listed articles, then cancels the codes turned
// "Manuale" after they were loaded, and keeps LISTFOR's record of what the devices hold; all in
// one transaction of the main connection. A failure rolls everything back and throws db::Error.
// `avanzamento` is told the counters after each code.
EsitoManutenzione
InviaAManutenzione(TDati &dati, const QList<RigaManutenzione> &righe, const OpzioniManutenzione &opzioni,
                   const std::function<void(const ContatoriManutenzione &)> &avanzamento = {});

} // namespace pos
