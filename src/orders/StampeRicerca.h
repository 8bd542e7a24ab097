#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

class TDati;
namespace db {
class Database;
class Dataset;
} // namespace db

// What the document search's printouts and follow-up jobs compute and write without widgets: the
// loading list of the selected documents, the note of its printing, the job-site statement's
// working tables, the labels of a document's lines and the costs proposed to the price-list
// update.
namespace orders {

// One document of the search's list, as the printouts read it.
struct DocumentoCercato {
    int serieprima = 0;
    QString codice;     // the subject's code as the user sees it
    QString nominativo; // the subject's name
    QString numero;     // number and series
    QString tipoDoc;
    QString documento; // the model
    QDate data;
    double spesa1 = 0;
};

// The current row of the search's list.
DocumentoCercato LeggiDocumento(db::Dataset &lista);

// --- Loading list -------------------------------------------------------------------------------

struct OpzioniCarico {
    bool gestioneLibri = false; // PUNTATORI.GestioneLibri
    bool usaLogistica = false;  // PUNTATORI.UsaLogistica
    QString modelloOrd;         // PUNTATORI.ModelloOrd: an order lists prices without VAT
};

// Where an article stands on the list: its publisher with book management, its logistic place
// with logistics ("01 02 A 03"), else its position or, when that is empty, its department.
QString PosizioneCarico(const OpzioniCarico &opzioni, const QString &codEdi, const QVariant &corridoio,
                        const QVariant &campo, const QString &sub, const QVariant &piano,
                        const QString &posizione, int codRep);

// Empties the local Bordero and txcli, then writes one txcli row per document and one Bordero
// row per article summed over every document (the line reference only with one document), all
// in one local transaction. Throws db::Error, leaving the tables as they were.
void RiempiListaCarico(TDati &dati, const QList<DocumentoCercato> &documenti, const OpzioniCarico &opzioni);

// The report of the list: 117 (132 with school books), or the raw list 120 (162 when reduced).
int CodiceStampaCarico(bool listaTesto, bool gestioneLibri, bool stampaRidotta);

// "Stampato il dd/mm/yyyy alle ore hh:mm:ss" and CR LF.
QString NotaStampa(const QDateTime &quando);
// Appends the note to the document's memo in one transaction of the main connection (what an
// editor left pending is committed first), after another workstation's note being written at the
// same moment; a memo that cannot be written is repaired through CORREGGIMEMO and written once
// more. Throws db::Error.
void AnnotaStampa(TDati &dati, int serieprima, const QDateTime &quando);

// --- Job-site statement -------------------------------------------------------------------------

// The minutes from `inizio` to `fine`, times of day as the job-site form stores them
// (platform/core/OraDelGiorno.h); throws db::Error on a text that is no time.
int MinutiTra(const QString &inizio, const QString &fine);

// An empty copy of a local template under a name of its own, held for its holder while it lives.
class CopiaDiLavoro {
public:
    CopiaDiLavoro(db::Database &local, const QString &modello, const QString &nome);
    ~CopiaDiLavoro();
    CopiaDiLavoro(const CopiaDiLavoro &) = delete;
    CopiaDiLavoro &operator=(const CopiaDiLavoro &) = delete;
    const QString &Nome() const { return m_nome; }
    void Svuota();

private:
    db::Database &m_local;
    QString m_nome;
};

// Appends one material row (layout of DocMov) per line of `righe`, the search's lines open on
// the document; the last row written carries the document's first expense in Cauzione.
void AggiungiMateriale(TDati &dati, const QString &tabella, db::Dataset &righe, double spesa1);
// Appends one labour row (layout of PresMov) per PRESENZE row of the document with a worker.
void AggiungiManodopera(TDati &dati, const QString &tabella, int serieprima);

// --- Labels ---------------------------------------------------------------------------------------

// "Numero/Codice del dd/mm/yyyy".
QString RiferimentoEtichette(const DocumentoCercato &documento);
// 1 for an article marked present; otherwise quantity / take-up (1 when missing or 0), halves
// to even.
int NumeroEtichette(double quantita, double presa, bool presente);

// --- Sale price-list update -----------------------------------------------------------------------

struct CostiAggiornamento {
    QString etichetta; // "Nuovo Acquisto" or "Costo Scorte"
    double quantita = 1;
    double ultimoCosto = 0;
    double valore = 0;
};
// A supplier document's line: its quantity and value.
CostiAggiornamento CostiAcquisto(double quantita, double valore);
// A customer document's line: the stock (1 when 0), the stock's unit cost and the last cost.
CostiAggiornamento CostiScorte(double giacenza, double costoScorte, double ultimoCosto);
// The stock's unit cost and the last cost of the article (ACQUISTI up to today), in `divisa`;
// both 0 when the document has no currency.
struct PrezziAcquisto {
    double costoScorte = 0;
    double ultimoCosto = 0;
};
PrezziAcquisto LeggiPrezziAcquisto(TDati &dati, int articolo, double quantita, const QString &divisa);

} // namespace orders
