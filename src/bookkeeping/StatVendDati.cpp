/*
 * Computes the figures behind the two statistics windows. StatisticheVenduto adds ledger lines
 * into tables indexed by view and cell, with cell 0 as the total, and AggiornaCopieLocali copies
 * them into local database tables. Fatturato instead lets the database group invoices by document
 * kind and derives average and share as calculated fields.
 */
#include "bookkeeping/StatVendDati.h"

#include "app/Dati.h"
#include "platform/core/Mask.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <QDateTime>
#include <QSqlQuery>

namespace bookkeeping {

namespace {

const char *const kGiorni[] = {"Totali",  "Lunedi",  "Martedi", "Mercoledi",
                               "Giovedi", "Venerdi", "Sabato",  "Domenica"};
const char *const kMesi[] = {"Totali", "Gennaio", "Febbraio",  "Marzo",   "Aprile",   "Maggio",  "Giugno",
                             "Luglio", "Agosto",  "Settembre", "Ottobre", "Novembre", "Dicembre"};

double Valore(const QVariant &v)
{
    return v.isNull() ? 0 : v.toDouble();
}

} // namespace

// The cell is not checked for months and must be 0 to 12. Cell 3 gives "Mercoledi" by weekday and
// "Marzo" by month; weekday cells above 7 have no name.
QString StatisticheVenduto::Etichetta(int vista, int cella)
{
    if (vista == Giornaliero) return cella <= 7 ? QString::fromUtf8(kGiorni[cella]) : QString();
    return QString::fromUtf8(kMesi[cella]);
}

void StatisticheVenduto::Azzera()
{
    importi = {};
    numeri = {};
}

// Needs a valid date, since QDate returns 0 for the day and month of an invalid one and 0 is the
// totals cell. The count totals differ by view: with two lines in March and one in April, the
// weekday total counts 3 and the month total 2. For amounts summing to 200, the total average is
// thus 66,67 per line or 100 per month.
void StatisticheVenduto::Aggiungi(const QDate &data, double valore)
{
    const int giorno = data.dayOfWeek(); // 1 Monday .. 7 Sunday
    const int mese = data.month();
    importi[Giornaliero][giorno] += valore;
    importi[Giornaliero][0] += valore;
    numeri[Giornaliero][giorno] += 1;
    numeri[Giornaliero][0] += 1;
    // A month counts once in the total however its amounts add up.
    if (numeri[Mensile][mese] == 0) numeri[Mensile][0] += 1;
    numeri[Mensile][mese] += 1;
    importi[Mensile][mese] += valore;
    importi[Mensile][0] += valore;
}

void StatisticheVenduto::Somma(db::Dataset &righe)
{
    // Cleared before the test, so a closed dataset leaves zeros and not the sums of an earlier
    // run.
    Azzera();
    if (!righe.Active()) return;
    db::DisabledControls quiet(righe);
    const int count = righe.RecordCount();
    // The column positions are looked up once and then used for reading every row.
    const int data = righe.FieldByName(QStringLiteral("DATAREG")).Index();
    const int dare = righe.FieldByName(QStringLiteral("NDare")).Index();
    const int avere = righe.FieldByName(QStringLiteral("NAvere")).Index();
    for (int row = 0; row < count; ++row) {
        const QVariant giorno = righe.ValueAt(row, data);
        // A line without a date belongs to no weekday or month and is left out of the totals as
        // well.
        if (giorno.isNull()) continue;
        const QDate date =
            giorno.typeId() == QMetaType::QDateTime ? giorno.toDateTime().date() : giorno.toDate();
        // Credit counts as positive and debit as negative, with null as 0: a credit of 120 adds
        // 120, a debit of 30 takes 30 away.
        Aggiungi(date, Valore(righe.ValueAt(row, avere)) - Valore(righe.ValueAt(row, dare)));
    }
}

QString StatisticheVenduto::TestoImporto(int vista, int cella, const QString &formato) const
{
    return FormatFloat(formato, importi[vista][cella]);
}

QString StatisticheVenduto::TestoNumero(int vista, int cella) const
{
    return FormatFloat(QStringLiteral("####0"), numeri[vista][cella]);
}

QString StatisticheVenduto::TestoMedia(int vista, int cella, const QString &formato) const
{
    const double numero = numeri[vista][cella];
    // Avoids dividing by zero for a day or month without lines; this text does not follow the
    // format passed in.
    if (numero <= 0) return QStringLiteral("0,00");
    return FormatFloat(formato, importi[vista][cella] / numero);
}

QString StatisticheVenduto::TestoIncidenza(int vista, int cella) const
{
    const double totale = importi[vista][0];
    // A total of 0 gives a share of 0 instead of a division by zero. With a total of 200, a cell
    // of 50 gives 25.00 percent before formatting.
    return FormatFloat(QStringLiteral("##0.00"), totale == 0 ? 0 : importi[vista][cella] / totale * 100);
}

// Only updates, so the rows for the days and months must already exist in the tables. The totals
// in cell 0 are not written. Commit is reached after all 19 updates, 7 days and 12 months, have
// run.
void AggiornaCopieLocali(db::Database &local, const StatisticheVenduto &s)
{
    db::Transaction transaction(local);
    auto scrivi = [&](const QString &tabella, int vista, int celle, int cifre) {
        for (int cella = 1; cella <= celle; ++cella) {
            const double venduto = s.importi[vista][cella];
            const double aperture = s.numeri[vista][cella];
            const double media = aperture <= 0 ? 0 : venduto / aperture;
            // Item is a text key padded to the given width: day 3 is "3" in SGiorno, month 3 is
            // "03" in SMese. The table name is put into the text because SQL cannot bind it as a
            // parameter.
            local.Run(
                QStringLiteral("UPDATE %1 SET Venduto = ?, Aperture = ?, Media = ? WHERE Item = ?")
                    .arg(tabella),
                {venduto, aperture, media, QStringLiteral("%1").arg(cella, cifre, 10, QLatin1Char('0'))});
        }
    };
    scrivi(QStringLiteral("SGiorno"), StatisticheVenduto::Giornaliero, 7, 1);
    scrivi(QStringLiteral("SMese"), StatisticheVenduto::Mensile, 12, 2);
    transaction.Commit();
}

// ---- Invoicing ----------------------------------------------------------------------------------

Fatturato::Fatturato(db::Query &query) : m_query(query)
{
    // Amounts are multiplied by the rate of the entry's currency before they are summed, so kinds
    // with mixed currencies add up. The end of the period is exclusive, which Carica allows for.
    m_query.SetSQL(QStringList{
        QStringLiteral("select f.tipodoc,sum(f.imponibile*d.cambio) as importo,count(f.tipodoc) as numero"),
        QStringLiteral("from registro r,primanota p,fatture f,divise d"),
        QStringLiteral(
            "where p.protocollo=r.protocollo and p.serieprima=f.serieprima and d.div=r.divisa and "
            "p.importo<>0 and p.cod_mas=:cod_mas and p.cod_sub=:cod_sub and f.datadoc>=:inizio and "
            "f.datadoc<:fine"),
        QStringLiteral("group by tipodoc")});
    m_query.SetReadOnly(true);
    m_query.AddCalcField(QStringLiteral("Media"), db::FieldType::Float);
    m_query.AddCalcField(QStringLiteral("Incidenza"), db::FieldType::Float)
        .SetDisplayFormat(QStringLiteral("##0.00"))
        .SetDisplayLabel(QStringLiteral("Inc. %"));
    // Runs whenever rows are calculated and uses the m_totale of that moment. Average and share
    // stay unset when the count or the total is not above 0.
    m_query.OnCalcFields = [this](db::Dataset &ds) {
        const double importo = ds.FieldByName(QStringLiteral("IMPORTO")).AsFloat();
        const double numero = ds.FieldByName(QStringLiteral("NUMERO")).AsFloat();
        if (numero > 0) ds.FieldByName(QStringLiteral("Media")).SetAsFloat(importo / numero);
        if (m_totale > 0) ds.FieldByName(QStringLiteral("Incidenza")).SetAsFloat(importo / m_totale * 100);
    };
}

double Fatturato::Carica(int codMas, int codSub, const QDate &inizio, const QDate &fine)
{
    m_query.Close();
    // Forgets the total of an earlier load, so the first pass cannot compute shares from it.
    m_totale = 0;
    m_query.ParamByName(QStringLiteral("cod_mas")).SetAsInteger(codMas);
    m_query.ParamByName(QStringLiteral("cod_sub")).SetAsInteger(codSub);
    m_query.ParamByName(QStringLiteral("inizio")).SetAsDateTime(QDateTime(inizio, QTime(0, 0)));
    // Moves the end to midnight of the next day: a period ending on 31 December gets 1 January
    // 00:00 as its limit and keeps documents stamped later on the 31st.
    m_query.ParamByName(QStringLiteral("fine")).SetAsDateTime(QDateTime(fine.addDays(1), QTime(0, 0)));
    m_query.Open();
    const int count = m_query.RecordCount();
    const int importo = m_query.FieldByName(QStringLiteral("IMPORTO")).Index();
    double totale = 0;
    for (int row = 0; row < count; ++row)
        totale += Valore(m_query.ValueAt(row, importo));
    // The shares need the total: the rows are read again with it.
    m_totale = totale;
    // Amounts of 300 and 100 give a total of 400, and the second opening then computes shares of
    // 75 and 25. Without rows there is nothing to recalculate, and the query stays open and empty.
    if (count > 0) {
        m_query.Close();
        m_query.Open();
    }
    return m_totale;
}

} // namespace bookkeeping
