// Two workstations register one repair card: the one that read the card before the other's
// registration is refused naming the card and the line, writes nothing and leaves the stock as
// the other left it; read again, it registers its own change over the other's.

#include "SchedeFixture.h"

#include "support/LimiteContesa.h"
#include "support/Workstations.h"

#include "app/Contesa.h"
#include "app/Session.h"
#include "platform/db/Claim.h"
#include "platform/db/Database.h"

#include <QProcess>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <memory>

namespace test {
namespace {

// What the other workstation does to the card's line of an article: a quantity, or 0 to delete it.
struct Modifica {
    int articolo = 0;
    int quantita = 0;
};

void Applica(QList<service::Ricambio> &righe, const Modifica &m)
{
    for (service::Ricambio &r : righe)
        if (r.codiceArticolo == m.articolo) {
            if (m.quantita == 0)
                r.visibile = false;
            else
                r.quantita = m.quantita;
        }
}

// The other workstation: reads card V2K_SCHEDA_SERIE as its form does, changes the line of
// article V2K_SCHEDA_ARTICOLO to V2K_SCHEDA_QUANTITA pieces (0: deletes it) and registers it.
TEST(SchedaAltraPostazione, Registra)
{
    ComeAltraPostazione("V2K_SCHEDA_FILE", "SchedeDuePostazioniTest", [](TDati &dati) {
        service::Schede schede(dati);
        const int serie = qEnvironmentVariableIntValue("V2K_SCHEDA_SERIE");
        service::Scheda scheda;
        ASSERT_TRUE(schede.Riprendi(serie, scheda));
        QList<service::Ricambio> righe = schede.RiprendiDettagli(serie);
        Applica(righe, {qEnvironmentVariableIntValue("V2K_SCHEDA_ARTICOLO"),
                        qEnvironmentVariableIntValue("V2K_SCHEDA_QUANTITA")});
        EXPECT_NO_THROW(schede.Registra(scheda, righe));
    });
}

class SchedeDuePostazioniTest : public SchedeTest {
protected:
    void SetUp() override
    {
        if (!HasTestServer()) GTEST_SKIP() << "no test server (V2K_FB_SERVER)";
        m_nomeSulServer = QStringLiteral("schede_postazioni.fdb");
        SchedeTest::SetUp();
    }

    // A registered card of two parts: article 100 (V-100) fitted, 25 pieces, and article 101
    // (D-101) on order, 4 pieces. Returns its SERIEPRIMA.
    int Scheda()
    {
        service::Schede schede(*m_dati);
        service::Scheda s = NuovaScheda();
        QList<service::Ricambio> righe{Riga(100, service::kSostituito), Riga(101, service::kInOrdine)};
        righe[0].quantita = 25;
        righe[1].quantita = 4;
        schede.Posta(s);
        schede.Registra(s, righe);
        return s.Intero(QStringLiteral("SERIEPRIMA"));
    }

    void AltraPostazione(int serie, const Modifica &m)
    {
        std::vector<std::unique_ptr<QProcess>> altre;
        altre.push_back(
            AvviaPostazione(QStringLiteral("SchedaAltraPostazione.Registra"),
                            {{QStringLiteral("V2K_SCHEDA_FILE"), m_fileSulServer},
                             {QStringLiteral("V2K_SCHEDA_SERIE"), QString::number(serie)},
                             {QStringLiteral("V2K_SCHEDA_ARTICOLO"), QString::number(m.articolo)},
                             {QStringLiteral("V2K_SCHEDA_QUANTITA"), QString::number(m.quantita)}}));
        AttendiPostazioni(altre);
    }

