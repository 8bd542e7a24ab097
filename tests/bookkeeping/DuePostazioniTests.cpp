// Two workstations on the Firebird server take the same due date: the one that comes second, at
// the same moment or seconds later with its list not read again, is refused naming the due date,
// writes nothing and takes no counter value.

#include "RibaFixture.h"

#include "app/Contesa.h"
#include "bookkeeping/Accolli.h"
#include "bookkeeping/Esercizio.h"
#include "bookkeeping/Incassi.h"
#include "bookkeeping/Presentazioni.h"
#include "bookkeeping/Riba.h"
#include "bookkeeping/Scadenze.h"
#include "platform/db/Claim.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "support/Workstations.h"

#include <QHash>
#include <QProcess>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <string>

using namespace bookkeeping;

namespace test {
namespace {

const QDate kOggi(2026, 5, 4);

// The posting a clerk's window holds once its list was read: what its button runs.
using Registrazione = std::function<void()>;
// Reads what the clerk sees for the item the arguments name and gives the posting.
using Lettura = std::function<Registrazione(TDati &, const QStringList &)>;

db::Dataset &Trova(db::Dataset &lista, int seriescad)
{
    for (lista.First(); !lista.Eof(); lista.Next())
        if (lista.FieldByName(QStringLiteral("SERIESCAD")).AsInteger() == seriescad) return lista;
    throw db::Error(QStringLiteral("scadenza %1 non in elenco").arg(seriescad));
}

// "Gestione Sospesi di Cassa": the customer's list, then "Registrazione Incassi" of the amount given
// (the whole open amount when 0), all in cash. Arguments: seriescad, amount.
Registrazione Incasso(TDati &dati, const QStringList &a)
{
    db::Query lista(dati.Database2);
    ApriSospesi(lista, 10);
    db::Dataset &riga = Trova(lista, a.at(0).toInt());
    TDati::OpenShared(dati.Divise);
    bookkeeping::Incasso i;
    i.cliente = 10;
    i.divisa = QStringLiteral("EUR");
    i.divisaDocumento = riga.FieldByName(QStringLiteral("DIVISA")).AsString();
    i.seriescad = a.at(0).toInt();
    i.riferimento = RiferimentoDocumento(riga.FieldByName(QStringLiteral("TIPODOC")).AsString(),
                                         riga.FieldByName(QStringLiteral("NUMDOC")).AsString(),
                                         riga.FieldByName(QStringLiteral("DATADOC")).AsDate());
    i.data = kOggi;
    i.importoSospeso = Money::FromDouble(
        dati.Cambia(i.divisaDocumento, i.divisa, riga.FieldByName(QStringLiteral("RATA")).AsFloat()));
    i.distinta = riga.FieldByName(QStringLiteral("DISTINTA")).AsInteger();
    i.banca = riga.FieldByName(QStringLiteral("BANCA")).AsInteger();
    i.totale = a.at(1).toDouble() > 0 ? Money::FromDouble(a.at(1).toDouble()) : i.importoSospeso;
    i.mezzi.contanti = i.totale;
    return [&dati, i] { RegistraIncasso(dati, i); };
}

// "Gestione Presentazioni": the receipts waiting as the list shows them, those given selected.
QList<Appunto> Scelti(TDati &dati, const QString &chiavi)
{
    db::Query lista(dati.Database2);
    ApriAppunti(lista, 1, QStringLiteral("Riba"));
    QList<Appunto> scelti;
    for (const QString &chiave : chiavi.split(QLatin1Char(',')))
        scelti << AppuntoInLista(lista, Trova(lista, chiave.toInt()).RecNo() - 1, QStringLiteral("Riba"));
    return scelti;
}

// The receipts given (seriescad, comma-separated) selected into a batch. Arguments: seriescad,
// batch number, bank account.
Registrazione Presentazione(TDati &dati, const QStringList &a)
{
    const QList<Appunto> scelti = Scelti(dati, a.at(0));
    const Distinta distinta{a.at(1).toInt(), a.at(2).toInt(), kOggi};
    return [&dati, distinta, scelti] { RegistraDistinta(*dati.Database2, distinta, scelti); };
}

// "Cancella Estremi Distinta" on a batch of the list of batches. Arguments: batch number, bank
// account.
Registrazione Cancellazione(TDati &dati, const QStringList &a)
{
    db::Query lista(dati.Database2);
    ApriDistinte(lista, a.at(1).toInt());
    for (lista.First(); !lista.Eof(); lista.Next())
        if (lista.FieldByName(QStringLiteral("DISTINTA")).AsInteger() == a.at(0).toInt()) break;
    if (lista.Eof()) throw db::Error(QStringLiteral("distinta %1 non in elenco").arg(a.at(0)));
    const Distinta distinta = DistintaInLista(lista);
    return [&dati, distinta] { CancellaDistinta(*dati.Database2, distinta); };
}

// "Escludi dalla Lista" on a receipt of that list. Argument: seriescad.
Registrazione Esclusione(TDati &dati, const QStringList &a)
{
    const Appunto appunto = Scelti(dati, a.at(0)).first();
    return [&dati, appunto] { EscludiAppunto(*dati.Database2, appunto); };
}

// "Gestione Finanziamenti": the agent's documents of February, one selected. Argument: seriescad.
Registrazione Finanziamento(TDati &dati, const QStringList &a)
{
    db::Query lista(dati.Database2);
    ApriDocumentiAgente(lista, 30, QDate(2026, 2, 1), QDate(2026, 2, 28));
    db::Dataset &riga = Trova(lista, a.at(0).toInt());
    auto f = [&](const char *name) -> db::Field & { return riga.FieldByName(QLatin1String(name)); };
    RichiestaFinanziamento r;
    r.agente = 30;
    r.intestazione = 11;
    r.tipoScadenza = QStringLiteral("Rid");
    r.dal = QStringLiteral("01/02/2026");
    r.al = QStringLiteral("28/02/2026");
    r.documenti = {DocumentoFinanziato{
        f("CODICE").AsInteger(), f("TIPODOC").AsString(), f("NUMDOC").AsString(), f("DATADOC").AsDate(),
        Money::FromDouble(f("TOTALE").AsFloat()), f("SERIESCAD").AsInteger(), f("PROTOCOLLO").AsInteger(),
        f("SERIEPRIMA").AsInteger(), f("RATA").AsFloat()}};
    r.parametri.selezione = r.documenti.first().totale;
    r.parametri.coefficente = 1.1;
    r.parametri.pagamenti = 3;
    r.parametri.data = QDate(2026, 2, 28);
    return [&dati, r] { RegistraFinanziamento(dati, r); };
}

// A payment in the journal as "Ricerca Scadenze" hands it over: the customer's line of the amount
// given (the whole open amount when 0) with its settlement row, and the cash line. Arguments:
// seriescad, amount.
Registrazione Pagamento(TDati &dati, const QStringList &a)
{
    const int seriescad = a.at(0).toInt();
    QSqlQuery scadenza = dati.Database2->Run(
        QStringLiteral("SELECT RATA, SCADENZA FROM SCADENZE WHERE SERIESCAD = ?"), {seriescad});
    if (!scadenza.next()) throw db::Error(QStringLiteral("scadenza %1 non in elenco").arg(seriescad));
    const double rata = scadenza.value(0).toDouble();
    const QDate data = scadenza.value(1).toDate();
    scadenza.finish();
    const double importo = a.at(1).toDouble() > 0 ? a.at(1).toDouble() : rata;
    auto p = std::make_shared<bookkeeping::Primanota>(dati);
    p->Crea();
    p->Table1->FieldByName(QStringLiteral("TipoReg")).SetAsString(QStringLiteral("Pagamento"));
    p->Table1->Post();
    Riga(*p, QStringLiteral("A"), importo, 1, 10, QStringLiteral("Saldo Fattura Nr. 7 del 01/03/2026"));
    p->Table5->Append();
    p->Table5->FieldByName(QStringLiteral("Rifscad")).SetAsInteger(seriescad);
    p->Table5->FieldByName(QStringLiteral("Rata")).SetAsFloat(rata);
    p->Table5->FieldByName(QStringLiteral("Scadenza")).SetValue(data);
    p->Table5->Post();
    Riga(*p, QStringLiteral("D"), importo, 6, 601);
    return [p] { p->Registra(); };
}

// "Evidenze Incassi Vettore": carrier 20's list of 2026, one due date selected and collected
// through the journal it prefills. Argument: seriescad.
Registrazione IncassoVettore(TDati &dati, const QStringList &a)
{
    db::Query lista(dati.Database2);
    ElencoVettori elenco(dati, lista);
    elenco.divisa = QStringLiteral("EUR");
    CriteriVettori criteri;
    criteri.vettore = 20;
    criteri.inizio = QDate(2026, 1, 1);
    criteri.fine = QDate(2026, 12, 31);
    elenco.Cerca(criteri);
    Trova(lista, a.at(0).toInt());
    OpzioniPagamento opzioni;
    opzioni.origine = Origine::Vettori;
    opzioni.divisa = QStringLiteral("EUR");
    opzioni.vettore = QStringLiteral("Rossi Trasporti");
    const PianoPagamento piano = PreparaPagamento(dati, {elenco.Riga(lista.RecNo() - 1)}, opzioni);
    auto p = std::make_shared<bookkeeping::Primanota>(dati);
    p->Crea();
    ApplicaPagamento(dati, *p, piano);
    return [p] { p->Registra(); };
}

// "Gestione Appunti": every open due date of customer 10 into one bill.
Registrazione Appunti(TDati &dati, const QStringList &)
{
    auto riba = std::make_shared<Riba>(dati);
    riba->PreparaSelezione(QStringLiteral("01234567890"));
    riba->Appunti->Append();
    riba->Appunti->FieldByName(QStringLiteral("Scadenza")).SetValue(QDate(2026, 9, 30));
    riba->Appunti->Post();
    return [riba] {
        const QString rifiuto = riba->Registra(QStringLiteral("Riba"));
        if (!rifiuto.isEmpty()) throw db::Error(rifiuto);
    };
}

// The accounting year-end closing on the date given (yyyy-MM-dd).
Registrazione Chiusura(TDati &dati, const QStringList &a)
{
    const QDate data = QDate::fromString(a.at(0), Qt::ISODate);
    return [&dati, data] { ChiusuraContabile(dati, data, 801, 802); };
}

// The warehouse year-end closing on the date given (yyyy-MM-dd), with the settings as they are now.
Registrazione ChiusuraDiMagazzino(TDati &dati, const QStringList &a)
{
    dati.Puntatori->Refresh();
    const QDate data = QDate::fromString(a.at(0), Qt::ISODate);
    return [&dati, data] { ChiusuraMagazzino(dati, data); };
}

Registrazione Leggi(TDati &dati, const QString &azione, const QStringList &argomenti)
{
    static const QHash<QString, Lettura> azioni = {{QStringLiteral("incasso"), Incasso},
                                                   {QStringLiteral("presentazione"), Presentazione},
                                                   {QStringLiteral("esclusione"), Esclusione},
                                                   {QStringLiteral("cancellazione"), Cancellazione},
                                                   {QStringLiteral("finanziamento"), Finanziamento},
                                                   {QStringLiteral("pagamento"), Pagamento},
                                                   {QStringLiteral("vettore"), IncassoVettore},
                                                   {QStringLiteral("appunti"), Appunti},
                                                   {QStringLiteral("chiusura"), Chiusura},
                                                   {QStringLiteral("magazzino"), ChiusuraDiMagazzino}};
    return azioni.value(azione)(dati, argomenti);
}

// "registrata", or why not: "presa|" and the message that names the item taken elsewhere,
// "conflitto|" and the message that invites a retry, "errore|" and anything else.
QString Esito(const Registrazione &registra)
{
    try {
        registra();
        return QStringLiteral("registrata");
    } catch (const db::ItemTaken &presa) {
        return QStringLiteral("presa|") + presa.Message();
    } catch (const PrimanotaError &errore) {
        const QString testo = errore.Messages().join(QStringLiteral(" / "));
        if (errore.Messages().size() == 1 && testo.startsWith(QStringLiteral("La scadenza")))
            return QStringLiteral("presa|") + testo;
        if (testo.contains(QStringLiteral("riprovare"))) return QStringLiteral("conflitto|") + testo;
        return QStringLiteral("errore|") + testo;
    } catch (const db::Error &errore) {
        return (app::Conteso(errore) ? QStringLiteral("conflitto|") : QStringLiteral("errore|")) +
               errore.Message();
    } catch (const std::exception &errore) {
        return QStringLiteral("errore|") + QString::fromUtf8(errore.what());
    }
}

// The other workstation: this test program again, reading its list and posting when told.
//   "leggi <azione> <argomenti...>" -> "letto"; "registra" -> the outcome (Esito); "fine".
TEST(DuePostazioniWorker, Lavora)
{
    const QString file = qEnvironmentVariable("V2K_DUE_POSTAZIONI_FILE");
    if (file.isEmpty()) GTEST_SKIP() << "runs only as the other workstation of DuePostazioniTest";
    TempDataFolder folder;
    TDati dati;
    Dati = &dati;
    ApriPostazioneSuServer(dati, file);
    dati.OpenPreferiti();
    Registrazione registra;
    for (std::string riga; std::getline(std::cin, riga);) {
        const QStringList parole = QString::fromStdString(riga).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parole.isEmpty() || parole.first() == QLatin1String("fine")) break;
        QString risposta;
        if (parole.first() == QLatin1String("leggi")) {
            registra = Leggi(dati, parole.at(1), parole.mid(2));
            risposta = QStringLiteral("letto");
        } else {
            risposta = Esito(registra);
        }
        std::cout << "V2K> " << risposta.toStdString() << std::endl;
    }
    registra = {};
    Dati = nullptr;
}

class AltraPostazione {
public:
    explicit AltraPostazione(const QString &file)
        : m_processo(AvviaPostazione(QStringLiteral("DuePostazioniWorker.Lavora"),
                                     {{QStringLiteral("V2K_DUE_POSTAZIONI_FILE"), file}},
                                     QProcess::ForwardedErrorChannel))
    {
    }
    ~AltraPostazione()
    {
        Invia(QStringLiteral("fine"));
        EXPECT_TRUE(m_processo->waitForFinished(120000));
        EXPECT_EQ(m_processo->exitCode(), 0);
    }
    // Written through at once: a QProcess sends its input only while it is waited on.
    void Invia(const QString &riga)
    {
        m_processo->write((riga + QLatin1Char('\n')).toUtf8());
        m_processo->waitForBytesWritten(10000);
    }
    QString Risposta()
    {
        for (;;) {
            while (!m_processo->canReadLine())
                if (!m_processo->waitForReadyRead(120000)) return QStringLiteral("nessuna risposta");
            const QString riga = QString::fromUtf8(m_processo->readLine()).trimmed();
            if (riga.startsWith(QLatin1String("V2K> "))) return riga.mid(5);
        }
    }
    QString Comando(const QString &riga)
    {
        Invia(riga);
        return Risposta();
    }

private:
    std::unique_ptr<QProcess> m_processo;
};

// Customer 10's documents on the server: the fixture's invoices, and the other workstation.
class DuePostazioniTest : public RibaTest {
protected:
    void SetUp() override
    {
        if (!HasTestServer()) GTEST_SKIP() << "no test server (V2K_FB_SERVER)";
        m_nomeSulServer = QStringLiteral("postazioni.fdb");
        RibaTest::SetUp();
        m_altra = std::make_unique<AltraPostazione>(m_fileSulServer);
    }
    void TearDown() override
    {
        m_altra.reset();
        RibaTest::TearDown();
    }

