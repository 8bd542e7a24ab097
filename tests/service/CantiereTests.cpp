// Registering a job-site report as a document of the job-site model, registering it again and
// reading it back.

#include "StaffFixture.h"

#include "service/Cantiere.h"

#include <gtest/gtest.h>

namespace test {
namespace {

using service::DocumentoCantiere;
using service::RigaCantiere;
using service::RigaMateriale;

// Registers a job-site report through service::RegistraCantiere, counts the rows it leaves in the
// document, ledger, stock and attendance tables, and reads it back with RecuperaCantiere. SetUp
// adds the model, its numbering row and the setting that names the model; Rapporto then builds the
// same unsaved report for both tests. Registration writes the new keys into the struct it is
// given, so passing the same struct again updates rows instead of adding them. The second test
// checks the other side: after a failure the struct has no keys and the tables no rows.
class CantiereTest : public PresenzeTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first: the UPDATE below changes a CODMAG row that this class does
        // not insert.
        PresenzeTest::SetUp();
        Exec(QStringLiteral(
            "INSERT INTO MODELLI (CODICE, DESCRIZIONE, TIPO, PUNTATORE, SERIE, CAUSALE, "
            "REGISTRAMAGAZZINO) VALUES ('CM', 'Cantiere', 'Rapporto', 'CM', 'B', 'VEN', 'S')"));
        // The counter holds the last number given out in series B, the model's series, so the
        // first report registered gets 6 + 1 = 7.
        Exec(QStringLiteral("INSERT INTO PROGRESSIVI (TIPO, SERIEB) VALUES ('CM', 6)"));
        Exec(QStringLiteral("UPDATE CODMAG SET TIPO_MOV = 'Scarico' WHERE ID_MAG = 'VEN'"));
        Setting(QStringLiteral("MODELLOCOMMESSA"), QStringLiteral("CM"));
    }
    // All keys are left at their defaults, which makes the report a new one. One visible material
    // line gives one stock row; two workers and one defect give three attendance rows.
    static DocumentoCantiere Rapporto()
    {
        DocumentoCantiere d;
        d.testata.data = QDate(2026, 3, 2);
        d.testata.divisa = QStringLiteral("EUR");
        d.testata.cliente = 10;
        d.testata.spesa1 = 25;
        d.testata.destinazioneMerce = QStringLiteral("Cantiere Nord");
        RigaMateriale vite;
        vite.codiceArticolo = 100;
        vite.descrizione = QStringLiteral("Vite");
        vite.magazzino = 1;
        vite.confezione = 4;
        vite.unitarioIE = 2.5;
        // Copied from the visible line, so that apart from the article the hidden flag alone tells
        // them apart.
        RigaMateriale nascosta = vite;
        nascosta.codiceArticolo = 101;
        nascosta.visibile = false;
        d.materiale = {vite, nascosta};
        RigaCantiere neri;
        neri.codCli = 1;
        neri.codTar = QStringLiteral("ORA");
        neri.inizio = QStringLiteral("08.00");
        neri.fine = QStringLiteral("12.30");
        neri.importo = 45;
        RigaCantiere gialli = neri;
        gialli.codCli = 2;
        RigaCantiere difetto;
        // Defects share PRESENZE with the workers; -1 in place of a worker's code is how the test
        // finds the defect's row.
        difetto.codCli = -1;
        difetto.inizio = QStringLiteral("13.00");
        difetto.fine = QStringLiteral("14.00");
        difetto.note = QStringLiteral("rifare intonaco");
        d.risorse = {neri, gialli};
        d.nonConformita = {difetto};
        return d;
    }
};

