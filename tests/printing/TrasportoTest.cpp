// The transport papers: the carrier delivery list (code 66) with the parcel labels it writes,
// and the CMR consignment note (code 78) once per copy row.
#include "DocumentFixture.h"

#include "app/ReportRegistry.h"
#include "app/Session.h"
#include "datamodel/SchemaScripts.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/db/Schema.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Engine.h"
#include "platform/report/Export.h"
#include "platform/report/Prepared.h"
#include "printing/CodeBox.h"
#include "printing/Imposta.h"
#include "printing/LookupBox.h"
#include "printing/RDialog.h"
#include "printing/RepBor.h"
#include "printing/ReportCodes.h"
#include "support/DataFolder.h"
#include "support/LayoutCheck.h"
#include "support/TestDatabases.h"
#include "warehouse/RepColli.h"

#include <QLineEdit>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace printtest {
namespace {

constexpr int kVettore = 2; // the supplier "Bianchi Forniture"

// A test stores deliveries with Consegna and then creates a TRepBor. Its constructor does the
// work: it checks the parameters, runs the query on the company data and writes the parcel labels
// to the Colli table of Database3. The deliveries must therefore be there first, and the labels
// can be read without printing anything.
class TrasportoTest : public DocumentoTest {
protected:
    void SetUp() override
    {
        DocumentoTest::SetUp();
        if (!app::IsRegistered(66)) printing::RegisterReports();
        app::CurrentSession().formats = app::BuildDisplayFormats(2, 2);
        SetSetting(QStringLiteral("Divisa"), QStringLiteral("EUR"));
        SetSetting(QStringLiteral("User_Logo"), QStringLiteral("Ferramenta Rossi"));
        Exec(QStringLiteral(
            "INSERT INTO AGENTI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (5, 'A5', 'Verdi Paolo')"));
        // The customer is closed on Monday and is marked for the morning but not for the
        // afternoon, so the list has one of the two words to print and one to leave out.
        Exec(QStringLiteral("UPDATE CLIENTI SET ID_CLI = 'C1', INDIRIZZO = 'Via Po 3', CAP = '10100', "
                            "CITTA = 'Torino', PROV = 'TO', TELEFONO = '011 123', CHIUSURA = 'Lunedì', "
                            "MATTINA = 'S', POMERIGGIO = 'N' WHERE COD_CLI = 1"));
    }

    // A registered delivery note of customer 1 for the carrier on 14/12/2026 at 09.00, marked for
    // the carrier's list; `altro` overrides or adds FATTURE columns.
    void Consegna(int numero, int colli, const QString &lettera, const QVariantMap &altro = {})
    {
        // Number 12 becomes protocol 112 and series 1120. The two keys differ, so a join on the
        // wrong column would find nothing.
        const int protocollo = 100 + numero;
        Exec(QStringLiteral(
                 "INSERT INTO REGISTRO (PROTOCOLLO, DIVISA, TIPOREG) VALUES (?, 'EUR', 'Documento')"),
             {protocollo});
        Exec(
            QStringLiteral("INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO) "
                           "VALUES (?, ?, 10, 1, 'D', 120)"),
            {protocollo * 10, protocollo});
        QVariantMap f = {{"SERIEPRIMA", protocollo * 10},
                         {"PROTOCOLLO", protocollo},
                         {"TIPODOC", "Bolla"},
                         {"NUMDOC", numero},
                         {"SERIE", "A"},
                         {"DATADOC", QDateTime(QDate(2026, 12, 13), QTime(0, 0))},
                         {"CODICE", 1},
                         {"VETTORE", kVettore},
                         {"DATARIT", QDate(2026, 12, 14)},
                         {"TRASPORTOMEZZO", "Vettore"},
                         {"ORATRASPORTO", "09.00"},
                         {"BORDERO", "S"},
                         {"COLLI", colli},
                         {"LETTERAVETTURA", lettera},
                         {"CONTRASSEGNO", 120.5},
                         {"IMPORTOASSICURATO", 300.0},
                         {"PORTOFRANCO", "S"},
                         {"DESTINAZIONEDIVERSA", "N"},
                         {"AGENTE", 5},
                         {"NOTE", QStringLiteral("Scarico in cortile %1").arg(numero)}};
        // Inserting under an existing key replaces the default. Keys are compared with their case,
        // so the overrides have to be in capitals like those above.
        for (auto it = altro.cbegin(); it != altro.cend(); ++it)
            f.insert(it.key(), it.value());
        // Counted after the overrides are in, so a column added by the caller gets its placeholder
        // too.
        QStringList segnaposti(f.size(), QStringLiteral("?"));
        // keys() and values() of a map come in the same key order, which is what keeps each value
        // under its own column.
        Exec(QStringLiteral("INSERT INTO FATTURE (%1) VALUES (%2)")
                 .arg(f.keys().join(u','), segnaposti.join(u',')),
             f.values());
    }

