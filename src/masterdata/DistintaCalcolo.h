#pragma once

#include "platform/core/Money.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace db {
class Dataset;
class Query;
class StoredProc;
class Table;
} // namespace db

// Bills of materials: the kit articles (ARTICOLI.Distinta "Si") with their components
// (DISTINTA), the cost of a kit and how many kits the component stock allows.
namespace masterdata {

extern const QString kDistintaImpossibile; // "Impossibile creare una distinta base per ..."

// One component row as the kit totals read it.
struct ComponenteKit {
    double pezzi = 0;    // quantity in one kit
    Money costo;         // unit cost of the component
    double giacenza = 0; // kits the component's stock allows
};

struct TotaliKit {
    Money costo;                         // sum of quantity x cost, each product kept to currency
    std::optional<double> disponibilita; // the fewest kits a component allows; none: "N/D"
};

// Kits a component's stock allows: stock / quantity, the stock itself for no quantity.
double KitDaGiacenza(double giacenza, double pezzi);
TotaliKit CalcolaKit(const QList<ComponenteKit> &componenti);
// "Disponibilità teorica" as shown: the whole number of kits, or "N/D".
QString TestoDisponibilita(const TotaliKit &totali);

// The data of the bill-of-materials form: the kit list (Query1) and the components of the
// current kit (Table2, in Cod_Art order) with their computed code, description, cost and kits
// the stock allows. Edits run in the shared transaction of the main connection.
class ArchivioDistinta : public QObject {
    Q_OBJECT
public:
    explicit ArchivioDistinta(QObject *parent = nullptr);
    ~ArchivioDistinta() override;

    db::Query *Query1 = nullptr;           // kits
    db::Table *Table2 = nullptr;           // DISTINTA of the current kit
    db::StoredProc *StoredProc7 = nullptr; // ACQUISTI

    // Opens both lists and starts the editing transaction unless one is open.
    void Apri();
    // Totals of the current kit; the component row stays current.
    TotaliKit CalcDis();
    // Sets the component chosen in the picker on the current row (put in edit).
    void ImpostaComponente(int codArt, int codAlt);
    // "&Conferma": posts a pending component row, commits, starts a new transaction.
    void Conferma();
    // "&Annulla": cancels the pending edit, rolls back, re-reads the components, new transaction.
    void Annulla();
    // "&Esci": rolls back what is pending.
    void Esci();
    // Re-opens the kits by "Codice" (Id_Art) or "Descrizione" (Descriz).
    void Ordina(bool perDescrizione);
    int KitCorrente() const;

private:
    void CalcolaComponente(db::Dataset &ds);
};

// The bills of materials of the form open now (null when none): report 49 prints its lists.
extern ArchivioDistinta *DistintaAperta;

} // namespace masterdata
