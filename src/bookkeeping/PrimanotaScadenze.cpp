/*
 * Settles the due dates of a ledger account through new journal lines, and holds the value helpers
 * that the journal's sources share. ScadenzeConto reads an account's instalments from the server,
 * Selezione totals the chosen ones, and SaldaScadenze turns them into lines (Table2) with their
 * due dates (Table5) and commissions (Table4). The SQL here only reads; what is written goes to
 * the work tables. Results are stepped through Next, so a failed fetch throws instead of
 * shortening a list.
 */
#include "bookkeeping/PrimanotaScadenze.h"

#include "app/Dati.h"
#include "app/Settings.h"
#include "bookkeeping/Primanota.h"
#include "platform/core/Italian.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

namespace bookkeeping {

namespace righe {

bool Empty(const QVariant &value)
{
    // A numeric zero is not empty; only null and blank text are.
    return value.isNull() || (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty());
}

int IntOf(const QVariant &value)
{
    // Text that is not a number also gives 0, since toInt fails that way.
    return Empty(value) ? 0 : value.toInt();
}

QVariant DateOf(const QVariant &value)
{
    // The null keeps the date type, so it still counts as a date where it is bound or stored.
    if (Empty(value)) return QVariant(QMetaType(QMetaType::QDate));
    if (value.typeId() == QMetaType::QDateTime) return value.toDateTime().date();
    return value.toDate();
}

QString SegnoOpposto(const QString &segno)
{
    return segno == QLatin1String("D") ? QStringLiteral("A") : QStringLiteral("D");
}

bool Next(QSqlQuery &query)
{
    if (query.next()) return true;
    // next() answers false both at the end and on a failed fetch; only lastError tells the two
    // apart.
    if (query.lastError().isValid()) throw db::ServerError(query.lastError());
    return false;
}

} // namespace righe

using namespace righe;

// ---- Settlement ------------------------------------------------------------------------------

QList<ScadenzaAperta> Primanota::ScadenzeConto(int codMas, int codSub) const
{
    // An instalment meets its registration by PROTOCOLLO and its journal line by SERIEPRIMA; the
    // account filter applies to that line.
    QSqlQuery q = m_dati.Database2->Run(
        QStringLiteral(
            "select r.divisa,r.generale,s.rata,s.scadenza,s.appunto,s.conto,s.importo,p.cod_mas,p.cod_sub,"
            "p.segno,s.seriescad,s.serieprima,p.importo,s.note\n"
            "from registro r,primanota p,scadenze s\n"
            "where s.protocollo=r.protocollo and s.serieprima=p.serieprima and p.cod_mas=? and p.cod_sub=?\n"
            "order by scadenza"),
        {codMas, codSub});
    QList<ScadenzaAperta> list;
    while (Next(q)) {
        // Values are read by position, in the order of the select list, because both SCADENZE and
        // PRIMANOTA supply a column named IMPORTO (6 and 12).
        ScadenzaAperta s;
        s.divisa = q.value(0).toString();
        s.generale = q.value(1).toInt();
        s.rata = q.value(2).toDouble();
        s.scadenza = DateOf(q.value(3)).toDate();
        s.appunto = q.value(4).toString();
        // A null CONTO becomes 0, which SaldaScadenze takes as no bank line for this instalment.
        s.conto = IntOf(q.value(5));
        s.importo = q.value(6).toDouble();
        s.codMas = q.value(7).toInt();
        s.codSub = q.value(8).toInt();
        s.segno = q.value(9).toString();
        s.seriescad = q.value(10).toInt();
        s.serieprima = q.value(11).toInt();
        s.importoRiga = q.value(12).toDouble();
        s.note = q.value(13).toString();
        list << s;
    }
    return list;
}

// Totals what is left of each instalment, RATA less IMPORTO, positive for "A" and negative for
// "D". With rata 100 and importo 30, an "A" instalment adds 70 and a "D" one takes 70 away.
// Amounts become Money before the subtraction, so the sum does not run in doubles, and no currency
// is converted.
Money Primanota::Selezione(const QList<ScadenzaAperta> &scelte)
{
    Money somma;
    for (const ScadenzaAperta &s : scelte) {
        const Money rata = Money::FromDouble(s.rata), importo = Money::FromDouble(s.importo);
        somma = somma + (s.segno == QLatin1String("A") ? rata - importo : importo - rata);
    }
    return somma;
}

// Works in three steps: a line on the opposite side for each instalment, then a bank line for each
// one with a CONTO, then one balancing line if a difference remains and bilancioAutomatico asks
// for it. For a "D" instalment of 100 without CONTO it writes "A" 100 and balances with "D" 100.
// If its IMPORTO is 100 and CONTO is set, the bank line is "D" 100, the difference is zero and no
// balancing line follows.
void Primanota::SaldaScadenze(const QList<ScadenzaAperta> &scelte, bool bilancioAutomatico)
{
    if (scelte.isEmpty()) return;
    db::Database &main = *m_dati.Database2;
    // Lowered while the lines are written and raised again on both ways out, just before the
    // single CalcolaSaldo.
    CalcoloSaldoAttivo = false;
    try {
        // Edits still pending are dropped, so that the Edit and Append calls below start from
        // tables in Browse.
        for (db::Table *table : {Table4, Table5, Table2})
            if (table->State() != db::DataSetState::Browse) table->Cancel();
        const QString divisa = Table1->FieldByName(QStringLiteral("Divisa")).AsString();
        Money differenza;
        QString prefisso, ultimaDescrizione;
        // Running "D" minus "A" of the lines written; each call must go with one imposta call of
        // the same sign and amount, or the balancing line comes out wrong.
        auto segnaDifferenza = [&differenza](const QString &segno, double importo) {
            const Money amount = Money::FromDouble(importo);
            differenza = segno == QLatin1String("D") ? differenza + amount : differenza - amount;
        };
        // Only the first instalment may overwrite the current line; the rest are appended.
        auto nuovaRiga = [this](bool sovrascrivi) {
            if (sovrascrivi && !Table2->IsEmpty())
                Table2->Edit();
            else
                Table2->Append();
        };
        auto imposta = [this](double importo, int codMas, int codSub, const QString &segno,
                              const QString &descrizione) {
            Table2->FieldByName(QStringLiteral("SEGNO")).SetAsString(segno);
            Table2->FieldByName(QStringLiteral("Importo")).SetAsFloat(importo);
            Table2->FieldByName(QStringLiteral("COD_MAS")).SetAsInteger(codMas);
            Table2->FieldByName(QStringLiteral("COD_SUB")).SetAsInteger(codSub);
            // Descriptions are cut to 40 characters here, whatever the caller passes.
            Table2->FieldByName(QStringLiteral("Descrizione")).SetAsString(descrizione.left(40));
            Table2->Post();
        };
        bool prima = true;
        for (const ScadenzaAperta &s : scelte) {
            nuovaRiga(prima);
            prima = false;
            const QString segno = SegnoOpposto(s.segno);
            // Amounts go from the instalment's currency to that of the registration, since the new
            // lines belong to the latter.
            const double importo = m_dati.Cambia(s.divisa, divisa, s.rata);
            const QString fonte =
                m_dati.Mastri->Lookup(QStringLiteral("COD_MAS"), s.codMas, QStringLiteral("FONTE"))
                    .toString();
            if (fonte == QLatin1String("Clienti"))
                prefisso = QStringLiteral("Incasso ");
            else if (fonte == QLatin1String("Fornitori"))
                prefisso = QStringLiteral("Pagamento ");
            QString descrizione = s.note;
            QSqlQuery doc =
                main.Run(QStringLiteral("SELECT TIPODOC, NUMDOC, DATADOC FROM FATTURE WHERE SERIEPRIMA = ?"),
                         {s.serieprima});
            // A line with a document is described by type, number and date; without one the
            // instalment's own note stays.
            if (Next(doc))
                descrizione = prefisso + doc.value(0).toString() + QStringLiteral(" Nr. ") +
                              doc.value(1).toString() + QStringLiteral(" del ") +
                              FormatDate(DateOf(doc.value(2)).toDate());
            segnaDifferenza(segno, importo);
            imposta(importo, s.codMas, s.codSub, segno, descrizione);
            ultimaDescrizione = descrizione.left(40);

            // The due date is appended after its line has been posted, and keeps the keys of the
            // instalment and line it settles in Rifscad and Rifprima.
            Table5->Append();
            Table5->FieldByName(QStringLiteral("Rifscad")).SetAsInteger(s.seriescad);
            Table5->FieldByName(QStringLiteral("Rifprima")).SetAsInteger(s.serieprima);
            Table5->FieldByName(QStringLiteral("Scadenza"))
                .SetValue(s.scadenza.isValid() ? QVariant(s.scadenza) : QVariant());
            Table5->FieldByName(QStringLiteral("Appunto")).SetAsString(s.appunto);
            Table5->FieldByName(QStringLiteral("Rata")).SetAsFloat(importo);
            Table5->FieldByName(QStringLiteral("Importo"))
                .SetAsFloat(m_dati.Cambia(s.divisa, divisa, s.importo));
            Table5->FieldByName(QStringLiteral("Conto")).SetAsInteger(s.conto);
            Table5->Post();

            // The document's commissions, in the share this instalment has of the document line.
            const double quota = s.importoRiga == 0 ? 0 : s.rata / s.importoRiga;
            QSqlQuery provv =
                main.Run(QStringLiteral("SELECT COD_SUB, PERC_PROVV, BASE_PROVV, EXTRA FROM PROVVIGIONI "
                                        "WHERE SERIEPRIMA = ? ORDER BY SERIEPROVV"),
                         {s.serieprima});
            while (Next(provv)) {
                Table4->Append();
                // Raised after Append and lowered before Post, so it covers only the field
                // assignments; the catch below lowers it too if one of them throws.
                m_ricalcolo = true;
                const double perc = provv.value(1).toDouble();
                const double base = m_dati.Cambia(s.divisa, divisa, provv.value(2).toDouble()) * quota;
                Table4->FieldByName(QStringLiteral("Cod_Sub")).SetValue(provv.value(0));
                Table4->FieldByName(QStringLiteral("Perc_Provv")).SetAsFloat(perc);
                Table4->FieldByName(QStringLiteral("Base_Provv")).SetAsFloat(base);
                Table4->FieldByName(QStringLiteral("Extra"))
                    .SetAsFloat(m_dati.Cambia(s.divisa, divisa, provv.value(3).toDouble()) * quota);
                Table4->FieldByName(QStringLiteral("Provvig")).SetAsFloat(perc * base / 100);
                m_ricalcolo = false;
                Table4->Post();
            }
        }
        // The bank lines come in a second pass, after all the settled lines, and take the
        // instalment's own sign because they are its counterpart.
        for (const ScadenzaAperta &s : scelte) {
            if (s.conto <= 0) continue;
            const double importo = m_dati.Cambia(s.divisa, divisa, s.importo);
            nuovaRiga(false);
            segnaDifferenza(s.segno, importo);
            imposta(importo, app::SettingInteger(QStringLiteral("Conto_Corrente")), s.conto, s.segno,
                    QStringLiteral("Assegno nr. ") + s.appunto);
        }
        // A positive difference means too much "D", so the balancing line goes to "A", and the
        // reverse. It has the single instalment's description, or a common text when several were
        // chosen.
        if (!differenza.IsZero() && bilancioAutomatico) {
            nuovaRiga(false);
            imposta(std::abs(differenza.ToDouble()), app::SettingInteger(QStringLiteral("Conto_Default")),
                    app::SettingInteger(QStringLiteral("Sotto_Disp")),
                    differenza >= Money() ? QStringLiteral("A") : QStringLiteral("D"),
                    scelte.size() == 1 ? ultimaDescrizione : testi::PagamentiDiversi);
        }
    } catch (...) {
        m_ricalcolo = false;
        CalcoloSaldoAttivo = true;
        CalcolaSaldo();
        throw;
    }
    CalcoloSaldoAttivo = true;
    CalcolaSaldo();
}

// Captions come from the registration model of the current Registro and document type: the names
// of its three sub-accounts, in order, or fixed captions when there is no such model.
QStringList Primanota::DidascalieImporti(const QString &tipoDoc) const
{
    QSqlQuery modello = m_dati.Database2->Run(
        QStringLiteral(
            "SELECT SOTTOCONTOVOCE1, SOTTOCONTOVOCE2, SOTTOCONTOVOCE3 FROM MODREG WHERE FONTE = ? AND "
            "DOCUMENTO = ?"),
        {Registro, tipoDoc});
    if (!Next(modello))
        return {QStringLiteral("Imponibile"), QStringLiteral("Iva"), QStringLiteral("Altri Importi")};
    QStringList captions;
    for (int i = 0; i < 3; ++i)
        captions << m_dati.Sottoconti
                        ->Lookup(QStringLiteral("COD_SUB"), IntOf(modello.value(i)),
                                 QStringLiteral("SOTTOCONTO"))
                        .toString();
    return captions;
}

} // namespace bookkeeping
