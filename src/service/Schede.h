#pragma once

#include <QDate>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class TDati;
namespace db {
class Database;
}

// The service card and its parts, without widgets: numbering, amounts, part pricing, the
// registration of the card with its stock lines and its two documents, the reload and the
// deletion. The card form and the card search call these; tests drive them directly.
namespace service {

inline const QString kSostituito = QStringLiteral("Sostituito");
inline const QString kInOrdine = QStringLiteral("In Ordine");

// The 43 columns of a card that the server keeps, in the order they are written.
const QStringList &ColonneScheda();

// The card being edited: the server columns and the data shown beside them (MARCA, CATEGORIA,
// POSIZIONE, TELAIO, IMMAGINE, NOMINATIVO, AGGIUNTIVA, INDIRIZZO, CAP, CITTA, PROV, TELEFONO,
// CELLULARE), all by upper-case name.
struct Scheda {
    QVariantMap campi;
    // The card's server row as it was read (Schede::Riprendi) or last registered, to compare
    // before writing; empty for a card not yet on the server.
    QStringList letta;

    QVariant Valore(const QString &nome) const { return campi.value(nome); }
    QString Testo(const QString &nome) const;
    int Intero(const QString &nome) const;
    double Numero(const QString &nome) const;
    QDate Data(const QString &nome) const;
    void Imposta(const QString &nome, const QVariant &valore) { campi.insert(nome, valore); }
};

// A part line of the card.
struct Ricambio {
    int seriemag = 0; // its MAGAZZINO row, 0 until first registered
    int codiceArticolo = 0;
    int codiceProdotto = 0; // LISTFOR.Cod_Alt of the code chosen
    QString codice;         // the supplier's code of the part
    QString condizione, sintomo, sezione, codGuasto, codRiparazione;
    QString posizione, pcBoard;
    int quantita = 1;
    double costo = 0;
    QString flagGuasto = QStringLiteral("N");
    QString tipoRec = kInOrdine;
    QString oldRec; // the state as loaded from the server
    bool visibile = true;
    int magazzino = 0;
    QString descrizione;
    // Its movement and card detail as read (Schede::RiprendiDettagli) or last registered, to
    // compare before writing; empty for a line not yet on the server.
    QStringList letta;
};

// The refusal of a line typed in without its part, named by the grid column's title.
inline const QString kRicambioMancante = QStringLiteral("Il campo 'Ricambio' deve avere un valore.");

// Before the lines are registered: each new line left as it was added (no part chosen, nothing
// typed; `magazzino` is the deposit a new line gets) is taken out. Returns the index in `righe` of
// the first shown line that has no part but was typed in, -1 when every shown line has its part.
int TogliRigheVuote(QList<Ricambio> &righe, int magazzino);

// How the parts of a centre's intervention type are priced (DETTASS).
struct RegolaRicambi {
    QString prezzo; // "Acquisto", "Rimborso", "Vendita", or empty: no price basis
    double variazione = 0;
    int magazzino = 0;
};

// A picture fitted within `larghezza` x `altezza`: first to the width, then to the height,
// each side rounded to the nearest pixel, halves to even.
QSize DimensioneFoto(QSize foto, int larghezza, int altezza);

class Schede {
public:
    explicit Schede(TDati &dati);

    // --- Numbering -------------------------------------------------------------------------------
    QString Chiave() const; // PUNTATORI.ProgressivoScheda
    // The number a new card shows: the last one given plus one, nothing taken.
    int NumeroProposto();
    // Takes the next number (at the first post of a new card).
    int PrendiNumero();
    // Whether another registered card of that year already has the number.
    bool NumeroUsato(int anno, int numero, int serieprima);
    // The buffer of a new card: number shown, today, the centre given, company currency, "AC".
    Scheda NuovaScheda(const QString &codAss);
    // A post of the buffer: a new card (no ULT_VAR yet) takes its number, every post dates it.
    void Posta(Scheda &scheda);

    // --- Amounts ---------------------------------------------------------------------------------
    double AliquotaStandard();
    // Expenses + visible parts + labour, with the standard VAT rate, to four decimals.
    double DaPagare(const Scheda &scheda, const QList<Ricambio> &righe);
    // The labour of the card's model and type in the card's currency, unless one was entered.
    double DeterminaCompenso(const Scheda &scheda);

    // --- Parts -----------------------------------------------------------------------------------
    // The DETTASS row of the centre and type; `regola` keeps its values when there is none.
    bool RegolaDi(const QString &codAss, const QString &tipoInt, RegolaRicambi &regola);
    RegolaRicambi RegolaIniziale();
    // Article `articolo` with code row `codAlt` chosen for the line. Returns false and sets
    // `avviso` to "Riferimento schema non presente." when the model has no position for it.
    bool ScegliArticolo(Ricambio &riga, int articolo, int codAlt, const Scheda &scheda,
                        const RegolaRicambi &regola, QString *avviso = nullptr);
    // The state of a line changed: on order costs nothing, fitted is priced again.
    void CambiaStato(Ricambio &riga, const QString &stato, const Scheda &scheda, const RegolaRicambi &regola);

    // --- Registration, reload, deletion ------------------------------------------------------------
    // Writes the card, its parts and documents in one transaction on the main connection. On
    // success the card and the lines take their keys; on failure nothing stays written, the
    // card and the lines are left as they were, and db::Error is thrown. A card or line that
    // another workstation changed or deleted since it was read is refused (db::ItemTaken naming
    // it) before anything is written or numbered: the clerk reads the card again.
    void Registra(Scheda &scheda, QList<Ricambio> &righe);
    // The registered card `serieprima` with its model and customer data; false when missing.
    bool Riprendi(int serieprima, Scheda &scheda);
    QList<Ricambio> RiprendiDettagli(int serieprima);
    // Deletes the card with its details and both documents, in one transaction.
    void Elimina(int anno, int numero, int serieprima, int seriescarico);

    // The model's data shown on the card; false when the model is missing.
    bool DatiModello(Scheda &scheda);
    void DatiCliente(Scheda &scheda);

private:
    // Holds the card's row and the movements of its lines in the caller's transaction and
    // compares them with what was read; throws db::ItemTaken naming what another workstation
    // changed or deleted.
    void ControllaLetti(const Scheda &scheda, const QList<Ricambio> &righe);
    // One attempt of Registra, in its own transaction.
    void RegistraUnaVolta(Scheda &lavoro, QList<Ricambio> &righeLavoro);
    // The card's row and a line's movement with its detail as Scheda::letta and Ricambio::letta
    // hold them; empty when the row is gone. `blocca` holds the row in the caller's transaction.
    QStringList LettaScheda(db::Database &db, int serieprima, bool blocca = false);
    QStringList LettaRiga(db::Database &db, int serieprima, int seriemag, bool blocca = false);
    void RegistraScheda(const Scheda &scheda, bool nuova);
    void RegistraDettagli(const Scheda &scheda, QList<Ricambio> &righe);
    void CreaDocumento(const Scheda &scheda, bool impegnativo);
    bool Prezzo(Ricambio &riga, const Scheda &scheda, const RegolaRicambi &regola, int listinoMancante);
    // The counters a registration takes, reserved in one take: the next value of the block, or a
    // single take once the block is used up.
    struct Riserva {
        int primo = 0, quanti = 0, usati = 0;
    };
    void RiservaChiavi(const Scheda &scheda, const QList<Ricambio> &righe);
    int Prendi(Riserva &riserva, const QString &contatore);

    TDati &m_dati;
    Riserva m_serieprima, m_seriemag, m_protocollo;
};

} // namespace service