    // The default window from 08.00 to 12.00 holds the 09.00 that Consegna stores. The date is
    // passed as text, as typed, so a test can also give one that does not exist.
    static printing::ParametriBordero Parametri(const QString &data = QStringLiteral("14/12/2026"))
    {
        return {kVettore, QStringLiteral("Bianchi Forniture"), data, QStringLiteral("08.00"),
                QStringLiteral("12.00")};
    }

    // A row of the label table. The generated comparison lets EXPECT_EQ check whole lists at once.
    struct Collo {
        int collo, colli;
        QString nominativo, prov, documento, agente;
        bool operator==(const Collo &) const = default;
    };
    std::vector<Collo> Colli() const
    {
        std::vector<Collo> colli;
        // The explicit order makes the result independent of the order in which the labels were
        // written.
        QSqlQuery q = m_dati->Database3->Run(QStringLiteral(
            "SELECT Collo, Colli, Nominativo, Prov, Documento, Agente FROM Colli ORDER BY Documento, Collo"));
        while (q.next())
            colli.push_back({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(),
                             q.value(3).toString(), q.value(4).toString(), q.value(5).toString()});
        return colli;
    }

    // Leaves a label from an earlier list. Afterwards it shows whether the table was rewritten: it
    // is gone after a successful run and still there when the run stopped on its parameters.
    void ColloVecchio()
    {
        m_dati->Database3->ExecSQL(
            QStringLiteral("INSERT INTO Colli (Collo, Colli, Nominativo) VALUES (1, 1, 'Vecchio')"));
    }

    static QString Testo(const rep::PreparedReport &prepared)
    {
        QString testo;
        for (const rep::PreparedPage &pagina : prepared.pages)
            testo += rep::PageText(pagina);
        return testo;
    }

    // Collects the barcode data in page and drawing order. Testo does not return it, so a code can
    // be checked separately from the printed text.
    static std::vector<QString> Barcode(const rep::PreparedReport &prepared)
    {
        std::vector<QString> codici;
        for (const rep::PreparedPage &pagina : prepared.pages)
            for (const rep::DrawOp &op : pagina.ops)
                if (op.kind == rep::OpKind::BarcodeData) codici.push_back(op.text);
        return codici;
    }

