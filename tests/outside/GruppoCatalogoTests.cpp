// The catalogue import's "Gruppo" track: a head office's article table into the article master
// under the supplier its rows name, then its EAN codes through the Ean track.

#include "ImportaFixture.h"

#include "app/Aperture.h"
#include "exchange/Gruppo.h"
#include "exchange/TabelleGruppo.h"
#include "outside/Importa.h"
#include "outside/Outside.h"
#include "platform/db/Database.h"
#include "platform/io/TabellaFileScrittura.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "support/ActiveWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using RigaGruppo = QHash<QString, QVariant>;

class GruppoCatalogoTest : public test::ImportaTest {
protected:
    void SetUp() override
    {
        ImportaTest::SetUp();
        outside::RegisterOutsideForms();
        Setting(QStringLiteral("ARTICOLI"), 100);
        Exec(QStringLiteral("INSERT INTO REPARTI (COD_REP, ID_REP, DES_REP) VALUES (9, '999', 'Varie')"));
        // The fixture's departments were written with their keys; new ones follow them.
        Exec(QStringLiteral("ALTER TABLE REPARTI ALTER COLUMN COD_REP RESTART WITH 50"));
    }
    void TearDown() override
    {
        app::Aperture::ImportaCatalogo = {};
        ImportaTest::TearDown();
    }
    QString Tabella(const QList<RigaGruppo> &righe, const QString &nome = QStringLiteral("Art10001.db"))
    {
        QList<QVariantList> valori;
        for (const RigaGruppo &r : righe) {
            QVariantList v;
            for (const io::CampoTabella &c : exchange::TracciatoArticoliGruppo())
                v << r.value(c.nome);
            valori << v;
        }
        const QString percorso = m_files.filePath(nome);
        io::ScriviTabellaFile(percorso, QStringLiteral("DocArt"), exchange::TracciatoArticoliGruppo(),
                              valori);
        return percorso;
    }
    QStringList Righe(const QString &sql)
    {
        QStringList righe;
        QSqlQuery q = m_observer.varnetica->Run(sql);
        while (q.next()) {
            QStringList campi;
            for (int i = 0; i < q.record().count(); ++i)
                campi << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString().trimmed());
            righe << campi.join(QLatin1Char('|'));
        }
        return righe;
    }
    // The rows every case shares: the head office's promotion rows first, a known code, an
    // article known by its visible code only, a new one without department.
    QList<RigaGruppo> Righe4()
    {
        return {{{"Codice", "Calendario"},
                 {"Promozione", "Estate"},
                 {"Inizio", "01/06/2024"},
                 {"Fine", "31/08/2024"}},
                {{"Codice", "P1"},
                 {"Fornitore", "F001"},
                 {"Descrizion", ""},
                 {"Acquisto", "11,00"},
                 {"Vendita", "20,00"},
                 {"Validita", "01/03/2024"},
                 {"File", "Art10001"}},
                {{"Codice", "A2"}, {"Fornitore", "F001"}, {"Acquisto", "0,00"}, {"Descrizion", "Secondo"}},
                {{"Codice", "N1"},
                 {"Fornitore", "F001"},
                 {"Iva", "10"},
                 {"Descrizion", "Nuovo"},
                 {"Acquisto", "3,00"},
                 {"Vendita", "5,50"},
                 {"Validita", "01/03/2024"}}};
    }
};

