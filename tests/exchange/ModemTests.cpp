// The remote transfer's logic: archive names, the sorting of the server's names, the packaging
// of the upload folder, and a head office and a shop exchanging archives through the real FTP
// server scripts/test starts (those cases skip without it).

#include "exchange/Modem.h"
#include "platform/io/ZipArchive.h"
#include "support/FtpServer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Tests the transfer logic without any window, from sorting names and choosing a logon to packing,
// exchanging and unpacking archives. ControlloSpedizione turns the files of the upload folder into
// numbered archives, a Modem logs on, sends, lists and receives them, and EstraiArchivi unpacks
// what arrived. Packing receives its question and its number as callbacks, so a test can refuse,
// count the numbers taken or run another workstation in the middle of a question. ModemServer
// works on a real FTP server in a fresh folder, with separate upload and download folders for each
// installation.
void Scrivi(const QString &percorso, const QByteArray &contenuto)
{
    QDir().mkpath(QFileInfo(percorso).absolutePath());
    QFile file(percorso);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contenuto);
}

QByteArray Leggi(const QString &percorso)
{
    QFile file(percorso);
    // A file that cannot be opened gives a marker instead of empty content, so a missing file is
    // not mistaken for an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<mancante>");
}

// Leaves out subfolders and hidden files, so the tests that look for working leftovers list the
// folder themselves.
QStringList Files(const QString &cartella)
{
    return QDir(cartella).entryList(QDir::Files, QDir::Name);
}

TEST(ModemClassifica, SortsTheServersNamesForTheHeadOfficeAndAShop)
{
    // The names that fit have eight digits, and the extension counts in either case. The others
    // are too short (0001, 0501230), have dots among the digits or end in .TXT, and must turn up
    // in no list.
    const QStringList nomi = {"05012301.ZIP", "01012405.zip", "00012501.ZIP", "00012501.LOG", "0001.ZIP",
                              "00012501.TXT", "0501230.ZIP",  "05..2301.ZIP", "06012607.ZIP"};
    const exchange::ElenchiServer sede = exchange::Classifica(nomi, QStringLiteral("01"));
    EXPECT_EQ(sede.inArrivo, QStringList{"01012405.zip"});
    // For the head office what counts is the recipient: 06012607, from 07 to 06, is listed here
    // although 01 did not send it. The order is that of the names given.
    EXPECT_EQ(sede.inviati, (QStringList{"05012301.ZIP", "00012501.ZIP", "06012607.ZIP"}));
    EXPECT_EQ(sede.log, QStringList{"00012501.LOG"});
    const exchange::ElenchiServer negozio = exchange::Classifica(nomi, QStringLiteral("05"));
    // A shop sees as incoming what is addressed to it and the broadcasts to 00. The archive from
    // 07 to 06 is no concern of shop 05 and appears in neither list.
    EXPECT_EQ(negozio.inArrivo, (QStringList{"05012301.ZIP", "00012501.ZIP"}));
    EXPECT_EQ(negozio.inviati, QStringList{"01012405.zip"});
}

TEST(ModemConfigura, TakesTheLogonOfTheEntryThatMatches)
{
    exchange::ImpostazioniModem i;
    i.provider = QStringLiteral("Rete");
    i.host = QStringLiteral("primo");
    i.provider2 = QStringLiteral("Riserva");
    i.host2 = QStringLiteral("secondo");
    EXPECT_EQ(exchange::Configura(i, QStringLiteral("RETE")).host, QStringLiteral("primo"));
    EXPECT_EQ(exchange::Configura(i, QStringLiteral("riserva")).host, QStringLiteral("secondo"));
    EXPECT_FALSE(exchange::Configura(i, QStringLiteral("Altra")).trovata);
    // No entry chosen is not a match while the settings do name providers.
    EXPECT_FALSE(exchange::Configura(i, QString()).trovata);
    // With both providers called Rete the second logon is expected, so the order in which the two
    // are compared matters.
    i.provider2 = i.provider;
    EXPECT_EQ(exchange::Configura(i, QStringLiteral("rete")).host, QStringLiteral("secondo"))
        << "second wins";
    i.provider.clear();
    i.provider2.clear();
    const exchange::ConnessioneModem vuota = exchange::Configura(i, QString());
    EXPECT_TRUE(vuota.trovata) << "no dial-up entries and an empty provider";
    // Here both providers are empty and equal, yet the first host is used: this case does not
    // follow the rule that the second wins.
    EXPECT_EQ(vuota.host, QStringLiteral("primo"));
}

