// Sending an update packet from a real company: what each table holds, the marks, and what a
// failure leaves.

#include "datamodel/SchemaScripts.h"
#include "exchange/Invia.h"
#include "exchange/Scarica.h"
#include "platform/db/Claim.h"
#include "platform/db/Database.h"
#include "platform/io/TabellaFile.h"
#include "support/DataFolder.h"
#include "support/TestDatabases.h"

#include <QDate>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <stdexcept>

namespace {

// The sending date and the start of the period are fixed, so the expected texts can be written as
// constants. Rows dated 5 March fall inside the period and rows dated 10 February fall before it.
// The marks read back after a send must equal Oggi, whatever day the tests run.
const QDate Oggi(2024, 3, 20);
const QDate Dalla(2024, 3, 1);

// The columns of a packet file as "Name:TYPE", in order.
QStringList Colonne(const QString &path)
{
    // The inner scope destroys the queries and the connection object before removeDatabase runs.
    // Qt requires this, because removing a connection still in use leaves its queries without a
    // valid connection. The named connection also leaves the default one alone.
    QStringList out;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("InviaColonne"));
        db.setDatabaseName(path);
        // SQLite creates a file that does not exist, so opening succeeds even for a wrong path.
        // That case shows up later as an empty column list that differs from the expected one.
        EXPECT_TRUE(db.open());
        QSqlQuery t(db);
        t.exec(QStringLiteral("select name from sqlite_master where type='table'"));
        // The first table found is taken without looking at its name, which relies on the packet
        // file holding a single table.
        t.next();
        QSqlQuery q(db);
        q.exec(QStringLiteral("pragma table_info(\"%1\")").arg(t.value(0).toString()));
        while (q.next())
            out << q.value(1).toString() + QLatin1Char(':') + q.value(2).toString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("InviaColonne"));
    return out;
}

