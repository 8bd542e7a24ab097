/*
 * Closes a year in two separate operations, one for the accounts and one for the warehouse. The
 * accounting closing reverses the balances at the date and reopens the patrimonial ones the next
 * day with the profit or loss; the warehouse closing works out the stock, carries it forward in
 * one document and deletes the old registrations. Each runs in a single transaction that first
 * writes its own row of CHIUSURACONTABILE, which acts as both lock and record of the last closed
 * date. Public wrappers repeat an attempt that met another workstation's closing. Document and
 * line numbers come in blocks from a different connection, so their size must be known before
 * writing starts.
 */
#include "bookkeeping/Esercizio.h"

#include "app/Contesa.h"
#include "app/Dati.h"
#include "app/Settings.h"
#include "bookkeeping/RibaComune.h"
#include "documents/Contatori.h"
#include "platform/core/ValueText.h"
#include "platform/db/Avanti.h"
#include "platform/db/Claim.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Posting.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>

#include <algorithm>
#include <cmath>

namespace bookkeeping {

namespace {

// Midnight at the start of the day. Queries compare with a strict "less than", so passing the day
// after a closing date takes in the whole closing day.
QDateTime Giorno(const QDate &date)
{
    return QDateTime(date, QTime(0, 0));
}

QString Segno(bool dare)
{
    return dare ? QStringLiteral("D") : QStringLiteral("A");
}

// Tells the window how a phase is going, with the remaining time since the phase started.
class Fase {
public:
    Fase(const AvanzamentoChiusura &avanzamento, int totale) : m_avanzamento(avanzamento), m_totale(totale)
    {
        m_tempo.start();
        Passo(0);
    }
    void Passo(int fatti)
    {
        if (m_avanzamento.passo)
            m_avanzamento.passo(fatti, m_totale, TempoRimanente(m_tempo.elapsed(), fatti, m_totale));
    }

private:
    // Held by reference: the callbacks must outlive the phase.
    const AvanzamentoChiusura &m_avanzamento;
    int m_totale;
    QElapsedTimer m_tempo;
};

void Stato(const AvanzamentoChiusura &a, const QString &testo)
{
    if (a.stato) a.stato(testo);
}

void NomeFase(const AvanzamentoChiusura &a, const QString &testo)
{
    if (a.fase) a.fase(testo);
}

// A closing needs hundreds or thousands of counter values: they are taken as one block on the
// System connection, the same values single takes in a row would give.
documents::BloccoContatori Contatori(TDati &dati, const documents::BloccoContatori &quanti)
{
    return documents::PrendiContatori(*dati.Database1, quanti);
}

// Protocols of the registrations dated strictly before the limit, in ascending order.
QList<int> Registrazioni(db::Database &main, const QDate &limite)
{
    QList<int> protocolli;
    QSqlQuery q = main.Run(QStringLiteral("select generale,protocollo from registro where datareg<? "
                                          "order by protocollo"),
                           {Giorno(limite)});
    // Column 0 is generale, so the protocol is read from column 1.
    while (db::Avanti(q))
        protocolli << q.value(1).toInt();
    return protocolli;
}

} // namespace

QString esercizio::DomandaScadenze(int scadenze)
{
    return QStringLiteral(
               "Esistono %1 scadenze collegate con movimenti contabili da chiudere. Vuoi continuare "
               "comunque?")
        .arg(scadenze);
}

QString esercizio::GiaChiusa(const QDate &data)
{
    return QStringLiteral("La chiusura contabile al %1 è già stata eseguita da un'altra postazione o in "
                          "precedenza: non restano saldi da chiudere.")
        .arg(ValueText(data));
}

QString esercizio::MagazzinoGiaChiuso(const QDate &data)
{
    return QStringLiteral("La chiusura di magazzino al %1 è già stata eseguita da un'altra postazione o in "
                          "precedenza: non restano movimenti da chiudere.")
        .arg(ValueText(data));
}

QString esercizio::ContabilitaAperta(const QDate &data)
{
    return QStringLiteral("Le registrazioni fino al %1 non sono coperte da una chiusura contabile: eseguire "
                          "prima la chiusura dei movimenti primanota.")
        .arg(ValueText(data));
}

// Projects the average pace so far onto the whole phase. With 10 of 40 steps done in 30000 ms, the
// total is estimated at 120000 ms, 90000 remain and the text is "0:01:30". With nothing done yet
// there is no pace to project and the result is "0:00:00"; a negative remainder is also raised to
// zero.
QString TempoRimanente(qint64 trascorsiMs, int fatti, int totale)
{
    qint64 resta = 0;
    if (fatti > 0) resta = qint64(double(trascorsiMs) / fatti * totale) - trascorsiMs;
    const qint64 secondi = qMax<qint64>(0, resta / 1000);
    return QStringLiteral("%1:%2:%3")
        .arg(secondi / 3600)
        .arg(secondi / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(secondi % 60, 2, 10, QLatin1Char('0'));
}

// Balances are credit less debit, converted to company currency and rounded to cents before
// summing. Accounts that net to zero are left out, so an empty list means nothing remains to
// close, which both ContabilitaChiusa and the closing itself rely on.
QList<SaldoChiusura> SaldiAllaData(db::Database &main, const QDate &fine)
{
    QList<SaldoChiusura> saldi;
    QSqlQuery q = main.Run(
        QStringLiteral(
            "SELECT m.tipo,s.cod_mas,s.cod_sub,sum(cast((s.avere-s.dare)*d.cambio as numeric(15,2))) saldo "
            "FROM saldi(?) s,divise d,mastri m "
            "WHERE d.div=s.divisa and s.cod_mas=m.cod_mas "
            "GROUP BY m.tipo,s.cod_mas,s.cod_sub "
            "HAVING sum(cast((s.avere-s.dare)*d.cambio as numeric(15,2))) <> 0"),
        {fine});
    while (db::Avanti(q))
        saldi << SaldoChiusura{q.value(0).toString(), q.value(1).toInt(), q.value(2).toInt(),
                               Money::FromDouble(q.value(3).toDouble())};
    return saldi;
}

bool ContabilitaChiusa(db::Database &main, const QDate &fine)
{
    return SaldiAllaData(main, fine).isEmpty();
}

// Counts due dates whose registration falls on or before the closing date. The exists test counts
// a due date once, however many registrations match it.
int ScadenzeDaChiudere(db::Database &main, const QDate &fine)
{
    return main
        .SelectValue(
            QStringLiteral("select count(*) as sca from scadenze s where exists(select protocollo from "
                           "registro r where s.protocollo=r.protocollo and r.datareg<?)"),
            {Giorno(fine.addDays(1))})
        .toInt();
}

int MastroDelSottoconto(db::Database &main, int codSub)
{
    return main
        .SelectValue(QStringLiteral("SELECT FIRST 1 COD_MAS FROM SOTTOCONTI WHERE COD_SUB = ?"), {codSub})
        .toInt();
}

Money SaldoSottoconto(db::Database &main, int codSub, const QDate &fine)
{
    // SALDOCONTO counts the registrations dated before its date: the day after includes the
    // closing date whatever time the registrations carry.
    return Money::FromDouble(
        main.SelectValue(QStringLiteral("SELECT SALDO FROM SALDOCONTO(?, ?, ?)"),
                         {MastroDelSottoconto(main, codSub), codSub, Giorno(fine.addDays(1))})
            .toDouble());
}

// Sorts absolute balances into four totals by type and sign; other types are ignored. Economic
// balances of 1000 and -700 give ricavi 1000 and costi 700, while patrimonial ones of -800 and 500
// give attivita 800 and passivita 500. Both sections then differ by 300, as double entry requires
// when all balances sum to zero.
Risultato CalcolaRisultato(const QList<SaldoChiusura> &saldi)
{
    Risultato r;
    for (const SaldoChiusura &s : saldi) {
        const Money a = s.saldo < Money() ? -s.saldo : s.saldo;
        const bool avere = s.saldo > Money();
        if (s.tipo == QLatin1String("Economico"))
            (avere ? r.ricavi : r.costi) += a;
        else if (s.tipo == QLatin1String("Patrimoniale"))
            (avere ? r.passivita : r.attivita) += a;
    }
    return r;
}

namespace {

// One attempt at the closing. Nothing is committed until the end, so an exception at any step
// leaves the books unchanged and the caller can start over. Counter values already taken are not
// returned, since they come from another connection.
EsitoContabile UnaChiusuraContabile(TDati &dati, const QDate &data, int utile, int perdita,
                                    const AvanzamentoChiusura &avanzamento)
{
    db::Database &main = *dati.Database2;
    // A closing started at the same moment on another workstation waits for this one, and then
    // reads the balances this one left.
    app::TransazioneInAttesa transazione(main);
    // A write, not a SELECT ... WITH LOCK: the lock row is taken before anything is read.
    main.ExecSQL(QStringLiteral("UPDATE OR INSERT INTO CHIUSURACONTABILE (ID) VALUES (1) MATCHING (ID)"));
    // Read after the lock row is written, so it shows what a closing that has just finished left
    // behind.
    const QDate chiusaAl =
        main.SelectValue(QStringLiteral("SELECT DATA FROM CHIUSURACONTABILE WHERE ID = 1")).toDate();

    Stato(avanzamento, QStringLiteral("Elaborazione saldi contabili...."));
    const QList<SaldoChiusura> saldi = SaldiAllaData(main, data);
    // Refusal needs both signs: no balances left and a recorded closing that reaches this date. If
    // registrations were added to a closed period later, balances reappear and the closing may run
    // again.
    if (saldi.isEmpty() && chiusaAl.isValid() && chiusaAl >= data)
        throw db::ItemTaken(esercizio::GiaChiusa(data));
    // The recorded date only moves forward; closing an earlier date again does not pull it back.
    if (!chiusaAl.isValid() || chiusaAl < data)
        main.ExecSQL(QStringLiteral("UPDATE CHIUSURACONTABILE SET DATA = ? WHERE ID = 1"), {data});

    Stato(avanzamento, QStringLiteral("Calcolo risultato economico...."));
    Fase calcolo(avanzamento, int(saldi.size()));
    const Risultato risultato = CalcolaRisultato(saldi);
    calcolo.Passo(int(saldi.size()));
    // Checked before any counter is taken, so unbalanced sections use up no numbers.
    if (risultato.Patrimoniale() != risultato.Economico()) throw SezioniNonBilancianti();
    const Money r = risultato.Economico();

    Stato(avanzamento, QStringLiteral("Chiusura contabile esercizio...."));
    EsitoContabile esito;
    esito.risultato = r;
    // Two registrations; a line per balance, a line per patrimonial balance and the result line.
    const auto patrimoniali = std::count_if(saldi.begin(), saldi.end(), [](const SaldoChiusura &s) {
        return s.tipo == QLatin1String("Patrimoniale");
    });
    // The block must match the number of calls to scrivi below, or line keys would run past it.
    // Ten balances, six of them patrimonial, need 10 + 6 + 1 = 17 line keys besides the two
    // protocols.
    const documents::BloccoContatori presi =
        Contatori(dati, {.protocollo = 2, .serieprima = int(saldi.size() + patrimoniali + 1)});
    esito.chiusura = presi.protocollo;
    int serieprima = presi.serieprima;
    const QString divisa = app::Setting(QStringLiteral("Divisa"));
    QSqlQuery registro = main.Prepare(QStringLiteral(
        "INSERT INTO REGISTRO (PROTOCOLLO, DATAREG, DATARIF, DIVISA, TIPOREG) VALUES (?,?,?,?,?)"));
    QSqlQuery linea = main.Prepare(
        QStringLiteral("INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, DESCRIZIONE, SEGNO, "
                       "IMPORTO, DARE, AVERE) VALUES (?,?,?,?,?,?,?,?,?)"));
    // Expects an amount that is not negative: the side is given by the dare flag, which sets the
    // sign letter and decides whether DARE or AVERE receives the value. Each call uses up one line
    // key.
    auto scrivi = [&](int protocollo, int codMas, int codSub, const QString &descrizione, bool dare,
                      Money importo) {
        const double valore = importo.ToDouble();
        riba::Esegui(linea, {serieprima++, protocollo, codMas, codSub, descrizione, Segno(dare), valore,
                             dare ? valore : 0.0, dare ? 0.0 : valore});
    };
    riba::Esegui(registro, {esito.chiusura, Giorno(data), Giorno(data), divisa, QStringLiteral("Documento")});
    Fase chiusura(avanzamento, int(saldi.size()));
    int fatti = 0;
    // Each balance is cancelled by a line on the opposite side: a credit balance of 300 is written
    // as a debit of 300.
    for (const SaldoChiusura &s : saldi) {
        scrivi(esito.chiusura, s.codMas, s.codSub, esercizio::ChiusuraBilancio, s.saldo > Money(),
               s.saldo < Money() ? -s.saldo : s.saldo);
        chiusura.Passo(++fatti);
    }

    Stato(avanzamento, QStringLiteral("Apertura contabile esercizio...."));
    esito.apertura = presi.protocollo + 1;
    // The opening is dated the day after, which keeps it outside the closed period and lets the
    // closing lines bring the balances at the closing date to zero.
    const QDate domani = data.addDays(1);
    riba::Esegui(registro,
                 {esito.apertura, Giorno(domani), Giorno(domani), divisa, QStringLiteral("Documento")});
    // Here the balance goes back on its own side, the reverse of the closing line: a credit
    // balance of 500 is a credit again. Economic accounts are skipped and start the new year from
    // zero.
    for (const SaldoChiusura &s : saldi)
        if (s.tipo == QLatin1String("Patrimoniale"))
            scrivi(esito.apertura, s.codMas, s.codSub, esercizio::AperturaBilancio, !(s.saldo > Money()),
                   s.saldo < Money() ? -s.saldo : s.saldo);
    // A result of 0 still writes its line, on the loss account.
    const bool profitto = r > Money();
    const int conto = profitto ? utile : perdita;
    // This line balances the opening registration. With 800 reopened in debit and 500 in credit, a
    // profit of 300 is written in credit on the utile account; a loss of 200 would be a debit of
    // 200 on perdita, hence the changed sign.
    scrivi(esito.apertura, MastroDelSottoconto(main, conto), conto, esercizio::AperturaBilancio, !profitto,
           profitto ? r : -r);
    registro.finish();
    linea.finish();
    transazione.Commit();
    Stato(avanzamento, QStringLiteral("Terminato."));
    return esito;
}

} // namespace

EsitoContabile ChiusuraContabile(TDati &dati, const QDate &data, int utile, int perdita,
                                 const AvanzamentoChiusura &avanzamento)
{
    // Created outside the loop so that one object follows all the attempts and decides when to
    // stop. Each new attempt reads the balances afresh.
    app::Contesa contesa(QStringLiteral("la chiusura contabile"));
    for (;;) {
        try {
            return UnaChiusuraContabile(dati, data, utile, perdita, avanzamento);
        } catch (const db::Error &error) {
            if (!contesa.Ancora(error)) throw;
        }
    }
}

namespace {

QSqlQuery PreparaAcquisti(db::Database &main)
{
    return main.Prepare(QStringLiteral("EXECUTE PROCEDURE ACQUISTI(?, ?, ?)"));
}

// The costs from ACQUISTI prepared once for a whole run of articles.
CostiAcquisto PrezziAcquisto(QSqlQuery &acquisti, int articolo, double quantita, const QDate &fine)
{
    // The unit cost is the LIFO value divided by its quantity, without sign: 50 over 4 gives
    // 12.50. If the quantity is zero or the procedure returns no row, the cost keeps its initial
    // value.
    CostiAcquisto costi;
    riba::Esegui(acquisti, {articolo, quantita, fine});
    if (db::Avanti(acquisti)) {
        // Outputs in the procedure's order: LIFO, ULT, GIO, FORN, PEZ, QUA.
        const double qua = acquisti.value(5).toDouble();
        if (qua != 0) costi.costo = Money::FromDouble(std::fabs(acquisti.value(0).toDouble() / qua));
        costi.ultimo = Money::FromDouble(std::fabs(acquisti.value(1).toDouble()));
    }
    // Frees the result so that the same prepared statement can run for the next article.
    acquisti.finish();
    return costi;
}

} // namespace

CostiAcquisto PrezziAcquisto(db::Database &main, int articolo, double quantita, const QDate &fine)
{
    QSqlQuery acquisti = PreparaAcquisti(main);
    return PrezziAcquisto(acquisti, articolo, quantita, fine);
}

namespace {

// The warehouse closing's row of CHIUSURACONTABILE, beside the accounting closing's row 1: its
// lock and the date it last closed.
constexpr int kChiusuraMagazzino = 2;

// Another workstation's closing holds the lock row: this one runs again once that one is over,
// and finds what it left. A conflict met later, on a movement, fails the closing as it is.
class ChiusuraInCorso : public db::Error {
public:
    explicit ChiusuraInCorso(const QString &message) : db::Error(message, db::ServerFault::Conflict) {}
};

// One attempt at the warehouse closing, whose steps depend on their order. The stock has to be
// worked out from the old movements before they are deleted, and the carry-forward document is
// dated the day after, so the final deletion does not pick it up. The single commit at the end
// covers the lock row, the new document and the deletions.
EsitoMagazzino UnaChiusuraMagazzino(TDati &dati, const QDate &data, const AvanzamentoChiusura &avanzamento)
{
    db::Database &main = *dati.Database2;
    const QDate limite = data.addDays(1);
    EsitoMagazzino esito;
    db::OwnTransaction transazione(main);
    // A write, not a SELECT ... WITH LOCK: the lock row is taken before anything is read, and a
    // closing started at the same moment on another workstation runs again once this one is over.
    try {
        main.ExecSQL(QStringLiteral("UPDATE OR INSERT INTO CHIUSURACONTABILE (ID) VALUES (?) MATCHING (ID)"),
                     {kChiusuraMagazzino});
    } catch (const db::Error &errore) {
        // The first closing of the company meeting another one inserts the same row.
        if (errore.Fault() != db::ServerFault::Duplicate && !app::Conteso(errore)) throw;
        // Only a clash on the lock row becomes this type, which is the one the outer loop retries.
        throw ChiusuraInCorso(errore.Message());
    }
    const QDate chiusoAl = main.SelectValue(QStringLiteral("SELECT DATA FROM CHIUSURACONTABILE WHERE ID = ?"),
                                            {kChiusuraMagazzino})
                               .toDate();
    // A recorded closing that reaches this date is refused only when no registrations remain up to
    // it; ones entered later in the closed period can still be closed.
    if (chiusoAl.isValid() && chiusoAl >= data && Registrazioni(main, limite).isEmpty())
        throw db::ItemTaken(esercizio::MagazzinoGiaChiuso(data));
    if (!chiusoAl.isValid() || chiusoAl < data)
        main.ExecSQL(QStringLiteral("UPDATE CHIUSURACONTABILE SET DATA = ? WHERE ID = ?"),
                     {data, kChiusuraMagazzino});
    // The movements of the closed year are replaced by the carried-forward stock, which leaves
    // the stock as it is: this transaction alone writes and deletes them without the triggers.
    Stato(avanzamento, QStringLiteral("Disattivazione trigger......."));
    // The variable lives in the USER_TRANSACTION context, which Firebird discards when the
    // transaction ends. Nothing has to switch the triggers back on, and a failed closing cannot
    // leave them off.
    main.SelectValue(
        QStringLiteral("SELECT RDB$SET_CONTEXT('USER_TRANSACTION', 'V2K_NO_STOCK_TRIGGERS', '1') "
                       "FROM RDB$DATABASE"));
    // STORICO is rebuilt in phase 1, and rows left from an earlier run would be carried forward as
    // stock.
    main.ExecSQL(QStringLiteral("DELETE FROM STORICO"));

    // Phase 1: the stock at the closing date.
    Stato(avanzamento, QStringLiteral("Calcolo giacenze articoli a chiusura esercizio..."));
    NomeFase(avanzamento, QStringLiteral("Tempo rimanente fase 1/3"));
    const QList<int> registrazioni = Registrazioni(main, limite);
    {
        Fase fase(avanzamento, int(registrazioni.size()));
        QSqlQuery linee =
            main.Prepare(QStringLiteral("select serieprima,importo from primanota where protocollo=?"));
        QSqlQuery magmov = main.Prepare(QStringLiteral("EXECUTE PROCEDURE MAGMOV(?)"));
        int fatti = 0;
        for (int protocollo : registrazioni) {
            linee.bindValue(0, protocollo);
            if (!linee.exec()) throw db::ServerError(linee.lastError());
            // The line keys of a registration are read to the end before MAGMOV runs on them, so
            // the procedure does not execute in the middle of the fetch.
            QList<int> serieprime;
            while (db::Avanti(linee))
                serieprime << linee.value(0).toInt();
            for (int serieprima : serieprime)
                riba::Esegui(magmov, {serieprima});
            fase.Passo(++fatti);
        }
        linee.finish();
        magmov.finish();
    }

    // The carry-forward document.
    Stato(avanzamento, QStringLiteral("Memorizzazione giacenze articoli a chiusura esercizio..."));
    const QString causaleInv = app::Setting(QStringLiteral("CausaleInv"));
    const QString causaleInv2 = app::Setting(QStringLiteral("CausaleInv2"));
    const QString divisa = app::Setting(QStringLiteral("Divisa"));
    // The carry-forward uses the first unreserved model, by code, that has the inventory causale;
    // without one the closing stops here and nothing is committed.
    QSqlQuery modello = main.Run(QStringLiteral("SELECT FIRST 1 CODICE, PUNTATORE, SERIE, TIPO FROM MODELLI "
                                                "WHERE CAUSALE = ? AND RISERVATO = 'N' ORDER BY CODICE"),
                                 {causaleInv});
    if (!db::Avanti(modello))
        throw db::Error(QStringLiteral("Nessun modello di documento ha la causale inventario carico."));
    const QString codice = modello.value(0).toString();
    const QString puntatore = modello.value(1).toString();
    // A blank series counts as "A", which makes the counter column "SerieA" in the call to
    // Progressivo.
    const QString serie = modello.value(2).toString().trimmed().isEmpty()
                              ? QStringLiteral("A")
                              : modello.value(2).toString().trimmed();
    const QString tipo = modello.value(3).toString();
    modello.finish();
    // The counter's row is checked first, so a missing one gives its own message before a number
    // is requested.
    if (main.SelectValue(QStringLiteral("SELECT COUNT(*) FROM PROGRESSIVI WHERE TIPO = ?"), {puntatore})
            .toInt() == 0)
        throw db::Error(esercizio::ProgressivoMancante);
    esito.numero = dati.Progressivo(puntatore, QStringLiteral("Serie") + serie, QStringLiteral("W"));

    // Phase 1 left the whole stock in STORICO: every stock line's key is known from it, and is
    // taken in the same block as the registration's.
    struct Giacenza {
        int articolo, deposito;
        double giacenza;
    };
    QList<Giacenza> storico;
    {
        QSqlQuery q = main.Run(QStringLiteral(
            "SELECT CODICEARTICOLO, DEPOSITO, GIACENZA FROM STORICO ORDER BY CODICEARTICOLO, DEPOSITO"));
        while (db::Avanti(q))
            storico << Giacenza{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toDouble()};
    }
    // Counts with the same non-zero test that phase 2 applies before writing, so the block holds
    // exactly one key per stock line. Stocks of 5, 0 and -2 need two keys: negative stock is
    // carried forward too.
    const auto righe =
        std::count_if(storico.begin(), storico.end(), [](const Giacenza &g) { return g.giacenza != 0; });
    const documents::BloccoContatori presi =
        Contatori(dati, {.protocollo = 1, .serieprima = 1, .seriemag = int(righe)});
    esito.protocollo = presi.protocollo;
    const int serieprima = presi.serieprima;
    int seriemag = presi.seriemag;
    const QVariant fornitori = main.SelectValue(
        QStringLiteral("SELECT FIRST 1 COD_MAS FROM MASTRI WHERE FONTE = 'Fornitori' ORDER BY DES_MAS"));
    // The registration, its invoice header and its ledger line are tied together by the protocol
    // and serieprima; the stock lines of phase 2 then hang from that same serieprima.
    main.ExecSQL(QStringLiteral("INSERT INTO REGISTRO (PROTOCOLLO, DATAREG, DATARIF, DIVISA, TIPOREG) "
                                "VALUES (?,?,?,?,?)"),
                 {esito.protocollo, Giorno(limite), Giorno(limite), divisa, QStringLiteral("Documento")});
    main.ExecSQL(
        QStringLiteral(
            "INSERT INTO FATTURE (PROTOCOLLO, SERIEPRIMA, DOCUMENTO, DATADOC, NUMDOC, SERIE, TIPODOC, "
            "PRESTAZIONE, SOGGETTO, IVASOSPESA, PAGAMENTO, AGENTE, IVASPESA1, IVASPESA2, IVASPESA3, "
            "ALIQUOTAPRESTAZIONE, PROV1, PROV2, PROVEXTRA, SPESA1, SPESA2, SPESA3, SC1, SC2, BASEPROVV, "
            "IMPONIBILE, IMPONIBILEPRESTAZIONE, IMPOSTA, ESENTI, VETTORE, ACCONTO, INOLTRATO, CONTANTI, "
            "BANCOMAT, ASSEGNI, CARTECREDITO, FINANZIAMENTI, UTILIZZOCREDITI, UTILIZZOBUONI, SOSPESO) "
            "VALUES (?,?,?,?,?,?,?,'N','Fornitori','N',0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,'',"
            "0,0,0,0,0,0,0,0)"),
        {esito.protocollo, serieprima, codice, Giorno(limite), esito.numero, serie, tipo});
    // The ledger line carries no amount and sub-account 0. Its group is the first one with source
    // Fornitori by description, or 0 if there is none.
    main.ExecSQL(
        QStringLiteral("INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, DESCRIZIONE, "
                       "SEGNO) VALUES (?,?,?,0,?,'A')"),
        {serieprima, esito.protocollo, fornitori.isNull() ? QVariant(0) : fornitori,
         esercizio::RiportoGiacenze});

    // Phase 2: one stock line per article and deposit with stock.
    NomeFase(avanzamento, QStringLiteral("Tempo rimanente fase 2/3"));
    {
        Fase fase(avanzamento, int(storico.size()));
        QSqlQuery riga =
            main.Prepare(QStringLiteral("INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, CODICEARTICOLO, "
                                        "CODICEPRODOTTO, COLLI, COLLIOMAGGIO, "
                                        "UNITARIOIC, UNITARIOIE, SC1, SC2, SC3, SC4, VALOREOMAGGIOIC, "
                                        "VALOREOMAGGIOIE, PROVV, EXTRA, COD_IVA, "
                                        "ID_MAG, COD_REP, MAGAZZINO, CORRISPONDENTE, CALCOLA, DIVISA, "
                                        "CONFEZIONE, CONFEZIONEOMAGGIO, RIGOLIBERO) "
                                        "VALUES (?,?,?,?,1,0,?,?,0,0,0,0,0,0,0,0,?,?,?,?,0,'S',?,?,0,?)"));
        // These are inner joins: an article missing its price list row, department or VAT code
        // gives no row at all. With several price list rows, the lowest cod_alt wins.
        QSqlQuery articolo = main.Prepare(
            QStringLiteral("select first 1 a.cod_art,l.cod_alt,a.cod_rep,a.descriz,i.cod_iva,i.ali_iva "
                           "from articoli a,listfor l,iva i,reparti r "
                           "where a.cod_Art=l.cod_art and a.cod_rep=r.cod_rep and r.cod_iva=i.cod_iva and "
                           "a.cod_Art=? order by l.cod_alt"));
        QSqlQuery acquisti = PreparaAcquisti(main);
        // No article has been read yet. The comparison with the previous code works because
        // STORICO is read in article order, which keeps the deposits of one article together.
        int precedente = -1;
        Money costo;
        QVariant codAlt = 0, codRep = 0, codIva = 0;
        QString descrizione;
        double aliquota = 0;
        int fatti = 0;
        for (const Giacenza &g : storico) {
            if (g.giacenza != 0) {
                if (g.articolo != precedente) {
                    // Costs and article data are read once for the article's run of rows.
                    precedente = g.articolo;
                    costo = PrezziAcquisto(acquisti, g.articolo, 1, data).costo;
                    articolo.bindValue(0, g.articolo);
                    if (!articolo.exec()) throw db::ServerError(articolo.lastError());
                    if (db::Avanti(articolo)) {
                        codAlt = articolo.value(1);
                        codRep = articolo.value(2);
                        descrizione = articolo.value(3).toString().left(40);
                        codIva = articolo.value(4);
                        aliquota = std::lround(articolo.value(5).toDouble());
                    } else {
                        // Without this reset the article would inherit the codes, description and
                        // VAT rate of the one before it.
                        codAlt = codRep = codIva = 0;
                        descrizione.clear();
                        aliquota = 0;
                    }
                    articolo.finish();
                }
                // The price with VAT comes from the net cost: 10.00 at 22 percent is 10.00 * 1.22
                // = 12.20.
                const Money ic = costo * ((aliquota + 100) / 100);
                // The quantity goes into CONFEZIONE with COLLI fixed at 1, and is stored without
                // sign. The causale carries the direction: a stock of -5 is written as 5 with
                // causaleInv2. The values must follow the order of the placeholders, which skip
                // the constant columns.
                riba::Esegui(riga, {seriemag++, serieprima, g.articolo, codAlt, ic.ToDouble(),
                                    costo.ToDouble(), codIva, g.giacenza > 0 ? causaleInv : causaleInv2,
                                    codRep, g.deposito, divisa, std::fabs(g.giacenza), descrizione});
                ++esito.righe;
            }
            // Rows with zero stock advance the progress as well, since the phase total counts all
            // of STORICO.
            fase.Passo(++fatti);
        }
        riga.finish();
        acquisti.finish();
    }

    // Phase 3: the closed year's registrations go; the carry-forward one is dated after it.
    Stato(avanzamento, QStringLiteral("Cancellazione movimenti magazzino..."));
    NomeFase(avanzamento, QStringLiteral("Tempo rimanente fase 3/3"));
    // The carry-forward registration is dated exactly at the limit, and the strict comparison
    // leaves it out of this list.
    const QList<int> chiuse = Registrazioni(main, limite);
    {
        Fase fase(avanzamento, int(chiuse.size()));
        QSqlQuery magazzino = main.Prepare(QStringLiteral("EXECUTE PROCEDURE ELIMINAMAGAZZINO(?)"));
        QSqlQuery registro = main.Prepare(QStringLiteral("EXECUTE PROCEDURE ELIMINAREGISTRO(?)"));
        for (int protocollo : chiuse) {
            riba::Esegui(magazzino, {protocollo});
            riba::Esegui(registro, {protocollo});
            // The same counter drives the progress and reports to the caller how many
            // registrations were deleted.
            fase.Passo(++esito.eliminate);
        }
        magazzino.finish();
        registro.finish();
    }
    transazione.Commit();
    Stato(avanzamento, QStringLiteral("Attivazione trigger......."));
    Stato(avanzamento, QStringLiteral("Procedura terminata."));
    return esito;
}

} // namespace

EsitoMagazzino ChiusuraMagazzino(TDati &dati, const QDate &data, const AvanzamentoChiusura &avanzamento)
{
    app::Contesa contesa(QStringLiteral("la chiusura di magazzino"));
    for (;;) {
        try {
            return UnaChiusuraMagazzino(dati, data, avanzamento);
        } catch (const ChiusuraInCorso &error) {
            // Other errors, including a conflict on a movement, are not caught here and reach the
            // caller at the first attempt.
            if (!contesa.Ancora(error)) throw;
        }
    }
}

} // namespace bookkeeping
