// "Lettura Aggiornamenti": a shop applies the head office's group tables and packages, the head
// office the shops' orders and movements; a file that fails stays with its message.

#include "app/Commands.h"
#include "app/Dati.h"
#include "app/Session.h"
#include "datamodel/SchemaScripts.h"
#include "exchange/Exchange.h"
#include "exchange/Gruppo.h"
#include "exchange/GruppoForm.h"
#include "exchange/InvioGruppo.h"
#include "exchange/MovimentiNegozio.h"
#include "exchange/PacchettoDocumento.h"
#include "exchange/Scarica.h"
#include "exchange/TabelleGruppo.h"
#include "platform/db/Alias.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Schema.h"
#include "platform/io/TabellaFileScrittura.h"
#include "platform/ui/Dialogs.h"
#include "support/DataFolder.h"
#include "support/DataModule.h"
#include "support/TestDatabases.h"
#include "support/ValoriLimite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>
#include <vector>

// Drives exchange::Gruppo and its window TFGruppo against a freshly made company and checks the
// rows, messages and files they leave. The fixture GruppoTest builds the shop, gives it a
// temporary download folder and connects the data module; its helpers write input there as SQLite
// tables or fixed-width text and read results back as joined strings. A test usually inserts its
// rows by SQL, writes the file, opens a ui::DialogScript to collect messages, calls the reader and
// compares. Changes to PUNTATORI must be followed by a refresh of the data module's dataset before
// a Gruppo or a window is built.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// The day handed to Gruppo and to the writers as today. Order documents are expected with it as
// registration date (2024-03-20) and in their memo ("Ricevuto il 20/03/2024"), so changing it
// changes those expectations too.
const QDate Oggi(2024, 3, 20);

// Joins rows one per line into a std::string, so that a failed check can print what the database
// really held next to what was expected.
std::string Elenco(const QStringList &righe)
{
    return righe.join(QLatin1Char('\n')).toStdString();
}

// Runs a query and returns each record as one string, its fields joined by '|', such as
// "101|V100|Vernice bianca|VER|LT". Rows keep the order the query gives them, so a check on
// several rows needs an ORDER BY to be stable.
QStringList Righe(db::Database &db, const QString &sql, const QVariantList &params = {})
{
    QStringList righe;
    QSqlQuery q = db.Run(sql, params);
    while (q.next()) {
        QStringList campi;
        for (int i = 0; i < q.record().count(); ++i) {
            const QVariant v = q.value(i);
            // NULL is tested first and spelled out, because it would otherwise convert to an empty
            // text and a test could not tell the two apart. Byte arrays are decoded as UTF-8 and
            // kept whole; other values are trimmed, which drops the padding of fixed-width text
            // columns.
            campi << (v.isNull()                            ? QStringLiteral("<null>")
                      : v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray())
                                                            : v.toString().trimmed());
        }
        righe << campi.join(QLatin1Char('|'));
    }
    return righe;
}

// A fixed-width line: texts placed at their first column (counted from 1).
class Linea {
public:
    // The line starts as blanks over its whole length, so a field no call to At fills stays empty
    // without moving the columns after it.
    explicit Linea(int lunghezza) : m_testo(lunghezza, QLatin1Char(' ')) {}
    // Overwrites as many characters as the text has, from column 1 = index 0, so the length stays
    // the same as long as the text ends within the line. A later call wins over an earlier one at
    // the same place, which the damaged order lines rely on. An empty text changes nothing.
    Linea &At(int colonna, const QString &testo)
    {
        m_testo.replace(colonna - 1, testo.size(), testo);
        return *this;
    }
    // Latin-1 gives one byte per character, so the columns counted here are also byte positions in
    // the file. In UTF-8 an accented letter or a no-break space would shift the fields after it.
    QByteArray Bytes() const { return m_testo.toLatin1(); }

private:
    QString m_testo;
};

// The shop (the program's company): the group supplier SEDE (Cod_Cli 50, its list 3), VAT 22%
// and 10%, a department, the models of orders, commissions, packages, sales and transfers.
class GruppoTest : public test::DataFolderTest {
protected:
    // Builds the shop in a fixed order: the company's database, the data module connected to it,
    // the base rows, then the company's settings and the refresh that lets the data module see
    // them. The commands are registered last, so that Comando() finds the window.
    void SetUp() override
    {
        app::CurrentSession().Reset();
        m_company = test::MakeCompany(CompanySchemaScripts());
        m_dati = std::make_unique<TDati>();
        // The global is a plain pointer to the object m_dati owns. It is set before the module is
        // connected, and TearDown has to clear it together with its owner, or it would point at a
        // destroyed module.
        Dati = m_dati.get();
        test::ConnectDataModule(*m_dati);
        test::ConnectSupport(*m_dati);
        // The fixed keys are what the tests expect back: supplier 50 with list 3, customer 70,
        // department 41, VAT 1 at 22%. Each model names in CAUSALE the movement code its stock
        // lines get, for instance ORD leads to ORF and DDT to CAR.
        Esegui({
            "INSERT INTO DIVISE (DIV, DESCRIZIONE, CAMBIO, DECIMALI) VALUES ('EUR', 'Euro', 1, 2)",
            "INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA) VALUES (1, '22', 'Iva 22%', 22)",
            "INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA) VALUES (2, '10', 'Iva 10%', 10)",
            "INSERT INTO REPARTI (COD_REP, ID_REP, DES_REP, COD_IVA) VALUES (41, 'FER', 'Ferramenta', 1)",
            "INSERT INTO MISURE (COD_MIS, ID_MIS, DES_MIS) VALUES (41, 'PZ', 'Pezzi')",
            "INSERT INTO IMBALLI (COD_IMB, ID_IMB, DES_IMB) VALUES (41, 'CT', 'Cartone')",
            "INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO, LISTINO) VALUES (50, 'SEDE', 'Sede "
            "centrale', 3)",
            "INSERT INTO CLIENTI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (70, 'N07', 'Negozio sette')",
            "INSERT INTO MASTRI (COD_MAS, ID_MAS, DES_MAS, FONTE) VALUES (1, 'C', 'Clienti', 'Clienti')",
            "INSERT INTO MASTRI (COD_MAS, ID_MAS, DES_MAS, FONTE) VALUES (2, 'F', 'Fornitori', 'Fornitori')",
            "INSERT INTO CODMAG (ID_MAG, CAUSALE, ARK_RIF, TIPO_MOV) VALUES ('IMP', 'Impegno', 'Clienti', "
            "'Impegno')",
            "INSERT INTO CODMAG (ID_MAG, CAUSALE, ARK_RIF, TIPO_MOV) VALUES ('ORF', 'Ordine', 'Fornitori', "
            "'Ordine')",
            "INSERT INTO CODMAG (ID_MAG, CAUSALE, ARK_RIF, TIPO_MOV) VALUES ('CAR', 'Carico', 'Fornitori', "
            "'Carico')",
            "INSERT INTO CODMAG (ID_MAG, CAUSALE, ARK_RIF, TIPO_MOV) VALUES ('VEN', 'Vendita', 'Clienti', "
            "'Scarico')",
            "INSERT INTO CODMAG (ID_MAG, CAUSALE, ARK_RIF, TIPO_MOV) VALUES ('TRA', 'Trasferimento', "
            "'Clienti', "
            "'Scarico')",
            "INSERT INTO MODELLI (CODICE, DESCRIZIONE, TIPO, CAUSALE) VALUES ('IMP', 'IMP', 'Impegno', "
            "'IMP')",
            "INSERT INTO MODELLI (CODICE, DESCRIZIONE, TIPO, CAUSALE) VALUES ('ORD', 'ORD', 'Ordine', 'ORF')",
            "INSERT INTO MODELLI (CODICE, DESCRIZIONE, TIPO, CAUSALE) VALUES ('DDT', 'DDT', 'Bolla', 'CAR')",
            "INSERT INTO MODELLI (CODICE, DESCRIZIONE, TIPO, CAUSALE) VALUES ('SCO', 'SCO', 'Scontrino', "
            "'VEN')",
            "INSERT INTO MODELLI (CODICE, DESCRIZIONE, TIPO, CAUSALE) VALUES ('TRA', 'TRA', 'Trasferimento', "
            "'TRA')",
        });
        // The counters decide the keys of new rows: with ARTICOLI at 100 the first new article is
        // 101, with ALTERNATIVI at 1000 the first new code row is 1001. GRUPPO names the supplier
        // that stands for the head office, and GRUPPODOWNLOAD the folder the window reads.
        m_company.varnetica->ExecSQL(
            QStringLiteral(
                "UPDATE PUNTATORI SET DIVISA = 'EUR', GRUPPO = 50, ARTICOLI = 100, ALTERNATIVI = 1000, "
                "MAGRIF = 1, MODELLOORD = 'ORD', MODELLOIMP = 'IMP', GRUPPODOCUMENTO = 'DDT', "
                "GRUPPODOWNLOAD = ?, REGISTROACQUISTO = 'S'"),
            {Cartella()});
        // The settings were just changed by plain SQL behind the dataset's back; without the
        // refresh the data module could go on showing the values from before the update.
        m_dati->Puntatori->Refresh();
        // Runs before each test, since Comando() dereferences what the registry finds. Registering
        // more than once is allowed.
        exchange::RegisterExchangeForms();
    }
    // Windows close first, while the data module they may use still exists; then the module goes,
    // the global that pointed at it is cleared, and the session is reset so the next test does not
    // inherit it.
    void TearDown() override
    {
        test::CloseTopLevelWindows();
        m_dati.reset();
        Dati = nullptr;
        app::CurrentSession().Reset();
    }
    // Executes the statements one at a time in the order given, so a row another one refers to
    // should come first. The data module's datasets are not refreshed: settings in PUNTATORI
    // changed during a test go through Imposta instead.
    void Esegui(std::initializer_list<const char *> istruzioni)
    {
        for (const char *sql : istruzioni)
            m_company.varnetica->ExecSQL(QString::fromUtf8(sql));
    }
    // Changes one company setting and refreshes the dataset that holds it. The column name is
    // placed into the SQL text because a column cannot be a bound parameter, while the value is
    // bound. Call it before building the Gruppo or the window that must see the setting.
    void Imposta(const QString &colonna, const QVariant &valore)
    {
        m_company.varnetica->ExecSQL(QStringLiteral("UPDATE PUNTATORI SET %1 = ?").arg(colonna), {valore});
        m_dati->Puntatori->Refresh();
    }
    // The trailing slash is part of the contract: file names are appended to this path by plain
    // concatenation, here and in the tests.
    QString Cartella() const { return m_download.path() + QLatin1Char('/'); }
    QStringList Sql(const QString &sql, const QVariantList &params = {})
    {
        return Righe(*m_company.varnetica, sql, params);
    }
    // Reads from Database3, the local database, where the tests look for the log of changes
    // (Variazioni) and set the preferences (Preferiti). The company's tables are read with Sql
    // instead.
    QStringList Locale(const QString &sql) { return Righe(*m_dati->Database3, sql); }
    // The connections are matched by position, and the order is not the numeric one: 2, 1, 4, 3.
    // The tests find the company's tables through the first, the catalogue tables EANCODE and
    // VARIAZIONI in Database4 and the change log in Database3.
    exchange::ConnessioniGruppo Connessioni()
    {
        return {m_dati->Database2, m_dati->Database1, m_dati->Database4, m_dati->Database3};
    }
    // A group article table of hand-made rows (columns by name) in the download folder.
    QString Articoli(const QList<QHash<QString, QVariant>> &righe,
                     const QString &nome = QStringLiteral("Art10007.db"))
    {
        QList<QVariantList> valori;
        for (const auto &r : righe) {
            QVariantList v;
            // Values are laid out in the column order of the group's own layout, looked up by
            // name. A column the test does not name is written as null, and a key spelled
            // differently from the layout, even in its case, is silently left out of the table.
            for (const io::CampoTabella &c : exchange::TracciatoArticoliGruppo())
                v << r.value(c.nome);
            valori << v;
        }
        const QString percorso = Cartella() + nome;
        io::ScriviTabellaFile(percorso, QStringLiteral("DocArt"), exchange::TracciatoArticoliGruppo(),
                              valori);
        return percorso;
    }
    // (Codice, Ean, Pos, Eliminato, Vendita) rows; other senders add the price column.
    QString Ean(const QList<QStringList> &righe, const QString &nome = QStringLiteral("Ean10007.db"))
    {
        QList<QVariantList> valori;
        // Turns the test's order into the table's: code, the vendor SEDE, EAN, deleted flag, till
        // flag, price. So {"A10", "800111", "S", "N"} is written as A10, SEDE, 800111, N, S and an
        // empty price. QStringList::value gives an empty text for a missing place, which lets
        // short rows leave out the last fields.
        for (const QStringList &r : righe)
            valori << QVariantList{r.value(0), QStringLiteral("SEDE"), r.value(1), r.value(3), r.value(2),
                                   r.value(4)};
        const QString percorso = Cartella() + nome;
        io::ScriviTabellaFile(
            percorso, QStringLiteral("DocEan"),
            exchange::TracciatoEanGruppo() + QList<io::CampoTabella>{{QStringLiteral("Vendita")}}, valori);
        return percorso;
    }
    // Writes a text file of CRLF-ended lines into the download folder and returns its path. An
    // empty list makes an empty file, a case of its own for orders. The file closes as the
    // function ends, so its content is complete before a reader opens it.
    QString Testo(const QString &nome, const QList<QByteArray> &righe)
    {
        QFile f(Cartella() + nome);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        for (const QByteArray &r : righe)
            f.write(r + "\r\n");
        return f.fileName();
    }
    // Looks the window up as a command, so the tests create it through create() and canShow()
    // rather than by its constructor. The result is dereferenced unchecked and needs the
    // registration done in SetUp.
    const app::FormCommand &Comando()
    {
        return *app::CommandRegistry::Instance().Find(app::Command::LetturaAggiornamenti);
    }

    test::Company m_company;
    std::unique_ptr<TDati> m_dati;
    // The shop's download folder, one for each test, removed with its content when the fixture is
    // destroyed.
    QTemporaryDir m_download;
};

using Riga = QHash<QString, QVariant>;

