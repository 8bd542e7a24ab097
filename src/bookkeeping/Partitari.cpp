/*
 * Produces the ledger of one account over a period and the list of its open due dates, with
 * amounts converted into the currency asked for. Carica stores the criteria, works out the opening
 * and closing balances and only then opens the lines. CaricaSospesi reuses those criteria and the
 * closing balance, so it has to follow Carica, and CalcDisp adds up what it loaded. The
 * calculated-field handlers read the same shared state while records are fetched, which is why it
 * is filled in before either query opens.
 */
#include "bookkeeping/Partitari.h"

#include "app/Dati.h"
#include "app/Settings.h"
#include "platform/core/Mask.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <QDateTime>
#include <QSqlQuery>

namespace bookkeeping {

QString testi::SaldoAl(const QString &data)
{
    return QStringLiteral(" Saldo al  ") + data + QLatin1Char(' ');
}

namespace {

// Midnight at the start of the day. Periods are compared as "from this midnight up to, but not
// including, the next", so lines with a time of day fall on the right date.
QDateTime Giorno(const QDate &date)
{
    return QDateTime(date, QTime(0, 0));
}

// CampiScadenze fills only one of NDare and NAvere for a due date; the other stays null and has to
// add nothing.
double Valore(const QVariant &v)
{
    return v.isNull() ? 0 : v.toDouble();
}

} // namespace

// The shared ledger table is opened before the lookup. The result is trimmed because
// ContiDelMastro compares it exactly, and trailing blanks would send it to the fallback.
QString FonteMastro(TDati &dati, int codMas)
{
    TDati::OpenShared(dati.Mastri);
    return dati.Mastri->Lookup(QStringLiteral("COD_MAS"), codMas, QStringLiteral("FONTE"))
        .toString()
        .trimmed();
}

// Tells where the accounts of a ledger are kept: table, key column and name column. Any other
// source, an empty one included, falls through to CLIENTI. The names are fixed literals, which
// lets Controparte put them into its SQL text while the account code is bound as a value.
ElencoConti ContiDelMastro(const QString &fonte)
{
    if (fonte == QLatin1String("Fornitori"))
        return {QStringLiteral("FORNITORI"), QStringLiteral("COD_CLI"), QStringLiteral("NOMINATIVO"), false};
    if (fonte == QLatin1String("Agenti"))
        return {QStringLiteral("AGENTI"), QStringLiteral("COD_CLI"), QStringLiteral("NOMINATIVO"), false};
    if (fonte == QLatin1String("Sottoconti"))
        return {QStringLiteral("SOTTOCONTI"), QStringLiteral("COD_SUB"), QStringLiteral("SOTTOCONTO"), true};
    return {QStringLiteral("CLIENTI"), QStringLiteral("COD_CLI"), QStringLiteral("NOMINATIVO"), false};
}

// Gets both balances in one query. The end date is exclusive: with inizio 1 March and fine 1
// April, the opening balance covers lines before 1 March and the closing one everything up to the
// end of 31 March.
SaldiConto SaldiDelConto(db::Database &database, int codMas, int codSub, const QDate &inizio,
                         const QDate &fine)
{
    // Each line is converted and rounded on the server, as the printed balances always were; the
    // account's lines are never summed here.
    QSqlQuery query = database.Run(
        QStringLiteral("select sum(case when s.datareg<? then cast(s.saldo*d.cambio as numeric(15,2)) end), "
                       "sum(cast(s.saldo*d.cambio as numeric(15,2))) "
                       "from scheda(?,?) s, divise d where s.div=d.div and s.datareg<?"),
        {Giorno(inizio), codMas, codSub, Giorno(fine)});
    SaldiConto saldi;
    if (db::Avanti(query)) {
        // A sum over no lines is null, and the balance then keeps its initial value. An account
        // first used within the period has a null opening sum but a closing one.
        if (!query.value(0).isNull()) saldi.inizio = Money::FromDouble(query.value(0).toDouble());
        if (!query.value(1).isNull()) saldi.fine = Money::FromDouble(query.value(1).toDouble());
    }
    return saldi;
}

// Zero counts as "A": 0.00 and 25.00 give "A", -25.00 gives "D".
QString LetteraSaldo(Money valore)
{
    return valore >= Money() ? QStringLiteral("A") : QStringLiteral("D");
}

// The value is formatted with its sign, so formato decides how a negative amount looks next to its
// "D". The colour depends on the ledger as well as on the letter.
TestoSaldo FormattaSaldo(TDati &dati, int codMas, Money valore, const QString &formato)
{
    const QString lettera = LetteraSaldo(valore);
    return {FormatFloat(formato, valore.ToDouble()) + QLatin1Char(' ') + lettera,
            dati.ColoreSegno(codMas, lettera)};
}

// ---- Ledger -------------------------------------------------------------------------------------

Partitario::Partitario(TDati &dati, db::Query &righe, db::Query &scadenze)
    : m_dati(dati), m_cambi(std::in_place, dati), m_righe(righe), m_scadenze(scadenze)
{
    m_righe.SetSQL(SqlRighe({}));
    for (const char *name : {"NDare", "NAvere", "SaldoIniziale"})
        m_dati.Display(m_righe.AddCalcField(QLatin1String(name), db::FieldType::Float));
    m_righe.FieldByName(QStringLiteral("NDare")).SetDisplayLabel(QStringLiteral("Dare"));
    m_righe.FieldByName(QStringLiteral("NAvere")).SetDisplayLabel(QStringLiteral("Avere"));
    // The queries belong to the caller, but this handler and the one for the due dates hold a
    // pointer to this object. It must therefore stay alive as long as either query can still
    // calculate fields.
    m_righe.OnCalcFields = [this](db::Dataset &ds) { CampiRighe(ds); };
    m_righe.SetReadOnly(true);

    // The list has one entry per clause, with the condition at index 2. CaricaSospesi replaces
    // that entry by number, so the clauses must keep their positions.
    m_scadenze.SetSQL(QStringList{
        QStringLiteral(
            "select r.divisa,r.generale,s.scadenza,s.appunto,s.conto,s.importo,p.cod_mas,p.cod_sub,"
            "p.segno,s.serieprima,s.postit,s.note,f.numdoc,f.datadoc,f.tipodoc,c.sottoconto as "
            "nomedisp"),
        QStringLiteral("from scadenze s join registro r on s.protocollo=r.protocollo join primanota p on "
                       "s.serieprima=p.serieprima left join fatture f on f.serieprima=s.serieprima left join "
                       "sottoconti c on c.cod_sub=s.conto"),
        QStringLiteral("where p.cod_mas=:cmas and p.cod_sub=:csot and s.scadenza<:fine and s.importo<>0"),
        QStringLiteral("order by s.scadenza")});
    for (const char *name : {"NDare", "NAvere", "SaldoParziale"})
        m_dati.Display(m_scadenze.AddCalcField(QLatin1String(name), db::FieldType::Float));
    m_scadenze.FieldByName(QStringLiteral("NDare")).SetDisplayLabel(QStringLiteral("Dare"));
    m_scadenze.FieldByName(QStringLiteral("NAvere")).SetDisplayLabel(QStringLiteral("Avere"));
    m_scadenze.AddCalcField(QStringLiteral("NomeMov"), db::FieldType::String, 40)
        .SetDisplayLabel(QStringLiteral("Partita"));
    m_scadenze.OnCalcFields = [this](db::Dataset &ds) { CampiScadenze(ds); };
    m_scadenze.SetReadOnly(true);
}

QString Partitario::SqlRighe(const CriteriPartitario &criteri)
{
    // The period is bound as dates: the last day counts whatever the time of its lines.
    QString sql = QStringLiteral(
        "SELECT r.datareg,r.divisa,r.generale,p.descrizione,p.dare,p.avere,p.serieprima,p.importo,r.num_mag,"
        "p.protocollo,f.numreg as reg,f.mesereg as mese,d.magazzino as centro "
        "FROM primanota p JOIN registro r ON p.protocollo=r.protocollo "
        "LEFT JOIN fatture f ON f.serieprima=p.serieprima LEFT JOIN depositi d ON d.num_mag=r.num_mag "
        "WHERE p.cod_sub=:cod_sub AND p.cod_mas=:cod_mas AND r.datareg>=:dal AND r.datareg<:fine");
    if (criteri.soloImporti) sql += QStringLiteral(" AND p.importo<>0");
    // The centro parameter exists only when this clause is added. Carica binds it under the same
    // condition, and the two tests have to stay alike.
    if (criteri.centro > 0) sql += QStringLiteral(" AND r.num_mag=:centro");
    sql += QStringLiteral(" ORDER BY r.datareg,p.protocollo");
    return sql;
}

void Partitario::Chiudi()
{
    m_righe.Close();
    m_scadenze.Close();
    m_caricato = false;
    m_inizio = m_fine = Money();
}

void Partitario::Carica(const CriteriPartitario &criteri)
{
    Chiudi();
    m_criteri = criteri;
    m_nomi.clear();
    // A new converter for each load, like the emptied name cache above, so that nothing kept from
    // the previous load shows up in this one.
    m_cambi.emplace(m_dati);
    m_righe.SetSQL(SqlRighe(criteri));
    m_righe.ParamByName(QStringLiteral("cod_mas")).SetAsInteger(criteri.codMas);
    m_righe.ParamByName(QStringLiteral("cod_sub")).SetAsInteger(criteri.codSub);
    m_righe.ParamByName(QStringLiteral("dal")).SetAsDateTime(Giorno(criteri.dal));
    // The day after the last one, to go with the "<" in the query: for a period ending 31 March
    // the limit is 1 April at midnight, and a line of 31 March at 15:30 is included.
    m_righe.ParamByName(QStringLiteral("fine")).SetAsDateTime(Giorno(criteri.al.addDays(1)));
    if (criteri.centro > 0) m_righe.ParamByName(QStringLiteral("centro")).SetAsInteger(criteri.centro);

    // The balances come before the lines: the lines show the opening balance.
    const QString azienda = app::Setting(QStringLiteral("Divisa"));
    // The server's balances are in the company currency from the settings. They are converted only
    // if the criteria ask for another one, and zero needs no rate.
    auto riporto = [&](Money saldo) {
        if (saldo.IsZero() || azienda == criteri.divisa) return saldo;
        return Money::FromDouble(m_dati.Cambia(azienda, criteri.divisa, saldo.ToDouble()));
    };
    try {
        const SaldiConto saldi = SaldiDelConto(*m_dati.Database2, criteri.codMas, criteri.codSub, criteri.dal,
                                               criteri.al.addDays(1));
        m_inizio = riporto(saldi.inizio);
        m_fine = riporto(saldi.fine);
        m_righe.Open();
        // The lines are sorted by date, so this stops on the latest one.
        m_righe.Last();
    } catch (...) {
        // Clears the balances and closes whatever was opened, so a failed load never leaves
        // figures of one account beside the lines of another. The caller still receives the error.
        Chiudi();
        throw;
    }
    m_caricato = true;
}

void Partitario::CampiRighe(db::Dataset &ds)
{
    // A record without GENERALE gets no converted amounts, and no rate is looked up for it.
    if (ds.FieldByName(QStringLiteral("GENERALE")).IsNull()) return;
    const QString da = ds.FieldByName(QStringLiteral("DIVISA")).AsString();
    ds.FieldByName(QStringLiteral("NDare"))
        .SetAsFloat(m_cambi->Cambia(da, m_criteri.divisa, ds.FieldByName(QStringLiteral("DARE")).AsFloat()));
    ds.FieldByName(QStringLiteral("NAvere"))
        .SetAsFloat(m_cambi->Cambia(da, m_criteri.divisa, ds.FieldByName(QStringLiteral("AVERE")).AsFloat()));
    ds.FieldByName(QStringLiteral("SaldoIniziale")).SetAsFloat(m_inizio.ToDouble());
}

void Partitario::CaricaSospesi()
{
    m_scadenze.Close();
    // An account in the ledger set as Conto_Corrente is one that payments go through. Its due
    // dates are those naming it in s.conto; for any other account they are those of its own
    // journal lines.
    m_perPagamento = m_criteri.codMas == app::SettingInteger(QStringLiteral("Conto_Corrente"));
    m_scadenze.SetSQLLine(
        2, m_perPagamento
               ? QStringLiteral("where s.conto=:csot and s.scadenza<:fine and s.importo<>0")
               : QStringLiteral(
                     "where p.cod_mas=:cmas and p.cod_sub=:csot and s.scadenza<:fine and s.importo<>0"));
    // Only the second form of the condition contains cmas, so it is bound only then.
    if (!m_perPagamento) m_scadenze.ParamByName(QStringLiteral("cmas")).SetAsInteger(m_criteri.codMas);
    m_scadenze.ParamByName(QStringLiteral("csot")).SetAsInteger(m_criteri.codSub);
    // There is no lower limit: due dates older than the start of the period are listed too, as
    // long as an amount is open.
    m_scadenze.ParamByName(QStringLiteral("fine")).SetAsDateTime(Giorno(m_criteri.al.addDays(1)));
    m_scadenze.Open();
}

QString Partitario::Controparte(int codMas, int codSub)
{
    // The slash keeps accounts apart: ledger 1 with account 12 and ledger 11 with account 2 would
    // both read "112" without it. Each name is queried once per load, and an empty result is
    // remembered as well.
    const QString chiave = QStringLiteral("%1/%2").arg(codMas).arg(codSub);
    auto it = m_nomi.constFind(chiave);
    if (it != m_nomi.constEnd()) return *it;
    const ElencoConti elenco = ContiDelMastro(FonteMastro(m_dati, codMas));
    const QString nome = m_dati.Database2
                             ->SelectValue(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                               .arg(elenco.nome, elenco.tabella, elenco.chiave),
                                           {codSub})
                             .toString();
    m_nomi.insert(chiave, nome);
    return nome;
}

void Partitario::CampiScadenze(db::Dataset &ds)
{
    if (ds.FieldByName(QStringLiteral("GENERALE")).IsNull()) return;
    const QString nomeDisp = ds.FieldByName(QStringLiteral("NOMEDISP")).AsString();
    // For a paying account the useful name is the other party of the journal line. For any other
    // account it is that of the paying account, which the query has already joined in.
    ds.FieldByName(QStringLiteral("NomeMov"))
        .SetAsString(m_perPagamento ? Controparte(ds.FieldByName(QStringLiteral("COD_MAS")).AsInteger(),
                                                  ds.FieldByName(QStringLiteral("COD_SUB")).AsInteger())
                                    : nomeDisp);
    const double importo =
        m_cambi->Cambia(ds.FieldByName(QStringLiteral("DIVISA")).AsString(), m_criteri.divisa,
                        ds.FieldByName(QStringLiteral("IMPORTO")).AsFloat());
    const QString segno = ds.FieldByName(QStringLiteral("SEGNO")).AsString();
    // The account's own due date shows on the side that will settle it; one paid through a
    // paying account on the side it will move that account.
    const bool dare = m_perPagamento ? segno == QLatin1String("D") : segno == QLatin1String("A");
    // For an account's own due date of 200.00 with sign "A", NDare gets 200.00 and NAvere stays
    // null. Seen from the paying account, the same due date goes to NAvere.
    ds.FieldByName(dare ? QStringLiteral("NDare") : QStringLiteral("NAvere")).SetAsFloat(importo);
    // Each record carries the same closing balance, the one left by the last Carica.
    ds.FieldByName(QStringLiteral("SaldoParziale")).SetAsFloat(m_fine.ToDouble());
}

TotaliSospesi Partitario::CalcDisp()
{
    TotaliSospesi t;
    // With no due dates loaded the totals are returned as they start out.
    if (!m_scadenze.Active()) return t;
    db::DisabledControls quiet(m_scadenze);
    const int count = m_scadenze.RecordCount();
    const int nDare = m_scadenze.FieldByName(QStringLiteral("NDare")).Index();
    const int nAvere = m_scadenze.FieldByName(QStringLiteral("NAvere")).Index();
    // Goes through the rows by number, leaving the current record where it is. Amounts are turned
    // into Money one at a time before being added, so the totals are not built up in floating
    // point.
    for (int row = 0; row < count; ++row) {
        t.dare += Money::FromDouble(Valore(m_scadenze.ValueAt(row, nDare)));
        t.avere += Money::FromDouble(Valore(m_scadenze.ValueAt(row, nAvere)));
    }
    return t;
}

} // namespace bookkeeping
