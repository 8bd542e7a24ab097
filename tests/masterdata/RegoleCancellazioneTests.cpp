// The deletion map holds whatever dataset deletes a row and whatever handler its window adds;
// it knows keys of two columns, codes by text, registrations, and the workstation settings that
// name a model; and the integrity audit lists what names a row that is not there.

#include "SubjectFixture.h"
#include "support/Integrita.h"

#include "app/Cancellazioni.h"
#include "app/Integrita.h"
#include "documents/Modelli.h"
#include "masterdata/Calendario.h"
#include "masterdata/Clienti.h"
#include "masterdata/Misure.h"
#include "masterdata/Reparti.h"
#include "orders/RicercaDocumenti.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Dialogs.h"
#include "service/Prodotti.h"
#include "service/Schede.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

using test::SubjectTest;

class RegoleCancellazioneTest : public SubjectTest {
protected:
    // The fixture's settings name the currency "EUR": the company has it, as a new company does.
    void SetUp() override
    {
        SubjectTest::SetUp();
        Exec(QStringLiteral("UPDATE OR INSERT INTO DIVISE (DIV, DESCRIZIONE) VALUES ('EUR', 'Euro') "
                            "MATCHING (DIV)"));
    }
    // Shows the window, clicks the navigator's delete on its current row, answers the question
    // with OK and clicks the window's "Conferma": the refusal shown, if any.
    static QString Elimina(QWidget *finestra, ui::DBNavigator *navigatore, QPushButton *conferma)
    {
        ShowActive(finestra);
        ui::DialogScript script;
        script.Answer(ui::mrOk); // "Eliminare il record?"
        QTest::mouseClick(navigatore->Button(ui::NavButton::Delete), Qt::LeftButton);
        QTest::mouseClick(conferma, Qt::LeftButton);
        return script.Shown().size() > 1 ? script.Last().text : QString();
    }
    int Conta(const QString &sql) { return Committed(sql).toInt(); }
};

// A window that adds its own deletion handler (a department's articles, a period's prices) still
// meets the map: before, "Reparti Merceologici" deleted a department its staff named and
// "Calendario Promozioni" a period an agreement named, without a word.
TEST_F(RegoleCancellazioneTest, AWindowsHandlerAddsToTheMapNeverReplacesIt)
{
    Exec(QStringLiteral("INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ) VALUES (1, 'A1', 'Cartuccia')"));
    Exec(QStringLiteral("INSERT INTO REPARTI (COD_REP, ID_REP, DES_REP) VALUES (900, 'CO', 'Consumabili')"));
    Exec(QStringLiteral("INSERT INTO PERSONALE (COD_CLI, ID_CLI, NOMINATIVO, COD_REP) VALUES (900, 'M1', "
                        "'Neri', 900)"));
    Exec(QStringLiteral("INSERT INTO CALENDARI (COD_PER, PROMOZIONE) VALUES (900, 'Sconti d''autunno')"));
    Exec(QStringLiteral("INSERT INTO CONDIZIONI (CONVENZIONE, COD_PER) VALUES ('SC26', 900)"));
    Exec(QStringLiteral("INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER) VALUES (1, 1, 'X', 900)"));
    Exec(QStringLiteral("INSERT INTO CALENDARI (COD_PER, PROMOZIONE) VALUES (901, 'Natale')"));
    Exec(QStringLiteral("INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER) VALUES (1, 1, 'Y', 901)"));
    Exec(QStringLiteral("INSERT INTO PROMOTER (COD_PER, COD_ART, NUM_MAG) VALUES (901, 1, 1)"));
    {
        TFReparti form(nullptr);
        ASSERT_TRUE(form.Tabella()->Locate(QStringLiteral("COD_REP"), 900));
        EXPECT_EQ(Elimina(&form, form.DBNavigator1, form.Button2),
                  QStringLiteral("Impossibile cancellare il reparto. È usato da: personale."));
    }
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM REPARTI WHERE COD_REP = 900")), 1);
    {
        TFCalendario form(nullptr);
        ASSERT_TRUE(form.Tabella()->Locate(QStringLiteral("COD_PER"), 900));
        EXPECT_EQ(Elimina(&form, form.DBNavigator1, form.Button2),
                  QStringLiteral("Impossibile cancellare il periodo promozionale. È usato da: condizioni "
                                 "speciali."));
    }
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM CALENDARI WHERE COD_PER = 900")), 1);
    // What the window's handler took along before the refusal stays: the refusal undid it.
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM LISTCLI WHERE COD_PER = 900")), 1);
    {
        TFCalendario form(nullptr);
        ASSERT_TRUE(form.Tabella()->Locate(QStringLiteral("COD_PER"), 901));
        EXPECT_EQ(Elimina(&form, form.DBNavigator1, form.Button2), QString());
    }
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM CALENDARI WHERE COD_PER = 901")), 0);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM LISTCLI WHERE COD_PER = 901")), 0);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM PROMOTER WHERE COD_PER = 901")), 0);
    test::ControllaIntegrita(*m_dati->Database2);
}

