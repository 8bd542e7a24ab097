#pragma once

#include "documents/Contatori.h"
#include "documents/Contropartite.h"
#include "documents/Modello.h"
#include "documents/Totali.h"
#include "platform/db/Transaction.h"

#include <QDate>
#include <QHash>
#include <QPair>
#include <QString>
#include <QVariant>

#include <exception>
#include <functional>
#include <optional>

class QSqlQuery;

namespace db {
class Database;
}

namespace documents {

class TabelleDocumento;

// The steps of a registration after which its writes are complete, in order.
enum class Fase {
    Numero,
    Registro,
    Fatture,
    Provvigioni,
    Primanota,
    Erario,
    Scadenze,
    Crediti,
    Magazzino,
    Commit
};

// The working tables' writes of one step in one transaction of the local store, which would
// otherwise make every statement a transaction of its own, synced to disk. It is committed
// whatever the step's outcome (at the latest when it ends; a failure then goes to the log): the
// working tables keep what was computed, as they would without it. Joins a transaction already
// open.
class ScrittureLocali {
public:
    explicit ScrittureLocali(db::Database &local);
    ~ScrittureLocali();
    ScrittureLocali(const ScrittureLocali &) = delete;
    ScrittureLocali &operator=(const ScrittureLocali &) = delete;
    void Chiudi();

private:
    db::Transaction m_transazione;
};

// Statements of one transaction, each prepared once: a registration runs the same few
// statements for every line of its document. They are the connection's kept statements, which
// stay prepared for later registrations too (SelectRows reads its result to the end, so that
// the statement is free again at once). Positional ("?") parameters.
class IstruzioniPreparate {
public:
    explicit IstruzioniPreparate(db::Database &database);
    IstruzioniPreparate(const IstruzioniPreparate &) = delete;
    IstruzioniPreparate &operator=(const IstruzioniPreparate &) = delete;

    // The number of rows affected.
    int ExecSQL(const QString &sql, const QVariantList &params);
    // First column of the first row, or a null QVariant when there is none.
    QVariant SelectValue(const QString &sql, const QVariantList &params);
    // Every row of the result, each as its column values.
    QList<QVariantList> SelectRows(const QString &sql, const QVariantList &params);

private:
    db::Database &m_database;
};

// The stage names that the failure message gives.
extern const QString kFaseProgressivo;   // "del progressivo documento"
extern const QString kFaseContabile;     // "contabile del documento"
extern const QString kFaseContropartite; // "delle contropartite contabili"
extern const QString kFaseMagazzino;     // "dei movimenti di magazzino"

// "Errore durante la registrazione " + stage + ". Operazione Annullata!"
QString MessaggioFase(const QString &fase);

// The refusal of a re-registration whose stored document another workstation has rewritten
// since it was reloaded.
extern const QString kDocumentoModificato;
// A version of the stored document `serieprima`: a digest of its FATTURE and REGISTRO rows and
// of its stock lines. Read when the document is reloaded, it tells its re-registration whether
// anyone rewrote the document meanwhile. Empty when there is no such document.
QString VersioneDocumento(db::Database &main, int serieprima);

// Thrown inside the transaction to stop a registration without the failure message (the user
// chose "Interrompi" somewhere): everything is rolled back and nothing more is shown.
struct RegistrazioneInterrotta : std::exception {
    const char *what() const noexcept override { return "registrazione interrotta"; }
};

// What the document form shows and holds besides its working tables.
struct StatoRegistrazione {
    QString arkRif;  // "Clienti" or "Fornitori"
    QString tipoMov; // "Carico" or "Scarico"
    QString causaleMag;
    int serieprimaDocumento = 0;
    int protocolloDocumento = 0;
    bool paginaIntestazione = true;  // page "Intestazione" shown
    bool grigliaVisibile = true;     // the line grid shown
    bool pannelloPagamento = false;  // payment panel and "Acconto" shown
    bool pannelloAgente = false;     // agent panel shown
    bool ivaSospesaVisibile = false; // "Iva sospesa" shown: the model posts to the accounts
    bool serieVisibile = false;
    bool trasportoVisibile = false;
    bool gestioneRaee = false;
    bool nonModificareScadenze = false;
    bool cambioProgressivo = false; // the workstation wants to hear of a changed number
    int aliquotaIvaStandard = 0;
    QDate dataRegistrazione; // the "Registrazione" field; filled with DataRiferimento when empty
    // VersioneDocumento() of the registered document as it was reloaded (empty: not checked);
    // after a commit, the version this registration wrote.
    QString versioneDocumento;
    OpzioniTotali opzioni;
    // Written by the registration.
    int magazzinoRiferimento = 0;
    bool righeInternet = false;
    int referenze = 0;
};

// The dialogs of a registration, given by the form (tests script them).
struct DialoghiRegistrazione {
    std::function<bool(const QString &)> domanda;      // Yes/No: true for Yes
    std::function<void(const QString &)> informazione; // information, OK
    std::function<void(const QString &)> avviso;       // warning, OK
};

// "&Registra": turns the document of a form's working tables into the rows of one registration
// (REGISTRO, FATTURE, PROVVIGIONI, PRIMANOTA, ERARIO, payment lines, SCADENZE, the use of the
// subject's credits) in one transaction on the main connection. The document number and the
// keys come from the counters of the settings connection, so a failure leaves gaps and no row.
class Registrazione {
public:
    Registrazione(TabelleDocumento &tabelle, StatoRegistrazione &stato, DialoghiRegistrazione dialoghi);

