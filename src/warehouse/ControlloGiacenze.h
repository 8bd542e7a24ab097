#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

class TDati;

namespace db {
class Query;
}

// The stock of each selected article at two dates, into the local Carrello for report 109.
namespace warehouse {

struct ArticoloControllo {
    int codArt = 0;
    QString idArt;
    QString descriz;
};

struct ParametriControllo {
    QDate prima, seconda;
    int deposito = 0;           // 0: every depot
    bool soloDifferenze = true; // "Visualizza solamente gli articoli con differenze tra le due date"
};

// The articles of an opened selection query (COD_ART, ID_ART, DESCRIZ).
QList<ArticoloControllo> ArticoliControllo(db::Query &query);

// Reports the position reached (1-based) and the differences found so far.
using AvanzamentoControllo = std::function<void(int posizione, int differenze)>;

// Empties Carrello and writes Id_Art, Descriz, Confezione (stock at the first date) and
// ConfezioneOmaggio (at the second); returns the articles whose two stocks differ at four
// decimals. A failure throws after keeping the rows written before it.
int ControllaGiacenze(TDati &dati, const QList<ArticoloControllo> &articoli,
                      const ParametriControllo &parametri, const AvanzamentoControllo &avanzamento = {});

} // namespace warehouse
