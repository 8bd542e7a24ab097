/*
 * Builds the environment in which the code-table editors run under test, and gives tests the means
 * to seed data, drive forms by keyboard and check results. Two connections to one database carry
 * the checks: the data module's, where editors work, and the observer's, which shows what was
 * committed. SetUp creates the company before connecting the data module and opening the shared
 * lists, and SampleTables then adds rows and refreshes some of those lists. ShowActive has to come
 * before the key helpers, because they send their events to whatever holds the focus. TearDown
 * closes the windows before it destroys the data module.
 */
#include "CodeTableFixture.h"

#include "app/ReportRegistry.h"
#include "datamodel/SchemaScripts.h"
#include "masterdata/CodeTables.h"
#include "masterdata/RepCodici.h"
#include "platform/db/Alias.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Schema.h"
#include "support/ActiveWindow.h"
#include "support/DataModule.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <iostream>

namespace test {

void CodeTableTest::SetUp()
{
    // What the program entry registers for the code tables.
    masterdata::RegisterCodeTableForms();
    // SetUp runs before each test, while registered reports can still be there from an earlier
    // test in the same process. Report 1 serves as the sign that the whole set has been
    // registered.
    if (!app::IsRegistered(1)) masterdata::RegisterCodeTableReports();
    m_observer = MakeCompany(CompanySchemaScripts());
    m_dati = std::make_unique<TDati>();
    // The global pointer is set before anything below connects or opens tables, so code that
    // reaches the data module through Dati finds this test's instance.
    Dati = m_dati.get();
    // The editors and the print manager use the settings, the main connection and the workstation
    // profile: the catalogue database that a full connection would create is left out.
    test::ConnectDataModule(*m_dati);
    m_dati->OpenPreferiti();
    // The casts give the braced list a single element type, which the range-for needs in order to
    // deduce it when the members are of different classes.
    for (db::Dataset *shared :
         {static_cast<db::Dataset *>(m_dati->Mastri), static_cast<db::Dataset *>(m_dati->Sottoconti),
          static_cast<db::Dataset *>(m_dati->Misure), static_cast<db::Dataset *>(m_dati->Depositi),
          static_cast<db::Dataset *>(m_dati->Iva), static_cast<db::Dataset *>(m_dati->Imballi),
          static_cast<db::Dataset *>(m_dati->Posizioni), static_cast<db::Dataset *>(m_dati->Pagamenti),
          static_cast<db::Dataset *>(m_dati->CodMag), static_cast<db::Dataset *>(m_dati->Reparti),
          static_cast<db::Dataset *>(m_dati->Divise)})
        TDati::OpenShared(shared);
}

void CodeTableTest::TearDown()
{
    // Forms still open go before the data module they read (their pop-ups go with them).
    test::CloseTopLevelWindows();
    m_dati.reset();
}

void CodeTableTest::SampleTables()
{
    Setting(QStringLiteral("USER_LOGO"), QStringLiteral("Ferramenta Rossi S.n.c."));
    // The statements run in the order listed, and rows that others refer to come first. Department
    // 1, for example, names VAT code 1 and sub-accounts 103, 101 and 102, and sub-account 103 in
    // turn names group 3. The eco-contribution amounts agree with the 22% rate: 10 gives 12.2 and
    // 1234.5 gives 1506.09. A new row should keep both the order and the sums.
    for (const char *sql : {
             "INSERT INTO MASTRI (COD_MAS, DES_MAS, TIPO) VALUES (1, 'Ricavi vendite', 'Economico')",
             "INSERT INTO MASTRI (COD_MAS, DES_MAS, TIPO) VALUES (2, 'Banche', 'Patrimoniale')",
             "INSERT INTO MASTRI (COD_MAS, DES_MAS, TIPO) VALUES (3, 'Costi acquisti', 'Economico')",
             "INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (101, 1, 'Merci c/vendite')",
             "INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (102, 1, 'Iva c/vendite')",
             "INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (103, 3, 'Merci c/acquisti')",
             "INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (104, 2, 'Banca Rossi')",
             "INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA) VALUES (1, '22', 'Iva 22%', 22)",
             "INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA) VALUES (2, '04', 'Iva 4%', 4)",
             "INSERT INTO PAGAMENTI (COD_PAG, PAGAMENTO, IMMEDIATO, FINE_MESE) VALUES (1, 'Rimessa "
             "diretta', 'S', "
             "'N')",
             "INSERT INTO PAGAMENTI (COD_PAG, PAGAMENTO, IMMEDIATO, FINE_MESE, SCAD1, SCAD2, PERC1, "
             "PERC2) VALUES "
             "(2, 'Ri.Ba. 30/60 gg', 'N', 'S', 30, 60, 50, 50)",
             "INSERT INTO MISURE (ID_MIS, DES_MIS, RIF_MIS, RAP_MIS) VALUES ('KG', 'Chilogrammi', 'G', "
             "1000)",
             "INSERT INTO MISURE (ID_MIS, DES_MIS, RIF_MIS, RAP_MIS) VALUES ('CF', 'Confezione da 6', "
             "'PZ', 6)",
             "INSERT INTO IMBALLI (ID_IMB, DES_IMB) VALUES ('CT', 'Cartone')",
             "INSERT INTO IMBALLI (ID_IMB, DES_IMB) VALUES ('PL', 'Pallet')",
             "INSERT INTO POSIZIONI (ID_POS, POSIZIONE, STAMPA, ELIMINA) VALUES ('A1', 'Scaffale A1', "
             "'S', 'N')",
             "INSERT INTO POSIZIONI (ID_POS, POSIZIONE, STAMPA, ELIMINA) VALUES ('RIV', 'Rivenditori', "
             "'N', 'N')",
             "INSERT INTO DEPOSITI (NUM_MAG, MAGAZZINO, UBICAZIONE, CAP, CITTA, PROV) VALUES (1, "
             "'Centrale', "
             "'Via Roma 1', '20100', 'Milano', 'MI')",
             "INSERT INTO DEPOSITI (NUM_MAG, MAGAZZINO, UBICAZIONE, CAP, CITTA, PROV) VALUES (2, "
             "'Negozio', "
             "'Corso Italia 8', '27100', 'Pavia', 'PV')",
             "INSERT INTO REPARTI (COD_REP, ID_REP, DES_REP, COD_IVA, ACQ_NOTA, VEND_NOTA, VEND_IVA) "
             "VALUES (1, "
             "'FER', 'Ferramenta', 1, 103, 101, 102)",
             "INSERT INTO REPARTI (COD_REP, ID_REP, DES_REP, COD_IVA) VALUES (2, 'SEM', 'Sementi', 2)",
             "INSERT INTO CODMAG (ID_MAG, DES_MAG, TIPO_MOV, ARK_RIF, CAUSALE, AGGIORNA) VALUES ('ACQ', "
             "'Acquisto "
             "merce', 'Carico', 'Fornitori', 'Acquisto', 'S')",
             "INSERT INTO CODMAG (ID_MAG, DES_MAG, TIPO_MOV, ARK_RIF, CAUSALE, AGGIORNA) VALUES ('VEN', "
             "'Vendita', "
             "'Scarico', 'Clienti', 'Vendita', 'N')",
             "INSERT INTO RAEE (COD_ECR, CATEGORIA, DIVISA, IMPORTOIE, IMPORTOIC) VALUES ('R1', 'Grandi "
             "bianchi', "
             "'EUR', 10, 12.2)",
             "INSERT INTO RAEE (COD_ECR, CATEGORIA, DIVISA, IMPORTOIE, IMPORTOIC) VALUES ('R2', 'Piccoli "
             "elettrodomestici', 'EUR', 1234.5, 1506.09)",
         })
        Exec(QLatin1String(sql));
    // These lists were opened in SetUp, before the rows above existed, and would go on showing
    // their old content. The loop covers groups, sub-accounts and VAT codes; the other shared
    // lists are not refreshed here.
    for (db::Dataset *shared :
         {static_cast<db::Dataset *>(Dati->Mastri), static_cast<db::Dataset *>(Dati->Sottoconti),
          static_cast<db::Dataset *>(Dati->Iva)})
        shared->Refresh();
}

void CodeTableTest::Exec(const QString &sql, const QVariantList &params)
{
    // This is the connection the editors use. A statement run while one of them has a transaction
    // open becomes part of it, so Committed would not show the change until that transaction is
    // committed.
    m_dati->Database2->ExecSQL(sql, params);
}

void CodeTableTest::Setting(const QString &column, const QVariant &value)
{
    // A column name cannot be a bound parameter, so it is put into the text while the value is
    // bound. There is no WHERE clause, so every row of PUNTATORI is changed. The write goes
    // through the observer's connection, which is why the data module's own copy has to be
    // refreshed afterwards.
    m_observer.varnetica->ExecSQL(QStringLiteral("UPDATE PUNTATORI SET %1 = ?").arg(column), {value});
    m_dati->Puntatori->Refresh();
}

QVariant CodeTableTest::Committed(const QString &sql, const QVariantList &params)
{
    return m_observer.varnetica->SelectValue(sql, params);
}

QVariant CodeTableTest::Pending(const QString &sql, const QVariantList &params)
{
    // Paired with Committed, this shows where an edit stands: a new value here and the old one
    // there means it was posted but its transaction is still open.
    return m_dati->Database2->SelectValue(sql, params);
}

void CodeTableTest::ShowActive(QWidget *form)
{
    form->show();
    // A failed activation is recorded without stopping the test, so a run without window focus may
    // also report failures in the key presses that follow.
    EXPECT_TRUE(test::Activated(form));
    // Handles the events queued by showing and activating the form, so that focus and painting are
    // settled before the first key.
    QApplication::processEvents();
}

void CodeTableTest::Key(int key, Qt::KeyboardModifiers modifiers)
{
    QWidget *target = QApplication::focusWidget();
    // With no focused child the key goes to the window itself, so keys such as Escape still reach
    // a form where nothing has the focus.
    if (target == nullptr) target = QApplication::activeWindow();
    QTest::keyClick(target, Qt::Key(key), modifiers);
}

void CodeTableTest::Type(const QString &text)
{
    // One key at a time to whatever has the focus then: a grid opens its cell editor on the first.
    for (const QChar c : text)
        QTest::keyClicks(QApplication::focusWidget(), QString(c));
}

void CodeTableTest::Screenshot(QWidget *form, const QString &name)
{
    // Pending layout and repaint events are handled first, otherwise the picture could show the
    // form as it was before the last change.
    QApplication::processEvents();
    // The folder is taken from the program's location, not the working directory, so the pictures
    // land in the same place however the tests are started.
    const QString folder =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots"));
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    // The picture format follows from the extension in the name, such as .png. If the folder could
    // not be created, the save fails too and the path appears in the failure message.
    EXPECT_TRUE(form->grab().save(path)) << path.toStdString();
    std::cout << "screenshot: " << path.toStdString() << std::endl;
}

} // namespace test