// Rows named by two columns or by a text: a delivery address takes its supplier codes along; a
// unit another unit is a multiple of, a sub-family of an article, a finished product of a service
// card and a model a profile or this workstation chooses are refused, naming who holds them.
TEST_F(RegoleCancellazioneTest, KeysOfTwoColumnsAndCodesByTextAreKept)
{
    Exec(QStringLiteral("INSERT INTO DESTINAZIONI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (2, 'Nuova dest', "
                        "'Magazzino')"));
    Exec(QStringLiteral("INSERT INTO CODITTE (COD_CLI, ID_CLI, FORNITORE, COD_DITTA, COD_FATT) VALUES (2, "
                        "'Nuova dest', 2, 'CONS1', 'FATT1')"));
    Exec(QStringLiteral("INSERT INTO MISURE (COD_MIS, ID_MIS, DES_MIS) VALUES (900, 'KG', 'Chilogrammi')"));
    Exec(QStringLiteral("INSERT INTO MISURE (COD_MIS, ID_MIS, DES_MIS, RIF_MIS, RAP_MIS) VALUES (901, 'GR', "
                        "'Grammi', 'KG', 0.001)"));
    Exec(QStringLiteral("INSERT INTO REPARTI (COD_REP, ID_REP, DES_REP) VALUES (900, 'CO', 'Consumabili')"));
    Exec(QStringLiteral("INSERT INTO SUBFAMIGLIE (COD_REP, ID_SUB, SUBFAMIGLIA) VALUES (900, 'S1', 'Viti')"));
    Exec(QStringLiteral("INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP, ID_SUB) VALUES (900, 'V1', "
                        "'Vite', 900, 'S1')"));
    Exec(QStringLiteral("INSERT INTO PRODFINITI (MODELLO) VALUES ('TV42')"));
    Exec(
        QStringLiteral("INSERT INTO SCHEDE (SERIEPRIMA, NUMERO, ANNO, COD_ART, COD_CLI, STATO_LAV, TIPO_INT) "
                       "VALUES (0, 1, 2026, 'TV42', 1, 'A', 'G')"));
    Exec(QStringLiteral("INSERT INTO MODELLI (CODICE, DESCRIZIONE) VALUES ('Z9', 'Vendita banco')"));
    Exec(QStringLiteral("INSERT INTO PREFERITI (NOME, MODELLOVENDITE) VALUES ('Cassa 2', 'Z9')"));
    m_dati->OpenPreferiti();
    m_dati->Database3->ExecSQL(QStringLiteral("UPDATE Preferiti SET Mod_Pref = 'Z9'"));

    {
        TFClienti form(nullptr);
        ASSERT_TRUE(form.Tabella()->Locate(QStringLiteral("COD_CLI"), 2));
        ASSERT_TRUE(form.Destinazioni->Locate(QStringLiteral("ID_CLI"), QStringLiteral("Nuova dest")));
        ui::DialogScript script;
        script.Answer(ui::mrOk);
        form.EliminaDestinazioneClick();
        form.ConfermaClick();
    }
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM DESTINAZIONI WHERE ID_CLI = 'Nuova dest'")), 0);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM CODITTE WHERE ID_CLI = 'Nuova dest'")), 0);
    {
        TFMisure form(nullptr);
        ASSERT_TRUE(form.Tabella()->Locate(QStringLiteral("COD_MIS"), 900));
        EXPECT_EQ(Elimina(&form, form.DBNavigator1, form.Button2),
                  QStringLiteral("Impossibile cancellare l'unità di misura. È usato da: unità di misura."));
        // A unit naming itself is no use of it.
        Exec(QStringLiteral("UPDATE MISURE SET RIF_MIS = 'GR' WHERE COD_MIS = 901"));
        ASSERT_TRUE(form.Tabella()->Locate(QStringLiteral("COD_MIS"), 901));
        EXPECT_EQ(Elimina(&form, form.DBNavigator1, form.Button2), QString());
    }
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM MISURE WHERE COD_MIS IN (900, 901)")), 1);
    {
        TFReparti form(nullptr);
        ASSERT_TRUE(form.Tabella()->Locate(QStringLiteral("COD_REP"), 900));
        ASSERT_TRUE(form.SubFamiglie->Locate(QStringLiteral("ID_SUB"), QStringLiteral("S1")));
        ui::DialogScript script;
        script.Answer(ui::mrOk);
        EXPECT_THROW(form.SubFamiglie->Delete(), db::Abort);
        EXPECT_EQ(script.Last().text,
                  QStringLiteral("Impossibile cancellare la sottofamiglia. È usato da: articoli."));
        form.Button2Click();
    }
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM SUBFAMIGLIE WHERE COD_REP = 900")), 1);
    {
        TFProdotti form(nullptr);
        ASSERT_TRUE(form.Tabella()->Locate(QStringLiteral("MODELLO"), QStringLiteral("TV42")));
        EXPECT_EQ(
            Elimina(&form, form.DBNavigator1, form.Button2),
            QStringLiteral("Impossibile cancellare il prodotto finito. È usato da: schede di assistenza."));
    }
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM PRODFINITI WHERE MODELLO = 'TV42'")), 1);
    {
        TFModelli form(nullptr);
        ASSERT_TRUE(form.Modelli->Locate(QStringLiteral("CODICE"), QStringLiteral("Z9")));
        EXPECT_EQ(
            Elimina(&form, form.DBNavigator1, form.Button1),
            QStringLiteral("Impossibile cancellare il modello documento. È usato da: profili (Cassa 2), "
                           "impostazioni di questa postazione."));
    }
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM MODELLI WHERE CODICE = 'Z9'")), 1);
    test::ControllaIntegrita(*m_dati->Database2);
}

