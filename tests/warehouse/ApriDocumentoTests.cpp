// Opening a registered document from a list: the profile's refusals, the row without a
// document, the pending work given up, and the window chosen by the kind of document.

#include "support/Archivio.h"

#include "app/Aperture.h"
#include "app/Assistenza.h"
#include "app/Session.h"
#include "documents/Documenti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Dialogs.h"
#include "warehouse/ApriDocumento.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace test {
namespace {

using warehouse::EsitoApertura;

// Fixture for ApriDocumento: SC is a till model, CM the job-site model, and the books are closed
// up to 2 March 2026. FT is not added here, so the tests use it as a document that is neither.
class ApriDocumentoTest : public ArchivioTest {
protected:
    void SetUp() override
    {
        ArchivioTest::SetUp();
        Exec(QStringLiteral(
            "INSERT INTO MODELLI (CODICE, DESCRIZIONE, GESTIONECASSA) VALUES ('SC', 'Scontrino', "
            "'S')"));
        Exec(QStringLiteral("INSERT INTO MODELLI (CODICE, DESCRIZIONE) VALUES ('CM', 'Commessa')"));
        Setting(QStringLiteral("MODELLOCOMMESSA"), QStringLiteral("CM"));
        Setting(QStringLiteral("DATACHIUSURA"), QDate(2026, 3, 2));
        // The models were inserted with plain SQL, so the dataset is refreshed to pick them up.
        m_dati->Modelli->Refresh();
    }
    void TearDown() override
    {
        // These openers are static and outlive the test. Their lambdas capture locals by
        // reference, so leaving them set would let a later test call into dead variables.
        app::Assistenza::ApriScheda = {};
        app::Assistenza::ApriCantiere = {};
        ArchivioTest::TearDown();
    }
    // A row that has a document, always with serieprima 7 and protocollo 3; tests vary only the
    // fields the checks look at.
    static warehouse::DocumentoRegistrato Riga(const QString &documento, const QDate &data,
                                               const QString &inoltrato = QString())
    {
        warehouse::DocumentoRegistrato d;
        d.presente = true;
        d.serieprima = 7;
        d.protocollo = 3;
        d.documento = documento;
        d.dataDoc = data;
        d.inoltrato = inoltrato;
        return d;
    }
    QWidget *m_owner = new QWidget; // freed with the other windows
};

TEST_F(ApriDocumentoTest, ProfileLocksRefuseTillDocumentsUpToTheClosingAndForwardedOnes)
{
    const QString rifiuto =
        QStringLiteral("Non si dispone delle necessarie autorizzazioni per effettuare questa operazione.");
    // Each lock is tried alone. The closing lock looks at the till model and the date, the closing
    // day included; the other refuses a row whose inoltrato is T but lets S pass. The last case
    // shows that the closing lock ignores inoltrato.
    struct Caso {
        bool chiusura, tx;
        warehouse::DocumentoRegistrato riga;
        bool rifiutato;
    } casi[] = {
        {true, false, Riga(QStringLiteral("SC"), QDate(2026, 3, 2)), true},   // closed day
        {true, false, Riga(QStringLiteral("SC"), QDate(2026, 3, 3)), false},  // after the closing
        {true, false, Riga(QStringLiteral("FT"), QDate(2026, 3, 1)), false},  // not a till model
        {false, false, Riga(QStringLiteral("SC"), QDate(2026, 3, 1)), false}, // profile not locked
        {false, true, Riga(QStringLiteral("FT"), QDate(2026, 3, 1), QStringLiteral("T")), true},
        {false, true, Riga(QStringLiteral("FT"), QDate(2026, 3, 1), QStringLiteral("S")), false},
        {true, false, Riga(QStringLiteral("FT"), QDate(2026, 3, 1), QStringLiteral("T")), false},
    };
    int schede = 0;
    app::Assistenza::ApriScheda = [&schede](QWidget *, int) { ++schede; };
    for (const Caso &caso : casi) {
        app::CurrentSession().flags.bloccoChiusura = caso.chiusura;
        app::CurrentSession().flags.bloccoTx = caso.tx;
        warehouse::DocumentoRegistrato riga = caso.riga;
        riga.scheda = true; // the card opener only counts: the checks come first
        // A new script for each case, so Texts holds only the dialogs of that case.
        ui::DialogScript script;
        const EsitoApertura esito = warehouse::ApriDocumento(m_owner, *m_dati, riga);
        EXPECT_EQ(esito, caso.rifiutato ? EsitoApertura::Rifiutato : EsitoApertura::Aperto)
            << riga.documento.toStdString() << ' ' << riga.dataDoc.toString().toStdString();
        EXPECT_EQ(script.Texts(), caso.rifiutato ? QStringList{rifiuto} : QStringList{});
    }
    // Seven cases less the two refused: a refusal must return before the opener is called.
    EXPECT_EQ(schede, 5);
}

TEST_F(ApriDocumentoTest, RowWithoutDocumentSaysSoAfterTheChecks)
{
    warehouse::DocumentoRegistrato vuota;
    ui::DialogScript script;
    EXPECT_EQ(warehouse::ApriDocumento(m_owner, *m_dati, vuota), EsitoApertura::Assente);
    EXPECT_EQ(script.Texts(),
              QStringList{QStringLiteral("Nessun documento da visualizzare in questa posizione!")});
    EXPECT_TRUE(m_owner->findChildren<TFDocumenti *>().isEmpty());
}

TEST_F(ApriDocumentoTest, ServiceCardsAndJobSitesGoThroughTheirWindowsOnlyWhenAvailable)
{
    warehouse::DocumentoRegistrato scheda = Riga(QStringLiteral("FT"), QDate(2026, 3, 1));
    scheda.scheda = true;
    // Differs from the row's serieprima, 7, so the test can tell which of the two keys reaches the
    // card opener.
    scheda.riferimentoFattura = 44;
    const warehouse::DocumentoRegistrato cantiere = Riga(QStringLiteral("CM"), QDate(2026, 3, 1));
    ui::DialogScript script;
    // With no opener set, both kinds report NonDisponibile. The script spans the whole test, and
    // its empty Texts at the end shows that this outcome raises no message either.
    EXPECT_EQ(warehouse::ApriDocumento(m_owner, *m_dati, scheda), EsitoApertura::NonDisponibile);
    EXPECT_EQ(warehouse::ApriDocumento(m_owner, *m_dati, cantiere), EsitoApertura::NonDisponibile);

    QList<int> aperti;
    app::Assistenza::ApriScheda = [&](QWidget *owner, int key) {
        EXPECT_EQ(owner, m_owner);
        aperti << key;
    };
    // The sign marks which opener ran: the card adds 44, the job site -7, so one list checks the
    // window, the key and the order.
    app::Assistenza::ApriCantiere = [&](QWidget *, int serieprima) { aperti << -serieprima; };
    EXPECT_EQ(warehouse::ApriDocumento(m_owner, *m_dati, scheda), EsitoApertura::Aperto);
    EXPECT_EQ(warehouse::ApriDocumento(m_owner, *m_dati, cantiere), EsitoApertura::Aperto);
    EXPECT_EQ(aperti, (QList<int>{44, -7}));
    EXPECT_TRUE(script.Texts().isEmpty());
    EXPECT_TRUE(m_owner->findChildren<TFDocumenti *>().isEmpty());
}

TEST_F(ApriDocumentoTest, DocumentFormOpensOnTheRegisteredDocumentAfterPendingWorkIsGivenUp)
{
    Registra(Doc{.protocollo = 3, .serieprima = 7, .numDoc = 12});
    Registra(Mov{.seriemag = 1, .serieprima = 7, .colli = 2, .unitario = 50});
    // Another form's unconfirmed change on the main connection.
    m_dati->Database2->StartTransaction();
    // Left uncommitted on purpose: opening the document has to roll it back.
    m_dati->Database2->ExecSQL(
        QStringLiteral("UPDATE CLIENTI SET NOMINATIVO = 'Cambiato' WHERE COD_CLI = 10"));
    ui::DialogScript script;
    EXPECT_EQ(warehouse::ApriDocumento(m_owner, *m_dati, 7, 3), EsitoApertura::Aperto);
    // The old name read back shows that the pending update was dropped rather than committed.
    EXPECT_EQ(Value(QStringLiteral("SELECT NOMINATIVO FROM CLIENTI WHERE COD_CLI = 10")).toString(),
              QStringLiteral("Bianchi Mario"));
    const auto forms = m_owner->findChildren<TFDocumenti *>();
    ASSERT_EQ(forms.size(), 1);
    // The arguments were 7 and then 3, so distinct values here would expose the two keys being
    // swapped.
    EXPECT_EQ(forms.first()->SerieprimaDocumento, 7);
    EXPECT_EQ(forms.first()->ProtocolloDocumento, 3);
    EXPECT_TRUE(forms.first()->isVisible());
    // A key that names no document is a row without one.
    EXPECT_EQ(warehouse::ApriDocumento(m_owner, *m_dati, 99, 99), EsitoApertura::Assente);
}

} // namespace
} // namespace test
