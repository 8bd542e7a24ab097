/*
 * Builds the data and connections that the document tests run on, and the helpers for tests that
 * start further processes. SetUp creates a company, connects a data module to it, publishes that
 * module through the global Dati, and seeds rows before the shared lists open. Tests then write
 * and read through the observer's connection, while Setting, Profile and Model also refresh the
 * module's datasets so that forms see the change. In a worker process, CartellaLavoratore settles
 * the data folder first, and a Postazione then opens its own module on it.
 */
#include "DocumentFixture.h"

#include "app/Session.h"
#include "datamodel/SchemaScripts.h"
#include "platform/db/Alias.h"
#include "platform/db/Dataset.h"
#include "platform/db/Schema.h"
#include "support/ActiveWindow.h"
#include "support/DataModule.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QWidget>

#include <iostream>

namespace test {

void DocumentTest::SetUp()
{
    // The session is shared by the whole process, so what an earlier test left in it is cleared
    // first.
    app::CurrentSession().Reset();
    m_observer = MakeCompany(CompanySchemaScripts());
    m_dati = std::make_unique<TDati>();
    Dati = m_dati.get();
    // The document form uses the settings, the main connection, the local store and the shared
    // lists: the catalogue database that a full connection would create is left out.
    test::ConnectDataModule(*m_dati);
    m_dati->OpenPreferiti();
    // These rows go in before the lists are opened below, so the lists load them without a
    // refresh.
    for (const char *sql : {
             "INSERT INTO CODMAG (ID_MAG, DES_MAG, TIPO_MOV, ARK_RIF, CAUSALE, AGGIORNA) VALUES ('ACQ', "
             "'Acquisto merce', 'Carico', 'Fornitori', 'Acquisto', 'S')",
             "INSERT INTO CODMAG (ID_MAG, DES_MAG, TIPO_MOV, ARK_RIF, CAUSALE, AGGIORNA) VALUES ('VEN', "
             "'Vendita', 'Scarico', 'Clienti', 'Vendita', 'N')",
             "INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA) VALUES (1, '22', 'Iva 22%', 22)",
             "INSERT INTO DIVISE (DIV, DESCRIZIONE, DECIMALI, CAMBIO) VALUES ('EUR', 'Euro', 2, 1)",
         })
        Exec(QLatin1String(sql));
    // Names the currency row inserted just above.
    Setting(QStringLiteral("DIVISA"), QStringLiteral("EUR"));
    for (db::Dataset *shared :
         {static_cast<db::Dataset *>(m_dati->Modelli), static_cast<db::Dataset *>(m_dati->CodMag),
          static_cast<db::Dataset *>(m_dati->Iva), static_cast<db::Dataset *>(m_dati->Depositi),
          static_cast<db::Dataset *>(m_dati->Misure), static_cast<db::Dataset *>(m_dati->Imballi),
          static_cast<db::Dataset *>(m_dati->Reparti), static_cast<db::Dataset *>(m_dati->Divise),
          static_cast<db::Dataset *>(m_dati->Sottoconti), static_cast<db::Dataset *>(m_dati->Clienti),
          static_cast<db::Dataset *>(m_dati->Fornitori), static_cast<db::Dataset *>(m_dati->Agenti),
          static_cast<db::Dataset *>(m_dati->Pagamenti)})
        TDati::OpenShared(shared);
}

// The windows go first, while the datasets they show still exist; Dati is cleared last, so it
// isn't left pointing at a destroyed module.
void DocumentTest::TearDown()
{
    test::CloseTopLevelWindows();
    m_dati.reset();
    Dati = nullptr;
}

// Leaves the module's open datasets as they are: a test that changes a list this way must refresh
// it itself.
void DocumentTest::Exec(const QString &sql, const QVariantList &params)
{
    m_observer.varnetica->ExecSQL(sql, params);
}

// Reads on the observer's connection, so it sees what the data module has committed and not its
// pending changes.
QVariant DocumentTest::Value(const QString &sql, const QVariantList &params)
{
    return m_observer.varnetica->SelectValue(sql, params);
}

QVariant DocumentTest::Local(const QString &sql, const QVariantList &params)
{
    return m_dati->Database3->SelectValue(sql, params);
}

// The column name is put into the text because SQL parameters stand for values only. There is no
// WHERE, so the value goes to every row of the table.
void DocumentTest::Setting(const QString &column, const QVariant &value)
{
    m_observer.varnetica->ExecSQL(QStringLiteral("UPDATE PUNTATORI SET %1 = ?").arg(column), {value});
    m_dati->Puntatori->Refresh();
}

void DocumentTest::Profile(const QString &column, const QVariant &value)
{
    m_dati->Database3->ExecSQL(QStringLiteral("UPDATE Preferiti SET %1 = ?").arg(column), {value});
    m_dati->Preferiti->Refresh();
}

// An invalid value stands for "S": {"TOTALI", {}} stores 'S' in TOTALI. The columns must not
// repeat CODICE or DESCRIZIONE, which the INSERT already names.
void DocumentTest::Model(const QString &codice, const QString &descrizione, const QVariantHash &columns)
{
    QStringList names{QStringLiteral("CODICE"), QStringLiteral("DESCRIZIONE")};
    QVariantList values{codice, descrizione};
    for (auto it = columns.begin(); it != columns.end(); ++it) {
        names << it.key();
        values << (it.value().isValid() ? it.value() : QVariant(QStringLiteral("S")));
    }
    // One mark for each name, the two fixed ones included: five extra columns make seven.
    QStringList marks;
    for (int i = 0; i < names.size(); ++i)
        marks << QStringLiteral("?");
    Exec(QStringLiteral("INSERT INTO MODELLI (%1) VALUES (%2)")
             .arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
         values);
    // The model may be added before the list is open; opening it then loads the row.
    if (m_dati->Modelli->Active()) m_dati->Modelli->Refresh();
}

void DocumentTest::ShowActive(QWidget *form)
{
    form->show();
    // Keys and focus reach a form reliably only once its window is active.
    EXPECT_TRUE(test::Activated(form));
    QApplication::processEvents();
}

// The image format follows the suffix of the name, which therefore needs one; an existing file of
// that name is replaced.
void DocumentTest::Screenshot(QWidget *form, const QString &name)
{
    QApplication::processEvents();
    const QString folder =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots"));
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    EXPECT_TRUE(form->grab().save(path)) << path.toStdString();
    std::cout << "screenshot: " << path.toStdString() << std::endl;
}

// Dati is global, so a process can hold one Postazione at a time.
Postazione::Postazione(const QString &fileServer)
{
    app::CurrentSession().Reset();
    Dati = &dati;
    const db::AliasRegistry aliases = db::AliasRegistry::Load();
    if (fileServer.isEmpty()) {
        dati.Database1->SetAlias(aliases.Find(QStringLiteral("System")));
        dati.Database2->SetAlias(aliases.Find(QStringLiteral("Varnetica")));
    } else {
        // On a server both connections open the same file; otherwise each has its own alias. The
        // local store comes from the registry in both cases.
        dati.Database1->SetAlias(ServerAlias(fileServer));
        dati.Database2->SetAlias(ServerAlias(fileServer));
    }
    dati.Database3->SetAlias(aliases.Find(QStringLiteral("Local")));
    dati.Database1->Open();
    dati.Database2->Open();
    // The local store must exist before OpenPreferiti reads the profile from it.
    db::EnsureDatabase(*dati.Database3, LocalSchemaScripts());
    dati.OpenPuntatori();
    dati.OpenPreferiti();
    for (db::Dataset *shared :
         {static_cast<db::Dataset *>(dati.Modelli), static_cast<db::Dataset *>(dati.Depositi),
          static_cast<db::Dataset *>(dati.CodMag), static_cast<db::Dataset *>(dati.Divise)})
        TDati::OpenShared(shared);
}

// The body runs before the members are destroyed, so Dati is already null while the module closes.
Postazione::~Postazione()
{
    Dati = nullptr;
}

// Returns without waiting for the worker to finish. The caller must keep the pointer and wait,
// because destroying a running QProcess kills it.
std::unique_ptr<QProcess> AvviaLavoratore(const QString &filtro, const QMap<QString, QString> &variabili)
{
    auto worker = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Added over a copy of our own environment, so a variable of the same name is replaced for the
    // worker alone.
    for (auto it = variabili.begin(); it != variabili.end(); ++it)
        env.insert(it.key(), it.value());
    worker->setProcessEnvironment(env);
    worker->setProcessChannelMode(QProcess::ForwardedChannels);
    worker->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filtro});
    return worker;
}

std::unique_ptr<TempDataFolder> CartellaLavoratore(bool suServer, const char *cartellaPadre)
{
    if (suServer) return std::make_unique<TempDataFolder>();
    // Has to happen before anything in the worker looks up the data folder. The null returned next
    // means that the worker has no folder of its own to remove.
    qputenv("XDG_DATA_HOME", qgetenv(cartellaPadre));
    return nullptr;
}

// Keeps the order of the tables given, so two results compare as plain strings, such as "FATTURE=3
// MAGAZZINO=7".
QString Conteggi(db::Database &db, std::initializer_list<const char *> tabelle)
{
    QStringList n;
    for (const char *t : tabelle)
        n << QLatin1String(t) + QLatin1Char('=') +
                 db.SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t))).toString();
    return n.join(QLatin1Char(' '));
}

} // namespace test
