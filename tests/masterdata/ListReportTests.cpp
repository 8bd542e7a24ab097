// The printed lists of the code tables (report codes 1 to 10 and 160), opened by the print
// manager, against expected page texts; and the print button of an editor.

#include "CodeTableFixture.h"

#include "masterdata/CodMag.h"
#include "masterdata/Depositi.h"
#include "masterdata/Imballi.h"
#include "masterdata/Iva.h"
#include "masterdata/Mastri.h"
#include "masterdata/Misure.h"
#include "masterdata/Pagamenti.h"
#include "masterdata/Posizioni.h"
#include "masterdata/Raee.h"
#include "masterdata/RepCodici.h"
#include "masterdata/Reparti.h"
#include "masterdata/Sottoconti.h"
#include "platform/db/Dataset.h"
#include "platform/report/Engine.h"
#include "platform/report/Prepared.h"
#include "platform/report/Preview.h"
#include "platform/report/Report.h"
#include "platform/ui/Modal.h"
#include "printing/RDialog.h"
#include "printing/ReportRegistry.h"

#include <QLabel>
#include <QPushButton>

#include <QFile>

namespace {

using test::CodeTableTest;

// Every page's text under a "--- pagina N ---" line.
QString DocumentText(const rep::PreparedReport &report)
{
    QString text;
    for (int i = 0; i < report.PageCount(); ++i)
        text += QStringLiteral("--- pagina %1 ---\n").arg(i + 1) + rep::PageText(report.pages[size_t(i)]);
    return text;
}

// Compares with data/<name>.txt; V2K_UPDATE_EXPECTED=1 writes the file instead (review it).
void ExpectText(const rep::PreparedReport &report, const QString &name)
{
    const QString path = QStringLiteral(V2K_TEST_DATA_DIR "/") + name + QStringLiteral(".txt");
    const QString actual = DocumentText(report);
    if (qEnvironmentVariableIntValue("V2K_UPDATE_EXPECTED") == 1) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(actual.toUtf8());
        return;
    }
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << qPrintable(path);
    EXPECT_EQ(actual.toStdString(), QString::fromUtf8(in.readAll()).toStdString()) << qPrintable(name);
}

class ListReportTest : public CodeTableTest {
protected:
    void SetUp() override
    {
        CodeTableTest::SetUp();
        Setting(QStringLiteral("USER_LOGO"), QStringLiteral("Ferramenta Rossi S.n.c."));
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
        for (db::Dataset *shared :
             {static_cast<db::Dataset *>(Dati->Mastri), static_cast<db::Dataset *>(Dati->Sottoconti),
              static_cast<db::Dataset *>(Dati->Iva)})
            shared->Refresh();
    }
};

TEST_F(ListReportTest, EachListPrintsItsTableWithHeadingAndPageTexts)
{
    // The lists read the tables of their open editors.
    new TFPagamenti(nullptr);
    new TFIva(nullptr);
    new TFMisure(nullptr);
    new TFImballi(nullptr);
    new TFPosizioni(nullptr);
    new TFDepositi(nullptr);
    new TFCodMag(nullptr);
    new TFMastri(nullptr);
    new TFSottoconti(nullptr);
    new TFRaee(nullptr);
    FMisure->Misure->Last(); // the editor's record stays where it was
    const QString lastUnit = FMisure->Misure->FieldByName(QStringLiteral("ID_MIS")).AsString();

    for (int code : masterdata::CodiciElenchi()) {
        SCOPED_TRACE(code);
        TQRDialog manager(nullptr);
        manager.TestoTestata = QStringLiteral("Intestazione di prova");
        manager.TestoCoda = QStringLiteral("Piede di prova");
        const printing::ReportJob job = printing::OpenReport(code, manager);
        ASSERT_NE(job.report, nullptr);
        ExpectText(rep::Prepare(*job.report), QStringLiteral("report_%1").arg(code));
    }
    EXPECT_EQ(FMisure->Misure->FieldByName(QStringLiteral("ID_MIS")).AsString(), lastUnit);
}

TEST_F(ListReportTest, PrintButtonPreviewsTheListAndLedgerGroupsThenBrowseInCodeOrder)
{
    auto *form = new TFMastri(nullptr);
    ShowActive(form);
    auto firstGroup = [form] { return form->Mastri->FieldByName(QStringLiteral("COD_MAS")).AsInteger(); };
    form->Mastri->First();
    EXPECT_EQ(firstGroup(), 1);
    form->Mastri->Next();
    EXPECT_EQ(firstGroup(), 3); // by type: the two "Economico" groups first

    ui::ModalDriver driver;
    driver.Expect<TQRDialog>([form](TQRDialog &manager) {
        EXPECT_TRUE(form->isMinimized());
        EXPECT_EQ(manager.CodiceReport, 9);
        EXPECT_EQ(manager.Label1->text(), QStringLiteral("Elenco Mastri"));
        manager.BitBtn2->click(); // "Ante&prima"
    });
    driver.Expect<rep::Preview>([](rep::Preview &preview) { EXPECT_EQ(preview.PageCount(), 1); });
    Key(Qt::Key_F2, Qt::ShiftModifier); // "Stampa"
    EXPECT_EQ(driver.ShownForms(),
              (QStringList{QStringLiteral("TQRDialog"), QStringLiteral("rep::Preview")}));
    EXPECT_FALSE(form->isMinimized());
    form->Mastri->First();
    form->Mastri->Next();
    EXPECT_EQ(firstGroup(), 2);

    // A list needs its editor's table.
    FMastri = nullptr;
    TQRDialog manager(nullptr);
    EXPECT_THROW(printing::OpenReport(9, manager), db::Error);
}

} // namespace