// Gives each test a new company filled with the same rows and an empty folder for the packets. A
// test takes its options from Opzioni, calls Invia, then reads the written files through Leggi,
// Colonne or Files and the marks through Value. GoogleTest builds a new fixture object for each
// test, so packets, marks and the question counter do not carry over from one test to the next.
class InviaTest : public test::DataFolderTest {
protected:
    void SetUp() override
    {
        m_company = test::MakeCompany(CompanySchemaScripts());
        // The statements run one by one in list order, so the closing DELETE finds registrations 8
        // and 9 already inserted. No statement writes to CESTINO, yet the tests find one row there
        // for each of the two deletions, with its IDTX. The keys differ from the codes they stand
        // for (customer 3 is C03, code row 11 is V-1), so a key that slipped into a packet in
        // place of a code would be noticed.
        for (
            const char *sql : {
                "INSERT INTO PUNTATORI (DIVISA, MODEMID, MAGRIF) VALUES ('EUR', '01', 1)",
                "INSERT INTO DEPOSITI (NUM_MAG, MAGAZZINO, PDV) VALUES (1, 'Sede', '07')",
                "INSERT INTO MISURE (COD_MIS, ID_MIS, DES_MIS) VALUES (1, 'PZ', 'Pezzi')",
                "INSERT INTO IMBALLI (COD_IMB, ID_IMB, DES_IMB) VALUES (1, 'CT', 'Cartone')",
                "INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA, REPARTO) VALUES (1, '22', 'Iva 22', 22, "
                "3)",
                "INSERT INTO REPARTI (COD_REP, ID_REP, DES_REP, COD_IVA) VALUES (1, 'FER', 'Ferramenta', 1)",
                "INSERT INTO REPARTI (COD_REP, ID_REP, DES_REP, COD_IVA) VALUES (2, 'XX', 'Senza iva', 99)",
                "INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO, PART_IVA, INFORMAZIONI) VALUES (1, "
                "'F01', "
                "'Fornitore uno', '01234567890', 'memo fornitore')",
                "INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (2, 'F02', 'Fornitore due')",
                "INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (3, 'V01', 'Vettore')",
                "INSERT INTO CLIENTI (COD_CLI, ID_CLI, NOMINATIVO, PART_IVA, DATA_VAR, VETTORE, COD_IVA) "
                "VALUES (1, "
                "'C01', 'Cliente con iva', '11111111111', '2024-03-05', 3, 1)",
                "INSERT INTO CLIENTI (COD_CLI, ID_CLI, NOMINATIVO, DATA_VAR) VALUES (2, 'C02', 'Privato "
                "cambiato', "
                "'2024-03-05')",
                "INSERT INTO CLIENTI (COD_CLI, ID_CLI, NOMINATIVO, DATA_VAR) VALUES (3, 'C03', 'Privato in "
                "prima "
                "nota', '2023-01-01')",
                "INSERT INTO AGENTI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (1, 'AG1', 'Agente uno')",
                "INSERT INTO MASTRI (COD_MAS, ID_MAS, DES_MAS, FONTE, TIPO) VALUES (1, '10', 'Clienti', "
                "'Clienti', "
                "'Patrimoniale')",
                "INSERT INTO MASTRI (COD_MAS, ID_MAS, DES_MAS, FONTE, TIPO) VALUES (2, '70', 'Ricavi', "
                "'Sottoconti', 'Economico')",
                "INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, ID_SUB, SOTTOCONTO) VALUES (5, 2, '701', "
                "'Vendite')",
                "INSERT INTO CALENDARI (COD_PER, INIZIO, FINE, PROMOZIONE) VALUES (4, '2024-03-01', "
                "'2024-03-31', "
                "'Marzo')",
                // 1: changed, two codes (one EAN) and two prices; 2: changed, department without VAT;
                // 3: not changed since the date.
                "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_MIS, COD_IMB, COD_REP, CONFEZIONE, "
                "NOTE, "
                "ULT_VAR, DATAMAN) VALUES (1, 'A000123', 'Vite', 1, 1, 1, 6, 'nota lunga\nsu due righe', "
                "'2024-03-10', '2024-02-01')",
                "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP, ULT_VAR) VALUES (2, 'B2', 'Dado', "
                "2, "
                "'2024-03-02')",
                "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, ULT_VAR) VALUES (3, 'C3', 'Vecchio', "
                "'2024-01-02')",
                "INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, TIPOCODICE, PREZZOIE) VALUES (11, "
                "1, 1, "
                "'V-1', '<Standard>', 1.5)",
                "INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, TIPOCODICE) VALUES (12, 1, 2, "
                "'8001234567890', 'EAN')",
                "INSERT INTO LISTCLI (COD_ART, LISTINO, PREZZOIC, COD_PER) VALUES (1, 1, 3.5, 4)",
                "INSERT INTO LISTCLI (COD_ART, LISTINO, PREZZOIC, COD_PER) VALUES (1, 2, 3.2, 0)",
                // Registration 1 on the 5th: a customer line, a revenue line, a due date, a
                // commission, a stock line with an article and a free line, a document header.
                "INSERT INTO REGISTRO (PROTOCOLLO, GENERALE, DATAREG, DIVISA, TIPOREG) VALUES (1, 41, "
                "'2024-03-05', "
                "'EUR', 'Vendita')",
                "INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO, "
                "DESCRIZIONE) VALUES "
                "(100, 1, 1, 3, 'D', 122, 'Fattura')",
                "INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO, "
                "DESCRIZIONE) VALUES "
                "(101, 1, 2, 5, 'A', 100, 'Ricavo')",
                "INSERT INTO SCADENZE (SERIESCAD, SERIEPRIMA, PROTOCOLLO, SCADENZA, RATA) VALUES (7, 100, 1, "
                "'2024-04-30', 122)",
                "INSERT INTO PROVVIGIONI (SERIEPROVV, SERIEPRIMA, PROTOCOLLO, COD_SUB, BASE_PROVV, "
                "PERC_PROVV, "
                "PROVVIG) VALUES (3, 100, 1, 1, 100, 5, 5)",
                "INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, CODICEPRODOTTO, ID_MAG, "
                "MAGAZZINO, "
                "COLLI, CONFEZIONE, COD_REP, COD_IVA, CALCOLA) VALUES (1, 100, 1, 11, 'XYZ', 1, 2, 6, 1, 1, "
                "'N')",
                "INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, CODICEPRODOTTO, ID_MAG, "
                "MAGAZZINO, "
                "COLLI, CONFEZIONE, CALCOLA) VALUES (2, 100, 0, 0, 'XYZ', 1, 1, 1, 'N')",
                "INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, DOCUMENTO, SERIE, NUMDOC, DATADOC, SOGGETTO, "
                "CODICE, "
                "AGENTE, PAGAMENTO, VETTORE, IVASPESA1, TOTALE) VALUES (100, 1, 'FAT', 'A', 9, '2024-03-05', "
                "'Clienti', 3, 1, 4, 3, 1, 122)",
                // Registration 2 already sent; registration 3 unsent, from before the date, and
                // received from elsewhere.
                "INSERT INTO REGISTRO (PROTOCOLLO, GENERALE, DATAREG, DATATX, IDTX) VALUES (2, 42, "
                "'2024-03-06', "
                "'2024-03-07', '07-42')",
                "INSERT INTO REGISTRO (PROTOCOLLO, GENERALE, DATAREG, IDTX) VALUES (3, 43, '2024-02-10', "
                "'00-9')",
                "INSERT INTO CHIUSURE (DATA, PREC_CONTANTI, PRELEVAMENTO) VALUES ('2024-02-15', 10, 1)",
                "INSERT INTO CHIUSURE (DATA, PREC_CONTANTI, PRELEVAMENTO) VALUES ('2024-03-15', 20, 2)",
                // Deleted registrations: one from the period, one older.
                "INSERT INTO REGISTRO (PROTOCOLLO, GENERALE, DATAREG, IDTX) VALUES (8, 48, '2024-03-08', "
                "'00-77')",
                "INSERT INTO REGISTRO (PROTOCOLLO, GENERALE, DATAREG, IDTX) VALUES (9, 49, '2024-02-08', "
                "'00-78')",
                "DELETE FROM REGISTRO WHERE PROTOCOLLO IN (8, 9)",
            })
            Main().ExecSQL(QLatin1String(sql));
    }
    // This is the connection the tests send from. The company's other one, system, reaches the
    // same tables and plays the second workstation.
    db::Database &Main() { return *m_company.varnetica; }
    QVariant Value(const QString &sql) { return Main().SelectValue(sql); }

