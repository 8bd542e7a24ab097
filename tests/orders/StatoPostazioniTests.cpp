// Two workstations change the state of one supplier order from the document search: the one
// whose list was read before the other's change is refused naming the order, and writes no order
// file, no letter and no state.

#include "support/ActiveWindow.h"
#include "support/Archivio.h"
#include "support/Workstations.h"

#include "app/Esportazioni.h"
#include "app/Session.h"
#include "orders/RicDocFat.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace test {
namespace {

// The search of the supplier documents, as a clerk opens it.
TRicDoc *Ricerca()
{
    auto *form = new TRicDoc(nullptr);
    form->show();
    EXPECT_TRUE(test::Activated(form));
    form->ComboBox1->setCurrentText(QStringLiteral("Fornitori"));
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    form->DBGrid1->setFocus();
    return form;
}

void ApriListe(TDati &dati)
{
    for (db::Dataset *shared :
         {static_cast<db::Dataset *>(dati.Modelli), static_cast<db::Dataset *>(dati.CodMag),
          static_cast<db::Dataset *>(dati.Depositi), static_cast<db::Dataset *>(dati.Reparti),
          static_cast<db::Dataset *>(dati.Divise), static_cast<db::Dataset *>(dati.Clienti),
          static_cast<db::Dataset *>(dati.Fornitori), static_cast<db::Dataset *>(dati.Articoli)})
        TDati::OpenShared(shared);
}

// The state key of each action, as the search's popup menu takes it.
Qt::Key Tasto(const QString &azione)
{
    if (azione == QLatin1String("disdetta")) return Qt::Key_D;
    if (azione == QLatin1String("riproponi")) return Qt::Key_R;
    return Qt::Key_I; // "Inoltra a ..." or "Ripristina"
}

// The other workstation: opens the search and runs the action V2K_STATO_AZIONE on the order.
TEST(StatoAltraPostazione, Agisce)
{
    ComeAltraPostazione("V2K_STATO_FILE", "StatoDuePostazioniTest", [](TDati &dati) {
        ApriListe(dati);
        TRicDoc *form = Ricerca();
        ASSERT_EQ(form->Query1->RecordCount(), 1);
        ui::DialogScript script;
        QTest::keyClick(form->DBGrid1, Tasto(qEnvironmentVariable("V2K_STATO_AZIONE")), Qt::ControlModifier);
        EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('|')).toStdString();
        delete form;
    });
}

class StatoDuePostazioniTest : public ArchivioTest {
protected:
    void SetUp() override
    {
        if (!HasTestServer()) GTEST_SKIP() << "no test server (V2K_FB_SERVER)";
        m_nomeSulServer = QStringLiteral("stato_ordini.fdb");
        ArchivioTest::SetUp();
        Exec(QStringLiteral("INSERT INTO MODELLI (CODICE, DESCRIZIONE, CAUSALE, GESTIONECASSA) VALUES ('OR', "
                            "'Ordine', 'ACQ', 'N')"));
        Exec(QStringLiteral("UPDATE FORNITORI SET CREAORDINE = 'S', DIVISA = 'EUR' WHERE COD_CLI = 20"));
        Setting(QStringLiteral("MODELLOORD"), QStringLiteral("OR"));
        Setting(QStringLiteral("EseguiDecisione"), QStringLiteral("S"));
        Registra(Doc{.protocollo = 1,
                     .serieprima = 11,
                     .soggetto = QStringLiteral("Fornitori"),
                     .codSub = 20,
                     .tipoDoc = QStringLiteral("Ordine"),
                     .documento = QStringLiteral("OR"),
                     .numDoc = 4,
                     .totale = 20});
        Registra(
            Mov{.seriemag = 1, .serieprima = 11, .idMag = QStringLiteral("ACQ"), .colli = 2, .unitario = 10});
        m_dati->Modelli->Refresh();
        app::Esportazioni::CreaOrdineSuFile = [this](QWidget *, const QString &, int serieprima) {
            m_fileOrdine << serieprima;
            return true;
        };
    }
    void TearDown() override
    {
        app::Esportazioni::CreaOrdineSuFile = {};
        ArchivioTest::TearDown();
    }
    void AltraPostazione(const QString &azione)
    {
        std::vector<std::unique_ptr<QProcess>> altre;
        altre.push_back(AvviaPostazione(QStringLiteral("StatoAltraPostazione.Agisce"),
                                        {{QStringLiteral("V2K_STATO_FILE"), m_fileSulServer},
                                         {QStringLiteral("V2K_STATO_AZIONE"), azione}}));
        AttendiPostazioni(altre);
    }
    QString Stato()
    {
        return Value(QStringLiteral("SELECT COALESCE(INOLTRATO, '') FROM FATTURE WHERE SERIEPRIMA = 11"))
            .toString();
    }

