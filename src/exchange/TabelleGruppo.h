#pragma once

#include "platform/io/TabellaFileScrittura.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>

namespace db {
class Database;
}

// The group tables a head office sends its shops: articles, their EAN codes, their stock per
// deposit. Texts as the shops read them: dates "dd/mm/yyyy" ("  /  /  " when missing), prices
// and quantities "0,00" with a comma, numbers where a column is numeric.
namespace exchange {

const QList<io::CampoTabella> &TracciatoArticoliGruppo();
const QList<io::CampoTabella> &TracciatoEanGruppo();
const QList<io::CampoTabella> &TracciatoGiacenzeGruppo();

// Which writer fills the article rows: the columns each fills differ.
enum class ScrittoreGruppo {
    Aggiornamenti, // "Invio Aggiornamenti"
    Etichette,     // "Esporta Anagrafica" of the label list
    Pacchetto,     // the document package of one shop
};

struct OpzioniGruppo {
    ScrittoreGruppo scrittore = ScrittoreGruppo::Aggiornamenti;
    QDate oggi = QDate::currentDate(); // Validita, and the day promotions must not have ended by
    QString file;                      // the article table's own name ("Art10057")
    int listino = 1;                   // the price list in use
    QDate fineAcquisti;                // the last purchase up to this day
    bool diretto = false;              // direct mode: no purchase cost
    // The article's stock for the Giacenza column (the shared stock operation).
    std::function<double(int codArt)> giacenza;
};

// Collects the rows of the three tables on the main connection; the look-ups are prepared once.
class TabelleGruppo {
public:
    TabelleGruppo(db::Database &main, const OpzioniGruppo &opzioni);
    ~TabelleGruppo();
    // The article table's own name, for a send that takes its number after choosing its articles.
    void File(const QString &file) { m_opzioni.file = file; }

    // One row per promotion-calendar entry, "Calendario" in Codice.
    void Calendario();
    // Whether "Invio Aggiornamenti" sends the article: an EAN code, else a first PLU code above
    // 0, else the setting that sends every article.
    bool DaInviare(int codArt, bool inviaTutto);
    // The article's row (false when the article is not there) and its EAN rows. The package
    // gives the line's unit price as the purchase cost.
    bool Articolo(int codArt, double acquistoRiga = 0);
    void Ean(int codArt);
    void Ean(int codArt, const QString &idArt);
    // One row per deposit holding the article; none for an article without a code.
    void Giacenze(int codArt);

    QList<QVariantList> articoli, ean, giacenze;

private:
    struct Dati;
    QVariantList Riga(const QHash<QString, QVariant> &valori) const;
    db::Database &m_main;
    OpzioniGruppo m_opzioni;
    std::unique_ptr<Dati> m_dati;
};

// Empties a working table of the workstation (DocArt, DocEan, DocGia, DocMag, TxDoc) and fills it
// with the rows, each holding the columns in order, in one transaction: the table keeps what was
// last sent until the next run of a writer.
void SalvaLocale(db::Database &locale, const QString &tabella, const QList<io::CampoTabella> &campi,
                 const QList<QVariantList> &righe);
// The same for DocArt, which the list of sent articles prints.
void SalvaDocArt(db::Database &locale, const QList<QVariantList> &articoli);

// The texts of the tables: a date ("  /  /  " when not valid) and an amount "########0.00".
QString TestoData(const QDate &data);
QString TestoImporto(double valore);

} // namespace exchange