    // Default options for packet numero: movements on, nothing proposed again, no EAN codes. A
    // test changes the returned copy before passing it to Invia.
    exchange::OpzioniInvio Opzioni(int numero)
    {
        exchange::OpzioniInvio o;
        o.numero = numero;
        // QTemporaryDir::path has no final separator, so the slash is added here. Leggi and
        // Colonne build the folder in the same way, and so look where Invia writes.
        o.cartella = m_upload.path() + QLatin1Char('/');
        o.dallaData = Dalla;
        o.oggi = Oggi;
        // The prefix is read from the company's data. It comes out as 07, like the PDV of the
        // depot inserted in SetUp, and registration 41 therefore becomes 07-41.
        o.prefissoIdTx = exchange::PrefissoIdTx(Main());
        // Stands in for the question put to the user about older unsent registrations. It captures
        // the fixture, so the answer is read when Invia asks and not when the options are built.
        // The counter lets a test check how often the question came.
        o.includiAntecedenti = [this] {
            ++m_domande;
            return m_risposta;
        };
        return o;
    }
    // The rows as text, "<null>" for a null value, so that failures print readably.
    QList<QStringList> Leggi(const QString &tabella, int numero, const QStringList &colonne)
    {
        QList<QStringList> out;
        // Values come back in the order of the requested columns, so the expected rows follow the
        // list given by the caller and not the layout of the file.
        for (const QVariantList &row : io::LeggiTabellaFile(
                 exchange::FilePacchetto(m_upload.path() + QLatin1Char('/'), tabella, numero), colonne)) {
            QStringList texts;
            // Null gets its own text because toString would turn it into an empty string. The
            // tests expect both: article 2 has an empty Cod_Mis but a null DataMan.
            for (const QVariant &v : row)
                texts << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            out << texts;
        }
        return out;
    }
    // Folders and hidden entries are listed as well, so a working file or folder left behind by a
    // send is counted too. Sorting by name makes the list comparable with a fixed one.
    QStringList Files()
    {
        return QDir(m_upload.path())
            .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }

    test::Company m_company;
    // The folder and the packets in it are deleted when the fixture is destroyed.
    QTemporaryDir m_upload;
    int m_domande = 0;
    // The default answer is no: unsent registrations from before the date stay out unless a test
    // sets this first.
    bool m_risposta = false;
};

