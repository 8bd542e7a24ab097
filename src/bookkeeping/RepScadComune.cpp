/*
 * Reads query rows into memory and builds the page frame that the derived bookkeeping reports
 * fill. TRepRapporto's constructor runs before the derived one, so the header, the footer and an
 * empty row source bound to the detail already exist when a report places its captions, fields and
 * sums. ImpostaRighe then hands over the rows. LeggiRighe gives the upper-case keys that
 * PartitaPerFonte looks up, provided the query used ColonneNomi together with JoinNomi.
 */
#include "bookkeeping/RepScadComune.h"

#include "app/Appearance.h"
#include "app/Dati.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "platform/core/Italian.h"
#include "platform/core/ValueText.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/report/DataSource.h"
#include "platform/report/Report.h"
#include "printing/Imposta.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace bookkeeping::rapporti {

using rep::Align;
using rep::BandKind;

QString FormatoDisplay()
{
    // Read from the session at each call, so a report takes the mask in force when it is built.
    const QString display = app::CurrentSession().formats.display;
    return display.isEmpty() ? MascheraImporti() : display;
}

QString MascheraImporti()
{
    return QStringLiteral("###,###,##0.00");
}

QString RigaPeriodo(const QDate &inizio, const QDate &fine, const QString &divisa)
{
    return QStringLiteral("Dal ") + FormatDate(inizio) + QStringLiteral(" Al ") + FormatDate(fine) +
           QStringLiteral(" - Divisa ") + divisa;
}

std::pair<QDate, QDate> PeriodoImpostato()
{
    // Without the dialog there is no period to fall back on, so the caller gets an error before
    // either date is read.
    if (FImposta == nullptr) throw db::Error(QStringLiteral("Impostazioni di stampa non disponibili."));
    return {FImposta->DataInizio.date(), FImposta->DataFine.date()};
}

bool Preferito(const QString &column)
{
    // A field can only be read from a current row, so a missing, closed or empty table answers
    // false before FieldByName is reached.
    if (Dati == nullptr || Dati->Preferiti == nullptr || !Dati->Preferiti->Active() ||
        Dati->Preferiti->IsEmpty())
        return false;
    return Dati->Preferiti->FieldByName(column).AsBoolean();
}

QList<QVariantMap> LeggiRighe(QSqlQuery &query)
{
    QList<QVariantMap> rows;
    const QSqlRecord record = query.record();
    // The names are taken once, ahead of the loop, and upper-cased so that lookups don't depend on
    // the case the driver reports. Two columns with the same name share one key and the later
    // value wins, so a query must give them different aliases.
    QStringList names;
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i).toUpper();
    while (db::Avanti(query)) {
        QVariantMap row;
        for (int i = 0; i < names.size(); ++i)
            row.insert(names.at(i), query.value(i));
        rows << row;
    }
    return rows;
}

QString ColonneNomi()
{
    return QStringLiteral("jm.FONTE AS FONTE, jm.DES_MAS AS DES_MAS, jc.NOMINATIVO AS NOMECLI, "
                          "jf.NOMINATIVO AS NOMEFOR, ja.NOMINATIVO AS NOMEAGE, js.SOTTOCONTO AS NOMESOT");
}

QString JoinNomi(const QString &riga)
{
    // The left joins keep a journal line even when no name matches. COD_SUB is looked up in all
    // four name tables at once, so one line may carry several names, and PartitaPerFonte picks the
    // right one by FONTE. `riga` is the alias of the line's table and replaces every %1: with "p"
    // the first join reads jm.COD_MAS = p.COD_MAS.
    return QStringLiteral(" LEFT JOIN MASTRI jm ON jm.COD_MAS = %1.COD_MAS"
                          " LEFT JOIN CLIENTI jc ON jc.COD_CLI = %1.COD_SUB"
                          " LEFT JOIN FORNITORI jf ON jf.COD_CLI = %1.COD_SUB"
                          " LEFT JOIN AGENTI ja ON ja.COD_CLI = %1.COD_SUB"
                          " LEFT JOIN SOTTOCONTI js ON js.COD_SUB = %1.COD_SUB ")
        .arg(riga);
}

QString PartitaPerFonte(const QVariantMap &row)
{
    // Outer spaces are dropped because the comparisons below are exact, case included: "Clienti "
    // matches, "CLIENTI" gives an empty name.
    const QString fonte = ValueText(row.value(QStringLiteral("FONTE"))).trimmed();
    if (fonte == QLatin1String("Clienti")) return ValueText(row.value(QStringLiteral("NOMECLI")));
    if (fonte == QLatin1String("Fornitori")) return ValueText(row.value(QStringLiteral("NOMEFOR")));
    if (fonte == QLatin1String("Sottoconti")) return ValueText(row.value(QStringLiteral("NOMESOT")));
    if (fonte == QLatin1String("Agenti")) return ValueText(row.value(QStringLiteral("NOMEAGE")));
    return QString();
}

// --- TRepRapporto ------------------------------------------------------------------------------------

