/*
 * Reads the rows of a statement and returns them detached from it, either as one hash per row or
 * as plain value lists sharing a single map from name to position. The list readers meet in Leggi,
 * which on SQLite first tries the store's own statement handle and otherwise goes through QtSql;
 * LeggiRiga uses QtSql directly and stops at the first row. Column names are put in upper case
 * once per read, and a caller's choice of columns is matched against that form. RigheLette keeps
 * the choice beside the rows, so that a later look-up can tell a column the result lacks from one
 * never requested.
 */
#include "documents/Letture.h"

#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/StoreStatement.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace documents {

namespace {

// The result's columns a row keeps, by position, with their names in upper case: read once for
// all its rows. Every column when no choice is given.
struct Colonne {
    // Parallel to nomi: entry i of both lists describes the same column.
    QList<int> posizioni;
    QStringList nomi;
};

// Walks the result's columns in order, with `nome` giving the name at an index. For Cod_Art, Note,
// Prezzo and the choice {COD_ART, PREZZO} it yields positions 0 and 2 with those two names.
template <typename Nome> Colonne Scegli(int quante, Nome nome, const QSet<QString> *scelte)
{
    Colonne colonne;
    for (int i = 0; i < quante; ++i) {
        QString maiuscolo = nome(i).toUpper();
        if (scelte && !scelte->contains(maiuscolo)) continue;
        colonne.posizioni.append(i);
        colonne.nomi.append(std::move(maiuscolo));
    }
    return colonne;
}

Colonne Nomi(const QSqlQuery &query, const QSet<QString> *scelte = nullptr)
{
    const QSqlRecord record = query.record();
    return Scegli(
        record.count(), [&](int i) { return record.fieldName(i); }, scelte);
}

// The query must already stand on a row. Of two columns with the same name, the later value
// replaces the earlier.
QVariantHash Riga(const QSqlQuery &query, const Colonne &colonne)
{
    QVariantHash row;
    row.reserve(colonne.nomi.size());
    for (int i = 0; i < colonne.nomi.size(); ++i)
        row.insert(colonne.nomi.at(i), query.value(colonne.posizioni.at(i)));
    return row;
}

// The rows of a read of the workstation's store on its own handle (see db::StoreStatement), each
// as its chosen columns' values in order: the same values as through QtSql. None when that handle
// cannot run it; the read then runs through QtSql, which reports a failure in its own terms.
std::optional<QList<QVariantList>> RigheLocali(db::Database &database, const QString &sql,
                                               const QVariantList &params, const QSet<QString> *scelte,
                                               Colonne &colonne)
{
    database.Open();
    const std::shared_ptr<db::StoreStatement> statement =
        db::StoreStatement::Prepare(database.Connection(), sql);
    if (!statement || !statement->Bind(params)) return std::nullopt;
    colonne = Scegli(
        statement->ColumnCount(), [&](int i) { return statement->ColumnName(i); }, scelte);
    QList<QVariantList> rows;
    for (;;) {
        const std::optional<bool> riga = statement->Step();
        // No value means the step failed, false means the rows are over. The rows gathered so far
        // are dropped, so the fallback starts from the first row and repeats none.
        if (!riga) return std::nullopt;
        if (!*riga) return rows;
        QVariantList valori;
        valori.reserve(colonne.posizioni.size());
        for (int posizione : std::as_const(colonne.posizioni))
            valori.append(statement->Value(posizione));
        rows << valori;
    }
}

// Value i of each returned row belongs to entry i of `colonne`, whichever path read it.
QList<QVariantList> Leggi(db::Database &database, const QString &sql, const QVariantList &params,
                          const QSet<QString> *scelte, Colonne &colonne)
{
    // A read that fails midway is run a second time below, so `sql` must be a statement that can
    // be repeated.
    if (database.GetEngine() == db::Engine::SQLite)
        if (auto righe = RigheLocali(database, sql, params, scelte, colonne)) return *std::move(righe);
    QSqlQuery query = database.Run(sql, params);
    // Replaces whatever a failed local attempt left in `colonne`.
    colonne = Nomi(query, scelte);
    QList<QVariantList> rows;
    while (db::Avanti(query)) {
        QVariantList valori;
        valori.reserve(colonne.posizioni.size());
        for (int posizione : std::as_const(colonne.posizioni))
            valori.append(query.value(posizione));
        rows << valori;
    }
    return rows;
}

QList<QVariantHash> Righe(db::Database &database, const QString &sql, const QVariantList &params,
                          const QSet<QString> *scelte)
{
    Colonne colonne;
    const QList<QVariantList> valori = Leggi(database, sql, params, scelte, colonne);
    QList<QVariantHash> rows;
    rows.reserve(valori.size());
    for (const QVariantList &riga : valori) {
        QVariantHash row;
        row.reserve(colonne.nomi.size());
        // `riga` holds only the chosen columns, so it is indexed by place in the choice and not by
        // the statement's column number.
        for (int i = 0; i < colonne.nomi.size(); ++i)
            row.insert(colonne.nomi.at(i), riga.at(i));
        rows << row;
    }
    return rows;
}

} // namespace

QList<QVariantHash> LeggiRighe(db::Database &database, const QString &sql, const QVariantList &params)
{
    return Righe(database, sql, params, nullptr);
}

QList<QVariantHash> LeggiRighe(db::Database &database, const QString &sql, const QVariantList &params,
                               const QSet<QString> &colonne)
{
    return Righe(database, sql, params, &colonne);
}

int RigheLette::Posizione(const QString &colonna) const
{
    const auto trovata = colonne.constFind(colonna);
    if (trovata != colonne.cend()) return *trovata;
    // Reached only on a miss: a column asked for but absent from the result gives -1, one never
    // asked for throws.
    if (!scelte.contains(colonna)) NonScelta(colonna);
    return -1;
}

int RigheLette::Posizione(NomeColonna colonna) const
{
    const int posizione = Posizione(QString::fromLatin1(colonna.testo).toUpper());
    // A -1 is remembered too, so an absent column is also resolved once. A column never asked for
    // throws above and leaves no entry.
    m_perNome.insert(colonna.testo, posizione);
    return posizione;
}

void RigheLette::NonScelta(const QString &colonna)
{
    throw db::Error(QStringLiteral("Colonna %1 non compresa nella lettura delle righe").arg(colonna));
}

RigheLette LeggiValori(db::Database &database, const QString &sql, const QVariantList &params,
                       const QSet<QString> &scelte)
{
    RigheLette lette;
    lette.scelte = scelte;
    Colonne colonne;
    lette.righe = Leggi(database, sql, params, &scelte, colonne);
    // Positions count the chosen columns: with A, B, C in the result and {A, C} chosen, C stands
    // at 1.
    for (int i = 0; i < colonne.nomi.size(); ++i)
        lette.colonne.insert(colonne.nomi.at(i), i);
    return lette;
}

std::optional<QVariantHash> LeggiRiga(db::Database &database, const QString &sql, const QVariantList &params)
{
    QSqlQuery query = database.Run(sql, params);
    // The column count is tested first, so a statement without result columns is never asked for a
    // row.
    if (query.record().count() == 0 || !db::Avanti(query)) return std::nullopt;
    // The values are copied out here, before finish() lets go of the row.
    const QVariantHash riga = Riga(query, Nomi(query));
    // The statement, which the connection may keep prepared, is free for the next read.
    query.finish();
    return riga;
}

} // namespace documents
