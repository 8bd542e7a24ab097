// The company's stationery (letterhead 56, fax cover 57, envelope 58, blank document 51): the
// logo rule and the texts of the prepared page.
#include "PrintFixture.h"

#include "app/ReportRegistry.h"
#include "platform/report/Band.h"
#include "platform/report/Elements.h"
#include "platform/report/Engine.h"
#include "platform/report/Prepared.h"
#include "printing/Intestazione.h"
#include "printing/RepBus.h"
#include "printing/RepFax.h"
#include "printing/ReportCodes.h"

#include <QImage>
#include <QObject>
#include <gtest/gtest.h>

namespace printtest {
namespace {

class ModulisticaTest : public PrintTest {
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        // Code 56 stands for the whole set: RegisterReports adds the stationery codes together,
        // and they stay registered for later tests.
        if (!app::IsRegistered(56)) printing::RegisterReports();
        // The logo text is the beginning of the full company name below. Tests that must tell them
        // apart compare whole lines or search for the "srl" form.
        SetSetting(QStringLiteral("User_Logo"), QStringLiteral("Ferramenta Rossi"));
        SetSetting(QStringLiteral("User_Name"), QStringLiteral("Ferramenta Rossi srl"));
        SetSetting(QStringLiteral("User_Ind"), QStringLiteral("Via Roma 1"));
        SetSetting(QStringLiteral("User_Citta"), QStringLiteral("Torino"));
        SetSetting(QStringLiteral("User_Iva"), QStringLiteral("01234567890"));
        SetSetting(QStringLiteral("User_CCIAA"), QStringLiteral("TO-123"));
        SetSetting(QStringLiteral("User_Telefono"), QStringLiteral("011 555"));
        SetSetting(QStringLiteral("User_Fax"), QStringLiteral("011 556"));
        // At 96 pixels to the inch these settings give a logo of 50.8 x 25.4 mm.
        SetSetting(QStringLiteral("LogoLarghezza"), 192);
        SetSetting(QStringLiteral("LogoAltezza"), 96);
        m_logo = m_folders.filePath(QStringLiteral("logo.png"));
        // The picture only has to be readable. Its 20 x 10 pixels differ from the size in the
        // settings, which shows that the printed size comes from the latter.
        QImage immagine(20, 10, QImage::Format_RGB32);
        immagine.fill(Qt::red);
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // the picture.
        ASSERT_TRUE(immagine.save(m_logo));
    }

    // The text of the only page of the code's report, with the given header and footer lines.
    QString Pagina(int codice, rep::Report **report = nullptr)
    {
        // Runs the registered opener as the program would. The owner is a member of the fixture,
        // so the report handed back through `report` can still be examined after this call.
        app::ReportContext context;
        context.owner = &m_owner;
        context.codiceReport = codice;
        context.headerText = QStringLiteral("Forniture per l'edilizia");
        context.footerText = QStringLiteral("Capitale sociale 10.000 euro");
        app::ReportJob job = app::OpenReport(codice, context);
        EXPECT_NE(job.report, nullptr);
        // ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // above and an empty text is returned. The caller's pointer then stays as it was.
        if (job.report == nullptr) return {};
        if (report != nullptr) *report = job.report;
        return Testo(*job.report);
    }

    static QString Testo(rep::Report &report)
    {
        const rep::PreparedReport prepared = rep::Prepare(report);
        EXPECT_EQ(prepared.PageCount(), 1);
        // The page count is only an EXPECT, so the empty case is still guarded before the first
        // page is read.
        return prepared.PageCount() > 0 ? rep::PageText(prepared.pages.front()) : QString();
    }

    static QStringList Righe(const QString &testo) { return testo.split(QLatin1Char('\n')); }

