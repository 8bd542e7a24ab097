// Packets that must not change the company: a table cut in transit, a value wider than its
// column; and an article without code rows received twice.

#include "datamodel/SchemaScripts.h"
#include "exchange/Cartelle.h"
#include "exchange/Invia.h"
#include "exchange/Scarica.h"
#include "platform/db/Database.h"
#include "platform/io/TabellaFileScrittura.h"
#include "support/DataFolder.h"
#include "support/TestDatabases.h"

#include <QDate>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <stdexcept>

namespace {

const QDate Oggi(2024, 3, 20);

QVariantList Riga(const char *tabella, const QHash<QString, QVariant> &valori)
{
    QVariantList v;
    for (const io::CampoTabella &c : exchange::Tracciato(QLatin1String(tabella)).campi)
        v << valori.value(c.nome);
    return v;
}

class PacchettiDifettosiTest : public test::DataFolderTest {
protected:
    void SetUp() override
    {
        m_company = test::MakeCompany(CompanySchemaScripts());
        Main().ExecSQL(QStringLiteral("INSERT INTO PUNTATORI (DIVISA) VALUES ('EUR')"));
    }
    db::Database &Main() { return *m_company.varnetica; }
    QString Cartella() const { return m_cartella.path() + QLatin1Char('/'); }
    int Conta(const char *tabella)
    {
        return Main()
            .SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(tabella)))
            .toInt();
    }
    void Scrivi(int numero, const QHash<QString, QList<QVariantList>> &tabelle)
    {
        for (const char *nome : {"TxArt", "TxAcq", "TxVen", "TxFor", "TxCli"})
            io::ScriviTabellaFile(exchange::FilePacchetto(Cartella(), QLatin1String(nome), numero),
                                  QLatin1String(nome), exchange::Tracciato(QLatin1String(nome)).campi,
                                  tabelle.value(QLatin1String(nome)));
    }
    // Five articles, each with an EAN and a PLU code and three sale prices.
    void CinqueArticoli(int numero)
    {
        QHash<QString, QList<QVariantList>> t;
        for (int i = 1; i <= 5; ++i) {
            t[QStringLiteral("TxArt")] << Riga("TxArt", {{"Cod_Art", i},
                                                         {"Id_Art", QStringLiteral("K%1").arg(i)},
                                                         {"Descriz", QStringLiteral("Articolo %1").arg(i)},
                                                         {"Iva", 22}});
            for (const char *tipo : {"EAN", "PLU"})
                t[QStringLiteral("TxAcq")]
                    << Riga("TxAcq", {{"Cod_Art", i},
                                      {"Id_For", QStringLiteral("%1%2").arg(tipo).arg(i)},
                                      {"TipoCodice", QLatin1String(tipo)}});
            for (int listino = 1; listino <= 3; ++listino)
                t[QStringLiteral("TxVen")]
                    << Riga("TxVen", {{"Cod_Art", i}, {"Listino", listino}, {"PrezzoIC", i + listino}});
        }
        Scrivi(numero, t);
    }

    test::Company m_company;
    QTemporaryDir m_cartella;
};

// A packet whose article, code or price table was cut anywhere inside its last page is refused
// whole, naming packet and table, and the articles received before keep their codes and prices.
TEST_F(PacchettiDifettosiTest, APacketWithATableCutInItsLastPageIsRefusedBeforeAnythingIsMerged)
{
    CinqueArticoli(8);
    exchange::RiceviPacchetto(Main(), *m_company.system, Cartella(), 8, {}, Oggi);
    ASSERT_EQ(Conta("ARTICOLI"), 5);
    ASSERT_EQ(Conta("LISTFOR"), 10);
    ASSERT_EQ(Conta("LISTCLI"), 15);
    int prove = 0;
    for (const char *tabella : {"TxArt", "TxAcq", "TxVen"}) {
        CinqueArticoli(8);
        const QString file = exchange::FilePacchetto(Cartella(), QLatin1String(tabella), 8);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray intero = f.readAll();
        f.close();
        const int ultima = int(intero.size()) - 4096;
        ASSERT_GT(ultima, 0);
        for (int taglio = ultima + 256; taglio < intero.size(); taglio += 256) {
            CinqueArticoli(8);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(intero.left(taglio));
            f.close();
            try {
                exchange::RiceviPacchetto(Main(), *m_company.system, Cartella(), 8, {}, Oggi);
                ADD_FAILURE() << tabella << " cut at " << taglio << " was merged";
            } catch (const std::runtime_error &e) {
                EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(
                    QStringLiteral("Aggiornamento nr. 8, tabella %1: ").arg(QLatin1String(tabella))))
                    << e.what();
            }
            EXPECT_EQ(Conta("ARTICOLI"), 5) << tabella << " " << taglio;
            EXPECT_EQ(Conta("LISTFOR"), 10) << tabella << " " << taglio;
            EXPECT_EQ(Conta("LISTCLI"), 15) << tabella << " " << taglio;
            EXPECT_EQ(exchange::PacchettiInAttesa(Cartella()), QList<int>{8}) << "the packet waits";
            ++prove;
        }
    }
    EXPECT_EQ(prove, 45);
}

// An article that arrives without code rows (an EAN-only article sent without its EAN) is found
// again by its own code: the packet received twice leaves one article with its prices.
TEST_F(PacchettiDifettosiTest, AnArticleWithoutCodeRowsReceivedTwiceStaysOneArticle)
{
    const QHash<QString, QList<QVariantList>> pacchetto{
        {QStringLiteral("TxArt"),
         {Riga("TxArt", {{"Cod_Art", 7}, {"Id_Art", QStringLiteral("SOLOEAN")}, {"Descriz", "Latte"}})}},
        {QStringLiteral("TxVen"), {Riga("TxVen", {{"Cod_Art", 7}, {"Listino", 1}, {"PrezzoIC", 1.2}})}}};
    for (int volta = 0; volta < 2; ++volta) {
        Scrivi(3, pacchetto);
        exchange::RiceviPacchetto(Main(), *m_company.system, Cartella(), 3, {}, Oggi);
        EXPECT_EQ(Conta("ARTICOLI"), 1) << volta;
        EXPECT_EQ(Conta("LISTCLI"), 1) << volta;
    }
}

// A text wider than its column refuses its row naming packet, table, row and field, and its
// table (the customers, one transaction) keeps nothing of the packet.
TEST_F(PacchettiDifettosiTest, AValueTooWideForItsColumnNamesPacketTableRowAndField)
{
    Scrivi(9, {{QStringLiteral("TxCli"),
                {Riga("TxCli", {{"Id_Cli", "C1"}, {"Nominativo", "Buono"}, {"Cap", "20100"}}),
                 Riga("TxCli", {{"Id_Cli", "C2"}, {"Nominativo", "Largo"}, {"Cap", "201000"}})}}});
    try {
        exchange::RiceviPacchetto(Main(), *m_company.system, Cartella(), 9, {}, Oggi);
        FAIL() << "merged";
    } catch (const std::runtime_error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("Aggiornamento nr. 9, tabella TxCli, riga 2: campo Cap: il valore '201000' "
                                 "è troppo lungo (al massimo 5 caratteri)"));
    }
    EXPECT_EQ(Conta("CLIENTI"), 0);
    EXPECT_EQ(exchange::PacchettiInAttesa(Cartella()), QList<int>{9});
}

} // namespace
