#pragma once

#include "platform/core/Money.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <limits>
#include <stdexcept>

class TDati;
namespace db {
class Dataset;
class Field;
class Table;
class Transaction;
} // namespace db

// The journal entry without its window: one registration (REGISTRO with its PRIMANOTA,
// FATTURE, PROVVIGIONI and SCADENZE rows) copied into five local work tables of its own,
// edited there and written back to the company database in one transaction.
namespace app {
class TransazioneInAttesa;
}

namespace bookkeeping {

// The registration kinds (REGISTRO.TIPOREG), in the order the journal tells them apart by.
enum Tipo { Generico = 0, Documento = 1, Pagamento = 2, Fattura = 3, RegCassa = 4 };
const QStringList &TipiRegistrazione();
// Position of a kind in the list; -1 for any other text.
int PosizioneTipo(const QString &tipoReg);

// Texts the journal shows.
namespace testi {
inline const QString InserisciDescrizione = QStringLiteral("Inserisci la descrizione del movimento");
inline const QString ErroreLettura = QStringLiteral("Errore durante la lettura del movimento contabile!");
inline const QString ErroreRegistrazione = QStringLiteral("Errore nella registrazione del movimento");
inline const QString ErroreGenerazione = QStringLiteral("Errore nella generazione del movimento");
inline const QString SaldoNonBilanciato = QStringLiteral("Movimento contabile con saldo non bilanciato");
inline const QString NessunMovimento = QStringLiteral("Nessun movimento inserito in distinta");
// %1 the line's position (from 1), %2 its description.
inline const QString RigaSenzaConto = QStringLiteral("Conto mancante nella riga %1 (\"%2\")");
inline const QString ErroreCancellazione = QStringLiteral("Errore nella cancellazione del movimento");
inline const QString NonAutorizzato =
    QStringLiteral("Non si dispone delle necessarie autorizzazioni per effettuare questa operazione.");
inline const QString ValoreNonCorretto = QStringLiteral("Valore non corretto");
inline const QString PagamentiDiversi = QStringLiteral("Pagamenti Diversi");
// What the clerk does when a due date the payment settles was taken elsewhere.
inline const QString RifarePagamento =
    QStringLiteral("eliminare la riga e riprendere la scadenza dalla ricerca scadenze");
} // namespace testi

// A refused or failed operation with the messages the window shows for it, in order. A refusal
// by the operator's profile is a warning; anything else is an error whose last message is the
// cause.
class PrimanotaError : public std::runtime_error {
public:
    PrimanotaError(QStringList messages, bool warning = false);
    const QStringList &Messages() const { return m_messages; }
    bool Warning() const { return m_warning; }

private:
    QStringList m_messages;
    bool m_warning;
};

// One open due date of an account, as the due-date picker lists it.
struct ScadenzaAperta {
    QString divisa; // currency of the due date's registration
    int generale = 0;
    double rata = 0; // still open, in that currency
    QDate scadenza;
    QString appunto;
    int conto = 0; // bank or cheque sub-account, 0 when none
    double importo = 0;
    int codMas = 0, codSub = 0;
    QString segno; // sign of the document line
    int seriescad = 0, serieprima = 0;
    double importoRiga = 0; // amount of the document line
    QString note;
};

class Primanota : public QObject {
    Q_OBJECT
public:
    explicit Primanota(TDati &dati, QObject *parent = nullptr);
    ~Primanota() override; // drops its work tables

    // --- State -----------------------------------------------------------------------------
    int MovimentoCorrente = 0; // REGISTRO.GENERALE shown; 0 for a new registration
    Money SaldoMovimento;      // credit minus debit of the visible lines, to 2 decimals
    bool CalcoloSaldoAttivo = false;
    bool EventiAttivi = false;   // false while loading and writing back: no defaults, filters,
                                 // calculated names or soft delete
    QString DescrizioneCorrente; // description proposed for a new line
    Money TotaleRate;            // visible due dates of the current line
    QString Registro = QStringLiteral("Clienti"); // subject kind of the document page
    // What refused the last "&Registra", for the window to take the user there: the visible
    // line (from 0) without its ledger, -1 when none; a commission that could not be posted.
    int RigaRifiutata = -1;
    bool ProvvigioneRifiutata = false;
    // Told (done, total) as the lines are loaded and as they are written back; (0, 0) once loaded.
    std::function<void(int fatte, int totale)> Avanzamento;

    // The work tables: header, lines, document data, commissions, due dates and settlements.
    db::Table *Table1 = nullptr;
    db::Table *Table2 = nullptr;
    db::Table *Table3 = nullptr;
    db::Table *Table4 = nullptr;
    db::Table *Table5 = nullptr;

    // Creation of the window: work tables numbered from the counter "distinta", an empty new
    // registration.
    void Crea();
    // Copies the five templates into tables named with n. A copy that fails leaves the tables
    // copied so far; the failure is passed on.
    void CreaTabelle(int n);
    // Drops the copies made by CreaTabelle, never a template; one that cannot be dropped is left
    // to the start-up clean-up of the local store.
    void EliminaTabelle();
    // Empties the work tables.
    void Riavvia();
    // Appends the header of a new registration.
    void NuovoMovimento();
    // Loads the registration MovimentoCorrente, or the most recent one when there is no such
    // registration (a new one when there is none at all). Failures are passed on as db::Error.
    void RiprendiMovimento();
    void CalcolaSaldo();