    // The recipient is filled in whatever the switches say. A test that turns the address off thus
    // shows that the switch hides it, not that the data was missing.
    static printing::OpzioniModulo Rossi(bool indirizzo, bool intestazione = true)
    {
        printing::OpzioniModulo opzioni;
        opzioni.stampaIndirizzo = indirizzo;
        opzioni.intestazione = intestazione;
        opzioni.destinatario = {{"Nominativo", "Bianchi Luigi"},
                                {"Aggiuntiva", "Ufficio acquisti"},
                                {"Indirizzo", "Corso Francia 7"},
                                {"Cap", "10138"},
                                {"Citta", "Torino"},
                                {"Prov", "TO"},
                                {"Fax", "011 777"}};
        return opzioni;
    }

    QObject m_owner;
    QString m_logo;
};

TEST_F(ModulisticaTest, LogoPrintsOnlyWithStampaLogoExactlySAndAReadablePicture)
{
    // Only a capital "S" together with a file that loads shows the logo. A small "s" and an empty
    // setting count as no, and the last case has the right setting but no file.
    const struct {
        const char *stampaLogo;
        bool fileEsiste;
        bool logo;
    } casi[] = {
        {"S", true, true}, {"N", true, false}, {"s", true, false}, {"", true, false}, {"S", false, false}};
    for (const auto &caso : casi) {
        SCOPED_TRACE(std::string(caso.stampaLogo) + (caso.fileEsiste ? " file" : " no file"));
        SetSetting(QStringLiteral("StampaLogo"), QString::fromLatin1(caso.stampaLogo));
        SetSetting(QStringLiteral("Logo"), caso.fileEsiste ? m_logo : m_logo + QStringLiteral(".manca"));
        for (int codice : {56, 57, 58}) {
            SCOPED_TRACE(codice);
            rep::Report *report = nullptr;
            Pagina(codice, &report);
            ASSERT_NE(report, nullptr);
            auto &logo = report->Get<rep::Image>(QStringLiteral("Logo"));
            auto &regola = report->Get<rep::Shape>(QStringLiteral("Regola"));
            // The size is checked in the hidden cases too: the logo keeps the measures from the
            // settings even when it does not print.
            EXPECT_EQ(logo.Visible(), caso.logo);
            // 192 x 96 report pixels; the rule starts at the logo's right edge, else at the band's.
            EXPECT_NEAR(logo.Width(), 192 * 25.4 / 96, 0.01);
            EXPECT_NEAR(regola.Left(), caso.logo ? logo.Width() : 0.0, 0.01);
            // On the envelope the rule ends halfway across the body, on the other two at its full
            // width. With a logo it starts 50.8 mm in, and the end must not move.
            const double fine = report->Page().BodyWidth() / (codice == 58 ? 2 : 1);
            EXPECT_NEAR(regola.Left() + regola.Width(), fine, 0.01);
        }
    }
}

TEST_F(ModulisticaTest, HalfLogoRoundsToWholePixels)
{
    SetSetting(QStringLiteral("LogoLarghezza"), 101);
    SetSetting(QStringLiteral("LogoAltezza"), 33);
    // Half of 101 is 50.5 and half of 33 is 16.5, which round up to 51 and 17. Both values would
    // give 50 and 16 if halves went to the even number, so the test pins the direction.
    const printing::LogoCarta logo = printing::LogoStampato(true);
    EXPECT_NEAR(logo.larghezza, 51 * 25.4 / 96, 0.001);
    EXPECT_NEAR(logo.altezza, 17 * 25.4 / 96, 0.001);
}

TEST_F(ModulisticaTest, LetterheadPrintsCompanyNameHeaderAndFooterOnly)
{
    const QStringList righe = Righe(Pagina(56));
    EXPECT_EQ(righe.first(), QStringLiteral("Ferramenta Rossi"));
    EXPECT_TRUE(righe.contains(QStringLiteral("Forniture per l'edilizia")));
    EXPECT_TRUE(righe.contains(QStringLiteral("Capitale sociale 10.000 euro")));
    // The filter looks for a part of the line, so this rules out the full company name anywhere on
    // the page.
    EXPECT_EQ(righe.filter(QStringLiteral("Ferramenta Rossi srl")).size(), 0);
}

TEST_F(ModulisticaTest, FaxCoverShowsTheRecipientOnlyWhenAsked)
{
    // A fixed date is passed in, so the expected text does not depend on the day of the run.
    const QDate oggi(2026, 12, 14);
    TRepFax con(&m_owner, Rossi(true), oggi);
    const QString testo = Testo(con.QuickRep1);
    for (const char *atteso : {"FAX", "DATA\t14/12/2026", "DESTINATARIO\tBianchi Luigi", "Ufficio acquisti",
                               "Corso Francia 7", "10138 Torino TO", "Fax\t011 777",
                               "PAGINE\tcompresa la presente", "Alla cortese attenzione", "OGGETTO:"})
        EXPECT_TRUE(Righe(testo).contains(QString::fromUtf8(atteso))) << atteso << "\n"
                                                                      << testo.toStdString();

    TRepFax senza(&m_owner, Rossi(false), oggi);
    const QStringList righe = Righe(Testo(senza.QuickRep1));
    // The caption stays, alone on its line, for the recipient to be written in. The fax number's
    // label disappears together with its value, as the two checks on "Fax" show.
    EXPECT_TRUE(righe.contains(QStringLiteral("DESTINATARIO")));
    EXPECT_TRUE(righe.filter(QStringLiteral("Bianchi")).isEmpty());
    EXPECT_FALSE(righe.contains(QStringLiteral("Fax")));
    EXPECT_TRUE(righe.filter(QStringLiteral("Fax\t")).isEmpty());
}

TEST_F(ModulisticaTest, EnvelopeHeadingFollowsCheckBox2AndAddressFollowsTheChoice)
{
    // Each switch is turned off once while the other is on, which shows that they act
    // independently.
    const struct {
        bool indirizzo, intestazione;
    } casi[] = {{true, true}, {true, false}, {false, true}};
    for (const auto &caso : casi) {
        SCOPED_TRACE(QStringLiteral("indirizzo %1 intestazione %2")
                         .arg(caso.indirizzo)
                         .arg(caso.intestazione)
                         .toStdString());
        TRepBus busta(&m_owner, Rossi(caso.indirizzo, caso.intestazione));
        const QStringList righe = Righe(Testo(busta.QuickRep1));
        EXPECT_EQ(righe.contains(QStringLiteral("Ferramenta Rossi")), caso.intestazione);
        // The salutation belongs to the address: it appears and disappears with the other four
        // lines.
        for (const char *riga :
             {"Spett.le", "Bianchi Luigi", "Ufficio acquisti", "Corso Francia 7", "10138 Torino TO"})
            EXPECT_EQ(righe.contains(QLatin1String(riga)), caso.indirizzo) << riga;
    }
}

TEST_F(ModulisticaTest, BlankDocumentPrintsTheCompanyHeadingAndCaptions)
{
    Exec(QStringLiteral("INSERT INTO DEPOSITI (NUM_MAG, MAGAZZINO, UBICAZIONE, CAP, CITTA, PROV) "
                        "VALUES (2, 'Centrale', 'Via Po 9', '10100', 'Torino', 'TO')"));
    // MagRif picks the warehouse whose address prints as the collection point, so it has to match
    // NUM_MAG in the row above.
    SetSetting(QStringLiteral("MagRif"), 2);
    const QString testo = Pagina(51);
    for (const char *atteso :
         {"Ferramenta Rossi srl - Via Roma 1", "Torino - Partita Iva 01234567890",
          "Iscrizione C.C.I.A.A. TO-123", "Telefono 011 555 - Fax 011 556",
          "Luogo di ritiro Via Po 9 10100 Torino TO", "Intestazione Documento", "Descrizione Prodotto",
          "Quantità Totale", "(Iva ad esigibilità differita)", "Firma per Accettazione"})
        EXPECT_TRUE(testo.contains(QString::fromUtf8(atteso))) << atteso << "\n" << testo.toStdString();

    // No warehouse has number 7. The page still prints, with the bare caption and a colon in place
    // of the address.
    SetSetting(QStringLiteral("MagRif"), 7);
    EXPECT_TRUE(Pagina(51).contains(QStringLiteral("Luogo di ritiro:")));
}

} // namespace
} // namespace printtest
