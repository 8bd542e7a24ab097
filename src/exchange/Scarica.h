#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <stdexcept>

namespace db {
class Database;
class Transaction;
} // namespace db

// Merging a received update packet into the company.
namespace exchange {

class Preparate;

// What a merge tells the window that shows it; any member may be left empty.
struct Avanzamento {
    // The current step ("Aggiornamento prodotti.......3 di 10").
    std::function<void(const QString &testo)> passo;
    // Rows of the step done, of how many.
    std::function<void(int fatte, int totale)> righe;
    // The article being merged, once its row is written and before its code rows and prices
    // (in the same transaction); empty when the articles are over.
    std::function<void(const QString &descrizione)> articolo;
};

// The suppliers and the customers of one packet, each table in one transaction of the main
// connection: a failure rolls its table back whole and is thrown (db::Error or
// std::runtime_error naming packet, table, row and field), leaving the packet to wait.
class Scarico {
public:
    Scarico(db::Database &main, const QString &cartella, int numero,
            const QDate &oggi = QDate::currentDate());

    void Segui(const Avanzamento &avanzamento) { m_avanzamento = avanzamento; }
    // Reads every table of the packet before anything is merged: a table that is missing, cut
    // short or damaged refuses the whole packet, naming packet and table. The merge then works
    // on what was read.
    void Carica();
    // The rows of a packet table (by kind, "TxArt"): as Carica read them, or from the file.
    QList<QVariantList> Righe(const QString &nome);
    // Starts a step of `totale` rows, each method advancing one row per row it reads.
    void Conta(int totale);
    void Passo(const QString &testo);
    void Avanza(int righe = 1);

    // TxFor: found by VAT number, else by code; a supplier found by VAT number takes the
    // sender's code.
    void Fornitori();
    // TxCli: found by code; one without a code by the sender's reference, else by VAT number or
    // tax code, else appended without a code, keeping the reference; the carrier and the VAT code
    // are found by their codes (0 when not).
    void Clienti();
    // The settings the article merge follows (Completo, PrefissoCodice, CreaCodice, CifreCodice).
    struct OpzioniArticoli {
        bool completo = true;
        QString prefissoCodice;
        bool creaCodice = false;
        int cifreCodice = 0;
    };
    // TxArt with its TxAcq code rows and TxVen prices: each article in one transaction of the
    // main connection with its code rows and its price lists (replaced whole), so that no
    // article is ever committed without them. Found by one of its codes; a new one takes the
    // next "articoli" key and the sender's code, or a generated code when that is taken. Missing
    // units, packages, VAT rates, departments and promotion periods are created on `system`,
    // committed at once. Partial (not completo): only codes starting with the prefix.
    void Articoli(db::Database &system, const OpzioniArticoli &opzioni);

    // TxChi: each closing in a transaction of its own, matched by its date and marked with the
    // packet's DataTx so that it is not sent on.
    void Chiusure();
    // TxDel: each registration with the identity removed in a transaction of its own, with the
    // CESTINO row its deletion records; an empty or unknown identity removes nothing.
    void Cancellazioni();
    // TxReg with its lines, commissions, headers, due dates and stock lines: each registration
    // in one transaction of the main connection together with the removal of its earlier copy
    // (same IdTx) and that copy's CESTINO echo, under fresh local keys taken on `system`, where
    // missing ledgers, sub-accounts and agents are created and committed at once.
    void Registrazioni(db::Database &system);
    // Removes the registrations with this identity and their CESTINO echo, in the caller's
    // transaction (a replaced registration is not sent on as a deletion).
    void RimuoviRegistrazione(const QString &idTx);

private:
    struct Tabelle;
    void Registrazione(db::Database &system, const Tabelle &t, int riga);
    void Articolo(db::Database &system, const OpzioniArticoli &opzioni, const Tabelle &t, int riga);
    int Mastro(db::Database &system, Preparate &q, const QString &codice, const QString &descrizione,
               const QString &tipo, const QString &fonte);
    int Sottoconto(db::Database &system, Preparate &q, int mastro, const QString &codice,
                   const QString &fonte, const QString &nome);
    int Agente(db::Database &system, Preparate &q, const QString &codice, const QString &nome);
    QVariant Chiave(Preparate &q, const QString &sql, const QString &codice);
    // The local key of a received customer's code (0 when none): an empty code names nobody, a
    // reference to the sender's key (RiferimentoCliente) the customer received under it.
    QVariant ClienteRicevuto(Preparate &q, const QString &codice);
    int Codice(db::Database &system, Preparate &q, const QString &cerca, const QString &crea,
               const QVariant &codice, const QVariantList &valori);

    db::Database &m_main;
    QString m_cartella;
    int m_numero;
    QDate m_oggi;
    Avanzamento m_avanzamento;
    int m_fatte = 0;
    int m_totale = 0;
    QHash<QString, int> m_codici;                // code-table keys found or created, by look-up and code
    QHash<QString, QList<QVariantList>> m_lette; // the tables Carica read, by kind
};

// Merges one whole packet in the order of its tables (suppliers unless partial, articles,
// customers, then registrations, closings and deletions when it carries movements) and only
// then deletes its files. A failure is thrown with the packet's files left in place.
void RiceviPacchetto(db::Database &main, db::Database &system, const QString &cartella, int numero,
                     const Scarico::OpzioniArticoli &opzioni, const QDate &oggi = QDate::currentDate(),
                     const Avanzamento &avanzamento = {});

// Told to a workstation that finds another one receiving the company's packets.
extern const QString kRicezioneInCorso;
class RicezioneInCorso : public std::runtime_error {
public:
    RicezioneInCorso();
};

// The company's one receiving slot, held while it lives: the lock row of RICEZIONE, updated in a
// transaction of a connection of its own (so that the merge commits on the main connection as
// it goes) and released when that transaction ends, with the holder's process too. Throws
// RicezioneInCorso, before anything is written, when another workstation holds it.
class RicezioneEsclusiva {
public:
    explicit RicezioneEsclusiva(db::Database &main);
    ~RicezioneEsclusiva();
    RicezioneEsclusiva(const RicezioneEsclusiva &) = delete;
    RicezioneEsclusiva &operator=(const RicezioneEsclusiva &) = delete;

private:
    std::unique_ptr<db::Database> m_connessione;
    std::unique_ptr<db::Transaction> m_transazione;
};

// Every packet waiting in the folder, in merge order, holding the receiving slot throughout:
// the packets are listed again once it is held, so that none merged meanwhile by another
// workstation is merged twice. `pacchetto` is told the position and number of each before it is
// merged. Returns the numbers merged. Throws RicezioneInCorso, or the first packet's failure
// (the packets before it merged and gone, it and the later ones waiting).
QList<int> RiceviPacchetti(db::Database &main, db::Database &system, const QString &cartella,
                           const Scarico::OpzioniArticoli &opzioni, const QDate &oggi = QDate::currentDate(),
                           const Avanzamento &avanzamento = {},
                           const std::function<void(int posizione, int numero)> &pacchetto = {});

// The packet tables of one number, as files of the folder (those present).
QStringList FilePacchetto(const QString &cartella, int numero);

} // namespace exchange
