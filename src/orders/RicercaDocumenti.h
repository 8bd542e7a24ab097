#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

class TDati;
namespace db {
class Database;
class Dataset;
class Query;
} // namespace db

namespace orders {

// The filters of the document search as the user typed them.
struct FiltriDocumenti {
    QString soggetto = QStringLiteral("Clienti"); // "Clienti" or "Fornitori"
    int codice = 0;                               // the subject's Cod_Cli; 0 = every subject
    QString tipoDoc;                              // empty = every kind
    QString numero;
    QString serie;
    QString importo;
    QString magazzino;
    bool periodo = false;
    QDate dal, al;
    QString canale = QStringLiteral("Qualsiasi"); // "Tradizionale", "Internet", "Qualsiasi"
    bool soloModelli = false;                     // PUNTATORI.SoloModelli = "S"
    bool bloccoMag = false;                       // the profile has no stock handling
};

// A typed amount: thousands dots dropped, decimal comma; nothing when it is not a number.
std::optional<double> LeggiImporto(const QString &testo);
// A typed whole number (document number, warehouse): 0 when it is not a number.
int LeggiIntero(const QString &testo);

// The statements of one search: the list (one row per journal line of a document) and its total
// in the company currency, each with its bound values by parameter name.
struct ComandiRicerca {
    QStringList lista;
    QStringList totale;
    QList<QPair<QString, QVariant>> parametri; // shared by both statements
};
// `mastro` is the Cod_Mas of the subject kind's ledger (used only with a subject). Every typed
// value is bound, never placed into the text.
ComandiRicerca ComponiRicerca(const FiltriDocumenti &filtri, int mastro);

// The list and the lines of the document search, with their calculated fields. Names, codes and
// destinations come from maps built once per search, not from a look-up per row.
class ElencoDocumenti {
public:
    ElencoDocumenti(TDati &dati, db::Query &lista, db::Query &totale, db::Query &righe);

    // Runs the search: closes the three queries, opens the list and the total. Throws db::Error.
    void Cerca(const FiltriDocumenti &filtri);
    // The currency of the shown amounts; the list's calculated fields follow it when reopened.
    QString divisa;
    // "Totale Selezione": the total (first row) changed from the company currency into `divisa`.
    QString TotaleSelezione();
    // Reopens the lines on the list's current document (closes them on an empty list).
    void ApriRighe();
    // The ledger of the subject kind ("Clienti" / "Fornitori"), 0 when there is none.
    int Mastro(const QString &soggetto);
    const FiltriDocumenti &Filtri() const { return m_filtri; }

private:
    struct Soggetto {
        QString nominativo, codice, estremi, localita, aggiuntiva;
        QVariant affiliato;
    };
    struct Codice {
        QString idFor, eliminato, presente;
        QVariant presa;
    };
    void CalcolaDocumento(db::Dataset &ds);
    void CalcolaRiga(db::Dataset &ds);
    void CaricaSoggetti();
    void CaricaCodici();

    TDati &m_dati;
    db::Query &m_lista;
    db::Query &m_totale;
    db::Query &m_righe;
    FiltriDocumenti m_filtri;
    QHash<int, Soggetto> m_soggetti;
    QHash<QString, QString> m_destinazioni; // "codCli|idCli" -> name
    QHash<int, Codice> m_codici;            // by Cod_Alt
    QHash<int, QString> m_articoli;         // Id_Art by Cod_Art
    bool m_codiciCaricati = false;
};

// A document as the list showed it: its keys, its version (the list's VERSIONE column: its
// header's, its registration's and its stock lines' row versions, and how many lines) and the
// name the clerk knows it by.
struct DocumentoElencato {
    int serieprima = 0;
    int protocollo = 0;
    QString versione;
    QString nome; // "Fattura nr. 12 del 02/03/2026"
};
// The list's row as a DocumentoElencato.
DocumentoElencato Elencato(db::Dataset &lista);
// Document `serieprima` as a list read now would show it (none when it is gone).
std::optional<DocumentoElencato> ElencatoOra(db::Database &main, int serieprima);
// Claims a listed document in the caller's transaction: refused (db::ItemTaken, naming it) when
// another workstation deleted, merged or changed it since the list was read, or is doing so now.
void RivendicaDocumento(db::Database &main, const DocumentoElencato &documento);

// Deletes registered documents (their protocol through ELIMINAPROTOCOLLO, then the REGISTRO row
// by GENERALE), all in one transaction of the main connection. Throws on failure, having rolled
// everything back. With `elencato`, the document is claimed as listed first.
void EliminaDocumento(TDati &dati, int protocollo, int generale,
                      const std::optional<DocumentoElencato> &elencato = std::nullopt);

// One document of a merge.
using DaUnire = DocumentoElencato;
// Moves the stock rows of every other document into the first one and deletes the others, in one
// transaction of the main connection, having claimed each as listed; throws on failure, having
// rolled everything back.
void UnisciDocumenti(TDati &dati, const QList<DaUnire> &documenti);

} // namespace orders