    // "&Registra": posts pending edits, generates the lines of a new invoice or cash entry from
    // its posting template or checks the balance, and writes the registration back in one
    // transaction on the main connection. Failures: PrimanotaError, nothing written, the work
    // tables as typed.
    void Registra();
    // "Elimina": deletes the registration on the server; then shows the registration that
    // followed it (followNext) or the most recent one. A refusal or failure: PrimanotaError
    // (after a failure the registration is shown again).
    void EliminaMovimento(bool followNext);

    // Navigation between registrations.
    // Aggiorna reads the registration shown again (a new one, not yet stored, stays as it is).
    enum class Verso { Primo, Precedente, Successivo, Ultimo, Inserisci, Aggiorna };
    void Naviga(Verso verso);
    // "Precedente" and "Successivo" go on as from a new registration, which stands after the last
    // one: for a new registration whose typed lines were discarded on the way.
    void DaNuovoMovimento() { m_cursore = kDopoLUltima; }
    // The work tables hold changes the registration does not have: an edit not yet posted in
    // the lines, a row typed into elsewhere, or what was posted or deleted since the registration
    // was read or stored.
    bool ModifichePendenti() const;
    // The registration shown was changed on the server since it was read (another window, such
    // as the document form, registered it again).
    bool CambiataAltrove() const;

    // Soft delete of the current line with its document data, commissions and due dates.
    void EliminaRiga();
    // Soft delete of the current row of Table3, Table4 or Table5.
    void EliminaDettaglio(db::Table &table);

    // A new invoice or cash entry is typed on the document page: it gets its line (which will
    // hold the subject and the document total) and its document data when it has none.
    void PreparaDocumento();
    // The user types or picks in a header control (ModificaTestata) or a control of the document
    // page (ModificaDocumento, which appends the current line's document data when it has none):
    // the row goes in edit. False when there is no row to edit.
    bool ModificaTestata();
    bool ModificaDocumento();

    // Kind position of the header, and whether it is a new invoice or cash entry (generated on
    // registering, laid out as a document).
    int Posizione() const;
    bool NuovoDocumento() const;

    // --- Settlement of due dates ---------------------------------------------------------------
    // The due dates of an account, by date.
    QList<ScadenzaAperta> ScadenzeConto(int codMas, int codSub) const;
    // The difference the picker asks about before settling the chosen due dates.
    static Money Selezione(const QList<ScadenzaAperta> &scelte);
    // Turns the current line into payment lines settling the chosen due dates, with their
    // settlement rows, commissions, cheque lines and, when asked, a balancing line.
    void SaldaScadenze(const QList<ScadenzaAperta> &scelte, bool bilancioAutomatico);

    void CalcolaTotaleRate();
    // MODREG names for the three amounts of the document page, by subject kind and document
    // type; the plain captions when there is no template.
    QStringList DidascalieImporti(const QString &tipoDoc) const;
    // GestioneCassa of a document model (empty when none).
    QString GestioneCassa(const QString &documento) const;

Q_SIGNALS:
    // The balance was computed again (SaldoMovimento).
    void SaldoCalcolato();

private:
    void DeclareFields();
    void ApriTabelle();
    void ChiudiTabelle();
    void SvuotaTabelle();
    void ImpostaFiltri(bool on);
    void SeguiRiga();
    QString Nome(int table) const;
    int SerieCorrente() const;
    void Avanza(int fatte, int totale) const
    {
        if (Avanzamento) Avanzamento(fatte, totale);
    }

    void NuovaTestata(db::Dataset &ds);
    void NuovaRiga(db::Dataset &ds);
    void NuovoDocumentoRiga(db::Dataset &ds);
    void NuovaProvvigione(db::Dataset &ds);
    void NuovaScadenza(db::Dataset &ds);
    void PropostaScadenza(db::Dataset &ds);
    void CalcolaNomi(db::Dataset &ds);
    void ControllaImporto(db::Field &field, const QVariant &value);
    void TotaleDocumento();
    void RicalcolaProvvigione(const QString &campo);

    bool GeneraMovimentoDaModello();
    void ControllaSaldo();
    // Writes the registration and commits `transazione` (the main connection's), then updates the
    // work tables. A failure leaves the work tables as they were, so that it can run again.
    void RegistraMovimento(app::TransazioneInAttesa &transazione);
    void Ripristina();
    // Refuses, as a warning, what the operator's profile does not allow on a document.
    void ControllaPermessi(const QString &documento, const QDate &dataDoc) const;

    // m_cursore of a new registration, which stands after the last one.
    static constexpr int kDopoLUltima = std::numeric_limits<int>::max();

    TDati &m_dati;
    int m_numero = 0;       // n of the per-window copies, 0 before CreaTabelle
    QStringList m_copie;    // copies made so far
    int m_serieFiltro = 0;  // Serieprima the detail tables show
    int m_cursore = 0;      // PROTOCOLLO of the registration last shown
    QStringList m_letto;    // its server rows as read (StatoRegistrazione), to compare before writing
    bool m_variato = false; // the user posted or deleted in the work tables since they were filled
    bool m_ricalcolo = false;
    QHash<int, QVariantList> m_mastri;  // ledger names and sources by COD_MAS
    QHash<QString, QVariant> m_partite; // sub-account names by source and code // guards the commission
                                        // recomputation against itself
};

} // namespace bookkeeping