    // Parent of the reports that the tests create. As a member of the fixture it outlives those
    // local objects.
    QObject m_owner;
};

TEST_F(TrasportoTest, ParcelLabelsOneRowPerParcelOfTheListedDeliveries)
{
    ColloVecchio();
    Consegna(12, 3, QStringLiteral("1234567890"));
    // A delivery without parcels is still listed, so the list counts 2 deliveries, while the
    // labels come from the other one alone: 3 + 0 = 3.
    Consegna(13, 0, QString());
    // Not on the list: another carrier, another day, outside the hours, not marked, other transport.
    Consegna(20, 4, QString(), {{"VETTORE", 9}});
    Consegna(21, 4, QString(), {{"DATARIT", QDate(2026, 12, 15)}});
    Consegna(22, 4, QString(), {{"ORATRASPORTO", "14.30"}});
    Consegna(23, 4, QString(), {{"BORDERO", "N"}});
    Consegna(24, 4, QString(), {{"TRASPORTOMEZZO", "Mittente"}});

    TRepBor lista(&m_owner, Parametri());
    EXPECT_EQ(lista.ColliScritti, 3);
    const QString documento = QStringLiteral("Intestazione Bolla n.12 del 13/12/2026");
    // The old label must not be among these: the table is replaced, not extended. Each row carries
    // its own number and the number of parcels in the delivery.
    const std::vector<Collo> attesi = {{1, 3, "Rossi Mario", "TO", documento, "Verdi Paolo"},
                                       {2, 3, "Rossi Mario", "TO", documento, "Verdi Paolo"},
                                       {3, 3, "Rossi Mario", "TO", documento, "Verdi Paolo"}};
    EXPECT_EQ(Colli(), attesi);
    // The query has two deliveries and must stand on the first when the report begins, although
    // the labels were written before that.
    EXPECT_EQ(lista.Query1->RecNo(), 1);

    const QString testo = Testo(rep::Prepare(lista.QuickRep1));
    // The cash on delivery adds up over both deliveries: 120.50 x 2 = 241.00.
    for (const char *atteso :
         {"Borderò Consegne Vettore", "Bianchi Forniture", "Spedizione del 14/12/2026 - Divisa EUR",
          "Ritiro dalle ore 08.00 alle ore 12.00", "12A", "13A", "Rossi Mario", "Franco",
          "Scarico in cortile 12", "Giorno di Chiusura\tLunedì", "Mattina", "Totale Contrassegno", "241,00",
          "Nr. Consegne\t2", "Nr. Colli\t3", "Firma per ritiro Vettore", "Data e ora ritiro della merce "})
        EXPECT_TRUE(testo.contains(QString::fromUtf8(atteso))) << atteso << "\n" << testo.toStdString();
    // The last text would match the notes of deliveries 20 to 24, which are excluded; it does not
    // match the note of number 12, where a 1 comes before the 2.
    for (const char *assente : {"Pomeriggio", "Destinazione Merce", "Scarico in cortile 2"})
        EXPECT_FALSE(testo.contains(QString::fromUtf8(assente))) << assente;
}

// A shop's name and its carrier's are as long as a firm's names are: on the parcel label they
// take a smaller type inside the frame, and never run under the package number at the top right.
TEST_F(TrasportoTest, ALongSenderAndCarrierStayInsideTheParcelLabel)
{
    SetSetting(QStringLiteral("User_Name"), QStringLiteral("Bottega Sant'Agata di Ferri Laura & C. S.n.c."));
    Consegna(12, 2, QString());
    // Created for its effect on the Colli table: the two rows it writes are what the label report
    // prints below.
    TRepBor lista(&m_owner, Parametri());
    TQRDialog dialogo(nullptr);
    // The label report gets the carrier's name from the dialog, which is passed to it as the owner
    // in the context.
    dialogo.NomeVettore = QStringLiteral("Distribuzione Cancelleria Nord-Est S.n.c. Trasporti Veneti");
    app::ReportContext context;
    context.owner = &dialogo;
    TRepCol etichette(&m_owner, context);
    const rep::PreparedReport pagine = rep::Prepare(etichette.QuickRep1);
    EXPECT_EQ(test::LayoutFaults(pagine), QStringList());
    const QString testo = Testo(pagine);
    for (const char *atteso : {"1 di 2", "2 di 2", "Bottega Sant'Agata di Ferri Laura & C. S.n.c.",
                               "Distribuzione Cancelleria Nord-Est S.n.c. Trasporti Veneti"})
        EXPECT_TRUE(testo.contains(QString::fromUtf8(atteso))) << atteso << "\n" << testo.toStdString();
}

TEST_F(TrasportoTest, WaybillPrintsAsBarcodeWithoutTextOnlyWhenPresent)
{
    Consegna(12, 1, QStringLiteral("1234567890"));
    Consegna(13, 1, QString());
    Consegna(14, 1, QStringLiteral("AB-77"),
             {{"DESTINAZIONEDIVERSA", "S"},
              {"DESTINAZIONEMERCE", "Magazzino Nord"},
              {"DESTINAZIONECITTA", "Novara"},
              {"PORTOFRANCO", "N"}});
    TRepBor lista(&m_owner, Parametri());
    const rep::PreparedReport prepared = rep::Prepare(lista.QuickRep1);
    // Three deliveries give two barcodes: the one without a waybill number draws none, not even an
    // empty one.
    EXPECT_EQ(Barcode(prepared),
              (std::vector<QString>{QStringLiteral("1234567890"), QStringLiteral("AB-77")}));
    // The waybill's own column prints it once; the barcode adds no text of its own.
    const QString testo = Testo(prepared);
    EXPECT_EQ(testo.count(QStringLiteral("1234567890")), 1);
    EXPECT_EQ(testo.count(QStringLiteral("AB-77")), 1);
    // Delivery 14 has another destination and no prepaid carriage, which brings in the address
    // block and the word Assegnato in place of Franco.
    for (const char *atteso : {"Destinazione Merce", "Magazzino Nord", "Novara", "Assegnato"})
        EXPECT_TRUE(testo.contains(QString::fromUtf8(atteso))) << atteso;

    // Digits go to subset C: two digits per symbol character.
    const rep::EncodedBarcode cifre =
        rep::EncodeBarcode(rep::Symbology::Code128, QStringLiteral("1234567890"), false);
    ASSERT_TRUE(cifre.ok);
    // A start symbol of 11 modules, five pairs of digits at 11 each, a check symbol of 11 and a
    // stop of 13 make 90. One symbol per digit would take 145.
    EXPECT_EQ(cifre.modules, 11 + 5 * 11 + 11 + 13);
    EXPECT_TRUE(cifre.labels.empty());
}

TEST_F(TrasportoTest, InvalidPickUpDateStopsBeforeTheQueryAndLeavesTheLabels)
{
    ColloVecchio();
    Consegna(12, 3, QString());
    // A day that is not in the calendar, an input mask left empty and a word: three ways in which
    // the text is no date.
    for (const char *data : {"31/02/2026", "  /  /    ", "domani"}) {
        try {
            TRepBor lista(&m_owner, Parametri(QString::fromLatin1(data)));
            ADD_FAILURE() << "no error for " << data;
        } catch (const db::Error &e) {
            // The message quotes the text without its outer blanks, so the empty mask appears with
            // just its slashes and the blanks between them.
            EXPECT_EQ(e.Message(),
                      QStringLiteral("'%1' non è una data valida").arg(QString::fromLatin1(data).trimmed()));
        }
        // Delivery 12 would have produced three labels, so one row means that the old label was
        // not touched.
        EXPECT_EQ(Colli().size(), 1u) << data;
    }
}

// The document form proposes the time of transport as its mask writes a typed one; a time stored
// with ":" before is read the same. The range compares times: 20.00 to 22.30 holds 22:17.
TEST_F(TrasportoTest, TheTimeRangeComparesTimesWhateverTheirSpelling)
{
    Consegna(12, 1, QString(), {{"ORATRASPORTO", "22:17"}});
    // 22.30 and 20.00 lie exactly on the limits of the first case and belong to it; 19.59 and
    // 22.31 miss it by one minute.
    Consegna(13, 1, QString(), {{"ORATRASPORTO", "22.30"}});
    Consegna(14, 1, QString(), {{"ORATRASPORTO", "20.00"}});
    Consegna(15, 1, QString(), {{"ORATRASPORTO", "19.59"}});
    Consegna(16, 1, QString(), {{"ORATRASPORTO", "22.31"}});
    struct Case {
        const char *da, *a;
        QStringList numeri;
    };
    // Incomplete input is filled up on the right: "20." is 20.00 and "22.3" is 22.30. Read as
    // 22.03, the second would lose document 12 at 22:17. A range whose two ends are equal finds
    // that one minute, and 24.00 is accepted as the end of the day.
    const Case cases[] = {
        {"20.00", "22.30", {QStringLiteral("12"), QStringLiteral("13"), QStringLiteral("14")}},
        {"20.", "22.3", {QStringLiteral("12"), QStringLiteral("13"), QStringLiteral("14")}},
        {"22.17", "22.17", {QStringLiteral("12")}},
        {"00.00",
         "24.00",
         {QStringLiteral("12"), QStringLiteral("13"), QStringLiteral("14"), QStringLiteral("15"),
          QStringLiteral("16")}},
    };
    for (const Case &c : cases) {
        printing::ParametriBordero p = Parametri();
        p.daOre = QLatin1String(c.da);
        p.aOre = QLatin1String(c.a);
        TRepBor lista(&m_owner, p);
        QStringList numeri;
        // The numbers are collected in the order of the query, so the comparison also checks that
        // the list is sorted.
        for (lista.Query1->First(); !lista.Query1->Eof(); lista.Query1->Next())
            numeri << lista.Query1->FieldByName(QStringLiteral("NUMDOC")).AsString();
        EXPECT_EQ(numeri, c.numeri) << c.da << "-" << c.a;
    }
    // A time that is no time of day stops the list before the labels are touched.
    m_dati->Database3->ExecSQL(QStringLiteral("DELETE FROM Colli"));
    // The runs above have written labels of their own, so the table is brought back to one known
    // row before the failures are tried.
    ColloVecchio();
    // 24.00 is the last value accepted, so 24.01 already fails; 10.75 has too many minutes.
    for (const char *ora : {"25.00", "24.01", "ab.cd", "10.75"}) {
        printing::ParametriBordero p = Parametri();
        p.aOre = QLatin1String(ora);
        try {
            TRepBor lista(&m_owner, p);
            ADD_FAILURE() << "no error for " << ora;
        } catch (const db::Error &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("'%1' non è un orario valido").arg(QLatin1String(ora)));
        }
    }
    EXPECT_EQ(Colli().size(), 1u);
}

