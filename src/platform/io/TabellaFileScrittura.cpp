/*
 * Builds a one-table SQLite file under a temporary name and puts it in the place of the requested
 * path only when it is complete. ScriviTabellaFile owns the temporary file and a database
 * connection of its own; Scrivi runs the SQL on that connection, passing every cell through
 * Valore. The table is created first, then one transaction takes the rows and the two header
 * values. Failures leave as exceptions, after which the connection is dropped and the temporary
 * file deleted.
 */
#include "platform/io/TabellaFileScrittura.h"

#include "platform/db/Database.h"
#include "platform/io/Sostituisci.h"
#include "platform/io/TabellaFile.h"
#include "platform/io/ValoreNonValido.h"
#include <QAtomicInt>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace io {

namespace {

[[noreturn]] void Errore(const QString &testo)
{
    throw std::runtime_error(testo.toStdString());
}

// Quotes a table or column name for SQL, doubling inner quotes: a"b becomes "a""b".
QString Nome(const QString &nome)
{
    return QLatin1Char('"') + QString(nome).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

QString TipoSql(TipoCampo tipo)
{
    switch (tipo) {
    case TipoCampo::Intero:
        return QStringLiteral("INTEGER");
    case TipoCampo::Numero:
        return QStringLiteral("REAL");
    case TipoCampo::Data:
        return QStringLiteral("DATE");
    case TipoCampo::Testo:
        return QStringLiteral("TEXT");
    case TipoCampo::Memo:
        return QStringLiteral("MEMO");
    }
    // Reached only by a value that is none of the enumerators.
    return QStringLiteral("TEXT");
}

// The value as the column's kind stores it; text that is not a number of a numeric column is
// refused rather than written as 0.
QVariant Valore(const QVariant &valore, const CampoTabella &campo, const QString &percorso, int riga)
{
    // Null leaves before the conversions, so it is stored as null in a column of any kind and is
    // not refused.
    if (!valore.isValid() || valore.isNull()) return QVariant();
    bool ok = true;
    QVariant risultato;
    switch (campo.tipo) {
    case TipoCampo::Intero:
        risultato = valore.toLongLong(&ok);
        break;
    case TipoCampo::Numero:
        risultato = valore.toDouble(&ok);
        // The texts "nan" and "inf" convert without error, so finiteness is checked apart.
        ok = ok && std::isfinite(risultato.toDouble());
        break;
    case TipoCampo::Data: {
        // A date-time keeps only its date: 2024-03-01 10:30 is stored as "2024-03-01".
        const QDate data =
            valore.typeId() == QMetaType::QDateTime ? valore.toDateTime().date() : valore.toDate();
        if (!data.isValid()) ok = false;
        risultato = data.toString(Qt::ISODate);
        break;
    }
    case TipoCampo::Testo:
    case TipoCampo::Memo:
        risultato = valore.toString();
        break;
    }
    // The row index counts from 0 and the message from 1: index 0 is reported as row 1.
    if (!ok) Errore(ValoreNonValido(campo.nome, riga + 1, percorso));
    return risultato;
}

// `percorso` serves only the messages, which so name the file the caller asked for and not the
// temporary one. A throw leaves the transaction open: the caller closes the connection and
// discards the file.
void Scrivi(QSqlDatabase &db, const QString &percorso, const QString &tabella,
            const QList<CampoTabella> &campi, const QList<QVariantList> &righe)
{
    if (!db.open())
        Errore(QStringLiteral("Impossibile creare il file %1: %2")
                   .arg(percorso, db::SqlErrorText(db.lastError())));
    // Fields A (Intero) and B (Testo) give the columns "A" INTEGER,"B" TEXT and the markers ?,?.
    QStringList colonne;
    QStringList segni;
    for (const CampoTabella &c : campi) {
        colonne << Nome(c.nome) + QLatin1Char(' ') + TipoSql(c.tipo);
        segni << QStringLiteral("?");
    }
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("create table %1 (%2)").arg(Nome(tabella), colonne.join(QLatin1Char(',')))))
        Errore(QStringLiteral("Errore di scrittura del file %1: %2")
                   .arg(percorso, db::SqlErrorText(q.lastError())));
    // Without a transaction SQLite would commit every insert by itself, which is far slower.
    if (!db.transaction())
        Errore(QStringLiteral("Errore di scrittura del file %1: %2")
                   .arg(percorso, db::SqlErrorText(db.lastError())));
    // Prepared once and run for each row; the insert names no columns, so values must follow the
    // order of `campi`.
    if (!q.prepare(
            QStringLiteral("insert into %1 values (%2)").arg(Nome(tabella), segni.join(QLatin1Char(',')))))
        Errore(QStringLiteral("Errore di scrittura del file %1: %2")
                   .arg(percorso, db::SqlErrorText(q.lastError())));
    for (int r = 0; r < righe.size(); ++r) {
        const QVariantList &riga = righe.at(r);
        // Checked before binding: a short row would be read past its end, and a long one would
        // lose its last values unnoticed.
        if (riga.size() != campi.size())
            Errore(QStringLiteral("La riga %1 del file %2 non ha %3 campi.")
                       .arg(r + 1)
                       .arg(percorso)
                       .arg(campi.size()));
        for (int i = 0; i < campi.size(); ++i)
            q.bindValue(i, Valore(riga.at(i), campi.at(i), percorso, r));
        if (!q.exec())
            Errore(QStringLiteral("Errore di scrittura del file %1: %2")
                       .arg(percorso, db::SqlErrorText(q.lastError())));
    }
    q.finish();
    // The reader tells a file cut in transit by the rows it declares.
    for (const QString &pragma : {QStringLiteral("pragma application_id = %1").arg(kRigheDichiarate),
                                  QStringLiteral("pragma user_version = %1").arg(righe.size())})
        if (!q.exec(pragma))
            Errore(QStringLiteral("Errore di scrittura del file %1: %2")
                       .arg(percorso, db::SqlErrorText(q.lastError())));
    // The rows and the declared count become final together.
    if (!db.commit())
        Errore(QStringLiteral("Errore di scrittura del file %1: %2")
                   .arg(percorso, db::SqlErrorText(db.lastError())));
}

} // namespace