// The head office sends its changed articles with EAN codes, stock and a promotion; the shop
// reads them through the window, and a second shop-made package brings a stock document.
TEST_F(GruppoTest, TablesFromTheHeadOfficeBecomeTheShopsArticlesPricesAndStock)
{
    {
        // The head office lives in a data folder and a company of its own, both limited to this
        // block. By the time the shop reads, nothing of the sender is left but the tables it wrote
        // into the download folder.
        test::TempDataFolder altra;
        test::Company sede = test::MakeCompany(CompanySchemaScripts());
        // The article was changed on 2024-03-10, after the 1 March the export starts from, so it
        // is among the changed ones. It has a base price of 12.2 and a promotion price of 9.9 tied
        // to calendar 4, and its department and unit are ones the shop does not have yet.
        for (const char *sql :
             {"INSERT INTO PUNTATORI (DIVISA, GRUPPO, INVIAPREZZO) VALUES ('EUR', 9, 'N')",
              "INSERT INTO DIVISE (DIV, DESCRIZIONE, CAMBIO, DECIMALI) VALUES ('EUR', 'Euro', 1, 2)",
              "INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (9, 'SEDE', 'Io')",
              "INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA) VALUES (1, '22', 'Iva 22%', 22)",
              "INSERT INTO REPARTI (COD_REP, ID_REP, DES_REP, COD_IVA) VALUES (4, 'VER', 'Vernici', 1)",
              "INSERT INTO MISURE (COD_MIS, ID_MIS, DES_MIS) VALUES (1, 'LT', 'Litri')",
              "INSERT INTO CALENDARI (COD_PER, PROMOZIONE, INIZIO, FINE) VALUES (4, 'Primavera', "
              "'2024-03-01', "
              "'2024-04-30')",
              "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP, COD_MIS, ULT_VAR) VALUES (1, 'V100', "
              "'Vernice bianca', 4, 1, '2024-03-10')",
              "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE, PERIFERICA) VALUES (11, 1, "
              "'8000001', "
              "'EAN', 'POS')",
              "INSERT INTO LISTCLI (COD_ART, LISTINO, PREZZOIC, COD_PER, DIVISA) VALUES (1, 1, 12.2, 0, "
              "'EUR')",
              "INSERT INTO LISTCLI (COD_ART, LISTINO, PREZZOIC, COD_PER, DIVISA) VALUES (1, 1, 9.9, 4, "
              "'EUR')",
              "INSERT INTO DEPOSITI (NUM_MAG, MAGAZZINO) VALUES (1, 'Sede')",
              "INSERT INTO DEPOSITI (NUM_MAG, MAGAZZINO) VALUES (5, 'Negozio 5')"})
            sede.varnetica->ExecSQL(QString::fromUtf8(sql));
        // Number 7 becomes 10007 in the names of the tables, as in Art10007.db, and in the line
        // the window shows. The stock function answers 41.5 for any article, the figure expected
        // later in ARTICOLI.GIACENZA.
        exchange::OpzioniAggiornamentiGruppo o;
        o.numero = [] { return 7; };
        o.dallaData = QDate(2024, 3, 1);
        o.oggi = Oggi;
        o.cartella = Cartella();
        o.inviaGiacenze = true;
        o.giacenza = [](int) { return 41.5; };
        exchange::InviaAggiornamentiGruppo(*sede.varnetica, o);
    }
    // The stock the head office knows of the other shop.
    io::ScriviTabellaFile(
        exchange::FileFratello(Cartella() + QStringLiteral("Art10007.db"), QStringLiteral("Gar")),
        QStringLiteral("DocGia"), exchange::TracciatoGiacenzeGruppo(),
        {{QStringLiteral("V100"), 5, 7.123456}, {QStringLiteral("V100"), 1, 99.0}});

    // The window is made without a parent, so the unique_ptr owns it. If the command created
    // another kind of window the cast would give null and the checks after it could not run.
    std::unique_ptr<TFGruppo> form(qobject_cast<TFGruppo *>(Comando().create(nullptr)));
    ASSERT_TRUE(Comando().canShow(*form));
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // The whole set of tables makes one line in the list: the article table stands for its
    // package, and siblings with the same number, such as Gar10007.db, do not get a line of their
    // own.
    ASSERT_EQ(form->ListBox1->count(), 1);
    EXPECT_EQ(form->ListBox1->item(0)->text(), QStringLiteral("Aggiornamento articoli nr. 10007"));
    // The script has to exist before the click, because it collects the messages shown from then
    // on. Comparing the full list also proves that no other message appeared.
    ui::DialogScript script;
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Aggiornamento eseguito correttamente.")});
    EXPECT_TRUE(QDir(m_download.path()).entryList(QDir::Files).isEmpty()) << "every table applied goes";

    // 101 is the counter's 100 plus one. Department VER and unit LT were unknown to the shop,
    // whose own are FER and PZ, so reading the article row must have created them too.
    EXPECT_EQ(
        Sql(QStringLiteral("SELECT A.COD_ART, A.ID_ART, A.DESCRIZ, R.ID_REP, M.ID_MIS FROM ARTICOLI A JOIN "
                           "REPARTI R ON R.COD_REP = A.COD_REP JOIN MISURE M ON M.COD_MIS = A.COD_MIS")),
        QStringList{"101|V100|Vernice bianca|VER|LT"});
    // The head office's stock reaches the article, which the information window shows.
    EXPECT_EQ(Sql(QStringLiteral("SELECT GIACENZA FROM ARTICOLI WHERE COD_ART = 101")), QStringList{"41.5"});
    // A new article gets a row with the head office's code, tied to group supplier 50 and typed
    // "Gruppo", and then one row for each EAN code, which carries no supplier.
    EXPECT_EQ(
        Sql(QStringLiteral("SELECT COD_ART, ID_FOR, COD_FOR, TIPOCODICE, PERIFERICA FROM LISTFOR ORDER BY "
                           "COD_ALT")),
        (QStringList{"101|V100|50|Gruppo|Manuale", "101|8000001|<null>|EAN|POS"}));
    // The head office sent its list 1, but the prices land in list 3, the one set on the shop's
    // group supplier. The base price has no calendar and so shows a null promotion; the 9.9
    // follows the calendar "Primavera", created in the shop by the same reading.
    EXPECT_EQ(
        Sql(QStringLiteral("SELECT L.LISTINO, L.PREZZOIC, C.PROMOZIONE FROM LISTCLI L LEFT JOIN CALENDARI C "
                           "ON C.COD_PER = L.COD_PER ORDER BY L.COD_PER")),
        (QStringList{"3|12.2|<null>", "3|9.9|Primavera"}))
        << "the group list of the shop";
    EXPECT_EQ(Sql(QStringLiteral("SELECT DEPOSITO, GIACENZA FROM GIACENZE WHERE CODICEARTICOLO = 101")),
              QStringList{"5|7.1235"})
        << "the shop's own deposit is not taken; four decimals";
    // The log entry carries the base price of 12.2 as the new one, not the promotion's 9.9, and
    // flags the article as new.
    EXPECT_EQ(Locale(QStringLiteral("SELECT Cod_Art, Id_For, Flag, NVendita FROM Variazioni")),
              QStringList{"101|V100|Nuovo|12.2"});
    // The catalogue in Database4 is written besides the company's own tables, with the supplier's
    // code SEDE rather than its key 50.
    EXPECT_EQ(Righe(*m_dati->Database4, QStringLiteral("SELECT EAN, CODICE, IDVENDOR FROM EANCODE")),
              QStringList{"8000001|V100|SEDE"});
}

// The head office's rows as the edge list has them: promotion rows first and misplaced, a code
// the shop has without the group's code row, an empty description, a new code without VAT.
TEST_F(GruppoTest, ArticleRowsPromotionsLinksAndWhatCreatesNothing)
{
    // L1 exists without the group's code row and must be linked. G6 has that row with a purchase
    // price of 4, and its till prices of 2 and 3 are not zero so that a reset to 0 can be seen.
    Esegui({"INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP) VALUES (5, 'L1', 'Legato', 41)",
            "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP, PREZZOPOS) VALUES (6, 'G6', 'Vecchio', "
            "41, 2)",
            "INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, TIPOCODICE, PREZZOIE, DIVISA) VALUES "
            "(600, 6, 50, "
            "'G6', 'Gruppo', 4, 'EUR')",
            "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE, PREZZOPOS) VALUES (601, 6, '8006', "
            "'EAN', 3)"});
    // Rows whose code is "Calendario" describe promotions and are not articles. They count ahead
    // of the first article row: "Tardiva" has a name and valid dates but comes last, and it is
    // expected to leave neither a promotion nor an article.
    const QString art = Articoli({
        {{"Codice", "Calendario"},
         {"Promozione", "Estate"},
         {"Inizio", "01/06/2024"},
         {"Fine", "31/08/2024"},
         {"Motto", "Sole"},
         {"Inizio_Sel", "  /  /  "},
         {"Fine_Sel", "  /  /  "}},
        {{"Codice", "Calendario"},
         {"Promozione", "Estate"},
         {"Inizio", "02/06/2024"},
         {"Fine", "30/08/2024"},
         {"Inizio_Sel", "  /  /  "},
         {"Fine_Sel", "  /  /  "}},
        {{"Codice", "Calendario"}, {"Promozione", ""}, {"Inizio", "01/01/2024"}, {"Fine", "31/01/2024"}},
        {{"Codice", "Calendario"}, {"Promozione", "Inverno"}, {"Inizio", "  /  /  "}, {"Fine", "31/01/2024"}},
        {{"Codice", "L1"},
         {"Descrizion", "Legato nuovo"},
         {"Iva", "22"},
         {"Vendita", "5,00"},
         {"Acquisto", "2,00"}},
        {{"Codice", "G6"}, {"Descrizion", ""}, {"Iva", "22"}, {"Acquisto", "9,00"}},
        {{"Codice", "NOIVA"},
         {"Descrizion", "Senza iva"},
         {"Cod_For", "F9"},
         {"Nome_For", "Mai"},
         {"Plu", "55"}},
        {{"Codice", "Calendario"},
         {"Promozione", "Tardiva"},
         {"Inizio", "01/06/2024"},
         {"Fine", "31/08/2024"}},
    });
    ui::DialogScript script;
    exchange::Gruppo g(Connessioni(), Oggi);
    // Empties the log of changes first, so the entries checked below can come from this reading
    // alone.
    g.SvuotaVariazioni();
    // The second argument says whether the articles come with a document. With false the purchase
    // prices in the table are not taken: G6 keeps its 4 although its row says 9,00.
    EXPECT_TRUE(g.AggiornaArticoli(art, false));
    EXPECT_TRUE(script.Texts().isEmpty());
    // "Estate" occurs twice and stays one promotion: the second row moves it from 1 June - 31
    // August to 2 June - 30 August. That row has no motto, so the "Sole" of the first one is
    // cleared as well.
    EXPECT_EQ(Sql(QStringLiteral(
                  "SELECT PROMOZIONE, CAST(INIZIO AS DATE), CAST(FINE AS DATE), MOTTO FROM CALENDARI")),
              QStringList{"Estate|2024-06-02|2024-08-30|<null>"})
        << "the last row naming a promotion wins; rows without name or date are skipped";
    // L1 keeps its key 5 and takes the new description, so it was recognised by its code alone. G6
    // arrives with an empty description and keeps "Vecchio". NOIVA names no VAT rate and has no
    // article to update, so no row appears for it.
    EXPECT_EQ(Sql(QStringLiteral("SELECT COD_ART, ID_ART, DESCRIZ FROM ARTICOLI ORDER BY COD_ART")),
              (QStringList{"5|L1|Legato nuovo", "6|G6|Vecchio"}))
        << "linked, not duplicated; an empty description is kept; no VAT creates nothing";
    // Row 1001 is the group code made for L1, the first number after the counter's 1000. Rows 600
    // and 601 keep their codes while their till prices go from whatever they were to 0.
    EXPECT_EQ(Sql(QStringLiteral(
                  "SELECT COD_ALT, COD_ART, ID_FOR, TIPOCODICE, PREZZOIE, PREZZOPOS FROM LISTFOR ORDER "
                  "BY COD_ALT")),
              (QStringList{"600|6|G6|Gruppo|4|0", "601|6|8006|EAN|0|0", "1001|5|L1|Gruppo|0|0"}))
        << "without a document no purchase price; the changed description sends the till data again";
    // The selling price is tied to the group's code row just made (1001) and goes to list 3. G6
    // carries no selling price in its row and gets none here.
    EXPECT_EQ(Sql(QStringLiteral("SELECT COD_ART, COD_ALT, LISTINO, PREZZOIC FROM LISTCLI")),
              QStringList{"5|1001|3|5"});
    // A row that creates no article creates nothing else either: the supplier F9 named beside
    // NOIVA must not appear.
    EXPECT_TRUE(Sql(QStringLiteral("SELECT 1 FROM FORNITORI WHERE ID_CLI = 'F9'")).isEmpty());
    // One entry, for the article whose selling price arrived. The old purchase price is null
    // because L1 had no group code row to take one from.
    EXPECT_EQ(Locale(QStringLiteral("SELECT Cod_Art, Cod_Alt, NVendita, OAcquisto FROM Variazioni")),
              QStringList{"5|1001|5|<null>"});
}

