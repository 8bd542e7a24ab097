/*
 * Builds the header and footer lines of a printed page from the current record of a settings
 * dataset. PageTextsOf is the way in: it tests the StampaLogo switch first, then reads the company
 * columns once through HeadingOf and passes the same heading to ImpostaPagina for both texts. Each
 * text is a list of keywords, and the result is a single line with their values in the order the
 * keywords were written.
 */
#include "printing/PageTexts.h"

#include "platform/core/YesNo.h"
#include "platform/db/Dataset.h"

#include <QRegularExpression>

namespace printing {

namespace {

QString Column(const db::Dataset &puntatori, const char *name)
{
    return puntatori.FieldByName(QLatin1String(name)).AsString();
}

} // namespace

CompanyHeading HeadingOf(const db::Dataset &puntatori)
{
    return {
        Column(puntatori, "User_Name"), Column(puntatori, "User_Ind"),   Column(puntatori, "User_Citta"),
        Column(puntatori, "User_Iva"),  Column(puntatori, "User_CCIAA"), Column(puntatori, "User_Telefono"),
        Column(puntatori, "User_Fax"),  Column(puntatori, "User_Mail"),  Column(puntatori, "User_Web")};
}

QString ImpostaPagina(const QString &keywords, const CompanyHeading &company)
{
    // The values are references into company, so the table costs no string copies and must not
    // outlive this call.
    const struct {
        const char *keyword;
        const char *prefix;
        const QString &value;
    } pieces[] = {
        {"Ragione Sociale", " ", company.name},
        {"Indirizzo", " ", company.address},
        {"Citta", " ", company.city},
        {"Partita Iva", " Partita Iva: ", company.vat},
        {"CCIAA", " CCIAA: ", company.cciaa},
        {"Telefono", " Telefono: ", company.phone},
        {"Fax", " Fax: ", company.fax},
        {"Email", " Email: ", company.mail},
        {"Internet", " Internet: ", company.web},
    };
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QString line;
    for (const QString &keyword : keywords.split(lineBreak)) {
        for (const auto &piece : pieces) {
            // The comparison is exact, so a different case or a trailing blank makes the line add
            // nothing. "Citta" then "Fax", with city Roma and fax 123, gives " Roma Fax: 123".
            if (keyword == QLatin1String(piece.keyword)) {
                line += QLatin1String(piece.prefix) + piece.value;
                break;
            }
        }
    }
    return line;
}

PageTexts PageTextsOf(const db::Dataset &puntatori)
{
    if (!IsYes(Column(puntatori, "StampaLogo"))) return {};
    const CompanyHeading company = HeadingOf(puntatori);
    return {ImpostaPagina(Column(puntatori, "Testata"), company),
            ImpostaPagina(Column(puntatori, "Coda"), company)};
}

} // namespace printing
