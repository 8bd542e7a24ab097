/*
 * Holds the rules shared by the customer, supplier and agent registries: duplicate checks, town
 * look-up, record defaults, customer import, merging and search. The Install functions attach
 * handlers to a dataset, which then run as records are created, changed, posted or calculated. The
 * import bypasses those handlers with its own SQL, so a change to the customer defaults or to the
 * VAT number check must be made in both places. Import and merge each run in one transaction and
 * commit only at the end. The search functions just build SQL text and values, leaving the caller
 * to run them.
 */
#include "masterdata/Soggetti.h"

#include "app/Cancellazioni.h"
#include "app/Dati.h"
#include "app/Settings.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Posting.h"
#include "platform/db/SearchText.h"
#include "platform/io/DbfReader.h"
#include "platform/ui/Dialogs.h"

#include <QDate>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace masterdata {

const QString kPartitaIvaErrata = QStringLiteral("Partita Iva non corretta!");

namespace {

// A blank value of the duplicate check matches no real value.
QString ValoreControllo(const QString &value)
{
    const QString trimmed = value.trimmed();
    return trimmed.isEmpty() ? QString(11, QLatin1Char('@')) : trimmed;
}

} // namespace

int GruppoSoggetti(db::Database &database, const QString &fonte)
{
    // Several groups may share a source; the lowest code is taken so the answer stays the same
    // from call to call. No match gives 0.
    const QVariant codMas = database.SelectValue(
        QStringLiteral("SELECT FIRST 1 COD_MAS FROM MASTRI WHERE FONTE = ? ORDER BY COD_MAS"), {fonte});
    return codMas.isNull() ? 0 : codMas.toInt();
}

bool DuplicatoPartitaIva(db::Database &system, const QString &tabella, const QString &partitaIva,
                         const QString &codiceFiscale, int codCli)
{
    // The table is one of the registries, named by the program.
    QSqlQuery found = system.Run(
        QStringLiteral("SELECT FIRST 2 COD_CLI FROM %1 WHERE (PART_IVA = ? OR COD_FISC = ?)").arg(tabella),
        {ValoreControllo(partitaIva), ValoreControllo(codiceFiscale)});
    // Two rows are enough to decide. With codCli 7, a first row of 12 is already a duplicate; a
    // first row of 7 is the record itself, so a second row decides. The result does not depend on
    // which row the server returns first.
    if (!db::Avanti(found)) return false;
    if (found.value(0).toInt() != codCli) return true;
    return db::Avanti(found);
}

std::optional<Comune> CercaComune(db::Database &local, const QString &citta)
{
    QSqlQuery found =
        local.Run(QStringLiteral("SELECT CAP, PROVINCIA FROM COMUNI WHERE CITTA = ?"), {citta.trimmed()});
    // When a town has several rows, the first one returned supplies both postcode and province, so
    // the pair always comes from the same row.
    if (!db::Avanti(found)) return std::nullopt;
    return Comune{found.value(0).toString(), found.value(1).toString()};
}

QStringList ElencoComuni(db::Database &local)
{
    QStringList towns;
    QSqlQuery rows =
        local.Run(QStringLiteral("SELECT DISTINCT CITTA FROM COMUNI WHERE CITTA IS NOT NULL ORDER BY CITTA"));
    while (db::Avanti(rows))
        towns << rows.value(0).toString();
    return towns;
}

bool ApplicaComune(db::Dataset &record, db::Database &local, const QString &citta, const QString &campoCap,
                   const QString &campoProv)
{
    // The look-up comes before Edit so that an unknown town leaves the record's state untouched.
    // On success the record stays in edit or insert mode, and posting is left to the caller.
    const std::optional<Comune> comune = CercaComune(local, citta);
    if (!comune) return false;
    if (record.State() != db::DataSetState::Edit && record.State() != db::DataSetState::Insert) record.Edit();
    // A town listed without one of them leaves what the user typed there.
    if (!comune->cap.trimmed().isEmpty()) record.FieldByName(campoCap).SetValue(comune->cap);
    if (!comune->provincia.trimmed().isEmpty()) record.FieldByName(campoProv).SetValue(comune->provincia);
    return true;
}

// --- The registry tables' rules -----------------------------------------------------------------

