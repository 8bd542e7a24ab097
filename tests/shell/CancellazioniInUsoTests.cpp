// The map of deletions on a company in use: every row of each kind the map knows is deleted as its
// window deletes it, through the window's own dataset and handlers, and every registration as
// "Ricerca Documenti" deletes it; a row that goes leaves nothing naming it, a row that stays was
// refused for a use the company really has, and afterwards no row of the company names a row that
// is not there.

#include "StartupFixture.h"
#include "support/FinestreCheCancellano.h"
#include "support/Integrita.h"
#include "support/Registrations.h"

#include "app/Cancellazioni.h"
#include "app/Dati.h"
#include "orders/RicercaDocumenti.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Dialogs.h"
#include "shell/Subsystems.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

using app::cancellazioni::Azione;
using app::cancellazioni::Cancellabile;
using app::cancellazioni::Riferimento;
using test::StartupTest;

namespace {

QString DoveChiave(const QString &colonne)
{
    QStringList uguali;
    for (const QString &colonna : app::cancellazioni::Colonne(colonne))
        uguali << colonna + QStringLiteral(" = ?");
    return uguali.join(QStringLiteral(" AND "));
}

int Righe(db::Database &database, const Riferimento &riferimento, const QVariantList &chiave)
{
    if (!riferimento.fonti.empty()) return 0; // named through rows that went with it
    QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2")
                      .arg(riferimento.tabella, DoveChiave(riferimento.colonna));
    if (!riferimento.condizione.isEmpty()) sql += QStringLiteral(" AND ") + riferimento.condizione;
    return database.SelectValue(sql, chiave).toInt();
}

bool Resta(db::Database &database, const Cancellabile &voce, const QVariantList &chiave)
{
    return database
               .SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2")
                                .arg(voce.tabella, DoveChiave(voce.chiave)),
                            chiave)
               .toInt() > 0;
}

std::vector<QVariantList> Chiavi(db::Database &database, const Cancellabile &voce)
{
    std::vector<QVariantList> chiavi;
    const QStringList colonne = app::cancellazioni::Colonne(voce.chiave);
    QSqlQuery righe = database.Run(
        QStringLiteral("SELECT %1 FROM %2").arg(colonne.join(QStringLiteral(", ")), voce.tabella));
    while (db::Avanti(righe)) {
        QVariantList chiave;
        for (int i = 0; i < colonne.size(); ++i)
            chiave << righe.value(i);
        chiavi.push_back(chiave);
    }
    return chiavi;
}

QString Testo(const QVariantList &chiave)
{
    QStringList testi;
    for (const QVariant &valore : chiave)
        testi << valore.toString();
    return testi.join(QLatin1Char(';'));
}

} // namespace

