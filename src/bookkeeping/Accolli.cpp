/*
 * Turns a selection of an agent's open customer due dates into one financing repaid in monthly
 * instalments. The caller lists the due dates, checks the selection and computes the amounts, then
 * registers. Registration runs in one transaction: it removes and logs the old due dates, posts
 * the journal entry and the financing document, replaces the commissions and writes the
 * instalments. The calculation is repeated there from the same parameters, so what is posted
 * follows the same rounding as what was computed before.
 */
#include "bookkeeping/Accolli.h"

#include "app/Contesa.h"
#include "app/Dati.h"
#include "app/Settings.h"
#include "bookkeeping/RibaComune.h"
#include "bookkeeping/ScadenzaPresa.h"
#include "platform/core/Italian.h"
#include "platform/db/Avanti.h"
#include "platform/db/Claim.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <QSet>
#include <QSqlQuery>

namespace bookkeeping {

namespace {

QDateTime Giorno(const QDate &date)
{
    return QDateTime(date, QTime(0, 0));
}

// PRIMANOTA.DESCRIZIONE holds 40 characters.
QString Descrizione(const QString &testo)
{
    return testo.left(40);
}

} // namespace

// Due day of instalment n, counted from the starting date and not from the previous instalment, so
// a short month does not shift the later ones: from 31 January, n = 1 gives 28 February (29 in a
// leap year) and n = 2 gives 31 March. With fineMese the day moves to the month's end: 28 February
// with n = 1 gives 31 March.
QDate ScadenzaRata(const QDate &data, int n, bool fineMese)
{
    const QDate scadenza = data.addMonths(n); // keeps the day, clipped to the month's length
    if (!fineMese) return scadenza;
    return QDate(scadenza.year(), scadenza.month(), scadenza.daysInMonth());
}

// Works out the amounts and the first and last due day without writing anything. With a selection
// of 1000, a coefficient of 1.1, 3 payments and a two-decimal currency: financing 1100, interest
// 100, first instalments 366.67 and last one 366.66.
Finanziamento CalcolaFinanziamento(TDati &dati, const ParametriFinanziamento &p)
{
    Finanziamento f;
    TDati::OpenShared(dati.Divise);
    const QString divisa = app::Setting(QStringLiteral("Divisa"));
    // In the currency's decimals before anything is split or posted: the bills print them so,
    // and the instalments add up to what is posted.
    const auto inDivisa = [&](Money importo) {
        return Money::FromDouble(dati.Cambia(divisa, divisa, importo.ToDouble()));
    };
    f.finanziamento = inDivisa(p.selezione * p.coefficente);
    f.interessi = inDivisa(f.finanziamento - p.selezione);
    // An invalid date leaves inizio and fine unset; the amounts do not depend on it.
    if (p.data.isValid()) {
        f.inizio = ScadenzaRata(p.data, 1, p.fineMese);
        f.fine = ScadenzaRata(p.data, p.pagamenti, p.fineMese);
    }
    // Guards the division: without payments the instalments keep their initial values.
    if (p.pagamenti > 0) {
        f.prima = inDivisa(f.finanziamento / p.pagamenti);
        // The last instalment takes the rounding difference: 1100 - 2 * 366.67 = 366.66.
        f.ultima = f.finanziamento - f.prima * double(p.pagamenti - 1);
    }
    return f;
}

// Loads the query with the agent's customer due dates that have no type and leaves it open for the
// caller. TOTALE is the instalment times the exchange rate, signed by the journal line: a RATA of
// 100 at rate 1 on a line with 500 in AVERE counts -100. RATA also comes back unconverted, because
// registration compares it with the stored row.
void ApriDocumentiAgente(db::Query &query, int agente, const QDate &dal, const QDate &al)
{
    query.Close();
    // A journal line without an amount has no sign to give: its due dates count 0.
    query.SetSQL(
        {QStringLiteral("SELECT f.TIPODOC, f.DATADOC, f.NUMDOC, c.NOMINATIVO,"),
         QStringLiteral("  CASE WHEN p.IMPORTO = 0 THEN 0 ELSE s.RATA * d.CAMBIO * ((COALESCE(p.DARE, 0) - "
                        "COALESCE(p.AVERE, 0)) / p.IMPORTO) END AS TOTALE,"),
         QStringLiteral("  f.CODICE, f.DOCUMENTO, s.SERIESCAD, s.PROTOCOLLO, s.SERIEPRIMA, s.RATA"),
         QStringLiteral("FROM FATTURE f JOIN CLIENTI c ON c.COD_CLI = f.CODICE"),
         QStringLiteral("JOIN REGISTRO r ON r.PROTOCOLLO = f.PROTOCOLLO"),
         QStringLiteral("JOIN DIVISE d ON d.DIV = r.DIVISA"),
         QStringLiteral("JOIN SCADENZE s ON s.SERIEPRIMA = f.SERIEPRIMA"),
         QStringLiteral("JOIN PRIMANOTA p ON p.SERIEPRIMA = f.SERIEPRIMA"),
         QStringLiteral("WHERE f.SOGGETTO = 'Clienti' AND f.AGENTE = :Agente"),
         QStringLiteral("  AND f.DATADOC >= :Dal AND f.DATADOC < :Al"),
         QStringLiteral("  AND (s.TIPOSCADENZA IS NULL OR s.TIPOSCADENZA = '')"),
         QStringLiteral("ORDER BY f.DATADOC, f.NUMDOC, s.SCADENZA, s.SERIESCAD")});
    query.ParamByName(QStringLiteral("Agente")).SetAsInteger(agente);
    // After the start day, up to the end day included, whatever time the dates carry.
    query.ParamByName(QStringLiteral("Dal")).SetAsDateTime(Giorno(dal.addDays(1)));
    // Both bounds are midnights one day later: from 1 to 31 March the rows run from 2 March 00:00
    // to just before 1 April 00:00.
    query.ParamByName(QStringLiteral("Al")).SetAsDateTime(Giorno(al.addDays(1)));
    query.Open();
}

// Gives the message of the first check that fails, the subject before the selection, or an empty
// text when the financing may go on.
QString ControllaFinanziamento(int intestazione, int selezionati)
{
    if (intestazione == 0) return QStringLiteral("Indicare il soggetto del finanziamento.");
    if (selezionati == 0) return QStringLiteral("Non è stato selezionato nessun documento.");
    return {};
}

namespace {

QString Riferimento(const DocumentoFinanziato &d)
{
    return d.tipoDoc + QStringLiteral(" n.") + d.numDoc + QStringLiteral(" del ") + FormatDate(d.dataDoc);
}

// One attempt at the whole registration, returning the new protocol number. The commit is the last
// step, so an exception from any earlier one leaves before it. The claims come first: a due date
// already taken stops the attempt before any number is drawn or any posting made.
int RegistraUnFinanziamento(TDati &dati, const RichiestaFinanziamento &r,
                            const AvanzamentoFinanziamento &avanza)
{
    const ParametriFinanziamento &p = r.parametri;
    const Finanziamento f = CalcolaFinanziamento(dati, p);
    db::Database &main = *dati.Database2;
    // Two workstations financing the same document queue on its due date: the second one then
    // finds it financed.
    app::TransazioneInAttesa transazione(main);

    // The financed due dates go first, each only as the list showed it: still there, outside the
    // bank flow, with the same open amount. Each is read as it is deleted, to be logged whole as
    // taken by the financing, so that deleting the financing writes it again.
    QList<QVariantList> tolte;
    for (const DocumentoFinanziato &d : r.documenti) {
        // The order of these ten columns is the order of t[0] to t[9] in the log insert below;
        // change both together.
        QSqlQuery riga =
            main.Run(QStringLiteral(
                         "SELECT Seriescad, serieprima, protocollo, scadenza, Rata, tiposcadenza, Distinta, "
                         "Note, banca, conto FROM SCADENZE WHERE Seriescad = ?"),
                     {d.seriescad});
        QVariantList valori;
        if (db::Avanti(riga))
            for (int i = 0; i < 10; ++i)
                valori << riga.value(i);
        // Ends the read before the same row is deleted on this connection.
        riga.finish();
        // The conditions sit in the DELETE itself, so check and removal are one step. The amount
        // is compared within 0.00005: a stored 100.00004 still matches 100, while 100.01 does not.
        db::Claim(
            main,
            QStringLiteral("DELETE FROM SCADENZE WHERE SERIESCAD = ? AND (TIPOSCADENZA IS NULL OR "
                           "TIPOSCADENZA = '') AND ABS(RATA - ?) < 0.00005"),
            {d.seriescad, d.rata}, 1,
            ScadenzaPresa(QStringLiteral("di ") + Riferimento(d), QStringLiteral("finanziata o incassata")));
        tolte << valori;
    }

    const int protocollo = dati.Puntatore(QStringLiteral("protocollo"), QStringLiteral("W"));
    QSqlQuery registraScadenza = main.Prepare(QStringLiteral(
        "INSERT INTO CREDITIUSATI (Protocollo, Eliminata, Seriescad, serieprima, ScadProtocollo, scadenza, "
        "Rata, Importo, tiposcadenza, Distinta, Note, banca, conto) VALUES (?,'S',?,?,?,?,?,?,?,?,?,?,?)"));
    // t[4], the open amount, fills both Rata and Importo: the due date is taken whole. The new
    // protocollo ties each logged row to this financing.
    for (const QVariantList &t : tolte)
        riba::Esegui(registraScadenza,
                     {protocollo, t[0], t[1], t[2], t[3], t[4], t[4], t[5], t[6], t[7], t[8], t[9]});
    // Key of the customer's debit line, reused by the document, its commission and the
    // instalments; the other journal lines draw keys of their own.
    const int s1 = dati.Puntatore(QStringLiteral("serieprima"), QStringLiteral("W"));
    const int clienti = riba::MastroClienti(main);
    const QString descrizione = QStringLiteral("Documenti dal ") + r.dal + QStringLiteral(" al ") + r.al;

    main.ExecSQL(QStringLiteral("INSERT INTO REGISTRO (PROTOCOLLO, DATAREG, DATARIF, DIVISA, TIPOREG) "
                                "VALUES (?,?,?,?,?)"),
                 {protocollo, Giorno(p.data), Giorno(p.data), app::Setting(QStringLiteral("Divisa")),
                  QStringLiteral("Documento")});

    QSqlQuery linea = main.Prepare(QStringLiteral(
        "INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, DESCRIZIONE, SEGNO, IMPORTO, DARE, "
        "AVERE) VALUES (?,?,?,?,?,?,?,?,?)"));
    // Writes one journal line on the new protocol, with the amount on one side only: 100 with dare
    // true gives SEGNO "D", IMPORTO 100, DARE 100 and AVERE 0.
    auto scrivi = [&](int serieprima, const QVariant &mastro, const QVariant &conto, const QString &testo,
                      bool dare, Money importo) {
        const double valore = importo.ToDouble();
        riba::Esegui(linea, {serieprima, protocollo, mastro, conto, Descrizione(testo),
                             dare ? QStringLiteral("D") : QStringLiteral("A"), valore, dare ? valore : 0.0,
                             dare ? 0.0 : valore});
    };
    // The entry balances when the documents' totals add up to p.selezione: 1100 in DARE here
    // against 100 of interest and 1000 of documents in AVERE.
    scrivi(s1, clienti, r.intestazione, descrizione, true, f.finanziamento);

    main.ExecSQL(
        QStringLiteral(
            "INSERT INTO FATTURE (PROTOCOLLO, SERIEPRIMA, SOGGETTO, DOCUMENTO, DATADOC, NUMDOC, SERIE, "
            "TIPODOC, CODICE, BASEPROVV, IMPONIBILE, ESENTI, TOTALE, AGENTE, PRESTAZIONE, "
            "PAGAMENTOCONTRASSEGNO, IVASOSPESA, MEMO) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
        {protocollo, s1, QStringLiteral("Clienti"), app::Setting(QStringLiteral("ModFinanziamento")),
         Giorno(p.data), p.data.month(), QString(), QStringLiteral("Finanziamento"), r.intestazione,
         f.finanziamento.ToDouble(), p.selezione.ToDouble(), f.interessi.ToDouble(),
         f.finanziamento.ToDouble(), r.agente, QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("N"),
         descrizione});

    // The rate is a percentage of the whole financed amount, interest included: 5 on 1100 gives
    // 55.
    const Money provvigione = f.finanziamento * (p.provvigione / 100.0);
    main.ExecSQL(QStringLiteral("INSERT INTO PROVVIGIONI (SERIEPRIMA, PROTOCOLLO, SERIEPROVV, COD_SUB, "
                                "BASE_PROVV, PERC_PROVV, PROVVIG, EXTRA) VALUES (?,?,?,?,?,?,?,0)"),
                 {s1, protocollo, dati.Puntatore(QStringLiteral("serieprovv"), QStringLiteral("W")), r.agente,
                  f.finanziamento.ToDouble(), p.provvigione, provvigione.ToDouble()});

    const int ricavi = app::SettingInteger(QStringLiteral("ArrotondamentoAttivo"));
    // The settings hold only the account; its ledger group is looked up here.
    const QVariant mastroRicavi =
        main.SelectValue(QStringLiteral("SELECT COD_MAS FROM SOTTOCONTI WHERE COD_SUB = ?"), {ricavi});
    scrivi(dati.Puntatore(QStringLiteral("serieprima"), QStringLiteral("W")), mastroRicavi, ricavi,
           QStringLiteral("Ricavi diversi su finanziamento"), false, f.interessi);

    // The documents' own commissions give way to the financing's, logged so that deleting the
    // financing writes them again; a document financed on two due dates is taken once.
    QSqlQuery registraProvvigione = main.Prepare(QStringLiteral(
        "INSERT INTO PROVVIGIONITOLTE (Protocollo, Serieprovv, Serieprima, ProvProtocollo, Cod_Sub, "
        "Base_Provv, Extra, Perc_Provv, Provvig) SELECT ?, Serieprovv, Serieprima, Protocollo, Cod_Sub, "
        "Base_Provv, Extra, Perc_Provv, Provvig FROM PROVVIGIONI WHERE PROTOCOLLO = ? AND SERIEPRIMA = ?"));
    QSqlQuery eliminaProvvigione =
        main.Prepare(QStringLiteral("DELETE FROM PROVVIGIONI WHERE PROTOCOLLO = ? AND SERIEPRIMA = ?"));
    QSet<std::pair<int, int>> provvigioniTolte;
    int fatti = 0;
    for (const DocumentoFinanziato &d : r.documenti) {
        // Credits the document's own customer, who may differ from the financing's subject debited
        // above. A negative totale stays in AVERE with its sign.
        scrivi(dati.Puntatore(QStringLiteral("serieprima"), QStringLiteral("W")), clienti, d.codice,
               Riferimento(d), false, d.totale);
        if (!provvigioniTolte.contains({d.protocollo, d.serieprima})) {
            provvigioniTolte.insert({d.protocollo, d.serieprima});
            // The log copies its rows from PROVVIGIONI, so it has to run before the delete.
            riba::Esegui(registraProvvigione, {protocollo, d.protocollo, d.serieprima});
            riba::Esegui(eliminaProvvigione, {d.protocollo, d.serieprima});
        }
        // Called inside the transaction, before the commit; a repeated attempt counts from 1
        // again.
        if (avanza) avanza(++fatti);
    }

    QSqlQuery rata = main.Prepare(QStringLiteral(
        "INSERT INTO SCADENZE (SERIEPRIMA, PROTOCOLLO, SERIESCAD, SCADENZA, RATA, NOTE, DISTINTA, "
        "TIPOSCADENZA) VALUES (?,?,?,?,?,?,0,?)"));
    // Instalments run from 1 to p.pagamenti, the last with the remainder: 366.67, 366.67, 366.66
    // for 1100 in three. With a single payment, ultima is the whole amount.
    for (int n = 1; n <= p.pagamenti; ++n)
        riba::Esegui(rata, {s1, protocollo, dati.Puntatore(QStringLiteral("seriescad"), QStringLiteral("W")),
                            Giorno(ScadenzaRata(p.data, n, p.fineMese)),
                            (n == p.pagamenti ? f.ultima : f.prima).ToDouble(),
                            QStringLiteral("rata n.%1/%2").arg(n).arg(p.pagamenti), r.tipoScadenza});
    // Releases the prepared statements so that none is still active at the commit.
    for (QSqlQuery *statement : {&registraScadenza, &linea, &registraProvvigione, &eliminaProvvigione, &rata})
        statement->finish();
    transazione.Commit();
    return protocollo;
}

} // namespace

// Repeats the registration while the contention object allows another attempt after a database
// error; otherwise the error reaches the caller. The object stands outside the loop so that it
// spans the attempts, while each attempt opens its own transaction and reads the due dates again.
// Exceptions of other types leave at once.
int RegistraFinanziamento(TDati &dati, const RichiestaFinanziamento &r,
                          const AvanzamentoFinanziamento &avanza)
{
    app::Contesa contesa(QStringLiteral("una scadenza del finanziamento"));
    for (;;) {
        try {
            return RegistraUnFinanziamento(dati, r, avanza);
        } catch (const db::Error &error) {
            if (!contesa.Ancora(error)) throw;
        }
    }
}

} // namespace bookkeeping
