#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

class TDati;
namespace db {
class Dataset;
class Query;
} // namespace db

namespace warehouse {

// The filters of the stock movement search.
struct FiltriMagazzino {
    bool sintetica = false; // one total row per article instead of every movement
    int codArt = 0;
    QString dettaglio;   // batch number, searched as a prefix
    QString riferimento; // batch reference, searched as contained
    QString soggetto;    // "Clienti", "Fornitori" or empty
    QString causale;     // CODMAG.ID_MAG or empty
    int partner = 0;     // the subject's Cod_Cli
    bool escludiTrasferimenti = true;
    int reparto = 0;
    QString subFamiglia; // summary mode only
    int promozione = 0;  // detail mode only
    bool periodo = false;
    QDate dal, al;
    bool dataFattura = false; // the period and the order by the document's date
    QString descrizione;      // contained in the movement's free text
};

// The statement of one search, its bound values and whether a filter "counts" as a selection.
struct ComandoMovimenti {
    QStringList sql;
    QList<QPair<QString, QVariant>> parametri;
    bool selezione = false;
    // Detail mode: the causale kept as a filter on the rows read, not in the statement.
    QString filtroCausale;
};
// `mastro` is the Cod_Mas of the chosen subject's ledger. Typed text is bound, never placed in
// the statement; "%" and "_" typed in it stay wildcards. A movement is listed (and, in summary
// mode, added up) once however many of its batch rows match.
ComandoMovimenti ComponiMovimenti(const FiltriMagazzino &filtri, int mastro);

// The movement list (detail mode) and the article totals (summary mode) with their calculated
// fields; names and codes come from maps built at each search.
class ElencoMovimenti {
public:
    ElencoMovimenti(TDati &dati, db::Query &analitica, db::Query &sintetica);

    // Prepares the statement of the mode; returns whether a filter counted as a selection.
    bool Prepara(const FiltriMagazzino &filtri);
    // Opens what Prepara prepared. Throws db::Error.
    void Apri();
    int Mastro(const QString &soggetto);

private:
    struct Soggetto {
        QString nominativo, aggiuntiva;
    };
    void Carica();
    void CalcolaMovimento(db::Dataset &ds);
    static void CalcolaQuantita(db::Dataset &ds);

    TDati &m_dati;
    db::Query &m_analitica;
    db::Query &m_sintetica;
    bool m_sintetico = false;
    QHash<int, Soggetto> m_clienti, m_fornitori;
    QHash<int, QPair<QString, QString>> m_articoli; // Id_Art, Descriz by Cod_Art
    QHash<int, QString> m_codici;                   // Id_For by Cod_Alt
};

} // namespace warehouse