    // An invoice of customer 10 from the agent 30 with its due dates, on the till customers'
    // list, the agent's financing list and, with a kind, the receipts waiting for presentation.
    void Documento(int protocollo, const QList<double> &rate, int seriescad, const QString &tipo = QString())
    {
        Fattura(protocollo, protocollo * 10, rate, seriescad, tipo, tipo.isEmpty() ? -1 : 0);
        Exec(QStringLiteral("UPDATE FATTURE SET SOGGETTO = 'Clienti', CODICE = 10, AGENTE = 30, NUMDOC = ?, "
                            "DATADOC = '2026-02-10' WHERE PROTOCOLLO = ?"),
             {protocollo, protocollo});
    }

    // Both workstations read the item, then post it at the same moment. A refusal that invites a
    // retry is retried, as the clerk would, unless `ritenta` is false: then the refused one must
    // name the item at once. Returns this workstation's outcome and the other's.
    QStringList AlloStessoMomento(const QString &azione, const QStringList &mie, const QStringList &sue,
                                  bool ritenta = true, const QString &altraAzione = QString())
    {
        const Registrazione mia = Leggi(*m_dati, azione, mie);
        EXPECT_EQ(m_altra->Comando(
                      QStringLiteral("leggi %1 %2")
                          .arg(altraAzione.isEmpty() ? azione : altraAzione, sue.join(QLatin1Char(' ')))),
                  QStringLiteral("letto"));
        m_altra->Invia(QStringLiteral("registra"));
        QString esitoMio = Esito(mia);
        QString esitoSuo = m_altra->Risposta();
        if (!ritenta) return {esitoMio, esitoSuo};
        if (esitoMio.startsWith(QLatin1String("conflitto|"))) esitoMio = Esito(mia);
        if (esitoSuo.startsWith(QLatin1String("conflitto|")))
            esitoSuo = m_altra->Comando(QStringLiteral("registra"));
        return {esitoMio, esitoSuo};
    }