namespace {

// The colour of the company line: a colour number of the settings, black when there is none.
QColor ColoreLogo()
{
    const QString setting = app::Setting(QStringLiteral("COLORELOGO")).trimmed();
    bool number = false;
    // The conversion only tests whether the text is a whole number; its value is dropped and
    // ColourFromSetting reads the setting again. An empty or non-numeric text gives black.
    setting.toLongLong(&number);
    return number ? app::ColourFromSetting(setting) : QColor(Qt::black);
}

} // namespace

TRepRapporto::TRepRapporto(QObject *owner, const QString &titolo, const QString &periodo, bool landscape)
    : printing::ReportForm(owner)
{
    auto source = std::make_unique<rep::TableSource>();
    // Adopt takes ownership, so Righe is a plain pointer for filling the source later and must not
    // be deleted.
    Righe = static_cast<rep::TableSource *>(Adopt(std::move(source)));

    rep::Report &report = QuickRep1;
    report.SetTitle(titolo);
    report.Description() = QStringList{titolo, periodo};
    report.SetPrintIfEmpty(false);
    report.Page().SetA4(landscape ? rep::Orientation::Landscape : rep::Orientation::Portrait);
    report.Page().SetMargins(10, 10, 10, 10);
    // Measured after the paper and margins are set, as every width below depends on it: portrait
    // A4 leaves 210 - 10 - 10 = 190 mm.
    const double width = Larghezza();

    // The four lines are stacked by hand in the 30 mm: page text 0 to 4.5, company 5 to 13, title
    // 14 to 21, period 22 to 26.5. A taller line means moving those under it.
    rep::Band &header = report.AddBand(BandKind::PageHeader, 30);
    TestaPagina = &header.Add<rep::Label>(QStringLiteral("TestaPagina"), 0, 0, width, kRiga);
    TestaPagina->GetFont().size = 8;
    Logo = &header.Add<rep::Label>(QStringLiteral("Logo"), 0, 5, width, 8,
                                   app::Setting(QStringLiteral("USER_LOGO")));
    Logo->GetFont().size = 14;
    Logo->GetFont().bold = true;
    Logo->GetFont().color = ColoreLogo();
    Titolo = &header.Add<rep::Label>(QStringLiteral("Titolo"), 0, 14, width, 7, titolo);
    Titolo->GetFont().size = 12;
    Titolo->GetFont().bold = true;
    Titolo->SetAlignment(Align::Center);
    Periodo = &header.Add<rep::Label>(QStringLiteral("Periodo"), 0, 22, width, kRiga, periodo);
    Periodo->SetAlignment(Align::Center);
    Periodo->GetFont().size = 9;

    report.SetDetail(Righe, 5);

    rep::Band &footer = report.AddBand(BandKind::PageFooter, 8);
    rep::Frame top;
    top.top = true;
    footer.SetFrame(top);
    // The three footer items share one line without touching. At a width of 190 the text takes 0
    // to 100, the date 110 to 150 and the page number 152 to 190.
    PiediPagina = &footer.Add<rep::Label>(QStringLiteral("PiediPagina"), 0, 2, width - 90, kRiga);
    PiediPagina->GetFont().size = 8;
    auto &date = footer.Add<rep::SystemData>(QStringLiteral("DataStampa"), width - 80, 2, 40, kRiga,
                                             rep::SystemKind::Date, QStringLiteral("Data "));
    date.GetFont().size = 8;
    auto &page = footer.Add<rep::SystemData>(QStringLiteral("Pagina"), width - 38, 2, 38, kRiga,
                                             rep::SystemKind::PageNumber, QStringLiteral("Pag. "));
    page.SetAlignment(Align::Right);
    page.GetFont().size = 8;
}

TRepRapporto::~TRepRapporto() = default;

double TRepRapporto::Larghezza() const
{
    return QuickRep1.Page().BodyWidth();
}

rep::Label &TRepRapporto::Didascalia(rep::Band &band, const QString &name, double left, double top,
                                     double width, const QString &text, bool right)
{
    auto &label = band.Add<rep::Label>(name, left, top, width, kRiga, text);
    label.GetFont().bold = true;
    if (right) label.SetAlignment(Align::Right);
    return label;
}

rep::DataField &TRepRapporto::Campo(rep::Band &band, const QString &field, double left, double top,
                                    double width, const QString &mask)
{
    // The field name serves twice, as the element's name and as the key of the value in the rows.
    auto &value = band.Add<rep::DataField>(field, left, top, width, kRiga, field);
    // A mask marks the value as an amount, so it also sets the alignment; text fields pass none
    // and stay as they are.
    if (!mask.isEmpty()) {
        value.SetMask(mask);
        value.SetAlignment(Align::Right);
    }
    return value;
}

rep::Expression &TRepRapporto::Somma(rep::Band &band, const QString &name, double left, double top,
                                     double width, const QString &expression, const QString &mask)
{
    auto &value = band.Add<rep::Expression>(name, left, top, width, kRiga, expression);
    value.SetMask(mask);
    value.SetAlignment(Align::Right);
    return value;
}

void TRepRapporto::ImpostaRighe(const QList<QVariantMap> &rows)
{
    // The source was bound to the detail band in the constructor, so changing its rows is enough
    // and no band has to be rebuilt.
    Righe->SetRows(rows);
}

} // namespace bookkeeping::rapporti