// Checks names, order and declared types of the columns. The receiver depends on this layout, so
// the expected lists are written out by hand instead of being taken from the code under test.
TEST_F(InviaTest, TablesHoldThePartsFieldsInOrderWithTheirTypes)
{
    exchange::Invia(Main(), Opzioni(57));
    // Hand-written from the packet's field lists.
    const QList<std::pair<QString, QString>> expected{
        {"TxArt",
         "Cod_Art:INTEGER Id_Art:TEXT Descriz:TEXT Cod_Mis:TEXT Cod_Imb:TEXT Formato:INTEGER Cod_Rep:TEXT "
         "Reparto:TEXT Confezione:REAL Posizione:TEXT ScortaMin:REAL Distinta:TEXT Elabora:TEXT "
         "Descriz2:TEXT Dettagli:TEXT SubImballo:REAL Blindato:TEXT Foto:TEXT Internet:TEXT Estesa:TEXT "
         "Id_Web:TEXT Iva:INTEGER Rep:INTEGER DataMan:DATE Note:MEMO Marca:TEXT Spese:REAL"},
        {"TxAcq",
         "Cod_Art:INTEGER Id_Cli:TEXT Id_For:TEXT Part_Iva:TEXT TipoCodice:TEXT Cod_Alt:INTEGER "
         "PrezzoIC:REAL PrezzoIE:REAL Divisa:TEXT LottoMin:REAL DataVal:DATE Sconto1:REAL Sconto2:REAL "
         "ScontoSoldiIC:REAL ScontoSoldiIE:REAL QntOmaggio:REAL Periferica:TEXT Manutenzione:TEXT "
         "FlagPresente:TEXT Spese:REAL Etichetta:TEXT Eliminato:TEXT UnitaPresa:REAL RicMin:REAL Peso:TEXT"},
        {"TxVen", "Cod_Art:INTEGER Cod_Alt:INTEGER Listino:INTEGER PrezzoIC:REAL PrezzoIE:REAL Divisa:TEXT "
                  "Sconto1:REAL Sconto2:REAL Tabella:INTEGER Note:TEXT NxM:REAL ValoreIC:REAL ValoreIE:REAL "
                  "QntOmaggio:REAL Premio:REAL Id_For:TEXT Inizio_Off:DATE Fine_Off:DATE Promozione:TEXT"},
        {"TxFor",
         "Id_Cli:TEXT Nominativo:TEXT Aggiuntiva:TEXT Indirizzo:TEXT Cap:TEXT Citta:TEXT Prov:TEXT "
         "Cod_Fisc:TEXT Part_Iva:TEXT Estremi:TEXT Telefono:TEXT Fax:TEXT Cellulare:TEXT Divisa:TEXT "
         "Listino:INTEGER Dare:REAL Avere:REAL OrdineMinimo:REAL MantieniOrdine:TEXT PostaElettronica:TEXT "
         "Informazioni:MEMO"},
        {"TxReg",
         "Generale:INTEGER Protocollo:INTEGER DataReg:DATE DataRif:DATE Divisa:TEXT TipoReg:TEXT IdTx:TEXT"},
        {"TxPri",
         "Serieprima:INTEGER Protocollo:INTEGER Descrizione:TEXT Importo:REAL Segno:TEXT Id_Mas:TEXT "
         "Des_Mas:TEXT Tipo:TEXT Fonte:TEXT Id_Sub:TEXT Sottoconto:TEXT"},
        {"TxSca", "Protocollo:INTEGER Serieprima:INTEGER Seriescad:INTEGER Scadenza:DATE Rata:REAL"},
        {"TxPro",
         "Protocollo:INTEGER Serieprima:INTEGER Base_Provv:REAL Perc_Provv:REAL Provvig:REAL Extra:REAL "
         "Id_Sub:TEXT Agente:TEXT"},
        {"TxMag",
         "Serieprima:INTEGER Colli:INTEGER Confezione:REAL ColliOmaggio:INTEGER ConfezioneOmaggio:REAL "
         "UnitarioIE:REAL UnitarioIC:REAL Sc1:REAL Sc2:REAL Sc3:REAL Sc4:REAL ValoreOmaggioIE:REAL "
         "ValoreOmaggioIC:REAL Provv:REAL Extra:REAL Id_Mag:TEXT Magazzino:INTEGER Corrispondente:INTEGER "
         "Calcola:TEXT Divisa:TEXT Note:TEXT RigoLibero:TEXT Evaso:REAL Disponibile:TEXT Cauzione:REAL "
         "FlagCauzione:TEXT Incassi:REAL Id_Rep:TEXT Id_Iva:TEXT Id_For:TEXT Id_Pro:TEXT TipoCodice:TEXT"},
        {"TxDel", "IdTx:TEXT"},
        {"TxChi", "Data:DATE Prec_Contanti:REAL Prec_Assegni:REAL Resta_Contanti:REAL Resta_Assegni:REAL "
                  "Prelevamento:REAL DataTx:DATE"},
    };
    // EXPECT lets the loop go on after a mismatch, so one run reports each table that differs,
    // with its name.
    for (const auto &[table, columns] : expected)
        EXPECT_EQ(Colonne(exchange::FilePacchetto(m_upload.path() + QLatin1Char('/'), table, 57))
                      .join(QLatin1Char(' ')),
                  columns)
            << table.toStdString();
    // The document header's 76 fields: the first, some in the middle, the last.
    const QStringList fat =
        Colonne(exchange::FilePacchetto(m_upload.path() + QLatin1Char('/'), QStringLiteral("TxFat"), 57));
    // ASSERT stops the test here if the count is wrong, because the checks below go by position
    // and last() must not be called on an empty list.
    ASSERT_EQ(fat.size(), 76);
    EXPECT_EQ(fat.mid(0, 4),
              (QStringList{"Protocollo:INTEGER", "Serieprima:INTEGER", "NumDoc:INTEGER", "DataDoc:DATE"}));
    // Positions count from zero, so these are the 23rd and 24th fields.
    EXPECT_EQ(fat.mid(22, 2), (QStringList{"Pagamento:INTEGER", "Id_Age:TEXT"}));
    EXPECT_EQ(fat.mid(61, 1), (QStringList{"NumeroCMR:INTEGER"}));
    EXPECT_EQ(fat.last(), QStringLiteral("Operatore:TEXT"));
    // Thirteen files are the eleven tables in the list above, TxFat and TxCli. The count also
    // shows that nothing else was left in the folder.
    EXPECT_EQ(Files().size(), 13) << Files().join(QLatin1Char(' ')).toStdString();
}