// Packs a temporary upload folder as shop 01, with no server and no database. The folder is handed
// over with its closing slash.
class ModemSpedizione : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_impostazioni.cartellaUpload = m_upload.path() + QLatin1Char('/');
        m_impostazioni.pdvProprio = QStringLiteral("01");
        m_impostazioni.modemId = QStringLiteral("0");
    }
    QString Up(const QString &nome) const { return m_upload.filePath(nome); }
    QTemporaryDir m_upload;
    exchange::ImpostazioniModem m_impostazioni;
};

TEST_F(ModemSpedizione, PacksPerShopFilesThenUpdatesThenDocuments)
{
    // Files under Fatture are grouped by the shop number before the first dot: two go to 05 and
    // one to 06. Two of them share the name Art10012.db, so they would collide if the shops were
    // not kept apart.
    Scrivi(Up(QStringLiteral("Fatture/05.Art10012.db")), "art05");
    Scrivi(Up(QStringLiteral("Fatture/05.Gar1.db")), "gar05");
    Scrivi(Up(QStringLiteral("Fatture/06.Art10012.db")), "art06");
    // Without a shop prefix there is no recipient, so this file has to stay where it is.
    Scrivi(Up(QStringLiteral("Fatture/Art10013.db")), "senza destinatario");
    Scrivi(Up(QStringLiteral("TxArt0012.db")), "tx");
    Scrivi(Up(QStringLiteral("EAN12.db")), "ean");
    Scrivi(Up(QStringLiteral("Listino.PDF")), "pdf");
    Scrivi(Up(QStringLiteral("altro.txt")), "resta");
    QStringList domande;
    int numero = 9000;
    // The first callback answers the question, the second supplies the next number when an archive
    // needs one.
    const QStringList archivi = exchange::ControlloSpedizione(m_impostazioni, {[&](const QString &d) {
                                                                                   domande << d;
                                                                                   return true;
                                                                               },
                                                                               [&] { return numero++; }});
    // One question for each kind: the files per shop, the updates and the documents.
    ASSERT_EQ(domande.size(), 3);
    EXPECT_TRUE(domande[0].startsWith(QStringLiteral("Sono presenti fatture e/o aggiornamenti")));
    // The archives per shop share number 9000, as the recipient already tells them apart. The
    // updates then take 9001 and the documents 9002, both addressed to 00.
    EXPECT_EQ(archivi,
              (QStringList{Up("05900001.ZIP"), Up("06900001.ZIP"), Up("00900101.ZIP"), Up("00900201.ZIP")}));
    // Inside the archive the shop prefix is gone.
    EXPECT_EQ(io::VociZip(Up(QStringLiteral("05900001.ZIP"))), (QStringList{"Art10012.db", "Gar1.db"}));
    EXPECT_EQ(io::VociZip(Up(QStringLiteral("06900001.ZIP"))), QStringList{"Art10012.db"});
    EXPECT_EQ(io::VociZip(Up(QStringLiteral("00900101.ZIP"))), (QStringList{"EAN12.db", "TxArt0012.db"}));
    EXPECT_EQ(io::VociZip(Up(QStringLiteral("00900201.ZIP"))), QStringList{"Listino.PDF"});
    QTemporaryDir arrivo;
    ASSERT_TRUE(io::EstraiZip(Up(QStringLiteral("06900001.ZIP")), arrivo.path()).riuscita);
    // The content tells which of the two files called Art10012.db ended up in the archive for 06.
    EXPECT_EQ(Leggi(arrivo.filePath(QStringLiteral("Art10012.db"))), "art06");
    EXPECT_EQ(Files(Up(QStringLiteral("Fatture"))), QStringList{"Art10013.db"});
    EXPECT_EQ(Files(m_upload.path()),
              (QStringList{"00900101.ZIP", "00900201.ZIP", "05900001.ZIP", "06900001.ZIP", "altro.txt"}));
}