void ControllaPartitaIva(const QString &partitaIva)
{
    // A true result from TDati::PartitaIva means the number is wrong. This only warns: the value
    // is kept and the caller goes on. A blank number passes without a message.
    const QString value = partitaIva.trimmed();
    if (!value.isEmpty() && TDati::PartitaIva(value))
        ui::MessageDlg(kPartitaIvaErrata, ui::DialogType::Warning, ui::mbOk);
}

QString NomeRegistro(Registro registro)
{
    switch (registro) {
    case Registro::Clienti:
        return QStringLiteral("Clienti");
    case Registro::Fornitori:
        return QStringLiteral("Fornitori");
    case Registro::Agenti:
        return QStringLiteral("Agenti");
    }
    return {};
}

void InstallStampaRule(db::Dataset &rows, db::Dataset *posizioni)
{
    rows.AddCalcField(QStringLiteral("Stampa"), db::FieldType::Boolean);
    // The handler keeps the posizioni pointer, so that dataset must outlive the handler. It may be
    // null or closed, in which case each record counts as printable.
    rows.OnCalcFields = [posizioni](db::Dataset &dataset) {
        bool stampa = true;
        const db::Field *classe = dataset.FindField(QStringLiteral("COD_POS"));
        const int codPos = classe != nullptr ? classe->AsInteger() : 0;
        if (codPos > 0 && posizioni != nullptr && posizioni->Active()) {
            const QVariant escludi =
                posizioni->Lookup(QStringLiteral("COD_POS"), codPos, QStringLiteral("STAMPA"));
            // The class flag works in reverse: "S" or "s" in STAMPA makes the calculated Stampa
            // false, while an empty or other value leaves it true. A record with no class, or with
            // code 0, never reaches this look-up.
            stampa = escludi.toString().trimmed().compare(QLatin1String("S"), Qt::CaseInsensitive) != 0;
        }
        dataset.FieldByName(QStringLiteral("Stampa")).SetValue(stampa);
    };
}

void InstallSoggettiRules(db::Dataset &table, Registro registro, db::Dataset *posizioni)
{
    InstallStampaRule(table, posizioni);
    // registro is captured by value, so the handler does not depend on this call's arguments. The
    // registry tests keep it from touching fields it sets only for some registries, such as
    // INTERNO for customers or ORDINEMINIMO for suppliers.
    table.OnNewRecord = [registro](db::Dataset &record) {
        const QString divisa = app::Setting(QStringLiteral("DIVISA"));
        // A null QTime beside a valid date gives midnight, so the field holds the day without the
        // hour.
        if (registro != Registro::Agenti)
            record.FieldByName(QStringLiteral("DATA_INS")).SetValue(QDateTime(QDate::currentDate(), QTime()));
        record.FieldByName(QStringLiteral("DIVISA")).SetValue(divisa);
        record.FieldByName(QStringLiteral("DARE")).SetValue(0.0);
        record.FieldByName(QStringLiteral("AVERE")).SetValue(0.0);
        if (registro == Registro::Clienti) {
            record.FieldByName(QStringLiteral("INTERNO")).SetYes(false);
            record.FieldByName(QStringLiteral("CONSENSO")).SetYes(false);
        } else if (registro == Registro::Fornitori) {
            record.FieldByName(QStringLiteral("ORDINEMINIMO")).SetValue(0.0);
            record.FieldByName(QStringLiteral("MANTIENIORDINE")).SetYes(true);
        }
    };
    if (registro != Registro::Agenti) {
        // Runs on each post, new records included, so a fresh record gets its change date as well
        // as its insertion date.
        table.BeforePost = [](db::Dataset &record) {
            record.FieldByName(QStringLiteral("DATA_VAR")).SetValue(QDateTime(QDate::currentDate(), QTime()));
        };
    }
    // Declared before the table opens, so that the rule sits on the column's field.
    db::Field &partitaIva = table.AddField(QStringLiteral("PART_IVA"));
    // A supplier cannot be kept without a VAT number.
    partitaIva.SetRequired(registro == Registro::Fornitori);
    // Fires when the field changes, so the warning appears before the record is posted and does
    // not stop the post.
    partitaIva.OnChange = [](db::Field &field) { ControllaPartitaIva(field.AsString()); };
}

// --- Import -----------------------------------------------------------------------------------------

