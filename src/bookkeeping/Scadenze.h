#pragma once

#include "platform/core/Money.h"

#include <QColor>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

class TDati;
namespace db {
class Dataset;
class Query;
} // namespace db

// What the due-date enquiry and the carrier collections share without their windows: the lists
// and their totals, the balance of a selection and the payment they hand to the journal.
namespace bookkeeping {

class Primanota;

namespace testi {
inline const QString NessunaScadenza = QStringLiteral("Nessuna scadenza è stata selezionata!");
inline const QString NessunVettore = QStringLiteral("Non è stato selezionato nessun vettore.");
inline const QString TotaleZero = QStringLiteral("0,00 A");
// "Saldo " + balance + "=. Si vuole procedere al bilancio automaticamente ?"
QString DomandaBilancio(const QString &saldo);
} // namespace testi

// A date typed in a date field; one that does not read throws the platform's invalid-date error.
QDate LeggiData(const QString &text);

// Currency conversion as TDati::Cambia, with the DIVISE rows read once per code: a list converts
// every row.
class Cambi {
public:
    explicit Cambi(TDati &dati) : m_dati(dati) {}
    double Cambia(const QString &da, const QString &a, double importo);

private:
    struct Riga {
        bool trovata = false;
        double cambio = 1;
        int decimali = 0;
    };
    const Riga &Leggi(const QString &divisa);
    TDati &m_dati;
    QHash<QString, Riga> m_righe;
};

// One due date handed to the journal, as either list reads it.
struct RigaScadenza {
    QString divisa; // currency of the due date's registration
    int generale = 0;
    double rata = 0; // still open, in that currency
    QDate scadenza;
    QString appunto;
    int conto = 0;      // sub-account of a recorded payment, 0 when none
    double importo = 0; // recorded amount (0 when null)
    int codMas = 0, codSub = 0;
    QString segno; // sign of the document line
    int seriescad = 0, serieprima = 0;
    double importo1 = 0; // amount of the document line
    QString note;
    // The document: number as shown (with its series in the carrier list), type and date.
    bool documento = false;
    QString numero, tipoDoc;
    QDate dataDoc;
    QString sospensione; // "S": VAT with deferred payability
    int mastroSospensione = 0, sottocontoSospensione = 0;
    double imposta = 0;
};

// --- Due-date enquiry ------------------------------------------------------------------------

struct CriteriScadenze {
    int codMas = 0, codSub = 0;
    int mastroCollegato = 0, sottocontoCollegato = 0; // the linked account, 0 when none
    QDate fine;
    bool regolate = false; // settled due dates and bank receipts listed too
    int deposito = 0;      // 0: every deposit
};

// The group of the other registry ("Clienti" <-> "Fornitori") and the partner's Circolarita; a
// source other than those two, or a partner without the mark, has none.
struct ContoCollegato {
    int mastro = 0, sottoconto = 0;
};
ContoCollegato Circolarita(TDati &dati, int codMas, int codSub);

// The condition line of the list.
QString CondizioneScadenze(const CriteriScadenze &criteri);

// The five totals of a position (chosen currency).
struct TotaliScadenze {
    Money dare, avere, sospesi, circolarita;
    Money Scadenze() const { return avere - dare - circolarita; }
    Money Netto() const { return avere - dare + sospesi; }
    Money TotaleAScadere() const { return avere - dare; }
};

// A total as a label shows it: the absolute value, a blank, "A" (0 or more) or "D"; coloured by
// the ledger group's ColoreSegno, with a leading "-" when that colour is the dark red.
struct TestoTotale {
    QString testo;
    QColor colore;
};
TestoTotale FormattaTotale(TDati &dati, int codMas, Money valore, const QString &formato);

// The list of "Ricerca Scadenze" (Query1 over SCADENZARIO, on the main connection) with its
// calculated fields NDare, NAvere, NVersa (chosen currency), Partita and Circ.
class ElencoScadenze {
public:
    ElencoScadenze(TDati &dati, db::Query &query);

    QString divisa; // chosen currency
    int mastroScelto = 0;

    // Closes the list, sets its condition and parameters for the criteria and opens it.
    void Cerca(const CriteriScadenze &criteri);
    // Reopens an open list (the calculated fields follow the chosen currency) with the deposit
    // filter set again.
    void Riapri(int deposito);
    void ImpostaDeposito(int deposito);
    // Walks every row; the last one becomes current.
    TotaliScadenze CalcScad();
    // The selection balance: 0 unless the profile warns about payments.
    Money Selezione(const QList<int> &righe, bool avvisaPagamenti);
    RigaScadenza Riga(int row);

private:
    void CalcolaCampi(db::Dataset &ds);
    TDati &m_dati;
    db::Query &m_query;
    Cambi m_cambi;
};

// --- Carrier collections ------------------------------------------------------------------------

struct CriteriVettori {
    int vettore = 0;   // supplier code of the carrier
    int pagamento = 0; // payment terms, 0: any
    QDate inizio, fine;
};
QString CondizioneVettori(const CriteriVettori &criteri);

// The list of "Evidenze Incassi Vettore" with its calculated fields.
class ElencoVettori {
public:
    ElencoVettori(TDati &dati, db::Query &query);

    QString divisa;

    void Cerca(const CriteriVettori &criteri);
    void Riapri();
    // |Q - P| of the cash-on-delivery amounts (P of the rows with NDare, Q with NAvere): the text
    // with its letter, dark red with a leading "-" for "A", navy for "D".
    TestoTotale Totale(const QString &formato);
    Money Selezione(const QList<int> &righe, bool avvisaPagamenti);
    RigaScadenza Riga(int row);

private:
    void CalcolaCampi(db::Dataset &ds);
    TDati &m_dati;
    db::Query &m_query;
    Cambi m_cambi;
};

// --- The payment handed to the journal -----------------------------------------------------------

struct ProvvigionePagamento {
    QVariant agente;
    double base = 0, perc = 0, extra = 0;
};
struct Regolazione {
    bool nuovaSerie = false; // a fresh "seriescad" of its own
    int rifscad = 0, rifprima = 0;
    QDate scadenza;
    double rata = 0, importo = 0;
    QString appunto;
    int conto = 0;
};
struct LineaPagamento {
    QString segno;
    double importo = 0;
    int codMas = 0, codSub = 0;
    QString descrizione;
    bool regola = false; // settles the due date below
    Regolazione scadenza;
    QList<ProvvigionePagamento> provvigioni;
};
struct PianoPagamento {
    QString divisa;
    bool calcoloSospeso = true; // the journal's balance stays off while it is filled
    QList<LineaPagamento> linee;
};

enum class Origine { Scadenze, Vettori };
struct OpzioniPagamento {
    Origine origine = Origine::Scadenze;
    QString divisa;
    bool bilancioAutomatico = true;
    bool prioritaNote = false;
    QString vettore; // the carrier's name, for the balancing line
};

// The payment settling the rows, in list order: a line on each row's account with its settlement
// row and its share of the document's commissions, a cheque line for each row with a recorded
// amount, the balancing line when asked and the balance is not 0, and the deferred-VAT pair of
// each row with suspended VAT.
PianoPagamento PreparaPagamento(TDati &dati, const QList<RigaScadenza> &righe,
                                const OpzioniPagamento &opzioni);
// Fills a new registration of the journal with the payment, as a "Pagamento" in its currency.
void ApplicaPagamento(TDati &dati, Primanota &movimento, const PianoPagamento &piano);

} // namespace bookkeeping