TEST_F(ModemSpedizione, NoLeavesTheFilesForALaterRun)
{
    // One file for a shop and one update, so that both kinds are refused.
    Scrivi(Up(QStringLiteral("Fatture/05.doc1.db")), "x");
    Scrivi(Up(QStringLiteral("art1.db")), "x");
    int presi = 0;
    const QStringList archivi =
        exchange::ControlloSpedizione(m_impostazioni, {[](const QString &) { return false; },
                                                       [&] {
                                                           ++presi;
                                                           return 1;
                                                       }});
    EXPECT_TRUE(archivi.isEmpty());
    // A number taken for an archive that is never made would leave a gap in the sequence.
    EXPECT_EQ(presi, 0) << "no number taken";
    EXPECT_EQ(Files(Up(QStringLiteral("Fatture"))), QStringList{"05.doc1.db"});
    EXPECT_EQ(Files(m_upload.path()), QStringList{"art1.db"});
}

// Two workstations packaging the same folder at once: the second answers its first question while
// the first packs everything. It finds nothing left, takes no number and reports nothing.
TEST_F(ModemSpedizione, TwoWorkstationsAtOncePackEachFileOnce)
{
    struct Case {
        const char *file;
        const char *archivio; // the one the first workstation writes
        const char *voce;
    };
    // One case for the files per shop and one for the updates, which are packed separately. The
    // number is 1 in both, as the counters start again in each round.
    const Case cases[] = {{"Fatture/05.Art7.db", "05000101.ZIP", "Art7.db"},
                          {"art1.db", "00000101.ZIP", "art1.db"}};
    for (const Case &c : cases) {
        Scrivi(Up(QLatin1String(c.file)), "x");
        int presiPrima = 0, presiSeconda = 0;
        QStringList archiviPrima;
        // The whole run of the first workstation, kept in a function so that it can be started
        // from inside the question put to the second.
        const auto prima = [&] {
            archiviPrima = exchange::ControlloSpedizione(
                m_impostazioni, {[](const QString &) { return true; }, [&] { return ++presiPrima; }});
        };
        QStringList archiviSeconda;
        bool corsa = false;
        ASSERT_NO_THROW(archiviSeconda =
                            exchange::ControlloSpedizione(m_impostazioni, {[&](const QString &) {
                                                                               // The second workstation has already seen the file
                                                                               // when it asks. Running the first one now empties
                                                                               // the folder before the Yes is given. The flag keeps
                                                                               // a later question from starting it again.
                                                                               if (!corsa) {
                                                                                   corsa = true;
                                                                                   prima();
                                                                               }
                                                                               return true;
                                                                           },
                                                                           [&] { return ++presiSeconda; }}))
            << c.file;
        EXPECT_EQ(archiviPrima, QStringList{Up(QLatin1String(c.archivio))}) << c.file;
        EXPECT_TRUE(archiviSeconda.isEmpty()) << c.file;
        EXPECT_EQ(presiSeconda, 0) << c.file << ": no number without an archive";
        EXPECT_EQ(io::VociZip(Up(QLatin1String(c.archivio))), QStringList{QLatin1String(c.voce)}) << c.file;
        // Hidden entries are included so that a forgotten working folder would show. Fatture is
        // expected in the second case too, because it remains from the first.
        EXPECT_EQ(QDir(m_upload.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  (QStringList{QLatin1String(c.archivio), QStringLiteral("Fatture")}))
            << c.file;
        EXPECT_TRUE(QDir(Up(QStringLiteral("Fatture")))
                        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                        .isEmpty())
            << c.file;
        // Cleared away so that the next case finds the folder without an archive.
        QFile::remove(Up(QLatin1String(c.archivio)));
    }
}

// An archive that cannot be written: its shop is named, its files go back under their prefixed
// names, the other shop's archive is written, and the next packaging sends what was held back.
TEST_F(ModemSpedizione, AnArchiveThatCannotBeWrittenLeavesItsFilesForTheNextPackaging)
{
    Scrivi(Up(QStringLiteral("Fatture/05.Art7.db")), "art05");
    Scrivi(Up(QStringLiteral("Fatture/06.Art7.db")), "art06");
    ASSERT_TRUE(QDir().mkpath(Up(QStringLiteral("05900001.ZIP")))); // a folder where the archive goes
    int numero = 9000;
    // Used for both packagings. The counter is captured by reference, so the second run goes on
    // from 9001.
    const exchange::Spedizione spedizione{[](const QString &) { return true; }, [&] { return numero++; }};
    QString errore;
    // The message is kept for checking below. Had nothing been thrown, it would stay empty and the
    // comparison would fail.
    try {
        exchange::ControlloSpedizione(m_impostazioni, spedizione);
    } catch (const std::exception &e) {
        errore = QString::fromUtf8(e.what());
    }
    EXPECT_TRUE(
        errore.startsWith(QStringLiteral("Il file da spedire al punto vendita 05 non è stato preparato")))
        << errore.toStdString();
    EXPECT_EQ(Files(Up(QStringLiteral("Fatture"))), QStringList{"05.Art7.db"});
    // The archive for 06 is there although 05, which comes first, failed: the error is reported
    // without giving up the other shop.
    EXPECT_EQ(io::VociZip(Up(QStringLiteral("06900001.ZIP"))), QStringList{"Art7.db"});
    // No folder, hidden or not, may remain under Fatture from the failed attempt.
    EXPECT_TRUE(QDir(Up(QStringLiteral("Fatture")))
                    .entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)
                    .isEmpty());

    ASSERT_TRUE(QDir().rmdir(Up(QStringLiteral("05900001.ZIP"))));
    // Shop 06 is already served, so a single archive comes out, with the next number: 05 9001 01.
    EXPECT_EQ(exchange::ControlloSpedizione(m_impostazioni, spedizione), QStringList{Up("05900101.ZIP")});
    QTemporaryDir arrivo;
    ASSERT_TRUE(io::EstraiZip(Up(QStringLiteral("05900101.ZIP")), arrivo.path()).riuscita);
    EXPECT_EQ(Leggi(arrivo.filePath(QStringLiteral("Art7.db"))), "art05");
    EXPECT_TRUE(Files(Up(QStringLiteral("Fatture"))).isEmpty());
}