// PLU taken from another article, the supplier's codes with and without "Nonduplicare", old
// promotions cleared by "Pulisci", the group list 99 when the group supplier names none.
TEST_F(GruppoTest, PluSupplierCodesAndPromotionClearing)
{
    // The group supplier loses its list, so prices must go to list 99. X7 starts with a purchase
    // price of 0.5, a price of 1 and an old promotion at 0.8, while PLU 123 belongs to another
    // article, P8.
    Esegui({"UPDATE FORNITORI SET LISTINO = NULL WHERE COD_CLI = 50",
            "INSERT INTO CALENDARI (COD_PER, PROMOZIONE) VALUES (9, 'Vecchia')",
            "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP) VALUES (7, 'X7', 'Sette', 41)",
            "INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, TIPOCODICE, PREZZOIE, DIVISA) VALUES "
            "(700, 7, 50, "
            "'X7', 'Gruppo', 0.5, 'EUR')",
            "INSERT INTO LISTCLI (COD_ART, LISTINO, PREZZOIC, COD_PER, DIVISA) VALUES (7, 99, 1, 0, 'EUR')",
            "INSERT INTO LISTCLI (COD_ART, LISTINO, PREZZOIC, COD_PER, DIVISA) VALUES (7, 99, 0.8, 9, 'EUR')",
            "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP) VALUES (8, 'P8', 'Otto', 41)",
            "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE) VALUES (800, 8, '123', 'PLU')"});
    Imposta(QStringLiteral("PULISCI"), QStringLiteral("S"));
    // With this set, the supplier's product code PX7 is expected once even after two readings; the
    // second one must find the row the first one made.
    Imposta(QStringLiteral("NONDUPLICARE"), QStringLiteral("S"));
    // One row used for both readings. It takes PLU 123 away from P8, names a supplier the shop
    // lacks (F1) with its own product code, and carries a validity date and a file name that must
    // reach the catalogue.
    const Riga x7{{"Codice", "X7"},
                  {"Descrizion", "Sette"},
                  {"Iva", "22"},
                  {"Vendita", "2,00"},
                  {"Acquisto", "1,00"},
                  {"Validita", "15/03/2024"},
                  {"File", "Art10007"},
                  {"Plu", "123"},
                  {"Pos", "N"},
                  {"Cod_For", "F1"},
                  {"Nome_For", "Fornitore uno"},
                  {"Prod_for", "PX7"}};
    // The same table is read twice, by a new Gruppo each time. The company's tables must look the
    // same after either reading; the log alone differs, since its old prices on the second pass
    // are those the first one wrote.
    for (int volta = 0; volta < 2; ++volta) {
        exchange::Gruppo g(Connessioni(), Oggi);
        g.SvuotaVariazioni();
        ASSERT_TRUE(g.AggiornaArticoli(Articoli({x7}), true));
        // The price goes from 1 to 2 in list 99 and the old promotion row at 0.8 is gone, the work
        // of the "Pulisci" setting.
        EXPECT_EQ(Sql(QStringLiteral("SELECT LISTINO, COD_PER, PREZZOIC FROM LISTCLI WHERE COD_ART = 7")),
                  QStringList{"99|0|2"})
            << volta;
        // P8 does not lose its row: the code becomes "123E" with type <Standard>, and X7 gets new
        // rows for PX7 and for PLU 123. The group's own row 700 is left out of the query to keep
        // the list to what this case is about.
        EXPECT_EQ(Sql(QStringLiteral(
                      "SELECT L.COD_ART, L.ID_FOR, L.TIPOCODICE, L.PERIFERICA, F.ID_CLI, L.PREZZOIE FROM "
                      "LISTFOR L LEFT JOIN FORNITORI F ON F.COD_CLI = L.COD_FOR WHERE L.COD_ALT <> 700 "
                      "ORDER BY L.COD_ALT")),
                  (QStringList{"8|123E|<Standard>|<null>|<null>|0", "7|PX7|<Standard>|Manuale|F1|1",
                               "7|123|PLU|Manuale|<null>|0"}))
            << volta << ": one row per supplier and product code";
        // On the first pass the prices go from 0.5 to 1 and from 1 to 2. On the second the old
        // ones equal the new ones, which shows they are read from the company's tables and not
        // from the file.
        EXPECT_EQ(Locale(QStringLiteral("SELECT OAcquisto, NAcquisto, OVendita, NVendita FROM Variazioni")),
                  QStringList{volta == 0 ? "0.5|1|1|2" : "1|1|2|2"})
            << volta;
    }
    // This VARIAZIONI is the catalogue's table in Database4, not the local log of the same name.
    // It is not emptied between the passes and still holds one row, so the second reading did not
    // add another.
    EXPECT_EQ(
        Righe(*m_dati->Database4,
              QStringLiteral("SELECT CODICE, IDVENDOR, CAST(DATAVALIDITA AS DATE), ACQUISTO, NOMEFILE FROM "
                             "VARIAZIONI")),
        QStringList{"X7|SEDE|2024-03-15|1|Art10007"});
    EXPECT_EQ(Sql(QStringLiteral("SELECT NOMINATIVO FROM FORNITORI WHERE ID_CLI = 'F1'")),
              QStringList{"Fornitore uno"});
}

// Without the group supplier nothing is applied; a row that fails rolls back alone and stops.
TEST_F(GruppoTest, ArticleFailuresAreReportedAndKeepWhatCameBefore)
{
    // No supplier has key 51, so the company now names a group that does not exist.
    Imposta(QStringLiteral("GRUPPO"), 51);
    {
        ui::DialogScript script;
        exchange::Gruppo g(Connessioni(), Oggi);
        EXPECT_FALSE(g.AggiornaArticoli(Articoli({{{"Codice", "N1"}, {"Iva", "22"}}}), true));
        // Two messages in order: the cause first, then the general one of the article routine. The
        // valid row N1 creates nothing.
        EXPECT_EQ(script.Texts(), (QStringList{exchange::kGruppoNonPresente, exchange::kErroreArticoli}));
        EXPECT_TRUE(Sql(QStringLiteral("SELECT 1 FROM ARTICOLI")).isEmpty());
    }
    Imposta(QStringLiteral("GRUPPO"), 50);
    {
        // A file SQLite cannot open and a table lacking a column read: the routine's message.
        ui::DialogScript script;
        exchange::Gruppo g(Connessioni(), Oggi);
        // Closing the file before the reading matters: until then the text may still sit in the
        // buffer, and the reader would meet an empty file instead of one that is not a table.
        QFile rotto(Cartella() + QStringLiteral("Art10008.db"));
        ASSERT_TRUE(rotto.open(QIODevice::WriteOnly));
        rotto.write("non una tabella");
        rotto.close();
        EXPECT_FALSE(g.AggiornaArticoli(rotto.fileName(), true));
        const QString ean = Cartella() + QStringLiteral("Ean10008.db");
        // This is a real table, but with the code and EAN columns alone. It opens without trouble
        // and fails when one of the other columns is read.
        io::ScriviTabellaFile(ean, QStringLiteral("DocEan"),
                              {{QStringLiteral("Codice")}, {QStringLiteral("Ean")}},
                              {{QStringLiteral("A1"), QStringLiteral("8001")}});
        EXPECT_FALSE(g.AggiornaEan(ean));
        EXPECT_EQ(script.Texts(), (QStringList{exchange::kErroreArticoli, exchange::kErroreEan}));
    }
    ui::DialogScript script;
    exchange::Gruppo g(Connessioni(), Oggi);
    // N1 is good, N2 carries 31 February as its validity date, N3 is good again. Row N2 fails and
    // ends the reading, so N3 is not reached although nothing is wrong with it.
    EXPECT_FALSE(g.AggiornaArticoli(
        Articoli({{{"Codice", "N1"}, {"Iva", "22"}, {"Descrizion", "Uno"}},
                  {{"Codice", "N2"}, {"Iva", "22"}, {"Acquisto", "1,00"}, {"Validita", "31/02/2024"}},
                  {{"Codice", "N3"}, {"Iva", "22"}}}),
        true));
    EXPECT_EQ(script.Texts(), QStringList{exchange::kErroreArticoli});
    // N1 stays because it was complete before the failure. N2 is missing from the articles, and
    // the next check finds no code row of it either: what the row had begun was rolled back.
    EXPECT_EQ(Sql(QStringLiteral("SELECT ID_ART FROM ARTICOLI")), QStringList{"N1"})
        << Elenco(Sql(QStringLiteral("SELECT COD_REP, ID_REP FROM REPARTI")));
    EXPECT_TRUE(Sql(QStringLiteral("SELECT 1 FROM LISTFOR WHERE ID_FOR <> 'N1'")).isEmpty());
}

// A code longer than the column it keys is never cut into another code (two articles, units or
// suppliers sharing their first characters would become one), and a number that does not read or
// goes beyond an amount is not taken as 0 or stored: the row is refused with a message naming
// field, row and file, the rows before it stay and the rest are not applied.
TEST_F(GruppoTest, ACodeOrNumberThatDoesNotFitRefusesItsRowNamingFieldRowAndFile)
{
    // Twenty characters. Adding "-2", 'X' or '1' gives codes that differ from this one only after
    // the twentieth, so a cut would turn them into this very code.
    const QString venti = QStringLiteral("ABCDEFGHIJKLMNOPQRST");
    // Each case pairs the field name the message must show with the values that spoil a valid row.
    // The two spellings can differ: the column is "Prod_for" while the message says "Prod_For".
    const struct {
        const char *campo;
        Riga riga;
    } casi[] = {
        {"Codice", {{QStringLiteral("Codice"), QVariant(venti + QStringLiteral("-2"))}}},
        {"Misura", {{QStringLiteral("Misura"), QStringLiteral("PEZZIGRANDI")}}},
        {"Imballo", {{QStringLiteral("Imballo"), QStringLiteral("CAR")}}},
        {"Reparto", {{QStringLiteral("Reparto"), QStringLiteral("REPARTO-9")}}},
        {"Id_Sub", {{QStringLiteral("Id_Sub"), QStringLiteral("SUBFAM-9X")}}},
        {"Cod_For", {{QStringLiteral("Cod_For"), QStringLiteral("FORNITORE11")}}},
        {"Prod_For",
         {{QStringLiteral("Cod_For"), QStringLiteral("F1")},
          {QStringLiteral("Prod_for"), QVariant(venti + u'X')}}},
        {"Plu", {{QStringLiteral("Plu"), QVariant(venti + u'1')}}},
        // A price of letters is no price of 0, and one beyond what an amount holds no price.
        {"Acquisto", {{QStringLiteral("Acquisto"), QStringLiteral("abc")}}},
        {"Vendita", {{QStringLiteral("Vendita"), QStringLiteral("1e308")}}},
        {"Agente2", {{QStringLiteral("Agente2"), 1e15}}},
        // A VAT rate is a whole per cent, a format a whole number its column holds, and a blank
        // code no code: each was taken as 0 (a department "999.22,0" without VAT, an article
        // with an empty code that every later blank row landed on).
        {"Iva", {{QStringLiteral("Iva"), QStringLiteral("22,0")}}},
        {"Iva", {{QStringLiteral("Iva"), QStringLiteral("22.0")}}},
        {"Iva", {{QStringLiteral("Iva"), QStringLiteral("abc")}}},
        {"Formato", {{QStringLiteral("Formato"), QStringLiteral("abc")}}},
        {"Formato", {{QStringLiteral("Formato"), QStringLiteral("99999999999")}}},
        {"Codice", {{QStringLiteral("Codice"), QStringLiteral("   ")}}},
        // The price with VAT computed from a purchase price at the bound is no amount.
        {"Acquisto", {{QStringLiteral("Acquisto"), QStringLiteral("922337203685477")}}},
        {"Promozione",
         {{QStringLiteral("Promozione"), QString(31, u'P')},
          {QStringLiteral("Inizio"), QStringLiteral("01/03/2024")},
          {QStringLiteral("Fine"), QStringLiteral("31/03/2024")}}},
    };
    // Each case gets its own first article, K1, K2 and so on. With one fixed code the check that
    // the row before the bad one stays would already be met by the case before.
    int n = 0;
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.campo);
        const QString primo = QStringLiteral("K%1").arg(++n);
        // A valid second row on which the case's values are laid; inserting a hash replaces the
        // fields already there. Whatever refuses the row is therefore the value under test and not
        // a field left out.
        Riga secondo{{QStringLiteral("Codice"), QStringLiteral("N2")},
                     {QStringLiteral("Iva"), QStringLiteral("22")},
                     {QStringLiteral("Descrizion"), QStringLiteral("Secondo articolo")}};
        secondo.insert(caso.riga);
        // The bad row stands between two good ones, which is why the message must say row 2. The
        // first must remain and the one called DOPO must not be applied.
        const QString tabella =
            Articoli({{{"Codice", primo}, {"Iva", "22"}, {"Descrizion", "Primo articolo"}},
                      secondo,
                      {{"Codice", "DOPO"}, {"Iva", "22"}}});
        ui::DialogScript script;
        exchange::Gruppo g(Connessioni(), Oggi);
        EXPECT_FALSE(g.AggiornaArticoli(tabella, true));
        EXPECT_EQ(script.Texts(),
                  QStringList{exchange::kErroreArticoli +
                              QStringLiteral("\nValore non valido nel campo %1, riga 2, del file %2.")
                                  .arg(QLatin1String(caso.campo), tabella)})
            << script.Texts().join(u'|').toStdString();
        EXPECT_EQ(Sql(QStringLiteral("SELECT 1 FROM ARTICOLI WHERE ID_ART = '%1'").arg(primo)),
                  QStringList{"1"});
        // Covers both halves of the rule: no article exists under a shortened form of the long
        // code, and the row after the refused one was not applied.
        EXPECT_TRUE(
            Sql(QStringLiteral("SELECT ID_ART FROM ARTICOLI WHERE ID_ART STARTING WITH 'ABC' OR ID_ART "
                               "= 'DOPO'"))
                .isEmpty());
        // "PE" is what PEZZIGRANDI would become if cut to a unit of two characters.
        EXPECT_TRUE(Sql(QStringLiteral("SELECT 1 FROM MISURE WHERE ID_MIS = 'PE'")).isEmpty());
        EXPECT_TRUE(
            Sql(QStringLiteral("SELECT 1 FROM FORNITORI WHERE ID_CLI STARTING WITH 'FORNITORE'")).isEmpty());
        // A row that names no department gets one built from its VAT rate, such as 999.22. Another
        // department starting with "999." would mean that a bad rate such as "22,0" had been used.
        EXPECT_TRUE(
            Sql(QStringLiteral(
                    "SELECT ID_REP FROM REPARTI WHERE ID_REP STARTING WITH '999.' AND ID_REP <> '999.22'"))
                .isEmpty());
        EXPECT_TRUE(Sql(QStringLiteral("SELECT 1 FROM ARTICOLI WHERE TRIM(ID_ART) = ''")).isEmpty());
    }

    // The EAN table likewise.
    ui::DialogScript script;
    exchange::Gruppo g(Connessioni(), Oggi);
    // Article K1 exists since the first case above. Its first code is an ordinary EAN and the
    // second is too long for its column, so the message must name row 2.
    const QString ean = Ean({{QStringLiteral("K1"), QStringLiteral("8000000000019")},
                             {QStringLiteral("K1"), QStringLiteral("800000000001900000001")}});
    EXPECT_FALSE(g.AggiornaEan(ean));
    EXPECT_EQ(
        script.Texts(),
        QStringList{exchange::kErroreEan +
                    QStringLiteral("\nValore non valido nel campo Ean, riga 2, del file %1.").arg(ean)});
}

