/*
 * Prepares the database and session that the article tests start from, and offers helpers that
 * insert sample rows. The set-up builds the base tables first, then the support data module, the
 * lookup rows and the settings, and finally reloads the shared datasets so that they see those
 * rows. Articles and code rows are written through the observer connection, catalogue products
 * through the data module's own fourth database, and preferences through a dataset.
 */
#include "ArticoliFixture.h"

#include "app/Session.h"
#include "masterdata/RepArt.h"
#include "platform/db/Dataset.h"
#include "support/DataModule.h"

namespace test {

void ArticoliTest::SetUp()
{
    CodeTableTest::SetUp();
    // Registration outlasts a single test, so it is skipped when report 14 is already present;
    // that one number stands for the whole set.
    if (!app::IsRegistered(14)) masterdata::RegisterArticleReports();
    app::CurrentSession().Reset();
    SampleTables();
    test::ConnectSupport(*m_dati);
    // The department refers to VAT code 3, so the VAT row goes in before it.
    for (const char *sql : {
             "INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA) VALUES (3, '10', 'Iva 10%', 10)",
             "INSERT INTO REPARTI (COD_REP, ID_REP, DES_REP, COD_IVA) VALUES (3, 'ALI', 'Alimentari', 3)",
             "INSERT INTO DIVISE (DIV, DESCRIZIONE, CAMBIO, DECIMALI) VALUES ('EUR', 'Euro', 1, 2)",
             "INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (1, 'F001', 'Bianchi Forniture')",
             "INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (2, 'F002', 'Verdi Utensili')",
         })
        Exec(QLatin1String(sql));
    Setting(QStringLiteral("DIVISA"), QStringLiteral("EUR"));
    Setting(QStringLiteral("GENERALISTINI"), QStringLiteral("N"));
    Setting(QStringLiteral("CREAEAN"), QStringLiteral("N"));
    Setting(QStringLiteral("SEGNALAFORNITORE"), QStringLiteral("N"));
    Setting(QStringLiteral("CREACODICE"), QStringLiteral("N"));
    // The sample rows below take small keys; new rows get theirs from the counters.
    Setting(QStringLiteral("ARTICOLI"), 100);
    Setting(QStringLiteral("ALTERNATIVI"), 1000);
    // Rows inserted by plain SQL do not show up in a dataset that was already open, hence the
    // refresh after opening. The casts give the list one element type, and the comma keeps both
    // calls inside the unbraced loop.
    for (db::Dataset *shared :
         {static_cast<db::Dataset *>(Dati->Iva), static_cast<db::Dataset *>(Dati->Reparti),
          static_cast<db::Dataset *>(Dati->Divise), static_cast<db::Dataset *>(Dati->Fornitori),
          static_cast<db::Dataset *>(Dati->Imballi), static_cast<db::Dataset *>(Dati->Misure)})
        TDati::OpenShared(shared), shared->Refresh();
}

void ArticoliTest::TearDown()
{
    CodeTableTest::TearDown();
    // The session is global, so it is cleared here as well, to keep one test's state from reaching
    // the next.
    app::CurrentSession().Reset();
}

// Edits the current row of the preferences dataset, which must therefore be open and positioned
// before the call.
void ArticoliTest::Preferito(const QString &column, const QVariant &value)
{
    db::Dataset &profile = *Dati->Preferiti;
    profile.Edit();
    profile.FieldByName(column).SetValue(value);
    profile.Post();
}

// The caller picks the key, which should stay below the counter start of 100 set above; it is
// returned for use in later inserts.
int ArticoliTest::Articolo(int codArt, const QString &idArt, const QString &descriz, int codRep,
                           const QString &obsoleto)
{
    m_observer.varnetica->ExecSQL(
        QStringLiteral("INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP, "
                       "OBSOLETO, CONFEZIONE, SCORTAMIN, FORMATO, COD_IMB, COD_MIS, "
                       "ULT_VAR) VALUES (?, ?, ?, ?, ?, 6, 2, 1, 1, 1, '2026-03-01')"),
        {codArt, idArt, descriz, codRep, obsoleto});
    return codArt;
}

// The article key ties the row to its owner, and EUR matches the currency row inserted by the
// set-up.
void ArticoliTest::Codice(int codAlt, int codArt, const QString &idFor, const QString &tipo, int codFor)
{
    m_observer.varnetica->ExecSQL(
        QStringLiteral("INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE, COD_FOR, "
                       "DIVISA) VALUES (?, ?, ?, ?, ?, 'EUR')"),
        {codAlt, codArt, idFor, tipo, codFor});
}

// Prices are fixed at 12.5, 20 and 15, so tests can expect exact figures.
void ArticoliTest::Prodotto(const QString &codice, const QString &descrizione, const QString &idVendor,
                            const QString &ultVar)
{
    Dati->Database4->ExecSQL(
        QStringLiteral("INSERT INTO PRODOTTI (CODICE, DESCRIZIONE, IDVENDOR, DIVISA, LISTINO, "
                       "PUBBLICO, TECNICO, LOTTOMIN, ULT_VAR, OBSOLETO, DESC_INTERNA) VALUES (?, ?, ?, "
                       "'EUR', 12.5, 20, 15, 1, ?, 'N', '')"),
        {codice, descrizione, idVendor, ultVar});
}

} // namespace test
