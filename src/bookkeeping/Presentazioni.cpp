/*
 * Lists customers' due dates, groups them into bank batches and releases them again, keeping the
 * state in columns of SCADENZE. DISTINTA 0 means waiting, a positive number means presented, and
 * NULL takes a due date out of both lists. The caller opens a list, copies rows out of it as
 * Appunto or Distinta, and passes the copies to the writing functions. Those compare them with the
 * table inside a transaction, so a row that changed since the list was read stops the whole
 * operation.
 */
#include "bookkeeping/Presentazioni.h"

#include "app/Contesa.h"
#include "bookkeeping/RibaComune.h"
#include "bookkeeping/ScadenzaPresa.h"
#include "platform/core/Italian.h"
#include "platform/core/ValueText.h"
#include "platform/db/Avanti.h"
#include "platform/db/Claim.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <QSqlError>
#include <QSqlQuery>

namespace bookkeeping {

namespace {

// Presentation dates are written at midnight, and CancellaDistinta finds a batch by equality on
// that column, so both go through here.
QDateTime Giorno(const QDate &date)
{
    return QDateTime(date, QTime(0, 0));
}

// The amount of a due date in the company currency, as the lists show and add it up.
const QString kImporto = QStringLiteral("CAST(s.RATA * d.CAMBIO AS NUMERIC(18,2))");

} // namespace

Distinta DistintaInLista(db::Dataset &lista)
{
    // The braces fill Distinta by position, so this order must follow the fields of the struct.
    return {lista.FieldByName(QStringLiteral("DISTINTA")).AsInteger(),
            lista.FieldByName(QStringLiteral("BANCA")).AsInteger(),
            lista.FieldByName(QStringLiteral("DATAPRESENTAZIONE")).AsDate(),
            lista.FieldByName(QStringLiteral("TIPOSCADENZA")).AsString(),
            lista.FieldByName(QStringLiteral("APPUNTI")).AsInteger(),
            lista.FieldByName(QStringLiteral("IMPORTO")).AsMoney()};
}

int NumeroDistinta(const QString &testo)
{
    // Text that is not entirely a number gives 0, which ControllaDistinta refuses: " 12 " gives
    // 12, while "12a" and an empty field give 0.
    bool ok = false;
    const int numero = testo.trimmed().toInt(&ok);
    return ok ? numero : 0;
}

QString ControllaDistinta(int numero, int banca, int selezionati)
{
    // Zero cannot name a batch, because DISTINTA = 0 marks a due date still waiting.
    if (numero == 0) return QStringLiteral("Inserire il numero identificativo della distinta.");
    if (banca == 0) return QStringLiteral("Indicare il rapporto bancario di presentazione.");
    if (selezionati == 0) return QStringLiteral("Non è stato selezionato nessun appunto.");
    return {};
}

void ApriAppunti(db::Query &query, int mastroClienti, const QString &tipo)
{
    query.Close();
    // In ORDER BY, 4 is the fourth selected column, IMPORTO, so moving the columns changes the
    // sort. RATA comes along unconverted because the claims compare it, not IMPORTO.
    query.SetSQL({QStringLiteral("SELECT s.SERIESCAD, s.SCADENZA, c.NOMINATIVO, ") + kImporto +
                      QStringLiteral(" AS IMPORTO, s.NOTE, s.RATA"),
                  QStringLiteral("FROM SCADENZE s JOIN PRIMANOTA p ON p.SERIEPRIMA = s.SERIEPRIMA"),
                  QStringLiteral("JOIN CLIENTI c ON c.COD_CLI = p.COD_SUB"),
                  QStringLiteral("JOIN REGISTRO r ON r.PROTOCOLLO = s.PROTOCOLLO"),
                  QStringLiteral("JOIN DIVISE d ON d.DIV = r.DIVISA"),
                  QStringLiteral("WHERE s.DISTINTA = 0 AND s.TIPOSCADENZA = :Tipo AND p.COD_MAS = :Mastro"),
                  QStringLiteral("ORDER BY s.SCADENZA, 4, s.SERIESCAD")});
    query.ParamByName(QStringLiteral("Tipo")).SetAsString(tipo);
    query.ParamByName(QStringLiteral("Mastro")).SetAsInteger(mastroClienti);
    query.Open();
}

// The kind is part of the grouping: one number, day and account holding two kinds gives two rows,
// and CancellaDistinta frees only the one chosen. Each due date is converted to two decimals
// before the sum, with the same expression CancellaDistinta adds up again, so the two amounts can
// be compared.
void ApriDistinte(db::Query &query, int banca)
{
    query.Close();
    QStringList sql = {
        QStringLiteral("SELECT s.DATAPRESENTAZIONE, s.DISTINTA, b.SOTTOCONTO AS RAPPORTO, s.TIPOSCADENZA, "
                       "s.BANCA, SUM(") +
            kImporto + QStringLiteral(") AS IMPORTO, COUNT(*) AS APPUNTI"),
        QStringLiteral("FROM SCADENZE s JOIN REGISTRO r ON r.PROTOCOLLO = s.PROTOCOLLO"),
        QStringLiteral("JOIN DIVISE d ON d.DIV = r.DIVISA"),
        QStringLiteral("LEFT JOIN SOTTOCONTI b ON b.COD_SUB = s.BANCA"),
        QStringLiteral("WHERE s.DISTINTA > 0")};
    if (banca != 0) sql << QStringLiteral("AND s.BANCA = :Banca");
    sql << QStringLiteral("GROUP BY s.DATAPRESENTAZIONE, s.DISTINTA, b.SOTTOCONTO, s.TIPOSCADENZA, s.BANCA")
        << QStringLiteral("ORDER BY s.DATAPRESENTAZIONE, s.DISTINTA, s.BANCA");
    query.SetSQL(sql);
    if (banca != 0) query.ParamByName(QStringLiteral("Banca")).SetAsInteger(banca);
    query.Open();
}

Money TotaleLista(db::Dataset &lista, const QString &campo)
{
    Money totale;
    if (!lista.Active()) return totale;
    const int colonna = lista.FieldByName(campo).Index();
    const int righe = lista.RecordCount();
    for (int riga = 0; riga < righe; ++riga)
        totale += Money::FromDouble(lista.ValueAt(riga, colonna).toDouble());
    return totale;
}

// The list does not select TIPOSCADENZA, so tipo must be the kind the list was opened with. riga
// counts from 0.
Appunto AppuntoInLista(db::Dataset &lista, int riga, const QString &tipo)
{
    const auto v = [&](const char *nome) {
        return lista.ValueAt(riga, lista.FieldByName(QLatin1String(nome)).Index());
    };
    Appunto a;
    a.seriescad = v("SERIESCAD").toInt();
    a.tipo = tipo;
    a.scadenza = v("SCADENZA").toDate();
    a.rata = v("RATA").toDouble();
    a.nome = QStringLiteral("del ") + FormatDate(a.scadenza);
    const QString cliente = ValueText(v("NOMINATIVO")).trimmed();
    if (!cliente.isEmpty()) a.nome += QStringLiteral(" di ") + cliente;
    return a;
}

namespace {

// What the list showed of the due date, as the claims' WHERE compares it: still waiting for
// presentation (DISTINTA 0) with the kind, due date and amount listed.
QVariantList ComeInLista(const Appunto &a)
{
    // The order follows the placeholders of the claims: SERIESCAD, TIPOSCADENZA, SCADENZA, RATA. A
    // missing due date becomes 1900-01-01, as COALESCE makes it on the SQL side, because NULL
    // never compares equal.
    return {a.seriescad, a.tipo, a.scadenza.isValid() ? a.scadenza : QDate(1900, 1, 1), a.rata};
}

QString Presa(const Appunto &a)
{
    return ScadenzaPresa(a.nome, QStringLiteral("presentata, cambiata o tolta dagli appunti"));
}

// Two workstations taking the same due date queue on it: the second one then finds it taken. A
// conflict the clerk is told to retry is run again here until the bound of app::Contesa.
template <class Passo> auto InContesa(db::Database &main, const Passo &passo)
{
    riba::ChiudiTransazioneAperta(main);
    app::Contesa contesa(QStringLiteral("una scadenza della distinta"));
    for (;;) {
        // The transaction lives inside the try, so a failed attempt has let go of it before the
        // loop starts the next one, and passo runs again from its beginning.
        try {
            app::TransazioneInAttesa transazione(main);
            auto fatte = passo();
            transazione.Commit();
            return fatte;
        } catch (const db::ItemTaken &) {
            // Retrying cannot bring back a due date someone else has taken, so this leaves the
            // loop at once, ahead of the handler that may retry.
            throw;
        } catch (const db::Error &error) {
            if (!contesa.Ancora(error)) throw;
        }
    }
}

} // namespace

int RegistraDistinta(db::Database &main, const Distinta &distinta, const QList<Appunto> &appunti,
                     const Avanzamento &avanza)
{
    const QVariantList estremi = {distinta.numero, Giorno(distinta.data), distinta.banca};
    return InContesa(main, [&] {
        // The count belongs to one attempt: a retry starts again from 0, and so does the progress
        // passed to avanza.
        int fatte = 0;
        for (const Appunto &a : appunti) {
            // RATA is a double, so it is compared within 0.00005: a listed 100.00 matches
            // 100.00001 but not 100.01. A refusal throws before the commit, which also undoes the
            // due dates already claimed.
            db::Claim(
                main,
                QStringLiteral("UPDATE SCADENZE SET DISTINTA = ?, DATAPRESENTAZIONE = ?, BANCA = ? WHERE "
                               "SERIESCAD = ? AND DISTINTA = 0 AND TIPOSCADENZA = ? AND "
                               "COALESCE(CAST(SCADENZA AS DATE), DATE '1900-01-01') = ? AND "
                               "ABS(RATA - ?) < 0.00005"),
                estremi + ComeInLista(a), 1, Presa(a));
            ++fatte;
            if (avanza) avanza(fatte);
        }
        return fatte;
    });
}

void EscludiAppunto(db::Database &main, const Appunto &appunto)
{
    InContesa(main, [&] {
        // DISTINTA becomes NULL and not 0: ApriAppunti asks for DISTINTA = 0 and ApriDistinte for
        // DISTINTA > 0, so the due date appears in neither list.
        db::Claim(
            main,
            QStringLiteral("UPDATE SCADENZE SET TIPOSCADENZA = NULL, DISTINTA = NULL WHERE SERIESCAD = ? "
                           "AND DISTINTA = 0 AND TIPOSCADENZA = ? AND COALESCE(CAST(SCADENZA AS DATE), "
                           "DATE '1900-01-01') = ? AND ABS(RATA - ?) < 0.00005"),
            ComeInLista(appunto), 1, Presa(appunto));
        return 1;
    });
}

int CancellaDistinta(db::Database &main, const Distinta &distinta, const Avanzamento &avanza)
{
    riba::ChiudiTransazioneAperta(main);
    db::Transaction transazione(main);
    // Both statements below take these four values in this order; the update puts the key in
    // front.
    const QVariantList estremi = {distinta.numero, distinta.banca, Giorno(distinta.data), distinta.tipo};
    QList<int> chiavi;
    Money importo;
    {
        QSqlQuery scelte = main.Prepare(
            QStringLiteral("SELECT s.SERIESCAD, ") + kImporto +
            QStringLiteral(
                " FROM SCADENZE s JOIN REGISTRO r ON r.PROTOCOLLO = s.PROTOCOLLO JOIN DIVISE d ON "
                "d.DIV = r.DIVISA WHERE s.DISTINTA = ? AND s.BANCA = ? AND s.DATAPRESENTAZIONE = ? "
                "AND s.TIPOSCADENZA = ?"));
        riba::Esegui(scelte, estremi);
        while (db::Avanti(scelte)) {
            chiavi << scelte.value(0).toInt();
            importo += Money::FromDouble(scelte.value(1).toDouble());
        }
    }
    // The batch is named again in the WHERE: each due date is held as the batch's until the
    // commit, and one taken out of it since it was read is not counted.
    QSqlQuery update = main.Prepare(QStringLiteral(
        "UPDATE SCADENZE SET DISTINTA = 0, DATAPRESENTAZIONE = NULL, BANCA = NULL WHERE SERIESCAD = ? AND "
        "DISTINTA = ? AND BANCA = ? AND DATAPRESENTAZIONE = ? AND TIPOSCADENZA = ?"));
    int liberate = 0;
    int fatte = 0;
    for (int chiave : chiavi) {
        riba::Esegui(update, QVariantList{chiave} + estremi);
        // A row that no longer matches the batch adds 0, leaving liberate below chiavi.size() and
        // so causing the refusal.
        liberate += update.numRowsAffected();
        if (avanza) avanza(++fatte);
    }
    // Example: the list showed 3 due dates for 300.00 and another workstation added one of 50.00.
    // Here 4 rows are freed, 4 differs from 3, and the throw skips the commit. A swap that keeps
    // the count at 3 is caught when it changes the amount.
    update.finish();
    // Only the due dates the clerk saw in the batch are freed: one added to it or taken out of it
    // elsewhere since the list was read refuses the whole cancellation.
    if (liberate != distinta.appunti || liberate != chiavi.size() ||
        importo.Rounded(2) != distinta.importo.Rounded(2))
        throw db::ItemTaken(
            QStringLiteral("La distinta nr. %1 del %2 è stata cambiata da un'altra postazione "
                           "(ora %3 appunti per %4, nella lista %5 per %6): aggiornare la "
                           "lista.")
                .arg(distinta.numero)
                .arg(FormatDate(distinta.data))
                .arg(liberate)
                .arg(importo.ToString())
                .arg(distinta.appunti)
                .arg(distinta.importo.ToString()));
    transazione.Commit();
    return liberate;
}

} // namespace bookkeeping