    // The checks, the confirmation and the transaction. True once committed; false for a refusal
    // shown as a dialog, a "No" or a failed stage (its message shown). A refused check throws
    // db::Error with its message and writes nothing.
    bool Registra();

    // The checks before the confirmation: false to stop silently, db::Error for a refusal.
    bool Controlla();

    // After the commit.
    int Protocollo() const { return m_protocollo; }
    int Serieprima() const { return m_serieprima; }
    int Generale() const { return m_generale; }
    // The last attempt was refused because the subject's credits it was to use are no longer
    // there: the form reads them again.
    bool CreditiCambiati() const { return m_creditiCambiati; }
    QString FaseCorrente() const { return m_fase; }
    // The document's model as the checks read it (none before them, or for an unknown code).
    const Modello *ModelloLetto() const { return m_modelloLetto ? &*m_modelloLetto : nullptr; }

    // Called after each step's writes (a test stops the process there).
    std::function<void(Fase)> DopoFase;
    // The stock part, run in the same transaction under "dei movimenti di magazzino".
    std::function<void()> ParteMagazzino;
    // The items the stock part consumes (order lines, delivery notes), claimed in the same
    // transaction before any counter or number is taken: a refusal leaves every counter as it was.
    std::function<void()> RivendicaMagazzino;
    // How many new movement keys the stock part will take: they come in the registration's one
    // take of the counters, and the stock part reads them with ChiaviMagazzino().
    std::function<int()> NuoveChiaviMagazzino;
    // The first movement key of that block and how many there are (0 when none was asked for).
    QPair<int, int> ChiaviMagazzino() const { return {m_riservaSeriemag.primo, m_riservaSeriemag.quanti}; }
    // After an attempt's commit, and after each attempt that rolled back (a rerun included).
    std::function<void()> DopoCommit;
    std::function<void()> DopoAnnullamento;
    // Progress of the footer bar.
    std::function<void(int valore, int massimo)> Avanzamento;

private:
    // Values of one counter taken as a block before the first write. A rerun of the transaction
    // uses them again from the start: the attempt that rolled back wrote none of them.
    struct Riserva {
        int primo = 0;
        int quanti = 0;
        int usati = 0;
    };
    // What the postings of this document write, decided before the counters are taken.
    struct Piano {
        bool contabili = false; // journal lines by account (else one memo line)
        QList<RigaContropartita> righe;
        QList<RigaIva> righeIva;
        TerminiPagamento termini;
        bool accontoAmmesso = false; // a deposit can be paid (deferred terms, payment panel shown)
        bool pagamento = false;      // payment lines (immediate terms or a deposit)
        bool scadenze = false;
        QList<QPair<QDate, double>> rate;
        int righeScritte = 0; // journal lines by account actually written
        int provvigioni = 0;  // commission rows
    };
    // The document number as Numerazione() decides it: a number of the counter is taken with
    // the other counters.
    struct NumeroDaPrendere {
        QString puntatore;   // the PROGRESSIVI row; empty when no number is to be taken
        QString serie;       // its series column
        bool avvisa = false; // tell the user when it differs from the number shown
    };
    void Prepara();
    // DocTot and the journal amounts of the postings (throws db::Error when they cannot balance).
    void PreparaContropartite();
    void RiservaContatori();
    int Prendi(Riserva &riserva, const char *contatore);
    void Transazione();
    void Numerazione();
    // A re-registration: refused unless the stored document is still the one reloaded.
    void ControllaVersione();
    void AssegnaNumero(int numero);
    // Moves the counter's series forward to `numero` in this transaction; false (nothing
    // written) when the counter already reached it.
    bool SpostaAvanti(const QString &puntatore, const QString &serie, int numero);
    // A write of the transaction, through its prepared statements.
    int Scrivi(const QString &sql, const QVariantList &params);
    QVariant Leggi(const QString &sql, const QVariantList &params);
    void ScriviRegistro();
    void ScriviFatture();
    // Claims the document's number of its counter for this document, refused when another
    // document of the model, series and year holds it.
    void ReclamaNumero();
    void ScriviContabili();
    void ScriviMemo();
    void ScriviProvvigione(int serieprima, double rapporto, bool arrotonda);
    int ScriviPrimanota(int serieprima, int codMas, int codSub, const QString &descrizione,
                        const QVariant &importo, const QString &segno);
    void Pagamento(const TerminiPagamento &termini, bool accontoAmmesso);
    void ScriviScadenze(const TerminiPagamento &termini);
    QList<QPair<QDate, double>> CalcolaScadenze();
    // The subject's open credits, read in this transaction, in the order they are used.
    struct Credito {
        int seriescad;
        double rata;
        QString divisa;
        Money importo; // in the document's currency
        int banca;     // as read: a credit handed to a bank since is no longer this document's
    };
    QList<Credito> CreditiAperti();
    // The credit the document uses: Crediti, at most the total.
    Money CreditoDaUsare() const;
    // Refuses the registration, before any number is taken, when the open credits no longer
    // cover what the form showed as used.
    void ControllaCrediti();
    [[noreturn]] void CreditiMancanti(Money usato, Money rimasto);
    void UsaCrediti();
    bool Riregistrazione() const { return m_stato.serieprimaDocumento > 0; }
    void ChiediScadenze();
    void Avanza();
    void Fatto(Fase fase);
    QString TestoRegistrazione() const;
    QString TestoConData() const;
    QString TestoPagamento(bool accontoAmmesso) const;

