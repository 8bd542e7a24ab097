/*
 * Exercises how a stored registration is loaded into local work tables, moved through and let go
 * again. The loading and navigation tests store invoices through the fixture, open a Primanota on
 * them, drive it by setting MovimentoCorrente before RiprendiMovimento or by calling Naviga, then
 * compare the tables or the current number with what was stored. The last test watches the local
 * SQLite database instead, where the work tables are copies of templates and live as long as the
 * Primanota object.
 */
#include "PrimanotaFixture.h"

#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using Verso = bookkeeping::Primanota::Verso;

namespace test {
namespace {

class CaricaTest : public PrimanotaTest {
protected:
    // Reads SQLite's own catalogue, so templates and work copies are both listed. There is no
    // ORDER BY: comparing two results as whole lists also compares the order of the names.
    QStringList LocalTables()
    {
        QStringList names;
        QSqlQuery q =
            m_dati->Database3->Run(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
        while (q.next())
            names << q.value(0).toString();
        return names;
    }
};

TEST_F(CaricaTest, LoadingCopiesTheRegistrationIntoTheWorkTables)
{
    // Two instalments of 61 make up the 122 of the invoice. They are numbered from 500000, so the
    // note set below on 500001 belongs to the second one.
    const int generale = FatturaCliente(5000, 50000, 122, {61, 61}, 500000, QStringLiteral("USD"));
    Exec(QStringLiteral("UPDATE SCADENZE SET POSTIT = 'Telefonare prima' WHERE SERIESCAD = 500001"));
    auto p = Apri();
    p->MovimentoCorrente = generale;
    p->RiprendiMovimento();
    EXPECT_EQ(p->Table1->FieldByName(QStringLiteral("Divisa")).AsString(), QStringLiteral("USD"));
    EXPECT_EQ(p->Table1->FieldByName(QStringLiteral("Generale")).AsInteger(), generale);
    EXPECT_EQ(p->Table1->FieldByName(QStringLiteral("DataReg")).AsDate(), QDate(2026, 3, 1));
    EXPECT_EQ(Linee(*p), (QList<Linea>{{QStringLiteral("D"), 122, 1, 10, QStringLiteral("Fattura nr. 7")},
                                       {QStringLiteral("A"), 122, 3, 301, QStringLiteral("Fattura nr. 7")}}));
    // The single debit of 122 less the single credit of 122 leaves zero.
    EXPECT_TRUE(p->SaldoMovimento.IsZero());
    // The first line is current, with its document data, commission and due dates.
    EXPECT_EQ(p->Table2->FieldByName(QStringLiteral("Partita")).AsString(), QStringLiteral("Bianchi Mario"));
    EXPECT_EQ(p->Table2->FieldByName(QStringLiteral("Conto")).AsString(),
              QStringLiteral("Crediti v/clienti"));
    EXPECT_EQ(p->Table3->FieldByName(QStringLiteral("NumDoc")).AsInteger(), 7);
    EXPECT_EQ(p->Table4->FieldByName(QStringLiteral("Agente")).AsString(), QStringLiteral("Neri Luca"));
    EXPECT_EQ(p->Table5->RecordCount(), 2);
    EXPECT_DOUBLE_EQ(p->TotaleRate.ToDouble(), 122);
    // The note is on the second due date, so the cursor must move there before POSTIT is read.
    p->Table5->Last();
    EXPECT_EQ(p->Table5->FieldByName(QStringLiteral("POSTIT")).AsString(),
              QStringLiteral("Telefonare prima"));
    // The counter-line has none.
    p->Table2->Last();
    EXPECT_TRUE(p->Table3->IsEmpty());
    EXPECT_TRUE(p->Table5->IsEmpty());
    // Registered unchanged, it stays as it was.
    ASSERT_EQ(Errore(*p), QStringList());
    EXPECT_EQ(Count(QStringLiteral("SCADENZE"), QStringLiteral("PROTOCOLLO = 5000 AND RATA = 61")), 2);
    EXPECT_EQ(Committed(QStringLiteral("SELECT POSTIT FROM SCADENZE WHERE SERIESCAD = 500001")).toString(),
              QStringLiteral("Telefonare prima"));
}

TEST_F(CaricaTest, MissingRegistrationShowsTheMostRecent)
{
    FatturaCliente(5000, 50000, 10, {10}, 500000);
    const int ultima = FatturaCliente(5100, 51000, 20, {20}, 510000);
    auto p = Apri();
    // A number that is not there.
    p->MovimentoCorrente = ultima + 100;
    p->RiprendiMovimento();
    EXPECT_EQ(p->MovimentoCorrente, ultima);
    EXPECT_EQ(p->Table1->FieldByName(QStringLiteral("Protocollo")).AsInteger(), 5100);
    // "&Annulla" on a new registration: the most recent one too.
    p->Naviga(Verso::Inserisci);
    EXPECT_EQ(p->MovimentoCorrente, 0);
    EXPECT_TRUE(p->Table1->FieldByName(QStringLiteral("Generale")).IsNull());
    // Gives the new registration a line, so that there is something typed to abandon.
    Riga(*p, QStringLiteral("D"), 5, 1, 10);
    p->Riavvia();
    p->RiprendiMovimento();
    EXPECT_EQ(p->MovimentoCorrente, ultima);
}

TEST_F(CaricaTest, NavigationFollowsTheRegistrations)
{
    const int a = FatturaCliente(5000, 50000, 10, {10}, 500000);
    const int b = FatturaCliente(5100, 51000, 20, {20}, 510000);
    const int c = FatturaCliente(5200, 52000, 30, {30}, 520000);
    auto p = Apri();
    struct Step {
        Verso verso;
        int generale;
    };
    // A new registration stands after the last one: "Precedente" from it goes to the last,
    // "Successivo" finds none and leaves a new one.
    for (const Step &step :
         {Step{Verso::Precedente, c}, Step{Verso::Primo, a}, Step{Verso::Successivo, b},
          Step{Verso::Successivo, c}, Step{Verso::Successivo, c}, Step{Verso::Precedente, b},
          Step{Verso::Precedente, a}, Step{Verso::Inserisci, 0}, Step{Verso::Precedente, c},
          Step{Verso::Inserisci, 0}, Step{Verso::Successivo, 0}, Step{Verso::Precedente, c}}) {
        p->Naviga(step.verso);
        EXPECT_EQ(p->MovimentoCorrente, step.generale);
    }
}

TEST_F(CaricaTest, ClosingDropsTheCopiesNeverATemplate)
{
    const QStringList templates = {QStringLiteral("ConReg"), QStringLiteral("ConPri"),
                                   QStringLiteral("ConFat"), QStringLiteral("ConPro"),
                                   QStringLiteral("ConSca")};
    const QStringList before = LocalTables();
    {
        auto p = Apri();
        // One work table for each of the five templates.
        EXPECT_EQ(LocalTables().size(), before.size() + 5);
    }
    EXPECT_EQ(LocalTables(), before);

    // A copy that fails part-way (a template is missing) still leaves every template in place.
    m_dati->Database3->ExecSQL(QStringLiteral("ALTER TABLE ConPro RENAME TO ConProAltrove"));
    {
        bookkeeping::Primanota p(*m_dati);
        EXPECT_THROW(p.CreaTabelle(77), db::Error);
        // Shows that the failure came after the third copy was made, so there is a partial set to
        // clear away.
        EXPECT_TRUE(LocalTables().contains(QStringLiteral("Fat77")));
    }
    const QStringList after = LocalTables();
    // Skips index 3, ConPro, which the test itself renamed.
    for (const QString &name : templates.mid(0, 3) + templates.mid(4))
        EXPECT_TRUE(after.contains(name)) << name.toStdString();
    // These copies outlived the exception, so it is the destruction of p that removes them, even
    // though CreaTabelle never completed.
    for (const char *copy : {"Reg77", "Pri77", "Fat77"})
        EXPECT_FALSE(after.contains(QLatin1String(copy))) << copy;
}

} // namespace
} // namespace test
