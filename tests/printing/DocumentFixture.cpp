/*
 * Sets up a document to print and turns the result into text that can be compared with a stored
 * file. SetUp creates the master records, the settings and a set of local document tables; the row
 * helpers then fill those tables. Dialogo points a print dialog at the same tables and opens them,
 * so the rows should be written before it is called. Pagine runs the dialog for one report code
 * and returns the text of its pages, which ConfrontaConFile checks.
 */
#include "DocumentFixture.h"

#include "documents/Tabelle.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/Engine.h"
#include "platform/report/Prepared.h"
#include "printing/RDialog.h"
#include "printing/ReportCodes.h"

#include "support/TestPaths.h"
#include <QFile>
#include <gtest/gtest.h>

namespace printtest {

namespace {

// Names and values pair up because QVariantMap returns keys() and values() in the same key order.
// Values are bound, while table and column names go into the SQL as they are. An empty map would
// produce an empty column list, so at least one column is needed.
void Inserisci(db::Database &database, const QString &tabella, const QVariantMap &valori)
{
    QStringList marks;
    for (int i = 0; i < valori.size(); ++i)
        marks << QStringLiteral("?");
    database.ExecSQL(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(tabella, valori.keys().join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                     valori.values());
}

} // namespace

DocumentoTest::DocumentoTest() = default;
DocumentoTest::~DocumentoTest() = default;

// The index is a position in Copie(): 0 for the header, 1 for the lines, 2 for VAT, 3 for the due
// dates.
void DocumentoTest::Svuota(int tabella)
{
    m_dati->Database3->ExecSQL(QStringLiteral("DELETE FROM ") + Copie().at(tabella));
}

void DocumentoTest::SetUp()
{
    PrintTest::SetUp();
    // Registration outlasts a single test, so code 63 is taken as the sign that the reports are
    // already registered.
    if (!app::IsRegistered(63)) printing::RegisterReports();
    // The keys are those the sample data uses: RigaArticolo refers to VAT code 1 at 20%,
    // TestataRossi to customer 1 and currency EUR.
    for (const char *sql : {
             "INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA) VALUES (1, '20', 'Iva 20%', 20)",
             "INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA, OMAGGIO, FLAGOMAGGIO) VALUES (2, 'OM', "
             "'Omaggio 20%', 20, 'S', 'S')",
             "INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA, COMMENTO) VALUES (3, '22', 'Iva 22%', 22, "
             "'Non imponibile art. 8')",
             "INSERT INTO DIVISE (DIV, DESCRIZIONE, DECIMALI, CAMBIO) VALUES ('EUR', 'Euro', 2, 1)",
             "INSERT INTO MASTRI (COD_MAS, ID_MAS, DES_MAS, FONTE) VALUES (10, 'CLI', 'Clienti', 'Clienti')",
             "INSERT INTO CLIENTI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (1, 'C1', 'Rossi Mario')",
             "INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO, PART_IVA) VALUES (2, 'F2', 'Bianchi "
             "Forniture', "
             "'01234567890')",
         })
        Exec(QLatin1String(sql));
    // EUR was inserted by direct SQL, so the currency dataset is refreshed to pick it up.
    m_dati->Divise->Refresh();
    SetSetting(QStringLiteral("Divisa"), QStringLiteral("EUR"));
    SetSetting(QStringLiteral("Decimali"), 2);
    SetSetting(QStringLiteral("DecimaliPrezzo"), 2);
    SetSetting(QStringLiteral("User_Name"), QStringLiteral("Ferramenta Verdi srl"));
    SetSetting(QStringLiteral("User_Ind"), QStringLiteral("Via Roma 1"));
    SetSetting(QStringLiteral("User_Citta"), QStringLiteral("Torino"));
    SetSetting(QStringLiteral("User_Iva"), QStringLiteral("09876543210"));
    // From here on Copie() can be used, as it asks m_tabelle for the names; the row helpers and
    // Dialogo depend on it too.
    m_tabelle = std::make_unique<documents::TabelleDocumento>(m_dati->Database3);
    m_tabelle->CreaTabelle(7);
}

void DocumentoTest::TearDown()
{
    // Released before the base class tears down, because it was built on Database3.
    m_tabelle.reset();
    PrintTest::TearDown();
}

QStringList DocumentoTest::Copie() const
{
    using documents::Copia;
    QStringList nomi;
    // The order is fixed: the helpers address the tables by index and the print buffer receives
    // the same list.
    for (Copia copia : {Copia::Int, Copia::Mov, Copia::Iva, Copia::Scad, Copia::Tot, Copia::Det})
        nomi << m_tabelle->NomeCopia(copia);
    return nomi;
}

void DocumentoTest::Testata(const QVariantMap &valori)
{
    Inserisci(*m_dati->Database3, Copie().at(0), valori);
}

void DocumentoTest::Riga(const QVariantMap &valori)
{
    QVariantMap riga = valori;
    // Lines are visible unless the test says otherwise, so a hidden line needs an explicit
    // Visualizza = false.
    if (!riga.contains(QStringLiteral("Visualizza"))) riga.insert(QStringLiteral("Visualizza"), true);
    Inserisci(*m_dati->Database3, Copie().at(1), riga);
}

void DocumentoTest::RigaIva(int codIva, double imponibile)
{
    Inserisci(*m_dati->Database3, Copie().at(2),
              {{QStringLiteral("Cod_Iva"), codIva}, {QStringLiteral("Imponibile"), imponibile}});
}

void DocumentoTest::Scadenza(const QDate &data, double importo)
{
    Inserisci(*m_dati->Database3, Copie().at(3),
              {{QStringLiteral("Scadenza"), data}, {QStringLiteral("Importo"), importo}});
}

void DocumentoTest::Modello(const QString &codice, const QVariantMap &colonne)
{
    QVariantMap riga = colonne;
    // Inserted after the copy, so codice wins over a CODICE already in colonne. The description is
    // only filled in when missing.
    riga.insert(QStringLiteral("CODICE"), codice);
    if (!riga.contains(QStringLiteral("DESCRIZIONE"))) riga.insert(QStringLiteral("DESCRIZIONE"), codice);
    // Models go to the company database, not to the local tables of the document.
    Inserisci(*m_dati->Database2, QStringLiteral("MODELLI"), riga);
}

std::unique_ptr<TQRDialog> DocumentoTest::Dialogo(const std::function<void(TQRDialog &)> &imposta)
{
    auto dialogo = std::make_unique<TQRDialog>(nullptr);
    Record(*dialogo);
    // The callback may be empty. It runs before the buffer is pointed at the tables and opened, so
    // it cannot count on this document's rows being there.
    if (imposta) imposta(*dialogo);
    printing::BufferDocumento &buffer = dialogo->Buffer();
    buffer.Punta(Copie());
    buffer.Apri();
    // The document form hands over the price formats of its currency.
    for (const char *prezzo : {"UnitarioIE", "UnitarioIC"})
        buffer.Table2->FieldByName(QLatin1String(prezzo)).SetDisplayFormat(QStringLiteral("###,###,##0.00"));
    return dialogo;
}

QString DocumentoTest::Pagine(TQRDialog &dialogo, int codice, int *pagine)
{
    // The code has to be set before Inizializzazione, after which the job is expected to hold the
    // report.
    dialogo.CodiceReport = codice;
    dialogo.Inizializzazione();
    if (dialogo.Job().report == nullptr) {
        // The function returns a value, so a fatal assertion cannot be used here: the failure is
        // recorded, the text is empty and *pagine keeps its old value.
        ADD_FAILURE() << "no report for code " << codice;
        return {};
    }
    const rep::PreparedReport prepared = rep::Prepare(*dialogo.Job().report);
    if (pagine != nullptr) *pagine = prepared.PageCount();
    QString testo;
    for (int i = 0; i < prepared.PageCount(); ++i) {
        // The marker carries number and total, so a change in the page breaks shows up in the
        // comparison.
        testo += QStringLiteral("--- pagina %1 di %2 ---\n").arg(i + 1).arg(prepared.PageCount());
        testo += rep::PageText(prepared.pages.at(size_t(i)));
        // Keeps the next marker at the start of a line.
        if (!testo.endsWith(QLatin1Char('\n'))) testo += QLatin1Char('\n');
    }
    return testo;
}

QVariantMap DocumentoTest::TestataRossi()
{
    return {{"Divisa", "EUR"}, {"Codice", 1},       {"IdNome", "C1"}, {"Indirizzo", "Via Po 3"},
            {"Cap", "10100"},  {"Citta", "Torino"}, {"Prov", "TO"},   {"PartitaIva", "11122233344"}};
}

// 2 x 6 = 12 pieces at 10.00 make 120.00 before tax; 12.00 is the same price with 20% VAT.
QVariantMap DocumentoTest::RigaArticolo(int i)
{
    return {{"Descrizione", QStringLiteral("Articolo %1").arg(i)},
            {"Interno", QStringLiteral("ART%1").arg(i)},
            {"Colli", 2},
            {"Confezione", 6},
            {"UnitarioIE", 10.0},
            {"UnitarioIC", 12.0},
            {"Aliquota", 20},
            {"Cod_Iva", 1},
            {"Rigo", i}};
}

// Discounts apply one after the other: 120.00 less 10% is 108.00, less 5% is 102.60.
QVariantMap DocumentoTest::RigaScontata(int i)
{
    return Unione(RigaArticolo(i), {{"Sc1", 10}, {"Sc2", 5}});
}

// Totals for lines made by RigaScontata: 102.60 each, plus 20% VAT of 20.52, gives 123.12. Three
// lines make 307.80, 61.56 and 369.36. They are written out here, so they have to follow any
// change to the prices or discounts above.
QVariantMap DocumentoTest::TotaliScontati(int righe)
{
    return {{"Lordo", 102.60 * righe},
            {"Imponibile", 102.60 * righe},
            {"Imposta", 20.52 * righe},
            {"Totale", 123.12 * righe},
            {"DaPagare", 123.12 * righe}};
}

QVariantMap Unione(QVariantMap base, const QVariantMap &sopra)
{
    // On equal keys the value from sopra replaces the one in base, which is a copy, so the
    // caller's map stays as it was.
    for (auto it = sopra.begin(); it != sopra.end(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

void ConfrontaConFile(const QString &testo, const QString &file)
{
    const QString path = test::DataDir() + QStringLiteral("/") + file;
    // With this variable set the text becomes the new expected file and nothing is compared, so
    // such a run says nothing about correctness.
    if (qEnvironmentVariableIsSet("V2K_WRITE_EXPECTED")) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(testo.toUtf8());
        return;
    }
    QFile in(path);
    // A missing file ends only this function; the calling test is marked as failed but goes on.
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_EQ(testo, QString::fromUtf8(in.readAll())) << file.toStdString();
}

} // namespace printtest