    // Both workstations read the item; this one posts it, and seconds later the other posts what
    // its list still shows. Returns both outcomes.
    QStringList ADistanza(const QString &azione, const QStringList &mie, const QStringList &sue)
    {
        return ADistanza(azione, mie, azione, sue);
    }
    // The same where this workstation's action changes the item (pays part of it, presents it)
    // and the other then does another one on it.
    QStringList ADistanza(const QString &mia, const QStringList &mie, const QString &sua,
                          const QStringList &sue)
    {
        const Registrazione registra = Leggi(*m_dati, mia, mie);
        EXPECT_EQ(m_altra->Comando(QStringLiteral("leggi %1 %2").arg(sua, sue.join(QLatin1Char(' ')))),
                  QStringLiteral("letto"));
        const QString esitoMio = Esito(registra);
        return {esitoMio, m_altra->Comando(QStringLiteral("registra"))};
    }

    // One of the two posted and the other was refused with `messaggio`.
    static void UnaRifiutata(QStringList esiti, const QString &messaggio)
    {
        esiti.sort();
        EXPECT_EQ(esiti, (QStringList{QStringLiteral("presa|") + messaggio, QStringLiteral("registrata")}));
    }

    int Contatore(const char *colonna)
    {
        return Committed(QStringLiteral("SELECT %1 FROM PUNTATORI").arg(QLatin1String(colonna))).toInt();
    }

