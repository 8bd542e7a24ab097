// The journal's delete from a window read before another workstation registered the same
// registration again, or deleted it: refused naming the registration, nothing deleted, and the
// window shows the registration as it is now.

#include "PrimanotaFixture.h"

#include "app/Contesa.h"
#include "app/Session.h"
#include "bookkeeping/Primanota.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "support/LimiteContesa.h"
#include "support/Workstations.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <memory>

namespace testi = bookkeeping::testi;

namespace test {
namespace {

const QDate kValuta(2026, 12, 18);

// The other workstation: opens registration V2K_ELIMINA_GENERALE in the journal and either
// registers it again with the value date 18/12/2026 ("valuta") or deletes it ("elimina").
TEST(EliminaAltraPostazione, Agisce)
{
    ComeAltraPostazione("V2K_ELIMINA_FILE", "EliminaDuePostazioniTest", [](TDati &dati) {
        bookkeeping::Primanota p(dati);
        p.Crea();
        p.MovimentoCorrente = qEnvironmentVariableIntValue("V2K_ELIMINA_GENERALE");
        p.RiprendiMovimento();
        if (qEnvironmentVariable("V2K_ELIMINA_AZIONE") == QLatin1String("elimina")) {
            EXPECT_NO_THROW(p.EliminaMovimento(false));
        } else {
            p.Table1->Edit();
            p.Table1->FieldByName(QStringLiteral("DataRif")).SetValue(kValuta);
            p.Table1->Post();
            EXPECT_NO_THROW(p.Registra());
        }
    });
}

class EliminaDuePostazioniTest : public PrimanotaTest {
protected:
    void SetUp() override
    {
        if (!HasTestServer()) GTEST_SKIP() << "no test server (V2K_FB_SERVER)";
        m_nomeSulServer = QStringLiteral("elimina_postazioni.fdb");
        PrimanotaTest::SetUp();
    }
    void AltraPostazione(int generale, const QString &azione)
    {
        std::vector<std::unique_ptr<QProcess>> altre;
        altre.push_back(AvviaPostazione(QStringLiteral("EliminaAltraPostazione.Agisce"),
                                        {{QStringLiteral("V2K_ELIMINA_FILE"), m_fileSulServer},
                                         {QStringLiteral("V2K_ELIMINA_GENERALE"), QString::number(generale)},
                                         {QStringLiteral("V2K_ELIMINA_AZIONE"), azione}}));
        AttendiPostazioni(altre);
    }
    // A customer's invoice of 100 registered under `protocollo`, shown in a journal window.
    std::unique_ptr<bookkeeping::Primanota> Mostrata(int protocollo, int &generale)
    {
        const int serieprima = protocollo * 10;
        generale = FatturaCliente(protocollo, serieprima, 100, {100}, serieprima * 10);
        auto p = Apri();
        p->MovimentoCorrente = generale;
        p->RiprendiMovimento();
        return p;
    }
    // Another workstation's connection to the same company.
    std::unique_ptr<db::Database> Altra()
    {
        auto altra = std::make_unique<db::Database>(QStringLiteral("AltraPostazione"));
        altra->SetAlias(m_dati->Database2->GetAlias());
        altra->Open();
        return altra;
    }
};

TEST_F(EliminaDuePostazioniTest, ARegistrationChangedElsewhereIsNotDeletedFromAStaleWindow)
{
    const struct Caso {
        const char *azione;
        QString motivo;
    } casi[] = {{"valuta", db::ChangedByOther}, {"elimina", db::DeletedByOther}};
    int protocollo = 7000;
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.azione);
        const int serieprima = protocollo * 10;
        const int generale = FatturaCliente(protocollo, serieprima, 100, {100}, serieprima * 10);
        Exec(QStringLiteral("INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, MAGAZZINO, COLLI, "
                            "CONFEZIONE, CALCOLA) VALUES (?, ?, 5, 1, 2, 1, 'S')"),
             {serieprima, serieprima});
        auto p = Apri();
        p->MovimentoCorrente = generale;
        p->RiprendiMovimento();
        AltraPostazione(generale, QString::fromUtf8(c.azione));
        const int righe = Count(QStringLiteral("PRIMANOTA"), QStringLiteral("PROTOCOLLO = ?"), {protocollo});
        try {
            p->EliminaMovimento(false);
            ADD_FAILURE() << "deleted what another workstation changed";
        } catch (const bookkeeping::PrimanotaError &rifiuto) {
            EXPECT_EQ(rifiuto.Messages(),
                      (QStringList{testi::ErroreCancellazione,
                                   QStringLiteral("Movimento protocollo %1: ").arg(protocollo) + c.motivo}));
        }
        EXPECT_EQ(Count(QStringLiteral("PRIMANOTA"), QStringLiteral("PROTOCOLLO = ?"), {protocollo}), righe);
        if (QLatin1String(c.azione) == QLatin1String("valuta")) {
            EXPECT_EQ(righe, 2);
            EXPECT_EQ(Count(QStringLiteral("FATTURE"), QStringLiteral("SERIEPRIMA = ?"), {serieprima}), 1);
            EXPECT_EQ(Count(QStringLiteral("MAGAZZINO"), QStringLiteral("SERIEPRIMA = ?"), {serieprima}), 1);
            EXPECT_EQ(Committed(QStringLiteral("SELECT DATARIF FROM REGISTRO WHERE GENERALE = ?"), {generale})
                          .toDate(),
                      kValuta);
            // The window read it again: the delete now goes through.
            EXPECT_EQ(p->MovimentoCorrente, generale);
            EXPECT_NO_THROW(p->EliminaMovimento(false));
            EXPECT_EQ(Count(QStringLiteral("REGISTRO"), QStringLiteral("GENERALE = ?"), {generale}), 0);
            EXPECT_EQ(Count(QStringLiteral("MAGAZZINO"), QStringLiteral("SERIEPRIMA = ?"), {serieprima}), 0);
        }
        protocollo += 100;
    }
}