namespace {

// A dBase value as the text a registry column takes: whole numbers without decimals.
QVariant TestoDbf(const QVariant &value)
{
    if (value.isNull()) return {};
    // dBase numbers arrive as doubles; a code of 125.0 becomes "125", so it can match an ID_CLI
    // stored as text, while 12.5 keeps its decimals. A null stays null and reaches the column as
    // such.
    if (value.typeId() == QMetaType::Double) {
        const double number = value.toDouble();
        if (number == double(qint64(number))) return QString::number(qint64(number));
    }
    return value.toString();
}

struct Mappa {
    const char *source;
    const char *target;
};

// Pairs each dBase field with its CLIENTI column; note that "telex" fills CELLULARE. The order of
// the rows is also the order of the bound values, so the columns and values must both be built by
// walking this table.
const Mappa kMappaClienti[] = {
    {"codice", "ID_CLI"}, {"ragione1", "NOMINATIVO"}, {"ragione2", "AGGIUNTIVA"}, {"indirizzo1", "INDIRIZZO"},
    {"cap", "CAP"},       {"citta", "CITTA"},         {"prov", "PROV"},           {"telefono", "TELEFONO"},
    {"fax", "FAX"},       {"telex", "CELLULARE"},     {"part_iva", "PART_IVA"},   {"cod_fisc", "COD_FISC"},
};

} // namespace

int ImportaClienti(io::DbfReader &file, db::Table &clienti,
                   const std::function<void(const QString &nome)> &avanzamento)
{
    // The rows are written with prepared statements rather than one post of the table each:
    // the table's rules (the new-record defaults, the change date, the VAT number check) are
    // applied here the same way, and the table reads the result once at the end.
    db::Database &database = *clienti.GetDatabase();
    int rows = 0;
    {
        // The inner block ends the transaction before the table is refreshed. An exception leaves
        // the block without reaching Commit, so one bad row stops the whole import.
        db::OwnTransaction transaction(database);
        // Customers found by code through the code's index; rows added by this import as well.
        QSqlQuery trova =
            database.Prepare(QStringLiteral("SELECT FIRST 1 COD_CLI FROM CLIENTI WHERE ID_CLI = ?"));
        QStringList columns;
        // Only fields present in the file are written, so an update leaves the other columns as
        // they were. The row loop below applies the same HasField test, which keeps values and
        // placeholders aligned.
        for (const Mappa &map : kMappaClienti)
            if (file.HasField(QLatin1String(map.source))) columns << QLatin1String(map.target);
        QStringList assignments;
        for (const QString &column : std::as_const(columns))
            assignments << column + QStringLiteral(" = ?");
        QSqlQuery update =
            database.Prepare(QStringLiteral("UPDATE CLIENTI SET %1, DATA_VAR = ? WHERE COD_CLI = ?")
                                 .arg(assignments.join(QStringLiteral(", "))));
        // The repeated "?, " covers the file's columns and the seven that follow cover the fixed
        // ones. A file with just codice and ragione1 therefore gives nine placeholders.
        QSqlQuery insert = database.Prepare(
            QStringLiteral(
                "INSERT INTO CLIENTI (%1, DATA_VAR, DATA_INS, DIVISA, DARE, AVERE, INTERNO, CONSENSO) "
                "VALUES (%2 ?, ?, ?, ?, ?, ?, ?)")
                .arg(columns.join(QStringLiteral(", ")),
                     QStringLiteral("?, ").repeated(int(columns.size()))));
        const QDateTime oggi(QDate::currentDate(), QTime());
        const QString divisa = app::Setting(QStringLiteral("DIVISA"));
        while (file.Next()) {
            QVariantList values;
            QString codice;
            for (const Mappa &map : kMappaClienti) {
                const QString source = QLatin1String(map.source);
                if (!file.HasField(source)) continue;
                const QVariant value = TestoDbf(file.Value(source));
                if (QLatin1String(map.target) == QLatin1String("ID_CLI")) codice = value.toString();
                if (QLatin1String(map.target) == QLatin1String("NOMINATIVO") &&
                    value.toString().trimmed().isEmpty())
                    throw db::Error(QStringLiteral("Il campo 'Nominativo' deve avere un valore."));
                // A wrong number shows a warning for that row, and the row is still written with
                // it.
                if (QLatin1String(map.target) == QLatin1String("PART_IVA"))
                    ControllaPartitaIva(value.toString());
                values << value;
            }
            QVariant found;
            // A row without a code is never looked up, so it is inserted as a new customer.
            if (!codice.isEmpty()) {
                trova.addBindValue(codice);
                if (!trova.exec()) throw db::ServerError(trova.lastError());
                if (db::Avanti(trova)) found = trova.value(0);
                // The key is already copied into found, so the result can be released and the
                // statement made ready for the next row.
                trova.finish();
            }
            QSqlQuery &statement = found.isNull() ? insert : update;
            // Binding is by position: file columns first, then DATA_VAR, which both statements
            // place next. After that the update needs only the key, while the insert needs its
            // date, currency, balances and flags in the order of its column list.
            for (const QVariant &value : std::as_const(values))
                statement.addBindValue(value);
            statement.addBindValue(oggi);
            if (&statement == &update) {
                statement.addBindValue(found);
            } else {
                for (const QVariant &value : {QVariant(oggi), QVariant(divisa), QVariant(0.0), QVariant(0.0),
                                              QVariant(QStringLiteral("N")), QVariant(QStringLiteral("N"))})
                    statement.addBindValue(value);
            }
            if (!statement.exec()) throw db::ServerError(statement.lastError());
            statement.finish();
            ++rows;
            // The callback is optional and runs after the row is written, but before the commit.
            if (avanzamento) avanzamento(file.Text(QStringLiteral("ragione1")));
        }
        transaction.Commit();
    }
    clienti.Refresh();
    return rows;
}

