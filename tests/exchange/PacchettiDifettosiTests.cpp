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
#include "support/ValoriLimite.h"

#include <QDate>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <vector>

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

    // Writes a value into a packet file as a sender that ignores the column's kind would.
    static void Altera(const QString &file, const char *tabella, const char *campo, const QVariant &valore,
                       int riga)
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("guasto"));
            db.setDatabaseName(file);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.prepare(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = %3")
                                      .arg(QLatin1String(tabella), QLatin1String(campo))
                                      .arg(riga)));
            q.addBindValue(valore);
            ASSERT_TRUE(q.exec());
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("guasto"));
    }

    // Rebuilds a packet table with columns of no declared kind, as a sender writing its own file
    // may: the engine then keeps a text as text, where a typed column would have converted it.
    static void SenzaTipi(const QString &file, const char *tabella)
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("guasto"));
            db.setDatabaseName(file);
            ASSERT_TRUE(db.open());
            QStringList colonne;
            for (const io::CampoTabella &c : exchange::Tracciato(QLatin1String(tabella)).campi)
                colonne << QLatin1Char('"') + c.nome + QLatin1Char('"');
            QSqlQuery q(db);
            for (const QString &sql :
                 {QStringLiteral("ALTER TABLE %1 RENAME TO Vecchia").arg(QLatin1String(tabella)),
                  QStringLiteral("CREATE TABLE %1 (%2)").arg(QLatin1String(tabella), colonne.join(u',')),
                  QStringLiteral("INSERT INTO %1 SELECT * FROM Vecchia").arg(QLatin1String(tabella)),
                  QStringLiteral("DROP TABLE Vecchia")})
                ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("guasto"));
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
        // From the page boundary on: a file cut there still holds whole pages.
        for (int taglio = ultima; taglio < intero.size(); taglio += 256) {
            CinqueArticoli(8);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(intero.left(taglio));
            f.close();
            try {
                exchange::RiceviPacchetto(Main(), *m_company.system, Cartella(), 8, {}, Oggi);
                ADD_FAILURE() << tabella << " cut at " << taglio << " was merged";
            } catch (const std::runtime_error &e) {
                const QString messaggio = QString::fromUtf8(e.what());
                EXPECT_TRUE(messaggio.startsWith(
                    QStringLiteral("Aggiornamento nr. 8, tabella %1: ").arg(QLatin1String(tabella))))
                    << e.what();
                // The file engine's own words go to the log, not to the user.
                for (const char *inglese : {"database", "disk", "malformed", "Unable", "not a"})
                    EXPECT_FALSE(messaggio.contains(QLatin1String(inglese))) << e.what();
            }
            EXPECT_EQ(Conta("ARTICOLI"), 5) << tabella << " " << taglio;
            EXPECT_EQ(Conta("LISTFOR"), 10) << tabella << " " << taglio;
            EXPECT_EQ(Conta("LISTCLI"), 15) << tabella << " " << taglio;
            EXPECT_EQ(exchange::PacchettiInAttesa(Cartella()), QList<int>{8}) << "the packet waits";
            ++prove;
        }
    }
    EXPECT_EQ(prove, 48);
}