// The other workstation's registration or deletion of the same registration is under way (its
// row changed, not yet committed) when this one deletes: this one waits for it and runs again
// instead of failing at once with the server's conflict; held past the bound it is refused
// naming the registration and deletes nothing. Free again, the delete goes through.
TEST_F(EliminaDuePostazioniTest, ARegistrationHeldByAnotherWorkstationIsWaitedForAndNamed)
{
    const int protocollo = 7500;
    int generale = 0;
    auto p = Mostrata(protocollo, generale);

    const auto altra = Altra();
    {
        const RigheTenute tenute(
            *altra, QStringLiteral("UPDATE REGISTRO SET DATARIF = DATARIF WHERE GENERALE = ?"), {generale});
        try {
            p->EliminaMovimento(false);
            ADD_FAILURE() << "deleted a registration another workstation holds";
        } catch (const bookkeeping::PrimanotaError &rifiuto) {
            EXPECT_EQ(rifiuto.Messages(),
                      (QStringList{testi::ErroreCancellazione,
                                   app::Contesa::Messaggio(
                                       QStringLiteral("il movimento protocollo %1").arg(protocollo),
                                       RigheTenute::kLimite)}));
        }
    }
    EXPECT_EQ(Count(QStringLiteral("PRIMANOTA"), QStringLiteral("PROTOCOLLO = ?"), {protocollo}), 2);

    EXPECT_NO_THROW(p->EliminaMovimento(false));
    EXPECT_EQ(Count(QStringLiteral("REGISTRO"), QStringLiteral("GENERALE = ?"), {generale}), 0);
}

// The same when this workstation registers the registration again: it waits and runs again
// instead of failing at once with the server's conflict, is refused naming the registration by
// the protocol its window shows once held past the bound, and writes nothing; free again, it
// registers what its clerk typed.
TEST_F(EliminaDuePostazioniTest, ARegistrationHeldByAnotherWorkstationIsWaitedForBeforeRegistering)
{
    const int protocollo = 7600;
    int generale = 0;
    auto p = Mostrata(protocollo, generale);
    p->Table1->Edit();
    p->Table1->FieldByName(QStringLiteral("DataRif")).SetValue(kValuta);
    p->Table1->Post();
    const QString dataRif = QStringLiteral("SELECT DATARIF FROM REGISTRO WHERE GENERALE = ?");
    const QVariant prima = Committed(dataRif, {generale});

    const auto altra = Altra();
    {
        const RigheTenute tenute(
            *altra, QStringLiteral("UPDATE REGISTRO SET DATARIF = DATARIF WHERE GENERALE = ?"), {generale});
        try {
            p->Registra();
            ADD_FAILURE() << "registered a registration another workstation holds";
        } catch (const bookkeeping::PrimanotaError &rifiuto) {
            EXPECT_EQ(rifiuto.Messages(),
                      (QStringList{testi::ErroreRegistrazione,
                                   app::Contesa::Messaggio(
                                       QStringLiteral("il movimento protocollo %1").arg(protocollo),
                                       RigheTenute::kLimite)}));
        }
    }
    EXPECT_EQ(Committed(dataRif, {generale}), prima);

    EXPECT_NO_THROW(p->Registra());
    EXPECT_EQ(Committed(dataRif, {generale}).toDate(), kValuta);
}

} // namespace
} // namespace test