// Follows one packet from its rows to the marks, then sends twice more to see what the marks hold
// back. Customer C02 is the telling absence in TxCli: it changed in March, but has no VAT number
// and no journal line names it.
TEST_F(InviaTest, RowsCarryCodesNotKeysAndTheMarksAreSet)
{
    const exchange::PacchettoScritto scritto = exchange::Invia(Main(), Opzioni(57));
    EXPECT_EQ(m_domande, 1) << "registration 3 is unsent and older than the date";

    const QList<QStringList> art = Leggi(
        QStringLiteral("TxArt"), 57,
        {"Cod_Art", "Id_Art", "Cod_Mis", "Cod_Imb", "Cod_Rep", "Reparto", "Iva", "Rep", "DataMan", "Note"});
    // The rows are indexed below, so a wrong count has to end the test here. Article 3 last
    // changed in January and stays out.
    ASSERT_EQ(art.size(), 2);
    // Keys 1, 1 and 1 leave as the codes PZ, CT and FER. Rep is the REPARTO of the VAT row reached
    // through the department: article 1, department 1, VAT row 1, value 3. The note keeps its line
    // break.
    EXPECT_EQ(art[0], (QStringList{"1", "A000123", "PZ", "CT", "FER", "Ferramenta", "22", "3", "2024-02-01",
                                   "nota lunga\nsu due righe"}));
    // Department 2 points to VAT key 99, which does not exist. The article is still sent with its
    // department code, and Iva and Rep become 0. Unit and packaging, which it does not have, give
    // empty texts, while an unset date or note stays null.
    EXPECT_EQ(art[1], (QStringList{"2", "B2", "", "", "XX", "Senza iva", "0", "0", "<null>", "<null>"}));

    // Without EAN and PLU codes only the standard row goes; its supplier with it.
    const QList<QStringList> acq =
        Leggi(QStringLiteral("TxAcq"), 57, {"Cod_Art", "Id_Cli", "Id_For", "Part_Iva", "TipoCodice"});
    EXPECT_EQ(acq, (QList<QStringList>{{"1", "F01", "V-1", "01234567890", "<Standard>"}}));
    const QList<QStringList> ven =
        Leggi(QStringLiteral("TxVen"), 57, {"Listino", "PrezzoIC", "Inizio_Off", "Fine_Off", "Promozione"});
    // Price list 1 refers to calendar 4 and takes its dates and name. Price list 2 has COD_PER 0,
    // which matches no calendar: its dates are null and its promotion name is an empty text.
    EXPECT_EQ(ven, (QList<QStringList>{{"1", "3.5", "2024-03-01", "2024-03-31", "Marzo"},
                                       {"2", "3.2", "<null>", "<null>", ""}}));
    // F02 is linked to the article only by the EAN row, which was left out, and V01 is only a
    // carrier. Neither of them is sent.
    EXPECT_EQ(Leggi(QStringLiteral("TxFor"), 57, {"Id_Cli", "Informazioni"}),
              (QList<QStringList>{{"F01", "memo fornitore"}}));

    // Customers: the changed one with a VAT number; the private one named by a journal line.
    EXPECT_EQ(Leggi(QStringLiteral("TxCli"), 57, {"Id_Cli", "Vettore", "Cod_Iva"}),
              (QList<QStringList>{{"C01", "V01", "22"}, {"C03", "", ""}}));

    // Registration 2 already has a sending date, and registration 3 is older than the period with
    // the answer no. Registration 1 had no identity and receives one from the prefix and its
    // GENERALE: 07 and 41 give 07-41.
    EXPECT_EQ(Leggi(QStringLiteral("TxReg"), 57, {"Generale", "Protocollo", "DataReg", "IdTx"}),
              (QList<QStringList>{{"41", "1", "2024-03-05", "07-41"}}));
    // The ledger's FONTE tells in which table COD_SUB has to be looked up. Key 3 under Clienti is
    // customer C03, and key 5 under Sottoconti is sub-account 701.
    EXPECT_EQ(Leggi(QStringLiteral("TxPri"), 57, {"Serieprima", "Id_Mas", "Fonte", "Id_Sub", "Sottoconto"}),
              (QList<QStringList>{{"100", "10", "Clienti", "C03", "Privato in prima nota"},
                                  {"101", "70", "Sottoconti", "701", "Vendite"}}));
    EXPECT_EQ(Leggi(QStringLiteral("TxSca"), 57, {"Serieprima", "Scadenza", "Rata"}),
              (QList<QStringList>{{"100", "2024-04-30", "122"}}));
    EXPECT_EQ(Leggi(QStringLiteral("TxPro"), 57, {"Id_Sub", "Agente", "Provvig"}),
              (QList<QStringList>{{"AG1", "Agente uno", "5"}}));
    // The first line finds supplier, product code and code type through LISTFOR row 11. The free
    // line has 0 for both keys, and its Id_For carries the mark >.< while the other codes are
    // empty.
    EXPECT_EQ(Leggi(QStringLiteral("TxMag"), 57,
                    {"Serieprima", "Id_Rep", "Id_Iva", "Id_For", "Id_Pro", "TipoCodice"}),
              (QList<QStringList>{{"100", "FER", "22", "F01", "V-1", "<Standard>"},
                                  {"100", "", "", ">.<", "", ""}}));
    // The number 3 appears twice in the header with two meanings: CODICE 3 is customer C03,
    // because SOGGETTO is Clienti, and VETTORE 3 is supplier V01. VAT key 1 becomes the code 22,
    // and PAGAMENTO 4 leaves as 0.
    EXPECT_EQ(Leggi(QStringLiteral("TxFat"), 57,
                    {"Protocollo", "Id_Cli", "Id_Age", "Vettore", "IvaSpesa1", "Pagamento", "DataDoc"}),
              (QList<QStringList>{{"1", "C03", "AG1", "V01", "22", "0", "2024-03-05"}}));
    // Registration 8, dated 8 March, is announced as deleted. Registration 9, dated 8 February, is
    // before the period.
    EXPECT_EQ(Leggi(QStringLiteral("TxDel"), 57, {"IdTx"}), (QList<QStringList>{{"00-77"}}));
    // DataTx in the packet already carries the day of sending, although the row in CHIUSURE had no
    // such date before the send.
    EXPECT_EQ(Leggi(QStringLiteral("TxChi"), 57, {"Data", "Prelevamento", "DataTx"}),
              (QList<QStringList>{{"2024-03-15", "2", "2024-03-20"}}));
    EXPECT_EQ(scritto.righe.value(QStringLiteral("TxArt")), 2);

    // Marks: sent articles and registrations, the closing; the older deletion stays recorded.
    EXPECT_EQ(Value(QStringLiteral("SELECT ULT_TX FROM ARTICOLI WHERE COD_ART = 1")).toDate(), Oggi);
    // Article 3 was not in the packet, so it must not look as if it had been sent.
    EXPECT_TRUE(Value(QStringLiteral("SELECT ULT_TX FROM ARTICOLI WHERE COD_ART = 3")).isNull());
    // The identity is written back to the registration, so a later packet sends the same one and
    // the receiver can recognise it.
    EXPECT_EQ(Value(QStringLiteral("SELECT IDTX FROM REGISTRO WHERE PROTOCOLLO = 1")).toString(),
              QStringLiteral("07-41"));
    EXPECT_EQ(Value(QStringLiteral("SELECT DATATX FROM REGISTRO WHERE PROTOCOLLO = 1")).toDate(), Oggi);
    // Saying no leaves registration 3 unsent, so it can still go with a later packet.
    EXPECT_TRUE(Value(QStringLiteral("SELECT DATATX FROM REGISTRO WHERE PROTOCOLLO = 3")).isNull());
    EXPECT_EQ(Value(QStringLiteral("SELECT DATATX FROM CHIUSURE WHERE DATA = '2024-03-15'")).toDate(), Oggi);
    // LIST joins the values of the rows with commas, so a bare 00-78 means one row is left: the
    // deletion that was sent has been taken out of CESTINO.
    EXPECT_EQ(Value(QStringLiteral("SELECT LIST(IDTX) FROM CESTINO")).toString(), QStringLiteral("00-78"));

    // The next packet holds nothing already sent, unless asked to propose it again.
    exchange::Invia(Main(), Opzioni(58));
    // Articles 1 and 2 changed on 10 and 2 March and are now marked 20 March, so neither counts as
    // still to be sent.
    EXPECT_TRUE(Leggi(QStringLiteral("TxArt"), 58, {"Id_Art"}).isEmpty());
    EXPECT_TRUE(Leggi(QStringLiteral("TxReg"), 58, {"IdTx"}).isEmpty());
    exchange::OpzioniInvio ancora = Opzioni(59);
    // Rows already marked are taken again if they belong to the period.
    ancora.riproponi = true;
    ancora.eanPlu = true;
    exchange::Invia(Main(), ancora);
    EXPECT_EQ(Leggi(QStringLiteral("TxArt"), 59, {"Id_Art"}).size(), 2);
    // With EAN codes on, code row 12 joins the standard row 11.
    EXPECT_EQ(Leggi(QStringLiteral("TxAcq"), 59, {"Id_For"}).size(), 2) << "EAN codes included";
    // Registration 2, sent before this test with identity 07-42, now comes back as well.
    // Registration 3 stays out, because the answer is still no.
    EXPECT_EQ(Leggi(QStringLiteral("TxReg"), 59, {"IdTx"}), (QList<QStringList>{{"07-41"}, {"07-42"}}))
        << "identities kept";
}