// Chosen in the window, the track reads past the promotion rows, updates the known code, links
// the article known by its visible code, creates the new one in a department "999.10" named
// after "999", and then the EAN codes beside the table arrive through the Ean track.
TEST_F(GruppoCatalogoTest, TheGroupItemRunsTheTrackAndItsEanSibling)
{
    const QString percorso = Tabella(Righe4());
    io::ScriviTabellaFile(m_files.filePath(QStringLiteral("Ean10001.db")), QStringLiteral("DocEan"),
                          exchange::TracciatoEanGruppo(),
                          {{QStringLiteral("N1"), QStringLiteral("F001"), QStringLiteral("8000000000026"),
                            QStringLiteral("N"), QStringLiteral("S")}});
    ui::ModalDriver driver;
    driver.Expect<TFImporta>([&](TFImporta &form) {
        form.PageControl1->setCurrentWidget(form.PaginaImpostazioni);
        ASSERT_TRUE(test::Activated(&form));
        form.ComboBox1->setFocus();
        QTest::keyClick(form.ComboBox1, Qt::Key_Home);
        QTest::keyClick(form.ComboBox1, Qt::Key_Down);
        ASSERT_EQ(form.ComboBox1->currentText(), QStringLiteral("Gruppo"));
        EXPECT_TRUE(form.Edit2->isVisible());
        form.Edit2->setFocus();
        QTest::keyClick(form.Edit2, Qt::Key_A, Qt::ControlModifier);
        // The company holds no sale rows yet: list 1, or the next one, 2, which the track opens.
        QTest::keyClicks(form.Edit2, QStringLiteral("2"));
        {
            ui::DialogScript script;
            QTest::keyClick(form.Edit2, Qt::Key_Tab);
            EXPECT_EQ(script.Texts(), QStringList());
        }
        {
            ui::DialogScript script;
            script.Type(percorso);
            QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
        }
        ui::DialogScript script;
        QTest::mouseClick(form.Button3, Qt::LeftButton);
        EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(form.Label20->text(), QStringLiteral("Aggiornamento completato."));
        EXPECT_EQ(form.Label5->text(), QStringLiteral("Bianchi Forniture"));
        form.reject();
    });
    app::Aperture::ImportaCatalogo(nullptr);
    EXPECT_TRUE(driver.Errors().isEmpty());

    EXPECT_EQ(Righe(QStringLiteral(
                  "SELECT A.COD_ART, A.ID_ART, A.DESCRIZ, R.ID_REP, R.DES_REP FROM ARTICOLI A LEFT "
                  "JOIN REPARTI R ON R.COD_REP = A.COD_REP ORDER BY A.COD_ART")),
              (QStringList{"1|A1|Vecchio 1|FER|Ferramenta", "2|A2|Secondo|FER|Ferramenta",
                           "101|N1|Nuovo|999.10|Varie"}));
    EXPECT_EQ(Righe(QStringLiteral(
                  "SELECT COD_ALT, COD_ART, ID_FOR, TIPOCODICE, PREZZOIE FROM LISTFOR WHERE COD_ALT "
                  "NOT IN (20, 30) ORDER BY COD_ALT")),
              (QStringList{"10|1|P1|<Standard>|11", "1001|2|A2|Gruppo|0", "1002|101|N1|Gruppo|3",
                           "1003|101|8000000000026|EAN|0"}))
        << "a zero purchase price is no price";
    EXPECT_EQ(
        Righe(QStringLiteral("SELECT COD_ART, LISTINO, COD_PER, PREZZOIC FROM LISTCLI ORDER BY COD_ART")),
        (QStringList{"1|2|0|20", "101|2|0|5.5"}));
    EXPECT_EQ(Catalogo(QStringLiteral(
                           "SELECT COUNT(*) FROM VARIAZIONI WHERE IDVENDOR = 'F001' AND CODICE IN ('P1', "
                           "'N1')"))
                  .toInt(),
              2);
    EXPECT_EQ(Committed(QStringLiteral("SELECT IMPORTADEFAULT FROM PUNTATORI")).toString(),
              QStringLiteral("Gruppo"));
    EXPECT_FALSE(Dati->Database2->InTransaction());
}

// A second supplier stops the table with its warning and keeps the rows before; an unknown
// supplier stops it before anything.
TEST_F(GruppoCatalogoTest, AnotherSupplierStopsAndAnUnknownOneRefuses)
{
    exchange::ConnessioniGruppo c{Dati->Database2, Dati->Database1, Dati->Database4, Dati->Database3};
    exchange::OpzioniCatalogoGruppo o;
    o.divisa = QStringLiteral("EUR");
    QList<RigaGruppo> righe = Righe4();
    righe.insert(2, {{"Codice", "X9"}, {"Fornitore", "F002"}, {"Iva", "22"}});
    o.percorso = Tabella(righe);
    exchange::StatoCatalogoGruppo ultimo;
    {
        ui::DialogScript script;
        EXPECT_TRUE(
            exchange::FormatoDorvalte(c, o, [&](const exchange::StatoCatalogoGruppo &s) { ultimo = s; }));
        EXPECT_EQ(script.Texts(),
                  QStringList{"Fornitore prodotto diverso da quello attualmente in aggiornamento. Operazione "
                              "interrotta."});
    }
    EXPECT_EQ(ultimo.referenze, 1);
    EXPECT_DOUBLE_EQ(ultimo.variazione, 10);
    EXPECT_EQ(Righe(QStringLiteral("SELECT PREZZOIE FROM LISTFOR WHERE COD_ALT = 10")), QStringList{"11"});
    EXPECT_TRUE(Righe(QStringLiteral("SELECT 1 FROM ARTICOLI WHERE ID_ART IN ('X9', 'N1')")).isEmpty());

    righe = Righe4();
    for (RigaGruppo &r : righe)
        if (r.value(QStringLiteral("Codice")) != QLatin1String("Calendario"))
            r.insert(QStringLiteral("Fornitore"), "F404");
    o.percorso = Tabella(righe, QStringLiteral("Art10002.db"));
    ui::DialogScript script;
    EXPECT_FALSE(exchange::FormatoDorvalte(c, o));
    EXPECT_EQ(script.Texts(), QStringList{"Fornitore F404 non presente in archivio. Operazione interrotta."});
    EXPECT_FALSE(Dati->Database2->InTransaction());
}

