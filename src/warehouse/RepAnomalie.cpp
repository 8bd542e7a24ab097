/*
 * Prints the anomaly notes of one document on a form built around a table of a single row. The
 * constructor reads the document by its serieprima, stops with an error if there is none, copies
 * partner, reference and notes into m_documento and lays out the bands over it. The registered
 * function creates the form for the document of the print context, then copies the page texts into
 * it and hands back its job.
 */
#include "warehouse/RepAnomalie.h"

#include "app/Appearance.h"
#include "app/Dati.h"
#include "app/Settings.h"
#include "platform/core/ValueText.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/report/Band.h"
#include "platform/report/DataSource.h"
#include "platform/report/Elements.h"
#include "printing/Openers.h"

#include <QSqlQuery>

namespace {

constexpr double kLine = 4.5;

} // namespace

TRepAno::TRepAno(QObject *owner, int seriePrima) : printing::ReportForm(owner)
{
    // Codice is looked up among customers or suppliers depending on Soggetto, so at most one of
    // the two joins can match and coalesce takes the name from that one. They are left joins: a
    // document whose partner is not found is still printed, with an empty name.
    QSqlQuery q = Dati->Database2->Run(
        QStringLiteral(
            "select f.tipodoc,f.numdoc,f.serie,f.datadoc,f.memo,coalesce(c.nominativo,o.nominativo) "
            "from fatture f left join clienti c on f.soggetto='Clienti' and c.cod_cli=f.codice "
            "left join fornitori o on f.soggetto='Fornitori' and o.cod_cli=f.codice where f.serieprima=?"),
        {seriePrima});
    // This also moves to the row that the q.value calls below read, so it has to stay ahead of
    // them.
    if (!db::Avanti(q)) throw db::Error(QStringLiteral("Nessun documento da stampare."));
    QuickRep1.SetTitle(QStringLiteral("Anomalie Documento"));
    QuickRep1.Description() =
        QStringList{QStringLiteral("Segnalazioni anomalie"), QStringLiteral("riferimento ordini")};
    QuickRep1.Page().SetA4(rep::Orientation::Portrait);
    QuickRep1.Page().SetMargins(10, 10, 10, 10);
    const double w = QuickRep1.Page().BodyWidth();
    m_documento = std::make_unique<rep::TableSource>();
    m_documento->SetColumns(
        {QStringLiteral("NOMINATIVO"), QStringLiteral("ESTREMI"), QStringLiteral("MEMO")});
    // The order is that of SetColumns, not that of the select: the name is column 5, the reference
    // is put together from columns 0 to 3 and the notes are column 4.
    m_documento->AddValues({q.value(5).toString(),
                            printing::RigaDocumento(q.value(0).toString(), q.value(1).toString(),
                                                    q.value(2).toString(), DayText(q.value(3))),
                            q.value(4).toString()});
    m_documento->First();

    rep::Band &testa = QuickRep1.AddBand(rep::BandKind::PageHeader, 25);
    auto &riga = testa.Add<rep::Label>(QStringLiteral("TestaPagina"), 0, 0, w, kLine);
    riga.GetFont().size = 8;
    auto &logo = testa.Add<rep::Label>(QStringLiteral("USER_LOGO"), 0, 6, w, 8,
                                       app::Setting(QStringLiteral("USER_LOGO")));
    logo.GetFont().size = 14;
    logo.GetFont().bold = true;
    const QString colore = app::Setting(QStringLiteral("COLORELOGO")).trimmed();
    bool numero = false;
    colore.toLongLong(&numero);
    // A setting that is not a number leaves the label's own font colour untouched.
    if (numero) logo.GetFont().color = app::ColourFromSetting(colore);
    auto &titolo =
        testa.Add<rep::Label>(QStringLiteral("Titolo"), 0, 16, w, 7, QStringLiteral("Monitoraggio Ordini"));
    titolo.GetFont().size = 12;
    titolo.GetFont().bold = true;
    titolo.SetAlignment(rep::Align::Center);

    // The height is 3 * 4.5 + 4 = 17.5. The name takes 1 to 5.5, the reference 5.5 to 10 and the
    // notes start at 3 + 9 = 12, ending at 16.5 before any stretching.
    rep::Band &corpo = QuickRep1.SetDetail(m_documento.get(), 3 * kLine + 4);
    corpo.Add<rep::DataField>(QStringLiteral("Nominativo"), 0, 1, w, kLine, QStringLiteral("NOMINATIVO"))
        .GetFont()
        .bold = true;
    corpo.Add<rep::DataField>(QStringLiteral("Estremi"), 0, 1 + kLine, w, kLine, QStringLiteral("ESTREMI"));
    auto &memo =
        corpo.Add<rep::DataField>(QStringLiteral("Memo"), 0, 3 + 2 * kLine, w, kLine, QStringLiteral("MEMO"));
    // The notes can be longer than a line: they wrap within the page width, and the field grows
    // downwards, which is why it is the last one in the band.
    memo.SetWordWrap(true);
    memo.SetAutoStretch(true);

    rep::Band &piede = QuickRep1.AddBand(rep::BandKind::PageFooter, 8);
    piede.Add<rep::Label>(QStringLiteral("PiediPagina"), 0, 2, w - 72, kLine).GetFont().size = 8;
    piede.Add<rep::SystemData>(QStringLiteral("Data"), w - 70, 2, 30, kLine, rep::SystemKind::Date)
        .GetFont()
        .size = 8;
    auto &pagina = piede.Add<rep::SystemData>(QStringLiteral("Pagina"), w - 38, 2, 38, kLine,
                                              rep::SystemKind::PageNumber, QStringLiteral("Pagina "));
    pagina.SetAlignment(rep::Align::Right);
    pagina.GetFont().size = 8;
}

// The deletion of m_documento needs the complete rep::TableSource, which the header only declares.
TRepAno::~TRepAno() = default;

namespace warehouse {

void RegisterAnomalieReports()
{
    if (app::IsRegistered(68)) return;
    // The constructor needs the document besides the owner, hence a function of its own. If it
    // throws, the new expression frees the memory and no job is returned. The page texts are
    // copied after construction, when the header and footer bands exist.
    printing::RegisterReport(68, [](const app::ReportContext &context) {
        auto *form = new TRepAno(context.owner, context.seriePrimaDocumento);
        printing::CopiaTestiPagina(form->QuickRep1, context);
        return form->Job();
    });
}

} // namespace warehouse