// A company that stored the form's proposal as "22:17" finds it with the one spelling; a text that
// is no time at all is cleared.
TEST(TrasportoOra, TheUpgradeWritesStoredTimesWithThePoint)
{
    test::TempDataFolder cartella;
    // The scripts are split at the one whose name begins with 908_. The company is created with
    // those before it, filled with times in the old spellings, and then upgraded with the rest.
    QList<db::SchemaScript> resto = CompanySchemaScripts();
    const auto primo = std::find_if(resto.begin(), resto.end(), [](const db::SchemaScript &s) {
        return s.name.startsWith(QLatin1String("908_"));
    });
    // Without that script there would be no point to split at, so the test ends here.
    ASSERT_NE(primo, resto.end());
    test::Company company = test::MakeCompany(QList<db::SchemaScript>(resto.begin(), primo));
    // Removes the scripts already applied, so that the list starts with 908_. It has to come after
    // MakeCompany, because erasing makes the iterator invalid.
    resto.erase(resto.begin(), primo);
    db::Database &main = *company.varnetica;
    main.ExecSQL(
        QStringLiteral("INSERT INTO REGISTRO (PROTOCOLLO, DIVISA, TIPOREG) VALUES (1, 'EUR', 'Documento')"));
    int serie = 0;
    // Series 1 to 4, in this order: a time with a colon, one already right, an empty text and one
    // that is no time. The last is later reported as "4 ab.cd", its series followed by the text
    // with the colon already changed to a point.
    for (const char *ora : {"22:17", "12.15", "", "ab:cd"})
        main.ExecSQL(
            QStringLiteral("INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, ORATRASPORTO) VALUES (?, 1, ?)"),
            {++serie, QLatin1String(ora)});
    db::ApplySchema(main, resto);
    // LIST passes over nulls. The two separators therefore mean three entries, 22.17, 12.15 and an
    // empty one, and of the last two rows one has become null.
    EXPECT_EQ(main.SelectValue(QStringLiteral("SELECT LIST(ORATRASPORTO, '|') FROM (SELECT ORATRASPORTO FROM "
                                              "FATTURE ORDER BY SERIEPRIMA)"))
                  .toString(),
              QStringLiteral("22.17|12.15|"));
    // A stored text that is no time of day is cleared, and the upgrade lists what it was.
    EXPECT_EQ(
        main.SelectValue(QStringLiteral("SELECT TRIM(CHIAVE) || ' ' || TRIM(VALORE) FROM RIGHE_FUORI_REGOLA "
                                        "WHERE REGOLA = 'FATTURE.ORATRASPORTO'"))
            .toString(),
        QStringLiteral("4 ab.cd"));
}