void ScriviTabellaFile(const QString &percorso, const QString &tabella, const QList<CampoTabella> &campi,
                       const QList<QVariantList> &righe)
{
    const QFileInfo info(percorso);
    // The same folder keeps the final replacement within one file system.
    QTemporaryFile temporaneo(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                              QStringLiteral(".XXXXXX"));
    if (!temporaneo.open())
        Errore(QStringLiteral("Impossibile creare il file %1: %2").arg(percorso, temporaneo.errorString()));
    // Only the name is needed from here on; SQLite takes the empty file as a new database.
    temporaneo.close();
    // Shared by all calls, so that each gets a connection name of its own: addDatabase replaces a
    // connection whose name is already in use.
    static QAtomicInt contatore;
    const QString connessione = QStringLiteral("TabellaFileScrittura%1").arg(contatore.fetchAndAddRelaxed(1));
    {
        // The block ends the life of `db` before removeDatabase, which expects no handle still
        // using the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connessione);
        db.setDatabaseName(temporaneo.fileName());
        try {
            Scrivi(db, percorso, tabella, campi, righe);
        } catch (...) {
            db.close();
            // Here the handle is still in scope, so it is emptied by hand before the connection is
            // removed.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connessione);
            throw;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connessione);
    // A temporary file is private to its owner; the packet is read by the transfer and by others.
    QFile::setPermissions(temporaneo.fileName(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    if (!SostituisciFile(temporaneo.fileName(), percorso))
        Errore(QStringLiteral("Impossibile scrivere il file %1.").arg(percorso));
    // Turned off only after success; on an earlier throw the destructor deletes the temporary
    // file.
    temporaneo.setAutoRemove(false);
}

} // namespace io
