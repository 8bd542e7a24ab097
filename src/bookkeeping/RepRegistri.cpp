/*
 * Builds the VAT reports: the registers of receipts, sales and purchases (110, 111, 112), the
 * yearly list of customers or suppliers (158) and the lines behind the VAT summary (161).
 * RegisterVatReports ties each number to a function that creates the form, copies the header and
 * footer texts and returns its job. The three registers share TRepRegistro, where the number
 * chooses title, SQL and layout. Registers and yearly lists open their own query and make it a
 * child of the form, while the VAT summary lines print a dataset of the window that is already
 * open.
 */
#include "bookkeeping/RepRegistri.h"

#include "app/Dati.h"
#include "app/ReportRegistry.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "bookkeeping/Prospetto.h"
#include "bookkeeping/RegistriIva.h"
#include "platform/core/Italian.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Report.h"
#include "printing/Imposta.h"
#include "printing/Openers.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

namespace bookkeeping {

namespace {

constexpr double kLine = 4.5;
// The fallback of FormatoDisplay, also used directly where a figure keeps two decimals whatever
// the session's format.
const QString kImporti = QStringLiteral("###,###,##0.00");

QString FormatoDisplay()
{
    const QString display = app::CurrentSession().formats.display;
    return display.isEmpty() ? kImporti : display;
}

// Any number other than 110 and 111 gets the purchase title, so a new register needs a case of its
// own.
QString TitoloRegistro(int codice)
{
    switch (codice) {
    case 110:
        return QStringLiteral("Registro Corrispettivi");
    case 111:
        return QStringLiteral("Registro Vendite");
    default:
        return QStringLiteral("Registro Acquisto");
    }
}

// The query parameters take a date with a time, so a day is passed as its midnight.
QDateTime Giorno(const QDate &date)
{
    return QDateTime(date, QTime(0, 0));
}

// The register's rows, opened; owned by `owner` until the report form adopts them.
db::Query &RigheRegistro(QObject *owner, int codice, const QDate &inizio, const QDate &fine)
{
    // The cast relies on the values of Registro being the report numbers 110, 111 and 112.
    const auto registro = static_cast<Registro>(codice);
    // For the receipts register the 0 is only a filler: the Mastro parameter is bound for the
    // other two registers alone.
    const int mastro = registro == Registro::Corrispettivi ? 0 : MastroRegistro(registro);
    auto *query = new db::Query(Dati->Database2, owner);
    query->SetSQL(SqlRegistro(registro));
    if (registro != Registro::Corrispettivi) query->ParamByName(QStringLiteral("Mastro")).SetValue(mastro);
    query->ParamByName(QStringLiteral("Inizio")).SetAsDateTime(Giorno(inizio));
    query->ParamByName(QStringLiteral("fine")).SetAsDateTime(Giorno(fine));
    // This function runs while the arguments of the base class are evaluated, so TRepElenco
    // receives a dataset that is already open.
    query->Open();
    return *query;
}

// The page header grows by a subtitle line under the title; the footer shows the print date
// and "Pag." with the number.
rep::Label *Intestazione(masterdata::TRepElenco &form, const QString &sottotitolo)
{
    // Works on the bands and the Pagina object that the form already has, so it can be called only
    // once the TRepElenco constructor has finished.
    rep::Report &report = form.QuickRep1;
    rep::Band &header = *report.GetBand(rep::BandKind::PageHeader);
    // The subtitle takes the space from 24 to 28.5, which has to fit in this height.
    header.SetHeight(31);
    const double width = report.Page().BodyWidth();
    auto &label = header.Add<rep::Label>(QStringLiteral("Sottotitolo"), 0, 24, width, kLine, sottotitolo);
    label.SetAlignment(rep::Align::Center);
    label.GetFont().size = 9;
    rep::Band &footer = *report.GetBand(rep::BandKind::PageFooter);
    report.Get<rep::SystemData>(QStringLiteral("Pagina")).SetPrefix(QStringLiteral("Pag. "));
    auto &date = footer.Add<rep::SystemData>(QStringLiteral("DataStampa"), width - 80, 2, 40, kLine,
                                             rep::SystemKind::Date, QStringLiteral("Data "));
    date.GetFont().size = 8;
    return &label;
}

rep::Expression &Importo(rep::Band &band, const QString &name, double left, double top, double width,
                         const QString &expression, const QString &mask)
{
    // Serves both kinds of figure: in the detail band the expression is worked out on one line, in
    // the summary a sum runs over the rows.
    auto &value = band.Add<rep::Expression>(name, left, top, width, kLine, expression);
    value.SetMask(mask);
    value.SetAlignment(rep::Align::Right);
    return value;
}

} // namespace

// --- Registers --------------------------------------------------------------------------------------

TRepRegistro::TRepRegistro(QObject *owner, int codice, const QDate &inizio, const QDate &fine)
    : TRepElenco(owner, TitoloRegistro(codice), RigheRegistro(owner, codice, inizio, fine), true)
{
    // The dataset is the db::Query that RigheRegistro created, so the cast holds. Making it a
    // child of the form ties its life to the form and no longer to `owner`.
    Query1 = static_cast<db::Query *>(&m_rows->Dataset());
    Query1->setParent(this);
    // A period without rows prints nothing, rather than a page of headings and empty totals.
    QuickRep1.SetPrintIfEmpty(false);
    // False for the receipts register alone. It decides the title of the last column, the second
    // line of each row with the party's name, and the breakdown in the summary.
    const bool conSoggetto = codice != 110;
    const QString periodo =
        QStringLiteral("Dal ") + FormatDate(inizio) + QStringLiteral(" Al ") + FormatDate(fine);
    Sottotitolo =
        Intestazione(*this, periodo + QStringLiteral(" - Divisa ") + app::Setting(QStringLiteral("DIVISA")));
    QuickRep1.Description() = QStringList{TitoloRegistro(codice), periodo};

    const QString display = FormatoDisplay();
    // Importo has no field because the Totale expression below computes it. The indices given to
    // ColumnLeft count from 0 in this list, Importo being 2, so a column inserted or moved here
    // means adjusting them.
    SetColumns({{QStringLiteral("Data"), QStringLiteral("DATADOC"), 20},
                {QStringLiteral("Descrizione"), QStringLiteral("DESCRIZIONE"), 60},
                {QStringLiteral("Importo"), QString(), 26, true},
                {QStringLiteral("Imponibile"), QStringLiteral("IMPONIBILE"), 26, true},
                {QStringLiteral("Imposta"), QStringLiteral("IMPOSTA"), 24, true},
                {conSoggetto ? QStringLiteral("Altri Importi") : QStringLiteral("Esenti"),
                 QStringLiteral("ESENTI"), 24, true}});
    rep::Report &report = QuickRep1;
    report.Detail()->SetFieldMask(QStringLiteral("DATADOC"), QStringLiteral("dd/mm/yyyy"));
    for (const char *field : {"IMPONIBILE", "IMPOSTA", "ESENTI"})
        report.Detail()->SetFieldMask(QLatin1String(field), display);
    // The line total adds three fields: 100 of IMPONIBILE, 10 of ESENTI and 22 of IMPOSTA give
    // 132.
    rep::Band &detail = *report.Detail();
    // The purchase register keeps two decimals on the line total whatever the company shows.
    Importo(detail, QStringLiteral("Totale"), ColumnLeft(2), 0.5, 26,
            QStringLiteral("imponibile+esenti+imposta"), codice == 112 ? kImporti : display);
    if (conSoggetto) {
        // Makes room for the name at 5, below the description in the same column.
        detail.SetHeight(10);
        detail
            .Add<rep::DataField>(QStringLiteral("Nominativo"), ColumnLeft(1), 5, 60, kLine,
                                 QStringLiteral("NOMINATIVO"))
            .SetShrinkTo(6); // a long name in a smaller type before it loses its end
    }

    // The taller band holds the two lines of the breakdown, at 8 and at 14.
    rep::Band &summary = report.AddBand(rep::BandKind::Summary, conSoggetto ? 22 : 9);
    summary.SetFrame([] {
        rep::Frame top;
        top.top = true;
        return top;
    }());
    auto &totali = summary.Add<rep::Label>(QStringLiteral("TotaliPeriodo"), ColumnLeft(1), 2, 60, kLine,
                                           QStringLiteral("Totali Periodo"));
    totali.GetFont().bold = true;
    // Adds the same three fields as the line total, so it equals the three sums to its right taken
    // together.
    Importo(summary, QStringLiteral("SommaTotale"), ColumnLeft(2), 2, 26,
            QStringLiteral("sum(imponibile+imposta+esenti)"), display);
    Importo(summary, QStringLiteral("SommaImponibile"), ColumnLeft(3), 2, 26,
            QStringLiteral("sum(imponibile)"), display);
    Importo(summary, QStringLiteral("SommaImposta"), ColumnLeft(4), 2, 24, QStringLiteral("sum(imposta)"),
            display);
    Importo(summary, QStringLiteral("SommaEsenti"), ColumnLeft(5), 2, 24, QStringLiteral("sum(esenti)"),
            display);
    // Splits the IMPONIBILE sum by whether the line bears tax. A line of 100 with tax 22 and one
    // of 50 with tax 0 give 100 as Imponibili and 50 as Esenti/Altri Importi, together the 150 of
    // SommaImponibile. The ESENTI field enters neither figure.
    if (conSoggetto) {
        summary.Add<rep::Label>(QStringLiteral("DiCui"), ColumnLeft(1), 8, 15, kLine,
                                QStringLiteral("di cui"));
        summary.Add<rep::Label>(QStringLiteral("Imponibili"), ColumnLeft(1) + 16, 8, 44, kLine,
                                QStringLiteral("Imponibili"));
        Importo(summary, QStringLiteral("SommaImponibili"), ColumnLeft(3), 8, 26,
                QStringLiteral("sum(IF(imposta<>0,imponibile,0))"), kImporti);
        summary.Add<rep::Label>(QStringLiteral("Esenti"), ColumnLeft(1) + 16, 14, 44, kLine,
                                QStringLiteral("Esenti/Altri Importi"));
        Importo(summary, QStringLiteral("SommaAltri"), ColumnLeft(3), 14, 26,
                QStringLiteral("sum(imponibile-IF(imposta<>0,imponibile,0))"), kImporti);
    }
}

TRepRegistro::~TRepRegistro() = default;

// This class and the two after it add nothing to the layout. They give RegistraRegistro one
// constructor signature to call, and each passes its own number to TRepRegistro.
TRepCorr::TRepCorr(QObject *owner, const QDate &inizio, const QDate &fine)
    : TRepRegistro(owner, 110, inizio, fine)
{
}
TRepRVen::TRepRVen(QObject *owner, const QDate &inizio, const QDate &fine)
    : TRepRegistro(owner, 111, inizio, fine)
{
}
TRepRAcq::TRepRAcq(QObject *owner, const QDate &inizio, const QDate &fine)
    : TRepRegistro(owner, 112, inizio, fine)
{
}

// --- Customers or suppliers of a year ------------------------------------------------------------------

namespace {

// The word is both a title on paper and the value bound to the Sog parameter, so rewording it for
// the print would also change what the query receives.
QString Soggetto(bool clienti)
{
    return clienti ? QStringLiteral("Clienti") : QStringLiteral("Fornitori");
}

// The flag works twice, choosing the SQL and the value of Sog, so the two always match.
db::Query &RigheSoggetti(QObject *owner, bool clienti, int anno)
{
    auto *query = new db::Query(Dati->Database2, owner);
    query->SetSQL(SqlRegistroSoggetti(clienti));
    query->ParamByName(QStringLiteral("Sog")).SetValue(Soggetto(clienti));
    query->ParamByName(QStringLiteral("Inizio")).SetAsDateTime(Giorno(QDate(anno, 1, 1)));
    // Documents carry a time of day only when entered so; the whole last day counts.
    query->ParamByName(QStringLiteral("Fine")).SetAsDateTime(Giorno(QDate(anno, 12, 31)));
    query->Open();
    return *query;
}

} // namespace

TRepCF::TRepCF(QObject *owner, bool clienti, int anno)
    : TRepElenco(owner, QStringLiteral("Registro ") + Soggetto(clienti), RigheSoggetti(owner, clienti, anno),
                 true, true)
{
    // As in TRepRegistro, the query made by the helper passes from `owner` to the form.
    Query1 = static_cast<db::Query *>(&m_rows->Dataset());
    Query1->setParent(this);
    QuickRep1.SetPrintIfEmpty(false);
    Sottotitolo = Intestazione(*this, QStringLiteral("Anno ") + QString::number(anno));
    QuickRep1.Description() = QStringList{QStringLiteral("Registro ") + Soggetto(clienti), Soggetto(clienti)};
    // Ord has no field: its figure is the DetailNumber added below, which numbers the rows.
    SetColumns({{QStringLiteral("Ord"), QString(), 8, true},
                {QStringLiteral("Nominativo"), QStringLiteral("NOMINATIVO"), 55},
                {QStringLiteral("Indirizzo"), QStringLiteral("INDIRIZZO"), 45},
                {QStringLiteral("Cap"), QStringLiteral("CAP"), 12},
                {QStringLiteral("Città"), QStringLiteral("CITTA"), 30},
                {QStringLiteral("Prov"), QStringLiteral("PROV"), 8},
                {QStringLiteral("Cod.Fiscale"), QStringLiteral("COD_FISC"), 38},
                {QStringLiteral("Part.Iva"), QStringLiteral("PART_IVA"), 27},
                {QStringLiteral("Telefono"), QStringLiteral("TELEFONO"), 28}});
    rep::Band &detail = *QuickRep1.Detail();
    detail.SetHeight(10);
    auto &ord =
        detail.Add<rep::SystemData>(QStringLiteral("Ord"), 0, 0.5, 8, kLine, rep::SystemKind::DetailNumber);
    ord.SetAlignment(rep::Align::Right);
    // The second line of the row, under the name and within the height of 10.
    detail.Add<rep::DataField>(QStringLiteral("Aggiuntiva"), ColumnLeft(1), 5, 55, kLine,
                               QStringLiteral("AGGIUNTIVA"));
}

TRepCF::~TRepCF() = default;

// --- Lines of the VAT summary ---------------------------------------------------------------------------

TRepDIva::TRepDIva(QObject *owner)
    : TRepElenco(owner, QStringLiteral("Movimenti per Causale Iva"),
                 printing::FinestraAperta(FProspetto ? FProspetto->Query2 : nullptr,
                                          QStringLiteral("Riepilogo Movimenti Periodo")),
                 true, true)
{
    // The fifteen columns fill the landscape page: the description gives up what the two titles
    // wider than their figures need to keep a blank from their neighbours.
    SetColumns({{QStringLiteral("Data"), QStringLiteral("DATADOC"), 20},
                {QStringLiteral("Numero"), QStringLiteral("NUMDOC"), 12, true},
                {QStringLiteral("Tipo Documento"), QStringLiteral("TIPODOC"), 29},
                {QStringLiteral("Articolo"), QStringLiteral("ID_ART"), 22},
                {QStringLiteral("Descrizione"), QStringLiteral("RIGOLIBERO"), 31},
                {QStringLiteral("Quantità"), QStringLiteral("QUANTITA"), 15, true},
                {QStringLiteral("Omaggio"), QStringLiteral("OMAGGIO"), 17, true},
                {QStringLiteral("Unitario IE"), QStringLiteral("UNITARIOIE"), 18, true},
                {QStringLiteral("Sc.1%"), QStringLiteral("SC1"), 11, true},
                {QStringLiteral("Sc.2%"), QStringLiteral("SC2"), 11, true},
                {QStringLiteral("Sc.3%"), QStringLiteral("SC3"), 11, true},
                {QStringLiteral("Sc.4%"), QStringLiteral("SC4"), 11, true},
                {QStringLiteral("Sc.Valore"), QStringLiteral("VALOREOMAGGIOIE"), 16, true},
                {QStringLiteral("Importo"), QStringLiteral("IMPORTO"), 19, true},
                {QStringLiteral("Iva"), QStringLiteral("ID_IVA"), 6}});
    // The empty subtitle still brings the footer's date and the page prefix. Unlike the other
    // forms, this one does not take the dataset as its child: Query2 is reached through FProspetto
    // and must live as long as the report reads from it.
    Intestazione(*this, QString());
    rep::Report &report = QuickRep1;
    report.Detail()->SetFieldMask(QStringLiteral("DATADOC"), QStringLiteral("dd/mm/yyyy"));
    // The masks from here on are fixed and ignore the session's format, unlike most of those in
    // the registers.
    for (const char *field : {"QUANTITA", "OMAGGIO"})
        report.Detail()->SetFieldMask(QLatin1String(field), QStringLiteral("#####0.00"));
    for (const char *field : {"UNITARIOIE", "VALOREOMAGGIOIE", "IMPORTO"})
        report.Detail()->SetFieldMask(QLatin1String(field), kImporti);
    for (const char *field : {"SC1", "SC2", "SC3", "SC4"})
        report.Detail()->SetFieldMask(QLatin1String(field), QStringLiteral("##0.00"));
    rep::Band &summary = report.AddBand(rep::BandKind::Summary, 8);
    // 13 is the Importo column counted from 0, and 19 its width, so the sum stands under its
    // figures.
    Importo(summary, QStringLiteral("SommaImporto"), ColumnLeft(13), 2, 19, QStringLiteral("sum(importo)"),
            kImporti);
}

TRepDIva::~TRepDIva() = default;

// --- Registration ---------------------------------------------------------------------------------------

namespace {

// The period typed in the parameter dialog, whichever period option is chosen.
std::pair<QDate, QDate> PeriodoDigitato()
{
    // Thrown before a form is created, so a missing dialog leaves no half-built report behind.
    if (FImposta == nullptr) throw db::Error(QStringLiteral("Impostazioni di stampa non disponibili."));
    // The two texts go on as typed; turning them into dates is left to PeriodoRegistro.
    return PeriodoRegistro(FImposta->RadioButton1->isChecked(), FImposta->MaskEdit1->text(),
                           FImposta->MaskEdit2->text());
}

// The lambda captures nothing, so `codice` does not reach it: the form's class supplies its own
// number, and the two must match, as 111 does with TRepRVen. The dialog is read when the report is
// opened, not when it is registered.
template <class Form> void RegistraRegistro(int codice)
{
    app::RegisterReport(codice, [](const app::ReportContext &context) {
        const auto [inizio, fine] = PeriodoDigitato();
        auto *form = new Form(context.owner, inizio, fine);
        // The texts must be on the form before its job is handed back to the caller.
        form->CopiaTesti(context.headerText, context.footerText);
        return form->Job();
    });
}

} // namespace

void RegisterVatReports()
{
    RegistraRegistro<TRepCorr>(110);
    RegistraRegistro<TRepRVen>(111);
    RegistraRegistro<TRepRAcq>(112);
    app::RegisterReport(158, [](const app::ReportContext &context) {
        // The check stands here too because this report takes a year and does not go through
        // PeriodoDigitato.
        if (FImposta == nullptr) throw db::Error(QStringLiteral("Impostazioni di stampa non disponibili."));
        // RadioButton5 checked means customers, unchecked means suppliers; SpinEdit1 gives the
        // year.
        auto *form =
            new TRepCF(context.owner, FImposta->RadioButton5->isChecked(), FImposta->SpinEdit1->value());
        form->CopiaTesti(context.headerText, context.footerText);
        return form->Job();
    });
    // No parameter dialog is read here. The rows come from the window FProspetto, and without one
    // FinestraAperta receives a null pointer.
    app::RegisterReport(161, [](const app::ReportContext &context) {
        auto *form = new TRepDIva(context.owner);
        form->CopiaTesti(context.headerText, context.footerText);
        return form->Job();
    });
}

} // namespace bookkeeping