TEST(ModemEstrazione, ARefusedArchiveMovesToScartatiAndAGoodOneIsUnpacked)
{
    QTemporaryDir arrivo;
    QTemporaryDir sorgenti;
    Scrivi(sorgenti.filePath(QStringLiteral("TxArt0012.db")), "nuovo");
    io::ScriviZip(arrivo.filePath(QStringLiteral("00001201.ZIP")),
                  {sorgenti.filePath(QStringLiteral("TxArt0012.db"))});
    // The lower-case extension is recognised as well, so this file is tried and refused, not
    // ignored.
    Scrivi(arrivo.filePath(QStringLiteral("05001301.zip")), "non un archivio");
    // An older file of the same name is already there; unpacking must replace it.
    Scrivi(arrivo.filePath(QStringLiteral("TxArt0012.db")), "vecchio");
    const exchange::EsitoArchivi esito = exchange::EstraiArchivi(arrivo.path() + QLatin1Char('/'));
    EXPECT_EQ(esito.estratti, QStringList{"00001201.ZIP"});
    EXPECT_EQ(esito.messaggi, QStringList{"Archivio 05001301.zip non valido (05001301.zip): non estratto."});
    // The good archive is gone once unpacked, and the refused one has moved away, so a later
    // unpacking will not meet it again.
    EXPECT_EQ(Files(arrivo.path()), QStringList{"TxArt0012.db"});
    EXPECT_EQ(Leggi(arrivo.filePath(QStringLiteral("TxArt0012.db"))), "nuovo");
    EXPECT_EQ(Files(arrivo.filePath(QStringLiteral("Scartati"))), QStringList{"05001301.zip"});
}

