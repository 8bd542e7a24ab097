// The answer file of shipped web orders, byte for byte on a real company: two documents of one
// order summed with the tracking of the last, amounts in the shop's format, the period and the
// models that post to the accounts; and "Ordini Evasi" driven from its parameter dialog.

#include "app/Dati.h"
#include "app/Session.h"
#include "datamodel/SchemaScripts.h"
#include "outside/Commercio.h"
#include "outside/ToWeb.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Schema.h"
#include "platform/io/FixedWidth.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "printing/Imposta.h"
#include "printing/Stampa.h"
#include "support/DataFolder.h"
#include "support/DataModule.h"
#include "support/TestDatabases.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QDateTime kQuando(QDate(2024, 3, 7), QTime(9, 30, 15));

// The documents: two invoices shipping web order 40000 (the second with the tracking), one
// shipping order 7 with a total of 0, one out of the period and one of a model that does not post
// to the accounts.
const char *const kDocumenti[] = {
    "INSERT INTO DIVISE (DIV, DESCRIZIONE, CAMBIO, DECIMALI) VALUES ('EUR', 'Euro', 1, 2)",
    "INSERT INTO MODELLI (CODICE, DESCRIZIONE, REGISTRACONTABILI) VALUES ('FT', 'Fattura', 'S')",
    "INSERT INTO MODELLI (CODICE, DESCRIZIONE, REGISTRACONTABILI) VALUES ('BO', 'Bolla', 'N')",
    "INSERT INTO REGISTRO (PROTOCOLLO, DIVISA) VALUES (1, 'EUR')",
    "INSERT INTO REGISTRO (PROTOCOLLO, DIVISA) VALUES (2, 'LIT')",
    "INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO) VALUES (1, 1)",
    "INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO) VALUES (2, 2)",
    "INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO) VALUES (3, 1)",
    "INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO) VALUES (4, 1)",
    "INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO) VALUES (5, 1)",
    "INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, DOCUMENTO, TIPODOC, NUMDOC, DATADOC, IMPONIBILE, "
    "IMPOSTA, SPESA1, SPESA2, LETTERAVETTURA, INTERNET) VALUES (1, 1, 'FT', 'Fattura', 5, '2024-03-04', "
    "10, 2.2, 1.5, 0, '', 'S')",
    "INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, DOCUMENTO, TIPODOC, NUMDOC, DATADOC, IMPONIBILE, "
    "IMPOSTA, SPESA1, SPESA2, LETTERAVETTURA, INTERNET) VALUES (2, 2, 'FT', 'Fattura', 6, '2024-03-05', "
    "38727.4, 8520.028, 0, 3872.74, 'TRK1', 'S')",
    "INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, DOCUMENTO, TIPODOC, NUMDOC, DATADOC, IMPONIBILE, "
    "IMPOSTA, SPESA1, SPESA2, INTERNET) VALUES (3, 1, 'FT', 'Fattura', 7, '2024-03-05', 0, 0, 0, 0, 'S')",
    "INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, DOCUMENTO, TIPODOC, NUMDOC, DATADOC, IMPONIBILE, "
    "IMPOSTA, SPESA1, SPESA2, INTERNET) VALUES (4, 1, 'FT', 'Fattura', 8, '2024-04-01', 5, 0, 0, 0, 'S')",
    "INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, DOCUMENTO, TIPODOC, NUMDOC, DATADOC, IMPONIBILE, "
    "IMPOSTA, SPESA1, SPESA2, INTERNET) VALUES (5, 1, 'BO', 'Bolla', 9, '2024-03-05', 5, 0, 0, 0, 'S')",
    // serieprima, seriemag, colli, confezione, colliomaggio, confezioneomaggio, ie, ic, idweb, serieweb
    "INSERT INTO MAGAZZINO (SERIEPRIMA, SERIEMAG, COLLI, CONFEZIONE, COLLIOMAGGIO, CONFEZIONEOMAGGIO, "
    "UNITARIOIE, UNITARIOIC, IDWEB, SERIEWEB) VALUES (1, 1, 3, 1, 0, 0, 0.5, 0.61, 40000, 1)",
    "INSERT INTO MAGAZZINO (SERIEPRIMA, SERIEMAG, COLLI, CONFEZIONE, COLLIOMAGGIO, CONFEZIONEOMAGGIO, "
    "UNITARIOIE, UNITARIOIC, IDWEB, SERIEWEB) VALUES (1, 2, 1, 2.5, 0, 0, 12.2, 14.884, 40000, 2)",
    "INSERT INTO MAGAZZINO (SERIEPRIMA, SERIEMAG, COLLI, CONFEZIONE, COLLIOMAGGIO, CONFEZIONEOMAGGIO, "
    "UNITARIOIE, UNITARIOIC, IDWEB, SERIEWEB) VALUES (1, 3, 9, 1, 0, 0, 1, 1, 0, 0)",
    "INSERT INTO MAGAZZINO (SERIEPRIMA, SERIEMAG, COLLI, CONFEZIONE, COLLIOMAGGIO, CONFEZIONEOMAGGIO, "
    "UNITARIOIE, UNITARIOIC, IDWEB, SERIEWEB) VALUES (2, 4, 1, 1, 0, 0, 38727.4, 47247.428, 40000, 3)",
    "INSERT INTO MAGAZZINO (SERIEPRIMA, SERIEMAG, COLLI, CONFEZIONE, COLLIOMAGGIO, CONFEZIONEOMAGGIO, "
    "UNITARIOIE, UNITARIOIC, IDWEB, SERIEWEB) VALUES (3, 5, 2, 1, 1, 1, 0, 0, 7, 1)",
    "INSERT INTO MAGAZZINO (SERIEPRIMA, SERIEMAG, COLLI, CONFEZIONE, COLLIOMAGGIO, CONFEZIONEOMAGGIO, "
    "UNITARIOIE, UNITARIOIC, IDWEB, SERIEWEB) VALUES (4, 6, 1, 1, 0, 0, 5, 5, 8, 1)",
    "INSERT INTO MAGAZZINO (SERIEPRIMA, SERIEMAG, COLLI, CONFEZIONE, COLLIOMAGGIO, CONFEZIONEOMAGGIO, "
    "UNITARIOIE, UNITARIOIC, IDWEB, SERIEWEB) VALUES (5, 7, 1, 1, 0, 0, 5, 5, 9, 1)",
};