// A number field holding text, not-a-number, infinity, a fraction where a whole number goes or a
// value beyond its column (SMALLINT and INTEGER bounds, and for the others what an amount holds)
// refuses the packet naming table, field, row and file: the packet waits and nothing is merged.
TEST_F(PacchettiDifettosiTest, AValueThatIsNoNumberOrBeyondItsColumnRefusesThePacket)
{
    for (const auto &[tabella, campo, valore] :
         {std::tuple{"TxVen", "PrezzoIC", QVariant(QStringLiteral("nan"))},
          std::tuple{"TxAcq", "PrezzoIE", QVariant(QStringLiteral("-inf"))},
          std::tuple{"TxArt", "Confezione", QVariant(std::numeric_limits<double>::infinity())},
          std::tuple{"TxVen", "PrezzoIC", QVariant(QStringLiteral("abc"))},
          std::tuple{"TxVen", "Listino", QVariant(QStringLiteral("abc"))},
          std::tuple{"TxArt", "Iva", QVariant(QStringLiteral("22%"))},
          std::tuple{"TxVen", "PrezzoIC", QVariant(1e308)},
          std::tuple{"TxAcq", "PrezzoIE", QVariant(4611686018427387904.0)},
          std::tuple{"TxAcq", "Sconto1", QVariant(-922337203685478.0)},
          std::tuple{"TxVen", "Listino", QVariant(32768)}, std::tuple{"TxVen", "Tabella", QVariant(-32769)},
          std::tuple{"TxVen", "Listino", QVariant(2.5)},
          std::tuple{"TxAcq", "Cod_Alt", QVariant(qlonglong(2147483648))},
          std::tuple{"TxArt", "Cod_Art", QVariant(QStringLiteral("1e10"))}}) {
        SCOPED_TRACE(std::string(tabella) + "." + campo + " = " + valore.toString().toStdString());
        CinqueArticoli(9);
        const QString file = exchange::FilePacchetto(Cartella(), QLatin1String(tabella), 9);
        Altera(file, tabella, campo, valore, 2);
        try {
            exchange::RiceviPacchetto(Main(), *m_company.system, Cartella(), 9, {}, Oggi);
            ADD_FAILURE() << "merged";
        } catch (const std::runtime_error &e) {
            EXPECT_EQ(
                QString::fromUtf8(e.what()),
                QStringLiteral("Aggiornamento nr. 9, tabella %1: Valore non valido nel campo %2, riga 2, "
                               "del file %3.")
                    .arg(QLatin1String(tabella), QLatin1String(campo), file));
        }
        EXPECT_EQ(Conta("ARTICOLI"), 0);
        EXPECT_EQ(Conta("LISTCLI"), 0);
        EXPECT_EQ(exchange::PacchettiInAttesa(Cartella()), QList<int>{9});
    }
}

