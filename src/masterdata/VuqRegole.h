#pragma once

#include <QStringList>

namespace db {
class Query;
}

namespace masterdata {

// "Aggiornamenti Ricevuti": which received changes are listed, and in which order.
enum class FiltroVuq { Tutti, Acquisto, Vendita };
enum class OrdineVuq { Codice, Descrizione, Reparto, VarAcquisto, VarVendita };

// The four SQL lines of the list over the local table Variazioni. The percentages of a row whose
// old price (or new purchase price, for the mark-up) is 0 come out null: an empty cell.
QStringList SqlAggiornamenti(FiltroVuq filtro, OrdineVuq ordine, bool discendente);

// Declares the computed percentages of the list as numbers shown "###0.00" (the local engine
// reports no type for them), before the list is opened.
void CampiAggiornamenti(db::Query &lista);

} // namespace masterdata
