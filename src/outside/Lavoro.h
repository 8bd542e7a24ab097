#pragma once

#include "app/Calcoli.h"
#include "outside/Aggiornamento.h"

#include <QHash>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <memory>
#include <optional>

namespace db {
class Database;
class OwnTransaction;
class Transaction;
} // namespace db

namespace outside {

// A supplier as the tracks need it.
struct FornitoreImporta {
    int codCli = 0;
    int listino = 99; // its sales list
    QString nominativo;
    QString idCli;
};

// The code row of a supplier's product.
struct RigaCodice {
    int codAlt = 0;
    int codArt = 0;
    double prezzoIE = 0;
    QString divisa;
};

// Statements prepared once for a transaction and run again with new values.
class Istruzioni {
public:
    explicit Istruzioni(db::Database &database) : m_database(database) {}
    QSqlQuery &Esegui(const QString &sql, const QVariantList &valori);
    // The first row's columns, or nothing.
    std::optional<QVariantList> Riga(const QString &sql, const QVariantList &valori);
    std::optional<QVariant> Valore(const QString &sql, const QVariantList &valori);
    // Changes the rows the key finds, else adds one; true when it added.
    bool ScriviOAggiungi(const QString &tabella, const QStringList &chiave, const QVariantList &valoriChiave,
                         const QStringList &colonne, const QVariantList &valori);
    void Svuota() { m_cache.clear(); }

private:
    db::Database &m_database;
    QHash<QString, QSqlQuery> m_cache;
};

// What the tracks share: the settings, the conversion of file prices, the look-ups and the
// writes of the article master (in the track's main transaction) and of the catalogue (in a
// transaction of its own, committed whatever becomes of the main one).
class Lavoro {
public:
    Lavoro(const OpzioniImporta &opzioni, const Interazione &interazione);
    ~Lavoro();

    // Rolls back what is open on the main connection and starts the track's transaction.
    void Inizia();
    // Commits the catalogue and then the main transaction.
    void Concludi();
    // Keeps the catalogue rows written so far; the main transaction is rolled back when the
    // track ends without Concludi().
    void SalvaCatalogo();

    const OpzioniImporta &opzioni;
    const Interazione &interazione;
    Avanzamento stato;
    void Mostra() const;

    // Settings.
    QString divisaAzienda;
    int listinoPubblico = 1;
    int listinoTecnico = 2;
    bool importArticoli = false;
    bool registroAcquisto = false;
    bool aggiornaListino = false;
    bool avanzata = false;
    QString collega;
    bool vendiPos = false;

    // conv(x): a file price in the company currency, with the decimals of the order model.
    double Conv(double prezzo) const;
    // A VAT-inclusive price: x * (rate + 100) / 100.
    static double ConIva(double prezzo, double aliquota) { return prezzo * (aliquota + 100.0) / 100.0; }
    // The VAT rate of an article's department (the profile's standard code without one).
    double Aliquota(const QVariant &codRep);
    // Adds a known code's old and new purchase price to the percent variation.
    void Variazione(const RigaCodice &codice, double nuovo);

    std::optional<FornitoreImporta> FornitorePerId(const QString &idCli);
    std::optional<FornitoreImporta> FornitorePerCodice(int codCli);
    std::optional<RigaCodice> Codice(const QString &idFor, int codFor);
    // The purchase conditions of a code row, or of a new offer row of the same code; returns
    // the Cod_Alt the rest of the row uses.
    int ScriviCodice(const RigaCodice &codice, const QString &idFor, int codFor, double lottoMin,
                     double prezzoIE, double aliquota, double sconto1, double sconto2);
    // The row of a public or technical list found or made by the sales-list row rule.
    void RigaVendita(int codArt, int codAlt, int listino, double prezzoIE, double aliquota);
    // The supplier's own list row (catalogue "Prezzo").
    void RigaFornitore(int codArt, int codAlt, int listino, const QString &idFor, double prezzoIE,
                       double aliquota, double sconto1, double sconto2);
    // "Aggiornamento completato": the track's name becomes the next preselection.
    void RegistraTracciato();

    Istruzioni &Principale() { return *m_principale; }
    Istruzioni &Catalogo();

private:
    app::Divisa DivisaDa(const QString &codice);
    // Edits the LISTCLI row `catalogo`, or adds one with the defaults of a new row.
    void ScriviVendita(const std::optional<int> &catalogo, const QStringList &colonne,
                       const QVariantList &valori);
    std::optional<int> RigaPerChiave(int codArt, int listino, const QString &idFor);

    app::Divisa m_daFile;
    app::Divisa m_azienda;
    QString m_formato;
    QVariant m_ivaStandard;
    QHash<QString, app::Divisa> m_divise;
    QHash<QString, double> m_aliquote;
    double m_sommaVariazioni = 0;
    int m_variazioni = 0;
    std::unique_ptr<db::OwnTransaction> m_transazione;
    std::unique_ptr<db::Transaction> m_transazioneCatalogo;
    std::unique_ptr<Istruzioni> m_principale;
    std::unique_ptr<Istruzioni> m_catalogo;
};

// Texts as long as the column that takes them, as the old datasets cut them.
QString Taglia(const QString &testo, int lunghezza);

} // namespace outside
