/*
 * Lays out portrait ledger sheets and prints accounts with a running balance. SchedaReport builds
 * the page bands; a derived constructor then calls Righe, which sets up the detail band, and after
 * it Colonne, which places captions and cells on it. SchedaContabile adds hooks that reset the
 * balance at the start of a run and fill the cells before each line is printed. TRepPar feeds it
 * the query, texts and opening balance of the ledger window. The dataset is used by reference, so
 * it must outlive the report.
 */
#include "bookkeeping/RepPar.h"

#include "app/Appearance.h"
#include "app/Dati.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "bookkeeping/Partitari.h"
#include "bookkeeping/PartitariForm.h"
#include "platform/core/Italian.h"
#include "platform/core/Mask.h"
#include "platform/core/ValueText.h"
#include "platform/db/Dataset.h"
#include "platform/report/Band.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Elements.h"
#include "platform/report/Report.h"
#include "platform/ui/DBCodeField.h"
#include "printing/CodeBox.h"
#include "printing/LookupBox.h"
#include "printing/Periodo.h"

#include <QDateTime>
#include <QLineEdit>

#include <cmath>

namespace bookkeeping {

namespace {

constexpr double kRiga = 4.5;
constexpr double kSpazio = 1.5;

// The conversion just tests whether the setting is a whole number; its result is dropped and
// ColourFromSetting reads the text itself. An empty or non-numeric setting gives black.
QColor ColoreLogo()
{
    const QString setting = app::Setting(QStringLiteral("COLORELOGO")).trimmed();
    bool number = false;
    setting.toLongLong(&number);
    return number ? app::ColourFromSetting(setting) : QColor(Qt::black);
}

} // namespace

QString FormatoDisplay()
{
    const QString display = app::CurrentSession().formats.display;
    return display.isEmpty() ? QStringLiteral("###,###,##0.00") : display;
}

SchedaReport::SchedaReport(QObject *owner, const Intestazione &intestazione) : printing::ReportForm(owner)
{
    rep::Report &report = QuickRep1;
    report.SetTitle(intestazione.titolo);
    // value(1) gives an empty text when there are fewer than two subtitle lines, where at(1) would
    // be out of range.
    report.Description() = QStringList{intestazione.testata, intestazione.righe.value(1)};
    report.Page().SetA4(rep::Orientation::Portrait);
    report.Page().SetMargins(10, 10, 10, 10);
    const double width = report.Page().BodyWidth();

    rep::Band &header = report.AddBand(rep::BandKind::PageHeader, 10);
    // top is the running height of the header: with the company heading and three subtitle lines
    // it goes 9, 16, 20.5 and 34, and the band ends up 36 high.
    double top = 0;
    if (intestazione.azienda) {
        double left = 0;
        const QString logo = app::Setting(QStringLiteral("Logo")).trimmed();
        if (app::SettingYes(QStringLiteral("StampaLogo")) && !logo.isEmpty()) {
            // The sizes are screen pixels; the logo prints at half of them.
            const double mm = 25.4 / 96.0 / 2.0;
            // One pixel comes to about 0.132 mm: a logo 200 pixels wide takes 26.5 mm and the
            // company name starts at 29.5. A width or height of 0 leaves the logo out and the name
            // at the left edge.
            const double w = app::SettingInteger(QStringLiteral("LogoLarghezza")) * mm;
            const double h = app::SettingInteger(QStringLiteral("LogoAltezza")) * mm;
            if (w > 0 && h > 0) {
                header.Add<rep::Image>(QStringLiteral("Logo"), 0, 0, w, h, logo);
                left = w + 3;
            }
        }
        auto &azienda = header.Add<rep::Label>(QStringLiteral("Azienda"), left, 0, width - left, 8,
                                               app::Setting(QStringLiteral("USER_LOGO")));
        azienda.GetFont().size = 14;
        azienda.GetFont().bold = true;
        azienda.GetFont().color = ColoreLogo();
        top = 9;
    }
    auto &testata = header.Add<rep::Label>(QStringLiteral("Testata"), 0, top, width, 7, intestazione.testata);
    testata.GetFont().size = 12;
    testata.GetFont().bold = true;
    testata.SetAlignment(rep::Align::Center);
    top += 7;
    // Without the company heading TestaPagina, and PiediPagina further down, stay null, so code
    // that fills them has to test the pointers.
    if (intestazione.azienda) {
        TestaPagina = &header.Add<rep::Label>(QStringLiteral("TestaPagina"), 0, top, width, kRiga);
        TestaPagina->GetFont().size = 8;
        TestaPagina->SetAlignment(rep::Align::Center);
        top += kRiga;
    }
    for (int i = 0; i < intestazione.righe.size(); ++i) {
        auto &riga = header.Add<rep::Label>(QStringLiteral("Riga%1").arg(i), 0, top, width, kRiga,
                                            intestazione.righe.at(i));
        riga.SetAlignment(rep::Align::Center);
        riga.GetFont().bold = i < 2;
        top += kRiga;
    }
    header.SetHeight(top + 2);

    report.AddBand(rep::BandKind::ColumnHeader, 7).SetFrame(rep::Frame::Bottom());

    if (intestazione.azienda) {
        rep::Band &footer = report.AddBand(rep::BandKind::PageFooter, 8);
        rep::Frame sopra;
        sopra.top = true;
        footer.SetFrame(sopra);
        auto &data =
            footer.Add<rep::SystemData>(QStringLiteral("Data"), 0, 2, 30, kRiga, rep::SystemKind::Date);
        data.GetFont().size = 8;
        // The footer text fills the room between date and page number: on a body 190 wide it runs
        // from 32 to 150, and the page number from 152 to 190.
        PiediPagina = &footer.Add<rep::Label>(QStringLiteral("PiediPagina"), 32, 2, width - 72, kRiga);
        PiediPagina->GetFont().size = 8;
        auto &pagina = footer.Add<rep::SystemData>(QStringLiteral("Pagina"), width - 38, 2, 38, kRiga,
                                                   rep::SystemKind::PageNumber, QStringLiteral("Pagina "));
        pagina.SetAlignment(rep::Align::Right);
        pagina.GetFont().size = 8;
    }
}

// Defined here because the header just forward-declares rep::DatasetSource, and destroying the
// unique_ptr needs the complete type.
SchedaReport::~SchedaReport() = default;

// The constructor adds this band and the column header, so the pointers dereferenced here and in
// Titoli are set for a derived class.
rep::Band &SchedaReport::Testa() const
{
    return *QuickRep1.GetBand(rep::BandKind::PageHeader);
}

rep::Band &SchedaReport::Titoli() const
{
    return *QuickRep1.GetBand(rep::BandKind::ColumnHeader);
}

void SchedaReport::Righe(db::Dataset &rows)
{
    // The report receives a bare pointer, so the source is kept in m_rows for as long as the form
    // lives.
    m_rows = std::make_unique<rep::DatasetSource>(rows);
    QuickRep1.SetDetail(m_rows.get(), kRiga + 1);
    // The window's list moves while the report runs, without redrawing; its record comes back.
    struct Giro {
        db::Bookmark bookmark;
        std::optional<db::DisabledControls> quiet;
    };
    // The two hooks share this state through a shared_ptr, as it has to survive from the start of
    // the run to its end, long after this method has returned.
    auto giro = std::make_shared<Giro>();
    QuickRep1.BeforePrint = [&rows, giro](rep::PrintContext &) {
        giro->bookmark = rows.GetBookmark();
        giro->quiet.emplace(rows);
    };
    QuickRep1.AfterPrint = [&rows, giro](rep::PrintContext &) {
        // The record is restored while the controls are still off, so the window does not show the
        // jump. The tests cover a dataset with no record to mark and one closed during the run.
        if (giro->bookmark.IsValid() && rows.Active()) rows.GotoBookmark(giro->bookmark);
        giro->quiet.reset();
    };
}

// This source stays the caller's: it is not stored here, and no hooks are set because no window
// follows it.
void SchedaReport::Righe(rep::TableSource &rows)
{
    QuickRep1.SetDetail(&rows, kRiga + 1);
}

// Must follow Righe, since the detail band is used here. The position and cell lists grow with
// each call and are not cleared, so Cella(n) and Sinistra(n) match column n when this is called
// once per report. alto lowers the captions and leaves the cells where they are.
void SchedaReport::Colonne(const QList<Colonna> &colonne, double alto)
{
    rep::Band &titoli = Titoli();
    rep::Band &detail = *QuickRep1.Detail();
    double left = 0;
    for (int i = 0; i < colonne.size(); ++i) {
        const Colonna &colonna = colonne.at(i);
        m_sinistre << left;
        auto &titolo = titoli.Add<rep::Label>(QStringLiteral("Titolo%1").arg(i), left, alto + 1.5,
                                              colonna.larghezza, kRiga, colonna.titolo);
        titolo.GetFont().bold = true;
        auto &cella =
            detail.Add<rep::Label>(QStringLiteral("Cella%1").arg(i), left, 0.5, colonna.larghezza, kRiga);
        // A cell holds a value, not a caption: a long one ("Documento Trasporto", a six-figure
        // amount) takes a smaller type inside its column instead of running into the next one.
        cella.SetAutoSize(false);
        cella.SetShrinkTo(6);
        if (colonna.destra) {
            titolo.SetAlignment(rep::Align::Right);
            cella.SetAlignment(rep::Align::Right);
        }
        m_celle << &cella;
        left += colonna.larghezza + kSpazio;
    }
}

// The index must belong to a column already placed: at() does not tolerate one out of range, while
// Sinistra returns 0 for it.
rep::Label &SchedaReport::Cella(int indice) const
{
    return *m_celle.at(indice);
}

} // namespace bookkeeping

