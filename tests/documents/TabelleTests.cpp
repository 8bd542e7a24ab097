// The document form's working tables on a real local store: copies per form, hidden lines and
// details, the numbering of new lines, kept and saved lists.

#include "DocumentFixture.h"

#include "app/CopieInUso.h"
#include "documents/Tabelle.h"
#include "platform/db/Dataset.h"

using documents::Conservazione;
using documents::Copia;
using documents::TabelleDocumento;

namespace {

// The tests work on numbered copies of the template tables in the local store. Nuove makes and
// opens a set, Riga and Dettaglio append through the form's own datasets so that its posting rules
// apply, and Count and Exists look at the store directly. That split matters because a hidden row
// is still in the store but no longer in the dataset, so the two can give different counts for the
// same table.
class TabelleTest : public test::DocumentTest {
protected:
    // The number becomes the suffix of the copies, so Nuove(5) works on Mov5 and Det5 and a test
    // can name them literally. CreaTabelle has to come before ApriDocumento, which opens the
    // copies it made.
    std::unique_ptr<TabelleDocumento> Nuove(int n)
    {
        auto tabelle = std::make_unique<TabelleDocumento>(m_dati->Database3);
        tabelle->CreaTabelle(n);
        tabelle->ApriDocumento(false);
        return tabelle;
    }
    // Appends a line and returns its Rigo.
    static int Riga(TabelleDocumento &t, const QString &descrizione, int serieMag = 0)
    {
        t.Mov->Append();
        t.Mov->FieldByName(QStringLiteral("Descrizione")).SetAsString(descrizione);
        t.Mov->FieldByName(QStringLiteral("SerieMag")).SetAsInteger(serieMag);
        t.Mov->Post();
        // Rigo is not set here: the number read back after the post is the one the tables gave the
        // line, which is what the numbering tests check.
        return t.Mov->FieldByName(QStringLiteral("Rigo")).AsInteger();
    }
    // The caller chooses the Rigo, so a detail can also be tied to a number that no line has, as a
    // reloaded detail is.
    static void Dettaglio(TabelleDocumento &t, int rigo, const QString &lotto, int serieMag = 0)
    {
        t.Det->Append();
        t.Det->FieldByName(QStringLiteral("Rigo")).SetAsInteger(rigo);
        t.Det->FieldByName(QStringLiteral("Dettaglio")).SetAsString(lotto);
        t.Det->FieldByName(QStringLiteral("Seriemag")).SetAsInteger(serieMag);
        t.Det->Post();
    }
    int Count(const QString &table, const QString &where = QString())
    {
        // The condition is appended as it stands, so the caller writes the WHERE keyword too;
        // without one the count covers hidden rows as well.
        return Local(QStringLiteral("SELECT COUNT(*) FROM \"%1\" %2").arg(table, where)).toInt();
    }
    bool Exists(const QString &table) { return m_dati->Database3->TableExists(table); }
    // Besides answering, a successful search leaves the cursor on the line, and Delete and
    // NascondiRigo then act on that current line. A hidden line is not found.
    static bool Locate(db::Table *table, const QString &descrizione)
    {
        return table->Locate(QStringLiteral("Descrizione"), descrizione);
    }
};

TEST_F(TabelleTest, EachFormWorksOnCopiesOfItsOwnNumberedFromTheCounter)
{
    TabelleDocumento first(m_dati->Database3), second(m_dati->Database3);
    first.CreaTabelle(m_dati->Puntatore(QStringLiteral("distinta"), QStringLiteral("W")));
    second.CreaTabelle(m_dati->Puntatore(QStringLiteral("distinta"), QStringLiteral("W")));
    // The same counter is asked twice and must give two numbers; with a shared one both forms
    // would write into the same tables.
    ASSERT_NE(first.Numero(), second.Numero());
    for (Copia copia : {Copia::Int, Copia::Iva, Copia::Scad, Copia::Tot, Copia::Mov, Copia::Det}) {
        EXPECT_TRUE(Exists(first.NomeCopia(copia)));
        EXPECT_TRUE(app::CopiaInUso(second.NomeCopia(copia)));
    }
    first.ApriDocumento(false);
    second.ApriDocumento(false);
    Riga(first, QStringLiteral("Viti"));
    EXPECT_EQ(Count(first.NomeCopia(Copia::Mov)), 1);
    EXPECT_EQ(Count(second.NomeCopia(Copia::Mov)), 0);
    // Copies of a number another form holds are never made again.
    TabelleDocumento third(m_dati->Database3);
    EXPECT_THROW(third.CreaTabelle(first.Numero()), db::Error);
    // The line typed in the first form is still there, so the refusal came before its copies were
    // emptied or replaced.
    EXPECT_EQ(Count(first.NomeCopia(Copia::Mov)), 1);
}

TEST_F(TabelleTest, TemplatesOfHeaderLinesAndDetailsAreEmptiedTheOthersCopiedAsTheyStand)
{
    // The leftover row is marked as shown and is put in before the copies are made, so it would
    // turn up in Mov5 if the template were copied without being emptied first. The DocTot row
    // checks the opposite: it has to arrive in Tot5.
    m_dati->Database3->ExecSQL(
        QStringLiteral("INSERT INTO DocMov (Descrizione, Visualizza) VALUES ('x', 1)"));
    m_dati->Database3->ExecSQL(QStringLiteral("INSERT INTO DocTot (Cod_Mas, Segno) VALUES (7, 'D')"));
    auto t = Nuove(5);
    EXPECT_EQ(Count(QStringLiteral("DocMov")), 0);
    EXPECT_EQ(Count(QStringLiteral("Mov5")), 0);
    EXPECT_EQ(Count(QStringLiteral("Tot5")), 1);
}

TEST_F(TabelleTest, ACopyThatCannotBeMadeLeavesNoneOfTheSix)
{
    // A table in the way of the fifth copy under a name the store refuses to replace: a view.
    m_dati->Database3->ExecSQL(QStringLiteral("CREATE VIEW Mov8 AS SELECT 1 AS x"));
    TabelleDocumento t(m_dati->Database3);
    try {
        t.CreaTabelle(8);
        FAIL() << "copies made";
    } catch (const db::Error &error) {
        EXPECT_TRUE(error.Message().startsWith(QStringLiteral("Impossibile creare le tabelle di lavoro")));
    }
    // The four copies made before the failing one have to be dropped again, and Det8, which comes
    // after it, must not appear either.
    for (const char *name : {"Int8", "Iva8", "Scad8", "Tot8", "Det8"})
        EXPECT_FALSE(Exists(QLatin1String(name))) << name;
    // The claim on the names goes with the tables; if it stayed, number 8 would count as held
    // although no form works on it.
    EXPECT_FALSE(app::CopiaInUso(QStringLiteral("Int8")));
}

TEST_F(TabelleTest, DeletingALineHidesItWithItsDetailsAndKeepsEveryRow)
{
    auto t = Nuove(3);
    const int rigo = Riga(*t, QStringLiteral("Viti"));
    const int other = Riga(*t, QStringLiteral("Bulloni"));
    for (const char *lotto : {"L1", "L2", "L3"})
        Dettaglio(*t, rigo, QLatin1String(lotto));
    Dettaglio(*t, other, QStringLiteral("L9"));
    ASSERT_TRUE(Locate(t->Mov, QStringLiteral("Viti")));
    // Delete ends in an Abort so that the dataset does not remove the row: by then the line and
    // its details have been marked as hidden instead.
    EXPECT_THROW(t->Mov->Delete(), db::Abort); // dropped silently
    EXPECT_EQ(Count(QStringLiteral("Mov3"), QStringLiteral("WHERE NOT Visualizza")), 1);
    EXPECT_EQ(Count(QStringLiteral("Det3"), QStringLiteral("WHERE NOT Visualizza")), 3);
    // Two lines and four details were entered, and all six rows are still stored after the
    // deletion.
    EXPECT_EQ(Count(QStringLiteral("Mov3")) + Count(QStringLiteral("Det3")), 6);
    EXPECT_EQ(t->Mov->RecordCount(), 1);
    EXPECT_FALSE(Locate(t->Mov, QStringLiteral("Viti")));
    // What the form still shows is the line Bulloni with its detail L9.
    EXPECT_EQ(t->Det->RecordCount(), 1);
}

TEST_F(TabelleTest, AReloadedLineHidesTheDetailsOfItsStockMovementToo)
{
    auto t = Nuove(4);
    // The line carries its movement with a minus sign and the detail without one, so -57 has to
    // match 57. Detail A is found by movement although its Rigo is 99, B by Rigo although its
    // movement is 0, and C, with movement 58, matches neither way and stays visible.
    const int rigo = Riga(*t, QStringLiteral("Caricata"), -57);
    Dettaglio(*t, 99, QStringLiteral("A"), 57); // reloaded detail: another Rigo, same movement
    Dettaglio(*t, rigo, QStringLiteral("B"));
    Dettaglio(*t, 98, QStringLiteral("C"), 58);
    ASSERT_TRUE(Locate(t->Mov, QStringLiteral("Caricata")));
    t->NascondiRigo();
    // The inner query sorts the lots so that the joined text can be compared with a fixed string.
    EXPECT_EQ(Local(QStringLiteral("SELECT GROUP_CONCAT(Dettaglio) FROM (SELECT Dettaglio FROM Det4 WHERE "
                                   "NOT Visualizza ORDER BY Dettaglio)"))
                  .toString(),
              QStringLiteral("A,B"));
}

TEST_F(TabelleTest, ANewLineAfterAHiddenOneGetsARigoOfItsOwn)
{
    auto t = Nuove(6);
    Riga(*t, QStringLiteral("Uno"));
    Riga(*t, QStringLiteral("Due"));
    Riga(*t, QStringLiteral("Tre"));
    ASSERT_TRUE(Locate(t->Mov, QStringLiteral("Due")));
    t->NascondiRigo();
    const int nuovo = Riga(*t, QStringLiteral("Quattro"));
    // With Due hidden two lines are shown, so counting the shown ones would give 3, which Tre
    // already has. The hidden line must count too, hence 4.
    EXPECT_EQ(nuovo, 4);
    Dettaglio(*t, nuovo, QStringLiteral("LOT4"));
    // A kit head and its component point at their own lines.
    const int head = Riga(*t, QStringLiteral("Kit"));
    ASSERT_TRUE(Locate(t->Mov, QStringLiteral("Kit")));
    // Riga has already posted the head, so it is located and edited again to receive Base -1; the
    // component then carries the head's Rigo in its own Base.
    t->Mov->Edit();
    t->Mov->FieldByName(QStringLiteral("Base")).SetAsInteger(-1);
    t->Mov->Post();
    t->Mov->Append();
    t->Mov->FieldByName(QStringLiteral("Descrizione")).SetAsString(QStringLiteral("Componente"));
    t->Mov->FieldByName(QStringLiteral("Base")).SetAsInteger(head);
    t->Mov->Post();
    // Six lines were entered, the hidden Due among them, and no two may share a Rigo, since
    // details and kit components find their line by that number alone.
    EXPECT_EQ(Local(QStringLiteral("SELECT COUNT(DISTINCT Rigo) FROM Mov6")).toInt(), 6);
    EXPECT_EQ(
        Local(QStringLiteral("SELECT m.Descrizione FROM Det6 d JOIN Mov6 m ON m.Rigo = d.Rigo")).toString(),
        QStringLiteral("Quattro"));
    EXPECT_EQ(Local(QStringLiteral("SELECT m.Descrizione FROM Mov6 c JOIN Mov6 m ON m.Rigo = c.Base WHERE "
                                   "c.Descrizione = 'Componente'"))
                  .toString(),
              QStringLiteral("Kit"));
}

TEST_F(TabelleTest, ALineWithNeitherArticleNorDescriptionIsNeverStored)
{
    auto t = Nuove(7);
    // Nothing typed: dropped without a word.
    t->Mov->Append();
    EXPECT_THROW(t->Mov->Post(), db::Abort);
    // The abort also throws the empty line away: the dataset is back to browsing, with nothing
    // left to cancel.
    EXPECT_EQ(t->Mov->State(), db::DataSetState::Browse);
    // A quantity typed: refused by the code column, the line kept for its code.
    t->Mov->Append();
    t->Mov->FieldByName(QStringLiteral("Colli")).SetAsInteger(3);
    try {
        t->Mov->Post();
        ADD_FAILURE() << "a line without its code was stored";
    } catch (const db::Error &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Il campo 'Codice' deve avere un valore."));
    }
    // Here the dataset stays in insertion, so the quantity already typed is kept while the code is
    // added. The test has to cancel the line itself before going on.
    EXPECT_EQ(t->Mov->State(), db::DataSetState::Insert);
    t->Mov->Cancel();
    EXPECT_EQ(Count(QStringLiteral("Mov7")), 0);
    t->Mov->Append();
    // An article code alone is enough: the line is stored without a description.
    t->Mov->FieldByName(QStringLiteral("CodiceArticolo")).SetAsInteger(12);
    t->Mov->Post();
    EXPECT_EQ(Count(QStringLiteral("Mov7")), 1);
}

TEST_F(TabelleTest, CloseRules)
{
    using C = Conservazione;
    // The columns are principale, conserva, conferma and righe. Without principale or without
    // conserva the outcome is Elimina whatever the rest says; with both, conferma turns Conserva
    // into Chiedi, but when the list has no rows there is nothing to ask about and it is deleted.
    const struct {
        bool principale, conserva, conferma, righe;
        C atteso;
    } cases[] = {
        {true, true, false, true, C::Conserva}, {true, true, true, true, C::Chiedi},
        {true, true, true, false, C::Elimina},  {true, false, true, true, C::Elimina},
        {false, true, false, true, C::Elimina}, {false, true, true, true, C::Elimina},
    };
    for (const auto &c : cases)
        EXPECT_EQ(documents::DecidiConservazione(c.principale, c.conserva, c.conferma, c.righe), c.atteso)
            << c.principale << c.conserva << c.conferma << c.righe;

    auto kept = Nuove(11);
    Riga(*kept, QStringLiteral("Resta"));
    kept->NascondiRigo(); // hidden rows count as rows of the list
    EXPECT_EQ(kept->RigheTotali(), 1);
    // Keeping a list means keeping Mov and Det. The other four copies are dropped, and the names
    // are released so that another form can open the list later.
    kept->Chiudi(true);
    EXPECT_TRUE(Exists(QStringLiteral("Mov11")));
    EXPECT_TRUE(Exists(QStringLiteral("Det11")));
    for (const char *name : {"Int11", "Iva11", "Scad11", "Tot11"})
        EXPECT_FALSE(Exists(QLatin1String(name))) << name;
    EXPECT_FALSE(app::CopiaInUso(QStringLiteral("Mov11")));

    auto dropped = Nuove(12);
    dropped->Chiudi(false);
    for (const char *name : {"Int12", "Mov12", "Det12"})
        EXPECT_FALSE(Exists(QLatin1String(name))) << name;
    // Closing drops the numbered copies but leaves the template, from which the next form's copies
    // are made.
    EXPECT_TRUE(Exists(QStringLiteral("DocMov")));
}

TEST_F(TabelleTest, OpeningAKeptListMakesItsLinesNewLinesOfTheDocumentKeepingTheirLinks)
{
    {
        // The inner block closes and destroys the first form before its list is opened again,
        // because a list still held by a form is refused.
        auto old = Nuove(20);
        Riga(*old, QStringLiteral("Da ordine"));
        old->Mov->Edit();
        old->Mov->FieldByName(QStringLiteral("SerieOrd")).SetAsInteger(44);
        old->Mov->FieldByName(QStringLiteral("SerieMag")).SetAsInteger(45);
        old->Mov->FieldByName(QStringLiteral("Id_Mag")).SetAsString(QStringLiteral("ACQ"));
        old->Mov->Post();
        Dettaglio(*old, 1, QStringLiteral("LOT"));
        old->Chiudi(true);
    }
    // A kept list consists of Mov and Det, so an Int20 does not belong to it; opening list 20 has
    // to clear it away rather than stumble on it.
    m_dati->Database3->ExecSQL(QStringLiteral("CREATE TABLE Int20 (x INTEGER)")); // left behind
    auto t = Nuove(21);
    Riga(*t, QStringLiteral("Mia"));
    // Naming the list the form is already working on returns false and leaves its line in place,
    // instead of dropping the table about to be read.
    EXPECT_FALSE(t->ApriDistinta(QStringLiteral("Mov21"), QStringLiteral("VEN"))); // its own lines
    EXPECT_EQ(t->Mov->RecordCount(), 1);

    ASSERT_TRUE(t->ApriDistinta(QStringLiteral("Mov20"), QStringLiteral("VEN")));
    EXPECT_EQ(t->NomeCopia(Copia::Mov), QStringLiteral("Mov20"));
    EXPECT_EQ(t->NomeCopia(Copia::Det), QStringLiteral("Det20"));
    // The form gives up its own lines when it takes over the list: Mov21 goes with the line Mia,
    // and the one record left is the line Da ordine.
    EXPECT_FALSE(Exists(QStringLiteral("Mov21")));
    EXPECT_FALSE(Exists(QStringLiteral("Int20")));
    ASSERT_EQ(t->Mov->RecordCount(), 1);
    // The second argument replaces the cause stored with the line, here ACQ by VEN.
    EXPECT_EQ(t->Mov->FieldByName(QStringLiteral("Id_Mag")).AsString(), QStringLiteral("VEN"));
    // The order line it was recalled from stays linked; it is a new movement of this document.
    EXPECT_EQ(t->Mov->FieldByName(QStringLiteral("SerieOrd")).AsInteger(), 44);
    EXPECT_EQ(t->Mov->FieldByName(QStringLiteral("SerieMag")).AsInteger(), 0);
    EXPECT_EQ(t->Det->RecordCount(), 1);
    EXPECT_TRUE(app::CopiaInUso(QStringLiteral("Mov20")));
    // The list is now this form's: closing without keeping deletes it.
    t->Chiudi(false);
    EXPECT_FALSE(Exists(QStringLiteral("Mov20")));
}

TEST_F(TabelleTest, AListHeldByAnotherFormOrATableThatIsNoListIsRefused)
{
    auto other = Nuove(30);
    auto t = Nuove(31);
    Riga(*t, QStringLiteral("Mia"));
    m_dati->Database3->ExecSQL(QStringLiteral("CREATE TABLE Mov32 (x INTEGER)")); // no details
    // Four ways to be refused with the same message: Mov30 is held by the other form, Mov32 has no
    // Det32 beside it, Preferiti is not named like a list, and Mov99 does not exist.
    for (const char *name : {"Mov30", "Mov32", "Preferiti", "Mov99"}) {
        try {
            t->ApriDistinta(QLatin1String(name), QStringLiteral("VEN"));
            ADD_FAILURE() << name;
        } catch (const db::Error &error) {
            EXPECT_EQ(error.Message(), documents::kDistintaInUso) << name;
        }
        // A refusal must come before the form lets go of its own copies, so it still works on
        // Mov31 with its line in it.
        EXPECT_EQ(t->NomeCopia(Copia::Mov), QStringLiteral("Mov31"));
        EXPECT_TRUE(Locate(t->Mov, QStringLiteral("Mia"))) << name;
    }
}

TEST_F(TabelleTest, SavingTheListTwiceReplacesTheSavedCopies)
{
    auto t = Nuove(40);
    Riga(*t, QStringLiteral("Prima"));
    Dettaglio(*t, 1, QStringLiteral("LOT"));
    t->SalvaDistinta();
    EXPECT_EQ(Count(QStringLiteral("Mov1")), 1);
    Riga(*t, QStringLiteral("Seconda"));
    t->SalvaDistinta();
    // The second save replaces the first: two lines, where adding to the saved copy would give
    // three. The single detail likewise stays single in Det1.
    EXPECT_EQ(Count(QStringLiteral("Mov1")), 2);
    EXPECT_EQ(Count(QStringLiteral("Det1")), 1);
    EXPECT_EQ(Count(QStringLiteral("Mov40")), 2);
    // The listing gives the names of the Mov tables and includes Mov40, although that one is still
    // open in this form.
    EXPECT_EQ(TabelleDocumento::DistinteConservate(*m_dati->Database3),
              (QStringList{QStringLiteral("Mov1"), QStringLiteral("Mov40")}));

    // Another form working on number 1 holds the saved names: the save fails and changes nothing.
    auto first = Nuove(1);
    try {
        t->SalvaDistinta();
        FAIL() << "saved";
    } catch (const db::Error &error) {
        EXPECT_EQ(error.Message(), documents::kErroreCreazioneFile);
    }
    EXPECT_EQ(Count(QStringLiteral("Mov40")), 2);
}

TEST_F(TabelleTest, RestartEmptiesEveryCopy)
{
    auto t = Nuove(50);
    Riga(*t, QStringLiteral("Uno"));
    // A header row is added as well, so that the restart has more to empty than the lines.
    t->Int->Append();
    t->Int->Post();
    t->Riavvia();
    EXPECT_EQ(Count(QStringLiteral("Mov50")) + Count(QStringLiteral("Int50")), 0);
    EXPECT_TRUE(t->Mov->Active());
    // The tables are open again after the restart and numbering begins anew, so the first line
    // gets Rigo 1.
    EXPECT_EQ(Riga(*t, QStringLiteral("Nuova")), 1);
}

} // namespace
