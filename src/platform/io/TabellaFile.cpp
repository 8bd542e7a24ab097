/*
 * Reads the first table of an SQLite file, either its rows in stored order or its column names.
 * Both public functions go through Apri, which gives each call a read-only connection of its own
 * and removes it afterwards. Leggi does the work on that connection: it checks the file's length,
 * finds the table, fetches the rows and compares their number with the one the file may declare.
 * Failures throw std::runtime_error with an Italian text.
 */
#include "platform/io/TabellaFile.h"

#include "platform/db/Avanti.h"
#include "platform/db/Error.h"

#include <QAtomicInt>
#include <QDebug>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <stdexcept>

namespace io {

namespace {

[[noreturn]] void Errore(const QString &testo)
{
    throw std::runtime_error(testo.toStdString());
}

// The same, with the engine's own (English) words for the log only.
[[noreturn]] void Errore(const QString &testo, const QSqlError &motivo)
{
    qWarning().noquote() << testo << motivo.text();
    Errore(testo);
}

// Quotes a table or column name for SQL, doubling inner quotes: a"b becomes "a""b". Names with
// blanks or reserved words then work too.
QString Nome(const QString &nome)
{
    return QLatin1Char('"') + QString(nome).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

QVariant Pragma(QSqlDatabase &db, const QString &percorso, const char *nome)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("pragma %1").arg(QLatin1String(nome))) || !q.next())
        Errore(QStringLiteral("Il file %1 è danneggiato.").arg(percorso), q.lastError());
    return q.value(0);
}

// A file cut short by a transfer still opens: the engine reads the missing end of its last page
// as zeros, so rows vanish or change without an error. A whole file fills its pages exactly.
void ControllaLunghezza(QSqlDatabase &db, const QString &percorso)
{
    // With pages of 4096 bytes and a count of 3 the file must be 12288 bytes long; 10000 throws.
    const qint64 pagina = Pragma(db, percorso, "page_size").toLongLong();
    const qint64 pagine = Pragma(db, percorso, "page_count").toLongLong();
    const qint64 lunghezza = QFileInfo(percorso).size();
    if (pagina <= 0 || lunghezza != pagina * pagine)
        Errore(QStringLiteral("Il file %1 è incompleto o danneggiato: %2 byte invece di %3.")
                   .arg(percorso)
                   .arg(lunghezza)
                   .arg(pagina * pagine));
}

// Has two modes: with `nomi` set it fills in the column names and returns no rows, without it the
// rows come back with their values in the order of `colonne`. In the second mode `colonne` must
// not be empty, or the select is not valid SQL and throws.
QList<QVariantList> Leggi(QSqlDatabase &db, const QString &percorso, const QStringList &colonne,
                          QStringList *nomi = nullptr)
{
    if (!db.open()) Errore(QStringLiteral("Impossibile aprire il file %1.").arg(percorso), db.lastError());
    ControllaLunghezza(db, percorso);
    QSqlQuery tabelle(db);
    // Leaves out SQLite's internal tables; the lowest rowid is taken, and further tables are
    // ignored.
    if (!tabelle.exec(QStringLiteral("select name from sqlite_master where type='table' and name not like "
                                     "'sqlite_%' order by rowid")) ||
        !db::Avanti(tabelle))
        Errore(QStringLiteral("Il file %1 non contiene una tabella.").arg(percorso));
    const QString tabella = tabelle.value(0).toString();
    if (nomi) {
        QSqlQuery info(db);
        if (!info.exec(QStringLiteral("pragma table_info(%1)").arg(Nome(tabella))))
            Errore(QStringLiteral("Errore di lettura del file %1.").arg(percorso), info.lastError());
        while (db::Avanti(info))
            *nomi << info.value(1).toString();
        return {};
    }
    QStringList campi;
    for (const QString &c : colonne)
        campi << Nome(c);
    QSqlQuery righe(db);
    // Rows are read once from first to last, so the driver need not keep the earlier ones.
    righe.setForwardOnly(true);
    if (!righe.exec(QStringLiteral("select %1 from %2 order by rowid")
                        .arg(campi.join(QLatin1Char(',')), Nome(tabella))))
        Errore(QStringLiteral("Errore di lettura del file %1.").arg(percorso), righe.lastError());
    QList<QVariantList> risultato;
    try {
        while (db::Avanti(righe)) {
            QVariantList riga;
            for (int i = 0; i < colonne.size(); ++i)
                riga << righe.value(i);
            risultato << riga;
        }
    } catch (const db::Error &) {
        // A damaged page fails the fetch.
        Errore(QStringLiteral("Il file %1 è danneggiato (riga %2).").arg(percorso).arg(risultato.size() + 1),
               righe.lastError());
    }
    righe.finish();
    // Only a file with this mark states its row count, kept in user_version; others skip the test.
    // It catches rows lost in a file whose length is right: 120 declared and 118 read throws.
    if (Pragma(db, percorso, "application_id").toLongLong() == kRigheDichiarate) {
        const qlonglong dichiarate = Pragma(db, percorso, "user_version").toLongLong();
        if (dichiarate != risultato.size())
            Errore(QStringLiteral("Il file %1 è incompleto: dichiara %2 righe e ne contiene %3.")
                       .arg(percorso)
                       .arg(dichiarate)
                       .arg(risultato.size()));
    }
    return risultato;
}

} // namespace

namespace {

QList<QVariantList> Apri(const QString &percorso, const QStringList &colonne, QStringList *nomi)
{
    if (!QFileInfo(percorso).isFile()) Errore(QStringLiteral("Il file %1 non esiste.").arg(percorso));
    // Qt knows connections by name, so the counter gives each call its own, also when several
    // threads read at once.
    static QAtomicInt contatore;
    const QString connessione = QStringLiteral("TabellaFile%1").arg(contatore.fetchAndAddRelaxed(1));
    QList<QVariantList> righe;
    {
        // Lives in an inner block because removeDatabase needs every handle to the connection gone
        // first.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connessione);
        db.setDatabaseName(percorso);
        // Must be set before the file is opened. Read-only also means SQLite never creates a
        // missing file.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        try {
            righe = Leggi(db, percorso, colonne, nomi);
        } catch (...) {
            db.close();
            // `db` is still in scope here, so it is emptied by hand to let go of the connection
            // before the removal.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connessione);
            throw;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connessione);
    return righe;
}

} // namespace

QList<QVariantList> LeggiTabellaFile(const QString &percorso, const QStringList &colonne)
{
    return Apri(percorso, colonne, nullptr);
}

QStringList ColonneTabellaFile(const QString &percorso)
{
    QStringList nomi;
    // No columns are needed, since Leggi returns before it builds the select.
    Apri(percorso, {}, &nomi);
    return nomi;
}

} // namespace io