// --- Merge ------------------------------------------------------------------------------------------

void UnisciSoggetti(db::Dataset &tabella, int vecchio, int base, const QString &archivio, int codMas)
{
    db::Database &database = *tabella.GetDatabase();
    db::OwnTransaction transaction(database);
    // The procedure runs before the old record is deleted, while both codes can still be used by
    // it. The commit waits for the deletion, so the two steps are meant to stand or fall together.
    database.ExecSQL(QStringLiteral("EXECUTE PROCEDURE UNISCISOGGETTI(?, ?, ?, ?)"),
                     {vecchio, base, archivio, codMas});
    // Locate moves the cursor only when it is not already on the old record. If that record cannot
    // be found, the error is raised before Delete could remove whichever row is current.
    if (tabella.FieldByName(QStringLiteral("COD_CLI")).AsInteger() != vecchio &&
        !tabella.Locate(QStringLiteral("COD_CLI"), vecchio))
        throw db::Error(QStringLiteral("Nominativo da trasferire non trovato."));
    tabella.Delete();
    transaction.Commit();
}

// --- Name search --------------------------------------------------------------------------------------

const QStringList kCampiRicerca = {
    QStringLiteral("ID_CLI"),    QStringLiteral("NOMINATIVO"), QStringLiteral("AGGIUNTIVA"),
    QStringLiteral("INDIRIZZO"), QStringLiteral("CAP"),        QStringLiteral("CITTA"),
    QStringLiteral("PROV"),      QStringLiteral("PART_IVA"),   QStringLiteral("COD_FISC"),
    QStringLiteral("COD_POS"),   QStringLiteral("TELEFONO"),   QStringLiteral("FAX"),
    QStringLiteral("CELLULARE"), QStringLiteral("COD_CLI"),    QStringLiteral("DARE"),
    QStringLiteral("IBAN"),
};

QString SelectRicerca(db::Database &database, const QString &archivio)
{
    // The actual columns of the registry are read so that a missing one can be replaced by a typed
    // null under the same name. The result has the same columns in the same order for each
    // registry; one without IBAN, for instance, returns CAST(NULL AS VARCHAR(30)) AS IBAN.
    const QSqlRecord record = database.Columns(archivio.toUpper());
    QStringList columns;
    for (const QString &name : kCampiRicerca) {
        if (record.indexOf(name) >= 0) {
            columns << name;
        } else if (name == QLatin1String("COD_POS") || name == QLatin1String("COD_CLI")) {
            // The type of the null follows the real column, so code that reads these as integers
            // or the balance as a number meets the same types throughout.
            columns << QStringLiteral("CAST(NULL AS INTEGER) AS %1").arg(name);
        } else if (name == QLatin1String("DARE")) {
            columns << QStringLiteral("CAST(NULL AS DOUBLE PRECISION) AS %1").arg(name);
        } else {
            columns << QStringLiteral("CAST(NULL AS VARCHAR(30)) AS %1").arg(name);
        }
    }
    // The registry is one of the four the program names.
    return QStringLiteral("Select %1 from %2").arg(columns.join(QStringLiteral(", ")), archivio);
}

