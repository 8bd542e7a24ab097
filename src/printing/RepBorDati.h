#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

class TDati;
namespace db {
class Database;
class Dataset;
class Query;
} // namespace db

// The data of the carrier delivery list: what it reads from the parameter dialog, its query of
// the day's deliveries with their calculated fields, and the parcel labels it writes to the local
// store for the label report that follows it.
namespace printing {

// What the delivery list reads from the parameter dialog ("Data e Ora" and "Selezione").
struct ParametriBordero {
    int vettore = 0;     // the carrier's key (a supplier)
    QString nomeVettore; // as the carrier list shows it
    QString dataRitiro;  // the pick-up date, as typed
    QString daOre;       // the time range, as typed ("08.00", "24.00")
    QString aOre;

    // From the open dialog (FImposta); without one, all empty.
    static ParametriBordero DaImpostazioni();
};

// The pick-up date of the parameters; throws db::Error "'<text>' non è una data valida" before
// anything is read or written.
QDate DataRitiro(const ParametriBordero &parametri);

// A bound of the pick-up time range as the query compares it: "hh.mm" ("8.3" gives "08.30", as
// the mask's places read; an empty field is the open end, "00.00" or "24.00" for `fine`). Throws
// db::Error "'<text>' non è un orario valido" for a time that is no time of day.
QString OraRitiro(const QString &testo, bool fine);

// The deliveries of one carrier on one pick-up day within the time range, one row per debit
// journal line of each registered document marked for the carrier's list, by document number.
// Parameters :vettore, :inizio, :daore, :aore (the bounds as OraRitiro gives them). A time
// stored with ":" by an older version is read with the point.
QStringList SqlConsegne();

// Fills the query's calculated fields as each row is read: Porto, Numero, IDoc and IAss in the
// company currency, IDoc2 and IAss2 in the second currency, NomeAgente. The agents are read once.
class CampiConsegne {
public:
    CampiConsegne(TDati &dati, db::Database &main);
    // Declares the calculated fields on the (closed) query and hooks its OnCalcFields.
    void Dichiara(db::Query &consegne);
    void Calcola(db::Dataset &riga);

private:
    TDati &m_dati;
    QString m_divisa, m_divisa2;
    QHash<int, QString> m_agenti;
};

// Colli (parcel labels): emptied, then for each row of `consegne` from its first one `COLLI`
// rows (Collo 1..COLLI, none for 0 or less), in one transaction. The query is left on its
// first row. Returns the number of parcel rows written.
int ScriviColliConsegne(db::Database &local, db::Dataset &consegne);

} // namespace printing