TEST_F(CantiereTest, FirstRegistrationRepeatAndReload)
{
    DocumentoCantiere d = Rapporto();
    service::RegistraCantiere(*m_dati, d);
    // Fatal, because the queries below pick their rows by this key.
    ASSERT_GT(d.serieprima, 0);
    ASSERT_GT(d.protocollo, 0);
    EXPECT_EQ(d.testata.numero, 7);
    EXPECT_EQ(Count(QStringLiteral("REGISTRO"), QStringLiteral("PROTOCOLLO = %1").arg(d.protocollo)), 1);
    EXPECT_EQ(
        Value(QStringLiteral("SELECT DOCUMENTO || '/' || NUMDOC || SERIE || '/' || DESTINAZIONEMERCE FROM "
                             "FATTURE WHERE SERIEPRIMA = ?"),
              {d.serieprima})
            .toString(),
        QStringLiteral("CM/7B/Cantiere Nord"));
    // The text starts with the model's TIPO, "Rapporto", not with its DESCRIZIONE, "Cantiere".
    EXPECT_EQ(Value(QStringLiteral("SELECT DESCRIZIONE || '/' || SEGNO FROM PRIMANOTA WHERE SERIEPRIMA = ?"),
                    {d.serieprima})
                  .toString(),
              QStringLiteral("Rapporto nr. 7 del 02/03/2026/D"));
    // The line carries no amount, as a delivery note's: nothing of 0,00 is posted.
    EXPECT_EQ(Count(QStringLiteral("PRIMANOTA"),
                    QStringLiteral("SERIEPRIMA = %1 AND IMPORTO IS NULL AND DARE IS NULL AND AVERE IS NULL")
                        .arg(d.serieprima)),
              1);
    EXPECT_EQ(Count(QStringLiteral("MAGAZZINO"), QStringLiteral("SERIEPRIMA = %1").arg(d.serieprima)), 1);
    EXPECT_EQ(Count(QStringLiteral("PRESENZE"), QStringLiteral("SERIEPRIMA = %1").arg(d.serieprima)), 3);
    EXPECT_EQ(Count(QStringLiteral("PRESENZE"), QStringLiteral("COD_CLI = -1")), 1);
    // The keys came back: a repeat updates.
    EXPECT_GT(d.materiale.at(0).serieMag, 0);
    // A hidden line without a key is never stored, so it gets none.
    EXPECT_EQ(d.materiale.at(1).serieMag, 0);
    d.risorse[0].importo = 50;
    // A report stored with a line of 0,00 loses it when registered again.
    Exec(QStringLiteral("UPDATE PRIMANOTA SET IMPORTO = 0, DARE = 0, AVERE = 0"));
    // Read after the UPDATE above, so the version handed over belongs to the rows as they now
    // stand.
    d.versione = service::VersioneCantiere(*m_dati->Database2, d.serieprima); // as the window read it
    service::RegistraCantiere(*m_dati, d);
    EXPECT_EQ(Count(QStringLiteral("PRIMANOTA"), QStringLiteral("IMPORTO IS NULL AND DARE IS NULL")), 1);
    EXPECT_EQ(Count(QStringLiteral("PRESENZE")), 3);
    EXPECT_EQ(Count(QStringLiteral("MAGAZZINO")), 1);
    EXPECT_EQ(Count(QStringLiteral("FATTURE"), QStringLiteral("DOCUMENTO = 'CM'")), 1);
    // The repeat keeps number 7 and takes no new one from the counter.
    EXPECT_EQ(Value(QStringLiteral("SELECT SERIEB FROM PROGRESSIVI WHERE TIPO = 'CM'")).toInt(), 7);

    // Reloaded in dollars, a worker removed and registered again.
    DocumentoCantiere r = service::RecuperaCantiere(*m_dati, d.serieprima, QStringLiteral("USD"));
    EXPECT_EQ(r.protocollo, d.protocollo);
    EXPECT_EQ(r.testata.numero, 7);
    EXPECT_EQ(r.testata.cliente, 10);
    ASSERT_EQ(r.risorse.size(), 2);
    ASSERT_EQ(r.nonConformita.size(), 1);
    // The hidden line was not stored, so one of the two material lines comes back.
    ASSERT_EQ(r.materiale.size(), 1);
    EXPECT_DOUBLE_EQ(r.risorse.at(0).importo, 62.5); // 50 EUR
    EXPECT_DOUBLE_EQ(r.materiale.at(0).confezione, 4);
    // The currency and the amount go back together: changing the currency alone would register the
    // converted 62.5 as euros.
    r.testata.divisa = QStringLiteral("EUR");
    r.risorse[0].importo = 50;
    // Hiding a line that already has a key deletes its row: 3 attendance rows become 2.
    r.risorse[1].visibile = false;
    service::RegistraCantiere(*m_dati, r);
    EXPECT_EQ(Count(QStringLiteral("PRESENZE")), 2);
}

// Each case breaks the registration for a different reason. Whatever was written before the error
// must be undone, and the report must still count as new, so that it can be corrected and
// registered again.
TEST_F(CantiereTest, AFailedRegistrationWritesNothingAndKeepsTheKeys)
{
    // prepara changes the database before the report is built, modifica changes the report, and
    // messaggio is how the error text must begin.
    struct Caso {
        const char *nome;
        std::function<void()> prepara;
        std::function<void(DocumentoCantiere &)> modifica;
        QString messaggio;
    } casi[] = {
        // In this order: the second leaves no numbering row.
        {"a job code too long for the server", [] {},
         [](DocumentoCantiere &d) { d.risorse[1].rifOp = QStringLiteral("TROPPOLUNGO"); },
         service::kErroreRegistrazione},
        {"no numbering row", [this] { Exec(QStringLiteral("DELETE FROM PROGRESSIVI")); },
         [](DocumentoCantiere &) {}, QStringLiteral("Il progressivo documento non è stato trovato!")},
    };
    // The database is not reset between cases, so the zero counts of the second also rely on the
    // first having left nothing.
    for (const Caso &c : casi) {
        c.prepara();
        DocumentoCantiere d = Rapporto();
        c.modifica(d);
        try {
            service::RegistraCantiere(*m_dati, d);
            ADD_FAILURE() << c.nome;
        } catch (const db::Error &error) {
            // Compared by its beginning, since a detail may follow the general message.
            EXPECT_TRUE(error.Message().startsWith(c.messaggio))
                << c.nome << ": " << error.Message().toStdString();
        }
        EXPECT_EQ(d.serieprima, 0) << c.nome;
        EXPECT_EQ(d.risorse.at(0).serie, 0) << c.nome;
        EXPECT_EQ(Count(QStringLiteral("FATTURE"), QStringLiteral("DOCUMENTO = 'CM'")), 0) << c.nome;
        EXPECT_EQ(Count(QStringLiteral("PRESENZE")), 0) << c.nome;
        EXPECT_EQ(Count(QStringLiteral("MAGAZZINO")), 0) << c.nome;
    }
}

} // namespace
} // namespace test