// A head office (01) and a shop (05) sharing one folder of the group's server.
class ModemServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto server = test::FtpServerDaAmbiente(QStringLiteral("GRUPPO"));
        if (!server) GTEST_SKIP() << "no FTP server (scripts/test starts one)";
        m_server = *server;
        // A new folder for each test, which lets a test expect the server's folder to be empty at
        // its end.
        m_cartella = test::NuovaCartellaFtp(m_server);
    }
    // Builds one installation with its own folders on the shared remote folder. The logon is
    // passed ready-made, so Configura plays no part here.
    exchange::Modem Installazione(const QString &pdv, QTemporaryDir &upload, QTemporaryDir &download,
                                  const QString &password = QString())
    {
        exchange::ImpostazioniModem i;
        i.pdvProprio = pdv;
        i.modemId = pdv == QLatin1String("01") ? QStringLiteral("00") : QStringLiteral("01");
        i.cartellaRemota = m_cartella;
        i.cartellaUpload = upload.path() + QLatin1Char('/');
        i.cartellaDownload = download.path() + QLatin1Char('/');
        i.abilitaLog = true;
        i.timeout = 10;
        i.timeout2 = 30;
        // isNull() tells the default argument from a password given by the test; a given but empty
        // one would be used as it is.
        return exchange::Modem(
            i, {true, m_server.host, m_server.utente, password.isNull() ? m_server.password : password});
    }
    QString SulServer(const QString &nome) const
    {
        return QDir(m_server.radice).filePath(m_cartella + QLatin1Char('/') + nome);
    }
    void ArchivioIn(QTemporaryDir &cartella, const QString &nome, const QString &voce, const QByteArray &dati)
    {
        QTemporaryDir sorgente;
        Scrivi(sorgente.filePath(voce), dati);
        io::ScriviZip(cartella.filePath(nome), {sorgente.filePath(voce)});
    }

    test::FtpServer m_server;
    QString m_cartella;
    QTemporaryDir m_upSede, m_downSede, m_upNegozio, m_downNegozio;
};

