#pragma once

#include "platform/db/Error.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

class TDati;

namespace db {
class Database;
} // namespace db

// Posting of inventory documents: one registration (REGISTRO), one document header (FATTURE),
// one amount-less journal line (PRIMANOTA) and one stock line (MAGAZZINO) per article and deposit
// adjusted, on the model whose causale is the settings' inventory causale (CausaleInv). No widget:
// the stock zeroing of one article, the zeroing job and later postings of stock adjustments call
// it with their lines.
namespace warehouse {

// The messages of a failed posting.
inline const QString ProgressivoNonTrovato = QStringLiteral("Il progressivo documento non è stato trovato!");
inline const QString ProgressivoNonAggiornato =
    QStringLiteral("Il progressivo documento non è stato aggiornato!");
inline const QString NessunaCausaleInventario =
    QStringLiteral("Manca la causale inventario carico in \"Configurazione Sistema\".");
inline const QString ModelloInventarioMancante =
    QStringLiteral("Manca il modello documento dell'inventario: nessun modello ha la causale di magazzino "
                   "'%1' (causale inventario carico).");
inline const QString RegistrazioneAnnullata =
    QStringLiteral("Errore durante la registrazione del documento. Operazione Annullata");
inline const QString GiacenzaGiaAzzerata =
    QStringLiteral("La giacenza dell'articolo nel deposito è già a zero: nessun documento registrato.");
inline const QString GiacenzaInModifica =
    QStringLiteral("La giacenza dell'articolo è in corso di modifica da un'altra postazione: riprovare più "
                   "tardi. Operazione Annullata");

// The document model of inventories: the first model (by code) whose causale is CausaleInv.
struct ModelloInventario {
    QString codice, puntatore, serie, causale, tipo, registraMagazzino;
};

// One stock line: Colli 1, Confezione `quantita` of `articolo` in `deposito` with the stock causale
// `causale` (Id_Mag; empty: the model's causale).
struct RigaInventario {
    int articolo = 0;
    int deposito = 0;
    double quantita = 0;
    QString causale;
    // The line brings the deposit's stock to zero: its quantity is the stock read inside the
    // posting's transaction (see RigaMagazzino::azzera), `quantita` only says a line is wanted.
    bool azzera = false;
    // With `azzera`: the stock to bring to zero is the article's whole stock, all deposits
    // together, posted to this line's deposit (see RigaMagazzino::tuttiIDepositi).
    bool tuttiIDepositi = false;
    // With `azzera`: the zeroing job's line (see RigaMagazzino::allaData), on `causale` for a
    // stock above 0 and on `causaleSottoZero` for one below 0.
    bool allaData = false;
    QString causaleSottoZero = QString();
};

struct DocumentoInventario {
    QDate data;
    // Calcola of the stock lines: "S", or empty for the model's RegistraMagazzino.
    QString calcola = QStringLiteral("S");
    QList<RigaInventario> righe;
};

struct EsitoInventario {
    int numero = 0;     // the document number NumDoc
    int protocollo = 0; // REGISTRO.Protocollo
    int serieprima = 0;
    int generale = 0;    // REGISTRO.Generale, numbered by the server
    int righe = 0;       // stock lines written
    int saltate = 0;     // lines left out: the article has no code row (LISTFOR)
    int articoli = 0;    // articles the zeroing job went through (AzzeraGiacenze)
    int senzaCodice = 0; // of those, articles with stock left alone: they have no code row
};

// A posting that failed. `numero`: while the model, the document number or the counters were
// taken (nothing written); otherwise the registration was rolled back, and the number and the
// counters taken stay consumed.
class ErroreInventario : public db::Error {
public:
    ErroreInventario(bool numero, const QString &message, const QString &dettaglio = QString())
        : db::Error(message), m_numero(numero), m_dettaglio(dettaglio)
    {
    }
    bool Numero() const { return m_numero; }
    const QString &Dettaglio() const { return m_dettaglio; } // the server's message, if any

private:
    bool m_numero;
    QString m_dettaglio;
};

// A document of stock lines only, its lines complete: the kernel of the inventory posting, also
// used by the postings of till and scale sales.
struct RigaMagazzino {
    int articolo = 0;
    QVariant codiceProdotto;
    QString causale; // Id_Mag; empty: the model's causale
    int deposito = 0;
    int codRep = 0;
    int codIva = 0;
    double confezione = 0;
    double unitarioIE = 0;
    double unitarioIC = 0;
    QString rigoLibero;
    // Confezione is the opposite of the stock of the article in the deposit, read inside the
    // posting's transaction with its row held, so that two workstations zeroing one deposit at
    // once do not both post the stock they saw: the later one waits for the earlier one and finds
    // nothing left (GiacenzaGiaAzzerata, all rolled back).
    bool azzera = false;
    // With `azzera`: the stock read is the article's whole stock (the windows that show one figure
    // for all deposits zero that one), with every deposit's row of the article held.
    bool tuttiIDepositi = false;
    // With `azzera`, the zeroing job's line: the stock read is the deposit's stock at the
    // document's date from the dated documents (GIADEPSTO), the line is its size on `causale` for a
    // stock above 0 and on `causaleSottoZero` for one below 0, and a stock found at 0 leaves the
    // line out instead of refusing the document (the job registers its document even without
    // lines). The deposit's row is held all the same, so a second job waits for the first.
    bool allaData = false;
    QString causaleSottoZero = QString();
};

struct DocumentoMagazzino {
    ModelloInventario modello;
    QDate data;
    QString soggetto;    // FATTURE.Soggetto
    QVariant codice;     // FATTURE.Codice (null: none)
    QVariant codMas;     // PRIMANOTA.Cod_Mas (null: 0)
    QString segno;       // PRIMANOTA.Segno; empty: "A" for a loading causale, else "D"
    QString descrizione; // PRIMANOTA.Descrizione before " nr. " + number + " del " + data
    QDate dataDescrizione;
    QString calcola; // "S", or empty for the model's RegistraMagazzino
    QList<RigaMagazzino> righe;
    // Runs first inside the posting's transaction, before any number is taken: the caller claims
    // there what the document consumes (db::Claim, db::ItemTaken), so that a refusal takes none.
    std::function<void(db::Database &main)> primaDeiNumeri;
    // Runs inside the posting's transaction after every row, before the commit: the caller's own
    // rows that must stand or fall with the document.
    std::function<void(db::Database &main, const EsitoInventario &esito)> nellaTransazione;
};

// Posts the document as RegistraInventario does, lines of quantity 0 included. Throws
// ErroreInventario, or the caller's db::ItemTaken as it is.
EsitoInventario RegistraDocumento(TDati &dati, const DocumentoMagazzino &documento);

// The inventory model; throws ErroreInventario (numero) when no model has the causale.
ModelloInventario TrovaModelloInventario(db::Database &main);

// The article has a code row (LISTFOR), which its stock line names as CodiceProdotto.
bool HaCodiceFornitore(db::Database &main, int articolo);

// Posts the document: the model; then, in one transaction of the main connection (after giving
// up any work left open there), the stock to zero read with its rows held, the document number
// and the counters (protocollo, serieprima, one seriemag per line written) in one committed
// transaction of the settings connection, and every row. When the stock read so leaves no line
// to zero (another workstation zeroed it), nothing is written and no number taken: the result has
// numero 0 and no line. Lines of articles without a code row and lines of quantity 0 are left out. Each line
// takes its CodiceProdotto from the article's first code row, its department, VAT code and
// description (RigoLibero) from the article. Throws ErroreInventario.
EsitoInventario RegistraInventario(TDati &dati, const DocumentoInventario &documento);

} // namespace warehouse
