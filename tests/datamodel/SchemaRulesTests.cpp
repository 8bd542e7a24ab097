// The schema refuses what no path of the program may store, whatever the writer: a stock line
// without causale or of a deposit, causale or article that does not exist, a delivery time that
// is no time of the day, a negative down payment, an article of a department that does not
// exist; and a model, article, deposit, causale or department still named stays. The clerk reads
// the field's caption and the value, never the server's text. An upgrade lists the rows that
// already break a rule; two workstations cannot together leave a row naming nothing.

#include "app/RegolaIntegrita.h"
#include "datamodel/SchemaScripts.h"
#include "platform/db/Alias.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Schema.h"
#include "support/AziendaInUso.h"
#include "support/DataFolder.h"
#include "support/TestDatabases.h"

#include <QSqlQuery>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// A company as the program makes it (its starting deposits, causali, models, departments) with
// one article and one registered sale of it.
void Prepara(db::Database &d)
{
    for (const char *sql : {
             "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP) "
             "SELECT 500, 'VITE', 'Vite', MIN(COD_REP) FROM REPARTI",
             "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ) VALUES (501, 'NUOVO', 'Nuovo')",
             "INSERT INTO FATTURE (SERIEPRIMA, DOCUMENTO, NUMDOC, ORATRASPORTO, ACCONTO) "
             "VALUES (900, 'FT', 1, '09.30', 0)",
             "INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, ID_MAG, MAGAZZINO, COLLI, "
             "CONFEZIONE) "
             "VALUES (900, 900, 500, 'VEN', 1, 1, 1)",
         })
        d.ExecSQL(QString::fromLatin1(sql));
}

QString Rifiuto(db::Database &d, const QString &sql)
{
    try {
        d.ExecSQL(sql);
    } catch (const db::Error &e) {
        return e.Message();
    }
    return QStringLiteral("(accettato)");
}

// Every rule of the schema as the audit runs it: "RULE: key" for each row breaking one.
QStringList RigheFuoriRegola(db::Database &d)
{
    QStringList righe;
    for (const app::RegolaIntegrita &r : app::RegoleDelloSchema()) {
        QSqlQuery q = d.Run(r.righeCheViolano);
        while (q.next())
            righe << r.nome + QStringLiteral(": ") + q.value(0).toString();
    }
    return righe;
}

class RegoleSchema : public test::DataFolderTest {};

