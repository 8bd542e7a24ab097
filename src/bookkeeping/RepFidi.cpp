/*
 * Compares what customers owe with the credit line granted to them and prints the result as a list
 * with totals. RigheFidi reads the grouped amounts, converts the credit line and works out what is
 * left of it; TRepFidi takes those rows and draws captions, detail fields and sums from one column
 * table. The keys of the row maps double as field names in the layout, so a key renamed in one
 * place must be renamed in the other.
 */
#include "bookkeeping/RepFidi.h"

#include "app/Dati.h"
#include "app/Settings.h"
#include "platform/core/ValueText.h"
#include "platform/db/Database.h"
#include "platform/report/DataSource.h"
#include "platform/report/Report.h"

#include <QSqlQuery>

#include <cmath>

namespace bookkeeping {

using rapporti::kRiga;

namespace {

// std::round goes half away from zero: 1.23456 is scaled to 12345.6, rounded to 12346 and comes
// back as 1.2346.
double QuattroDecimali(double value)
{
    return std::round(value * 10000.0) / 10000.0;
}

} // namespace

QList<QVariantMap> RigheFidi()
{
    // The joins are inner ones: a customer without a due date yields no row, and a line whose sign
    // is not in SEGNI drops out of the sums. CAMBIO is applied before summing, as one customer may
    // have registrations in several currencies.
    QSqlQuery query = Dati->Database2->Run(QStringLiteral(
        "SELECT c.NOMINATIVO, c.ID_CLI, c.DARE, c.DIVISA, SUM(s.RATA*d.CAMBIO*t.VALORE*-1) AS RATE, "
        "SUM(s.IMPORTO*d.CAMBIO*t.VALORE*-1) AS SOSPESI "
        "FROM REGISTRO r, PRIMANOTA p, SCADENZE s, CLIENTI c, DIVISE d, MASTRI m, SEGNI t "
        "WHERE c.COD_CLI=p.COD_SUB AND r.PROTOCOLLO=p.PROTOCOLLO AND p.SERIEPRIMA=s.SERIEPRIMA AND "
        "d.DIV=r.DIVISA AND m.COD_MAS=p.COD_MAS AND m.FONTE='Clienti' AND p.SEGNO=t.SEGNO AND c.DARE>0 "
        "GROUP BY c.NOMINATIVO, c.ID_CLI, c.DIVISA, c.DARE"));
    QList<QVariantMap> rows = rapporti::LeggiRighe(query);
    const QString divisa = app::Setting(QStringLiteral("DIVISA"));
    for (QVariantMap &row : rows) {
        const QString from = ValueText(row.value(QStringLiteral("DIVISA"))).trimmed();
        const double dare = row.value(QStringLiteral("DARE")).toDouble();
        // A customer without a currency keeps the stored figure, with no conversion.
        const double fido = QuattroDecimali(from.isEmpty() ? dare : Dati->Cambia(from, divisa, dare));
        const double rate = QuattroDecimali(row.value(QStringLiteral("RATE")).toDouble());
        const double sospesi = QuattroDecimali(row.value(QStringLiteral("SOSPESI")).toDouble());
        row.insert(QStringLiteral("RATE"), rate);
        row.insert(QStringLiteral("SOSPESI"), sospesi);
        // DARE is above 0 in the query, yet 0.00004 rounds to 0 here and gets neither key.
        // Otherwise a line of 10000 with RATE 3000 and SOSPESI 500 leaves 7500.
        if (fido > 0) {
            row.insert(QStringLiteral("FIDO"), fido);
            row.insert(QStringLiteral("DISPONIBILE"), QuattroDecimali(fido - rate + sospesi));
        }
    }
    return rows;
}

TRepFidi::TRepFidi(QObject *owner)
    : TRepRapporto(owner, QStringLiteral("Situazione Fidi Clienti"),
                   QStringLiteral("Divisa ") + app::Setting(QStringLiteral("DIVISA")), false)
{
    QuickRep1.Description()[0] = QStringLiteral("Situazione Fidi");
    ImpostaRighe(RigheFidi());
    const QString display = rapporti::FormatoDisplay();
    struct Colonna {
        const char *caption;
        const char *field;
        double width;
        bool amount;
    };
    const Colonna colonne[] = {
        {"Nominativo", "NOMINATIVO", 55, false}, {"Cod.Cliente", "ID_CLI", 21, false},
        {"Fido Accordato", "FIDO", 27.5, true},  {"Esposizione", "RATE", 26, true},
        {"Sospesi", "SOSPESI", 26, true},        {"Disponibilità", "DISPONIBILE", 26, true}};
    rep::Band &captions = QuickRep1.AddBand(rep::BandKind::ColumnHeader, 7);
    captions.SetFrame(rep::Frame::Bottom());
    rep::Band &detail = *QuickRep1.Detail();
    rep::Band &summary = QuickRep1.AddBand(rep::BandKind::Summary, kRiga + 6);
    rep::Frame top;
    top.top = true;
    summary.SetFrame(top);
    Didascalia(summary, QStringLiteral("LTotali"), 0, 2, 40, QStringLiteral("Totali "));
    // A gap of 1.5 follows each column, so the fields start at 0, 56.5, 79, 108, 135.5 and 163.
    double left = 0;
    for (const Colonna &colonna : colonne) {
        const QString field = QLatin1String(colonna.field);
        Didascalia(captions, QStringLiteral("L") + field, left, 1.5, colonna.width,
                   QString::fromUtf8(colonna.caption), colonna.amount);
        Campo(detail, field, left, 0.5, colonna.width, colonna.amount ? display : QString());
        if (colonna.amount)
            Somma(summary, QStringLiteral("Totale") + field, left, 2, colonna.width,
                  QStringLiteral("SUM(%1)").arg(field),
                  field == QLatin1String("FIDO") ? rapporti::MascheraImporti() : display);
        left += colonna.width + 1.5;
    }
}

} // namespace bookkeeping