using bookkeeping::FormatoDisplay;

namespace {

QString Periodo(TFPartitari &finestra, const QString &dal)
{
    return QStringLiteral("Dal ") + dal + QStringLiteral(" Al ") +
           printing::DataStampata(*finestra.MaskEdit2) + QStringLiteral(" - Divisa ") +
           finestra.DBLookupComboBox2->Text();
}

} // namespace

namespace bookkeeping {

SchedaContabile::SchedaContabile(QObject *owner, const Intestazione &intestazione, db::Dataset &rows,
                                 const QString &dal, double iniziale)
    : SchedaReport(owner, intestazione)
{
    Righe(rows);
    const double width = QuickRep1.Page().BodyWidth();
    // The description takes what the other columns leave: 190 - 20 - 14 - 84 - 7.5 = 64.5 on a
    // body of 190. The 5 * 1.5 are the gaps between six columns and must follow kSpazio.
    Colonne({{QStringLiteral("Data"), 20},
             {QStringLiteral("Descrizione Movimento"), width - 20 - 14 - 3 * 28 - 5 * 1.5},
             {QStringLiteral("Prot."), 14, true},
             {QStringLiteral("Dare"), 28, true},
             {QStringLiteral("Avere"), 28, true},
             {QStringLiteral("Saldo"), 28, true}});

    // Under the captions, the balance carried from before the period (first page).
    rep::Band &titoli = Titoli();
    titoli.SetHeight(13);
    const QString formato = FormatoDisplay();
    auto &riporto = titoli.Add<rep::Label>(QStringLiteral("Riporto"), Sinistra(1), 7.5, 80, 4.5,
                                           QStringLiteral("Riporto periodo precedente"));
    riporto.GetFont().italic = true;
    auto &data = titoli.Add<rep::Label>(QStringLiteral("RiportoData"), 0, 7.5, 20, 4.5, dal);
    // The balance is credit minus debit, so a negative one is marked D and a positive one A; 0
    // also gets A.
    auto &saldo = titoli.Add<rep::Label>(QStringLiteral("RiportoSaldo"), Sinistra(5), 7.5, 28, 4.5,
                                         FormatFloat(formato, iniziale) + QLatin1Char(' ') +
                                             (iniziale < 0 ? QStringLiteral("D") : QStringLiteral("A")));
    saldo.SetAlignment(rep::Align::Right);
    // m_riporto is read when the page prints, so SenzaRiporto still takes effect after this
    // constructor. Hiding the labels also shrinks the band from 13 to 7, which gives the space
    // back to the lines.
    titoli.BeforePrint = [this, &titoli, &riporto, &data, &saldo](rep::PrintContext &context) {
        const bool visibile = m_riporto && context.pageNumber == 1;
        for (rep::Label *label : {&riporto, &data, &saldo})
            label->SetVisible(visibile);
        titoli.SetHeight(visibile ? 13 : 7);
    };

    // Righe has already set a hook that marks the window's record and turns its controls off. It
    // is kept in previous and called from here; replacing it outright would lose that. Resetting
    // m_saldo lets a second run start from the opening balance instead of the last one.
    QuickRep1.BeforePrint = [this, iniziale, previous = QuickRep1.BeforePrint](rep::PrintContext &context) {
        m_saldo = iniziale;
        if (previous) previous(context);
    };
    // From an opening -100, a line with avere 250 and dare 30 gives 120 A, and a following dare of
    // 150 gives -30 D. The result depends on the lines coming one after another in dataset order.
    QuickRep1.Detail()->BeforePrint = [this, &rows, formato](rep::PrintContext &) {
        const double dare = rows.FieldByName(QStringLiteral("NDare")).AsFloat();
        const double avere = rows.FieldByName(QStringLiteral("NAvere")).AsFloat();
        // Rounded at each line, so that a long ledger does not drift from the window's figures.
        m_saldo = std::round((m_saldo + avere - dare) * 10000) / 10000;
        Cella(0).SetText(DayText(rows.FieldByName(QStringLiteral("DATAREG")).Value()));
        Cella(1).SetText(rows.FieldByName(QStringLiteral("DESCRIZIONE")).AsString());
        Cella(2).SetText(rows.FieldByName(QStringLiteral("GENERALE")).AsString());
        // An amount of 0 or below leaves its cell empty, yet it has already been counted in the
        // balance above.
        Cella(3).SetText(dare > 0 ? FormatFloat(formato, dare) : QString());
        Cella(4).SetText(avere > 0 ? FormatFloat(formato, avere) : QString());
        Cella(5).SetText(FormatFloat(formato, m_saldo) + QLatin1Char(' ') +
                         (m_saldo < 0 ? QStringLiteral("D") : QStringLiteral("A")));
    };
}

void SchedaContabile::SenzaRiporto()
{
    m_riporto = false;
}

} // namespace bookkeeping

// Texts and opening balance are taken from the window once, at construction, while the lines are
// read from its query during printing. The query should therefore still hold the same account and
// period when the report runs.
TRepPar::TRepPar(QObject *owner, TFPartitari &finestra)
    : SchedaContabile(owner,
                      {QStringLiteral("Partitari"),
                       QStringLiteral("Scheda Contabile"),
                       {finestra.DBLookupComboBox3->Text(), finestra.DBLookupComboBox1->currentText(),
                        Periodo(finestra, printing::DataStampata(*finestra.MaskEdit1))},
                       true},
                      *finestra.Query1, printing::DataStampata(*finestra.MaskEdit1),
                      finestra.SaldoInizioPeriodo().ToDouble())
{
    // A period without lines prints nothing, even when the opening balance is not 0.
    QuickRep1.SetPrintIfEmpty(false);
}