TEST_F(RegoleSchema, EachRuleRefusesItsValueByTheFieldsCaptionAndTheValue)
{
    test::Company c = test::MakeCompany(CompanySchemaScripts() + CompanyStartingSet());
    db::Database &d = *c.varnetica;
    Prepara(d);
    const QString riga = QStringLiteral(
        "INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, ID_MAG, MAGAZZINO) VALUES (%1)");
    const struct {
        QString sql;
        const char *messaggio;
    } casi[] = {
        {riga.arg(QStringLiteral("901, 900, 500, NULL, 1")), "Il campo 'Causale' deve avere un valore."},
        {riga.arg(QStringLiteral("901, 900, 500, '', 1")), "Il campo 'Causale' deve avere un valore."},
        {riga.arg(QStringLiteral("901, 900, 500, 'XX', 1")),
         "Il campo 'Causale' indica un codice che non esiste: XX."},
        {riga.arg(QStringLiteral("901, 900, 500, 'VEN', 9")),
         "Il campo 'Magazzino' indica un codice che non esiste: 9."},
        {riga.arg(QStringLiteral("901, 900, 777, 'VEN', 1")),
         "Il campo 'Articolo' indica un codice che non esiste: 777."},
        {QStringLiteral("UPDATE MAGAZZINO SET MAGAZZINO = -31073 WHERE SERIEMAG = 900"),
         "Il campo 'Magazzino' indica un codice che non esiste: -31073."},
        {QStringLiteral("UPDATE FATTURE SET ORATRASPORTO = '9' WHERE SERIEPRIMA = 900"),
         "Il campo 'Ora' non ammette il valore 9."},
        {QStringLiteral("UPDATE FATTURE SET ORATRASPORTO = '76.14' WHERE SERIEPRIMA = 900"),
         "Il campo 'Ora' non ammette il valore 76.14."},
        {QStringLiteral("UPDATE FATTURE SET ORATRASPORTO = '25.61' WHERE SERIEPRIMA = 900"),
         "Il campo 'Ora' non ammette il valore 25.61."},
        {QStringLiteral("UPDATE FATTURE SET ACCONTO = -5 WHERE SERIEPRIMA = 900"),
         "Il campo 'Acconto' non ammette il valore -5."},
        {QStringLiteral("UPDATE FATTURE SET ACCONTO = -0.5 WHERE SERIEPRIMA = 900"),
         "Il campo 'Acconto' non ammette il valore -0,5."},
        {QStringLiteral("UPDATE ARTICOLI SET COD_REP = 0 WHERE COD_ART = 501"),
         "Il campo 'Reparto' indica un codice che non esiste: 0."},
        {QStringLiteral("DELETE FROM MODELLI WHERE CODICE = 'FT'"),
         "Impossibile eliminare il modello documento FT: è in uso nei documenti registrati."},
        {QStringLiteral("DELETE FROM ARTICOLI WHERE COD_ART = 500"),
         "Impossibile eliminare l'articolo VITE: è in uso nei movimenti di magazzino."},
        {QStringLiteral("DELETE FROM DEPOSITI WHERE NUM_MAG = 1"),
         "Impossibile eliminare il deposito 1: è in uso nei movimenti di magazzino."},
        {QStringLiteral("DELETE FROM CODMAG WHERE ID_MAG = 'VEN'"),
         "Impossibile eliminare la causale di magazzino VEN: è in uso nei movimenti di magazzino."},
    };
    for (const auto &caso : casi)
        EXPECT_EQ(Rifiuto(d, caso.sql), QString::fromUtf8(caso.messaggio)) << caso.sql.toStdString();

    // What the rules allow: a time written with either separator or left blank by its mask, no
    // department, a line of free text, a line of no deposit chosen (a workstation without its
    // reference deposit), a row changed elsewhere than in its guarded columns.
    for (const char *sql : {
             "UPDATE FATTURE SET ORATRASPORTO = '23:59', ACCONTO = 10 WHERE SERIEPRIMA = 900",
             "UPDATE FATTURE SET ORATRASPORTO = '  :  ' WHERE SERIEPRIMA = 900",
             "UPDATE FATTURE SET ORATRASPORTO = NULL WHERE SERIEPRIMA = 900",
             "UPDATE ARTICOLI SET COD_REP = NULL WHERE COD_ART = 501",
             "INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, ID_MAG, MAGAZZINO) "
             "VALUES (902, 900, 0, 'VEN', 1)",
             "INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, ID_MAG, MAGAZZINO) "
             "VALUES (903, 900, 500, 'VEN', 0)",
             "DELETE FROM ARTICOLI WHERE COD_ART = 501",
         })
        EXPECT_EQ(Rifiuto(d, QString::fromLatin1(sql)), QStringLiteral("(accettato)")) << sql;
    EXPECT_EQ(RigheFuoriRegola(d), QStringList());
}

