// Whatever a shop receives twice from its group changes nothing: the group tables of the company
// in use (its articles with their EAN codes and stock) read twice by a company the program has
// just created, by the company in use and by a company that got its articles by packet leave the
// database as after the first reading, table by table.

#include "app/Dati.h"
#include "app/Session.h"
#include "exchange/Gruppo.h"
#include "exchange/InvioGruppo.h"
#include "platform/db/Alias.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "support/AziendaDaPacchetto.h"
#include "support/AziendaInUso.h"
#include "support/Aziende.h"
#include "support/DataFolder.h"
#include "support/DataModule.h"
#include "support/Istantanea.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using test::TipoAzienda;

// The group tables of the company in use, every article with its EAN codes and stock, written
// once for the process, and the name of their article table.
struct TabelleScritte {
    test::FileInMemoria file;
    QString articoli;
};

const TabelleScritte &Tabelle()
{
    static const TabelleScritte scritte = [] {
        TabelleScritte t;
        QTemporaryDir cartella;
        const test::TempDataFolder sede;
        test::CreaAziendaInUso(sede.Path());
        db::Alias alias;
        alias.name = QStringLiteral("SedeDelGruppo");
        alias.database = QDir(sede.Path()).filePath(QStringLiteral("db/Varnetica.fdb"));
        alias.user = QStringLiteral("SYSDBA");
        db::Database main(alias.name);
        main.SetAlias(alias);
        main.Open();
        exchange::OpzioniAggiornamentiGruppo o;
        o.numero = [] { return 7; };
        o.dallaData = test::PacchettoDalGiorno();
        o.oggi = test::GiornoAziendaInUso();
        o.cartella = cartella.path() + QLatin1Char('/');
        o.inviaTutto = true;
        o.inviaGiacenze = true;
        o.giacenza = [](int codArt) { return double(codArt % 5); };
        for (const QString &f : exchange::InviaAggiornamentiGruppo(main, o))
            if (QFileInfo(f).fileName().startsWith(QStringLiteral("Art"), Qt::CaseInsensitive))
                t.articoli = QFileInfo(f).fileName();
        t.file = test::LeggiCartella(cartella.path());
        return t;
    }();
    return scritte;
}

class TabelleGruppoDueVolte : public ::testing::TestWithParam<TipoAzienda> {
protected:
    void TearDown() override
    {
        test::CloseTopLevelWindows();
        m_dati.reset();
        Dati = nullptr;
        app::CurrentSession().Reset();
    }
    std::unique_ptr<TDati> m_dati;
};

TEST_P(TabelleGruppoDueVolte, TheSecondReadingChangesNothing)
{
    const TabelleScritte &scritte = Tabelle();
    ASSERT_FALSE(scritte.articoli.isEmpty());
    test::TempDataFolder dati;
    test::Company c = test::PreparaAzienda(GetParam());
    // The shop's group: the head office as one of its suppliers, keyed by the company as the
    // suppliers' form keys a new one (a key written by hand would not move the company's own
    // numbering, and the next supplier the reading records would collide with it).
    const QVariant capo = c.varnetica->SelectValue(
        QStringLiteral("INSERT INTO FORNITORI (ID_CLI, NOMINATIVO, LISTINO) VALUES ('SEDEGR', 'Sede del "
                       "gruppo', 3) RETURNING COD_CLI"));
    c.varnetica->ExecSQL(QStringLiteral("UPDATE PUNTATORI SET GRUPPO = ?"), {capo});
    m_dati = std::make_unique<TDati>();
    Dati = m_dati.get();
    test::ConnectDataModule(*m_dati);
    test::ConnectSupport(*m_dati);
    QTemporaryDir arrivi;
    test::Istantanea dopo[2];
    for (int volta = 0; volta < 2; ++volta) {
        test::Deposita(scritte.file, arrivi.path());
        exchange::Gruppo g({m_dati->Database2, m_dati->Database1, m_dati->Database4, m_dati->Database3},
                           test::GiornoAziendaInUso());
        ui::DialogScript script;
        EXPECT_TRUE(g.AggiornaPacchetto(QDir(arrivi.path()).filePath(scritte.articoli), {}))
            << script.Texts().join(QLatin1Char('\n')).toStdString();
        // Every article row writes its supplier again, and the count of changes to suppliers
        // (what workstations read to know their list is stale) follows each write.
        dopo[volta] = test::Fotografa(*c.varnetica,
                                      {{QStringLiteral("VERSIONEFORNITORI"), {QStringLiteral("MODIFICHE")}}});
    }
    EXPECT_EQ(test::TabelleDiverse(dopo[0], dopo[1]).join(QStringLiteral("; ")).toStdString(), "")
        << test::NomeTipo(GetParam()).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Aziende, TabelleGruppoDueVolte,
                         ::testing::Values(TipoAzienda::Nuova, TipoAzienda::InUso, TipoAzienda::DaPacchetto));

} // namespace