TEST_F(StartupTest, EveryRowOfACompanyInUseIsDeletedWholeOrRefusedForARealUse)
{
    PrepareCompanyInUse();
    const test::ScopedRegistrations registrations;
    shell::RegisterSubsystems();
    ASSERT_EQ(Start(), shell::ExitOk);
    db::Database &database = *Dati->Database2;
    int eliminate = 0, rifiutate = 0;
    const auto controlla = [&](const Cancellabile &voce, const QVariantList &chiave, const QString &rifiuto,
                               const QStringList &mostrati) {
        if (!rifiuto.isEmpty()) {
            ++rifiutate;
            EXPECT_TRUE(Resta(database, voce, chiave));
            EXPECT_EQ(mostrati, QStringList{rifiuto});
            EXPECT_FALSE(app::cancellazioni::Impedimenti(database, voce, chiave).isEmpty());
            return;
        }
        ++eliminate;
        EXPECT_FALSE(Resta(database, voce, chiave));
        EXPECT_TRUE(mostrati.isEmpty()) << mostrati.join(QLatin1Char('\n')).toStdString();
        for (const Riferimento &riferimento : voce.riferimenti) {
            if (riferimento.azione == Azione::AltraChiave || riferimento.azione == Azione::Storico) continue;
            EXPECT_EQ(Righe(database, riferimento, chiave), 0)
                << "left naming it: " << riferimento.tabella.toStdString() << "."
                << riferimento.colonna.toStdString();
        }
    };
    for (const Cancellabile &voce : app::cancellazioni::Mappa()) {
        // A document goes with its registration, below.
        if (voce.tabella == QLatin1String("FATTURE") || voce.tabella == QLatin1String("REGISTRO")) continue;
        SCOPED_TRACE(voce.tabella.toStdString());
        const test::FinestraCheCancella *finestra = test::FinestraDi(voce.tabella);
        ASSERT_NE(finestra, nullptr) << "no window deletes this table's rows";
        const std::vector<QVariantList> chiavi = Chiavi(database, voce);
        EXPECT_FALSE(chiavi.empty()) << "the company in use has no row of this kind";
        for (const QVariantList &chiave : chiavi) {
            SCOPED_TRACE(Testo(chiave).toStdString());
            if (!Resta(database, voce, chiave)) continue; // taken along with a row before it
            const QString rifiuto = app::cancellazioni::MessaggioRifiuto(voce, database, chiave);
            const std::unique_ptr<QObject> aperta = finestra->apri();
            db::Dataset *riga = finestra->riga(*aperta, chiave);
            ASSERT_NE(riga, nullptr) << "the window does not show the row";
            ui::DialogScript script;
            script.Answer(ui::mrOk); // the refusal, where there is one
            QString propria;         // a window's own refusal, in its own words (a department's articles)
            {
                db::Transaction transazione(database, db::Transaction::Pending::CommitFirst);
                try {
                    riga->Delete();
                    transazione.Commit();
                } catch (const db::Abort &) {
                } catch (const db::Error &errore) {
                    propria = errore.Message();
                }
            }
            if (!propria.isEmpty()) {
                ++rifiutate;
                EXPECT_FALSE(rifiuto.isEmpty())
                    << "refused for no use the map knows: " << propria.toStdString();
                EXPECT_TRUE(Resta(database, voce, chiave));
                continue;
            }
            QStringList mostrati;
            for (const auto &mostrato : script.Shown())
                mostrati << mostrato.text;
            controlla(voce, chiave, rifiuto, mostrati);
        }
    }
    // Registrations, as "Ricerca Documenti" deletes them.
    const Cancellabile *mappato = app::cancellazioni::Trova(QStringLiteral("REGISTRO"));
    ASSERT_NE(mappato, nullptr);
    // The credits and commissions a registration used are given back by its deletion before the
    // map is read.
    Cancellabile registro = *mappato;
    std::erase_if(registro.riferimenti, [](const Riferimento &riferimento) {
        return (riferimento.tabella == QLatin1String("CREDITIUSATI") ||
                riferimento.tabella == QLatin1String("PROVVIGIONITOLTE")) &&
               riferimento.colonna == QLatin1String("PROTOCOLLO");
    });
    std::vector<std::pair<int, int>> registrazioni;
    {
        QSqlQuery righe = database.Run(QStringLiteral("SELECT PROTOCOLLO, GENERALE FROM REGISTRO"));
        while (db::Avanti(righe))
            registrazioni.emplace_back(righe.value(0).toInt(), righe.value(1).toInt());
    }
    EXPECT_FALSE(registrazioni.empty());
    for (const auto &[protocollo, generale] : registrazioni) {
        SCOPED_TRACE(protocollo);
        const QVariantList chiave{protocollo};
        const QString rifiuto = app::cancellazioni::MessaggioRifiuto(registro, database, chiave);
        QStringList mostrati;
        try {
            orders::EliminaDocumento(*Dati, protocollo, generale, std::nullopt);
        } catch (const db::Error &errore) {
            mostrati << errore.Message();
        }
        controlla(registro, chiave, rifiuto, mostrati);
    }
    // Both ways are taken on such a company.
    EXPECT_GT(eliminate, 0);
    EXPECT_GT(rifiutate, 0);
    test::ControllaIntegrita(database);
}
