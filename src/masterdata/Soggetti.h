#pragma once

#include "app/Cancellazioni.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>

namespace db {
class Database;
class Dataset;
class Table;
} // namespace db
namespace io {
class DbfReader;
}

// The rules of the partner registries (customers CLIENTI, suppliers FORNITORI, agents AGENTI)
// that their forms, the import, the merge and the name search share. Nothing here needs a
// widget; questions and warnings go through platform/ui's dialogs, which tests script.
namespace masterdata {

using app::cancellazioni::kMovimentazioni;  // the delete guard's refusal
using app::cancellazioni::kMovimentiAgente; // an agent's
extern const QString kPartitaIvaErrata;     // an invalid VAT number (the value stays)

// MASTRI.COD_MAS of the ledger group whose FONTE is `fonte` ("Clienti", "Fornitori", "Agenti");
// 0 when there is none.
int GruppoSoggetti(db::Database &database, const QString &fonte);

// The duplicate check on confirm, run on the "System" connection so that it sees committed
// rows only: another subject of `tabella` has the VAT number or the tax code (a blank one
// matches nothing). `codCli` is the subject being confirmed (0 for one not yet committed);
// only its own committed row is no duplicate.
bool DuplicatoPartitaIva(db::Database &system, const QString &tabella, const QString &partitaIva,
                         const QString &codiceFiscale, int codCli);

// A town of the local table COMUNI.
struct Comune {
    QString cap;
    QString provincia;
};
std::optional<Comune> CercaComune(db::Database &local, const QString &citta);
// Every town of COMUNI, sorted, for the town drop-down.
QStringList ElencoComuni(db::Database &local);
// The town chosen for the record: when COMUNI knows it, puts the record in edit and sets
// `campoCap` and `campoProv` from it. An unknown town (an empty COMUNI on a new workstation)
// leaves both as the user typed them. Returns whether the town was found.
bool ApplicaComune(db::Dataset &record, db::Database &local, const QString &citta,
                   const QString &campoCap = QStringLiteral("CAP"),
                   const QString &campoProv = QStringLiteral("PROV"));

// The rules every registry table gets: the calculated boolean Stampa (false for a subject whose
// class, COD_POS > 0, has POSIZIONI.STAMPA "S", looked up in `posizioni`), Data_Var today before
// every post where the table has it, the VAT number check on assignment, the delete guard of the
// map of deletions and the new-record defaults of the registry.
enum class Registro { Clienti, Fornitori, Agenti };
// A VAT number assigned to a subject: a wrong one is warned about and kept (a blank one is not
// checked).
void ControllaPartitaIva(const QString &partitaIva);
QString NomeRegistro(Registro registro);
void InstallSoggettiRules(db::Dataset &table, Registro registro, db::Dataset *posizioni);
// Only the calculated Stampa (the name search's list).
void InstallStampaRule(db::Dataset &rows, db::Dataset *posizioni);

// Customer import from a dBase file into the customer form's table, in one transaction of the
// table's connection (an open one is rolled back first): each row updates the customer whose
// Id_Cli is its `codice`, or appends a new one, with the table's rules (new-record defaults,
// change date, VAT number check); the table then reads its rows again.
// `avanzamento` gets each row's name. Any failure rolls everything back and propagates.
// Returns the rows imported.
int ImportaClienti(io::DbfReader &file, db::Table &clienti,
                   const std::function<void(const QString &nome)> &avanzamento = {});

// Merge: re-points every reference of the subject `vecchio` to `base` (UNISCISOGGETTI) and
// deletes the opening form's current row (`tabella`, on `vecchio`; its delete guard applies),
// in one transaction (an open one is rolled back first). Any failure rolls back and propagates.
void UnisciSoggetti(db::Dataset &tabella, int vecchio, int base, const QString &archivio, int codMas);

// The name search's list: the fixed columns of every registry, null where a registry lacks one.
extern const QStringList kCampiRicerca;
// "Select <the fixed columns> from <archivio>" (line 1 of the list's query).
QString SelectRicerca(db::Database &database, const QString &archivio);

// A condition of the name search's "Filtro" mode, with its values bound: `sql` uses the
// parameters named in `params` order (:v0, :v1...). Empty sql: no condition.
struct Condizione {
    QString sql;
    QVariantList params;
};
// The field choices of "Filtro" mode, in order.
extern const QStringList kCampiFiltro;
// The typed text keeps its match rules ("%" and "_" stay wildcards where the match is a LIKE);
// "Listino" compares numbers and a text that is not a number matches nothing. "Categoria" and
// "Agente" take the look-up's key.
Condizione CondizioneFiltro(const QString &campo, const QString &testo, int chiave);

} // namespace masterdata