// EAN codes: added, moved from another article (a retired copy with "E" stays there), flags
// changed or not, a code for an article the shop lacks, a price for a code the shop has.
TEST_F(GruppoTest, EanCodesMoveFlagAndPrice)
{
    // The three codes all belong to article 11 and have till prices of 5, 7 and 4. Those figures
    // tell a row that was touched from one that was left alone, since a change sets them to 0.
    Esegui(
        {"INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP) VALUES (10, 'A10', 'Dieci', 41)",
         "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP) VALUES (11, 'A11', 'Undici', 41)",
         "INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, TIPOCODICE) VALUES (1010, 10, 50, 'A10', "
         "'Gruppo')",
         "INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, TIPOCODICE) VALUES (1011, 11, 50, 'A11', "
         "'Gruppo')",
         "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE, INPOS, PREZZOPOS, PERIFERICA, "
         "ELIMINATO) "
         "VALUES (1100, 11, '800111', 'EAN', 'S', 5, 'POS', 'N')",
         "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE, PREZZOPOS, PERIFERICA, ELIMINATO) "
         "VALUES "
         "(1101, 11, '800222', 'EAN', 7, 'POS', 'N')",
         "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE, PREZZOPOS, PERIFERICA, ELIMINATO) "
         "VALUES "
         "(1102, 11, '800333', 'EAN', 4, 'POS', 'N')"});
    // One row for each case: 800111 moves from A11 to A10, 800222 arrives as it already is, 800333
    // loses its till flag, ZZZ is not an article of the shop. The last two have no article code
    // but a price, one for a known EAN and one for an unknown EAN.
    const QString ean = Ean({{"A10", "800111", "S", "N"},
                             {"A11", "800222", "S", "N"},
                             {"A11", "800333", "N", "N"},
                             {"ZZZ", "800999", "S", "N"},
                             {"", "800222", "S", "N", "3,30"},
                             {"", "999999", "S", "N", "1,00"}});
    ui::DialogScript script;
    exchange::Gruppo g(Connessioni(), Oggi);
    g.SvuotaVariazioni();
    ASSERT_TRUE(g.AggiornaEan(ean));
    EXPECT_TRUE(script.Texts().isEmpty());
    // The move leaves two rows: a new 1001 on article 10 with the code, and the old 1100 on
    // article 11 as "800111E", flagged deleted and out of the till. 800222 did not change and
    // keeps its 7, while 800333 goes to "Manuale" and its till price to 0.
    EXPECT_EQ(Sql(QStringLiteral(
                  "SELECT COD_ALT, COD_ART, ID_FOR, TIPOCODICE, INPOS, PREZZOPOS, PERIFERICA, ELIMINATO "
                  "FROM LISTFOR WHERE COD_ALT NOT IN (1010, 1011) ORDER BY COD_ALT")),
              (QStringList{"1001|10|800111|EAN|S|0|POS|N", "1100|11|800111E|Gruppo|N|0|Manuale|S",
                           "1101|11|800222|EAN|<null>|7|POS|N", "1102|11|800333|EAN|<null>|0|Manuale|N"}))
        << Elenco(Sql(
               QStringLiteral("SELECT COD_ALT, COD_ART, ID_FOR, TIPOCODICE, INPOS, PREZZOPOS, PERIFERICA, "
                              "ELIMINATO FROM LISTFOR ORDER BY COD_ALT")));
    EXPECT_EQ(Righe(*m_dati->Database4, QStringLiteral("SELECT EAN, CODICE FROM EANCODE ORDER BY EAN")),
              QStringList{"800999|ZZZ"})
        << "a code new to the shop reaches the catalogue even without its article";
    // The 3,30 goes to the shop's group list 3, tied to the EAN's own row 1101 and not to the
    // article as a whole. The price for 999999, a code nobody has, leaves no row.
    EXPECT_EQ(Sql(QStringLiteral("SELECT COD_ART, COD_ALT, LISTINO, PREZZOIC FROM LISTCLI")),
              QStringList{"11|1101|3|3.3"});
    // The old price is 0 because this code had none before. The two moved or changed codes are not
    // logged, the priced one is.
    EXPECT_EQ(Locale(QStringLiteral(
                  "SELECT Cod_Art, Cod_Alt, Id_For, OVendita, NVendita, Descrizione FROM Variazioni")),
              QStringList{"11|1101|800222|0|3.3|Undici"});
}

// A code as wide as the column that moves to another article has no room for the retired copy's
// suffix: cut, the retired row would keep the very code. Refused by field, row and file, as a
// wider code is, and its row changes nothing.
TEST_F(GruppoTest, AMovingEanWithNoRoomForItsRetiredSuffixIsRefused)
{
    // Exactly twenty characters, the full width of the column. Adding the "E" of a retired copy
    // would need twenty-one.
    const QString pieno = QStringLiteral("80000000000190000001");
    Esegui(
        {"INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP) VALUES (10, 'A10', 'Dieci', 41)",
         "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP) VALUES (11, 'A11', 'Undici', 41)",
         "INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, TIPOCODICE) VALUES (1010, 10, 50, 'A10', "
         "'Gruppo')",
         "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE, PERIFERICA, ELIMINATO) VALUES (1100, "
         "11, "
         "'80000000000190000001', 'EAN', 'POS', 'N')"});
    // The rows are kept as they were, with their owner and deleted flag, and compared in full
    // afterwards. A simple count would miss a code retired or moved in place.
    const QStringList prima = Sql(QStringLiteral(
        "SELECT COD_ALT, COD_ART, ID_FOR, TIPOCODICE, ELIMINATO FROM LISTFOR ORDER BY COD_ALT"));
    const QString ean = Ean({{"A10", pieno, "S", "N"}});
    ui::DialogScript script;
    exchange::Gruppo g(Connessioni(), Oggi);
    EXPECT_FALSE(g.AggiornaEan(ean));
    EXPECT_EQ(
        script.Texts(),
        QStringList{exchange::kErroreEan +
                    QStringLiteral("\nValore non valido nel campo Ean, riga 1, del file %1.").arg(ean)});
    EXPECT_EQ(Sql(QStringLiteral(
                  "SELECT COD_ALT, COD_ART, ID_FOR, TIPOCODICE, ELIMINATO FROM LISTFOR ORDER BY COD_ALT")),
              prima);
}

} // namespace

namespace {

// An order line: code, packs, pack size, unit price, description and the customer block.
QByteArray Ordine(const QString &codice, int colli, const QString &confezione, const QString &prezzo,
                  const QString &descrizione, const QString &idCli = QString(),
                  const QString &nome = QString())
{
    // Packs are five digits padded with zeros. Size and price are digits in hundredths: "0000150"
    // is 1.5 pieces and "0000325" a price of 3.25. The fixed text "Urgente" is expected in the
    // notes of the stock line, and fields not given stay blank.
    return Linea(384)
        .At(1, codice)
        .At(13, QStringLiteral("%1").arg(colli, 5, 10, QLatin1Char('0')))
        .At(18, confezione)
        .At(25, prezzo)
        .At(96, descrizione)
        .At(136, QStringLiteral("Urgente"))
        .At(161, idCli)
        .At(171, nome)
        .Bytes();
}

// A movements line: day, code, quantity and value in hundredths, the document key (number and
// series, deposits, model), causale, VAT code and the party block.
struct Movimento {
    QString data = QStringLiteral("18-03-2024");
    // Quantity and value are in hundredths and the value is that of the whole line: "0000200" is 2
    // and "000000610" is 6.10, so the unit price expected is 3.05.
    QString codice, quantita = QStringLiteral("0000200"), valore = QStringLiteral("000000610");
    // The number carries its series as a last letter: "45B" is expected back as document 45 of
    // series B. Deposit and counterpart are two digits.
    QString numero = QStringLiteral("45B"), magazzino = QStringLiteral("01"),
            corrispondente = QStringLiteral("05");
    QString modello = QStringLiteral("SCO"), causale = QStringLiteral("VEN"), serie = QStringLiteral("B");
    QString iva = QStringLiteral("22"), idParte, nome;
    // Builds the line from the fields as they stand at the call, so a test can copy one movement
    // and change a few fields. The date is written twice, at columns 1 and 46, and "0003" at
    // column 91 comes back as operator 3.
    QByteArray Bytes() const
    {
        return Linea(338)
            .At(1, data)
            .At(12, codice)
            .At(24, quantita)
            .At(31, valore)
            .At(46, data)
            .At(56, numero)
            .At(64, magazzino)
            .At(66, corrispondente)
            .At(68, QStringLiteral("N"))
            .At(69, modello)
            .At(79, causale)
            .At(82, serie)
            .At(83, iva)
            .At(91, QStringLiteral("0003"))
            .At(115, idParte)
            .At(125, nome)
            .Bytes();
    }
};

// The shared edge values, written as text into the document and stock tables of a package from
// the head office (whose writers put the Italian comma): each is registered as the value it reads
// as, or the package is refused whole before any of it is applied, naming field, row and file.
// Text once went in as 0 pieces or a price of 0, "1e300" as a pack of 1e+300, stock into deposit
// 0, and a price whose VAT-included value no amount holds stopped with a message naming nothing.
TEST_F(GruppoTest, EveryNumberOfAPackageReadsOnceOrRefusesThePackageWhole)
{
    Esegui({"INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP) VALUES (20, 'V1', 'Vite', 41)",
            "INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, TIPOCODICE) VALUES (2000, 20, 50, 'V1', "
            "'Gruppo')"});
    // This one list gives both the columns of the table and the order of the values in each row,
    // so the two cannot drift apart.
    const QStringList colonneDoc{"Codice", "Colli",   "Confezione", "Acquisto",   "Sc1",
                                 "Sc2",    "Sc3",     "Sc4",        "Data",       "Numero",
                                 "Mov",    "Omaggio", "ColliO",     "ConfezioneO"};
    // All columns but the date are text. With numeric columns the values under test could be
    // converted before the reader saw them.
    QList<io::CampoTabella> campiDoc;
    for (const QString &c : colonneDoc)
        campiDoc.append({c, c == QLatin1String("Data") ? io::TipoCampo::Data : io::TipoCampo::Testo});
    const QList<io::CampoTabella> campiGia{
        {QStringLiteral("Id_Art")}, {QStringLiteral("Deposito")}, {QStringLiteral("Giacenza")}};
    // A text to try and what it must become: the value when the field is a whole number, the value
    // when it may have decimals, and whether it is blank. An empty optional means that the text
    // does not read as that kind of number.
    struct Caso {
        QString testo;
        std::optional<double> intero, virgola;
        bool vuoto;
    };
    // Starts from the shared edge values and adds those that matter for these columns: both sides
    // of 32767, a number too large for an INTEGER, and amounts at and past the bound. Pointers
    // into this vector are kept below, so it must not grow after the loop starts.
    std::vector<Caso> casi;
    for (const test::ValoreLimite &v : test::ValoriLimite())
        casi.push_back({v.testo, v.intero, v.virgola, v.vuoto});
    casi.push_back({QStringLiteral("1e300"), {}, {}, false});
    casi.push_back({QStringLiteral("99999999999"), 99999999999.0, 99999999999.0, false});
    casi.push_back({QStringLiteral("32767"), 32767.0, 32767.0, false});
    casi.push_back({QStringLiteral("32768"), 32768.0, 32768.0, false});
    casi.push_back({QStringLiteral("922337203685477"), 922337203685477.0, 922337203685477.0, false});
    casi.push_back({QStringLiteral("-922337203685478"), {}, {}, false});
    const QDate data(2024, 3, 5);
    // Numbers the packages across all fields. It goes into the file name and the document number,
    // so each package has its own and the lines just registered can be found by NUMDOC.
    int numero = 0;
    for (const char *campo : {"Colli", "Confezione", "Acquisto", "Sc1", "Deposito", "Giacenza"}) {
        const QLatin1String nome(campo);
        // Packs and deposits are read as whole numbers, the other fields with decimals; this picks
        // which of the two expected values applies. The next flag picks the table the field
        // belongs to, stock or document.
        const bool intero = nome == QLatin1String("Colli") || nome == QLatin1String("Deposito");
        const bool giacenze = nome == QLatin1String("Deposito") || nome == QLatin1String("Giacenza");
        // Gives the value the database must hold for a text, or nothing if the package must be
        // refused. The same function sorts the cases into accepted and refused, so each is tried
        // in one of the two ways.
        const auto atteso = [&](const Caso &caso) -> std::optional<double> {
            // A blank counts as 0 in the numeric fields, but a deposit has no such default and a
            // blank one refuses the package.
            if (caso.vuoto)
                return nome == QLatin1String("Deposito") ? std::nullopt : std::optional<double>(0);
            const std::optional<double> n = intero ? caso.intero : caso.virgola;
            // What the columns hold: a SMALLINT deposit (and not the shop's own, 1), an INTEGER of
            // packs, and a line whose packs x pieces x price, VAT included (22 %), must be an
            // amount too (2 x 6 x 1,25 but for the value tried).
            if (!n) return n;
            // 32767 is accepted and 32768 is not. Deposit 1, the shop's own, is put among the
            // values that are not accepted.
            if (nome == QLatin1String("Deposito") && (std::abs(*n) > 32767 || *n == 1)) return std::nullopt;
            if (nome == QLatin1String("Colli") && std::abs(*n) > 2147483647) return std::nullopt;
            // Returns the value under test if the named field is the one being tried, otherwise
            // the usual figure, so that a single formula covers every field.
            const auto o = [&](const char *altro, double solito) {
                return nome == QLatin1String(altro) ? *n : solito;
            };
            // With the usual figures the line is 2 x 6 x 1.25 = 15, or 18.30 with VAT. A price of
            // 922337203685477 reads as a number, but times 12 and 1.22 it goes beyond the bound,
            // so it is refused.
            if (std::abs(o("Colli", 2) * o("Confezione", 6) * o("Acquisto", 1.25)) * 1.22 > 922337203685477.0)
                return std::nullopt;
            return n;
        };
        // A package whose lines (or stock rows) carry the given texts in the field.
        const auto pacchetto = [&](const QStringList &testi) {
            ++numero;
            // Puts the article and the stock back to a known state. The accepted package renames
            // the article to "Vite nuova", and without this the check that a refused one left
            // "Vite" would fail for the wrong reason.
            Esegui({"UPDATE ARTICOLI SET DESCRIZ = 'Vite' WHERE COD_ART = 20", "DELETE FROM GIACENZE"});
            const QString art = Articoli({{{"Codice", "V1"}, {"Iva", "22"}, {"Descrizion", "Vite nuova"}}},
                                         QStringLiteral("Art1%1.db").arg(numero, 4, 10, QLatin1Char('0')));
            QList<QVariantList> righe, stock;
            for (int k = 0; k < testi.size(); ++k) {
                QHash<QString, QVariant> riga{
                    {"Codice", "V1"},     {"Colli", "2"},  {"Confezione", "6"},
                    {"Acquisto", "1,25"}, {"Sc1", "0"},    {"Sc2", "0"},
                    {"Sc3", "0"},         {"Sc4", "0"},    {"Numero", QString::number(numero)},
                    {"Mov", "1"},         {"ColliO", "0"}, {"ConfezioneO", "0"}};
                riga.insert(QStringLiteral("Data"), QDateTime(data, QTime(0, 0)));
                // Each row has its own deposit, from 10 upwards, so that several stock figures for
                // the same article do not replace one another. When the deposit itself is tried,
                // this number is overwritten by the text under test.
                QHash<QString, QVariant> giacenza{
                    {"Id_Art", "V1"}, {"Deposito", QString::number(10 + k)}, {"Giacenza", "4,5"}};
                (giacenze ? giacenza : riga).insert(nome, testi.at(k));
                QVariantList valori;
                for (const QString &c : colonneDoc)
                    valori << riga.value(c);
                righe << valori;
                stock << QVariantList{giacenza.value("Id_Art"), giacenza.value("Deposito"),
                                      giacenza.value("Giacenza")};
            }
            // The table that is not under test is reduced to one valid row. A refusal can then
            // come from the tried field alone, and both siblings still exist in the package.
            if (!giacenze)
                stock = {{"V1", "3", "4,5"}};
            else
                righe = {righe.first()};
            // The document and stock tables take their names from the article table, with another
            // prefix and the same number. That is how the reader finds them when it is given the
            // article table alone.
            io::ScriviTabellaFile(exchange::FileFratello(art, QStringLiteral("Doc")),
                                  QStringLiteral("DocMag"), campiDoc, righe);
            io::ScriviTabellaFile(exchange::FileFratello(art, QStringLiteral("Gar")),
                                  QStringLiteral("DocGia"), campiGia, stock);
            return art;
        };

        // The values that read go in together, one line (or stock row) each.
        QList<const Caso *> accolti;
        QStringList testi;
        for (const Caso &caso : casi)
            if (atteso(caso)) {
                // Keeps each accepted case beside its text, in the same order, so that the k-th
                // row read back can be compared with the k-th case.
                accolti << &caso;
                testi << caso.testo;
            }
        {
            const QString art = pacchetto(testi);
            ui::DialogScript script;
            exchange::Gruppo g(Connessioni(), Oggi);
            // All accepted values travel in one package, which must go through without a message.
            // One wrongly refused value would fail the whole package, and the text printed then
            // names its field and row.
            EXPECT_TRUE(g.AggiornaPacchetto(art)) << campo << Elenco(script.Texts());
            EXPECT_TRUE(script.Texts().isEmpty()) << Elenco(script.Texts());
        }
        // Document lines are read in the order they were written, under the number the last
        // package took. Stock rows come by deposit, which is the written order too while deposits
        // count up from 10.
        const QStringList righe =
            giacenze
                ? Sql(QStringLiteral("SELECT DEPOSITO, GIACENZA FROM GIACENZE WHERE CODICEARTICOLO = 20 AND "
                                     "DEPOSITO <> 3 ORDER BY DEPOSITO"))
                : Sql(QStringLiteral(
                          "SELECT M.COLLI, M.CONFEZIONE, M.UNITARIOIE, M.SC1 FROM MAGAZZINO M JOIN "
                          "FATTURE F ON F.SERIEPRIMA = M.SERIEPRIMA WHERE F.NUMDOC = ? ORDER BY "
                          "M.SERIEMAG"),
                      {numero});
        // Stops here on a wrong count, because the loop below reads one row for each accepted case
        // and would run past the end.
        ASSERT_EQ(righe.size(), accolti.size()) << campo << Elenco(righe);
        QList<double> letti, attesi;
        for (int k = 0; k < accolti.size(); ++k) {
            const QStringList valori = righe.at(k).split(u'|');
            // The position of the tried field among the selected columns: deposit 0, stock 1, and
            // for document lines the place in the SELECT.
            const int indice = nome == QLatin1String("Deposito") ? 0
                               : giacenze
                                   ? 1
                                   : int(QStringList{"Colli", "Confezione", "Acquisto", "Sc1"}.indexOf(nome));
            letti << valori.at(indice).toDouble();
            attesi << *atteso(*accolti.at(k));
        }
        // Stock rows come back by deposit.
        if (nome == QLatin1String("Deposito")) std::sort(attesi.begin(), attesi.end());
        EXPECT_EQ(letti, attesi) << campo;

        // Each value that does not read, or does not fit, refuses its package whole.
        const QString art = pacchetto({QStringLiteral("0")});
        // The table that will be spoiled, and the name the message must show. The package was
        // written once with a good "0"; each case then replaces that value in place, which works
        // because a refused package leaves the database as it was.
        const QString tabella =
            exchange::FileFratello(art, giacenze ? QStringLiteral("Gar") : QStringLiteral("Doc"));
        for (const Caso &caso : casi) {
            if (atteso(caso)) continue;
            SCOPED_TRACE(std::string(campo) + " = '" + caso.testo.toStdString() + "'");
            {
                // Opens the table directly with SQLite and writes the raw text into the field,
                // past the package writer. The inner block makes the query and the connection
                // objects go before removeDatabase, which Qt requires for a connection no longer
                // in use.
                QSqlDatabase db =
                    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("guasto"));
                db.setDatabaseName(tabella);
                ASSERT_TRUE(db.open());
                QSqlQuery q(db);
                ASSERT_TRUE(q.prepare(
                    QStringLiteral("UPDATE %1 SET %2 = ?")
                        .arg(giacenze ? QStringLiteral("DocGia") : QStringLiteral("DocMag"), nome)));
                // A null text is bound as a typed null so that the column really holds NULL, a
                // case distinct from the empty text.
                q.addBindValue(caso.testo.isNull() ? QVariant(QMetaType(QMetaType::QString))
                                                   : QVariant(caso.testo));
                ASSERT_TRUE(q.exec());
                q.finish();
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("guasto"));
            // Documents of the accepted packages are already there, so the check is that their
            // number does not change, not that it is zero.
            const QStringList prima = Sql(QStringLiteral("SELECT COUNT(*) FROM FATTURE"));
            ui::DialogScript script;
            exchange::Gruppo g(Connessioni(), Oggi);
            EXPECT_FALSE(g.AggiornaPacchetto(art));
            EXPECT_EQ(script.Texts(),
                      QStringList{exchange::kErrorePacchetto +
                                  QStringLiteral("\nValore non valido nel campo %1, riga 1, del file %2.")
                                      .arg(nome, tabella)});
            // The article table of this package is valid and would rename the article to "Vite
            // nuova". Finding "Vite" shows that the numbers of the sibling tables are checked
            // before the articles are applied.
            EXPECT_EQ(Sql(QStringLiteral("SELECT DESCRIZ FROM ARTICOLI WHERE COD_ART = 20")),
                      QStringList{"Vite"})
                << "nothing of the package is applied";
            EXPECT_EQ(Sql(QStringLiteral("SELECT COUNT(*) FROM FATTURE")), prima);
            EXPECT_TRUE(Sql(QStringLiteral("SELECT 1 FROM GIACENZE")).isEmpty());
        }
    }
}