// CondizioneFiltro compares these labels literally. Renaming one here alone would make it fall
// through to the empty condition, and the search would then run unfiltered.
const QStringList kCampiFiltro = {
    QStringLiteral("Nominativo"),  QStringLiteral("Identificativo"), QStringLiteral("Ricerca Estesa"),
    QStringLiteral("Città"),       QStringLiteral("Provincia"),      QStringLiteral("Codice Fiscale"),
    QStringLiteral("Partita Iva"), QStringLiteral("Categoria"),      QStringLiteral("Listino"),
    QStringLiteral("Zona"),        QStringLiteral("Agente"),
};

// Returns a condition and its values, or an empty Condizione when there is nothing to filter.
// Category and agent use chiave and ignore the text, so they are tested before the empty-text
// exit; the other fields use testo and ignore chiave.
Condizione CondizioneFiltro(const QString &campo, const QString &testo, int chiave)
{
    const bool vuoto = testo.isEmpty();
    if (campo == QLatin1String("Categoria"))
        return chiave > 0 ? Condizione{QStringLiteral("Cod_Pos = :v0"), {chiave}} : Condizione{};
    if (campo == QLatin1String("Agente"))
        return chiave > 0 ? Condizione{QStringLiteral("Cod_Age = :v0"), {chiave}} : Condizione{};
    if (vuoto) return {};
    const QString prefisso = testo + QLatin1Char('%');
    // A text longer than its column finds nothing, as any text no row holds.
    const QString v0 = db::SearchParam(QStringLiteral("v0"));
    // The column and operator are fixed strings from the code, while the typed text travels only
    // as a value. "Ross" under Nominativo becomes a LIKE with the value "Ross%", which finds names
    // beginning with it.
    const auto confronto = [&v0](const char *colonna, const char *operatore) {
        return QStringLiteral("%1 %2 %3").arg(QLatin1String(colonna), QLatin1String(operatore), v0);
    };
    if (campo == QLatin1String("Nominativo")) return {confronto("Nominativo", "LIKE"), {prefisso}};
    if (campo == QLatin1String("Identificativo")) return {confronto("Id_Cli", "="), {testo}};
    // The same named parameter appears four times but takes one value. Here the text may stand
    // anywhere, so "Ross" is sent as "%Ross%".
    if (campo == QLatin1String("Ricerca Estesa"))
        return {QStringLiteral("(%1 or %2 or %3 or %4)")
                    .arg(confronto("Nominativo", "LIKE"), confronto("Telefono", "LIKE"),
                         confronto("Cellulare", "LIKE"), confronto("Aggiuntiva", "LIKE")),
                {QString(QLatin1Char('%') + testo + QLatin1Char('%'))}};
    // The accented letter needs QStringLiteral: QLatin1String would read its UTF-8 bytes as two
    // characters and the label would never match.
    if (campo == QStringLiteral("Città")) return {confronto("Citta", "LIKE"), {prefisso}};
    if (campo == QLatin1String("Provincia")) return {confronto("Prov", "="), {testo}};
    if (campo == QLatin1String("Codice Fiscale")) return {confronto("Cod_Fisc", "LIKE"), {prefisso}};
    if (campo == QLatin1String("Partita Iva")) return {confronto("Part_Iva", "LIKE"), {prefisso}};
    if (campo == QLatin1String("Listino")) {
        bool numero = false;
        // Spaces around the number are accepted, so " 2 " filters on 2, while "2a" takes the
        // branch that finds nothing.
        const qint64 listino = testo.trimmed().toLongLong(&numero);
        // A price list is a number: any other text finds no row, but still names the column.
        if (!numero) return {QStringLiteral("Listino = :v0 AND 1 = 0"), {0}};
        return {QStringLiteral("Listino = :v0"), {listino}};
    }
    if (campo == QLatin1String("Zona")) return {confronto("Zona", "LIKE"), {prefisso}};
    return {};
}

} // namespace masterdata
