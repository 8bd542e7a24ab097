// The openers that set a query, a label or a description line of their report form before it
// prints, on small report forms of the tests built the way the real ones are.

#include "PrintFixture.h"

#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/report/DatasetSource.h"
#include "printing/DataOpeners.h"
#include "printing/LookupBox.h"

#include <gtest/gtest.h>

using namespace printtest;

namespace {

// A report form with a query Query1 and the labels QRLabel1, QRLabel8.
class TRepQuery : public printing::ReportForm {
public:
    // Leaves the query closed with its parameters unset, as that is the openers' work. The
    // description lines are the form's defaults, which an opener may replace in its job.
    TRepQuery(QObject *owner, const QString &sql, const QStringList &descrizione)
        : ReportForm(owner), Query1(new db::Query(Dati->Database2, this)), righe(*Query1)
    {
        Query1->SetSQL(sql);
        QuickRep1.Description() = descrizione;
        rep::Band &header = QuickRep1.AddBand(rep::BandKind::PageHeader, 6);
        header.Add<rep::Label>("QRLabel1", 0, 0, 100, 5);
        header.Add<rep::Label>("QRLabel8", 0, 0, 100, 5);
        QuickRep1.SetDetail(&righe, 5);
    }
    db::Query *Query1;
    // Refers to *Query1, so Query1 has to stay declared before it.
    rep::DatasetSource righe;
};

struct TRepSeg : TRepQuery {
    explicit TRepSeg(QObject *owner)
        : TRepQuery(owner, "select descriz from articoli where cod_art=:Articolo",
                    {"Storia Segnalazioni", "Articoli da Ordinare"})
    {
    }
};
// rdb$database is Firebird's one-row system table, so this query is valid without any test data.
struct TRepValo : TRepQuery {
    explicit TRepValo(QObject *owner)
        : TRepQuery(owner, "select 1 from rdb$database", {"Valore Magazzino", "al "})
    {
    }
};
// Serves two openers, ReportDepositari and ReportCauzione; both replace the second line when they
// have a name to show.
struct TRepEst : TRepQuery {
    explicit TRepEst(QObject *owner)
        : TRepQuery(owner, "select nominativo from clienti",
                    {"Giacenza Articoli Conto Deposito", "Tutti i depositari"})
    {
    }
};
struct TRepLCar : TRepQuery {
    explicit TRepLCar(QObject *owner)
        : TRepQuery(owner, "select 1 from rdb$database", {"Lista Carico", "Impegnativi"})
    {
    }
};
// The left join returns one row with a NULL article even for a document without lines, so finding
// a row does not prove that there are goods: the article itself has to be looked at.
struct TRepDet : TRepQuery {
    explicit TRepDet(QObject *owner)
        : TRepQuery(
              owner,
              "select m.codicearticolo from fatture f left join magazzino m on m.serieprima=f.serieprima "
              "where f.serieprima=:Punt",
              {"Stampa Informazioni", "Unità Logistica"})
    {
    }
    ~TRepDet() override { ++liberate; }
    // Static, because the forms are already gone when the test reads the count.
    static int liberate;
};
int TRepDet::liberate = 0;
struct TRepVGen : TRepQuery {
    explicit TRepVGen(QObject *owner)
        : TRepQuery(owner, "select 1 from rdb$database", {"Rapporto Venduto", "Casse"})
    {
    }
};
struct TRepVRep : TRepQuery {
    explicit TRepVRep(QObject *owner) : TRepQuery(owner, "select 1 from rdb$database", {"Reparti", ""}) {}
};

class DataOpenersTest : public PrintTest {
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        Exec("INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ) VALUES (7, 'A7', 'Vite a legno')");
        Exec("INSERT INTO CLIENTI (COD_CLI, NOMINATIVO) VALUES (3, 'Deposito Nord')");
        m_context.owner = &m_owner;
    }
    void TearDown() override
    {
        qDeleteAll(m_owner.children()); // before the company's connections go
        PrintTest::TearDown();
    }
    // Members of the fixture are destroyed after TearDown, so forms left to this owner would
    // outlive the connections their queries use. That is why TearDown deletes them itself.
    QObject m_owner;
    app::ReportContext m_context;
};