TEST_F(ModemServer, HeadOfficeAndShopExchangeTheirArchives)
{
    exchange::Modem sede = Installazione(QStringLiteral("01"), m_upSede, m_downSede);
    exchange::Modem negozio = Installazione(QStringLiteral("05"), m_upNegozio, m_downNegozio);
    // One archive for shop 05 and one for everybody from the head office, then one from the shop
    // back to 01.
    ArchivioIn(m_upSede, QStringLiteral("05012301.ZIP"), QStringLiteral("Art10012.db"), "per il 05");
    ArchivioIn(m_upSede, QStringLiteral("00012501.ZIP"), QStringLiteral("TxArt0125.db"), "per tutti");
    ArchivioIn(m_upNegozio, QStringLiteral("01012405.ZIP"), QStringLiteral("mv0124.txt"), "movimenti");

    EXPECT_EQ(sede.Logon(), m_cartella);
    // Invia returns the names it could not send, so an empty list means success.
    EXPECT_TRUE(sede.Invia().isEmpty());
    EXPECT_TRUE(Files(m_upSede.path()).isEmpty()) << "deleted once stored";
    EXPECT_EQ(negozio.Logon(), m_cartella);
    EXPECT_TRUE(negozio.Invia().isEmpty());

    // Both have sent by now, so each can find the other's archives when it lists the folder.
    sede.Elenca();
    EXPECT_EQ(sede.Elenchi().inArrivo, QStringList{"01012405.ZIP"});
    EXPECT_EQ(sede.Elenchi().inviati, (QStringList{"00012501.ZIP", "05012301.ZIP"}));
    negozio.Elenca();
    EXPECT_EQ(negozio.Elenchi().inArrivo, (QStringList{"00012501.ZIP", "05012301.ZIP"}));
    EXPECT_EQ(negozio.Elenchi().inviati, QStringList{"01012405.ZIP"});

    // The shop takes both: its own archive goes from the server, the broadcast stays with a log.
    const QDateTime quando(QDate(2024, 3, 5), QTime(9, 41));
    // Nobody has left a log yet, so the broadcast counts as not taken.
    EXPECT_TRUE(negozio.GiaScaricato(QStringLiteral("00012501.ZIP")).isEmpty());
    negozio.Ricevi(QStringLiteral("00012501.ZIP"), quando);
    negozio.Ricevi(QStringLiteral("05012301.ZIP"), quando);
    EXPECT_EQ(Files(m_downNegozio.path()), (QStringList{"00012501.ZIP", "05012301.ZIP"}));
    EXPECT_FALSE(QFile::exists(SulServer(QStringLiteral("05012301.ZIP"))));
    EXPECT_TRUE(QFile::exists(SulServer(QStringLiteral("00012501.ZIP"))));
    // Shop, then day, month, year and time. This line is what GiaScaricato and StatoInviato read
    // further down.
    EXPECT_EQ(Leggi(SulServer(QStringLiteral("00012501.LOG"))), "Pv: 05  05/03/2024  09:41\n");

    // Listed again because the log has appeared since the last listing.
    negozio.Elenca();
    EXPECT_EQ(negozio.GiaScaricato(QStringLiteral("00012501.ZIP")), QStringLiteral("05/03/2024  09:41"));
    sede.Elenca();
    EXPECT_EQ(sede.StatoInviato(QStringLiteral("00012501.ZIP")), QStringList{"Pv: 05  05/03/2024  09:41"});
    sede.Ricevi(QStringLiteral("01012405.ZIP"), quando);
    // An archive addressed to 01 alone is finished with once taken, just like the shop's own one.
    EXPECT_FALSE(QFile::exists(SulServer(QStringLiteral("01012405.ZIP"))));

    sede.EliminaInviato(QStringLiteral("00012501.ZIP"));
    // The folder is empty only if the log went together with the broadcast.
    EXPECT_TRUE(Files(QDir(m_server.radice).filePath(m_cartella)).isEmpty());

    // Receiving leaves the archives packed; unpacking them is a separate step.
    const exchange::EsitoArchivi esito = exchange::EstraiArchivi(m_downNegozio.path() + QLatin1Char('/'));
    EXPECT_TRUE(esito.messaggi.isEmpty());
    EXPECT_EQ(Files(m_downNegozio.path()), (QStringList{"Art10012.db", "TxArt0125.db"}));
}

TEST_F(ModemServer, ANonArchiveOrAMissingFileLeavesNothingToUnpack)
{
    exchange::Modem negozio = Installazione(QStringLiteral("05"), m_upNegozio, m_downNegozio);
    Scrivi(SulServer(QStringLiteral("05000101.ZIP")), "non un archivio");
    negozio.Logon();
    negozio.Elenca();
    // The transfer itself works, but the content is not an archive and is refused. The next name
    // does not exist on the server, and both cases end in the same exception type.
    EXPECT_THROW(negozio.Ricevi(QStringLiteral("05000101.ZIP"), QDateTime::currentDateTime()), io::FtpError);
    EXPECT_THROW(negozio.Ricevi(QStringLiteral("05000201.ZIP"), QDateTime::currentDateTime()), io::FtpError);
    // Nothing partial may stay here, since EstraiArchivi works on whatever archives it finds in
    // this folder.
    EXPECT_TRUE(Files(m_downNegozio.path()).isEmpty());
    EXPECT_TRUE(QFile::exists(SulServer(QStringLiteral("05000101.ZIP")))) << "kept for another try";
}

