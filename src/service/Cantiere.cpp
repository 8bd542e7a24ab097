/*
 * Stores a job-site report as one registration, header, journal line, stock rows and attendance
 * spans, and reads it back. RecuperaCantiere loads a report together with a digest of its stored
 * state; RegistraCantiere compares that digest under a lock, writes the rows in one transaction
 * and takes a new digest for the next save. The tables are tied by two keys, PROTOCOLLO and
 * SERIEPRIMA, and a SERIEPRIMA of 0 marks a report not yet stored. The work is done on a copy, so
 * the caller's document changes only after the commit.
 */
#include "service/Cantiere.h"

#include "app/Contesa.h"
#include "app/Dati.h"
#include "app/Settings.h"
#include "platform/core/Italian.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "service/PresenzeDati.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cstdlib>

namespace service {

namespace {

// The settings a registration takes from its document model: codice comes from the configuration,
// the other members from the MODELLI row with that code.
struct Modello {
    QString codice, puntatore, serie, causale, tipo, differita, registraMagazzino;
};

// Throws when the configured code has no row, so a caller that gets a model back can rely on it
// having been found. The values are read by position and must keep the order of the SELECT list.
Modello LeggiModello(db::Database &main)
{
    Modello m;
    m.codice = app::Setting(QStringLiteral("MODELLOCOMMESSA")).trimmed();
    QSqlQuery q = main.Run(QStringLiteral("SELECT PUNTATORE, SERIE, CAUSALE, TIPO, REGISTRADIFFERITA, "
                                          "REGISTRAMAGAZZINO FROM MODELLI WHERE CODICE = ?"),
                           {m.codice});
    // The clerk is told what to set: a new company has no job-site model yet.
    if (!db::Avanti(q))
        throw db::Error(
            kErroreRegistrazione + QLatin1Char('\n') +
            (m.codice.isEmpty()
                 ? QStringLiteral("Il modello dei rapporti di cantiere non è impostato "
                                  "(Configurazione, Gestione Risorse, Impostazioni Cantieri).")
                 : QStringLiteral("Il modello dei rapporti di cantiere \"%1\" non esiste.").arg(m.codice)));
    m.puntatore = q.value(0).toString();
    // Trimmed because the series is tested for emptiness and appended to a counter name: "B"
    // followed by blanks has to give "SerieB".
    m.serie = q.value(1).toString().trimmed();
    m.causale = q.value(2).toString();
    m.tipo = q.value(3).toString();
    m.differita = q.value(4).toString();
    m.registraMagazzino = q.value(5).toString();
    return m;
}

// The next document number of the model's key, in one statement of the counter procedure.
int NumeroDocumento(TDati &dati, const Modello &m)
{
    // A model without a series numbers under A, the same fallback RegistraCantiere writes to the
    // SERIE column; the two must agree or the number would come from another series' counter.
    const QString serie = m.serie.isEmpty() ? QStringLiteral("A") : m.serie;
    // Looked up first so that a counter that does not exist is reported differently from one that
    // could not be advanced.
    if (dati.Database1
            ->SelectValue(QStringLiteral("SELECT COUNT(*) FROM PROGRESSIVI WHERE TIPO = ?"), {m.puntatore})
            .toInt() == 0)
        throw db::Error(QStringLiteral("Il progressivo documento non è stato trovato!"));
    try {
        return dati.Progressivo(m.puntatore, QStringLiteral("Serie") + serie, QStringLiteral("W"));
    } catch (const db::Error &) {
        // The database's own message is replaced here, so the clerk reads only that the counter
        // was not updated.
        throw db::Error(QStringLiteral("Il progressivo documento non è stato aggiornato!"));
    }
}

// The document dates are written as the start of their day, with no time of day from the moment of
// saving.
QDateTime Mezzanotte(const QDate &data)
{
    return QDateTime(data, QTime(0, 0));
}

QVariant Testo(const QString &s)
{
    return s.isNull() ? QVariant(QString()) : QVariant(s);
}

// Writes one attendance span of the report; returns its key (0 for a hidden row, deleted).
int ScriviPresenza(db::Database &main, const RigaCantiere &r, bool nonConformita, const DocumentoCantiere &d,
                   int serieprima)
{
    // The key is used without its sign, so -57 and 57 address the same row; 0 means the span has
    // never been stored.
    const int chiave = std::abs(r.serie);
    if (!r.visibile) {
        // A row added and hidden again before the first save has key 0 and needs no statement.
        if (chiave != 0) main.ExecSQL(QStringLiteral("DELETE FROM PRESENZE WHERE SERIE = ?"), {chiave});
        return 0;
    }
    // The order follows the column lists of both statements below. A non-conformity is stored with
    // customer -1 and without rate, reference, department or memo; RecuperaCantiere recognises it
    // again by a customer code below 1.
    const QVariantList valori{Mezzanotte(d.testata.data),
                              nonConformita ? -1 : r.codCli,
                              nonConformita ? QVariant() : Testo(r.codTar),
                              r.inizio,
                              r.fine,
                              d.testata.divisa,
                              r.importo,
                              Testo(r.note),
                              nonConformita ? QVariant() : Testo(r.rifOp),
                              nonConformita ? QVariant() : QVariant(r.codRep),
                              nonConformita || r.memo.isEmpty() ? QVariant() : QVariant(r.memo),
                              serieprima};
    if (chiave != 0) {
        QVariantList params = valori;
        params << chiave;
        // No row updated means the span was deleted in the meantime. The exception abandons the
        // whole registration instead of leaving the report without that span.
        if (main.ExecSQL(QStringLiteral(
                             "UPDATE PRESENZE SET DATA = ?, COD_CLI = ?, COD_TAR = ?, INIZIO = ?, FINE = ?, "
                             "DIVISA = ?, IMPORTO = ?, NOTE = ?, RIF_OP = ?, COD_REP = ?, MEMO = ?, "
                             "SERIEPRIMA = ? WHERE SERIE = ?"),
                         params) == 0)
            throw db::Error(QStringLiteral("Riferimento Presenze non trovato"));
        return chiave;
    }
    // SERIE is not among the inserted columns: the database assigns it, and RETURNING brings it
    // back in the same statement, so that the next save updates this row instead of adding
    // another.
    QSqlQuery q =
        main.Run(QStringLiteral("INSERT INTO PRESENZE (DATA, COD_CLI, COD_TAR, INIZIO, FINE, DIVISA, "
                                "IMPORTO, NOTE, RIF_OP, COD_REP, MEMO, SERIEPRIMA) VALUES (?, ?, ?, ?, ?, "
                                "?, ?, ?, ?, ?, ?, ?) RETURNING SERIE"),
                 valori);
    return db::Avanti(q) ? q.value(0).toInt() : 0;
}

// A report registered before is rewritten only as this window read it. Its registration is held
// until the commit, so that a registration of the same report elsewhere waits for this one and
// then finds it changed.
void ControllaVersione(db::Database &main, const DocumentoCantiere &d)
{
    // When the registration no longer exists nothing is locked, and the digest below then comes
    // back empty because its query joins the same table.
    QSqlQuery blocco = main.Run(
        QStringLiteral("SELECT PROTOCOLLO FROM REGISTRO WHERE PROTOCOLLO = ? WITH LOCK"), {d.protocollo});
    // Firebird locks a row as it is fetched, so this step takes the lock; the value read is not
    // used.
    db::Avanti(blocco);
    // Closes the cursor only; the lock belongs to the transaction and stays until that ends.
    blocco.finish();
    // Computed after the lock is held. Taken earlier, it could match and then be outdated by a
    // registration that commits while this one is still waiting.
    const QString registrata = VersioneCantiere(main, d.serieprima);
    if (registrata == d.versione) return;
    // An empty digest means the header has gone, so the message says deleted; a different one
    // means changed.
    throw db::Error(QStringLiteral("Rapporto di cantiere nr. %1 del %2: ")
                        .arg(QString::number(d.testata.numero), FormatDate(d.testata.data)) +
                    (registrata.isEmpty() ? db::DeletedByOther : db::ChangedByOther));
}

} // namespace

// Returns a fingerprint of the stored report, or an empty string when it has no header. Two calls
// give the same text as long as the header, journal line, registration values, stock rows and
// spans stay as they were.
QString VersioneCantiere(db::Database &main, int serieprima)
{
    // The server gives every row the number of the transaction that wrote its current version:
    // rewriting the header, the journal line, a stock row or a span, or adding or removing one,
    // changes these numbers. The registration's values are taken instead of its number, which
    // the registration's own lock on it renews.
    QSqlQuery testa = main.Run(QStringLiteral("SELECT f.RDB$RECORD_VERSION, p.RDB$RECORD_VERSION, r.* FROM "
                                              "FATTURE f JOIN REGISTRO r ON r.PROTOCOLLO = f.PROTOCOLLO LEFT "
                                              "JOIN PRIMANOTA p ON p.SERIEPRIMA = f.SERIEPRIMA WHERE "
                                              "f.SERIEPRIMA = ?"),
                               {serieprima});
    if (!db::Avanti(testa)) return {};
    QCryptographicHash digest(QCryptographicHash::Sha1);
    // Each value is closed by a separator, so that "1" and "23" do not hash like "12" and "3". A
    // null gets a mark of its own, which keeps it apart from an empty text.
    const auto aggiungi = [&digest](const QVariant &valore) {
        digest.addData(valore.isNull() ? QByteArrayLiteral("\x1e") : valore.toString().toUtf8());
        digest.addData(QByteArrayLiteral("\x1f"));
    };
    // The count comes from the result because r.* takes in every REGISTRO column, including
    // columns added to that table later.
    for (int i = 0; i < testa.record().count(); ++i)
        aggiungi(testa.value(i));
    testa.finish();
    // Both lists are sorted by key, since the digest depends on the order in which rows are fed to
    // it and the server promises none without ORDER BY.
    for (const char *righe :
         {"SELECT SERIEMAG, RDB$RECORD_VERSION FROM MAGAZZINO WHERE SERIEPRIMA = ? ORDER BY 1",
          "SELECT SERIE, RDB$RECORD_VERSION FROM PRESENZE WHERE SERIEPRIMA = ? ORDER BY 1"}) {
        // Marks where each list begins, so that the same pair of numbers counts differently as a
        // stock row and as an attendance span.
        digest.addData(QByteArrayLiteral("\x1d"));
        QSqlQuery q = main.Run(QString::fromLatin1(righe), {serieprima});
        while (db::Avanti(q)) {
            aggiungi(q.value(0));
            aggiungi(q.value(1));
        }
    }
    return QString::fromLatin1(digest.result().toHex());
}

// Writes a new report or rewrites a stored one. Model and keys are obtained first, then the rows
// are written in a transaction that can be repeated after a conflict. On failure it throws and
// leaves documento untouched, so a new report still has serieprima 0 and the next call treats it
// as new again.
void RegistraCantiere(TDati &dati, DocumentoCantiere &documento)
{
    db::Database &main = *dati.Database2;
    DocumentoCantiere d = documento; // the keys go back only when everything was written
    const bool nuovo = d.serieprima == 0;
    Modello m;
    // Kept outside d, which is reset at each attempt. A stored report keeps the number it has; a
    // new one receives its number below.
    int numero = d.testata.numero;
    try {
        m = LeggiModello(main);
        if (nuovo) numero = NumeroDocumento(dati, m);
    } catch (const db::Error &error) {
        // Passed on with its message only. This block stands apart from the next one because a
        // missing model already carries the registration heading, which the outer handler would
        // add a second time.
        throw db::Error(error.Message());
    }
    try {
        if (nuovo) {
            // Both keys are taken before the retry loop, so a repeated attempt writes under the
            // same ones.
            d.protocollo = dati.Puntatore(QStringLiteral("protocollo"), QStringLiteral("W"));
            d.serieprima = dati.Puntatore(QStringLiteral("serieprima"), QStringLiteral("W"));
        }
        // A registration of the same report on another workstation holds its rows until it
        // commits: this one waits for it and runs again, and then finds the report changed and
        // names it. Each attempt starts from the report as the window holds it.
        app::Contesa contesa(QStringLiteral("il rapporto di cantiere nr. %1 del %2")
                                 .arg(QString::number(numero), FormatDate(d.testata.data)));
        const DocumentoCantiere letto = d;
        for (;;) {
            // Discards the row keys given by a failed attempt. A new stock row that had received
            // key 812 would otherwise be updated as 812 on the next round, not found, and end the
            // registration with an error.
            d = letto;
            try {
                app::TransazioneInAttesa transazione(main);
                // Before any row is written and any counter taken.
                if (!nuovo) ControllaVersione(main, d);
                const QString tipoMov =
                    main.SelectValue(QStringLiteral("SELECT TIPO_MOV FROM CODMAG WHERE ID_MAG = ?"),
                                     {m.causale})
                        .toString();
                // Only a load movement gives A; a different type, or a reason code with no type,
                // gives D.
                const QString segno =
                    tipoMov.trimmed() == QLatin1String("Carico") ? QStringLiteral("A") : QStringLiteral("D");
                const int mastro =
                    main.SelectValue(
                            QStringLiteral("SELECT FIRST 1 COD_MAS FROM MASTRI WHERE FONTE = 'Clienti'"))
                        .toInt();
                const TestataCantiere &t = d.testata;
                // REGISTRO
                const QVariantList registro{Mezzanotte(t.data), Mezzanotte(t.data), t.divisa,
                                            QStringLiteral("Documento"), d.protocollo};
                // The protocol stands last in the list so that one list serves both statements: it
                // fills the last column of the INSERT and the WHERE of the UPDATE.
                if (nuovo) {
                    main.ExecSQL(
                        QStringLiteral(
                            "INSERT INTO REGISTRO (DATAREG, DATARIF, DIVISA, TIPOREG, PROTOCOLLO) VALUES "
                            "(?, ?, ?, ?, ?)"),
                        registro);
                } else if (main.ExecSQL(
                               QStringLiteral(
                                   "UPDATE REGISTRO SET DATAREG = ?, DATARIF = ?, DIVISA = ?, TIPOREG = ? "
                                   "WHERE PROTOCOLLO = ?"),
                               registro) == 0) {
                    // The count of updated rows is the only sign that the target is missing, since
                    // an UPDATE that matches nothing is not an SQL error.
                    throw db::Error(QStringLiteral("Registrazione del documento non trovata"));
                }
                // FATTURE
                const QStringList colonne{QStringLiteral("DOCUMENTO"),
                                          QStringLiteral("DATADOC"),
                                          QStringLiteral("NUMDOC"),
                                          QStringLiteral("SERIE"),
                                          QStringLiteral("TIPODOC"),
                                          QStringLiteral("PRESTAZIONE"),
                                          QStringLiteral("CODICE"),
                                          QStringLiteral("SOGGETTO"),
                                          QStringLiteral("IVASOSPESA"),
                                          QStringLiteral("SPESA1"),
                                          QStringLiteral("INOLTRATO"),
                                          QStringLiteral("DESTINAZIONEDIVERSA"),
                                          QStringLiteral("DESTINAZIONEMERCE"),
                                          QStringLiteral("DESTINAZIONEINDIRIZZO"),
                                          QStringLiteral("DESTINAZIONECAP"),
                                          QStringLiteral("DESTINAZIONECITTA"),
                                          QStringLiteral("DESTINAZIONEPROV"),
                                          QStringLiteral("PUNTOVENDITA"),
                                          QStringLiteral("PREVENTIVO"),
                                          QStringLiteral("AFFIDAMENTO"),
                                          QStringLiteral("NUMEROSERVIZIO"),
                                          QStringLiteral("MEMO"),
                                          QStringLiteral("DIFFERITA")};
                // One value for each name in colonne, in the same order; a column added to one
                // list needs its place in the other. The number comes from numero because the
                // header of a new report does not hold it yet.
                QVariantList valori{m.codice,
                                    Mezzanotte(t.data),
                                    numero,
                                    m.serie.isEmpty() ? QStringLiteral("A") : m.serie,
                                    m.tipo,
                                    QStringLiteral("N"),
                                    t.cliente,
                                    QStringLiteral("Clienti"),
                                    QStringLiteral("N"),
                                    t.spesa1,
                                    QString(),
                                    QStringLiteral("S"),
                                    Testo(t.destinazioneMerce),
                                    Testo(t.destinazioneIndirizzo),
                                    Testo(t.destinazioneCap),
                                    Testo(t.destinazioneCitta),
                                    Testo(t.destinazioneProv),
                                    Testo(t.puntoVendita),
                                    t.preventivo,
                                    t.affidamento,
                                    t.numeroServizio,
                                    t.memo,
                                    m.differita};
                // The amounts of a report live in its stock and attendance rows.
                const QStringList zeri{QStringLiteral("PAGAMENTO"),  QStringLiteral("AGENTE"),
                                       QStringLiteral("IVASPESA1"),  QStringLiteral("IVASPESA2"),
                                       QStringLiteral("IVASPESA3"),  QStringLiteral("ALIQUOTAPRESTAZIONE"),
                                       QStringLiteral("PROV1"),      QStringLiteral("PROV2"),
                                       QStringLiteral("PROVEXTRA"),  QStringLiteral("SPESA2"),
                                       QStringLiteral("SPESA3"),     QStringLiteral("SC1"),
                                       QStringLiteral("SC2"),        QStringLiteral("BASEPROVV"),
                                       QStringLiteral("IMPONIBILE"), QStringLiteral("IMPONIBILEPRESTAZIONE"),
                                       QStringLiteral("IMPOSTA"),    QStringLiteral("ESENTI"),
                                       QStringLiteral("VETTORE"),    QStringLiteral("ACCONTO")};
                // Names and values grow in step from here: 23 columns with values and 20 zeros
                // make 43, to which an insert adds 8 payment columns and 2 keys, 53 in all.
                QStringList tutte = colonne + zeri;
                for (int i = 0; i < zeri.size(); ++i)
                    valori << 0;
                // The payment columns are set to 0 only when the row is created; a rewrite leaves
                // what they hold.
                if (nuovo) {
                    const QStringList contanti{
                        QStringLiteral("CONTANTI"),      QStringLiteral("BANCOMAT"),
                        QStringLiteral("ASSEGNI"),       QStringLiteral("CARTECREDITO"),
                        QStringLiteral("FINANZIAMENTI"), QStringLiteral("UTILIZZOCREDITI"),
                        QStringLiteral("UTILIZZOBUONI"), QStringLiteral("SOSPESO")};
                    tutte << contanti << QStringLiteral("PROTOCOLLO") << QStringLiteral("SERIEPRIMA");
                    for (int i = 0; i < contanti.size(); ++i)
                        valori << 0;
                    valori << d.protocollo << d.serieprima;
                    main.ExecSQL(
                        QStringLiteral("INSERT INTO FATTURE (%1) VALUES (%2)")
                            .arg(tutte.join(QStringLiteral(", ")),
                                 QStringList(tutte.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                        valori);
                } else {
                    // The keys are bound last because they answer the WHERE clause and not the SET
                    // list.
                    valori << d.protocollo << d.serieprima;
                    // The joining text supplies the placeholders between names and the pattern
                    // adds the last one: for two columns A and B the list reads "A = ?, B = ?".
                    if (main.ExecSQL(QStringLiteral(
                                         "UPDATE FATTURE SET %1 = ? WHERE PROTOCOLLO = ? AND SERIEPRIMA = ?")
                                         .arg(tutte.join(QStringLiteral(" = ?, "))),
                                     valori) == 0)
                        throw db::Error(QStringLiteral("Documento non trovato"));
                }
                // PRIMANOTA: the customer's line, without amount, as a document that posts nothing writes
                // it: no 0,00 line in the journal and the ledgers.
                const QString descrizione = m.tipo + QStringLiteral(" nr. ") + QString::number(numero) +
                                            QStringLiteral(" del ") + FormatDate(t.data);
                // The two keys close the list, again so that the same values suit the INSERT
                // columns and the WHERE of the UPDATE.
                const QVariantList primanota{mastro, t.cliente,    descrizione,
                                             segno,  d.protocollo, d.serieprima};
                if (nuovo) {
                    main.ExecSQL(
                        QStringLiteral(
                            "INSERT INTO PRIMANOTA (COD_MAS, COD_SUB, DESCRIZIONE, SEGNO, PROTOCOLLO, "
                            "SERIEPRIMA) VALUES (?, ?, ?, ?, ?, ?)"),
                        primanota);
                } else if (main.ExecSQL(
                               QStringLiteral(
                                   "UPDATE PRIMANOTA SET COD_MAS = ?, COD_SUB = ?, DESCRIZIONE = ?, SEGNO "
                                   "= ?, IMPORTO = NULL, DARE = NULL, AVERE = NULL WHERE PROTOCOLLO = ? AND "
                                   "SERIEPRIMA = ?"),
                               primanota) == 0) {
                    throw db::Error(QStringLiteral("Riga di prima nota del documento non trovata"));
                }
                // MAGAZZINO
                for (RigaMateriale &r : d.materiale) {
                    const int chiave = std::abs(r.serieMag);
                    if (!r.visibile) {
                        // A hidden line that was never stored has nothing to delete.
                        if (chiave != 0)
                            main.ExecSQL(QStringLiteral("DELETE FROM MAGAZZINO WHERE SERIEMAG = ?"),
                                         {chiave});
                        // The key is cleared so that, after the commit, the caller's copy no
                        // longer refers to a deleted row.
                        r.serieMag = 0;
                        continue;
                    }
                    // The row's own key is appended after these 13 values in both branches: it is
                    // the WHERE value of the UPDATE and the SERIEMAG column, fourteenth, of the
                    // INSERT.
                    const QVariantList riga{d.serieprima,
                                            t.divisa,
                                            r.codiceArticolo,
                                            r.codiceProdotto,
                                            Testo(r.descrizione),
                                            r.magazzino,
                                            r.codRep,
                                            r.codIva,
                                            m.causale,
                                            r.confezione,
                                            r.unitarioIE,
                                            r.unitarioIC,
                                            m.registraMagazzino};
                    if (chiave != 0) {
                        QVariantList params = riga;
                        params << chiave;
                        // The whole quantity is in CONFEZIONE, so COLLI is set back to 1. A stored
                        // line of 3 packages of 4 is read by RecuperaCantiere as 12 and rewritten
                        // as 1 by 12; keeping the 3 would make it 36.
                        if (main.ExecSQL(
                                QStringLiteral(
                                    "UPDATE MAGAZZINO SET SERIEPRIMA = ?, DIVISA = ?, CODICEARTICOLO = ?, "
                                    "CODICEPRODOTTO = ?, RIGOLIBERO = ?, MAGAZZINO = ?, COD_REP = ?, COD_IVA "
                                    "= ?, ID_MAG = ?, CONFEZIONE = ?, UNITARIOIE = ?, UNITARIOIC = ?, "
                                    "CALCOLA = ?, CORRISPONDENTE = 0, COLLI = 1 WHERE SERIEMAG = ?"),
                                params) == 0)
                            throw db::Error(QStringLiteral("Riferimento Magazzino non trovato"));
                    } else {
                        // Stock keys come from a counter and are known before the insert, unlike
                        // attendance keys, which the database returns.
                        const int nuova = dati.Puntatore(QStringLiteral("seriemag"), QStringLiteral("W"));
                        QVariantList params = riga;
                        params << nuova;
                        main.ExecSQL(
                            QStringLiteral(
                                "INSERT INTO MAGAZZINO (SERIEPRIMA, DIVISA, CODICEARTICOLO, CODICEPRODOTTO, "
                                "RIGOLIBERO, MAGAZZINO, COD_REP, COD_IVA, ID_MAG, CONFEZIONE, UNITARIOIE, "
                                "UNITARIOIC, CALCOLA, SERIEMAG, CORRISPONDENTE, COLLI, COLLIOMAGGIO, "
                                "CONFEZIONEOMAGGIO, SC1, SC2, SC3, SC4, VALOREOMAGGIOIE, VALOREOMAGGIOIC, "
                                "PROVV, EXTRA) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 1, 0, "
                                "0, 0, 0, 0, 0, 0, 0, 0, 0)"),
                            params);
                        // Held in the working copy only; the caller sees it when the whole report
                        // has been committed.
                        r.serieMag = nuova;
                    }
                }
                // The returned key replaces the old one: unchanged for an updated span, new for an
                // inserted one, 0 for a deleted one.
                for (RigaCantiere &r : d.risorse)
                    r.serie = ScriviPresenza(main, r, false, d, d.serieprima);
                for (RigaCantiere &r : d.nonConformita)
                    r.serie = ScriviPresenza(main, r, true, d, d.serieprima);
                // What this registration wrote: the next one from this window compares it.
                d.versione = VersioneCantiere(main, d.serieprima);
                // Committed after the digest is taken, while the lock still keeps other
                // registrations of this report out; a digest taken later could include someone
                // else's change and hide it from the next check.
                transazione.Commit();
                break;
            } catch (const db::Error &errore) {
                // The conflict object decides whether the error is worth another attempt; if not,
                // it goes on to the outer handler. The transaction object has already left its
                // scope when this runs.
                if (!contesa.Ancora(errore)) throw;
            }
        }
    } catch (const db::Error &error) {
        // Failures from the keys, the version check and the writes share this heading, followed by
        // the specific message.
        throw db::Error(kErroreRegistrazione + QLatin1Char('\n') + error.Message());
    }
    // The number enters the header only now, so a failed registration does not show one that was
    // not stored.
    d.testata.numero = numero;
    documento = d;
}

// Rebuilds the document from its tables. When the header is missing, the result keeps its default
// header and an empty version, and the caller has to recognise that case. The divisa argument is
// the currency in which attendance amounts are returned.
DocumentoCantiere RecuperaCantiere(TDati &dati, int serieprima, const QString &divisa)
{
    db::Database &main = *dati.Database2;
    DocumentoCantiere d;
    d.serieprima = serieprima;
    // Read before the rows: a change made while they are read then refuses the next registration
    // rather than slipping under it.
    d.versione = VersioneCantiere(main, serieprima);
    QSqlQuery f =
        main.Run(QStringLiteral("SELECT f.PROTOCOLLO, f.DATADOC, f.NUMDOC, r.DIVISA, f.SPESA1, f.CODICE, "
                                "f.PUNTOVENDITA, f.DESTINAZIONEMERCE, f.DESTINAZIONEINDIRIZZO, "
                                "f.DESTINAZIONECAP, f.DESTINAZIONECITTA, f.DESTINAZIONEPROV, f.PREVENTIVO, "
                                "f.AFFIDAMENTO, f.NUMEROSERVIZIO, f.MEMO FROM FATTURE f JOIN REGISTRO r ON "
                                "f.PROTOCOLLO = r.PROTOCOLLO WHERE f.SERIEPRIMA = ?"),
                 {serieprima});
    if (db::Avanti(f)) {
        d.protocollo = f.value(0).toInt();
        TestataCantiere &t = d.testata;
        t.data = f.value(1).toDateTime().date();
        t.numero = f.value(2).toInt();
        t.divisa = f.value(3).toString();
        t.spesa1 = f.value(4).toDouble();
        t.cliente = f.value(5).toInt();
        t.puntoVendita = f.value(6).toString();
        t.destinazioneMerce = f.value(7).toString();
        t.destinazioneIndirizzo = f.value(8).toString();
        t.destinazioneCap = f.value(9).toString();
        t.destinazioneCitta = f.value(10).toString();
        t.destinazioneProv = f.value(11).toString();
        // Kept as variants, so that a null reference stays different from 0 and is written back as
        // null.
        t.preventivo = f.value(12);
        t.affidamento = f.value(13);
        t.numeroServizio = f.value(14);
        // The memo may arrive as raw bytes, which are decoded as UTF-8; other types are taken as
        // they come.
        const QVariant memo = f.value(15);
        t.memo =
            memo.typeId() == QMetaType::QByteArray ? QVariant(QString::fromUtf8(memo.toByteArray())) : memo;
    }
    // Lines of articles deleted since are left out.
    QSqlQuery m =
        main.Run(QStringLiteral("SELECT m.SERIEMAG, m.CODICEARTICOLO, m.CODICEPRODOTTO, m.RIGOLIBERO, "
                                "m.MAGAZZINO, m.COD_REP, m.COD_IVA, m.COLLI, m.CONFEZIONE, m.UNITARIOIE, "
                                "m.UNITARIOIC FROM MAGAZZINO m JOIN ARTICOLI a ON a.COD_ART = "
                                "m.CODICEARTICOLO WHERE m.SERIEPRIMA = ? ORDER BY m.SERIEMAG"),
                 {serieprima});
    while (db::Avanti(m)) {
        RigaMateriale r;
        r.serieMag = m.value(0).toInt();
        r.codiceArticolo = m.value(1).toInt();
        r.codiceProdotto = m.value(2).toInt();
        r.descrizione = m.value(3).toString();
        r.magazzino = m.value(4).toInt();
        r.codRep = m.value(5).toInt();
        r.codIva = m.value(6).toInt();
        // Packages times content gives the total quantity, the form in which RegistraCantiere
        // writes it back.
        r.confezione = m.value(7).toDouble() * m.value(8).toDouble();
        r.unitarioIE = m.value(9).toDouble();
        r.unitarioIC = m.value(10).toDouble();
        d.materiale << r;
    }
    QSqlQuery p =
        main.Run(QStringLiteral("SELECT SERIE, COD_CLI, COD_TAR, INIZIO, FINE, RIF_OP, COD_REP, NOTE, MEMO, "
                                "DIVISA, IMPORTO FROM PRESENZE WHERE SERIEPRIMA = ? ORDER BY SERIE"),
                 {serieprima});
    // Spans of both kinds share one table. The customer code sorts them: below 1 goes to the
    // non-conformities, which are stored with -1, and the rest goes to the resources.
    while (db::Avanti(p)) {
        RigaCantiere r;
        r.serie = p.value(0).toInt();
        r.codCli = p.value(1).toInt();
        r.codTar = p.value(2).toString();
        r.inizio = p.value(3).toString();
        r.fine = p.value(4).toString();
        r.rifOp = p.value(5).toString();
        r.codRep = p.value(6).toInt();
        r.note = p.value(7).toString();
        const QVariant memo = p.value(8);
        r.memo =
            memo.typeId() == QMetaType::QByteArray ? QString::fromUtf8(memo.toByteArray()) : memo.toString();
        const QString da = p.value(9).toString().trimmed();
        const double importo = p.value(10).toDouble();
        // An amount with no currency, or already in the requested one, is taken unchanged; only a
        // different currency goes through the conversion.
        r.importo = da.isEmpty() || da == divisa ? importo : dati.Cambia(da, divisa, importo);
        (r.codCli < 1 ? d.nonConformita : d.risorse) << r;
    }
    return d;
}

} // namespace service
