#pragma once

#include "documents/Arrotondamenti.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace db {
class Database;
class Table;
} // namespace db

namespace documents {

class TabelleDocumento;

// How computed amounts are rounded: the form's switches and the settings.
struct OpzioniTotali {
    bool ivaCompresa = false; // "Prezzi iva compresa": line amounts include VAT
    bool arrotonda = false;   // "Arrotonda importi calcolati": computed amounts to whole units
    QString leggeIva;         // PUNTATORI.LeggeIva: "S" never rounds VAT down
    int decimali = 2;         // PUNTATORI.Decimali

    // The switches of the settings record (Decimali, LeggeIva) with the given form switches.
    static OpzioniTotali DaImpostazioni(bool ivaCompresa, bool arrotonda);
};

// Reads an open working table again, to its end: the local store cannot drop a table while a
// cursor of its connection is still reading (the form drops its copies when it closes).
void Rileggi(db::Table *tabella);

// What a VAT code of the IVA table brings to the VAT summary.
struct CodiceIva {
    int codice = 0;
    QString descrizione, id;
    double aliquota = 0;
    int reparto = 1;
    bool omaggio = false; // "S": the code counts only the tax
};
// The VAT codes of the company, by code.
QHash<int, CodiceIva> LeggiCodiciIva(db::Database &main);
// The VAT code of the service amount or of an expense: its own, or the workstation's standard
// code when it has none. Totals and postings both apply it, so that they take the same amounts.
inline int CodiceIvaImporto(int codice, int standard)
{
    return codice < 1 ? standard : codice;
}

// The net amount and the tax of one VAT summary row whose amount is `imponibile`.
struct ImpostaIva {
    double imponibileNetto = 0;
    double imposta = 0;
};
ImpostaIva CalcolaIva(double imponibile, double aliquota, bool omaggio, const OpzioniTotali &opzioni);

// One row of the VAT summary, with its calculated values.
struct RigaIva {
    int codIva = 0;
    double imponibile = 0; // as the summary stores it (VAT included with "Prezzi iva compresa")
    bool codiceNoto = false;
    CodiceIva codice;
    ImpostaIva calcolo;
};
// The rows of a VAT summary copy, in table order, computed as CalcDoc leaves them.
QList<RigaIva> LeggiRigheIva(db::Database &local, const QString &tabellaIva,
                             const QHash<int, CodiceIva> &codici, const OpzioniTotali &opzioni);

// Payment terms (PAGAMENTI), as the due dates read them.
struct TerminiPagamento {
    int codice = 0;
    bool trovati = false;
    bool immediato = false;
    bool contrassegno = false;
    bool fineMese = false;
    QString indicazioni;
    QString tipoScadenza;
    int giorni[4] = {};
    int perc[4] = {};
};
TerminiPagamento LeggiPagamento(db::Database &main, int codice);

struct Rata {
    QDate scadenza;
    double importo = 0;
    int perc = 0;
};
// Instalments of deferred terms: one per day count above 0 (end of month with Fine_Mese), else
// one on the document date; shares by percentage or equal, the last takes the rest, each
// rounded to two decimals. Immediate terms give one instalment of the whole amount.
QList<Rata> CalcolaRate(const TerminiPagamento &termini, const QDate &data, double importo, bool arrotonda);

// The form state that the footer reads and writes besides the working tables.
struct StatoTotali {
    OpzioniTotali opzioni;
    bool nuovoDocumento = true;         // SerieprimaDocumento = 0
    bool gestioneRaee = false;          // eco-contribution posted on its VAT code
    bool nonModificareScadenze = false; // "Non modificare le scadenze e gli importi"
    bool trasportoVisibile = false;     // cash on delivery follows DaPagare only then
    int aliquotaIvaStandard = 0;        // the workstation's code for a service or expense without one
    // Written by CalcDoc.
    int magazzinoRiferimento = 0;
    bool righeInternet = false;
    int referenze = 0;
    int colli = 0;
    double confezioni = 0;
    // The payment terms the due dates were computed on, when they were read.
    std::optional<TerminiPagamento> termini;
};

// The footer of a document: totals, VAT summary and due dates, computed from the form's
// working tables. Reads the VAT codes and payment terms of the main connection; writes only the
// local copies and the header row (left in edit mode).
class Totali {
public:
    Totali(TabelleDocumento &tabelle, db::Database &local, db::Database &main);

    // Recomputes the header amounts, the VAT summary and (unless frozen) the due dates.
    void CalcDoc(StatoTotali &stato);
    // Rebuilds the due dates for payment terms (0 = none) and an amount; nothing while the due
    // dates are frozen. Returns the terms found (for their TipoScadenza).
    TerminiPagamento AggiornaScadenze(StatoTotali &stato, const QVariant &pagamento, double importo);
    // Automatic totals switched off: header amounts 0, VAT summary and due dates emptied.
    void Azzera(StatoTotali &stato);
    // "Documento Esente": every visible line takes the exempt VAT code.
    void DocumentoEsente(int codIva);

    // The VAT summary as CalcDoc computed it.
    QList<RigaIva> RigheIva(const OpzioniTotali &opzioni);
    // The VAT codes the last CalcDoc read, or that RigheIva will use instead of reading them.
    const QHash<int, CodiceIva> &CodiciIva() const { return m_codici; }
    // The VAT summary the last CalcDoc wrote and read back; none before one ran.
    const std::optional<QList<RigaIva>> &RigheIvaCalcolate() const { return m_righeIva; }
    void UsaCodiciIva(const QHash<int, CodiceIva> &codici) { m_codici = codici; }
    // Installs the calculated fields of the VAT summary copy; they compute only while
    // `calcoloAttivo` is true and read the options at each row.
    void InstallaCampiIva(const bool *calcoloAttivo, std::function<OpzioniTotali()> opzioni);

private:
    void AggiungiImponibile(int codIva, double importo, bool ancheZero = false);
    QString Copia(int quale) const;

    TabelleDocumento &m_tabelle;
    db::Database &m_local;
    db::Database &m_main;
    QHash<int, CodiceIva> m_codici;
    std::optional<QList<RigaIva>> m_righeIva;
};

} // namespace documents
