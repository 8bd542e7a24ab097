#pragma once

#include "documents/Letture.h"
#include "documents/Registrazione.h"
#include "masterdata/AggiornaListino.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

namespace db {
class Database;
}

namespace documents {

class Modello;
class TabelleDocumento;
class Prezzi;

// What the stock part of a registration reads of the form besides the working tables.
struct ContestoMagazzino {
    int serieprima = 0;
    QString arkRif;     // "Clienti" for a sale, "Fornitori" for a purchase
    QString causaleMag; // "Trasferimento" moves the goods to the header's CodMag
    bool gestioneCauzioni = false;
    bool repartoModificabile = false;
    bool bloccoListini = false; // the profile locks the price lists
    // The sale price-list update of this registration: "Aggiorna" shows the form for each line,
    // "Tutti" applies the proposals without it, "Ignora" skips them.
    QString modoAggiornaListini = QStringLiteral("Aggiorna");
    QDate dataRegistrazione;          // the "Registrazione" field; the document date when empty
    bool arrotonda = false;           // "Arrotonda importi calcolati": line amounts in whole units
    QString formatoPrezzo;            // edit format of the lines' UnitarioIE
    QString formatoDisplay;           // display format of amounts
    const Modello *modello = nullptr; // the document's model as the registration read it
};

// The sale price-list form's inputs for one line, and what the user chose there.
struct RigaListinoVendita {
    masterdata::AggiornaIngressi ingressi;
    QString codice;      // Label5
    QString descrizione; // Label6
    QString formatoPrezzo;
};
struct EsitoListinoVendita {
    QString esito = QStringLiteral("Aggiorna"); // "Aggiorna", "Tutti", "Ignora", "Stop"
    bool precedente = false;                    // "&Precedente": the line before again
    bool accettato = false;                     // the form wrote the line's prices
};

// The stock part of a registration ("dei movimenti di magazzino"), inside its transaction on the
// main connection: per line the movement (MAGAZZINO, whose triggers keep GIACENZE), its details
// (DETTAGLI), a new supplier code, the purchase conditions (MODLISTACQ), the sale price-list
// update, the invoiced delivery documents, the fulfilment of recalled orders and the differences
// from their prices; then the memo of the differences.
//
// Nothing is written to the working tables while the transaction runs: the keys the rows got are
// written back by Conferma() after the commit, and a rolled-back attempt (Annulla()) leaves the
// lines as they were, so that a rerun or a later registration writes every row once.
class MovimentiMagazzino {
public:
    MovimentiMagazzino(TabelleDocumento &tabelle, db::Database &main, db::Database &local,
                       ContestoMagazzino contesto, DialoghiRegistrazione dialoghi);
    ~MovimentiMagazzino();

    // A stock adjustment ("Rettifica"): each visible article line holds the quantity counted in
    // its deposit; it becomes the movement that brings the stock (GIADEPSTO at the document
    // date) to it, or is hidden when they agree. Annulla() puts the counted lines back.
    void RicalcolaGiacenza();
    // The stage itself. Throws db::Error on a failure (the registration names the stage) and
    // RegistrazioneInterrotta for "Interrompi" in the sale price-list form.
    void Esegui();
    // Claims what the visible lines consume (their order lines and delivered notes) before the
    // registration numbers anything; the stage itself then finds them held.
    void Rivendica();
    // How many new movements the visible lines make (each takes a new key).
    int NuoveChiavi();
    // Movement keys already taken for this attempt's new lines (first, how many); none when
    // `quante` is 0, and the stage takes its own block.
    void UsaChiavi(int prima, int quante) { m_chiaviDate = {prima, quante}; }
    // After the commit: the lines and details get their keys.
    void Conferma();
    // After a rollback: the lines changed by RicalcolaGiacenza are put back.
    void Annulla();

    // The sale price-list form, shown for a line while the mode is "Aggiorna".
    std::function<EsitoListinoVendita(const RigaListinoVendita &)> MostraListinoVendita;
    // After each line (a test stops the process there), and progress.
    std::function<void(int rigo)> DopoRiga;
    std::function<void()> Avanza;

    ContestoMagazzino &Contesto() { return m_contesto; }
    // Mode after the registration ("Aggiorna", "Tutti", "Ignora").
    QString ModoAggiornaListini() const { return m_contesto.modoAggiornaListini; }
    // The order-differences text and the economic impact of the last attempt.
    QString Differenze() const { return m_differenze; }
    double Impatto() const { return m_impatto; }