// The bounds themselves are values, and so are a negative zero, a blank number and a whole number
// written as text: they are merged as they stand.
TEST_F(PacchettiDifettosiTest, ANumberAtItsColumnsBoundIsMerged)
{
    Scrivi(4, {{QStringLiteral("TxArt"),
                {Riga("TxArt", {{"Cod_Art", 2147483647},
                                {"Id_Art", QStringLiteral("LIMITE")},
                                {"Descriz", QStringLiteral("Limite")},
                                {"Iva", QStringLiteral("22")}})}},
               {QStringLiteral("TxVen"),
                {Riga("TxVen", {{"Cod_Art", 2147483647},
                                {"Listino", 32767},
                                {"PrezzoIC", 922337203685477.0},
                                {"PrezzoIE", -0.0},
                                {"Tabella", -32768}})}}});
    const QString vendite = exchange::FilePacchetto(Cartella(), QStringLiteral("TxVen"), 4);
    Altera(vendite, "TxVen", "Sconto1", QStringLiteral(" "), 1);
    Altera(vendite, "TxVen", "NxM", QStringLiteral("3"), 1);
    exchange::RiceviPacchetto(Main(), *m_company.system, Cartella(), 4, {}, Oggi);
    QSqlQuery q = Main().Run(QStringLiteral("SELECT LISTINO, PREZZOIC, PREZZOIE, TABELLA, NXM FROM LISTCLI"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 32767);
    EXPECT_EQ(q.value(1).toDouble(), 922337203685477.0);
    EXPECT_EQ(q.value(2).toDouble(), 0.0);
    EXPECT_EQ(q.value(3).toInt(), -32768);
    EXPECT_EQ(q.value(4).toDouble(), 3.0);
    EXPECT_FALSE(q.next());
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

// A text wider than its column refuses its row naming packet, table, row and field (of the row
// that hangs on it too), and what that row's transaction wrote is rolled back.
TEST_F(PacchettiDifettosiTest, AValueTooWideForItsColumnNamesPacketTableRowAndField)
{
    const struct {
        QHash<QString, QList<QVariantList>> tabelle;
        bool movimenti;
        QString messaggio;
        const char *vuota;
    } casi[] = {
        {{{QStringLiteral("TxCli"),
           {Riga("TxCli", {{"Id_Cli", "C1"}, {"Nominativo", "Buono"}, {"Cap", "20100"}}),
            Riga("TxCli", {{"Id_Cli", "C2"}, {"Nominativo", "Largo"}, {"Cap", "201000"}})}}},
         false,
         QStringLiteral("Aggiornamento nr. 9, tabella TxCli, riga 2: campo Cap: il valore '201000' è troppo "
                        "lungo (al massimo 5 caratteri)"),
         "CLIENTI"},
        {{{QStringLiteral("TxArt"), {Riga("TxArt", {{"Cod_Art", 1}, {"Id_Art", "A1"}, {"Descriz", "Vite"}})}},
          {QStringLiteral("TxAcq"),
           {Riga("TxAcq", {{"Cod_Art", 1}, {"Id_For", "8001"}, {"TipoCodice", "EAN"}}),
            Riga("TxAcq",
                 {{"Cod_Art", 1}, {"Id_For", QString(21, QLatin1Char('9'))}, {"TipoCodice", "EAN"}})}}},
         false,
         QStringLiteral("Aggiornamento nr. 9, tabella TxArt, riga 1: tabella TxAcq, riga 2: campo Id_For: il "
                        "valore '999999999999999999999' è troppo lungo (al massimo 20 caratteri)"),
         "ARTICOLI"},
        {{{QStringLiteral("TxReg"),
           {Riga("TxReg", {{"Protocollo", 1}, {"DataReg", "2024-03-01"}, {"IdTx", "07-1"}})}},
          {QStringLiteral("TxPri"), {Riga("TxPri", {{"Serieprima", 11}, {"Protocollo", 1}, {"Segno", "D"}})}},
          {QStringLiteral("TxMag"),
           {Riga("TxMag", {{"Serieprima", 11}, {"Id_For", ">.<"}, {"RigoLibero", "Breve"}}),
            Riga("TxMag",
                 {{"Serieprima", 11}, {"Id_For", ">.<"}, {"RigoLibero", QString(41, QLatin1Char('x'))}})}}},
         true,
         QStringLiteral(
             "Aggiornamento nr. 9, tabella TxReg, riga 1: tabella TxMag, riga 2: campo RigoLibero: il "
             "valore '%1' è troppo lungo (al massimo 40 caratteri)")
             .arg(QString(41, QLatin1Char('x'))),
         "MAGAZZINO"},
        // The codes an article and its code tables are looked up by.
        {{{QStringLiteral("TxArt"), {Riga("TxArt", {{"Cod_Art", 1}, {"Id_Art", QString(21, u'A')}})}}},
         false,
         QStringLiteral("Aggiornamento nr. 9, tabella TxArt, riga 1: campo Id_Art: il valore '%1' è troppo "
                        "lungo (al massimo 20 caratteri)")
             .arg(QString(21, u'A')),
         "ARTICOLI"},
        {{{QStringLiteral("TxArt"), {Riga("TxArt", {{"Cod_Art", 1}, {"Id_Art", "A1"}, {"Cod_Mis", "PZZ"}})}}},
         false,
         QStringLiteral("Aggiornamento nr. 9, tabella TxArt, riga 1: campo Cod_Mis: il valore 'PZZ' è troppo "
                        "lungo (al massimo 2 caratteri)"),
         "ARTICOLI"},
        {{{QStringLiteral("TxArt"), {Riga("TxArt", {{"Cod_Art", 1}, {"Id_Art", "A1"}, {"Cod_Imb", "SCA"}})}}},
         false,
         QStringLiteral("Aggiornamento nr. 9, tabella TxArt, riga 1: campo Cod_Imb: il valore 'SCA' è troppo "
                        "lungo (al massimo 2 caratteri)"),
         "ARTICOLI"},
        {{{QStringLiteral("TxArt"),
           {Riga("TxArt", {{"Cod_Art", 1}, {"Id_Art", "A1"}, {"Cod_Rep", "FERRAMENTA"}})}}},
         false,
         QStringLiteral("Aggiornamento nr. 9, tabella TxArt, riga 1: campo Cod_Rep: il valore 'FERRAMENTA' è "
                        "troppo lungo (al massimo 8 caratteri)"),
         "ARTICOLI"},
        {{{QStringLiteral("TxArt"), {Riga("TxArt", {{"Cod_Art", 1}, {"Id_Art", "A1"}})}},
          {QStringLiteral("TxVen"),
           {Riga("TxVen", {{"Cod_Art", 1}, {"Listino", 1}, {"Promozione", QString(31, u'P')}})}}},
         false,
         QStringLiteral(
             "Aggiornamento nr. 9, tabella TxArt, riga 1: tabella TxVen, riga 1: campo Promozione: il "
             "valore '%1' è troppo lungo (al massimo 30 caratteri)")
             .arg(QString(31, u'P')),
         "ARTICOLI"},
    };
    for (const auto &caso : casi) {
        Scrivi(9, caso.tabelle);
        if (caso.movimenti)
            for (const char *nome : {"TxReg", "TxPri", "TxSca", "TxPro", "TxMag", "TxFat", "TxDel", "TxChi"})
                io::ScriviTabellaFile(exchange::FilePacchetto(Cartella(), QLatin1String(nome), 9),
                                      QLatin1String(nome), exchange::Tracciato(QLatin1String(nome)).campi,
                                      caso.tabelle.value(QLatin1String(nome)));
        try {
            exchange::RiceviPacchetto(Main(), *m_company.system, Cartella(), 9, {}, Oggi);
            ADD_FAILURE() << "merged: " << caso.vuota;
        } catch (const std::runtime_error &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), caso.messaggio);
        }
        EXPECT_EQ(Conta(caso.vuota), 0) << caso.vuota;
        EXPECT_EQ(exchange::PacchettiInAttesa(Cartella()), QList<int>{9});
    }
}