// Looks at the two choices that change what a packet contains: the answer yes to the question
// about older registrations, and a send without movements.
TEST_F(InviaTest, OlderUnsentRegistrationsOnYesAndNoMovementsGivesFiveTables)
{
    m_risposta = true;
    exchange::Invia(Main(), Opzioni(60));
    // Registration 3 came from elsewhere and keeps its identity 00-9. A new one built from its
    // GENERALE 43 would make it a different registration for whoever receives it.
    EXPECT_EQ(Leggi(QStringLiteral("TxReg"), 60, {"IdTx"}), (QList<QStringList>{{"00-9"}, {"07-41"}}));
    // The yes reaches the closings too: the one of 15 February, before the period, is now
    // included.
    EXPECT_EQ(Leggi(QStringLiteral("TxChi"), 60, {"Data"}),
              (QList<QStringList>{{"2024-02-15"}, {"2024-03-15"}}));
    // Deletions do not follow that answer. 00-78 from February stays out, just as it does when the
    // answer is no.
    EXPECT_EQ(Leggi(QStringLiteral("TxDel"), 60, {"IdTx"}), (QList<QStringList>{{"00-77"}}))
        << "from the date in the box";

    exchange::OpzioniInvio senza = Opzioni(61);
    senza.movimenti = false;
    // Packet 60 has marked the articles and registrations it sent. Proposing them again keeps
    // those marks from deciding what packet 61 holds.
    senza.riproponi = true;
    exchange::Invia(Main(), senza);
    // The files of packet 60 are still in the folder, so only names containing 61. are kept.
    QStringList sessantuno = Files().filter(QStringLiteral("61."));
    EXPECT_EQ(sessantuno,
              (QStringList{"TxAcq61.db", "TxArt61.db", "TxCli61.db", "TxFor61.db", "TxVen61.db"}));
    // TxCli is among the five files even without movements, but it has no rows, not even for C01,
    // which packet 57 includes.
    EXPECT_TRUE(Leggi(QStringLiteral("TxCli"), 61, {"Id_Cli"}).isEmpty());
}