TEST_F(TrasportoTest, OpenerReadsTheDialogAndRewritesLabelsOnPreviewToo)
{
    Consegna(12, 2, QStringLiteral("555"));
    // Nothing hands this form to the dialog; the report's opener finds it by itself, so it must
    // exist and be filled in before Inizializzazione is called.
    TFImposta imposta(nullptr);
    imposta.DBLookupComboBox1->SetList(m_dati->Fornitori, QStringLiteral("Cod_Cli"),
                                       QStringLiteral("Nominativo"));
    imposta.DBLookupComboBox1->SetKeyValue(kVettore);
    imposta.MaskEdit5->setText(QStringLiteral("14/12/2026"));
    imposta.MaskEdit3->setText(QStringLiteral("08.00"));
    imposta.MaskEdit4->setText(QStringLiteral("24.00"));
    TQRDialog dialogo(nullptr);
    Record(dialogo);
    dialogo.CodiceReport = 66;
    dialogo.Inizializzazione();
    ASSERT_NE(dialogo.Job().report, nullptr);
    // Only created, never printed: the labels are there for the label report.
    EXPECT_EQ(Colli().size(), 2u);

    QTemporaryDir cartella;
    const QString pdf = cartella.filePath(QStringLiteral("bordero.pdf"));
    rep::ExportPdf(rep::Prepare(*dialogo.Job().report), pdf);
    // The PDF is turned back into text by an outside program, so the check covers what a reader of
    // the file gets and not just the prepared pages.
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // Also false when pdftotext could not be started, so the test fails if the tool is not
    // installed.
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    const QString testo = QString::fromUtf8(pdftotext.readAllStandardOutput());
    for (const char *atteso :
         {"Borderò Consegne Vettore", "Bianchi Forniture", "Rossi Mario", "120,50", "555"})
        EXPECT_TRUE(testo.contains(QString::fromUtf8(atteso))) << atteso << "\n" << testo.toStdString();
}