// "|" stands for the separator byte.
QByteArray Riga(const QString &testo)
{
    QString riga = testo;
    riga.replace(u'|', QChar(0x00A6));
    return io::ToWindows1252(riga) + "\r\n";
}

const QString kClienteVuoto = QStringLiteral("[#]||||||||||||||||[#]");

// One lira in euro, as the firm's exchange table would say.
double Cambia(const QString &da, const QString &, double importo)
{
    return da == QLatin1String("LIT") ? importo / 1936.27 : importo;
}

QByteArray Leggi(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(manca)");
}

class OrdiniEvasiTest : public test::DataFolderTest {
protected:
    void SetUp() override
    {
        m_company = test::MakeCompany(CompanySchemaScripts());
        m_local = test::MakeLocal();
        db::EnsureDatabase(*m_local, LocalSchemaScripts());
        for (const char *sql : kDocumenti)
            m_company.varnetica->ExecSQL(QLatin1String(sql));
        m_opzioni.hostDivisa = QStringLiteral("EUR");
        m_opzioni.hostUpload = QDir(m_dataFolder.Path()).filePath(QStringLiteral("evasi.nvq"));
        m_opzioni.quando = kQuando;
        m_opzioni.cambia = Cambia;
    }

    test::Company m_company;
    std::unique_ptr<db::Database> m_local;
    outside::OpzioniOrdiniEvasi m_opzioni;
};

TEST_F(OrdiniEvasiTest, OrdersOfThePeriodWithTheirItemsSummedOverTheirDocuments)
{
    // The second document is in lire: 38727.4 lire are 20 euro, its VAT 4.40, its charge 2.
    EXPECT_EQ(outside::FileOrdiniEvasi(*m_company.varnetica, *m_local, QDate(2024, 3, 1), QDate(2024, 3, 31),
                                       m_opzioni),
              2);
    EXPECT_EQ(Leggi(m_opzioni.hostUpload),
              Riga(QStringLiteral("Nivora Exchange File#1.0#Ordini#Update#07/03/2024#09:30:15")) +
                  Riga(QStringLiteral("7||1|||||0|||||||1") + kClienteVuoto +
                       QStringLiteral("1||||3|||||Fattura nr. 7 del 05|1|||")) +
                  Riga(QStringLiteral("40000||1||||TRK1|1|||30|1.5|2||1") + kClienteVuoto +
                       QStringLiteral("1||||3|1.5||.5||Fattura nr. 5 del 04|1|||<#>"
                                      "2||||2.5|30.5||12.2||Fattura nr. 5 del 04|1|||<#>"
                                      "3||||1|20||20||Fattura nr. 6 del 05|1|||")));

    // With the shop's prices including VAT: totals with the tax, prices from the VAT-inclusive ones.
    m_opzioni.hostIva = true;
    outside::FileOrdiniEvasi(*m_company.varnetica, *m_local, QDate(2024, 3, 4), QDate(2024, 3, 4), m_opzioni);
    EXPECT_EQ(Leggi(m_opzioni.hostUpload),
              Riga(QStringLiteral("Nivora Exchange File#1.0#Ordini#Update#07/03/2024#09:30:15")) +
                  Riga(QStringLiteral("40000||1|||||0|||12.2|1.5|||1") + kClienteVuoto +
                       QStringLiteral("1||||3|1.83||.61||Fattura nr. 5 del 04|1|||<#>"
                                      "2||||2.5|37.21||14.88||Fattura nr. 5 del 04|1|||")));
}

