// Whatever a company receives twice changes nothing: the update packets, full and partial, on a
// company the program has just created, on the company in use and on a company that got its
// articles by packet. The database after the second receipt equals the database after the first,
// table by table.

#include "exchange/Cartelle.h"
#include "exchange/Scarica.h"
#include "platform/db/Database.h"
#include "support/AziendaDaPacchetto.h"
#include "support/AziendaInUso.h"
#include "support/Aziende.h"
#include "support/DataFolder.h"
#include "support/Istantanea.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using test::TipoAzienda;

// The company in use's packet, written once for the process.
const test::FileInMemoria &PacchettoScritto()
{
    static const test::FileInMemoria file = [] {
        QTemporaryDir cartella;
        test::PacchettoAziendaInUso(cartella.path() + QLatin1Char('/'), 1);
        return test::LeggiCartella(cartella.path());
    }();
    return file;
}

// What a receipt takes anew by design, left out of the comparison: a registration received again
// replaces its first copy under new local keys (and the counters they come from advance; its
// general number is the database's own, given to every registration written), an article's
// prices are written anew, each row with a new identity, and the suppliers the packet carries are
// written again, which the count of changes to suppliers that workstations read to know their
// list is stale follows.
const test::ColonneEscluse &ChiaviNuove()
{
    static const test::ColonneEscluse escluse{
        {QStringLiteral("VERSIONEFORNITORI"), {QStringLiteral("MODIFICHE")}},
        {QStringLiteral("PUNTATORI"),
         {QStringLiteral("PROTOCOLLO"), QStringLiteral("SERIEPRIMA"), QStringLiteral("SERIEPROVV"),
          QStringLiteral("SERIESCAD"), QStringLiteral("SERIEMAG")}},
        {QStringLiteral("REGISTRO"), {QStringLiteral("PROTOCOLLO"), QStringLiteral("GENERALE")}},
        {QStringLiteral("PRIMANOTA"), {QStringLiteral("PROTOCOLLO"), QStringLiteral("SERIEPRIMA")}},
        {QStringLiteral("FATTURE"), {QStringLiteral("PROTOCOLLO"), QStringLiteral("SERIEPRIMA")}},
        {QStringLiteral("PROVVIGIONI"),
         {QStringLiteral("SERIEPROVV"), QStringLiteral("PROTOCOLLO"), QStringLiteral("SERIEPRIMA")}},
        {QStringLiteral("SCADENZE"),
         {QStringLiteral("SERIESCAD"), QStringLiteral("PROTOCOLLO"), QStringLiteral("SERIEPRIMA")}},
        {QStringLiteral("MAGAZZINO"), {QStringLiteral("SERIEMAG"), QStringLiteral("SERIEPRIMA")}},
        {QStringLiteral("LISTCLI"), {QStringLiteral("CATALOGO")}},
    };
    return escluse;
}

class PacchettoDueVolte : public ::testing::TestWithParam<std::tuple<TipoAzienda, bool>> {};

TEST_P(PacchettoDueVolte, TheSecondReceiptChangesNothing)
{
    const auto [tipo, completo] = GetParam();
    test::TempDataFolder dati;
    test::Company c = test::PreparaAzienda(tipo);
    QTemporaryDir arrivi;
    const QString cartella = arrivi.path() + QLatin1Char('/');
    exchange::Scarico::OpzioniArticoli o;
    o.completo = completo;
    test::Istantanea dopo[2];
    for (int volta = 0; volta < 2; ++volta) {
        test::Deposita(PacchettoScritto(), arrivi.path());
        exchange::RiceviPacchetto(*c.varnetica, *c.system, cartella, 1, o, test::GiornoAziendaInUso());
        ASSERT_TRUE(exchange::PacchettiInAttesa(cartella).isEmpty());
        dopo[volta] = test::Fotografa(*c.varnetica, ChiaviNuove());
    }
    EXPECT_EQ(test::TabelleDiverse(dopo[0], dopo[1]).join(QStringLiteral("; ")).toStdString(), "")
        << test::NomeTipo(tipo).toStdString() << (completo ? ", completo" : ", parziale");
}

INSTANTIATE_TEST_SUITE_P(Aziende, PacchettoDueVolte,
                         ::testing::Combine(::testing::Values(TipoAzienda::Nuova, TipoAzienda::InUso,
                                                              TipoAzienda::DaPacchetto),
                                            ::testing::Bool()));

} // namespace
