#pragma once

#include <QObject>
#include <QString>

namespace db {
class Dataset;
class Query;
} // namespace db

namespace masterdata {

extern const QString kNessunValore; // "Non è stato immesso nessun valore da cercare!"
extern const QString kNessunCampo;  // no search field chosen: the user is told to choose one

// Brings the program's shared list of suppliers up to date for a search or a choice: it is read
// again only when the suppliers changed since it was last read here (rows added, removed or
// rewritten, by this workstation or another), and opened when it is closed. The list is then
// read whole, so that looking up a supplier by its key costs the server nothing.
void AggiornaFornitori();

// The search fields of the article picker, in the order of its list.
enum class CampoRicerca {
    CodiceArticolo,
    Descrizione,
    CodiceProdotto,
    DescrizioneEstesa,
    CodiceSupporto,
    DescrizioneSupporto,
    RicercaEstesa,
    Marca
};

// What one search asks.
struct Criteri {
    QString testo;
    CampoRicerca campo = CampoRicerca::CodiceArticolo;
    bool estrazione = false; // "Estrazione Dati": the department below, no text
    int reparto = 0;
    bool obsoleti = false;             // obsolete articles too (the article form's own search)
    bool ordinePerDescrizione = false; // "Mostra risultati ordinati per" is "Descrizione"
};

// The search of the article picker, without its window: three lists (articles with their code
// rows, the supplier catalogue, articles alone), which one the last search filled, and the row
// chosen. The text typed is always bound as a parameter: prefixes are compared with STARTING
// WITH (which uses the indexes), containment with LIKE; a "%" or "_" typed by the user still
// works as a wildcard. Lines of the queries that a search does not rewrite keep the text of the
// previous search, as the picker always did.
class RicercaArticoli : public QObject {
    Q_OBJECT
public:
    explicit RicercaArticoli(QObject *parent = nullptr);
    ~RicercaArticoli() override;

    db::Query *Query1 = nullptr; // articles with codes ("Varnetica")
    db::Query *Query2 = nullptr; // the supplier catalogue ("Supporto")
    db::Query *Query3 = nullptr; // articles ("Varnetica")

    int GrigliaRisultato = 0; // 0 none, 1 Query1, 2 Query2, 3 Query3
    bool SceltaManuale = true;
    QString CampoRicercaSql; // the column the last search compared
    int CodArtScelto = 0;
    int CodAltScelto = 0;
    // The picker's settings the catalogue rows' prices are worked out with.
    int AliquotaStandard = 0;
    bool MostraPrezzi = false;

    // Runs the search; a failing query propagates after the lists it closed stay closed.
    void Ricerca(const Criteri &criteri);
    // The extraction mode's base clause without a search ("Tipo di ricerca" changed).
    void ImpostaReparto(bool estrazione, int reparto);
    // The list the last search filled (null for none).
    db::Query *Risultato() const;
    // The article list a printout copies: Query3 when open, else Query1 when open, else null.
    db::Query *ElencoArticoli() const;

    // Choosing the current row of a list: the article and its code row. A catalogue row is
    // taken only when the master data already hold that product for that supplier; returns
    // whether something was chosen.
    void Scegli1();
    void Scegli3();
    bool Scegli2();

private:
    void DeclareFields();
    void Catalogo(const QString &where, const QVariant &valore, bool filtroObsoleti);
    QString Base(const Criteri &criteri) const;
    void ApplicaUnaRiga(db::Dataset &lista);
};

// The search of the article picker last opened (null when none is open): the printed lists of
// the picker read its lists.
extern RicercaArticoli *RicercaAperta;

} // namespace masterdata