    // The card's movements: article and quantity, by article; and the stock they make.
    QString Movimenti(int serie)
    {
        QStringList righe;
        QSqlQuery q = m_observer.varnetica->Run(
            QStringLiteral("SELECT m.CODICEARTICOLO, m.CONFEZIONE FROM DETTSCHEDE d JOIN MAGAZZINO m ON "
                           "m.SERIEMAG = d.SERIEMAG WHERE d.SERIEPRIMA = ? ORDER BY m.CODICEARTICOLO"),
            {serie});
        while (q.next())
            righe << QStringLiteral("%1x%2").arg(q.value(0).toInt()).arg(q.value(1).toDouble());
        return righe.join(QLatin1Char(' '));
    }
    QString Giacenze()
    {
        return Value(QStringLiteral("SELECT LIST(CODICEARTICOLO || ':' || GIACENZA, ' ') FROM (SELECT "
                                    "CODICEARTICOLO, SUM(GIACENZA) AS GIACENZA FROM GIACENZE GROUP BY "
                                    "CODICEARTICOLO ORDER BY CODICEARTICOLO)"))
            .toString();
    }
    int Contatore(const char *colonna)
    {
        return Value(QStringLiteral("SELECT %1 FROM PUNTATORI").arg(QLatin1String(colonna))).toInt();
    }
};

// Each case: this workstation reads the card, the other changes a line and registers, then this
// one registers its own change of the card it still shows.
TEST_F(SchedeDuePostazioniTest, ACardChangedElsewhereRefusesTheRegistrationByCardAndLine)
{
    const struct Caso {
        const char *nome;
        Modifica altra, questa;
        const char *riga;
        QString motivo;
        const char *dopo;    // the movements the other workstation left
        const char *riletta; // and after this one, having read the card again, registered its change
    } casi[] = {
        {"another line's quantity",
         {100, 3},
         {101, 7},
         "V-100",
         db::ChangedByOther,
         "100x3 101x4",
         "100x3 101x7"},
        {"the same line's quantity",
         {101, 3},
         {101, 7},
         "D-101",
         db::ChangedByOther,
         "100x25 101x3",
         "100x25 101x7"},
        {"a line deleted", {100, 0}, {101, 7}, "V-100", db::DeletedByOther, "101x4", "101x7"},
        {"a line this one deletes", {100, 3}, {100, 0}, "V-100", db::ChangedByOther, "100x3 101x4", "101x4"},
    };
    service::Schede schede(*m_dati);
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        const int serie = Scheda();
        service::Scheda scheda;
        ASSERT_TRUE(schede.Riprendi(serie, scheda));
        QList<service::Ricambio> righe = schede.RiprendiDettagli(serie);
        AltraPostazione(serie, c.altra);
        ASSERT_EQ(Movimenti(serie), QString::fromUtf8(c.dopo));
        const QString giacenze = Giacenze();
        const int seriemag = Contatore("SERIEMAG"), protocollo = Contatore("PROTOCOLLO");

        Applica(righe, c.questa);
        // A new fitted line as well: it would take a movement key and a journal number.
        righe << Riga(101, service::kSostituito);
        const QString nome = QStringLiteral("Scheda nr. %1/2026, ricambio %2: ")
                                 .arg(scheda.Intero(QStringLiteral("NUMERO")))
                                 .arg(QLatin1String(c.riga));
        try {
            schede.Registra(scheda, righe);
            ADD_FAILURE() << "registered over the other workstation's change";
        } catch (const db::ItemTaken &rifiuto) {
            EXPECT_EQ(rifiuto.Message(), nome + c.motivo);
        }
        EXPECT_EQ(Movimenti(serie), QString::fromUtf8(c.dopo));
        EXPECT_EQ(Giacenze(), giacenze);
        EXPECT_EQ(Contatore("SERIEMAG"), seriemag);
        EXPECT_EQ(Contatore("PROTOCOLLO"), protocollo);

        // Read again, the change goes over what the other workstation registered.
        ASSERT_TRUE(schede.Riprendi(serie, scheda));
        righe = schede.RiprendiDettagli(serie);
        Applica(righe, c.questa);
        ASSERT_NO_THROW(schede.Registra(scheda, righe));
        EXPECT_EQ(Movimenti(serie), QString::fromUtf8(c.riletta));
    }
}

// The other workstation's registration of the same card is under way (its row changed, not yet
// committed) when this one registers: this one waits for it and runs again instead of failing
// at once with the server's conflict; held past the bound it is refused naming the card, and
// writes and numbers nothing. Free again, it registers.
TEST_F(SchedeDuePostazioniTest, ACardHeldByAnotherRegistrationIsWaitedForAndNamed)
{
    service::Schede schede(*m_dati);
    const int serie = Scheda();
    service::Scheda scheda;
    ASSERT_TRUE(schede.Riprendi(serie, scheda));
    QList<service::Ricambio> righe = schede.RiprendiDettagli(serie);
    Applica(righe, {101, 7});
    const int seriemag = Contatore("SERIEMAG"), protocollo = Contatore("PROTOCOLLO");

    db::Database altra(QStringLiteral("AltraPostazione"));
    altra.SetAlias(m_dati->Database2->GetAlias());
    altra.Open();
    {
        const RigheTenute tenute(altra, QStringLiteral("UPDATE SCHEDE SET NOTE = NOTE WHERE SERIEPRIMA = ?"),
                                 {serie});
        try {
            schede.Registra(scheda, righe);
            ADD_FAILURE() << "registered a card another registration holds";
        } catch (const app::ContesaScaduta &tenuta) {
            EXPECT_EQ(
                tenuta.Message(),
                app::Contesa::Messaggio(
                    QStringLiteral("la scheda nr. %1/2026").arg(scheda.Intero(QStringLiteral("NUMERO"))),
                    RigheTenute::kLimite));
        } catch (const std::exception &e) {
            ADD_FAILURE() << "refused without naming the card: " << e.what();
        }
    }
    EXPECT_EQ(Movimenti(serie), QStringLiteral("100x25 101x4"));
    EXPECT_EQ(Contatore("SERIEMAG"), seriemag);
    EXPECT_EQ(Contatore("PROTOCOLLO"), protocollo);

    ASSERT_NO_THROW(schede.Registra(scheda, righe));
    EXPECT_EQ(Movimenti(serie), QStringLiteral("100x25 101x7"));
}

} // namespace
} // namespace test