// A code longer than the column it keys (an article, a department, a unit, a packaging) is never
// cut into another code, and a price of letters or beyond an amount is no price: the table is
// refused naming field, row and file, and nothing of it is applied.
TEST_F(GruppoCatalogoTest, ACodeOrPriceThatDoesNotFitRefusesTheTableNamingFieldRowAndFile)
{
    exchange::ConnessioniGruppo c{Dati->Database2, Dati->Database1, Dati->Database4, Dati->Database3};
    exchange::OpzioniCatalogoGruppo o;
    o.divisa = QStringLiteral("EUR");
    const QString venti = QStringLiteral("ABCDEFGHIJKLMNOPQRST");
    const RigaGruppo nuovo{{"Fornitore", "F001"}, {"Iva", "10"}, {"Descrizion", "Primo articolo"}};
    const struct {
        const char *campo;
        RigaGruppo riga;
    } casi[] = {
        {"Codice", {{QStringLiteral("Codice"), QVariant(venti + QStringLiteral("-2"))}}},
        {"Reparto", {{"Codice", "N2"}, {"Reparto", "REPARTO-9"}}},
        {"Iva", {{"Codice", "N2"}, {"Iva", "10.00"}}},
        {"Misura", {{"Codice", "N2"}, {"Misura", "PEZZIGRANDI"}}},
        {"Imballo", {{"Codice", "P1"}, {"Imballo", "CAR"}}},
        {"Acquisto", {{"Codice", "P1"}, {"Acquisto", "abc"}}},
        {"Vendita", {{"Codice", "N2"}, {"Vendita", "1e308"}}},
        // A VAT rate or a format that is no whole number was taken as 0 (a department "999.22,0"
        // without VAT), a blank code made an article of no code, and a price at the bound got a
        // VAT-included price past it.
        {"Iva", {{"Codice", "N2"}, {"Iva", "22,0"}}},
        {"Iva", {{"Codice", "N2"}, {"Iva", "abc"}}},
        {"Formato", {{"Codice", "N2"}, {"Formato", "abc"}}},
        {"Formato", {{"Codice", "N2"}, {"Formato", "99999999999"}}},
        {"Codice", {{"Codice", "   "}}},
        {"Acquisto", {{"Codice", "N2"}, {"Acquisto", "922337203685477"}}},
    };
    const QStringList articoli = Righe(QStringLiteral("SELECT ID_ART, DESCRIZ, COD_MIS FROM ARTICOLI"));
    const QStringList codici = Righe(QStringLiteral("SELECT ID_FOR, PREZZOIE FROM LISTFOR ORDER BY COD_ALT"));
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.campo);
        RigaGruppo riga = nuovo;
        riga.insert(caso.riga);
        QList<RigaGruppo> righe = Righe4();
        righe.insert(2, riga);
        o.percorso = Tabella(righe);
        ui::DialogScript script;
        try {
            exchange::FormatoDorvalte(c, o);
            ADD_FAILURE() << "applied";
        } catch (const std::exception &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()),
                      QStringLiteral("Valore non valido nel campo %1, riga 3, del file %2.")
                          .arg(QLatin1String(caso.campo), o.percorso));
        }
        EXPECT_EQ(Righe(QStringLiteral("SELECT ID_ART, DESCRIZ, COD_MIS FROM ARTICOLI")), articoli);
        EXPECT_EQ(Righe(QStringLiteral("SELECT ID_FOR, PREZZOIE FROM LISTFOR ORDER BY COD_ALT")), codici);
        EXPECT_FALSE(Dati->Database2->InTransaction());
    }

    // At their columns' widths the codes are taken whole.
    RigaGruppo primo = nuovo;
    primo.insert(
        {{QStringLiteral("Codice"), venti}, {QStringLiteral("Reparto"), QStringLiteral("REPARTO8")}});
    o.percorso = Tabella({primo});
    ui::DialogScript script;
    EXPECT_TRUE(exchange::FormatoDorvalte(c, o));
    EXPECT_EQ(Righe(QStringLiteral("SELECT A.ID_ART, R.ID_REP FROM ARTICOLI A JOIN REPARTI R ON R.COD_REP = "
                                   "A.COD_REP WHERE A.ID_ART = '%1'")
                        .arg(venti)),
              QStringList{venti + QStringLiteral("|REPARTO8")});
}

} // namespace
