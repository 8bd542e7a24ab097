#include "platform/io/TabellaFile.h"

#include <QAtomicInt>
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

QString Nome(const QString &nome)
{
    return QLatin1Char('"') + QString(nome).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

QList<QVariantList> Leggi(QSqlDatabase &db, const QString &percorso, const QStringList &colonne,
                          QStringList *nomi = nullptr)
{
    if (!db.open())
        Errore(QStringLiteral("Impossibile aprire il file %1: %2").arg(percorso, db.lastError().text()));
    QSqlQuery tabelle(db);
    if (!tabelle.exec(QStringLiteral("select name from sqlite_master where type='table' and name not like "
                                     "'sqlite_%' order by rowid")) ||
        !tabelle.next())
        Errore(QStringLiteral("Il file %1 non contiene una tabella.").arg(percorso));
    const QString tabella = tabelle.value(0).toString();
    if (nomi) {
        QSqlQuery info(db);
        if (!info.exec(QStringLiteral("pragma table_info(%1)").arg(Nome(tabella))))
            Errore(
                QStringLiteral("Errore di lettura del file %1: %2").arg(percorso, info.lastError().text()));
        while (info.next())
            *nomi << info.value(1).toString();
        return {};
    }
    QStringList campi;
    for (const QString &c : colonne)
        campi << Nome(c);
    QSqlQuery righe(db);
    righe.setForwardOnly(true);
    if (!righe.exec(QStringLiteral("select %1 from %2 order by rowid")
                        .arg(campi.join(QLatin1Char(',')), Nome(tabella))))
        Errore(QStringLiteral("Errore di lettura del file %1: %2").arg(percorso, righe.lastError().text()));
    QList<QVariantList> risultato;
    while (righe.next()) {
        QVariantList riga;
        for (int i = 0; i < colonne.size(); ++i)
            riga << righe.value(i);
        risultato << riga;
    }
    return risultato;
}

} // namespace

namespace {

QList<QVariantList> Apri(const QString &percorso, const QStringList &colonne, QStringList *nomi)
{
    if (!QFileInfo(percorso).isFile()) Errore(QStringLiteral("Il file %1 non esiste.").arg(percorso));
    static QAtomicInt contatore;
    const QString connessione = QStringLiteral("TabellaFile%1").arg(contatore.fetchAndAddRelaxed(1));
    QList<QVariantList> righe;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connessione);
        db.setDatabaseName(percorso);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        try {
            righe = Leggi(db, percorso, colonne, nomi);
        } catch (...) {
            db.close();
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
    Apri(percorso, {}, &nomi);
    return nomi;
}

} // namespace io