    // Discount folding for MODLISTACQ: the cost and the two discounts it gets from four.
    struct Piegatura {
        double pie, pic, s1, s2;
    };
    static Piegatura PiegaSconti(double unitarioIE, double unitarioIC, double sc1, double sc2, double sc3,
                                 double sc4);
    // Expense percentage of a line: its own Spese, else the document's expenses over its net
    // goods (0 when those are 0).
    static double PercentualeSpese(double speseRiga, double spese, double lordo, double scMerce,
                                   double scCassa);

private:
    struct Riga;
    struct Testa;
    void Linea(const Riga &riga, const Testa &testa);
    // Locks delivery note `serieFat` and refuses it when another document has invoiced it, or
    // when it was removed from deferred invoicing, deleted or changed since it was recalled.
    void BloccaFatturata(int serieFat);
    // Holds order line `serieOrd` while it still has the open quantity the clerk saw.
    void RivendicaOrdine(int serieOrd, int rigo, const QString &prodotto);
    QVariant Codice(const QString &sql, const QVariant &chiave);
    // The detail switch of every article of the lines, read at once into the code cache.
    void LeggiArticoliConDettagli(const QList<int> &articoli);
    void IndicizzaDettagli();
    // The stage's writes of the main connection, through the attempt's prepared statements.
    int Scrivi(const QString &sql, const QVariantList &params);
    QVariant Valore(const QString &sql, const QVariantList &params);
    void EliminaMovimento(int seriemag);
    int ScriviMovimento(const Riga &riga, const Testa &testa);
    void InserisciMovimento(const QVariantList &valori);
    void PrezzoAcquisto(const Riga &riga, const Testa &testa);
    void ListinoVendita(const Riga &riga, const Testa &testa);
    void Dettagli(const Riga &riga, int seriemag);
    void Ordine(const Riga &riga, const Testa &testa);
    void Gruppo(const Riga &riga, const Testa &testa);
    void BloccoDifferenze(const Riga &riga, const Testa &testa, double previsto, double applicato,
                          double quantita);
    void AggiungiMemo(int serieprima, const QString &testo);
    void MemoFinali(const Testa &testa);

    TabelleDocumento &m_tabelle;
    db::Database &m_main;
    db::Database &m_local;
    ContestoMagazzino m_contesto;
    DialoghiRegistrazione m_dialoghi;
    std::unique_ptr<Prezzi> m_prezzi;

    // Live for the whole registration.
    bool m_chiedi = true;
    bool m_aggiorna = true;
    QList<RigaListinoVendita> m_offerti;
    // Live for one attempt.
    QString m_differenze;
    double m_impatto = 0;
    QList<int> m_ordini;
    QHash<int, int> m_chiaviRighe; // IdRiga of a line -> its movement key
    // Movement keys taken as one block for the new lines of this attempt.
    int m_primaChiave = 0, m_chiaviRiservate = 0, m_chiaviUsate = 0;
    int NuovaChiave();
    QPair<int, int> m_chiaviDate;
    QHash<int, int> m_chiaviDettagli;                  // IdRiga of a detail -> its DETTAGLI key
    QHash<int, int> m_movDettagli;                     // IdRiga of a detail -> its movement key
    QSet<int> m_dettagliEliminati;                     // IdRiga of details whose stored row was deleted
    QList<int> m_righeEvase;                           // IdRiga of lines that fulfilled an order line
    QSet<int> m_noteBloccate;                          // delivery notes this attempt claimed
    QSet<int> m_ordiniRivendicati;                     // order lines this pass claimed
    std::unique_ptr<IstruzioniPreparate> m_istruzioni; // live while Esegui() runs
    RigheLette m_dettagli;                             // the details copy, read once per attempt
    // Where the columns a movement copies from its line are in the lines read (-1: not there).
    QList<int> m_colonneMovimento;
    // A new movement's statement by the columns it names (bit i: the i-th column given a value).
    QHash<quint64, QString> m_inserimenti;
    // Indexes into m_dettagli by the line number (Rigo) and by the stored movement (Seriemag).
    QMultiHash<int, int> m_dettagliPerRigo, m_dettagliPerMovimento;
    QHash<QString, QVariant> m_codici; // code-table values read by this attempt
    QList<QVariantList> m_rettifiche;  // lines as they were before RicalcolaGiacenza
};

// Joins the stock part to a registration: it runs as the registration's stock stage (a new
// "Rettifica" first turns its counted quantities into adjustments), writes the keys back after
// the commit and puts the lines back after a rollback.
void CollegaMagazzino(Registrazione &registrazione, MovimentiMagazzino &magazzino, bool rettifica);

} // namespace documents
