// The map of deletions on a company in use: every row of each kind the map knows is deleted as its
// window deletes it; a row that goes leaves nothing naming it, and a row that stays was refused for
// a use the company really has.

#include "StartupFixture.h"
#include "support/Registrations.h"

#include "app/Cancellazioni.h"
#include "app/Dati.h"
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

int Righe(db::Database &database, const Riferimento &riferimento, const QVariant &chiave)
{
    QString sql =
        QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(riferimento.tabella, riferimento.colonna);
    if (!riferimento.condizione.isEmpty()) sql += QStringLiteral(" AND ") + riferimento.condizione;
    return database.SelectValue(sql, {chiave}).toInt();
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
    for (const Cancellabile &voce : app::cancellazioni::Mappa()) {
        SCOPED_TRACE(voce.tabella.toStdString());
        QVariantList chiavi;
        QSqlQuery righe = database.Run(QStringLiteral("SELECT %1 FROM %2").arg(voce.chiave, voce.tabella));
        while (righe.next())
            chiavi << righe.value(0);
        EXPECT_FALSE(chiavi.isEmpty()) << "the company in use has no row of this kind";
        for (const QVariant &chiave : std::as_const(chiavi)) {
            SCOPED_TRACE(chiave.toString().toStdString());
            const QString rifiuto = app::cancellazioni::MessaggioRifiuto(voce, database, chiave);
            db::Table tabella(&database, voce.tabella);
            app::cancellazioni::InstallaControllo(tabella, voce.tabella);
            tabella.Open();
            ASSERT_TRUE(tabella.Locate(voce.chiave, chiave));
            ui::DialogScript script;
            script.Answer(ui::mrOk); // the refusal, where there is one
            {
                db::Transaction transazione(database, db::Transaction::Pending::CommitFirst);
                try {
                    tabella.Delete();
                    transazione.Commit();
                } catch (const db::Abort &) {
                }
            }
            const bool resta =
                database
                    .SelectValue(
                        QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(voce.tabella, voce.chiave),
                        {chiave})
                    .toInt() > 0;
            if (!rifiuto.isEmpty()) {
                ++rifiutate;
                EXPECT_TRUE(resta);
                EXPECT_EQ(script.Texts(), QStringList{rifiuto});
                EXPECT_FALSE(app::cancellazioni::Impedimenti(database, voce, chiave).isEmpty());
                continue;
            }
            ++eliminate;
            EXPECT_FALSE(resta);
            EXPECT_TRUE(script.Shown().empty());
            for (const Riferimento &riferimento : voce.riferimenti) {
                if (riferimento.azione == Azione::AltraChiave) continue;
                EXPECT_EQ(Righe(database, riferimento, chiave), 0)
                    << "left naming it: " << riferimento.tabella.toStdString() << "."
                    << riferimento.colonna.toStdString();
            }
        }
    }
    // Both ways are taken on such a company.
    EXPECT_GT(eliminate, 0);
    EXPECT_GT(rifiutate, 0);
}