// A registration is a master row: the attendance of a job-site report goes with it, the document
// of a service card refuses it (the card is deleted with its documents, from its own list).
TEST_F(RegoleCancellazioneTest, ARegistrationTakesItsReportsAttendanceAndKeepsItsCardsDocument)
{
    for (const char *sql : {
             "INSERT INTO PERSONALE (COD_CLI, ID_CLI, NOMINATIVO) VALUES (1, 'M1', 'Neri')",
             "INSERT INTO REGISTRO (PROTOCOLLO) VALUES (128)",
             "INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, TIPODOC) VALUES (128, 128, 'Rapporto')",
             "INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO) VALUES (128, "
             "128, "
             "10, 1, 'D', 10)",
             "INSERT INTO PRESENZE (SERIE, SERIEPRIMA, COD_CLI) VALUES (1, 128, 1)",
             "INSERT INTO PRESENZE (SERIE, SERIEPRIMA, COD_CLI) VALUES (2, 128, -1)",
             "INSERT INTO PRESENZE (SERIE, SERIEPRIMA, COD_CLI) VALUES (3, 0, 1)",
             "INSERT INTO REGISTRO (PROTOCOLLO) VALUES (130)",
             "INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, TIPODOC) VALUES (130, 130, 'Scheda')",
             "INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, SEGNO, IMPORTO) VALUES (130, "
             "130, "
             "10, 1, 'D', 10)",
             "INSERT INTO PRODFINITI (MODELLO) VALUES ('TV42')",
             "INSERT INTO SCHEDE (SERIEPRIMA, NUMERO, ANNO, COD_ART, COD_CLI, STATO_LAV, TIPO_INT) VALUES "
             "(130, 1, "
             "2026, 'TV42', 1, 'A', 'G')",
         })
        Exec(QString::fromUtf8(sql));
    const auto generale = [&](int protocollo) {
        return Committed(QStringLiteral("SELECT GENERALE FROM REGISTRO WHERE PROTOCOLLO = ?"), {protocollo})
            .toInt();
    };
    orders::EliminaDocumento(*m_dati, 128, generale(128), std::nullopt);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM PRESENZE WHERE SERIEPRIMA = 128")), 0);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM PRESENZE")), 1);
    try {
        orders::EliminaDocumento(*m_dati, 130, generale(130), std::nullopt);
        ADD_FAILURE() << "the card's document was deleted";
    } catch (const db::Error &errore) {
        EXPECT_EQ(
            errore.Message(),
            QStringLiteral("Impossibile cancellare la registrazione. È usato da: schede di assistenza."));
    }
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM FATTURE WHERE SERIEPRIMA = 130")), 1);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM REGISTRO WHERE PROTOCOLLO = 130")), 1);
    // The card goes first, with its documents.
    service::Schede(*m_dati).Elimina(2026, 1, 130, 0);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM REGISTRO WHERE PROTOCOLLO = 130")), 0);
    test::ControllaIntegrita(*m_dati->Database2);
}

// The audit finds what a deletion outside the map left: one rule per reference, the rows named.
TEST_F(RegoleCancellazioneTest, TheAuditListsRowsNamingNothing)
{
    EXPECT_TRUE(app::VerificaIntegrita(*m_dati->Database2).empty());
    Exec(QStringLiteral("INSERT INTO CODITTE (COD_CLI, ID_CLI, FORNITORE, COD_DITTA) VALUES (2, 'Persa', 2, "
                        "'X')"));
    Exec(QStringLiteral("INSERT INTO PRESENZE (SERIE, SERIEPRIMA, COD_CLI) VALUES (7, 555, 1)"));
    const std::vector<app::Violazione> violazioni = app::VerificaIntegrita(*m_dati->Database2);
    QStringList regole;
    for (const app::Violazione &violazione : violazioni)
        regole << violazione.regola + QStringLiteral(": ") + violazione.righe.join(QStringLiteral(" | "));
    EXPECT_TRUE(regole.contains(QStringLiteral("CODITTE.COD_CLI;ID_CLI -> DESTINAZIONI: 2, Persa, 2")))
        << regole.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(regole.contains(QStringLiteral("PRESENZE.SERIEPRIMA -> REGISTRO: 7, 555")))
        << regole.join(QLatin1Char('\n')).toStdString();
}

} // namespace
