#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

namespace db {
class Database;
}
namespace io {
class FixedFields;
}

// Applying what the head office and the shops of the network send each other: group article,
// EAN and stock tables, document packages, order and commission files and shop movements files.
namespace exchange {

class Preparate;

// The connections the reader works on.
struct ConnessioniGruppo {
    db::Database *main = nullptr;     // "Varnetica": the company data, one transaction per unit
    db::Database *system = nullptr;   // "System": counters, promotions, units, packaging, suppliers,
                                      // new departments, each committed at once
    db::Database *supporto = nullptr; // "Supporto": price register and EANCODE; none: not written
    db::Database *locale = nullptr;   // "Local": the log Variazioni, Consegna, Preferiti
};

// What the reader tells the window in work (any may be left empty).
struct SeguiGruppo {
    std::function<void(int posizione, int massimo)> righe; // the records of the file in work
    std::function<void(const QString &testo)> conteggio;   // "3 di 10", "Record letti 3"
};

// The messages of the reader.
extern const QString kGruppoNonPresente;
extern const QString kErroreArticoli;
extern const QString kErroreEan;
extern const QString kErroreGiacenze;
extern const QString kErroreDocumento;
extern const QString kErroreOrdinamento;
extern const QString kErrorePacchetto;

// The routines of "Lettura Aggiornamenti". Each reports its own failure with its message and
// returns false; a failure rolls back what is open on the main connection and leaves the file
// where it is. Work that the routines commit on the other connections stays.
class Gruppo {
public:
    explicit Gruppo(const ConnessioniGruppo &connessioni, const QDate &oggi = QDate::currentDate());
    ~Gruppo();

    void Segui(const SeguiGruppo &segui) { m_segui = segui; }
    // A reading run starts with an empty log.
    void SvuotaVariazioni();

    // The group article table: leading "Calendario" rows become promotions, then each article
    // row is applied in a transaction of its own. Without a document the purchase prices are
    // ignored.
    bool AggiornaArticoli(const QString &percorso, bool conDocumento);
    // The group EAN table, one transaction per row.
    bool AggiornaEan(const QString &percorso);
    // The stock levels of the other deposits, the whole table in one transaction.
    bool AggiornaGiacenze(const QString &percorso);
    // An order ("Ord": a customer commitment) or commission ("Com": a supplier order) file as one
    // document; `parte` 0 lets an order find or create its customer from the file.
    bool AggiornaOrdine(const QString &tipo, const QString &percorso, int numero, int parte);
    // Sorts the lines of an order file by department, sub-family and description; the sorted
    // file replaces the old one by a rename.
    bool OrdinaOrdine(const QString &percorso);
    // A shop's movements file: one document per run of lines with the same key.
    bool AggiornaVendite(const QString &percorso, int negozio);
    // The document table of a package, as one stock document from the group, once: a document
    // table registered before (the same bytes) is passed over.
    bool AggiornaMagazzino(const QString &percorso);
    // A package: the group article table at `percorso` and its EAN, stock and document siblings.
    // Each one present is read whole first, and a damaged one refuses the package with its
    // message; then the articles, EAN codes and stock levels are applied, and the document is
    // registered only when they all were. False leaves the package to come again; `passo` is
    // told each step after the articles.
    bool AggiornaPacchetto(const QString &percorso, const std::function<void(const QString &)> &passo = {});

    // The Causale of the supplier-order model (ModelloOrd): "ELIARTORD" cuts the orders of it.
    QString CausaleOrdine;

    // Creates or updates the named promotion from the calendar columns and returns its Cod_Per.
    // `colonne` holds the row's texts by column name.
    int Promozione(const QString &nome, const QHash<QString, QVariant> &colonne);
    // The article's till data are to be sent again (AZZERAPOS), committed at once.
    void AzzeraPos(int codArt);

private:
    struct Impostazioni;
    struct Riga;
    struct Documento;
    // The group supplier: its identifier and the list the head office's prices go to.
    struct Capo {
        QString idCli;
        int listino = 99;
    };
    void Avanza(int posizione, int massimo, bool conTotale);
    void Articolo(Preparate &q, const Riga &r, const Capo &capo);
    void CodiciFornitore(Preparate &q, const Riga &r, int codArt);
    void RigaEan(Preparate &q, const Riga &r, const Capo &capo);
    bool TrovaCapo(Capo &capo);
    int Reparto(Preparate &q, const QString &chiave, const QString &descrizione, int aliquota, bool modifica);
    int CodiceTabella(Preparate &q, const char *tabella, const QString &id, bool crea);
    // The deposit of a stock row, its keys and numbers checked; refused with their names.
    int ControllaGiacenza(const Riga &r);
    // Every number and key of a package's article and stock tables, before any of it is applied:
    // throws gruppo::ValoreRifiutato naming field, row and file. Absent tables are passed over.
    void ControllaPacchetto(const QString &articoli, const QString &giacenze);
    // The same for a package's document table, with the prices its lines will carry with VAT.
    void ControllaDocumento(const QString &documento, const QString &articoli);
    void RegistroAcquisto(const Riga &r, const QString &idGruppo);
    void Log(int codArt, int codAlt, const QList<std::pair<const char *, QVariant>> &valori, bool nuovo);
    double Converti(double importo, const QString &da);
    void Prezzi(Preparate &q, int codArt, int codAlt, int listino, int codPer,
                const QList<std::pair<const char *, QVariant>> &valori, QVariant *prezzoPrima,
                QString *divisaPrima);
    int Prendi(const char *contatore);
    int Parte(const QString &archivio, const QString &id, const QStringList &dati);
    int Intestazione(Preparate &q, Documento &d);
    // The header rows of one movements document from its first line; returns its Serieprima.
    // `riga` (from 0) and `percorso` name a value the line refuses.
    int CreaDocumento(Preparate &q, const io::FixedFields &f, int negozio, const QString &percorso, int riga);

    ConnessioniGruppo m_c;
    QDate m_oggi;
    SeguiGruppo m_segui;
    std::unique_ptr<Impostazioni> m_imp;
};

// The catalogue import's "Gruppo" track: a group article table into the article master under
// the supplier its rows name, in one transaction of the main connection.
struct OpzioniCatalogoGruppo {
    QString percorso;
    QString divisa;               // "Divisa": the currency of the table's prices
    int codPer = 0;               // "Promozione Vendita"
    int listino = 0;              // "Listino (0=default)"
    bool ultimaVariazione = true; // CheckBox1: the supplier's Ult_List
    QDate oggi = QDate::currentDate();
};

struct StatoCatalogoGruppo {
    int analizzati = 0;    // "Record analizzati"
    int referenze = 0;     // "Referenze aggiornate"
    int nuovi = 0;         // "Articoli nuovi"
    double variazione = 0; // "% Variazione acquisto"
    int massimo = 0;
    int posizione = 0;
    QString codice;    // the code in work
    QString fornitore; // the supplier's name
};

// True when the table was applied to its end (or the different-supplier stop committed what
// came before); false after a stop with its message, nothing of the main connection kept. A
// failure of the file or the server throws, with the main connection rolled back.
bool FormatoDorvalte(const ConnessioniGruppo &connessioni, const OpzioniCatalogoGruppo &opzioni,
                     const std::function<void(const StatoCatalogoGruppo &)> &avanzamento = {});

// The siblings of a group article table: "ART" in the file name (never in its folder) becomes
// "EAN", "DOC" or "GAR", whatever the case.
QString FileFratello(const QString &percorsoArticoli, const QString &prefisso);

} // namespace exchange
