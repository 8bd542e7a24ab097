#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace db {
class Query;
}

namespace masterdata {

// The choices of the article-selection dialog that shape its SQL and its printout.
struct SelezioneArticoli {
    enum class Tipo { Anagrafica, ListinoAcquisto, ListinoVendita, AcquistoVendita, GiacenzaRete };
    enum class Ordine {
        Descrizione,
        CodiceInterno,
        CodiceProdotto,
        RepartoDescrizione,
        RepartoCodice,
        RepartoFamiglia,
        CodicePlu
    };
    enum class Listino { Completo, VenditaParziale, VenditaDoppio, VenditaCorrente, Acquisto, Catalogo };
    enum class Codice { Interno, Prodotto, Ean, Gruppo, Plu };

    Tipo tipo = Tipo::Anagrafica;
    Ordine ordine = Ordine::Descrizione;
    Listino listino = Listino::Completo;
    Codice codice = Codice::Interno;
    bool soloBlindati = false;  // "Solo articoli con listino vendita blindato"
    bool escludiCespiti = true; // "Escludi i cespiti dal conteggio"
    bool layoutGdo = false;     // "layout x G.D.O."
    QString numeroListino;      // "Listino" of "Vendita Parziale", as typed
    // "Selezione": texts as typed (empty sets no filter) and the look-up keys.
    QString dalCodice, alCodice, dallaDescrizione, allaDescrizione, dalProdotto, alProdotto;
    QString dalReparto, alReparto, posizione, marca;
    int fornitore = 0;
    int promozione = 0;
    int reparto = 0;
    QString subFamiglia;
    QString editore;
};

// Four SQL lines (select list, from list, where clause, order) with their named parameters.
struct QuerySelezione {
    QStringList righe;
    QVariantMap parametri;
};

// Builds the article query from the choices. Every typed text and key is a bound parameter.
// `ordinePrecedente` is the order line kept when "Codice Plu" is the order without the PLU code
// shown (the dialog's design-time "order by descriz" on its first confirmation).
QuerySelezione PreparaQuery(const SelezioneArticoli &scelta, const QString &ordinePrecedente);

// Writes the four lines over lines 0 to 3 of an owner's query and binds the parameters.
void ApplicaQuery(const QuerySelezione &query, db::Query &destinazione);

// The report printed for the main window by the choices.
int CodiceReport(const SelezioneArticoli &scelta);

} // namespace masterdata