// --- CMR ---------------------------------------------------------------------------------------

class CmrTest : public DocumentoTest {
protected:
    void SetUp() override
    {
        DocumentoTest::SetUp();
        if (!app::IsRegistered(78)) printing::RegisterReports();
        SetSetting(QStringLiteral("User_Name"), QStringLiteral("Ferramenta Rossi srl"));
        SetSetting(QStringLiteral("User_Iva"), QStringLiteral("01234567890"));
        Exec(QStringLiteral(
            "INSERT INTO DEPOSITI (NUM_MAG, MAGAZZINO, CITTA) VALUES (2, 'Centrale', 'Asti')"));
        // Selects depot 2, whose city Asti is printed next to the transport date.
        SetSetting(QStringLiteral("MagRif"), 2);
        Testata({{"Documento", "BOL"},
                 {"Tipo", "Bolla"},
                 {"Numero", 8},
                 {"Serie", "B"},
                 {"Data", QDate(2026, 12, 1)},
                 {"Codice", 1},
                 {"Citta", "Lyon"},
                 {"PartitaIva", "FR123"},
                 {"InizioTrasporto", QDate(2026, 12, 2)},
                 {"PortoFranco", true}});
        // 2 packages of 10 give 20 pieces and 3 of 5 give 15, so the totals of the note are 5
        // packages and 35 pieces.
        Riga({{"Descrizione", "Viti"}, {"Prodotto", "VT-1"}, {"Colli", 2}, {"Confezione", 10}, {"Rigo", 1}});
        Riga(
            {{"Descrizione", "Bulloni"}, {"Prodotto", "BL-2"}, {"Colli", 3}, {"Confezione", 5}, {"Rigo", 2}});
    }

    // One text per copy row printed.
    QStringList Esemplari(int righe)
    {
        // The first three copies are already in the table, with their texts in three languages.
        // Rows are added from 4 on, so asking for three adds nothing.
        for (int page = 4; page <= righe; ++page)
            m_dati->Database3->ExecSQL(
                QStringLiteral("INSERT INTO cmr (Page, Italiano, Francese, Tedesco) VALUES (?, ?, ?, ?)"),
                {page, QStringLiteral("copia %1").arg(page), QStringLiteral("copie %1").arg(page),
                 QStringLiteral("Kopie %1").arg(page)});
        auto dialogo = Dialogo([](TQRDialog &d) {
            d.IntestatarioDocumento = QStringLiteral("Rossi Mario");
            d.NomeVettore = QStringLiteral("Trasporti Veloci");
            d.MessaggioModello = QStringLiteral("Consegnare entro venerdì");
        });
        dialogo->CodiceReport = 78;
        dialogo->Inizializzazione();
        // A reference into the dialog, which has to stay alive until the pages are prepared.
        const app::ReportJob &job = dialogo->Job();
        EXPECT_NE(job.report, nullptr);
        EXPECT_NE(job.copies, nullptr);
        // ASSERT cannot be used in a function that returns a value, so the checks above record the
        // failure and this line avoids using a null pointer.
        if (job.report == nullptr || job.copies == nullptr) return {};
        job.copies->Open();
        rep::DatasetSource copie(*job.copies);
        // Runs the whole report once for each row of the copies dataset, which must be open for
        // that. The pages are complete afterwards, so the dataset can be closed before they are
        // read.
        const rep::PreparedReport prepared = rep::PrepareRuns(*job.report, copie, {});
        job.copies->Close();
        QStringList testi;
        for (const rep::PreparedPage &pagina : prepared.pages)
            testi << rep::PageText(pagina);
        return testi;
    }
};