// Files and marks must appear together or not at all. A packet without marks would be sent twice,
// and marks without a packet would keep rows from ever reaching the other side.
TEST_F(InviaTest, AFailureAfterTheFilesAreWrittenLeavesNoFileAndNoMark)
{
    exchange::OpzioniInvio o = Opzioni(62);
    o.stato = [](const QString &testo) {
        // The exception is raised from inside the progress callback, at the last message. The
        // comparison needs the exact text: if Invia worded it differently, nothing would be thrown
        // and the EXPECT_THROW below would fail.
        if (testo == QLatin1String("Fatto.")) throw std::runtime_error("disco pieno");
    };
    EXPECT_THROW(exchange::Invia(Main(), o), std::runtime_error);
    EXPECT_TRUE(Files().isEmpty()) << Files().join(QLatin1Char(' ')).toStdString();
    // ULT_TX was null before the send, so null here means the mark was never written or was
    // undone.
    EXPECT_TRUE(Value(QStringLiteral("SELECT ULT_TX FROM ARTICOLI WHERE COD_ART = 1")).isNull());
    EXPECT_TRUE(Value(QStringLiteral("SELECT DATATX FROM REGISTRO WHERE PROTOCOLLO = 1")).isNull());
    // Both deletions are still recorded, so 00-77 can go with the next packet.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM CESTINO")).toInt(), 2);

    // A link check that fails stops the send before anything is collected.
    exchange::OpzioniInvio v = Opzioni(63);
    v.verificaCollegamenti = [] { throw std::runtime_error("collegamenti"); };
    EXPECT_THROW(exchange::Invia(Main(), v), std::runtime_error);
    EXPECT_TRUE(Files().isEmpty());
}

// Another workstation is sending an article of this packet right now: this one is refused naming
// it, writes no file and marks nothing; once the other one is done, this one sends the rest.
TEST_F(InviaTest, AnArticleAnotherWorkstationIsSendingRefusesThePacketNamingIt)
{
    // A second connection to the same company, with a transaction of its own, behaves towards
    // Invia like another workstation.
    db::Database &altra = *m_company.system;
    altra.StartTransaction();
    // The update is not committed, so it holds the row of article 1 while Invia tries to take it.
    // Its date, 19 March, differs from Oggi, which shows whose mark is in force afterwards.
    altra.ExecSQL(QStringLiteral("UPDATE ARTICOLI SET ULT_TX = '2024-03-19' WHERE COD_ART = 1"));
    try {
        exchange::Invia(Main(), Opzioni(64));
        // Reached only if Invia returns normally. An exception of another type is not caught here
        // and fails the test as well.
        ADD_FAILURE() << "the packet was made";
    } catch (const db::ItemTaken &presa) {
        // The message gives the article's code and description, A000123 and Vite, so the user
        // knows which one is taken.
        EXPECT_EQ(
            presa.Message(),
            QStringLiteral("L'articolo A000123 Vite è già in invio da un'altra postazione: il pacchetto non "
                           "è stato creato. Ripetere l'invio al termine dell'altra postazione."));
    }
    EXPECT_TRUE(Files().isEmpty()) << Files().join(QLatin1Char(' ')).toStdString();
    // The registration was not in dispute, but it belongs to the refused packet and must stay
    // unsent too.
    EXPECT_TRUE(Value(QStringLiteral("SELECT DATATX FROM REGISTRO WHERE PROTOCOLLO = 1")).isNull());

    // The commit releases the row and makes the mark of 19 March visible. Article 1 changed on 10
    // March, before that mark, so the next packet holds only B2.
    altra.Commit();
    exchange::Invia(Main(), Opzioni(65));
    EXPECT_EQ(Leggi(QStringLiteral("TxArt"), 65, {QStringLiteral("Id_Art")}),
              (QList<QStringList>{{QStringLiteral("B2")}}));
    EXPECT_EQ(Value(QStringLiteral("SELECT DATATX FROM REGISTRO WHERE PROTOCOLLO = 1")).toDate(), Oggi);
}