    QList<int> m_fileOrdine; // the orders this workstation handed to the order file
};

// Each case: the order in a state, this workstation's list read, the other workstation's action
// on it, then this workstation's action on the list it still shows.
TEST_F(StatoDuePostazioniTest, AStateChangedElsewhereRefusesTheActionOnAStaleList)
{
    struct Caso {
        const char *stato, *altra, *questa, *dopo;
    };
    const Caso casi[] = {
        {"", "inoltra", "inoltra", "S"},      // both forward: the file is written once
        {"S", "disdetta", "inoltra", "D"},    // "Ripristina" of an order cancelled elsewhere
        {"S", "inoltra", "disdetta", ""},     // "Disdetta" of an order restored elsewhere
        {"D", "riproponi", "riproponi", "R"}, // "Riproponi" twice
    };
    const QString rifiuto = QStringLiteral("Il documento Ordine nr. 4 del 02/03/2026 è stato modificato o "
                                           "eliminato da un'altra postazione: aggiornare la lista.");
    for (const Caso &c : casi) {
        SCOPED_TRACE(std::string(c.altra) + " / " + c.questa);
        Exec(QStringLiteral("UPDATE FATTURE SET INOLTRATO = ?, DATADOC = '2026-03-02' WHERE SERIEPRIMA = 11"),
             {QString::fromUtf8(c.stato)});
        m_fileOrdine.clear();
        TRicDoc *form = Ricerca();
        ASSERT_EQ(form->Query1->RecordCount(), 1);
        AltraPostazione(QString::fromUtf8(c.altra));
        ASSERT_EQ(Stato(), QString::fromUtf8(c.dopo));
        const QVariant data = Value(QStringLiteral("SELECT DATADOC FROM FATTURE WHERE SERIEPRIMA = 11"));
        {
            ui::DialogScript script;
            QTest::keyClick(form->DBGrid1, Tasto(QString::fromUtf8(c.questa)), Qt::ControlModifier);
            EXPECT_EQ(script.Texts(), QStringList{rifiuto});
        }
        EXPECT_EQ(Stato(), QString::fromUtf8(c.dopo));
        EXPECT_EQ(Value(QStringLiteral("SELECT DATADOC FROM FATTURE WHERE SERIEPRIMA = 11")), data);
        EXPECT_TRUE(m_fileOrdine.isEmpty());
        // The list was read again: the action now stands on what the other workstation did.
        EXPECT_EQ(form->Query1->FieldByName(QStringLiteral("INOLTRATO")).AsString().trimmed(),
                  QString::fromUtf8(c.dopo));
        delete form;
    }
}

// The order file refused after the order was claimed: the state stays as it was, and the order
// is free for the next attempt.
TEST_F(StatoDuePostazioniTest, AnOrderFileThatFailsLeavesTheStateAndTheOrderFree)
{
    bool riesce = false;
    app::Esportazioni::CreaOrdineSuFile = [&riesce, this](QWidget *, const QString &, int serieprima) {
        m_fileOrdine << serieprima;
        return riesce;
    };
    TRicDoc *form = Ricerca();
    {
        ui::DialogScript script;
        QTest::keyClick(form->DBGrid1, Qt::Key_I, Qt::ControlModifier);
        EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('|')).toStdString();
    }
    EXPECT_EQ(Stato(), QString());
    riesce = true;
    {
        ui::DialogScript script;
        QTest::keyClick(form->DBGrid1, Qt::Key_I, Qt::ControlModifier);
        EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('|')).toStdString();
    }
    EXPECT_EQ(Stato(), QStringLiteral("S"));
    EXPECT_EQ(m_fileOrdine, (QList<int>{11, 11}));
    delete form;
}

} // namespace
} // namespace test