TEST_F(ModemServer, LogonFailuresAndAFolderRemovedBeforeSending)
{
    exchange::Modem errata = Installazione(QStringLiteral("05"), m_upNegozio, m_downNegozio, "sbagliata");
    try {
        errata.Logon();
        // Reached only if the logon succeeds; without it a missing exception would pass unnoticed.
        ADD_FAILURE() << "logged on";
    } catch (const io::FtpError &errore) {
        // The code is checked as well, because the type alone is shared with other failures.
        EXPECT_EQ(errore.codice, 67);
    }

    exchange::Modem negozio = Installazione(QStringLiteral("05"), m_upNegozio, m_downNegozio);
    ASSERT_EQ(negozio.Logon(), m_cartella);
    ArchivioIn(m_upNegozio, QStringLiteral("01000105.ZIP"), QStringLiteral("mv1.txt"), "x");
    // The folder vanishes from the server's disk while the shop is already logged on.
    ASSERT_TRUE(QDir(QDir(m_server.radice).filePath(m_cartella)).removeRecursively());
    // A failed transfer is reported by name in the result and not thrown, unlike a failed logon.
    EXPECT_EQ(negozio.Invia(), QStringList{"01000105.ZIP"});
    EXPECT_EQ(Files(m_upNegozio.path()), QStringList{"01000105.ZIP"}) << "kept after the failed put";
    EXPECT_THROW(negozio.Logon(), io::FtpError) << "the folder is gone";
}

TEST_F(ModemServer, MarketResearchFilesAreDeletedOnlyOnceStored)
{
    const auto nielsen = test::FtpServerDaAmbiente(QStringLiteral("NIELSEN"));
    if (!nielsen) GTEST_SKIP() << "no market-research FTP server";
    QTemporaryDir percorso;
    Scrivi(percorso.filePath(QStringLiteral("20240305.005")), "1V1");
    exchange::ImpostazioniModem i;
    i.nielsenPath = percorso.path() + QLatin1Char('/');
    i.nielsenHost = nielsen->host;
    i.nielsenUtente = nielsen->utente;
    i.nielsenPassword = QStringLiteral("sbagliata");
    // The connection is left empty: InviaNielsen takes host, user and password from its own
    // settings.
    exchange::Modem errato(i, {});
    EXPECT_THROW(errato.InviaNielsen(), io::FtpError);
    // The refused logon must leave the file in place for the next attempt.
    EXPECT_EQ(Files(percorso.path()), QStringList{"20240305.005"});

    i.nielsenPassword = nielsen->password;
    // A new Modem is built from the corrected password, and stato is set before sending so that it
    // hears the progress.
    exchange::Modem modem(i, {});
    QStringList stati;
    modem.stato = [&](const QString &s) { stati << s; };
    EXPECT_TRUE(modem.InviaNielsen().isEmpty());
    EXPECT_TRUE(Files(percorso.path()).isEmpty());
    EXPECT_EQ(Leggi(QDir(nielsen->radice).filePath(QStringLiteral("20240305.005"))), "1V1");
    EXPECT_EQ(stati.last(), QStringLiteral("Pronto."));
    // The file was stored in the server's root and not in a folder made for this test, so it has
    // to be removed by hand.
    QFile::remove(QDir(nielsen->radice).filePath(QStringLiteral("20240305.005")));
}

} // namespace
