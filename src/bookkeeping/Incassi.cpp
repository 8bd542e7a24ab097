/*
 * Lists a customer's open due dates, checks what the operator types and posts a collection.
 * ControllaImporto and Bilanciato work on the amounts alone, while ControllaApertura reads the
 * session's locks. RegistraIncasso repeats RegistraUnIncasso as long as Contesa allows another
 * attempt after a database error. Each attempt is one transaction: it locks the due date, checks
 * the amount against the locked row, draws the counters, writes the registration with its journal
 * lines and document row, and finally lowers or deletes the due date.
 */
#include "bookkeeping/Incassi.h"

#include "app/Contesa.h"
#include "app/Dati.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "bookkeeping/RibaComune.h"
#include "bookkeeping/ScadenzaPresa.h"
#include "documents/Riprendi.h"
#include "platform/core/Italian.h"
#include "platform/core/Mask.h"
#include "platform/db/Claim.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <QSqlQuery>

namespace bookkeeping {

namespace {

// Midnight, so that the date columns carry no time of day.
QDateTime Giorno(const QDate &date)
{
    return QDateTime(date, QTime(0, 0));
}

QString Importo2(Money importo)
{
    return FormatFloat(QStringLiteral("###,###,##0.00"), importo.ToDouble());
}

} // namespace

QString incassi::GiaIncassata(const QString &riferimento)
{
    return ScadenzaPresa(QStringLiteral("di ") + riferimento, QStringLiteral("incassata"));
}

Money Mezzi::Somma() const
{
    return contanti + assegni + bancomat + carteCredito + finanziamenti + utilizzoBuoni;
}

// Corrects both arguments in place. With 100 open, 60 split as 40 and 20 stays as it is; 60 with a
// split of 50 becomes 60 in cash; 120 becomes 100 in cash and is reported as Rifiutato.
EsitoImporto ControllaImporto(Money &totale, Mezzi &mezzi, Money importoSospeso)
{
    // The amount must lie within the open amount even when a split already makes it up, so that
    // a split typed first cannot carry a negative or excessive amount to the posting.
    const bool consentito = totale > Money() && totale <= importoSospeso;
    const Money somma = mezzi.Somma();
    if (consentito && !somma.IsZero() && somma == totale) return EsitoImporto::Invariato;
    mezzi = Mezzi();
    mezzi.contanti = totale;
    if (consentito) return EsitoImporto::Contanti;
    totale = importoSospeso;
    mezzi.contanti = totale;
    return EsitoImporto::Rifiutato;
}

// Compares the formatted texts, so a difference that disappears at two decimals does not count as
// an imbalance.
bool Bilanciato(const Mezzi &mezzi, Money totale)
{
    return Importo2(mezzi.Somma()) == Importo2(totale);
}

void ApriSospesi(db::Query &query, int cliente)
{
    query.Close();
    // The joins are inner, so a due date without its document or registration is not listed. The
    // coalesce turns a missing batch or bank into 0, the same form RegistraUnIncasso compares when
    // it locks the row.
    query.SetSQL({QStringLiteral("select s.scadenza,s.rata,f.numdoc,f.documento,f.datadoc,r.divisa,f.totale,"
                                 "f.operatore,f.serieprima,f.protocollo,s.seriescad,f.tipodoc,f.inoltrato,"
                                 "coalesce(s.distinta,0) as distinta,coalesce(s.banca,0) as banca"),
                  QStringLiteral("from fatture f,scadenze s,registro r"),
                  QStringLiteral("where s.serieprima=f.serieprima and f.protocollo=r.protocollo and "
                                 "f.codice=:Cli and f.soggetto='Clienti'")});
    query.ParamByName(QStringLiteral("Cli")).SetAsInteger(cliente);
    query.Open();
}

QString RiferimentoDocumento(const QString &tipoDoc, const QString &numDoc, const QDate &dataDoc)
{
    return tipoDoc + QStringLiteral(" n.") + numDoc + QStringLiteral(" del ") + FormatDate(dataDoc);
}

// Two independent locks, each applied if the profile has its flag; an empty result lets the
// document open.
QString ControllaApertura(TDati &dati, const QString &documento, const QDate &dataDoc,
                          const QString &inoltrato)
{
    const app::PermissionFlags &flags = app::CurrentSession().flags;
    if (flags.bloccoChiusura) {
        // Refreshed first so that GESTIONECASSA is looked up in current rows.
        TDati::RefreshQuery(dati.Modelli);
        const QString cassa =
            dati.Modelli->Lookup(QStringLiteral("CODICE"), documento, QStringLiteral("GESTIONECASSA"))
                .toString();
        const QDate chiusura = app::SettingValue(QStringLiteral("DataChiusura")).toDate();
        // The closing day itself is locked: with a closing on 31 March, a document of 31 March is
        // refused and one of 1 April opens. Without a valid closing date or document date this
        // test does not refuse.
        if (cassa == QLatin1String("S") && chiusura.isValid() && dataDoc.isValid() && chiusura >= dataDoc)
            return incassi::NonAutorizzato;
    }
    if (flags.bloccoTx && inoltrato == QLatin1String("T")) return incassi::NonAutorizzato;
    return {};
}

namespace {

// One attempt at the posting. An exception before Commit leaves nothing posted, so the caller can
// run it again from the start.
int RegistraUnIncasso(TDati &dati, const Incasso &incasso)
{
    db::Database &main = *dati.Database2;
    // Two workstations collecting the same due date queue on it: the second one then finds it
    // collected.
    app::TransazioneInAttesa transazione(main);
    const ScadenzaBloccata scadenza =
        // Also as the list showed it in or out of a bank batch: one presented to the bank since is
        // collected there, not here.
        BloccaScadenza(dati, main, incasso.seriescad,
                       QStringLiteral("COALESCE(DISTINTA, 0) = %1 AND COALESCE(BANCA, 0) = %2")
                           .arg(incasso.distinta)
                           .arg(incasso.banca),
                       incasso.divisa, incasso.importoSospeso,
                       [&] { return incassi::GiaIncassata(incasso.riferimento); });
    // Checked against the amount of the locked row, not the one the list showed, and independently
    // of the field check in ControllaImporto.
    if (incasso.totale <= Money() || incasso.totale > scadenza.aperto)
        throw db::Error(incassi::ImportoNonConsentito);

    // The protocollo ties together the REGISTRO row, both journal lines and the FATTURE row; s1 is
    // shared by the customer's line and the FATTURE row, while the payments line gets its own
    // number below.
    const int protocollo = dati.Puntatore(QStringLiteral("protocollo"), QStringLiteral("W"));
    const int s1 = dati.Puntatore(QStringLiteral("serieprima"), QStringLiteral("W"));
    const int clienti = riba::MastroClienti(main);
    const double totale = incasso.totale.ToDouble();
    // PRIMANOTA.DESCRIZIONE holds 40 characters.
    const QString descrizione = QString(QStringLiteral("C/to ") + incasso.riferimento).left(40);

    main.ExecSQL(
        QStringLiteral("INSERT INTO REGISTRO (PROTOCOLLO, DATAREG, DATARIF, DIVISA, TIPOREG) "
                       "VALUES (?,?,?,?,?)"),
        {protocollo, Giorno(incasso.data), Giorno(incasso.data), incasso.divisa, QStringLiteral("Generico")});
    // Prepared once and run twice, for the two sides of the entry. For 60 collected, the
    // customer's line has segno A with avere 60 and dare 0, the payments line segno D with dare 60
    // and avere 0, so the registration balances.
    QSqlQuery linea = main.Prepare(
        QStringLiteral("INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, DESCRIZIONE, SEGNO, "
                       "IMPORTO, DARE, AVERE) VALUES (?,?,?,?,?,?,?,?,?)"));
    riba::Esegui(linea, {s1, protocollo, clienti, incasso.cliente, descrizione, QStringLiteral("A"), totale,
                         0.0, totale});

    // The split is written as given, so the caller must have passed it through Bilanciato before.
    const Mezzi &m = incasso.mezzi;
    main.ExecSQL(
        QStringLiteral("INSERT INTO FATTURE (SERIEPRIMA, PROTOCOLLO, DATADOC, CODICE, TIPODOC, SOGGETTO, "
                       "CONTANTI, ASSEGNI, BANCOMAT, CARTECREDITO, FINANZIAMENTI, UTILIZZOBUONI, "
                       "UTILIZZOCREDITI, SOSPESO) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,0,0)"),
        {s1, protocollo, Giorno(incasso.data), incasso.cliente, QStringLiteral("Inc.Sospesi"),
         QStringLiteral("Clienti"), m.contanti.ToDouble(), m.assegni.ToDouble(), m.bancomat.ToDouble(),
         m.carteCredito.ToDouble(), m.finanziamenti.ToDouble(), m.utilizzoBuoni.ToDouble()});

    // The whole amount goes to the default payments account, whatever the split.
    const int s2 = dati.Puntatore(QStringLiteral("serieprima"), QStringLiteral("W"));
    riba::Esegui(linea, {s2, protocollo, app::SettingValue(QStringLiteral("Conto_Default")),
                         app::SettingValue(QStringLiteral("Sotto_Disp")), descrizione, QStringLiteral("D"),
                         totale, totale, 0.0});
    linea.finish();

    // The registration is in the list's currency but RATA is in the document's, so the amount is
    // converted before subtracting. With equal currencies, 60 collected on 100 leaves 40 and
    // updates the row; 100 leaves 0 and deletes it. A conversion that comes out slightly above
    // RATA also deletes it, so no negative remainder is stored.
    const Money cambiato = Money::FromDouble(dati.Cambia(incasso.divisa, incasso.divisaDocumento, totale));
    const Money resta = Money::FromDouble(scadenza.rata) - cambiato;
    // Logged with the collection's registration, so that deleting it gives the due date back.
    documents::RegistraScadenzaUsata(main, protocollo, incasso.seriescad, cambiato.ToDouble(),
                                     resta <= Money());
    if (resta > Money())
        main.ExecSQL(QStringLiteral("UPDATE SCADENZE SET RATA = ? WHERE SERIESCAD = ?"),
                     {resta.ToDouble(), incasso.seriescad});
    else
        main.ExecSQL(QStringLiteral("DELETE FROM SCADENZE WHERE SERIESCAD = ?"), {incasso.seriescad});
    transazione.Commit();
    return protocollo;
}

} // namespace

// Closes a transaction still open on the connection first, because each attempt runs in its own.
int RegistraIncasso(TDati &dati, const Incasso &incasso)
{
    riba::ChiudiTransazioneAperta(*dati.Database2);
    // Declared outside the loop so that one object follows all the attempts of this posting.
    app::Contesa contesa(QStringLiteral("la scadenza"));
    for (;;) {
        try {
            return RegistraUnIncasso(dati, incasso);
        } catch (const db::Error &error) {
            // An error that Contesa does not accept for another try is rethrown unchanged, keeping
            // its type and message for the caller. Otherwise the next pass locks and reads the due
            // date afresh.
            if (!contesa.Ancora(error)) throw;
        }
    }
}

} // namespace bookkeeping