// The packet received by another installation: registrations under its own keys, codes back to
// its keys, missing ledgers, sub-accounts and agents created; received twice, once.
TEST_F(InviaTest, RegistrationsReachAnotherCompanyOnceUnderItsKeys)
{
    exchange::Invia(Main(), Opzioni(57));
    // Declared before b, so it is destroyed after it and outlives the second company.
    test::TempDataFolder altra;
    test::Company b = test::MakeCompany(CompanySchemaScripts());
    db::Database &dest = *b.varnetica;
    // The receiver has the same codes under other keys: VAT 22 is 6, department FER is 8, supplier
    // F01 is 300, article A000123 is 70 and its standard code is 71. The numbers in PUNTATORI are
    // far from the sender's keys, so a key copied unchanged would stand out. Code B2 already
    // belongs to an article here, with another description.
    for (const char *sql : {
             "INSERT INTO PUNTATORI (DIVISA, PROTOCOLLO, SERIEPRIMA, ARTICOLI, ALTERNATIVI) VALUES ('EUR', "
             "500, "
             "900, 200, 300)",
             "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ) VALUES (99, 'B2', 'Codice già usato qui')",
             "INSERT INTO IVA (COD_IVA, ID_IVA, ALI_IVA) VALUES (6, '22', 22)",
             "INSERT INTO REPARTI (COD_REP, ID_REP, DES_REP) VALUES (8, 'FER', 'Ferramenta')",
             "INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (300, 'F01', 'Fornitore uno')",
             "INSERT INTO ARTICOLI (COD_ART, ID_ART) VALUES (70, 'A000123')",
             "INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, TIPOCODICE) VALUES (71, 70, 300, "
             "'V-1', "
             "'<Standard>')",
         })
        dest.ExecSQL(QLatin1String(sql));
    exchange::Scarico scarico(dest, m_upload.path() + QLatin1Char('/'), 57, Oggi);
    // Returns each row as one text with its fields separated by a bar, and null written out, so
    // whole results can be compared as string lists.
    const auto righe = [&](const char *sql) {
        QSqlQuery q = dest.Run(QLatin1String(sql));
        QStringList out;
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            out << row.join(QLatin1Char('|'));
        }
        return out;
    };
    // The same packet is received twice, and the checks are inside the loop: the second round must
    // end in the same state as the first, with nothing doubled.
    for (int volta = 0; volta < 2; ++volta) {
        // Suppliers, articles and customers go in first, because the registrations name them by
        // code and those codes have to find a key here.
        scarico.Fornitori();
        scarico.Articoli(*b.system, {});
        scarico.Clienti();
        scarico.Registrazioni(*b.system);
        scarico.Chiusure();
        scarico.Cancellazioni();
        const int cliente =
            dest.SelectValue(QStringLiteral("SELECT COD_CLI FROM CLIENTI WHERE ID_CLI = 'C03'")).toInt();
        // The key of C03 is assigned on arrival, so it is read back and used in the expected rows
        // below. A missing customer would give 0, and the test stops here.
        ASSERT_GT(cliente, 0);
        // A single row after each round shows that the second reception did not add another
        // registration. The identity is still the sender's.
        EXPECT_EQ(righe("SELECT IDTX, CAST(DATAREG AS DATE), CAST(DATATX AS DATE) FROM REGISTRO"),
                  (QStringList{"07-41|2024-03-05|2024-03-20"}))
            << volta;
        const int protocollo = dest.SelectValue(QStringLiteral("SELECT PROTOCOLLO FROM REGISTRO")).toInt();
        // The sender's key was 1, while the counter here starts from 500. Only the lower bound is
        // checked, not an exact key.
        EXPECT_GT(protocollo, 500) << "a key of this installation";
        // Ledgers 10 and 70 were not among the rows inserted here. SEGNO decides the side: D with
        // 122 gives DARE 122 and AVERE 0, and A with 100 gives 0 and 100.
        EXPECT_EQ(
            righe("SELECT M.ID_MAS, M.FONTE, P.COD_SUB, P.DARE, P.AVERE FROM PRIMANOTA P JOIN MASTRI M ON "
                  "M.COD_MAS = P.COD_MAS ORDER BY P.SERIEPRIMA"),
            (QStringList{
                QStringLiteral("10|Clienti|%1|122|0").arg(cliente),
                QStringLiteral("70|Sottoconti|%1|0|100")
                    .arg(dest.SelectValue(QStringLiteral("SELECT COD_SUB FROM SOTTOCONTI WHERE ID_SUB = "
                                                         "'701'"))
                             .toInt())}));
        // The query above lists two lines. This one shows that both belong to the registration
        // that exists now, so no line is left from a replaced copy.
        EXPECT_EQ(
            righe("SELECT COUNT(*) FROM PRIMANOTA WHERE PROTOCOLLO IN (SELECT PROTOCOLLO FROM REGISTRO)"),
            QStringList{"2"});
        EXPECT_EQ(
            righe("SELECT A.ID_CLI, P.PROVVIG FROM PROVVIGIONI P JOIN AGENTI A ON A.COD_CLI = P.COD_SUB"),
            QStringList{"AG1|5"});
        // Carrier V01 was not among the suppliers in the packet and does not exist here, so
        // VETTORE becomes 0. The VAT code 22 finds the local key 6.
        EXPECT_EQ(righe("SELECT CODICE, VETTORE, IVASPESA1, PAGAMENTO, TOTALE FROM FATTURE"),
                  (QStringList{QStringLiteral("%1|0|6|0|122").arg(cliente)}));
        EXPECT_EQ(righe("SELECT CAST(SCADENZA AS DATE), RATA FROM SCADENZE"), QStringList{"2024-04-30|122"});
        // The codes FER, 22, F01 and V-1 are turned back into the keys 8, 6, 70 and 71 of this
        // company. The free line keeps 0 in the four fields.
        EXPECT_EQ(
            righe("SELECT CODICEARTICOLO, CODICEPRODOTTO, COD_REP, COD_IVA FROM MAGAZZINO ORDER BY SERIEMAG"),
            (QStringList{"70|71|8|6", "0|0|0|0"}));
        // In the sending company, deleting a registration leaves a row in CESTINO, and such rows
        // go out as TxDel. Replacing the first copy in the second round must not leave one.
        EXPECT_TRUE(righe("SELECT IDTX FROM CESTINO").isEmpty())
            << "the replaced copy is not sent on as a deletion";
    }
}

} // namespace
