// The shared calculations of the data module: they read the currencies, the settings record
// and the server procedures, and leave the arithmetic to the logic unit Calcoli.

#include "app/Calcoli.h"
#include "app/Dati.h"
#include "app/Session.h"
#include "app/Settings.h"

#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <QSqlQuery>

#include <optional>

namespace {

// The DIVISE row of a currency code; nothing when there is none. A row without a rate cannot
// convert anything.
std::optional<app::Divisa> FindDivisa(db::Table &divise, const QString &code)
{
    TDati::OpenShared(&divise);
    // The few currencies are read whole, so that a code not among them (an empty second
    // currency) is answered without asking the server for each amount converted.
    while (divise.CanFetchMore())
        divise.FetchMore(100);
    const QVariant found = divise.Lookup(QStringLiteral("DIV"), code, QStringLiteral("CAMBIO;DECIMALI"));
    if (found.isNull()) return std::nullopt;
    const QVariantList values = found.toList();
    if (values.at(0).isNull())
        throw db::Error(
            QStringLiteral("La divisa \"%1\" non ha un cambio: impossibile convertire l'importo.").arg(code));
    return app::Divisa{code, values.at(0).toDouble(), values.at(1).toInt()};
}

app::Divisa RequiredDivisa(db::Table &divise, const QString &code)
{
    const auto divisa = FindDivisa(divise, code);
    if (!divisa)
        throw db::Error(QStringLiteral("La divisa \"%1\" non esiste nella tabella delle divise.").arg(code));
    return *divisa;
}

// A target currency that DIVISE does not hold converts at rate 1 with no decimals: the documents
// of a firm without a second currency convert into an empty code and rely on this.
app::Divisa TargetDivisa(db::Table &divise, const QString &code)
{
    return FindDivisa(divise, code).value_or(app::Divisa{code, 1, 0});
}

} // namespace

// ---- Currency conversion -------------------------------------------------------------------

double TDati::Cambia(const QString &daDivisa, const QString &aDivisa, double importo)
{
    return app::Cambia(importo, RequiredDivisa(*Divise, daDivisa), TargetDivisa(*Divise, aDivisa));
}

double TDati::Cambia2(const QString &daDivisa, const QString &aDivisa, double importo, const QString &formato)
{
    return app::Cambia2(importo, RequiredDivisa(*Divise, daDivisa), RequiredDivisa(*Divise, aDivisa),
                        formato);
}

QString TDati::Cambia3(const QString &daDivisa, const QString &aDivisa, double importo)
{
    return app::Cambia3(importo, RequiredDivisa(*Divise, daDivisa), TargetDivisa(*Divise, aDivisa));
}

// ---- Field formats -------------------------------------------------------------------------

void TDati::Display(db::Field &field)
{
    const app::DisplayFormats &formats = app::CurrentSession().formats;
    field.SetDisplayFormat(formats.display);
    field.SetEditFormat(formats.edit);
}

void TDati::Display2(db::Field &field, const QString &divisa)
{
    int decimali = 0;
    if (divisa.trimmed().isEmpty()) {
        decimali = app::SettingInteger(QStringLiteral("DecimaliPrezzo"));
    } else if (const auto row = FindDivisa(*Divise, divisa)) {
        decimali = row->decimali;
    }
    Display3(field, decimali);
}

void TDati::Display3(db::Field &field, int decimali)
{
    field.SetDisplayFormat(app::DisplayMask(decimali));
    field.SetEditFormat(app::EditMask(decimali));
}

// ---- EAN codes and texts -------------------------------------------------------------------

bool TDati::EanCheck(const QString &codice)
{
    return app::EanCheck(codice);
}

int TDati::EanDigit(const QString &codice)
{
    return app::EanDigit(codice);
}

QString TDati::GeneraEAN(bool crea)
{
    if (!crea) return QString();
    const QString prefisso = app::Setting(QStringLiteral("Indicod"));
    // A prefix that leaves no room for a serial is refused before a counter value is spent.
    app::CheckEanLength(prefisso, 1);
    return app::GeneraEAN(prefisso, Puntatore(QStringLiteral("barcode"), QStringLiteral("W")));
}

bool TDati::PartitaIva(const QString &partitaIva)
{
    return app::PartitaIva(partitaIva);
}

bool TDati::PartitaIvaValida(const QString &partitaIva)
{
    return app::PartitaIvaValida(partitaIva);
}

QString TDati::EAN128(const QString &testo)
{
    return app::EAN128(testo);
}

bool TDati::IsNumeric(const QString &carattere)
{
    return app::IsNumeric(carattere);
}

QString TDati::SpecialChar(const QString &testo)
{
    return app::SpecialChar(testo);
}

QString TDati::Code128MappingSet()
{
    return app::Code128MappingSet();
}

// ---- Stock, orders, credit -----------------------------------------------------------------

namespace {

// A procedure that only reads, prepared once and run again with new values: lists ask for its
// value on every row they show. It runs in read-only transactions, which cost the server no write
// (see Database::CachedRead); a transaction of the driver's own around each call would be a
// read-write one, whose commit is a disk write on a company with forced writes.
QVariant LeggiProcedura(db::Database &database, const QString &sql, const QVariantList &values)
{
    QSqlQuery &query = database.CachedRead(sql);
    db::Exec(query, values);
    const QVariant value = db::Avanti(query) ? query.value(0) : QVariant();
    query.finish();
    return value;
}

} // namespace

double TDati::Giacenza(int articolo)
{
    if (app::CurrentSession().flags.bloccoMag) return 0;
    if (!app::SettingYes(QStringLiteral("GiacenzaUnita")))
        return app::RoundStock(
            LeggiProcedura(*Database1, QStringLiteral("EXECUTE PROCEDURE GIACENZA(?)"), {articolo})
                .toDouble());
    return GiacMagaz(articolo, app::SettingInteger(QStringLiteral("MagRif")));
}

double TDati::GiacMagaz(int articolo, int deposito)
{
    if (app::CurrentSession().flags.bloccoMag) return 0;
    return app::RoundStock(
        LeggiProcedura(*Database2, QStringLiteral("EXECUTE PROCEDURE GIADEP(?, ?)"), {articolo, deposito})
            .toDouble());
}

double TDati::Ordinato(int articolo)
{
    return LeggiProcedura(*Database1, QStringLiteral("EXECUTE PROCEDURE ORDINATO(?)"), {articolo}).toDouble();
}

Money TDati::Credito(int codMas, int codSub, const QString &segno)
{
    return Money::FromDouble(LeggiProcedura(*Database2, QStringLiteral("EXECUTE PROCEDURE CREDITI(?, ?, ?)"),
                                            {codMas, codSub, segno})
                                 .toDouble());
}

Money TDati::ValoreOrdine(int rifOrd)
{
    return Money::FromDouble(
        LeggiProcedura(*Database1, QStringLiteral("EXECUTE PROCEDURE VALOREORDINE(?)"), {rifOrd}).toDouble());
}
