/*
 * Prints the presented due dates, those with DISTINTA above 0, grouped by bank account with a
 * total for each and a grand total. The constructor sets title and page, Carica turns the query's
 * records into an in-memory TableSource, and BuildReport lays out the bands over it. Carica has to
 * run first, since BuildReport hands Righe to the detail band. The two period dates steer both the
 * filter and the text in the header.
 */
#include "bookkeeping/RepRPres.h"

#include "app/Dati.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "bookkeeping/RepRiba.h"
#include "platform/core/Italian.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/DataSource.h"
#include "platform/report/Report.h"

#include <QSqlError>
#include <QSqlQuery>

namespace bookkeeping {

using rep::BandKind;

namespace {

constexpr double kRiga = 4.5;

// The session's mask wins; the fixed one serves when the session has none.
QString FormatoDisplay()
{
    const QString mask = app::CurrentSession().formats.display;
    return mask.isEmpty() ? QStringLiteral("###,###,##0.00") : mask;
}

struct Colonna {
    QString titolo, campo;
    double left, width;
    bool destra = false;
};

// Built once, on the first call, and walked by both the title loop and the detail loop, so a title
// cannot drift from its field. The left edges are absolute: after widening a column, those to its
// right must be moved by hand. The last one ends at 240 + 37 = 277, the width of the page-wide
// labels.
const QList<Colonna> &Colonne()
{
    static const QList<Colonna> colonne = {
        {QStringLiteral("Scadenza"), QStringLiteral("SCADENZA"), 0, 22},
        {QStringLiteral("Nominativo"), QStringLiteral("NOMINATIVO"), 24, 80},
        {QStringLiteral("Aggiuntiva"), QStringLiteral("AGGIUNTIVA"), 106, 50},
        {QStringLiteral("Città"), QStringLiteral("CITTA"), 158, 50},
        {QStringLiteral("Tipo"), QStringLiteral("TIPOSCADENZA"), 210, 22},
        {QStringLiteral("Importo"), QStringLiteral("IMPORTO"), 240, 37, true},
    };
    return colonne;
}

} // namespace

TRepRPres::TRepRPres(QObject *owner, const QDate &dal, const QDate &al)
    : printing::ReportForm(owner), m_dal(dal), m_al(al)
{
    QuickRep1.SetTitle(QStringLiteral("Riepilogo Presentazioni"));
    QuickRep1.Description() = {QStringLiteral("Riepilogo Presentazioni"),
                               QStringLiteral("(Appunti in vita) ")};
    QuickRep1.Page().SetA4(rep::Orientation::Landscape);
    Carica();
    BuildReport();
}

void TRepRPres::Carica()
{
    // The filter applies only when both dates are valid. BuildReport repeats this test for the
    // header text, and the two must agree.
    const bool periodo = m_dal.isValid() && m_al.isValid();
    // The left joins keep a due date that has no matching customer or bank. The changed amount is
    // brought to two decimals line by line, so the totals add amounts that are already rounded.
    QString sql = QStringLiteral(
        "SELECT b.SOTTOCONTO, s.SCADENZA, s.TIPOSCADENZA, CAST(s.RATA * d.CAMBIO AS NUMERIC(18,2)) AS "
        "IMPORTO, "
        "c.NOMINATIVO, c.AGGIUNTIVA, c.CITTA "
        "FROM SCADENZE s JOIN REGISTRO r ON r.PROTOCOLLO = s.PROTOCOLLO JOIN DIVISE d ON d.DIV = r.DIVISA "
        "JOIN PRIMANOTA p ON p.SERIEPRIMA = s.SERIEPRIMA LEFT JOIN CLIENTI c ON c.COD_CLI = p.COD_SUB "
        "LEFT JOIN SOTTOCONTI b ON b.COD_SUB = s.BANCA WHERE s.DISTINTA > 0");
    QVariantList params;
    if (periodo) {
        sql += QStringLiteral(" AND s.SCADENZA >= ? AND s.SCADENZA < ?");
        // The upper bound is midnight of the day after `al`, itself excluded, so the whole last
        // day counts: a period up to 31 March becomes before 1 April at 00:00.
        params << QDateTime(m_dal, QTime(0, 0)) << QDateTime(m_al.addDays(1), QTime(0, 0));
    }
    // The bank's name leads the order because the group breaks on SOTTOCONTO; otherwise one bank
    // could be split into several groups.
    sql += QStringLiteral(" ORDER BY b.SOTTOCONTO, s.SCADENZA, s.SERIESCAD");
    QSqlQuery righe = Dati->Database2->Run(sql, params);
    QList<QVariantMap> rows;
    while (db::Avanti(righe)) {
        QVariantMap row;
        // Values are read by position in the SELECT list, so a column inserted there shifts the
        // numbers here.
        row[QStringLiteral("SOTTOCONTO")] = righe.value(0).toString();
        row[QStringLiteral("SCADENZA")] = FormatDate(righe.value(1).toDate());
        row[QStringLiteral("TIPOSCADENZA")] = righe.value(2);
        // Stays a number, while the date becomes text, because SUM(IMPORTO) adds it and the
        // display mask formats it.
        row[QStringLiteral("IMPORTO")] = righe.value(3).toDouble();
        row[QStringLiteral("NOMINATIVO")] = righe.value(4);
        row[QStringLiteral("AGGIUNTIVA")] = righe.value(5);
        row[QStringLiteral("CITTA")] = righe.value(6);
        rows << row;
    }
    auto source = std::make_unique<rep::TableSource>(rows);
    source->SetDisplayFormat(QStringLiteral("IMPORTO"), FormatoDisplay());
    // Adopt takes over the source; Righe is a plain pointer to it and must not be deleted.
    Righe = static_cast<rep::TableSource *>(Adopt(std::move(source)));
}

void TRepRPres::BuildReport()
{
    rep::Report &r = QuickRep1;
    const QString mask = FormatoDisplay();
    rep::Band &header = r.AddBand(BandKind::PageHeader, 30);
    auto &testa = header.Add<rep::Label>(QStringLiteral("TestaPagina"), 0, 0, 277, kRiga);
    // A setting that is not a colour gives an invalid QColor, and the label then keeps its
    // default.
    const QColor colore(app::Setting(QStringLiteral("ColoreLogo")));
    if (colore.isValid()) testa.GetFont().color = colore;
    // From here `top` is the running height in the header. If this call returns 20, the title
    // stands at 21, the period at 26.5 and the column titles at 32; the band then ends at 37.5,
    // which replaces the initial 30.
    double top = IntestazioneAzienda(header, kRiga + 1);
    auto &titolo = header.Add<rep::Label>(QStringLiteral("Titolo"), 0, top + 1, 200, kRiga + 1,
                                          QStringLiteral("Riepilogo Presentazioni"));
    titolo.GetFont().bold = true;
    titolo.GetFont().size = 11;
    const QString periodo = m_dal.isValid() && m_al.isValid() ? QStringLiteral("Dal ") + FormatDate(m_dal) +
                                                                    QStringLiteral(" Al ") + FormatDate(m_al)
                                                              : QStringLiteral("Tutte le scadenze");
    header.Add<rep::Label>(QStringLiteral("Periodo"), 0, top + kRiga + 2, 200, kRiga,
                           periodo + QStringLiteral(" - Divisa ") + app::Setting(QStringLiteral("Divisa")));
    header.Add<rep::SystemData>(QStringLiteral("Pagina"), 240, top + 1, 37, kRiga,
                                rep::SystemKind::PageNumber, QStringLiteral("Pagina "));
    top += 2 * kRiga + 3;
    for (const Colonna &c : Colonne()) {
        auto &label =
            header.Add<rep::Label>(QStringLiteral("T") + c.campo, c.left, top, c.width, kRiga, c.titolo);
        label.GetFont().bold = true;
        if (c.destra) label.SetAlignment(rep::Align::Right);
    }
    header.SetHeight(top + kRiga + 1);
    header.SetFrame(rep::Frame::Bottom());

    rep::Band &detail = r.SetDetail(Righe, kRiga);
    for (const Colonna &c : Colonne()) {
        auto &field = detail.Add<rep::DataField>(c.campo, c.left, 0, c.width, kRiga, c.campo);
        if (c.destra) field.SetAlignment(rep::Align::Right);
    }

    rep::Group &banca = r.AddGroup(QStringLiteral("SOTTOCONTO"), kRiga + 2);
    // Only the exact value N keeps the banks on a continuous page; with any other, a bank starts a
    // new one.
    banca.SetNewPageBefore(app::Setting(QStringLiteral("SaltoScadenze")) != QLatin1String("N"));
    auto &nome = banca.Header().Add<rep::DataField>(QStringLiteral("Banca"), 0, 1, 200, kRiga,
                                                    QStringLiteral("SOTTOCONTO"));
    nome.GetFont().bold = true;
    rep::Band &piede = banca.AddFooter(kRiga + 2);
    piede.Add<rep::Label>(QStringLiteral("LPartita"), 158, 1, 70, kRiga,
                          QStringLiteral("Totali Partita Periodo"));
    auto &parziale = piede.Add<rep::Expression>(QStringLiteral("TotalePartita"), 240, 1, 37, kRiga,
                                                QStringLiteral("SUM(IMPORTO)"));
    parziale.SetMask(mask);
    // Starts the next bank's total from zero; the grand total has no reset and adds up all the
    // rows.
    parziale.SetResetAfterPrint(true);
    parziale.SetAlignment(rep::Align::Right);

    rep::Band &summary = r.AddBand(BandKind::Summary, kRiga + 3);
    summary.SetFrame(rep::Frame::Bottom());
    summary
        .Add<rep::Label>(QStringLiteral("LGenerale"), 158, 2, 70, kRiga,
                         QStringLiteral("Totali Generali Periodo"))
        .GetFont()
        .bold = true;
    auto &generale = summary.Add<rep::Expression>(QStringLiteral("TotaleGenerale"), 240, 2, 37, kRiga,
                                                  QStringLiteral("SUM(IMPORTO)"));
    generale.SetMask(mask);
    generale.SetAlignment(rep::Align::Right);

    rep::Band &footer = r.AddBand(BandKind::PageFooter, kRiga + 1);
    footer.Add<rep::Label>(QStringLiteral("PiediPagina"), 0, 1, 277, kRiga);
}

} // namespace bookkeeping