// The head office's order files carry their numbers as digits at fixed places: one that holds
// anything else refuses the file naming field, line and file, instead of a line of 0 packs.
TEST_F(GruppoTest, AnOrderFileNumberThatIsNoNumberRefusesTheFile)
{
    Esegui(
        {"INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP) VALUES (20, 'V1', 'Vite', 41)",
         "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE) VALUES (2000, 20, 'V1', '<Standard>')"});
    // Each case gives the first column of a field, the text to put there and the field the message
    // must name. The texts are a decimal comma, letters, an exponent, a no-break space and a
    // hexadecimal number, forms that a tolerant conversion might accept or cut short.
    for (const auto &[colonna, testo, campo] :
         {std::tuple{13, "2,5  ", "Colli"}, std::tuple{13, "abc  ", "Colli"},
          std::tuple{18, "0001e50", "Confezione"}, std::tuple{25, "00\u00a0150", "UnitarioIE"},
          std::tuple{32, "0x100", "Sc1"}}) {
        SCOPED_TRACE(campo);
        const QByteArray buona =
            Ordine(QStringLiteral("V1"), 2, QStringLiteral("0000150"), QStringLiteral("0000325"),
                   QStringLiteral("Vite"), QStringLiteral("N07"));
        // Lays the whole good line down first and then overwrites the one field, so everything
        // else in the bad line is valid. The text is decoded from UTF-8 so that the no-break space
        // is one character and takes one column.
        Linea guasta(384);
        guasta.At(1, QString::fromLatin1(buona)).At(colonna, QString::fromUtf8(testo));
        ui::DialogScript script;
        exchange::Gruppo g(Connessioni(), Oggi);
        // The good line comes first and the bad one second: the message must say row 2, and the
        // good line must not be registered either. The same file name serves all cases, as a
        // refused file is not remembered as received.
        const QString file = Testo(QStringLiteral("ORN07___.130"), {buona, guasta.Bytes()});
        EXPECT_FALSE(g.AggiornaOrdine(QStringLiteral("Ord"), file, 130, 0));
        EXPECT_EQ(script.Texts(),
                  QStringList{exchange::kErroreDocumento +
                              QStringLiteral("\nValore non valido nel campo %1, riga 2, del file %2.")
                                  .arg(QLatin1String(campo), file)});
        EXPECT_TRUE(Sql(QStringLiteral("SELECT 1 FROM FATTURE WHERE NUMDOC = 130")).isEmpty());
    }
}

} // namespace

// Order files: the customer found, made from the block, or none; a commission forwarded at once;
// an empty file registers nothing.
TEST_F(GruppoTest, OrdersAndCommissionsBecomeDocuments)
{
    Esegui(
        {"INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP) VALUES (20, 'V1', 'Vite', 41)",
         "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE) VALUES (2000, 20, 'V1', '<Standard>')"});
    // With automatic forwarding on, the commission is expected with INOLTRATO "S", while the
    // customers' orders keep a null there.
    Imposta(QStringLiteral("INOLTROAUTOMATICO"), QStringLiteral("S"));
    ui::DialogScript script;
    exchange::Gruppo g(Connessioni(), Oggi);
    // The customer is found by code N07, key 70, and the name "Chiunque" in the file is ignored.
    // The second line has a code the company lacks and must become a free line with the file's own
    // description.
    ASSERT_TRUE(g.AggiornaOrdine(
        QStringLiteral("Ord"),
        Testo(QStringLiteral("ORN07___.123"),
              {Ordine(QStringLiteral("V1"), 2, QStringLiteral("0000150"), QStringLiteral("0000325"),
                      QStringLiteral("Altro"), QStringLiteral("N07"), QStringLiteral("Chiunque")),
               Ordine(QStringLiteral("ZZ"), 1, QStringLiteral("0000100"), QStringLiteral("0000100"),
                      QStringLiteral("Libero"), QStringLiteral("N07"))}),
        123, 0));
    // Customer N99 is unknown but has a name, so it is created from the block. The order after
    // this one has no customer block at all and is registered with customer 0.
    ASSERT_TRUE(g.AggiornaOrdine(
        QStringLiteral("Ord"),
        Testo(QStringLiteral("ORN99___.124"),
              {Ordine(QStringLiteral("V1"), 1, QStringLiteral("0000100"), QStringLiteral("0000100"),
                      QString(), QStringLiteral("N99"), QStringLiteral("Nuovo cliente"))}),
        124, 0));
    ASSERT_TRUE(g.AggiornaOrdine(
        QStringLiteral("Ord"),
        Testo(QStringLiteral("ORN98___.125"), {Ordine(QStringLiteral("V1"), 1, QStringLiteral("0000100"),
                                                      QStringLiteral("0000100"), QString())}),
        125, 0));
    // "Com" with supplier 50 makes an order to that supplier by the ORD model, where "Ord" makes a
    // customer's order by the IMP model.
    ASSERT_TRUE(g.AggiornaOrdine(
        QStringLiteral("Com"),
        Testo(QStringLiteral("OFSEDE__.126"), {Ordine(QStringLiteral("V1"), 3, QStringLiteral("0000100"),
                                                      QStringLiteral("0000200"), QString())}),
        126, 50));
    // An empty file is not a failure: the call succeeds and no message appears, but no document
    // 127 is registered.
    ASSERT_TRUE(g.AggiornaOrdine(QStringLiteral("Ord"), Testo(QStringLiteral("ORVUOTO_.127"), {}), 127, 0));
    EXPECT_TRUE(script.Texts().isEmpty());
    // Joining the document to its entry and its register row also proves that all three were
    // written and share their keys. The registration date is the day given to Gruppo, as the order
    // file carries none.
    EXPECT_EQ(Sql(QStringLiteral(
                  "SELECT F.DOCUMENTO, F.NUMDOC, F.SERIE, F.CODICE, F.INOLTRATO, F.SOGGETTO, P.SEGNO, "
                  "P.DESCRIZIONE, P.COD_SUB, CAST(R.DATAREG AS DATE) FROM FATTURE F JOIN PRIMANOTA P ON "
                  "P.SERIEPRIMA = F.SERIEPRIMA JOIN REGISTRO R ON R.PROTOCOLLO = F.PROTOCOLLO ORDER BY "
                  "F.NUMDOC")),
              (QStringList{"IMP|123|Z|70|<null>|Clienti|D|Impegno nr. 123|70|2024-03-20",
                           "IMP|124|Z|1|<null>|Clienti|D|Impegno nr. 124|1|2024-03-20",
                           "IMP|125|Z|0|<null>|Clienti|D|Impegno nr. 125|0|2024-03-20",
                           "ORD|126|Z|50|S|Fornitori|D|Ordine nr. 126|50|2024-03-20"}))
        << Elenco(Sql(QStringLiteral("SELECT COD_CLI, ID_CLI, NOMINATIVO FROM CLIENTI")));
    EXPECT_EQ(Sql(QStringLiteral("SELECT COD_CLI, NOMINATIVO FROM CLIENTI WHERE ID_CLI = 'N99'")),
              QStringList{"1|Nuovo cliente"});
    EXPECT_TRUE(Sql(QStringLiteral("SELECT 1 FROM FATTURE WHERE NUMDOC = 127")).isEmpty());
    // The memo ends with the time of receipt, which changes at each run, so its beginning alone is
    // compared.
    EXPECT_TRUE(Sql(QStringLiteral("SELECT MEMO FROM FATTURE WHERE NUMDOC = 123"))
                    .value(0)
                    .startsWith(QStringLiteral("Ricevuto il 20/03/2024 alle ore ")));
    // The first line takes the article's description "Vite", not the "Altro" of the file, and its
    // price with VAT is 3.25 x 1.22 = 3.965. The unknown code has article and product 0 and no
    // VAT, so its two prices are the same.
    EXPECT_EQ(
        Sql(QStringLiteral(
            "SELECT M.CODICEARTICOLO, M.CODICEPRODOTTO, M.RIGOLIBERO, M.COLLI, M.CONFEZIONE, "
            "M.UNITARIOIE, M.UNITARIOIC, M.CALCOLA, M.ID_MAG, M.MAGAZZINO, M.NOTE FROM MAGAZZINO M "
            "JOIN FATTURE F ON F.SERIEPRIMA = M.SERIEPRIMA WHERE F.NUMDOC = 123 ORDER BY "
            "M.SERIEMAG")),
        (QStringList{"20|2000|Vite|2|1.5|3.25|3.965|N|IMP|1|Urgente", "0|0|Libero|1|1|1|1|N|IMP|1|Urgente"}));
}