// The shared table of edge values, written as text where a whole number (an article's key, a
// price list, a VAT rate) or an amount goes: each is merged as the value it reads as, with a
// point as the decimal separator, or the packet is refused naming field, row and file before
// anything is merged. "3.0", "3e0" or a no-break space once read as a number by the check and as
// 0 by the merge: article K3 lost its price lists, a price went to list 0, a VAT code of 0 % was
// made.
TEST_F(PacchettiDifettosiTest, EveryNumberIsMergedAsTheValueItReadsAsOrRefusesThePacket)
{
    struct Caso {
        QString testo;
        std::optional<double> intero, punto;
        bool vuoto;
    };
    std::vector<Caso> casi;
    for (const test::ValoreLimite &v : test::ValoriLimite())
        casi.push_back({v.testo, v.intero, v.punto, v.vuoto});
    // Bounds written as text: an INTEGER key, a SMALLINT list and an amount, and one past each.
    casi.push_back({QStringLiteral("2147483647"), 2147483647.0, 2147483647.0, false});
    casi.push_back({QStringLiteral("32767"), 32767.0, 32767.0, false});
    casi.push_back({QStringLiteral("-32768"), -32768.0, -32768.0, false});
    casi.push_back({QStringLiteral("922337203685477"), 922337203685477.0, 922337203685477.0, false});
    casi.push_back({QStringLiteral("-922337203685478"), -922337203685478.0, -922337203685478.0, false});
    for (const char *campo : {"Cod_Art", "Listino", "Iva", "PrezzoIC"}) {
        const QLatin1String nome(campo);
        const bool prezzo = nome == QLatin1String("PrezzoIC");
        const bool chiave = nome == QLatin1String("Cod_Art") || nome == QLatin1String("Listino");
        const char *tabella =
            nome == QLatin1String("Cod_Art") || nome == QLatin1String("Iva") ? "TxArt" : "TxVen";
        const auto atteso = [&](const Caso &caso) -> std::optional<double> {
            const std::optional<double> n = prezzo ? caso.punto : caso.intero;
            if (!n) return caso.vuoto && !chiave ? std::optional<double>(0) : std::nullopt;
            const double limite = prezzo                             ? 922337203685477.0
                                  : nome == QLatin1String("Listino") ? 32767
                                                                     : 2147483647;
            if (*n > limite || *n < -limite - (prezzo ? 0 : 1)) return std::nullopt;
            return n;
        };
        // The values that read go in together, one article each: each is merged as the value it
        // reads as, and its codes and prices, which carry the key it reads as, go with it.
        QHash<QString, QList<QVariantList>> pacchetto;
        QList<const Caso *> accolti;
        for (const Caso &caso : casi) {
            if (!atteso(caso)) continue;
            const int k = int(accolti.size());
            accolti << &caso;
            const QVariant codArt =
                nome == QLatin1String("Cod_Art") ? QVariant(*atteso(caso)) : QVariant(100 + k);
            pacchetto[QStringLiteral("TxArt")] << Riga("TxArt", {{"Cod_Art", codArt},
                                                                 {"Id_Art", QStringLiteral("K%1").arg(k)},
                                                                 {"Descriz", QStringLiteral("Articolo")},
                                                                 {"Iva", 10}});
            pacchetto[QStringLiteral("TxAcq")] << Riga("TxAcq", {{"Cod_Art", codArt},
                                                                 {"Id_For", QStringLiteral("800%1").arg(k)},
                                                                 {"TipoCodice", QStringLiteral("EAN")}});
            pacchetto[QStringLiteral("TxVen")]
                << Riga("TxVen", {{"Cod_Art", codArt}, {"Listino", 1}, {"PrezzoIC", 4.5}});
        }
        Scrivi(5, pacchetto);
        const QString file = exchange::FilePacchetto(Cartella(), QLatin1String(tabella), 5);
        SenzaTipi(file, tabella);
        for (int k = 0; k < accolti.size(); ++k) {
            const QString &testo = accolti.at(k)->testo;
            Altera(file, tabella, campo, testo.isNull() ? QVariant(QMetaType(QMetaType::QString)) : testo,
                   k + 1);
        }
        exchange::RiceviPacchetto(Main(), *m_company.system, Cartella(), 5, {}, Oggi);
        for (int k = 0; k < accolti.size(); ++k) {
            SCOPED_TRACE(std::string(campo) + " = '" + accolti.at(k)->testo.toStdString() + "'");
            const double valore = *atteso(*accolti.at(k));
            QSqlQuery q = Main().Run(
                QStringLiteral(
                    "SELECT L.LISTINO, L.PREZZOIC, I.ALI_IVA FROM ARTICOLI A JOIN LISTCLI L ON L.COD_ART "
                    "= A.COD_ART JOIN REPARTI R ON R.COD_REP = A.COD_REP JOIN IVA I ON I.COD_IVA = "
                    "R.COD_IVA WHERE A.ID_ART = ?"),
                {QStringLiteral("K%1").arg(k)});
            // The article keeps its price list whatever key it came under.
            ASSERT_TRUE(q.next());
            if (nome == QLatin1String("Listino")) {
                EXPECT_EQ(q.value(0).toDouble(), valore);
            }
            // The department takes the first article's rate; each rate has its VAT code.
            if (nome == QLatin1String("Iva")) {
                EXPECT_EQ(
                    Main()
                        .SelectValue(QStringLiteral("SELECT COUNT(*) FROM IVA WHERE ALI_IVA = ?"), {valore})
                        .toInt(),
                    1);
            }
            if (prezzo) {
                EXPECT_EQ(q.value(1).isNull(), accolti.at(k)->vuoto);
                EXPECT_EQ(q.value(1).toDouble(), valore);
            }
            EXPECT_FALSE(q.next());
        }
        for (const char *t : {"LISTCLI", "LISTFOR", "ARTICOLI", "REPARTI", "IVA"})
            Main().ExecSQL(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));

        // Each value that does not read, or does not fit, refuses its packet before anything is
        // merged.
        Scrivi(6, {{QStringLiteral("TxArt"),
                    {Riga("TxArt", {{"Cod_Art", 7}, {"Id_Art", QStringLiteral("K3")}, {"Iva", 10}})}},
                   {QStringLiteral("TxVen"),
                    {Riga("TxVen", {{"Cod_Art", 7}, {"Listino", 1}, {"PrezzoIC", 4.5}})}}});
        const QString rifiutato = exchange::FilePacchetto(Cartella(), QLatin1String(tabella), 6);
        SenzaTipi(rifiutato, tabella);
        for (const Caso &caso : casi) {
            if (atteso(caso)) continue;
            SCOPED_TRACE(std::string(campo) + " = '" + caso.testo.toStdString() + "'");
            Altera(rifiutato, tabella, campo,
                   caso.testo.isNull() ? QVariant(QMetaType(QMetaType::QString)) : caso.testo, 1);
            try {
                exchange::RiceviPacchetto(Main(), *m_company.system, Cartella(), 6, {}, Oggi);
                ADD_FAILURE() << "merged";
            } catch (const std::runtime_error &e) {
                EXPECT_EQ(
                    QString::fromUtf8(e.what()),
                    QStringLiteral("Aggiornamento nr. 6, tabella %1: Valore non valido nel campo %2, riga "
                                   "1, del file %3.")
                        .arg(QLatin1String(tabella), nome, rifiutato));
            }
            EXPECT_EQ(Conta("ARTICOLI"), 0);
            EXPECT_EQ(exchange::PacchettiInAttesa(Cartella()), QList<int>{6});
        }
        for (const char *t : {"TxArt", "TxAcq", "TxVen", "TxFor", "TxCli"})
            QFile::remove(exchange::FilePacchetto(Cartella(), QLatin1String(t), 6));
    }
}

} // namespace