TEST_F(CmrTest, EachCopySaysWhomItIsForAndTheFifthIsInternal)
{
    const QStringList copie = Esemplari(6);
    // Six copies on six pages: the loop below relies on a copy not running over to a second page.
    ASSERT_EQ(copie.size(), 6);
    const char *const per[] = {"il mittente", "il destinatario", "il vettore", "copia 4"};
    // The index starts at 0, so i < 4 means copies 1 to 4 and i == 4 the fifth, for internal use.
    // The sixth has neither the heading for a recipient nor the internal note.
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i + 1);
        const QString &testo = copie.at(i);
        EXPECT_EQ(testo.contains(QStringLiteral("Esemplare per")), i < 4);
        EXPECT_EQ(testo.contains(QStringLiteral("Exemplaire pour")), i < 4);
        EXPECT_EQ(testo.contains(QStringLiteral("Exemplar fur")), i < 4);
        EXPECT_EQ(testo.contains(QStringLiteral("USO INTERNO AMMINISTRATIVO")), i == 4);
        if (i < 4) {
            EXPECT_TRUE(testo.contains(QString::fromUtf8(per[i]))) << testo.toStdString();
        }
        EXPECT_TRUE(testo.startsWith(QString::number(i + 1))) << testo.toStdString();
    }
    EXPECT_TRUE(copie.at(1).contains(QStringLiteral("le destinataire")));
    EXPECT_TRUE(copie.at(2).contains(QStringLiteral("den Frachtführer")));
}

TEST_F(CmrTest, BoxesCarryTheDocumentCompanyCarrierAndLines)
{
    // value(0) gives an empty text when nothing was prepared, so the checks fail one by one
    // instead of the test crashing.
    const QString testo = Esemplari(3).value(0);
    for (const char *atteso : {"C   M   R",
                               "Mittente (cognome, nome, stato)",
                               "Expéditeur (nom, adresse, pays)",
                               "Absender (Name, Anschrift, Land)",
                               "Ferramenta Rossi srl",
                               "Partita Iva 01234567890",
                               "Rossi Mario",
                               "Lyon",
                               "FR123",
                               "Asti\t02/12/2026",
                               "Bolla\t01/12/2026\t8\tB",
                               "Trasporti Veloci",
                               "Consegnare entro venerdì",
                               "Porto Franco",
                               "VT-1",
                               "Viti",
                               "20,00",
                               "Bulloni",
                               "15,00",
                               "Totali\t5,00",
                               "35,00",
                               "Model IRU Genève"})
        EXPECT_TRUE(testo.contains(QString::fromUtf8(atteso))) << atteso << "\n" << testo.toStdString();
}

// A line's code and description as long as their fields print whole, on the lines below when
// their box is narrower, and nothing of the note overlaps.
TEST_F(CmrTest, LongCodesAndDescriptionsPrintWhole)
{
    // A third line next to the two from SetUp, with a code and a description wider than their
    // boxes.
    Riga({{"Descrizione", "Trapano a percussione 750 W e valigetta"},
          {"Prodotto", "TRP-750-VAL-2026-XYZ"},
          {"Colli", 1},
          {"Confezione", 1},
          {"Rigo", 3}});
    auto dialogo = Dialogo([](TQRDialog &d) { d.IntestatarioDocumento = QStringLiteral("Rossi Mario"); });
    dialogo->CodiceReport = 78;
    dialogo->Inizializzazione();
    const app::ReportJob &job = dialogo->Job();
    ASSERT_NE(job.report, nullptr);
    ASSERT_NE(job.copies, nullptr);
    job.copies->Open();
    rep::DatasetSource copie(*job.copies);
    const rep::PreparedReport prepared = rep::PrepareRuns(*job.report, copie, {});
    job.copies->Close();
    ASSERT_GE(prepared.PageCount(), 1);
    // A text that wraps is drawn in several pieces. They are joined with blanks and searched for
    // single words, since the place where the line breaks is not fixed here.
    QString testo;
    for (const rep::DrawOp &op : prepared.pages.front().ops)
        if (op.kind == rep::OpKind::Text) testo += op.text + QLatin1Char(' ');
    for (const char *parola : {"Trapano", "percussione", "750", "valigetta"})
        EXPECT_TRUE(testo.contains(QLatin1String(parola))) << parola;
    EXPECT_EQ(test::LayoutFaults(prepared), QStringList());
}

} // namespace
} // namespace printtest