// A movements file: one document per run of lines with the same key, the same key again after
// another a further one; sales booked to the sending shop; a transfer keeps its deposit; a
// purchase is signed "A"; a model the receiver lacks rolls the whole file back.
TEST_F(GruppoTest, MovementsBecomeTheShopsDocuments)
{
    Esegui(
        {"INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP) VALUES (20, 'V1', 'Vite', 41)",
         "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE) VALUES (2000, 20, 'V1', '<Standard>')",
         "INSERT INTO CLIENTI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (71, 'N08', 'Negozio otto')"});
    m_dati->Database3->ExecSQL(QStringLiteral("DELETE FROM Preferiti"));
    // Tells the reader that SCO is the model of sales. That decides whose document it is: a sale
    // goes to the shop that sent the file, other models to the party named in the line.
    m_dati->Database3->ExecSQL(QStringLiteral("INSERT INTO Preferiti (ModelloVendite) VALUES ('SCO')"));
    Movimento vendita;
    vendita.codice = QStringLiteral("V1");
    vendita.idParte = QStringLiteral("N07");
    // A free line, coded "@RL", with quantity 0 and no VAT code. It shares the document key with
    // the sale, so it joins the same document; its value of 1.00 is expected to give a unit price
    // of 0.
    Movimento libero = vendita;
    libero.codice = QStringLiteral("@RL");
    libero.quantita = QStringLiteral("0000000");
    libero.valore = QStringLiteral("000000100");
    libero.iva = QString();
    // The transfer has neither a letter in its number nor a series, and series A is expected for
    // it. Its party is N07, so it goes to customer 70 and not to the sender, 71.
    Movimento trasferimento = vendita;
    trasferimento.numero = QStringLiteral("46");
    trasferimento.serie = QString();
    trasferimento.modello = QStringLiteral("TRA");
    trasferimento.causale = QStringLiteral("TRA");
    // A purchase from a supplier the company does not have; code and name in the line are enough
    // to create it.
    Movimento carico = vendita;
    carico.numero = QStringLiteral("7");
    carico.modello = QStringLiteral("DDT");
    carico.causale = QStringLiteral("CAR");
    carico.idParte = QStringLiteral("F77");
    carico.nome = QStringLiteral("Fornitore nuovo");
    ui::DialogScript script;
    exchange::Gruppo g(Connessioni(), Oggi);
    // The sale and the free line make one document, the transfer a second, the empty line is
    // passed over. The repeated sale has the same key as the first but follows another document,
    // so it becomes a third, and the purchase a fourth.
    ASSERT_TRUE(g.AggiornaVendite(
        Testo(QStringLiteral("MVN08___.001"), {vendita.Bytes(), libero.Bytes(), trasferimento.Bytes(),
                                               QByteArray(), vendita.Bytes(), carico.Bytes()}),
        71));
    EXPECT_TRUE(script.Texts().isEmpty());
    // The two sales name N07 in their lines and are still booked to 71, the sending shop passed to
    // the call. The last column counts stock lines: 2 for the first sale, 1 for each of the
    // others.
    EXPECT_EQ(
        Sql(QStringLiteral("SELECT F.DOCUMENTO, F.NUMDOC, F.SERIE, F.CODICE, F.SOGGETTO, P.SEGNO, "
                           "CAST(F.DATADOC AS DATE), F.OPERATORE, (SELECT COUNT(*) FROM MAGAZZINO M WHERE "
                           "M.SERIEPRIMA = F.SERIEPRIMA) FROM FATTURE F JOIN PRIMANOTA P ON P.SERIEPRIMA = "
                           "F.SERIEPRIMA ORDER BY F.SERIEPRIMA")),
        (QStringList{"SCO|45|B|71|Clienti|D|2024-03-18|3|2", "TRA|46|A|70|Clienti|D|2024-03-18|3|1",
                     "SCO|45|B|71|Clienti|D|2024-03-18|3|1", "DDT|7|B|1|Fornitori|A|2024-03-18|3|1"}))
        << "the sale goes to the sending shop; the supplier is made from the block";
    EXPECT_EQ(Sql(QStringLiteral("SELECT NOMINATIVO FROM FORNITORI WHERE ID_CLI = 'F77'")),
              QStringList{"Fornitore nuovo"});
    // The unit price is 6.10 / 2 = 3.05, with VAT 3.721. The counterpart deposit 05 is in every
    // line of the file, but it is kept for the transfer and set to 0 elsewhere.
    EXPECT_EQ(
        Sql(QStringLiteral("SELECT CODICEARTICOLO, RIGOLIBERO, CONFEZIONE, UNITARIOIE, UNITARIOIC, COD_IVA, "
                           "MAGAZZINO, CORRISPONDENTE, CALCOLA, ID_MAG FROM MAGAZZINO ORDER BY SERIEMAG")),
        (QStringList{"20|Vite|2|3.05|3.721|1|1|0|S|VEN", "0||0|0|0|0|1|0|S|VEN",
                     "20|Vite|2|3.05|3.721|1|1|5|S|TRA", "20|Vite|2|3.05|3.721|1|1|0|S|VEN",
                     "20|Vite|2|3.05|3.721|1|1|0|S|CAR"}))
        << Elenco(Sql(QStringLiteral(
               "SELECT CODICEARTICOLO, RIGOLIBERO, CONFEZIONE, UNITARIOIE, UNITARIOIC, COD_IVA, "
               "MAGAZZINO, CORRISPONDENTE, CALCOLA, ID_MAG FROM MAGAZZINO ORDER BY SERIEMAG")));

    // The first line of this file is valid and the second names a model that does not exist. The
    // count of documents must not change, so the valid one is undone too.
    Movimento ignoto = vendita;
    ignoto.modello = QStringLiteral("XYZ");
    const int prima = Sql(QStringLiteral("SELECT COUNT(*) FROM FATTURE")).value(0).toInt();
    ui::DialogScript errore;
    // The file has a new name, .002. Under the name used above it could be taken as already
    // received and skipped, and the failure would not be reached.
    EXPECT_FALSE(
        g.AggiornaVendite(Testo(QStringLiteral("MVN08___.002"), {vendita.Bytes(), ignoto.Bytes()}), 71));
    EXPECT_EQ(errore.Texts(), QStringList{exchange::kErroreDocumento});
    EXPECT_EQ(Sql(QStringLiteral("SELECT COUNT(*) FROM FATTURE")).value(0).toInt(), prima)
        << "the whole file";
}

// An order or movements file that arrives again (its file could not be removed after the post,
// or it was sent twice) is not posted again: order nr. 15 was registered twice and the stock of a
// movements file moved twice. The same goods under another file's name are a new order.
TEST_F(GruppoTest, AnOrderOrMovementsFileReceivedAgainIsNotPostedAgain)
{
    Esegui(
        {"INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP) VALUES (20, 'V1', 'Vite', 41)",
         "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE) VALUES (2000, 20, 'V1', '<Standard>')",
         "INSERT INTO CLIENTI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (71, 'N08', 'Negozio otto')"});
    m_dati->Database3->ExecSQL(QStringLiteral("DELETE FROM Preferiti"));
    m_dati->Database3->ExecSQL(QStringLiteral("INSERT INTO Preferiti (ModelloVendite) VALUES ('SCO')"));
    const QByteArray riga = Ordine(QStringLiteral("V1"), 2, QStringLiteral("0000150"),
                                   QStringLiteral("0000325"), QStringLiteral("Altro"), QStringLiteral("N07"));
    Movimento vendita;
    vendita.codice = QStringLiteral("V1");
    vendita.idParte = QStringLiteral("N07");
    ui::DialogScript script;
    exchange::Gruppo g(Connessioni(), Oggi);
    // Both files are written once and stay where they are between the passes, as when a file could
    // not be removed after it was posted.
    const QString ordine = Testo(QStringLiteral("ORN07___.015"), {riga});
    const QString movimenti = Testo(QStringLiteral("MVN08___.123"), {vendita.Bytes()});
    // The second pass must return true without a message: a file already received counts as done,
    // so the caller can clear it away. The counts of document and stock lines must stay at 1.
    for (int volta = 0; volta < 2; ++volta) {
        SCOPED_TRACE(volta);
        ASSERT_TRUE(g.AggiornaOrdine(QStringLiteral("Ord"), ordine, 15, 0));
        ASSERT_TRUE(g.AggiornaVendite(movimenti, 71));
        EXPECT_EQ(Sql(QStringLiteral("SELECT COUNT(*) FROM FATTURE WHERE NUMDOC = 15")), QStringList{"1"});
        EXPECT_EQ(Sql(QStringLiteral("SELECT COUNT(*) FROM MAGAZZINO M JOIN FATTURE F ON F.SERIEPRIMA = "
                                     "M.SERIEPRIMA WHERE F.NUMDOC = 45")),
                  QStringList{"1"});
    }
    EXPECT_TRUE(script.Texts().isEmpty()) << script.Texts().join(u'|').toStdString();
    // Each file is remembered once by its name, without the folder. This is the record that stops
    // the second posting.
    EXPECT_EQ(Sql(QStringLiteral("SELECT FILE FROM PACCHETTI_RICEVUTI ORDER BY FILE")),
              (QStringList{"MVN08___.123", "ORN07___.015"}));
    // Next week's order of the same goods, under its own number.
    ASSERT_TRUE(
        g.AggiornaOrdine(QStringLiteral("Ord"), Testo(QStringLiteral("ORN07___.016"), {riga}), 16, 0));
    // The line is byte for byte the one of order 15, so the content alone does not make a file a
    // repeat; the name is what tells them apart.
    EXPECT_EQ(Sql(QStringLiteral("SELECT COUNT(*) FROM FATTURE WHERE NUMDOC = 16")), QStringList{"1"});
}

// The sort of an order file: by department, sub-family and description, an unknown article
// first, each line unchanged.
TEST_F(GruppoTest, OrderFileSortedByDepartment)
{
    // ALI has the higher key, 42 against 41 of FER, and still must come first. Sorting by the
    // department's key would give the opposite order.
    Esegui({"INSERT INTO REPARTI (COD_REP, ID_REP, DES_REP, COD_IVA) VALUES (42, 'ALI', 'Alimentari', 2)",
            "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP) VALUES (20, 'V1', 'Vite', 41)",
            "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP) VALUES (21, 'B2', 'Biscotti', 42)"});
    const QList<QByteArray> righe{Ordine(QStringLiteral("V1"), 1, {}, {}, QStringLiteral("uno")),
                                  Ordine(QStringLiteral("B2"), 2, {}, {}, QStringLiteral("due")),
                                  Ordine(QStringLiteral("ZZ"), 3, {}, {}, QStringLiteral("tre"))};
    const QString percorso = Testo(QStringLiteral("ORN07___.130"), righe);
    ui::DialogScript script;
    exchange::Gruppo g(Connessioni(), Oggi);
    // The file is sorted in place: the result is read back from the same path.
    ASSERT_TRUE(g.OrdinaOrdine(percorso));
    QFile f(percorso);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Code ZZ is not an article, so it has no department and comes first; then B2 of ALI and V1 of
    // FER. The comparison is on bytes, so the fixed columns and the CRLF at the end of each line
    // must survive.
    EXPECT_EQ(f.readAll(), righe.at(2) + "\r\n" + righe.at(1) + "\r\n" + righe.at(0) + "\r\n");
}