    TabelleDocumento &m_tabelle;
    StatoRegistrazione &m_stato;
    DialoghiRegistrazione m_dialoghi;
    db::Database &m_main;
    db::Database &m_local;
    QString m_modello;
    // Read by the checks: every step of the registration applies the model, VAT codes and
    // payment terms that were checked.
    std::optional<Modello> m_modelloLetto;
    QHash<int, CodiceIva> m_codiciIva;
    // The VAT summary as the checks' totals computed it, while nothing has changed it since.
    std::optional<QList<RigaIva>> m_righeIvaCalcolate;
    TerminiPagamento m_termini;
    QString m_fase;
    int m_protocollo = 0;
    int m_serieprima = 0;
    int m_numero = 0;
    int m_cmr = 0;
    bool m_numeroPreso = false;
    QString m_serieNumerata; // the counter's series letter; empty when the model numbers nothing
    // The number this registration took from the counter: used by its commit, given back by its
    // failure when no later number was taken.
    std::optional<ProssimoNumero> m_numeroContatore;
    void RestituisciNumero();
    // After a commit whose outcome the server's lost reply left unknown: finds out whether the
    // document was registered and tells the user.
    void VerificaEsito();
    // VersioneDocumento() of what the transaction wrote, read just before its commit.
    QString m_versioneScritta;
    NumeroDaPrendere m_daPrendere;
    IstruzioniPreparate *m_istruzioni = nullptr; // while the transaction runs
    bool m_spostaAvanti = false;
    bool m_mostrato = false; // the current attempt showed the user something
    bool m_creditiCambiati = false;
    bool m_conservaScadenze = false; // re-registration: the stored due dates stay
    int m_generale = 0;
    Piano m_piano;
    // The checks prepared the postings (m_piano.righe, righeIva) on the totals the registration
    // writes.
    bool m_contropartiteControllate = false;
    Riserva m_riservaProtocollo, m_riservaSerieprima, m_riservaSeriescad, m_riservaSerieprovv,
        m_riservaSeriemag;
    bool m_riservato = false;
    int m_progresso = 0;
    int m_massimo = 0;
};

} // namespace documents