TEST_F(OrdiniEvasiTest, AnEmptyPeriodLeavesTheHeaderAloneAndAFailureLeavesTheFileAsItWas)
{
    outside::FileOrdiniEvasi(*m_company.varnetica, *m_local, QDate(2023, 1, 1), QDate(2023, 1, 31),
                             m_opzioni);
    EXPECT_EQ(Leggi(m_opzioni.hostUpload),
              Riga(QStringLiteral("Nivora Exchange File#1.0#Ordini#Update#07/03/2024#09:30:15")));

    // A currency the firm does not know stops the export: the earlier file stays whole.
    m_opzioni.cambia = [](const QString &da, const QString &, double importo) -> double {
        if (da == QLatin1String("LIT")) throw std::runtime_error("divisa sconosciuta");
        return importo;
    };
    EXPECT_THROW(outside::FileOrdiniEvasi(*m_company.varnetica, *m_local, QDate(2024, 3, 1),
                                          QDate(2024, 3, 31), m_opzioni),
                 std::runtime_error);
    EXPECT_EQ(Leggi(m_opzioni.hostUpload),
              Riga(QStringLiteral("Nivora Exchange File#1.0#Ordini#Update#07/03/2024#09:30:15")));
}

// "Ordini Evasi" as a user runs it: the period typed into the parameter dialog and confirmed,
// the monitor counting, the message of success; a date that does not read gives the warning.
class OrdiniEvasiFormTest : public OrdiniEvasiTest {
protected:
    void SetUp() override
    {
        app::CurrentSession().Reset();
        OrdiniEvasiTest::SetUp();
        m_local.reset();
        m_dati = std::make_unique<TDati>();
        Dati = m_dati.get();
        test::ConnectDataModule(*m_dati);
        m_company.varnetica->ExecSQL(
            QStringLiteral("UPDATE PUNTATORI SET HOSTDIVISA = 'EUR', HOSTIVA = 'N', HOSTUPLOAD = ?"),
            {m_opzioni.hostUpload});
        // The exchange table holds euro per unit.
        m_company.varnetica->ExecSQL(
            QStringLiteral(
                "INSERT INTO DIVISE (DIV, DESCRIZIONE, CAMBIO, DECIMALI) VALUES ('LIT', 'Lire', ?, 0)"),
            {1 / 1936.27});
        m_dati->Puntatori->Refresh();
        m_dati->OpenPreferiti();
        TDati::OpenShared(m_dati->Divise);
    }
    void TearDown() override
    {
        test::CloseTopLevelWindows();
        m_dati.reset();
        Dati = nullptr;
        app::CurrentSession().Reset();
    }

    // Runs the command with "Solo periodo" chosen, these dates typed into its dialog, confirmed
    // with the mouse.
    void Esegui(const QString &dal, const QString &al)
    {
        QWidget finestra;
        ui::ModalDriver driver;
        driver.Expect<TFImposta>([&](TFImposta &d) {
            QTest::mouseClick(d.RadioButton2, Qt::LeftButton, {}, QPoint(6, d.RadioButton2->height() / 2));
            for (auto [campo, testo] : {std::pair{d.MaskEdit1, dal}, std::pair{d.MaskEdit2, al}}) {
                campo->setFocus();
                campo->selectAll();
                QTest::keyClicks(campo, testo);
            }
            QTest::mouseClick(d.Button1, Qt::LeftButton);
        });
        std::unique_ptr<TFImposta> dialogo = printing::MostraImpostazioni(&finestra, {});
        ASSERT_TRUE(dialogo != nullptr);
        outside::OrdiniEvasi(nullptr, *dialogo);
    }

    std::unique_ptr<TDati> m_dati;
};

TEST_F(OrdiniEvasiFormTest, ThePeriodTypedInTheDialogGivesTheFile)
{
    ui::DialogScript script;
    Esegui(QStringLiteral("01032024"), QStringLiteral("31032024"));
    EXPECT_EQ(script.Texts(),
              QStringList{QStringLiteral("Operazione di creazione file terminata correttamente.")});
    TToWeb *form = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *t = qobject_cast<TToWeb *>(w)) form = t;
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->Trovati->text(), QStringLiteral("3"));
    EXPECT_EQ(form->Inviati->text(), QStringLiteral("3"));
    const QList<QByteArray> righe = Leggi(m_opzioni.hostUpload).split('\n');
    ASSERT_EQ(righe.size(), 4);
    EXPECT_TRUE(righe.at(2).startsWith("40000\xA6\xA6"
                                       "1\xA6\xA6\xA6\xA6TRK1\xA6"
                                       "1\xA6\xA6\xA6"
                                       "30\xA6"
                                       "1.5\xA6"
                                       "2\xA6"))
        << righe.at(2).toStdString();
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());

    // A folder that does not exist: the warning, nothing written.
    m_company.varnetica->ExecSQL(QStringLiteral("UPDATE PUNTATORI SET HOSTUPLOAD = ?"),
                                 {QDir(m_dataFolder.Path()).filePath(QStringLiteral("manca/evasi.nvq"))});
    m_dati->Puntatori->Refresh();
    Esegui(QStringLiteral("01032024"), QStringLiteral("31032024"));
    EXPECT_EQ(script.Last().text, QStringLiteral("Errore durante la creazione del file per il Web."));
}

} // namespace