// A package's document table becomes one stock document from the group; with "CancellaPdv" the
// open supplier orders of its articles are cut, an emptied order removed.
TEST_F(GruppoTest, PackageDocumentLoadsStockAndCutsOpenOrders)
{
    // Order 900 to the supplier is still open with a single line, 1 pack of 10 pieces of article
    // 20. The package brings 2 packs of 6, which covers it, so the line goes and the order is left
    // empty.
    Esegui({"INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP) VALUES (20, 'V1', 'Vite', 41)",
            "INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, TIPOCODICE) VALUES (2000, 20, 50, 'V1', "
            "'Gruppo')",
            "INSERT INTO REGISTRO (PROTOCOLLO) VALUES (900)",
            "INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, DOCUMENTO) VALUES (900, 900, 'ORD')",
            "INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO) VALUES (900, 900)",
            "INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, ID_MAG, COLLI, CONFEZIONE) VALUES "
            "(9000, "
            "900, 20, 'ORF', 1, 10)"});
    Imposta(QStringLiteral("CANCELLAPDV"), QStringLiteral("S"));
    const QList<io::CampoTabella> campi{{QStringLiteral("Codice")},
                                        {QStringLiteral("Colli"), io::TipoCampo::Intero},
                                        {QStringLiteral("Confezione"), io::TipoCampo::Numero},
                                        {QStringLiteral("Acquisto"), io::TipoCampo::Numero},
                                        {QStringLiteral("Sc1"), io::TipoCampo::Numero},
                                        {QStringLiteral("Sc2"), io::TipoCampo::Numero},
                                        {QStringLiteral("Sc3"), io::TipoCampo::Numero},
                                        {QStringLiteral("Sc4"), io::TipoCampo::Numero},
                                        {QStringLiteral("Data"), io::TipoCampo::Data},
                                        {QStringLiteral("Numero"), io::TipoCampo::Intero},
                                        {QStringLiteral("Mov"), io::TipoCampo::Intero},
                                        {QStringLiteral("Omaggio")},
                                        {QStringLiteral("ColliO"), io::TipoCampo::Intero},
                                        {QStringLiteral("ConfezioneO"), io::TipoCampo::Numero}};
    const QVariant data = QDateTime(QDate(2024, 3, 5), QTime(0, 0));
    const QString doc = Cartella() + QStringLiteral("Doc00012.db");
    // The first line carries 2 packs of 6 at 1.25 with 10% discount, and 1 free pack of 6. The
    // second names a code the shop does not have and is expected to leave no stock line, without
    // stopping the package.
    io::ScriviTabellaFile(
        doc, QStringLiteral("DocMag"), campi,
        {{QStringLiteral("V1"), 2, 6.0, 1.25, 10.0, 0.0, 0.0, 0.0, data, 12, 1, QString(), 1, 6.0},
         {QStringLiteral("IGNOTO"), 1, 1.0, 1.0, 0.0, 0.0, 0.0, 0.0, data, 12, 2, QString(), 0, 0.0}});
    ui::DialogScript script;
    exchange::Gruppo g(Connessioni(), Oggi);
    // Already set once the Gruppo is built: ORD is the company's supplier order model and ORF the
    // movement code of that model. It is the code the open order's line has, the one to be cut.
    EXPECT_EQ(g.CausaleOrdine, QStringLiteral("ORF"));
    ASSERT_TRUE(g.AggiornaMagazzino(doc));
    EXPECT_TRUE(script.Texts().isEmpty());
    // A single document is left, the one from the group: supplier 50, model DDT as set in
    // GRUPPODOCUMENTO, dated as in the table and not today.
    EXPECT_EQ(
        Sql(QStringLiteral("SELECT F.DOCUMENTO, F.NUMDOC, F.CODICE, CAST(F.DATADOC AS DATE), P.SEGNO, "
                           "P.DESCRIZIONE FROM FATTURE F JOIN PRIMANOTA P ON P.SERIEPRIMA = F.SERIEPRIMA")),
        QStringList{"DDT|12|50|2024-03-05|A|Bolla nr. 12 del 05/03/2024"})
        << "the emptied order is gone";
    // The price with VAT is 1.25 x 1.22 = 1.525, before the discount, which stays in its own
    // column. The free goods are in columns of their own and do not add to the 2 packs.
    EXPECT_EQ(
        Sql(QStringLiteral("SELECT CODICEARTICOLO, CODICEPRODOTTO, COLLI, CONFEZIONE, COLLIOMAGGIO, "
                           "CONFEZIONEOMAGGIO, UNITARIOIE, UNITARIOIC, SC1, ID_MAG, MAGAZZINO, CALCOLA FROM "
                           "MAGAZZINO")),
        QStringList{"20|2000|2|6|1|6|1.25|1.525|10|CAR|1|S"});

    // A code longer than the codes it is looked up as is not cut into another article's: the
    // package is refused naming field, row and file, and registers nothing.
    const QString largo = Cartella() + QStringLiteral("Doc00013.db");
    // "V1" followed by 19 zeros is 21 characters, one more than the twenty a code can have.
    io::ScriviTabellaFile(largo, QStringLiteral("DocMag"), campi,
                          {{QVariant(QStringLiteral("V1") + QString(19, u'0')), 1, 1.0, 1.0, 0.0, 0.0, 0.0,
                            0.0, data, 13, 1, QString(), 0, 0.0}});
    EXPECT_FALSE(g.AggiornaMagazzino(largo));
    EXPECT_EQ(
        script.Texts(),
        QStringList{exchange::kErroreDocumento +
                    QStringLiteral("\nValore non valido nel campo Codice, riga 1, del file %1.").arg(largo)});
    EXPECT_EQ(Sql(QStringLiteral("SELECT COUNT(*) FROM FATTURE")), QStringList{"1"});
}

// The window: a failing order stays, a movements file keeps its copy in a "Storico" made for it,
// a commission none; "Elimina Documento" removes a package but its stock table; a folder whose
// path holds "ART" does not confuse the siblings.
TEST_F(GruppoTest, TheWindowDispatchesKeepsFailuresAndDeletesPackages)
{
    // The folder's own name contains "ART". A sibling found by replacing "Art" anywhere in the
    // path, and not just in the file name, would be looked for in a folder that does not exist.
    const QString cartella = Cartella() + QStringLiteral("ARTICOLI/");
    QDir().mkpath(cartella);
    Imposta(QStringLiteral("GRUPPODOWNLOAD"), cartella);
    // Asks for a copy of the movements files once they are applied. The test finds it in a
    // "Storico" subfolder that it has not created itself.
    Imposta(QStringLiteral("CONSERVARX"), QStringLiteral("S"));
    // No model is called XXX, so any customer order must fail. This is how the test gets one
    // failing file among good ones.
    Imposta(QStringLiteral("MODELLOIMP"), QStringLiteral("XXX"));
    Esegui({"INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP) VALUES (20, 'V1', 'Vite', 41)"});
    {
        ui::DialogScript script;
        // With nothing in the folder canShow answers false after its message, so the window is
        // created but not to be shown.
        std::unique_ptr<QWidget> vuota(Comando().create(nullptr));
        EXPECT_FALSE(Comando().canShow(*vuota));
        EXPECT_EQ(script.Texts(), QStringList{"Nessun documento trovato"});
    }
    // Like Testo, but into the subfolder the window now reads. A failed ASSERT here leaves the
    // lambda alone and not the test.
    const auto scrivi = [&](const QString &nome, const QList<QByteArray> &righe) {
        QFile f(cartella + nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (const QByteArray &r : righe)
            f.write(r + "\r\n");
    };
    Movimento vendita;
    vendita.codice = QStringLiteral("V1");
    scrivi(QStringLiteral("ORN07___.123"), {Ordine(QStringLiteral("V1"), 1, {}, {}, {})});
    scrivi(QStringLiteral("MVN07___.001"), {vendita.Bytes()});
    scrivi(QStringLiteral("OFSEDE__.004"), {Ordine(QStringLiteral("V1"), 1, {}, {}, {})});
    // The content is not a table at all. The window lists these files by their names, and the test
    // deletes them before anything would open them.
    for (const char *nome : {"Art10009.db", "Ean10009.db", "Gar10009.db"})
        scrivi(QLatin1String(nome), {"x"});

    std::unique_ptr<TFGruppo> form(qobject_cast<TFGruppo *>(Comando().create(nullptr)));
    ASSERT_TRUE(Comando().canShow(*form));
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QStringList voci;
    for (int i = 0; i < form->ListBox1->count(); ++i)
        voci << form->ListBox1->item(i)->text();
    // The order is articles, movements, commissions, orders, whatever order the files were written
    // in. The movements line ends with a date the test cannot know beforehand, so its last ten
    // characters are taken from the line itself.
    EXPECT_EQ(voci, (QStringList{"Aggiornamento articoli nr. 10009",
                                 "Movimenti Negozio sette del " + form->ListBox1->item(1)->text().right(10),
                                 "Commissione 004 di Sede centrale", "Ordine nr.123 di Negozio sette"}))
        << Elenco(voci);
    {
        ui::DialogScript script;
        // The answer is queued before the menu entry is triggered, since the question is asked
        // while trigger() runs.
        script.Answer(ui::mrYes);
        form->ListBox1->setCurrentRow(0);
        form->EliminaDocumento1->trigger();
        EXPECT_EQ(script.Texts(), QStringList{"Confermi la cancellazione del documento ricevuto?"});
    }
    // Article and EAN tables are gone and the stock table remains. It is still there after the
    // reading below and has no line in the window.
    EXPECT_EQ(QDir(cartella).entryList(QDir::Files),
              (QStringList{"Gar10009.db", "MVN07___.001", "OFSEDE__.004", "ORN07___.123"}));
    ASSERT_EQ(form->ListBox1->count(), 3);

    ui::DialogScript script;
    // The Return key starts the reading just as the button does. The window goes through all three
    // files: the failing order does not keep the others from being applied.
    QTest::keyClick(form.get(), Qt::Key_Return);
    EXPECT_EQ(script.Texts(), QStringList{exchange::kErroreDocumento}) << "no success after a failure";
    // The order stays so that it can be read again. The commission is removed, and the next check
    // shows that the movements file alone was copied to "Storico".
    EXPECT_EQ(QDir(cartella).entryList(QDir::Files), (QStringList{"Gar10009.db", "ORN07___.123"}));
    EXPECT_EQ(QDir(cartella + QStringLiteral("Storico")).entryList(QDir::Files), QStringList{"MVN07___.001"});
    EXPECT_EQ(Sql(QStringLiteral("SELECT DOCUMENTO FROM FATTURE ORDER BY SERIEPRIMA")),
              (QStringList{"SCO", "ORD"}));
    // After a failure the window stays open with the one line that is left, the failed order. The
    // files that went through are off the list.
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->ListBox1->count(), 1);
}

// A shop's movements file, as the shop writes it, becomes the head office's documents: the
// layouts of writer and reader agree column by column.
TEST_F(GruppoTest, AShopsMovementsFileBecomesHeadOfficeDocuments)
{
    Esegui(
        {"INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP) VALUES (20, 'V1', 'Vite', 41)",
         "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE) VALUES (2000, 20, 'V1', '<Standard>')"});
    QString percorso;
    {
        // The shop that sends has a data folder and a company of its own, gone at the end of the
        // block. Its keys differ from the receiver's on purpose, article 1 against 20 and customer
        // 3, so the file must carry codes for the reading to succeed.
        test::TempDataFolder altra;
        test::Company negozio = test::MakeCompany(CompanySchemaScripts());
        for (const char *sql :
             {"INSERT INTO PUNTATORI (DIVISA) VALUES ('EUR')",
              "INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA) VALUES (1, '22', 'Iva 22%', 22)",
              "INSERT INTO DEPOSITI (NUM_MAG, MAGAZZINO, PDV) VALUES (1, 'Negozio', '01')",
              "INSERT INTO DEPOSITI (NUM_MAG, MAGAZZINO, PDV) VALUES (2, 'Retro', '02')",
              "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ) VALUES (1, 'V1', 'Vite del negozio')",
              "INSERT INTO CLIENTI (COD_CLI, ID_CLI, NOMINATIVO, CITTA) VALUES (3, 'C3', 'Mario Rossi', "
              "'Torino')",
              "INSERT INTO REGISTRO (PROTOCOLLO, DATAREG, DIVISA) VALUES (1, '2024-03-05', 'EUR')",
              "INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, CODICE, SOGGETTO, DOCUMENTO, NUMDOC, DATADOC, "
              "SERIE, "
              "DIFFERITA, OPERATORE) VALUES (1, 1, 3, 'Clienti', 'TRA', 7, '2024-03-05', NULL, 'N', 2)",
              "INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, ID_MAG, COLLI, CONFEZIONE, "
              "UNITARIOIE, "
              "CALCOLA, MAGAZZINO, CORRISPONDENTE, COD_IVA, SC1) VALUES (10, 1, 1, 'TRA', 2, 1.5, 2.1, 'S', "
              "1, 2, 1, "
              "5)",
              "INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, ID_MAG, COLLI, CONFEZIONE, "
              "UNITARIOIE, "
              "CALCOLA, MAGAZZINO, CORRISPONDENTE, COD_IVA, RIGOLIBERO) VALUES (11, 1, 0, 'TRA', 1, 1, 4, "
              "'S', 1, 2, 1, "
              "'Trasporto')"})
            negozio.varnetica->ExecSQL(QString::fromUtf8(sql));
        exchange::OpzioniMovimenti o;
        o.cartella = Cartella();
        o.codiceAffiliato = QStringLiteral("N07");
        o.numero = 1;
        o.oggi = Oggi;
        percorso = exchange::InviaMovimenti(*negozio.varnetica, o);
    }
    // The name is MV, the shop's code filled up to six places with underscores, and the number as
    // a three-digit extension.
    EXPECT_EQ(percorso, Cartella() + QStringLiteral("MVN07___.001"));
    ui::DialogScript script;
    exchange::Gruppo g(Connessioni(), Oggi);
    // 70 is the sending shop. The document is a transfer and not a sale, so it does not go to 70
    // but to the customer named in its lines.
    ASSERT_TRUE(g.AggiornaVendite(percorso, 70));
    EXPECT_TRUE(script.Texts().isEmpty());
    // The customer's code, name and city come from the file and make a new customer. The series
    // was null at the sender and arrives as A.
    EXPECT_EQ(Sql(QStringLiteral(
                  "SELECT F.DOCUMENTO, F.NUMDOC, F.SERIE, F.DIFFERITA, F.OPERATORE, "
                  "CAST(F.DATADOC AS DATE), C.ID_CLI, C.NOMINATIVO, C.CITTA FROM FATTURE F JOIN CLIENTI "
                  "C ON C.COD_CLI = F.CODICE")),
              QStringList{"TRA|7|A|N|2|2024-03-05|C3|Mario Rossi|Torino"})
        << "the customer named in the file is made here";
    // The packs are not kept apart: 2 packs of 1.5 arrive as a quantity of 3, with the unit price
    // still 2.1. The description is the receiver's "Vite" and not the sender's "Vite del negozio",
    // while the free line keeps its own text.
    EXPECT_EQ(Sql(QStringLiteral("SELECT CODICEARTICOLO, RIGOLIBERO, CONFEZIONE, UNITARIOIE, SC1, MAGAZZINO, "
                                 "CORRISPONDENTE, COD_IVA FROM MAGAZZINO ORDER BY SERIEMAG")),
              (QStringList{"20|Vite|3|2.1|5|1|2|1", "0|Trasporto|1|4|0|1|2|1"}));
}