TEST_F(DataOpenersTest, QueriesAndDescriptionLines)
{
    // This value becomes the parameter Articolo of the form's query; article 7 is the one inserted
    // in SetUp.
    m_context.codiceArticoloSegnalazioni = 7;
    QPointer<TRepSeg> seg;
    printing::ReportSegnalazioni<TRepSeg>(m_context, &seg);
    ASSERT_TRUE(seg->Query1->Active());
    EXPECT_EQ(seg->Query1->FieldByName("DESCRIZ").AsString(), "Vite a legno");

    // Two spaces are expected: one ends the form's own "al ", the other is added before the date.
    EXPECT_EQ(printing::ReportValore<TRepValo>(m_context, "31/12/2025").description,
              (QStringList{"Valore Magazzino", "al  31/12/2025"}));

    TFImposta imposta(nullptr);
    QPointer<TRepEst> est;
    // No depositary is chosen yet, so the query opens, the label is blank and the job brings no
    // description of its own.
    app::ReportJob job = printing::ReportDepositari<TRepEst>(m_context, &imposta, &est);
    EXPECT_TRUE(est->Query1->Active());
    EXPECT_TRUE(job.description.isEmpty()) << "the form's own lines: Tutti i depositari";
    EXPECT_EQ(est->QuickRep1.Get<rep::Label>("QRLabel1").Text(), "");
    db::Query clienti(m_dati->Database2);
    clienti.SetSQL("select cod_cli,nominativo from clienti");
    clienti.Open();
    // The lookup has to be set before the value: it is what turns key 3 into the name "Deposito
    // Nord" for the label and the second line.
    imposta.DBLookupComboBox2->SetLookup(&clienti, "CLIENTI", "COD_CLI", "NOMINATIVO");
    imposta.DBLookupComboBox2->SetValue(3);
    job = printing::ReportDepositari<TRepEst>(m_context, &imposta, &est);
    EXPECT_EQ(job.description, (QStringList{"Giacenza Articoli Conto Deposito", "Deposito Nord"}));
    EXPECT_EQ(est->QuickRep1.Get<rep::Label>("QRLabel1").Text(), "Deposito Nord");

    db::Query articoli(m_dati->Database2);
    articoli.SetSQL("select * from articoli");
    // The query has its SQL but is still closed, so there is no current article and the opener has
    // to throw. Once open, its row supplies "Vite a legno".
    EXPECT_THROW(printing::ReportCauzione<TRepEst>(m_context, &articoli), db::Error);
    articoli.Open();
    EXPECT_EQ(printing::ReportCauzione<TRepEst>(m_context, &articoli).description,
              (QStringList{"Giacenza Articoli Conto Deposito", "Vite a legno"}));

    QPointer<TRepLCar> lcar;
    // One text goes to two places, the label QRLabel8 and the second description line, where it
    // replaces "Impegnativi".
    job = printing::ReportConSottotitolo<TRepLCar>(m_context, "Nr.3 Documenti", &lcar);
    EXPECT_EQ(lcar->QuickRep1.Get<rep::Label>("QRLabel8").Text(), "Nr.3 Documenti");
    EXPECT_EQ(job.description, (QStringList{"Lista Carico", "Nr.3 Documenti"}));
}

TEST_F(DataOpenersTest, LogisticDetailsCheckFreesItsForm)
{
    TRepDet::liberate = 0; // counted afresh on each run of the test
    Exec("INSERT INTO FATTURE (SERIEPRIMA, TIPODOC) VALUES (40, 'Documento Trasporto')");
    Exec("INSERT INTO FATTURE (SERIEPRIMA, TIPODOC) VALUES (41, 'Documento Trasporto')");
    Exec("INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, CALCOLA) VALUES (1, 41, 7, 'N')");
    // Three situations: document 40 has no lines and yields one row with a NULL article, 99 yields
    // no row, 41 has a line with article 7. Only the last counts as having details.
    EXPECT_FALSE(printing::ControlloAllegati<TRepDet>(&m_owner, 40));
    EXPECT_FALSE(printing::ControlloAllegati<TRepDet>(&m_owner, 99)); // no such document
    EXPECT_TRUE(printing::ControlloAllegati<TRepDet>(&m_owner, 41));
    // One form per call has to be freed, also when the answer is false.
    EXPECT_EQ(TRepDet::liberate, 3);
    EXPECT_TRUE(m_owner.children().isEmpty());
}

TEST_F(DataOpenersTest, CompositeCreatesItsMembersInOrder)
{
    const app::ReportJob job = printing::ReportComposito<TRepVGen, TRepVRep>(m_context, "Rapportino");
    ASSERT_NE(job.composite, nullptr);
    EXPECT_EQ(job.composite->title, "Rapportino");
    ASSERT_EQ(job.composite->reports.size(), 2u);
    EXPECT_EQ(job.composite->reports[0]->Description().value(0), "Rapporto Venduto");
    EXPECT_EQ(job.composite->reports[1]->Description().value(0), "Reparti");
    // The job's description is that of the first member; "Reparti" from the second does not appear
    // in it.
    EXPECT_EQ(job.description, (QStringList{"Rapporto Venduto", "Casse"}));
    EXPECT_FALSE(job.previewAsSingle);
    // The third argument asks for a single preview and is off by default. The inner parentheses
    // keep the macro from splitting the call at the comma between the template arguments.
    EXPECT_TRUE(
        (printing::ReportComposito<TRepVGen, TRepVRep>(m_context, "Selezione", true).previewAsSingle));
}

} // namespace
