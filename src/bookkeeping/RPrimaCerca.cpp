/*
 * Turns the search fields into an SQL condition with one bound value, and looks up ledger and
 * sub-account names for the rows found. CostruisciRicerca picks the SQL pieces from fixed tables
 * by enum value, while Converti gives the typed text the type of the searched field. NomiConti
 * works apart from that: Calcola is called for a row, and Conto and Partita both go through Fonte,
 * which loads the ledger first.
 */
#include "bookkeeping/RPrimaCerca.h"

#include "platform/core/Italian.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <QDateTime>
#include <QLocale>
#include <QSqlQuery>

namespace bookkeeping {

QStringList SqlRicercaPrimanota()
{
    // The number shown and searched as the protocol is r.generale; protocollo only joins the two
    // tables.
    return {QStringLiteral("select r.datareg,r.divisa,r.generale,r.tiporeg,p.importo,p.descrizione,p.cod_mas,"
                           "p.cod_sub,p.segno"),
            QStringLiteral("from registro r,primanota p"), QStringLiteral("where p.protocollo=r.protocollo")};
}

namespace {

QVariant Converti(CampoRicerca campo, const QString &testo)
{
    switch (campo) {
    case CampoRicerca::DataRegistrazione: {
        // The date becomes midnight of that day, so "Maggiore" compares with 00:00 of the day
        // typed, not with its end.
        const QDate data = ParseDate(testo);
        if (!data.isValid()) throw ValoreRicercaError();
        return QDateTime(data, QTime(0, 0));
    }
    case CampoRicerca::Protocollo: {
        bool ok = false;
        // toInt refuses decimals and numbers beyond the int range: "12,5" and "3000000000" both
        // end in ValoreRicercaError.
        const int numero = testo.trimmed().toInt(&ok);
        if (!ok) throw ValoreRicercaError();
        return numero;
    }
    case CampoRicerca::Importo:
        break;
    }
    QString numero = testo.trimmed();
    // Each comma becomes a point, so thousands separators are not understood: "12,50" gives 12.5,
    // "1.234" gives 1.234, and "1.234,50" becomes "1.234.50" and is refused.
    numero.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double importo = QLocale::c().toDouble(numero, &ok);
    if (!ok) throw ValoreRicercaError();
    return importo;
}

} // namespace

RicercaPrimanota CostruisciRicerca(CampoRicerca campo, CondizioneRicerca condizione, CampoRicerca ordine,
                                   const QString &valore)
{
    RicercaPrimanota ricerca;
    if (valore.trimmed().isEmpty()) return ricerca;
    ricerca.valore = Converti(campo, valore);
    // These three tables are indexed by the enum values, so a new field or comparison needs its
    // entry at the same position. The cast brings the stored amount to two decimals before it is
    // compared.
    static const QString espressioni[] = {QStringLiteral("r.datareg"), QStringLiteral("r.generale"),
                                          QStringLiteral("cast(p.importo as numeric(15,2))")};
    static const QString operatori[] = {QStringLiteral("="), QStringLiteral("<"), QStringLiteral(">"),
                                        QStringLiteral("<>")};
    static const QString ordini[] = {QStringLiteral("datareg"), QStringLiteral("generale"),
                                     QStringLiteral("importo")};
    // The typed text does not enter the SQL; only table entries are joined here and the value
    // travels in ricerca.valore.
    ricerca.condizione = QStringLiteral(" and ") + espressioni[int(campo)] + operatori[int(condizione)] +
                         QStringLiteral(":valore ORDER BY ") + ordini[int(ordine)];
    return ricerca;
}

// --- NomiConti ---------------------------------------------------------------------------------------

NomiConti::NomiConti(db::Database &database) : m_database(database) {}

QString NomiConti::Fonte(int codMas)
{
    auto mastro = m_mastri.constFind(codMas);
    if (mastro == m_mastri.constEnd()) {
        QSqlQuery row =
            m_database.Run(QStringLiteral("SELECT DES_MAS, FONTE FROM MASTRI WHERE COD_MAS = ?"), {codMas});
        // A ledger that is not found is stored as two empty strings, so it is not queried again
        // and value(1) stays valid.
        mastro = m_mastri.insert(codMas, db::Avanti(row)
                                             ? QStringList{row.value(0).toString(), row.value(1).toString()}
                                             : QStringList{QString(), QString()});
    }
    return mastro->value(1);
}

QString NomiConti::Conto(int codMas)
{
    // Called for its effect: it makes sure m_mastri holds the ledger, whose name is then element
    // 0.
    Fonte(codMas);
    return m_mastri.value(codMas).value(0);
}

QString NomiConti::Partita(int codMas, int codSub)
{
    const QString fonte = Fonte(codMas);
    // The slash keeps pairs apart: ledger 1 with sub-account 23 gives "1/23", ledger 12 with 3
    // gives "12/3".
    const QString key = QString::number(codMas) + QLatin1Char('/') + QString::number(codSub);
    auto partita = m_partite.constFind(key);
    if (partita != m_partite.constEnd()) return *partita;
    QString sql;
    // The source is compared exactly, case included. Any other text, and the empty source of a
    // ledger not found, falls to SOTTOCONTI.
    if (fonte == QLatin1String("Clienti"))
        sql = QStringLiteral("SELECT NOMINATIVO FROM CLIENTI WHERE COD_CLI = ?");
    else if (fonte == QLatin1String("Fornitori"))
        sql = QStringLiteral("SELECT NOMINATIVO FROM FORNITORI WHERE COD_CLI = ?");
    else if (fonte == QLatin1String("Agenti"))
        sql = QStringLiteral("SELECT NOMINATIVO FROM AGENTI WHERE COD_CLI = ?");
    else
        sql = QStringLiteral("SELECT SOTTOCONTO FROM SOTTOCONTI WHERE COD_SUB = ?");
    QSqlQuery row = m_database.Run(sql, {codSub});
    return *m_partite.insert(key, db::Avanti(row) ? row.value(0).toString() : QString());
}

void NomiConti::Calcola(db::Dataset &ds)
{
    const int codMas = ds.FieldByName(QStringLiteral("COD_MAS")).AsInteger();
    const int codSub = ds.FieldByName(QStringLiteral("COD_SUB")).AsInteger();
    ds.FieldByName(QStringLiteral("Conto")).SetAsString(Conto(codMas));
    // Sub-account 0 stands for none: Partita is left empty without a query.
    ds.FieldByName(QStringLiteral("Partita")).SetAsString(codSub != 0 ? Partita(codMas, codSub) : QString());
}

} // namespace bookkeeping
