#pragma once

#include "bookkeeping/Scadenze.h"
#include "platform/core/Money.h"

#include <QColor>
#include <QDate>
#include <QHash>
#include <QString>

#include <optional>

class TDati;
namespace db {
class Database;
class Dataset;
class Query;
} // namespace db

// The journal account by account without its window: the lines of an account in a period, the
// balances before and at the end of the period, the open due dates with their sides and totals.
namespace bookkeeping {

namespace testi {
inline const QString SaldoZero = QStringLiteral("0,00 A");
inline const QString NessunaInformazione =
    QStringLiteral("Nessun tipo di informazione associata a questo mastro.");
inline const QString SospesiPeriodo = QStringLiteral(" Sospesi periodo ");
// " Saldo al  " + date + " "
QString SaldoAl(const QString &data);
} // namespace testi

// MASTRI.Fonte of a group ("Clienti", "Fornitori", "Agenti", "Sottoconti"), trimmed.
QString FonteMastro(TDati &dati, int codMas);

// Where a group's sub-accounts are listed: the table, its key and name columns. "Sottoconti"
// lists the sub-accounts of the group itself; an unknown source lists the customers.
struct ElencoConti {
    QString tabella; // CLIENTI, FORNITORI, AGENTI or SOTTOCONTI
    QString chiave;  // COD_CLI or COD_SUB
    QString nome;    // NOMINATIVO or SOTTOCONTO
    bool perMastro;  // SOTTOCONTI: restricted to the group
};
ElencoConti ContiDelMastro(const QString &fonte);

// The balances of an account (credit minus debit) of its lines dated before `inizio` and before
// `fine`, in one pass: each amount converted into the company currency at its registration
// currency's rate and cast to 2 decimals on the server, as SCHEDA gives them. An account without
// lines has 0.
struct SaldiConto {
    Money inizio, fine;
};
SaldiConto SaldiDelConto(db::Database &database, int codMas, int codSub, const QDate &inizio,
                         const QDate &fine);

// A balance as the ledger shows it: the signed amount, a blank and "A" (0 or more)
// or "D", coloured by the group's ColoreSegno for that letter.
struct TestoSaldo {
    QString testo;
    QColor colore;
};
TestoSaldo FormattaSaldo(TDati &dati, int codMas, Money valore, const QString &formato);
// The letter of a balance: "A" for 0 or more, else "D".
QString LetteraSaldo(Money valore);

// What a ledger is loaded for.
struct CriteriPartitario {
    int codMas = 0, codSub = 0;
    QDate dal, al;            // the period, both days included
    int centro = 0;           // cost centre (REGISTRO.Num_Mag), 0: every one
    bool soloImporti = false; // lines with Importo 0 hidden (profile's DocumentiSospesi)
    QString divisa;           // currency in which every amount is shown
};

// Sums of the listed due dates, in the chosen currency.
struct TotaliSospesi {
    Money dare, avere;
    Money Differenza() const { return avere - dare; }
};

// The ledger of one account: the lines (`righe`, the window's Query1), the open due
// dates
// (`scadenze`, Query2) and the two balances. Both queries are read-only and run on
// the main connection; their amount fields are calculated in the chosen currency.
class Partitario {
public:
    Partitario(TDati &dati, db::Query &righe, db::Query &scadenze);

    // Closes both lists and forgets the balances: nothing is loaded.
    void Chiudi();
    // Loads the lines of the period and the two balances. A failure leaves nothing
    // loaded.
    void Carica(const CriteriPartitario &criteri);
    bool Caricato() const { return m_caricato; }
    const CriteriPartitario &Criteri() const { return m_criteri; }

    // The balance of every line before the period and up to its last day, in the
    // chosen currency; both 0 until loaded.
    Money SaldoInizioPeriodo() const { return m_inizio; }
    Money SaldoFinePeriodo() const { return m_fine; }

    // Opens the due dates of the account up to the end of the period whose amount is
    // not 0. For the group of the paying accounts (PUNTATORI.Conto_Corrente) they
    // are those paid through the sub-account, otherwise the account's own.
    void CaricaSospesi();
    bool PerContoPagamento() const { return m_perPagamento; }
    // Walks the listed due dates.
    TotaliSospesi CalcDisp();

    // The SELECT of the lines for the criteria, with its parameters in `params`
    // order.
    static QString SqlRighe(const CriteriPartitario &criteri);

private:
    void CampiRighe(db::Dataset &ds);
    void CampiScadenze(db::Dataset &ds);
    QString Controparte(int codMas, int codSub);

    TDati &m_dati;
    std::optional<Cambi> m_cambi; // rates read afresh at each load
    db::Query &m_righe;
    db::Query &m_scadenze;
    CriteriPartitario m_criteri;
    bool m_caricato = false;
    bool m_perPagamento = false;
    Money m_inizio, m_fine;
    QHash<QString, QString> m_nomi;
};

} // namespace bookkeeping