    std::unique_ptr<AltraPostazione> m_altra;
};

TEST_F(DuePostazioniTest, AnOpenItemIsCollectedOnce)
{
    Documento(7100, {100, 22, 40}, 710);
    const int protocolli = Contatore("PROTOCOLLO");
    const QString messaggio = incassi::GiaIncassata(QStringLiteral("Fattura n.7100 del 10/02/2026"));

    UnaRifiutata(AlloStessoMomento(QStringLiteral("incasso"), {"710", "0"}, {"710", "0"}), messaggio);
    UnaRifiutata(ADistanza(QStringLiteral("incasso"), {"711", "0"}, {"711", "0"}), messaggio);
    // 30 of the 40 collected here; the other workstation still shows 40 and collects them all.
    EXPECT_EQ(ADistanza(QStringLiteral("incasso"), {"712", "30"}, {"712", "0"}),
              (QStringList{QStringLiteral("registrata"), QStringLiteral("presa|") + messaggio}));

    EXPECT_EQ(Count(QStringLiteral("SCADENZE"), QStringLiteral("SERIESCAD IN (710, 711)")), 0);
    EXPECT_DOUBLE_EQ(Rata(712), 10);
    EXPECT_EQ(Count(QStringLiteral("FATTURE"), QStringLiteral("TIPODOC = 'Inc.Sospesi'")), 3);
    EXPECT_DOUBLE_EQ(Committed(QStringLiteral("SELECT SUM(AVERE) FROM PRIMANOTA WHERE COD_MAS = 1 AND "
                                              "COD_SUB = 10"))
                         .toDouble(),
                     152);
    // Three registrations, and no counter value taken by a refused one.
    EXPECT_EQ(Contatore("PROTOCOLLO") - protocolli, 3);
}

TEST_F(DuePostazioniTest, ADueDateGoesIntoOneBatch)
{
    Documento(7200, {100, 50}, 720, QStringLiteral("Riba"));
    const auto messaggio = [](const char *data) {
        return QStringLiteral("La scadenza del %1 di Bianchi Mario è già stata presentata, cambiata o tolta "
                              "dagli appunti "
                              "da un'altra postazione: aggiornare l'elenco.")
            .arg(QLatin1String(data));
    };
    UnaRifiutata(AlloStessoMomento(QStringLiteral("presentazione"), {"720", "5", "701"}, {"720", "6", "702"}),
                 messaggio("01/04/2026"));
    EXPECT_EQ(
        ADistanza(QStringLiteral("presentazione"), {"721", "5", "701"}, {"721", "6", "702"}),
        (QStringList{QStringLiteral("registrata"), QStringLiteral("presa|") + messaggio("01/05/2026")}));
    // The second due date stays in the batch it went into first.
    EXPECT_EQ(Scad(QStringLiteral("DISTINTA"), 721).toInt(), 5);
    EXPECT_EQ(Scad(QStringLiteral("BANCA"), 721).toInt(), 701);
    EXPECT_EQ(Count(QStringLiteral("SCADENZE"), QStringLiteral("DISTINTA > 0")), 2);
}

// A batch and "Escludi dalla Lista" take a receipt only as the clerk's list showed it: presented
// into a batch, paid in part (10,00 lowered to 4,00) or excluded elsewhere since, it is refused
// by name, and nothing of the batch is written.
TEST_F(DuePostazioniTest, ABatchAndAnExclusionTakeTheReceiptAsTheListShowedIt)
{
    Documento(8000, {10, 10, 10, 10}, 800, QStringLiteral("Riba"));
    const auto messaggio = [](const char *data) {
        return QStringLiteral("La scadenza del %1 di Bianchi Mario è già stata presentata, cambiata o tolta "
                              "dagli appunti da un'altra postazione: aggiornare l'elenco.")
            .arg(QLatin1String(data));
    };
    // Batch 5 takes the first here; the other workstation's list still shows it waiting.
    EXPECT_EQ(
        ADistanza(QStringLiteral("presentazione"), {"800", "5", "701"}, QStringLiteral("esclusione"),
                  {"800"}),
        (QStringList{QStringLiteral("registrata"), QStringLiteral("presa|") + messaggio("01/04/2026")}));
    EXPECT_EQ(Scad(QStringLiteral("DISTINTA"), 800).toInt(), 5);
    EXPECT_EQ(Scad(QStringLiteral("TIPOSCADENZA"), 800).toString(), QStringLiteral("Riba"));

    // 6,00 of the second paid here: the other's batch of the second and third is refused whole.
    EXPECT_EQ(
        ADistanza(QStringLiteral("pagamento"), {"801", "6"}, QStringLiteral("presentazione"),
                  {"802,801", "6", "702"}),
        (QStringList{QStringLiteral("registrata"), QStringLiteral("presa|") + messaggio("01/05/2026")}));
    EXPECT_DOUBLE_EQ(Rata(801), 4);
    EXPECT_EQ(Count(QStringLiteral("SCADENZE"), QStringLiteral("DISTINTA = 6")), 0);
    EXPECT_EQ(Scad(QStringLiteral("DISTINTA"), 802).toInt(), 0);
    // Nor is the lowered one excluded as the list showed it.
    EXPECT_EQ(
        ADistanza(QStringLiteral("pagamento"), {"803", "6"}, QStringLiteral("esclusione"), {"803"}),
        (QStringList{QStringLiteral("registrata"), QStringLiteral("presa|") + messaggio("01/07/2026")}));
    EXPECT_EQ(Scad(QStringLiteral("TIPOSCADENZA"), 803).toString(), QStringLiteral("Riba"));

    // Excluded here and presented there at the same moment: one of the two.
    UnaRifiutata(AlloStessoMomento(QStringLiteral("esclusione"), {"802"}, {"802", "7", "701"}, true,
                                   QStringLiteral("presentazione")),
                 messaggio("01/06/2026"));
    EXPECT_EQ(Count(QStringLiteral("SCADENZE"), QStringLiteral("SERIESCAD = 802 AND ((DISTINTA IS NULL AND "
                                                               "TIPOSCADENZA IS NULL) OR DISTINTA = 7)")),
              1);
}

// A due date put into a bank batch here after the other workstation's till list showed it out of
// any batch is not collected there too, and stays in the batch; as the list showed it, it is.
TEST_F(DuePostazioniTest, ADueDatePresentedToTheBankIsNotCollectedAtTheTill)
{
    Documento(8200, {30, 40}, 820, QStringLiteral("Riba"));
    const QString messaggio = incassi::GiaIncassata(QStringLiteral("Fattura n.8200 del 10/02/2026"));
    EXPECT_EQ(ADistanza(QStringLiteral("presentazione"), {"820", "5", "701"}, QStringLiteral("incasso"),
                        {"820", "0"}),
              (QStringList{QStringLiteral("registrata"), QStringLiteral("presa|") + messaggio}));
    EXPECT_DOUBLE_EQ(Rata(820), 30);
    EXPECT_EQ(Scad(QStringLiteral("DISTINTA"), 820).toInt(), 5);
    EXPECT_EQ(Count(QStringLiteral("FATTURE"), QStringLiteral("TIPODOC = 'Inc.Sospesi'")), 0);
    // Read again, showing the batch: the clerk's decision, collected.
    EXPECT_EQ(m_altra->Comando(QStringLiteral("leggi incasso 820 0")), QStringLiteral("letto"));
    EXPECT_EQ(m_altra->Comando(QStringLiteral("registra")), QStringLiteral("registrata"));
    EXPECT_EQ(Count(QStringLiteral("SCADENZE"), QStringLiteral("SERIESCAD = 820")), 0);
}

// "Cancella Estremi Distinta" frees the due dates the list of batches showed: a due date put into
// the batch elsewhere since refuses it, naming the batch, and both stay presented; read again,
// the batch is freed whole.
TEST_F(DuePostazioniTest, ABatchIsCancelledAsTheListShowedIt)
{
    Documento(8100, {9.95, 10}, 810, QStringLiteral("Riba"));
    ASSERT_EQ(Esito(Leggi(*m_dati, QStringLiteral("presentazione"), {"810", "5", "701"})),
              QStringLiteral("registrata"));
    EXPECT_EQ(ADistanza(QStringLiteral("presentazione"), {"811", "5", "701"}, QStringLiteral("cancellazione"),
                        {"5", "701"}),
              (QStringList{QStringLiteral("registrata"),
                           QStringLiteral("presa|La distinta nr. 5 del 04/05/2026 è stata cambiata da "
                                          "un'altra postazione (ora 2 appunti per 19,95, nella lista 1 per "
                                          "9,95): aggiornare la lista.")}));
    EXPECT_EQ(Count(QStringLiteral("SCADENZE"), QStringLiteral("DISTINTA = 5 AND BANCA = 701")), 2);
    EXPECT_EQ(m_altra->Comando(QStringLiteral("leggi cancellazione 5 701")), QStringLiteral("letto"));
    EXPECT_EQ(m_altra->Comando(QStringLiteral("registra")), QStringLiteral("registrata"));
    EXPECT_EQ(Count(QStringLiteral("SCADENZE"), QStringLiteral("DISTINTA = 0 AND BANCA IS NULL")), 2);
}

TEST_F(DuePostazioniTest, AnInvoiceIsFinancedOnce)
{
    Documento(7300, {400}, 730);
    Documento(7400, {200}, 740);
    const int protocolli = Contatore("PROTOCOLLO");
    const auto messaggio = [](int numero) {
        return QStringLiteral(
                   "La scadenza di Fattura n.%1 del 10/02/2026 è già stata finanziata o incassata da "
                   "un'altra postazione: aggiornare l'elenco.")
            .arg(numero);
    };
    UnaRifiutata(AlloStessoMomento(QStringLiteral("finanziamento"), {"730"}, {"730"}), messaggio(7300));
    UnaRifiutata(ADistanza(QStringLiteral("finanziamento"), {"740"}, {"740"}), messaggio(7400));
    EXPECT_EQ(Count(QStringLiteral("FATTURE"), QStringLiteral("TIPODOC = 'Finanziamento'")), 2);
    EXPECT_EQ(Count(QStringLiteral("SCADENZE"), QStringLiteral("NOTE STARTING WITH 'rata n.'")), 6);
    EXPECT_EQ(Contatore("PROTOCOLLO") - protocolli, 2);
}

TEST_F(DuePostazioniTest, ADueDateIsPaidOnceInTheJournal)
{
    Documento(7500, {90, 90, 600}, 750);
    const int protocolli = Contatore("PROTOCOLLO");
    const auto messaggio = [](const char *data) {
        return QStringLiteral("La scadenza del %1 (Saldo Fattura Nr. 7 del 01/03/2026) è già stata saldata o "
                              "cambiata da un'altra postazione: eliminare la riga e riprendere la scadenza "
                              "dalla ricerca scadenze.")
            .arg(QLatin1String(data));
    };
    UnaRifiutata(AlloStessoMomento(QStringLiteral("pagamento"), {"750", "0"}, {"750", "0"}),
                 messaggio("01/04/2026"));
    UnaRifiutata(ADistanza(QStringLiteral("pagamento"), {"751", "0"}, {"751", "0"}), messaggio("01/05/2026"));
    // 200 of the 600 paid here; the other workstation still shows 600 and pays them all.
    EXPECT_EQ(
        ADistanza(QStringLiteral("pagamento"), {"752", "200"}, {"752", "0"}),
        (QStringList{QStringLiteral("registrata"), QStringLiteral("presa|") + messaggio("01/06/2026")}));

    EXPECT_EQ(Count(QStringLiteral("SCADENZE"), QStringLiteral("SERIESCAD IN (750, 751)")), 0);
    EXPECT_DOUBLE_EQ(Rata(752), 400);
    EXPECT_EQ(Count(QStringLiteral("REGISTRO"), QStringLiteral("TIPOREG = 'Pagamento'")), 3);
    EXPECT_DOUBLE_EQ(Committed(QStringLiteral("SELECT SUM(AVERE) FROM PRIMANOTA WHERE COD_MAS = 1 AND "
                                              "COD_SUB = 10"))
                         .toDouble(),
                     380);
    EXPECT_DOUBLE_EQ(
        Committed(QStringLiteral("SELECT SUM(DARE) FROM PRIMANOTA WHERE COD_SUB = 601")).toDouble(), 380);
    // The three payments took the next three protocols; the refused ones took none.
    EXPECT_EQ(Contatore("PROTOCOLLO") - protocolli, 3);
}

// "Evidenze Incassi Vettore" on two workstations: the one that comes second, at the same moment
// or seconds later, reads which due date was collected (never an invitation to retry), and takes
// no protocol.
TEST_F(DuePostazioniTest, ACarrierCollectionIsTakenOnceAndTheRefusedOneTakesNoProtocol)
{
    Documento(7900, {50, 70}, 790);
    Exec(QStringLiteral("UPDATE FATTURE SET VETTORE = 20, TRASPORTOMEZZO = 'Vettore', CONTRASSEGNO = 120 "
                        "WHERE PROTOCOLLO = 7900"));
    const int protocolli = Contatore("PROTOCOLLO");
    const auto messaggio = [](const char *data) {
        return QStringLiteral("La scadenza del %1 (Incasso Fattura Nr. 7900 del 10/02/2026) è già stata "
                              "saldata o cambiata da un'altra postazione: eliminare la riga e riprendere "
                              "la scadenza dalla ricerca scadenze.")
            .arg(QLatin1String(data));
    };
    UnaRifiutata(AlloStessoMomento(QStringLiteral("vettore"), {"790"}, {"790"}, false),
                 messaggio("01/04/2026"));
    EXPECT_EQ(
        ADistanza(QStringLiteral("vettore"), {"791"}, {"791"}),
        (QStringList{QStringLiteral("registrata"), QStringLiteral("presa|") + messaggio("01/05/2026")}));

    EXPECT_EQ(Count(QStringLiteral("SCADENZE"), QStringLiteral("SERIESCAD IN (790, 791)")), 0);
    // The two collections took the next two protocols, one after the other.
    EXPECT_EQ(Count(QStringLiteral("REGISTRO"), QStringLiteral("TIPOREG = 'Pagamento'")), 2);
    EXPECT_EQ(
        Committed(QStringLiteral("SELECT MIN(PROTOCOLLO) FROM REGISTRO WHERE TIPOREG = 'Pagamento'")).toInt(),
        protocolli + 1);
    EXPECT_EQ(
        Committed(QStringLiteral("SELECT MAX(PROTOCOLLO) FROM REGISTRO WHERE TIPOREG = 'Pagamento'")).toInt(),
        protocolli + 2);
    EXPECT_EQ(Contatore("PROTOCOLLO") - protocolli, 2);
}

// Bills in place of a customer's due dates and the accounting and warehouse year-end closings,
// each at the same moment and then seconds apart: one workstation posts, the other is refused.
TEST_F(DuePostazioniTest, BillsAndTheYearEndClosingsAreTakenOnce)
{
    for (const char *sql :
         {"INSERT INTO MASTRI (COD_MAS, DES_MAS, FONTE, TIPO) VALUES (8, 'Risultato', "
          "'Sottoconti', 'Patrimoniale')",
          "INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (801, 8, 'Utile')",
          "INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (802, 8, 'Perdita')",
          "INSERT INTO CODMAG (ID_MAG, CAUSALE, MOLTIPLICATORE) VALUES ('INC', 'Inventario', 1)",
          "INSERT INTO CODMAG (ID_MAG, CAUSALE, MOLTIPLICATORE) VALUES ('INS', 'Inventario', -1)",
          "INSERT INTO MODELLI (CODICE, DESCRIZIONE, TIPO, CAUSALE, PUNTATORE, SERIE, RISERVATO) VALUES "
          "('INV', 'Inventario', 'Carico', 'INC', 'INV', '', 'N')",
          "INSERT INTO PROGRESSIVI (TIPO, SERIEA) VALUES ('INV', 0)",
          "UPDATE PUNTATORI SET CAUSALEINV = 'INC', CAUSALEINV2 = 'INS'"})
        Exec(QString::fromUtf8(sql));
    m_dati->Puntatori->Refresh();
    // One carry-forward document per closing, however many workstations ran it, and one number.
    const auto numeroRiporto = [&] {
        return Committed(QStringLiteral("SELECT SERIEA FROM PROGRESSIVI WHERE TIPO = 'INV'")).toInt();
    };
    int numeri = 0;
    const auto riporti = [&](const char *data) {
        EXPECT_EQ(Count(QStringLiteral("REGISTRO r JOIN PRIMANOTA p ON p.PROTOCOLLO = r.PROTOCOLLO"),
                        QStringLiteral("p.DESCRIZIONE = 'Riporto giacenze' AND r.DATAREG = ?"),
                        {QString::fromLatin1(data)}),
                  1);
        EXPECT_EQ(numeroRiporto(), numeri + 1);
    };
    const QString sostituita = QStringLiteral(
        "La scadenza del 01/04/2026 di Bianchi Mario è già stata sostituita o incassata da un'altra "
        "postazione: aggiornare l'elenco.");
    struct Caso {
        const char *nome;
        std::function<void()> prepara;
        const char *azione;
        QStringList argomenti;
        bool allaPari;
        QString messaggio;
        std::function<void()> verifica;
    } casi[] = {
        {"appunti allo stesso momento",
         [&] { Documento(7600, {470}, 760); },
         "appunti",
         {},
         true,
         sostituita,
         [&] {
             EXPECT_EQ(
                 Count(QStringLiteral("SCADENZE"), QStringLiteral("TIPOSCADENZA = 'Riba' AND RATA = 470")),
                 1);
         }},
        {"appunti a distanza",
         [&] { Documento(7700, {300}, 770); },
         "appunti",
         {},
         false,
         sostituita,
         [&] {
             EXPECT_EQ(Count(QStringLiteral("SCADENZE"), QStringLiteral("TIPOSCADENZA = 'Riba'")), 2);
             EXPECT_EQ(Count(QStringLiteral("SCADENZE"), QStringLiteral("TIPOSCADENZA IS NULL")), 0);
         }},
        {"chiusura allo stesso momento",
         [&] { Exec(QStringLiteral("UPDATE REGISTRO SET DATAREG = '2025-06-01'")); },
         "chiusura",
         {QStringLiteral("2025-12-31")},
         true,
         esercizio::GiaChiusa(QDate(2025, 12, 31)),
         [&] {
             EXPECT_EQ(
                 Count(QStringLiteral("PRIMANOTA"), QStringLiteral("DESCRIZIONE = 'Chiusura di bilancio'")),
                 2);
             EXPECT_EQ(Count(QStringLiteral("REGISTRO"), QStringLiteral("DATAREG = '2026-01-01'")), 1);
         }},
        {"chiusura a distanza",
         [&] {
             Documento(7800, {100}, 780);
             Exec(QStringLiteral("UPDATE REGISTRO SET DATAREG = '2026-06-01' WHERE PROTOCOLLO = 7800"));
         },
         "chiusura",
         {QStringLiteral("2026-12-31")},
         false,
         esercizio::GiaChiusa(QDate(2026, 12, 31)),
         [&] { EXPECT_EQ(Count(QStringLiteral("REGISTRO"), QStringLiteral("DATAREG = '2027-01-01'")), 1); }},
        {"magazzino allo stesso momento",
         [&] { numeri = numeroRiporto(); },
         "magazzino",
         {QStringLiteral("2027-12-31")},
         true,
         esercizio::MagazzinoGiaChiuso(QDate(2027, 12, 31)),
         [&] { riporti("2028-01-01"); }},
        {"magazzino a distanza",
         [&] { numeri = numeroRiporto(); },
         "magazzino",
         {QStringLiteral("2028-12-31")},
         false,
         esercizio::MagazzinoGiaChiuso(QDate(2028, 12, 31)),
         [&] { riporti("2029-01-01"); }},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        c.prepara();
        const QString azione = QString::fromUtf8(c.azione);
        const QStringList esiti = c.allaPari ? AlloStessoMomento(azione, c.argomenti, c.argomenti)
                                             : ADistanza(azione, c.argomenti, c.argomenti);
        if (c.allaPari)
            UnaRifiutata(esiti, c.messaggio);
        else
            EXPECT_EQ(esiti,
                      (QStringList{QStringLiteral("registrata"), QStringLiteral("presa|") + c.messaggio}));
        c.verifica();
    }
}

} // namespace
} // namespace test
