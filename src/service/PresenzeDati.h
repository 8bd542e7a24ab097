#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QVariantList>

#include <optional>

class TDati;

namespace db {
class Database;
class Dataset;
class Field;
} // namespace db

// The attendance work that reads and writes the databases, without widgets: the local working
// copies, reading and writing a day of the sheet, the cost summaries and the calendar grids.
namespace service {

// An empty table of the local store with the structure of a template ("PresMov", "Mensile",
// "Settimana"), held for its owner while it lives and dropped with it. The template itself is
// never emptied or written.
class CopiaLocale {
public:
    // `nome` is the copy's name; a copy of that name left by a run that ended abnormally is made
    // again. Throws db::Error when the name is held by another form or the template is missing.
    CopiaLocale(db::Database &local, const QString &modello, const QString &nome);
    ~CopiaLocale();
    CopiaLocale(const CopiaLocale &) = delete;
    CopiaLocale &operator=(const CopiaLocale &) = delete;

    const QString &Nome() const { return m_nome; }
    // Deletes every row of the copy.
    void Svuota();

private:
    db::Database &m_local;
    QString m_nome;
};

// The program's amount formats on a field, "###,###,##0.00" when the program sets none.
void FormatoImporto(TDati &dati, db::Field &field);
// A span's start or end (platform/core/OraDelGiorno.h): the edit mask of a time of day, and a
// check that refuses what is no time of day with "'<testo>' non è un orario valido".
void CampoOra(db::Field &field);

// A number for this run's copies: the next value of the counter "distinta".
int NumeroCopia(TDati &dati);

// One pay rate, as the sheet, the summaries and the grids read it.
struct DatiTariffa {
    QString codice;
    QString descrizione;
    int tipo = 0;
    double valore = 0;
    QString divisa;
    bool paga = false;
    bool costo = false;
    bool attivita = false;
};
// The rates by code, read once per run (a code that is not there gives nothing).
class CacheTariffe {
public:
    explicit CacheTariffe(db::Database &main);
    std::optional<DatiTariffa> Trova(const QString &codice) const;

private:
    QHash<QString, DatiTariffa> m_tariffe;
};

// A PRESENZE row as the sheet read it: what its write-back and its deletion compare.
struct PresenzaLetta {
    QVariantList valori; // Data, Cod_Cli, Cod_Tar, Inizio, Fine, Divisa, Importo, Note, Rif_Op, Cod_Rep, Memo
    QString nominativo;  // the worker, to name the row in a refusal
};
// The rows of the day the sheet holds, by their Serie.
struct PresenzeLette {
    QHash<int, PresenzaLetta> righe;
};

// Reads the PRESENZE rows of a day into the sheet copy `foglio` (emptied first), in their key
// order, with amounts converted into the sheet's currency, and into `lette` as stored; rows of
// registered job-site reports of that day come too. Returns the number of rows read.
int LeggiGiornata(TDati &dati, const QString &foglio, const QDate &data, const QString &divisa,
                  PresenzeLette &lette);

// Writes every row of the sheet copy back to PRESENZE for the day: rows without key are added,
// the others updated by their Serie only as `lette` says they were read, all in one transaction
// on the main connection, which is committed. A row changed or deleted elsewhere since is refused
// naming it ("Presenza di <worker> dalle <start> alle <end>: " and db::ChangedByOther or
// db::DeletedByOther). The sheet and `lette` are emptied afterwards. A failure rolls back and
// throws db::Error; the sheet keeps its rows.
int RegistraGiornata(TDati &dati, const QString &foglio, const QDate &data, PresenzeLette &lette);

// Deletes the PRESENZE row of a sheet row at once (committed), only as `lette` says it was read:
// one changed or deleted elsewhere since is refused naming it, as by the write-back.
void EliminaPresenza(TDati &dati, int serie, PresenzeLette &lette);

// The day's cost: the amounts of the sheet's rows in its current filter whose rate is full or
// hourly (or missing), with the job and notes of the sheet's last row, which a new row takes.
struct CostoGiornata {
    double costo = 0;
    QString lavoroPrecedente;
    QString notePrecedenti;
};
CostoGiornata CalcPers(db::Dataset &foglio, const CacheTariffe &tariffe);

} // namespace service