// An article the head office deleted keeps its row and flags its code; the secondary price
// takes the place of the base one under "TaglioPrezzo"; an agent list gets its price and
// commission and no log entry.
TEST_F(GruppoTest, DeletedArticleSecondaryPriceAndAgentList)
{
    Esegui({"INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP) VALUES (30, 'D3', 'Tre', 41)",
            "INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, TIPOCODICE, PREZZOIE, DIVISA, "
            "ELIMINATO) VALUES "
            "(3000, 30, 50, 'D3', 'Gruppo', 2, 'EUR', 'N')"});
    Imposta(QStringLiteral("TAGLIOPREZZO"), QStringLiteral("S"));
    // Names list 6 as the one for the first agent, so the values of Agente1 and Provv1 have a
    // place to go.
    Imposta(QStringLiteral("LISTINOAGENTE1"), 6);
    ui::DialogScript script;
    exchange::Gruppo g(Connessioni(), Oggi);
    g.SvuotaVariazioni();
    // The row is both deleted and priced: base 5,00, secondary 4,50, agent price 7 with commission
    // 3. With false as second argument it comes without a document.
    ASSERT_TRUE(g.AggiornaArticoli(Articoli({{{"Codice", "D3"},
                                              {"Descrizion", "Tre"},
                                              {"Iva", "22"},
                                              {"Eliminato", "S"},
                                              {"Vendita", "5,00"},
                                              {"Vendita2", "4,50"},
                                              {"Agente1", 7.0},
                                              {"Provv1", 3.0}}}),
                                   false));
    EXPECT_TRUE(script.Texts().isEmpty());
    EXPECT_EQ(Sql(QStringLiteral("SELECT COUNT(*) FROM ARTICOLI WHERE COD_ART = 30")), QStringList{"1"});
    EXPECT_EQ(Sql(QStringLiteral("SELECT ELIMINATO FROM LISTFOR WHERE COD_ALT = 3000")), QStringList{"S"});
    // List 3 holds the secondary price of 4.5, not the base 5. The agent's list has its price and
    // its commission in the same row, while the group list has no commission.
    EXPECT_EQ(Sql(QStringLiteral("SELECT LISTINO, PREZZOIC, PROVV FROM LISTCLI ORDER BY LISTINO")),
              (QStringList{"3|4.5|<null>", "6|7|3"}));
    // One entry although two lists were written: the agent's price is not logged. The old purchase
    // price of 2 comes from the code row, and the new price is the one really stored, 4.5.
    EXPECT_EQ(Locale(QStringLiteral("SELECT Cod_Alt, Flag, OAcquisto, NVendita FROM Variazioni")),
              QStringList{"3000|Eliminato|2|4.5"});
}

// A document package as the head office writes it, moved into the shop's download folder as the
// transfer leaves it: one article with its EAN code, and document 12 of two cases of six.
void PacchettoDellaSede(const QString &download)
{
    // The head office writes into a folder of its own first, because the names change on the way
    // to the shop. The folder is temporary and goes when the function ends.
    QTemporaryDir upload;
    {
        test::TempDataFolder altra;
        test::Company sede = test::MakeCompany(CompanySchemaScripts());
        for (const char *sql :
             {"INSERT INTO PUNTATORI (DIVISA, GRUPPO) VALUES ('EUR', 9)",
              "INSERT INTO DIVISE (DIV, DESCRIZIONE, CAMBIO, DECIMALI) VALUES ('EUR', 'Euro', 1, 2)",
              "INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (9, 'SEDE', 'Io')",
              "INSERT INTO CLIENTI (COD_CLI, ID_CLI, NOMINATIVO, ESTREMI, LISTINO) VALUES (40, 'N05', "
              "'Negozio', "
              "'05', 2)",
              "INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA) VALUES (1, '22', 'Iva 22%', 22)",
              "INSERT INTO REPARTI (COD_REP, ID_REP, DES_REP, COD_IVA) VALUES (4, 'VER', 'Vernici', 1)",
              "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP) VALUES (1, 'A1', 'Vernice', 4)",
              "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE, PERIFERICA) VALUES (11, 1, '8001', "
              "'EAN', "
              "'POS')",
              "INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, DIVISA, PREZZOIC) VALUES (1, 2, '', "
              "0, 'EUR', "
              "4.5)",
              "INSERT INTO REGISTRO (PROTOCOLLO, DIVISA) VALUES (12, 'EUR')",
              "INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, CODICE, NUMDOC, DOCUMENTO, DATADOC) VALUES (12, "
              "12, 40, "
              "12, 'DDT', '2024-03-05')",
              "INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, COLLI, CONFEZIONE, UNITARIOIE, "
              "SC1, "
              "CALCOLA) VALUES (120, 12, 1, 2, 6, 1.25, 10, 'N')"})
            sede.varnetica->ExecSQL(QString::fromUtf8(sql));
        // 12 is the key of the document (SERIEPRIMA) and also its number. The customer's list is
        // 2, and the article has its price of 4.5 in that list.
        exchange::OpzioniPacchetto o;
        o.soggetto = QStringLiteral("Clienti");
        o.cartellaUpload = upload.path() + QLatin1Char('/');
        o.oggi = Oggi;
        // Dropping the first three characters gives the name as the shop receives it, which is the
        // renaming done by the transfer. A failed ASSERT ends this function alone, so the tests
        // that go on to use the files check how many arrived.
        for (const QString &f : exchange::EsportaPacchetto(*sede.varnetica, 12, o))
            ASSERT_TRUE(QFile::copy(f, download + QFileInfo(f).fileName().mid(3)));
    }
}

// A document package as the head office writes it, moved into the shop's download folder as the
// transfer leaves it: the article, its EAN code and purchase price, and one stock document.
TEST_F(GruppoTest, APackageFromTheHeadOfficeBecomesArticlesAndAStockDocument)
{
    PacchettoDellaSede(Cartella());
    std::unique_ptr<TFGruppo> form(qobject_cast<TFGruppo *>(Comando().create(nullptr)));
    ASSERT_TRUE(Comando().canShow(*form));
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    ASSERT_EQ(form->ListBox1->count(), 1);
    // A package that carries a document table is listed by its document number, where one without
    // is listed as an update of articles.
    EXPECT_EQ(form->ListBox1->item(0)->text(), QStringLiteral("Documento nr. 00012"));
    ui::DialogScript script;
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Aggiornamento eseguito correttamente.")});
    EXPECT_TRUE(QDir(m_download.path()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(Sql(QStringLiteral(
                  "SELECT L.ID_FOR, L.TIPOCODICE, L.PREZZOIE, A.DESCRIZ FROM LISTFOR L JOIN ARTICOLI A "
                  "ON A.COD_ART = L.COD_ART ORDER BY L.COD_ALT")),
              (QStringList{"A1|Gruppo|1.25|Vernice", "8001|EAN|0|Vernice"}))
        << "with its document the package carries the purchase price";
    // The price left the head office from list 2 and is stored in list 3, the one of the shop's
    // group supplier.
    EXPECT_EQ(Sql(QStringLiteral("SELECT LISTINO, PREZZOIC FROM LISTCLI")), QStringList{"3|4.5"});
    // The document is the shop's own view of the delivery: it is booked to supplier 50 with
    // movement code CAR, while at the head office the same goods went to customer 40.
    EXPECT_EQ(
        Sql(QStringLiteral("SELECT F.DOCUMENTO, F.NUMDOC, F.CODICE, CAST(F.DATADOC AS DATE), M.COLLI, "
                           "M.CONFEZIONE, M.UNITARIOIE, M.SC1, M.ID_MAG FROM FATTURE F JOIN MAGAZZINO M ON "
                           "M.SERIEPRIMA = F.SERIEPRIMA")),
        QStringList{"DDT|12|50|2024-03-05|2|6|1.25|10|CAR"});
}

// A package with a damaged sibling registers nothing and waits; once whole it registers its
// document, and the same package received again does not register it a second time.
TEST_F(GruppoTest, APackageIsRegisteredWholeAndOnlyOnce)
{
    PacchettoDellaSede(Cartella());
    // The package is kept in memory, because a successful reading removes its files and the test
    // must be able to deliver the very same bytes again.
    QHash<QString, QByteArray> copie;
    for (const QString &f : QDir(m_download.path()).entryList(QDir::Files)) {
        QFile file(m_download.filePath(f));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        copie.insert(f, file.readAll());
    }
    ASSERT_EQ(copie.size(), 3) << Elenco(copie.keys());
    // Puts the whole package back into the folder, over whatever is there. With true the EAN table
    // loses its last 300 bytes, which damages it while the article and document tables stay
    // intact.
    const auto rimetti = [&](bool eanTagliata) {
        for (auto it = copie.cbegin(); it != copie.cend(); ++it) {
            QFile file(m_download.filePath(it.key()));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            const bool ean = it.key().startsWith(QStringLiteral("Ean"), Qt::CaseInsensitive);
            file.write(eanTagliata && ean ? it.value().left(it.value().size() - 300) : it.value());
        }
    };
    // One full reading through a new window, which must show a single message starting with the
    // given text. Just the beginning is compared, as an error may be followed by its details.
    const auto leggi = [&](const QString &atteso) {
        std::unique_ptr<TFGruppo> form(qobject_cast<TFGruppo *>(Comando().create(nullptr)));
        ASSERT_TRUE(Comando().canShow(*form));
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        ui::DialogScript script;
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        ASSERT_EQ(script.Texts().size(), 1) << Elenco(script.Texts());
        EXPECT_TRUE(script.Texts().first().startsWith(atteso)) << Elenco(script.Texts());
    };
    const QString fatture = QStringLiteral("SELECT COUNT(*) FROM FATTURE");

    // Another workstation applying what it received: this one is told and applies nothing.
    rimetti(false);
    {
        // Holds the exclusive right to apply received files until the block ends. The window must
        // find it taken, say so and leave both the database and the files alone.
        const exchange::RicezioneEsclusiva altra(*m_dati->Database2);
        leggi(exchange::kRicezioneInCorso);
    }
    EXPECT_EQ(Sql(fatture), QStringList{"0"});
    EXPECT_EQ(QDir(m_download.path()).entryList(QDir::Files).size(), 3);

    rimetti(true);
    // The article table is whole and could have been applied, but no article may appear: the
    // damage to its sibling is found before anything is written.
    leggi(exchange::kErrorePacchetto);
    EXPECT_EQ(Sql(fatture), QStringList{"0"});
    EXPECT_EQ(Sql(QStringLiteral("SELECT COUNT(*) FROM ARTICOLI")), QStringList{"0"}) << "nothing applied";
    EXPECT_EQ(QDir(m_download.path()).entryList(QDir::Files).size(), 3) << "the package waits";

    rimetti(false);
    leggi(QStringLiteral("Aggiornamento eseguito correttamente."));
    EXPECT_EQ(Sql(fatture), QStringList{"1"});
    EXPECT_TRUE(QDir(m_download.path()).entryList(QDir::Files).isEmpty());

    // The same bytes arrive after a successful reading. The user sees an ordinary success and the
    // files are removed, but the document and its stock line stay at one.
    rimetti(false);
    leggi(QStringLiteral("Aggiornamento eseguito correttamente."));
    EXPECT_EQ(Sql(fatture), QStringList{"1"}) << "received again, registered once";
    EXPECT_EQ(Sql(QStringLiteral("SELECT COUNT(*) FROM MAGAZZINO")), QStringList{"1"});
    EXPECT_TRUE(QDir(m_download.path()).entryList(QDir::Files).isEmpty());
}

// "Elimina Documento" waits while another workstation applies what was received; a table of the
// package deleted after the package was first read stops it: it is not reported as applied and
// registers no document.
TEST_F(GruppoTest, APackageDeletedWhileItIsAppliedIsNotCalledApplied)
{
    PacchettoDellaSede(Cartella());
    const QStringList file = QDir(m_download.path()).entryList(QDir::Files);
    ASSERT_EQ(file.size(), 3) << Elenco(file);
    {
        // The block ends the window and the exclusive right before the second part, which must be
        // free to apply the package.
        std::unique_ptr<TFGruppo> form(qobject_cast<TFGruppo *>(Comando().create(nullptr)));
        ASSERT_TRUE(Comando().canShow(*form));
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        const exchange::RicezioneEsclusiva altra(*m_dati->Database2);
        ui::DialogScript script;
        script.Answer(ui::mrYes);
        form->ListBox1->setCurrentRow(0);
        form->EliminaDocumento1->trigger();
        // The question comes first and the refusal after it, even though the answer was yes. All
        // three files must still be there.
        EXPECT_EQ(script.Texts(),
                  (QStringList{QStringLiteral("Confermi la cancellazione del documento ricevuto?"),
                               exchange::kRicezioneInCorso}));
        EXPECT_EQ(QDir(m_download.path()).entryList(QDir::Files), file);
    }
    QString articoli;
    // Finds the article table by its prefix, since it is the one that stands for the package and
    // the one handed to AggiornaPacchetto.
    for (const QString &f : file)
        if (f.startsWith(QStringLiteral("Art"), Qt::CaseInsensitive)) articoli = Cartella() + f;
    ASSERT_FALSE(articoli.isEmpty()) << Elenco(file);
    exchange::Gruppo g(Connessioni(), Oggi);
    // Holds the functions called as the reading goes on. The one for rows is used here as a moment
    // inside the reading at which to change the folder.
    exchange::SeguiGruppo segui;
    // Another workstation deletes the package once its articles are being applied.
    segui.righe = [&](int, int) {
        // Removes the siblings and leaves the article table, the one being read. The function may
        // be called for several rows; removing a file that is already gone just fails without
        // effect.
        for (const QString &f : file)
            if (Cartella() + f != articoli) QFile::remove(Cartella() + f);
    };
    g.Segui(segui);
    ui::DialogScript script;
    // The EAN and document tables existed when the package was first checked and are missing when
    // their turn comes. The result must be a failure, since a true would let the caller clear away
    // a package whose document was not registered.
    EXPECT_FALSE(g.AggiornaPacchetto(articoli, {}));
    ASSERT_EQ(script.Texts().size(), 1) << Elenco(script.Texts());
    EXPECT_TRUE(script.Texts().first().startsWith(exchange::kErrorePacchetto)) << Elenco(script.Texts());
    EXPECT_EQ(Sql(QStringLiteral("SELECT COUNT(*) FROM FATTURE")), QStringList{"0"});
}