// A working company that already holds rows breaking the rules: the upgrade lists each, clears
// a delivery time that is none and keeps the rest, which the audit goes on listing.
TEST_F(RegoleSchema, TheUpgradeListsTheRowsAlreadyBreakingARule)
{
    const QList<db::SchemaScript> tutti = CompanySchemaScripts();
    QList<db::SchemaScript> prima;
    for (const db::SchemaScript &s : tutti)
        if (s.name < QStringLiteral("999d")) prima << s;
    ASSERT_LT(prima.size(), tutti.size());
    test::Company c = test::MakeCompany(prima + CompanyStartingSet());
    db::Database &d = *c.varnetica;
    Prepara(d);
    for (const char *sql : {
             "INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, ID_MAG, MAGAZZINO) "
             "VALUES (901, 900, 500, NULL, 1)",
             "INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, ID_MAG, MAGAZZINO) "
             "VALUES (902, 900, 500, 'VEN', 9)",
             "INSERT INTO FATTURE (SERIEPRIMA, DOCUMENTO, NUMDOC, ORATRASPORTO, ACCONTO) "
             "VALUES (901, 'FT', 2, '76.14', -5)",
         })
        d.ExecSQL(QString::fromLatin1(sql));
    EXPECT_GT(db::ApplySchema(d, tutti), 0);

    QStringList elencate;
    QSqlQuery q =
        d.Run(QStringLiteral("SELECT REGOLA, CHIAVE, VALORE, ESITO FROM RIGHE_FUORI_REGOLA ORDER BY ID"));
    while (q.next())
        elencate << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString().trimmed(),
                                q.value(3).toString()}
                        .join(QLatin1Char('|'));
    EXPECT_EQ(
        elencate,
        (QStringList{
            QStringLiteral("MAGAZZINO.ID_MAG|901||Riga di magazzino del documento 900 senza causale valida: "
                           "conservata"),
            QStringLiteral("MAGAZZINO.MAGAZZINO|902|9|Riga di magazzino del documento 900 su un deposito "
                           "inesistente: conservata"),
            QStringLiteral("FATTURE.ORATRASPORTO|901|76.14|Ora di consegna non valida del documento FT 2: "
                           "cancellata"),
            QStringLiteral("FATTURE.ACCONTO|901|-5.000000000000000|Acconto negativo del documento FT 2: "
                           "conservato"),
        }));
    EXPECT_TRUE(
        d.SelectValue(QStringLiteral("SELECT ORATRASPORTO FROM FATTURE WHERE SERIEPRIMA = 901")).isNull());
    EXPECT_EQ(RigheFuoriRegola(d), (QStringList{QStringLiteral("MAGAZZINO.ID_MAG: 901"),
                                                QStringLiteral("MAGAZZINO.MAGAZZINO: 902"),
                                                QStringLiteral("FATTURE.ACCONTO: 901")}));
    // A row kept can still be worked on in its other columns.
    d.ExecSQL(QStringLiteral("UPDATE MAGAZZINO SET COLLI = 2 WHERE SERIEMAG IN (901, 902)"));
}

// Two workstations on one server: whichever of the deletion and the use commits second is
// refused, so no document names a model that is gone and no stock line an article that is gone.
TEST_F(RegoleSchema, TwoWorkstationsNeverLeaveARowNamingNothing)
{
    if (!test::HasTestServer()) GTEST_SKIP() << "no test server (V2K_FB_SERVER)";
    const db::Alias alias = test::MakeServerDatabase(QStringLiteral("regole_schema.fdb"),
                                                     CompanySchemaScripts() + CompanyStartingSet());
    db::Database a(QStringLiteral("Varnetica"));
    a.SetAlias(alias);
    a.Open();
    db::Database b(QStringLiteral("System"));
    b.SetAlias(alias);
    b.Open();
    Prepara(a);

    // B registers a document of DDTA, then A confirms the deletion of DDTA it began before.
    b.ExecSQL(QStringLiteral("INSERT INTO FATTURE (SERIEPRIMA, DOCUMENTO, NUMDOC) VALUES (950, 'DDTA', 1)"));
    EXPECT_EQ(Rifiuto(a, QStringLiteral("DELETE FROM MODELLI WHERE CODICE = 'DDTA'")),
              QStringLiteral(
                  "Impossibile eliminare il modello documento DDTA: è in uso nei documenti registrati."));
    EXPECT_EQ(a.SelectValue(QStringLiteral("SELECT COUNT(*) FROM MODELLI WHERE CODICE = 'DDTA'")).toInt(), 1);

    // A deletes a new article, then B registers the delivery note that holds it.
    a.ExecSQL(QStringLiteral("DELETE FROM ARTICOLI WHERE COD_ART = 501"));
    EXPECT_EQ(
        Rifiuto(b, QStringLiteral("INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, ID_MAG, "
                                  "MAGAZZINO) VALUES (950, 950, 501, 'ACQ', 1)")),
        QStringLiteral("Il campo 'Articolo' indica un codice che non esiste: 501."));
    EXPECT_EQ(RigheFuoriRegola(a), QStringList());
}

// The company in use, as the suites and drives use it, breaks none of the schema's rules.
TEST_F(RegoleSchema, TheCompanyInUseBreaksNoRule)
{
    test::CreaAziendaInUso(db::DataFolder());
    db::Database varnetica(QStringLiteral("Varnetica"));
    varnetica.SetAlias(db::AliasRegistry::Load().Find(QStringLiteral("Varnetica")));
    varnetica.Open();
    EXPECT_EQ(RigheFuoriRegola(varnetica), QStringList());
    EXPECT_EQ(varnetica.SelectValue(QStringLiteral("SELECT COUNT(*) FROM RIGHE_FUORI_REGOLA")).toInt(), 0);
}

} // namespace
