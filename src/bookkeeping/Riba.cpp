/*
 * Replaces a customer's open due dates with new bills of the same total. PreparaSelezione copies
 * the due dates into the local table selezione, the user enters bills in the local table riba, and
 * each post or deletion there updates Differenza. Registra goes ahead only when Differenza is
 * zero, and SostituisciScadenze then swaps the rows in the main database in one transaction. Local
 * amounts are in the company currency: they are converted on loading and again on writing. The
 * totals and the accounting reference are set by PreparaSelezione, so it has to run first.
 */
#include "bookkeeping/Riba.h"

#include "app/Contesa.h"
#include "app/Dati.h"
#include "app/Settings.h"
#include "bookkeeping/RibaComune.h"
#include "bookkeeping/ScadenzaPresa.h"
#include "platform/core/Italian.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <QSqlError>
#include <QSqlQuery>

namespace bookkeeping {

namespace {

bool Avanti(QSqlQuery &query)
{
    // next() returns false both at the end and on a failure. Checking the error keeps a broken
    // read from passing as a complete one, which would give too small a total.
    if (query.next()) return true;
    if (query.lastError().isValid()) throw db::ServerError(query.lastError());
    return false;
}

// The caller owns the returned table. Ordering by the self-numbering IdRiga keeps the rows in the
// order they were entered.
db::Table *TabellaLocale(TDati &dati, const QString &nome)
{
    auto *table = new db::Table(dati.Database3, nome);
    table->AddField(QStringLiteral("IdRiga"), db::FieldType::AutoInc);
    table->SetIndexFieldNames(QStringLiteral("IdRiga"));
    return table;
}

} // namespace

Riba::Riba(TDati &dati) : m_dati(dati)
{
    Selezione = TabellaLocale(dati, QStringLiteral("selezione"));
    Appunti = TabellaLocale(dati, QStringLiteral("riba"));
    Appunti->AddField(QStringLiteral("Scadenza"))
        .SetRequired(true)
        .SetEditMask(QStringLiteral("!99/99/0000;1;_"));
    // A new bill proposes what is still to be covered.
    Appunti->OnNewRecord = [this](db::Dataset &ds) {
        // With 1000 selected and a bill of 400 already posted, the next one starts at 600.
        ds.FieldByName(QStringLiteral("Rata")).SetAsFloat(Differenza.ToDouble());
    };
    // Ricalcola adds up the stored bills again, so an edited or deleted bill needs no record of
    // its former amount.
    Appunti->AfterPost = [this](db::Dataset &) { Ricalcola(); };
    Appunti->AfterDelete = [this](db::Dataset &) { Ricalcola(); };
}

Riba::~Riba()
{
    delete Selezione;
    delete Appunti;
}

void Riba::SvuotaTabelle()
{
    // The statements below go past the dataset objects, so these are closed first and don't go on
    // holding deleted rows.
    ChiudiTabelle();
    m_dati.Database3->ExecSQL(QStringLiteral("DELETE FROM selezione"));
    m_dati.Database3->ExecSQL(QStringLiteral("DELETE FROM riba"));
}

void Riba::ChiudiTabelle()
{
    Selezione->Close();
    Appunti->Close();
}

// Returns whether the VAT number has open due dates in the customers' group. It is true even if
// all of them are then skipped for lack of a protocol, so true doesn't promise a filled selection.
bool Riba::PreparaSelezione(const QString &partitaIva)
{
    db::Database &main = *m_dati.Database2;
    const int mastro = riba::MastroClienti(main);
    if (mastro == 0) throw db::Error(QStringLiteral("Mastro clienti non trovato."));
    TDati::OpenShared(m_dati.Divise);
    const QString divisaAzienda = app::Setting(QStringLiteral("Divisa"));

    // The typed text is bound as a long text: one longer than the column finds nothing rather
    // than failing.
    QSqlQuery scadenze = main.Run(
        QStringLiteral("SELECT s.SERIESCAD, s.SCADENZA, s.RATA, s.NOTE, s.PROTOCOLLO, s.SERIEPRIMA, p.SEGNO, "
                       "c.NOMINATIVO, c.COD_CLI, r.DIVISA "
                       "FROM SCADENZE s JOIN PRIMANOTA p ON p.SERIEPRIMA = s.SERIEPRIMA "
                       "JOIN CLIENTI c ON c.COD_CLI = p.COD_SUB "
                       "JOIN REGISTRO r ON r.PROTOCOLLO = s.PROTOCOLLO "
                       "WHERE c.PART_IVA = CAST(? AS VARCHAR(100)) AND s.DISTINTA IS NULL AND p.COD_MAS = ? "
                       "ORDER BY s.SCADENZA, s.SERIESCAD"),
        {partitaIva, mastro});

    // The earlier selection is cleared only now, so a missing ledger group or a failing query
    // leaves it as it was.
    SvuotaTabelle();
    TotaleSelezione = Money();
    Differenza = Money();
    ProtocolloRiferimento = 0;
    SerieprimaRiferimento = 0;
    Nominativo.clear();

    db::Database &local = *m_dati.Database3;
    QSqlQuery aggiungi = local.Prepare(
        QStringLiteral("INSERT INTO selezione (Scadenza, Rata, Tipodoc, NumDoc, DataDoc, Note, Seriescad, "
                       "Protocollo, Serieprima, Nominativo, Segno) VALUES (?,?,?,?,?,?,?,?,?,?,?)"));
    QSqlQuery documento = main.Prepare(
        QStringLiteral("SELECT TIPODOC, NUMDOC, DATADOC, PUNTOVENDITA FROM FATTURE WHERE SERIEPRIMA = ?"));
    QSqlQuery destinazione =
        main.Prepare(QStringLiteral("SELECT NOMINATIVO FROM DESTINAZIONI WHERE COD_CLI = ? AND ID_CLI = ?"));
    bool trovate = false;
    while (Avanti(scadenze)) {
        // Taken from the first row found, before the protocol check, so the partner's name is
        // known even when that row is skipped.
        if (!trovate) Nominativo = scadenze.value(7).toString();
        trovate = true;
        const int protocollo = scadenze.value(4).toInt();
        if (protocollo <= 0) continue;
        const int serieprima = scadenze.value(5).toInt();
        const QString segno = scadenze.value(6).toString();
        const bool dare = segno == QLatin1String("D");
        const Money importo = Money::FromDouble(
            m_dati.Cambia(scadenze.value(9).toString(), divisaAzienda, scadenze.value(2).toDouble()));
        // Declared inside the loop so that a due date without an invoice gets null document
        // columns rather than those of the row before.
        QVariant tipoDoc, numDoc, dataDoc;
        QString nominativo = scadenze.value(7).toString();
        riba::Esegui(documento, {serieprima});
        if (Avanti(documento)) {
            tipoDoc = documento.value(0);
            numDoc = documento.value(1);
            dataDoc = documento.value(2).toDate();
            const QString puntoVendita = documento.value(3).toString();
            // An invoice for a point of sale shows that destination's name; if the destination
            // isn't found, the customer's name stays.
            if (!puntoVendita.isEmpty()) {
                riba::Esegui(destinazione, {scadenze.value(8), puntoVendita});
                if (Avanti(destinazione)) nominativo = destinazione.value(0).toString();
                destinazione.finish();
            }
        }
        // Only the first invoice is read, so the result is closed here before the prepared query
        // runs for the next due date.
        documento.finish();
        riba::Esegui(aggiungi,
                     {scadenze.value(1).toDate(), importo.ToDouble(), tipoDoc, numDoc, dataDoc,
                      scadenze.value(3), scadenze.value(0), protocollo, serieprima, nominativo, segno});
        // Lines in D add and the others subtract: 1000 in D and 200 on the other side leave 800 to
        // cover with bills.
        TotaleSelezione += dare ? importo : -importo;
        // The last D line in due-date order becomes the reference to which the new bills are
        // attached. A selection without one leaves both numbers at zero, and Registra refuses it.
        if (dare) {
            ProtocolloRiferimento = protocollo;
            SerieprimaRiferimento = serieprima;
        }
    }
    // Opened after the inserts, which were made by SQL, so that the tables show the new rows.
    Selezione->Open();
    Appunti->Open();
    // No bills exist yet, so the whole selection is still to be covered.
    Differenza = TotaleSelezione;
    return trovate;
}

Money Riba::TotaleAppunti() const
{
    Money totale;
    // Reads the stored rows rather than moving through Appunti, so the user's current row isn't
    // disturbed. A bill still being edited doesn't count until it is posted.
    QSqlQuery rate = m_dati.Database3->Run(QStringLiteral("SELECT Rata FROM riba"));
    while (Avanti(rate))
        totale += Money::FromDouble(rate.value(0).toDouble());
    return totale;
}

void Riba::Ricalcola()
{
    // Positive while bills are still missing, negative when they exceed the selection.
    Differenza = TotaleSelezione - TotaleAppunti();
}

void Riba::RimuoviScadenza()
{
    if (!Selezione->Active() || Selezione->IsEmpty()) return;
    if (Selezione->FieldByName(QStringLiteral("Serieprima")).IsNull()) return;
    // Amount and side are read before Delete, after which the row is no longer there. The signs
    // reverse those of PreparaSelezione: removing a 200 credit from a total of 800 brings it back
    // to 1000.
    const Money importo = Money::FromDouble(Selezione->FieldByName(QStringLiteral("Rata")).AsFloat());
    if (Selezione->FieldByName(QStringLiteral("Segno")).AsString() == QLatin1String("D"))
        TotaleSelezione -= importo;
    else
        TotaleSelezione += importo;
    Selezione->Delete();
    Ricalcola();
}

// An empty text means success; a message means that nothing was written. Database errors other
// than a contention worth retrying reach the caller as exceptions.
QString Riba::Registra(const QString &tipoScadenza)
{
    if (!Differenza.IsZero()) return QStringLiteral("Importo appunti non bilanciato con selezione scadenze!");
    if (ProtocolloRiferimento == 0 || SerieprimaRiferimento == 0)
        return QStringLiteral("Impossibile determinare il riferimento contabile degli appunti!");

    app::Contesa contesa(QStringLiteral("una scadenza degli appunti"));
    for (;;) {
        try {
            // Each attempt opens its own transaction and reads the local tables again, so it can
            // be repeated whole. Ancora decides whether the error allows another try.
            SostituisciScadenze(tipoScadenza);
            break;
        } catch (const db::Error &error) {
            if (!contesa.Ancora(error)) throw;
        }
    }
    // Cleared only after success, so a failed attempt keeps the selection and bills. The zero
    // reference also makes a second call stop with a message instead of writing the bills twice.
    ProtocolloRiferimento = 0;
    SerieprimaRiferimento = 0;
    TotaleSelezione = Money();
    Differenza = Money();
    ChiudiTabelle();
    return {};
}

void Riba::SostituisciScadenze(const QString &tipoScadenza)
{
    TDati::OpenShared(m_dati.Divise);
    const QString divisaAzienda = app::Setting(QStringLiteral("Divisa"));
    db::Database &main = *m_dati.Database2;
    db::Database &local = *m_dati.Database3;
    // Two workstations replacing the same due dates queue on them: the second one then finds them
    // replaced.
    app::TransazioneInAttesa transazione(main);
    // Each due date goes only as the selection showed it: still there, outside any batch, with the
    // same open amount.
    QSqlQuery selezionate = local.Run(
        QStringLiteral("SELECT Seriescad, Rata, Scadenza, Nominativo FROM selezione ORDER BY IdRiga"));
    while (Avanti(selezionate)) {
        const int seriescad = selezionate.value(0).toInt();
        const QString nome =
            QStringLiteral("del %1 di %2")
                .arg(FormatDate(selezionate.value(2).toDate()), selezionate.value(3).toString());
        // Must come before the deletion, since it locks the row and checks it. The amount goes
        // with the company currency because that is how the selection stored it; `nome` tells the
        // user which due date was taken.
        BloccaScadenza(m_dati, main, seriescad, QStringLiteral("DISTINTA IS NULL"), divisaAzienda,
                       Money::FromDouble(selezionate.value(1).toDouble()),
                       [&] { return ScadenzaPresa(nome, QStringLiteral("sostituita o incassata")); });
        main.ExecSQL(QStringLiteral("DELETE FROM SCADENZE WHERE SERIESCAD = ?"), {seriescad});
    }

    // New bills are stored in the currency of the reference's register entry, which may differ
    // from the company's.
    const QString divisaRiferimento =
        main.SelectValue(QStringLiteral("SELECT DIVISA FROM REGISTRO WHERE PROTOCOLLO = ?"),
                         {ProtocolloRiferimento})
            .toString();
    // DISTINTA is written as 0, not null, so the new bills don't come back in PreparaSelezione,
    // which takes only due dates where it is null.
    QSqlQuery inserisci = main.Prepare(
        QStringLiteral("INSERT INTO SCADENZE (SERIEPRIMA, PROTOCOLLO, SERIESCAD, SCADENZA, RATA, NOTE, "
                       "DISTINTA, TIPOSCADENZA) VALUES (?,?,?,?,?,?,0,?)"));
    QSqlQuery appunti = local.Run(QStringLiteral("SELECT Scadenza, Rata, Note FROM riba ORDER BY IdRiga"));
    while (Avanti(appunti)) {
        const int seriescad = m_dati.Puntatore(QStringLiteral("seriescad"), QStringLiteral("W"));
        const double rata = m_dati.Cambia(divisaAzienda, divisaRiferimento, appunti.value(1).toDouble());
        riba::Esegui(inserisci, {SerieprimaRiferimento, ProtocolloRiferimento, seriescad,
                                 QDateTime(appunti.value(0).toDate(), QTime(0, 0)), rata, appunti.value(2),
                                 tipoScadenza});
    }
    inserisci.finish();
    // The deletions and the new bills become final together; an error before this point leaves the
    // commit undone.
    transazione.Commit();
}

} // namespace bookkeeping
