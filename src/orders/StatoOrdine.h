#pragma once

#include "platform/core/Money.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace db {
class Database;
}

class TDati;

namespace orders {

struct DocumentoElencato;

// Which kind of document the state actions see: the order model (PUNTATORI.ModelloOrd), the
// commitment model (PUNTATORI.ModelloImp) or any other model.
enum class TipoOrdine { Ordine, Impegnativo, Altro };
TipoOrdine Tipo(const QString &documento, const QString &modelloOrd, const QString &modelloImp);
// The same, with the models read from the company settings.
TipoOrdine Tipo(const QString &documento);

// The label of FATTURE.Inoltrato; empty for a value without one ("T", unknown).
QString EtichettaStato(const QString &stato);
// As the history texts show it: a value without a label reads "PROVVISORIO".
QString EtichettaStoria(const QString &stato);
// As the order letter and its question show it: a value without a label reads "INOLTRATO".
QString EtichettaMessaggio(const QString &stato);
// The label of a commitment line's MAGAZZINO.Disponibile.
QString EtichettaDisponibile(const QString &disponibile);

// The state items of the document search's popup menu for the selected document and line.
struct VociStato {
    bool taglia = false, storia = false, inoltra = false, controlloMerce = false;
    bool riproponi = false, disdetta = false, creaMessaggio = false;
    // The caption of "Inoltra", or nothing where it keeps its last one.
    std::optional<QString> testoInoltra;
};
VociStato Abilitazioni(TipoOrdine tipo, const QString &stato, const QString &disponibile,
                       const QString &fornitore);

// "Inoltra" forwards a provisional document, "Ripristina" brings any other back to provisional.
QString StatoDopoInoltra(const QString &stato);

// The minimum-order question of a supplier's document, or nothing when the order value reaches
// the supplier's minimum (or the supplier is unknown).
std::optional<QString> DomandaMinimo(TDati &dati, int serieprima, int fornitore);

// The state writes of the search, each in one transaction of the main connection (any pending
// one is discarded first). They throw on failure, having rolled everything back. The document
// is claimed first as the list showed it (its version and the state or availability the action
// rested on): one another workstation changed, deleted or is changing meanwhile is refused with
// db::ItemTaken naming it, and nothing is written.
// ImpostaStato runs `dopo` (the order file, the letter) once the state is claimed, inside the
// transaction, and commits only when it returns true; false: nothing was changed.
bool ImpostaStato(TDati &dati, const DocumentoElencato &documento, const QString &statoLetto,
                  const QString &stato, const QDate &oggi, const std::function<bool()> &dopo = {});
void RiproponiRiga(TDati &dati, const DocumentoElencato &documento, int seriemag,
                   const QString &disponibileLetto);
// How a refusal names a listed document that changed since the list was read.
QString DocumentoCambiato(const DocumentoElencato &documento);
// "Destinatario di Posta": the document was sent; false when its row is gone.
bool SegnaTrasmesso(TDati &dati, int serieprima, const QDate &oggi);

// A line cut from an order or a commitment: what the history keeps of it, and how many lines
// its document still has.
struct RigaTagliata {
    QVariant articolo, prodotto, quantita; // CODICEARTICOLO, CODICEPRODOTTO, pieces
    int rimaste = 0;
};
// Inside the caller's transaction on `main`: holds the header of document `serieprima` until the
// transaction ends. Another workstation removing a line of the same document meanwhile is refused
// as a conflict (and runs again, app::Contesa), so that it counts the lines left after this one.
void TieniDocumento(db::Database &main, int serieprima);

// Inside the caller's transaction on `main`: holds the document's header (a cut of another of
// its lines by another workstation is refused as a conflict until this one ends), reads the line
// (throws "Record movimento non trovato!"), removes it through TAGLIAORDINE and, when no line is
// left, the document's header, its first journal line and its registration once no journal line
// uses it. With `riga` (how the clerk's list names the line: "dell'ordine del 15/01/2024") a
// line already gone throws db::ItemTaken naming it instead.
RigaTagliata RimuoviRigaOrdine(db::Database &main, int seriemag, int serieprima, int protocollo,
                               const QString &riga = QString());
// How a refusal names the line of a document of that kind and date.
QString RigaDocumento(bool ordine, const QDate &data);

// The line that "Taglia" removes and the document it belongs to.
struct Taglio {
    int seriemag = 0;
    int serieprima = 0;
    int protocollo = 0;
    bool impegnativo = false;
    int codSub = 0;      // the customer, kept with the removed line
    QDate dataDocumento; // FATTURE.DataDoc
    QDate oggi;
};
// Removes the line (TAGLIAORDINE); keeps it in SEGNALAZIONI for a commitment when
// ConservaSegnalazioni = "S"; deletes the header, its first journal line and, when no journal
// line of the registration is left, its REGISTRO row once no line is left. Runs again while
// another workstation changes the same document (app::Contesa). Returns the lines left.
int TagliaRiga(TDati &dati, const Taglio &taglio);

} // namespace orders
