/*
 * Lays out and registers the printed lists of the code tables. TRepElenco builds the page that all
 * of them share, with heading, title, column band, detail rows and footer, and each list's
 * constructor hands it a dataset and then calls SetColumns. Except for the categories, which open
 * a table of their own, the lists walk the table of an open editor, so the print hooks save its
 * position and put it back. ColumnLeft answers from the positions SetColumns records and is useful
 * only after it. The registered factories create the form, copy the page texts and return the job.
 */
#include "masterdata/RepCodici.h"

#include "app/Appearance.h"
#include "app/Dati.h"
#include "app/ReportRegistry.h"
#include "app/Settings.h"
#include "masterdata/CodMag.h"
#include "masterdata/Depositi.h"
#include "masterdata/Imballi.h"
#include "masterdata/Iva.h"
#include "masterdata/Mastri.h"
#include "masterdata/Misure.h"
#include "masterdata/Pagamenti.h"
#include "masterdata/Posizioni.h"
#include "masterdata/Raee.h"
#include "masterdata/Sottoconti.h"
#include "platform/db/Dataset.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Report.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace masterdata {

using rep::Align;
using rep::BandKind;

namespace {

constexpr double kGap = 2;    // mm between columns
constexpr double kLine = 4.5; // height of a text line
constexpr double kDetail = 5; // height of a detail line
constexpr double kSmall = 7;  // points of the columns that had to narrow to fit the page
constexpr double kShrunk = 6; // points a text column's value takes at the least

// The colour of the company heading: a colour number of the settings, black when there is none.
QColor ColoreLogo()
{
    // toLongLong is called only for its success flag: "255" goes on to ColourFromSetting, while a
    // word or an empty setting gives black.
    const QString setting = app::Setting(QStringLiteral("COLORELOGO")).trimmed();
    bool number = false;
    setting.toLongLong(&number);
    return number ? app::ColourFromSetting(setting) : QColor(Qt::black);
}

} // namespace

// Called in the base-class arguments of the lists, so it throws before any part of the report
// exists. Callers turn a closed form into a null table, and both cases end in the same message
// naming the editor to open. The table returned is borrowed and stays the editor's.
db::Dataset &TabellaEditor(db::Dataset *table, const QString &editor)
{
    if (table == nullptr || !table->Active())
        throw db::Error(QStringLiteral("Aprire \"%1\" per stamparne l'elenco.").arg(editor));
    return *table;
}

// --- TRepElenco ---------------------------------------------------------------------------------

TRepElenco::TRepElenco(QObject *owner, const QString &title, db::Dataset &rows, bool colourLogo,
                       bool landscape)
    : printing::ReportForm(owner), m_rows(std::make_unique<rep::DatasetSource>(rows))
{
    // The report keeps reading the rows by reference, so the dataset must stay alive as long as
    // the list can be printed.
    rep::Report &report = QuickRep1;
    report.SetTitle(title);
    // Two lines, the second one empty, so that a list can complete the second without adding it.
    report.Description() = QStringList{title, QString()};
    report.Page().SetA4(landscape ? rep::Orientation::Landscape : rep::Orientation::Portrait);
    report.Page().SetMargins(10, 10, 10, 10);
    // With margins of 10 mm this is 190 mm on a portrait page and 277 on a landscape one; the
    // columns are measured against it.
    const double width = report.Page().BodyWidth();

    // The three texts are stacked within the 25 mm: the page text from 0 to 4.5, the heading from
    // 6 to 14, the title from 16 to 23. The page text is blank until CopiaTesti fills it.
    rep::Band &header = report.AddBand(BandKind::PageHeader, 25);
    TestaPagina = &header.Add<rep::Label>(QStringLiteral("TestaPagina"), 0, 0, width, kLine);
    TestaPagina->GetFont().size = 8;
    Logo = &header.Add<rep::Label>(QStringLiteral("Logo"), 0, 6, width, 8,
                                   app::Setting(QStringLiteral("USER_LOGO")));
    Logo->GetFont().size = 14;
    Logo->GetFont().bold = true;
    if (colourLogo) Logo->GetFont().color = ColoreLogo();
    Titolo = &header.Add<rep::Label>(QStringLiteral("Titolo"), 0, 16, width, 7, title);
    Titolo->GetFont().size = 12;
    Titolo->GetFont().bold = true;
    Titolo->SetAlignment(Align::Center);

    report.AddBand(BandKind::ColumnHeader, 7).SetFrame(rep::Frame::Bottom());
    // The detail band repeats for each row of m_rows. Values start at 0.5 and are 4.5 high, which
    // fills its 5 mm exactly.
    report.SetDetail(m_rows.get(), kDetail);

    rep::Band &footer = report.AddBand(BandKind::PageFooter, 8);
    // Only the top edge is drawn, as a rule between the rows and the footer.
    footer.SetFrame([] {
        rep::Frame top;
        top.top = true;
        return top;
    }());
    // The text stops 2 mm before the page number: on a portrait page it takes 0 to 150 and the
    // number 152 to 190. DataInPiede shortens it further when a date is added.
    PiediPagina = &footer.Add<rep::Label>(QStringLiteral("PiediPagina"), 0, 2, width - 40, kLine);
    PiediPagina->GetFont().size = 8;
    auto &page = footer.Add<rep::SystemData>(QStringLiteral("Pagina"), width - 38, 2, 38, kLine,
                                             rep::SystemKind::PageNumber, QStringLiteral("Pagina "));
    page.SetAlignment(Align::Right);
    page.GetFont().size = 8;

    // The editor's table moves while the list runs, with its controls disabled; its record is
    // the same afterwards. A run that fails leaves them disabled until the next run or until
    // the list is freed.
    struct Walk {
        db::Bookmark bookmark;
        // Holds the controls disabled while it has a value; emptying it enables them again.
        std::optional<db::DisabledControls> quiet;
    };
    // The two hooks need the same state, and shared ownership keeps it alive for as long as either
    // of them exists.
    auto walk = std::make_shared<Walk>();
    report.BeforePrint = [&rows, walk](rep::PrintContext &) {
        // Taken before the first row is read, while the cursor is still on the user's record.
        walk->bookmark = rows.GetBookmark();
        // emplace destroys a guard left by a failed run before it makes the new one, so repeated
        // failures do not pile up.
        walk->quiet.emplace(rows);
    };
    report.AfterPrint = [&rows, walk](rep::PrintContext &) {
        // Going back happens while the controls are still disabled, so they do not follow the
        // jump. It is skipped when there was no position to save or when the table has been closed
        // in the meantime.
        if (walk->bookmark.IsValid() && rows.Active()) rows.GotoBookmark(walk->bookmark);
        walk->quiet.reset();
    };
}

TRepElenco::~TRepElenco() = default;

void TRepElenco::CopiaTesti(const QString &testoTestata, const QString &testoCoda)
{
    // The registered factories call this before they take the job, since both labels start out
    // blank.
    TestaPagina->SetText(testoTestata);
    PiediPagina->SetText(testoCoda);
}

void TRepElenco::SetColumns(const QList<Column> &columns)
{
    // Titles and values are added to the bands and nothing already there is removed, so a list
    // calls this once, with all its columns.
    rep::Band &captions = *QuickRep1.GetBand(BandKind::ColumnHeader);
    rep::Band &detail = *QuickRep1.Detail();
    // Options that add columns may ask for more than the page holds: then every column narrows
    // in proportion and its title and values print smaller, so that the last one stays on the page.
    double widths = 0;
    // Gaps are left out of the sum because only the columns are narrowed, never the space between
    // them.
    for (const Column &column : columns)
        widths += column.width;
    // There is one gap fewer than columns; the max keeps an empty list from counting a gap of
    // minus one.
    const double room = QuickRep1.Page().BodyWidth() - kGap * std::max<qsizetype>(0, columns.size() - 1);
    // Columns that fit keep their widths and are not stretched to fill the page. For 267 mm of
    // columns in 259 of room the scale is about 0.97, and a column of 60 becomes 58.2.
    const double scale = widths > room ? room / widths : 1;
    double left = 0;
    m_lefts.clear();
    for (int i = 0; i < columns.size(); ++i) {
        const Column &column = columns.at(i);
        const double width = column.width * scale;
        // Stores the position after scaling, so what a list places by ColumnLeft lines up with the
        // printed column.
        m_lefts << left;
        // The title is named by column index, "Col0", "Col1" and so on, and lists look it up by
        // that name; inserting a column renames those after it.
        auto &caption =
            captions.Add<rep::Label>(QStringLiteral("Col%1").arg(i), left, 1.5, width, kLine, column.caption);
        caption.GetFont().bold = true;
        if (scale < 1) caption.GetFont().size = kSmall;
        if (column.right) caption.SetAlignment(Align::Right);
        // A column without a field gets only its title. Its value comes from elsewhere, such as a
        // group heading or a field the list adds itself, and no "Val" element exists for that
        // index.
        if (!column.field.isEmpty()) {
            auto &value = detail.Add<rep::DataField>(QStringLiteral("Val%1").arg(i), left, 0.5, width, kLine,
                                                     column.field);
            if (scale < 1) value.GetFont().size = kSmall;
            // A name, a description or an amount wider than its column takes a smaller type before it
            // loses its end: a cut amount ("1.234.567,") reads as another number. A name or a
            // description at the smallest type goes on in a second line.
            value.SetShrinkTo(kShrunk);
            if (column.right)
                value.SetAlignment(Align::Right);
            else
                value.SetAutoStretch(true);
        }
        left += width + kGap;
    }
}

double TRepElenco::ColumnLeft(int index) const
{
    // An index out of range, or a call before SetColumns, gives 0, the left edge, and no error.
    return m_lefts.value(index);
}

void TRepElenco::DataInPiede()
{
    // Makes room for the date between the footer text and the page number. On a portrait page the
    // text shrinks to 0 to 110, the date takes 112 to 150 and the number keeps 152 to 190. The
    // offsets depend on those the constructor uses for the number.
    const double width = QuickRep1.Page().BodyWidth();
    PiediPagina->SetWidth(width - 80);
    auto &data = QuickRep1.GetBand(BandKind::PageFooter)
                     ->Add<rep::SystemData>(QStringLiteral("Data"), width - 78, 2, 38, kLine,
                                            rep::SystemKind::Date, QStringLiteral("Data "));
    data.GetFont().size = 8;
}

// --- The lists ------------------------------------------------------------------------------------

TRepPag::TRepPag(QObject *owner)
    : TRepElenco(
          owner, QStringLiteral("Elenco Condizioni di Pagamento"),
          TabellaEditor(FPagamenti ? FPagamenti->Pagamenti : nullptr, QStringLiteral("Causali Pagamento")),
          true)
{
    // 170 mm of columns and 14 of gaps leave 6 mm of the 190 free; a wider addition would shrink
    // the whole list.
    SetColumns({{QStringLiteral("Codice"), QStringLiteral("COD_PAG"), 13, true},
                {QStringLiteral("Descrizione Pagamento"), QStringLiteral("PAGAMENTO"), 54},
                {QStringLiteral("Immediato"), QStringLiteral("IMMEDIATO"), 21},
                {QStringLiteral("1^Scad."), QStringLiteral("SCAD1"), 16, true},
                {QStringLiteral("2^Scad."), QStringLiteral("SCAD2"), 16, true},
                {QStringLiteral("3^Scad."), QStringLiteral("SCAD3"), 16, true},
                {QStringLiteral("4^Scad"), QStringLiteral("SCAD4"), 16, true},
                {QStringLiteral("Fine Mese"), QStringLiteral("FINE_MESE"), 18}});
}

TRepIva::TRepIva(QObject *owner)
    : TRepElenco(owner, QStringLiteral("Elenco Codici Iva"),
                 TabellaEditor(FIva ? FIva->Iva : nullptr, QStringLiteral("Codici Iva")), true)
{
    SetColumns({{QStringLiteral("Codice"), QStringLiteral("ID_IVA"), 16},
                {QStringLiteral("Descrizione"), QStringLiteral("DES_IVA"), 60},
                {QStringLiteral("Aliquota"), QStringLiteral("ALI_IVA"), 20, true}});
}

TRepMis::TRepMis(QObject *owner)
    : TRepElenco(owner, QStringLiteral("Elenco Unità di Misura"),
                 TabellaEditor(FMisure ? FMisure->Misure : nullptr, QStringLiteral("Unità di Misura")), false)
{
    SetColumns({{QStringLiteral("Codice"), QStringLiteral("ID_MIS"), 16},
                {QStringLiteral("Descrizione"), QStringLiteral("DES_MIS"), 60},
                {QStringLiteral("U.M. Riferimento"), QStringLiteral("RIF_MIS"), 30},
                {QStringLiteral("Rapporto"), QStringLiteral("RAP_MIS"), 25, true}});
}

TRepImb::TRepImb(QObject *owner)
    : TRepElenco(owner, QStringLiteral("Elenco Codici Imballo"),
                 TabellaEditor(FImballi ? FImballi->Imballi : nullptr, QStringLiteral("Codici Imballi")),
                 true)
{
    SetColumns({{QStringLiteral("Codice"), QStringLiteral("ID_IMB"), 16},
                {QStringLiteral("Descrizione"), QStringLiteral("DES_IMB"), 60}});
}

TRepPos::TRepPos(QObject *owner)
    : TRepElenco(
          owner, QStringLiteral("Elenco Gruppi e Associazioni"),
          TabellaEditor(FPosizioni ? FPosizioni->Posizioni : nullptr, QStringLiteral("Classi Nominativi")),
          true)
{
    SetColumns({{QStringLiteral("Codice"), QStringLiteral("ID_POS"), 16},
                {QStringLiteral("Descrizione"), QStringLiteral("POSIZIONE"), 60},
                {QStringLiteral("Includi Tabulati"), QStringLiteral("STAMPA"), 28},
                {QStringLiteral("Elimina"), QStringLiteral("ELIMINA"), 16}});
}

TRepDep::TRepDep(QObject *owner)
    : TRepElenco(owner, QStringLiteral("Elenco Sedi Azienda"),
                 TabellaEditor(FDepositi ? FDepositi->Depositi : nullptr, QStringLiteral("Depositi")), true)
{
    // Takes 170 mm and 10 of gaps, so 10 mm remain before the columns start to narrow.
    SetColumns({{QStringLiteral("Codice"), QStringLiteral("NUM_MAG"), 14, true},
                {QStringLiteral("Deposito"), QStringLiteral("MAGAZZINO"), 28},
                {QStringLiteral("Ubicazione"), QStringLiteral("UBICAZIONE"), 55},
                {QStringLiteral("Cap"), QStringLiteral("CAP"), 12},
                {QStringLiteral("Città"), QStringLiteral("CITTA"), 52},
                {QStringLiteral("Prov"), QStringLiteral("PROV"), 9}});
}

namespace {

// The department table of the categories list, with the names of its VAT code and sub-accounts.
db::Table *TabellaReparti()
{
    // Has no parent yet: the TRepCat constructor adopts it after the base class has taken the
    // reference.
    auto *table = new db::Table(Dati->Database2, QStringLiteral("REPARTI"));
    // The look-up fields read these two shared tables, so they are opened first.
    TDati::OpenShared(Dati->Iva);
    TDati::OpenShared(Dati->Sottoconti);
    table->AddLookupField(QStringLiteral("DESIVA"), db::FieldType::String, 20, Dati->Iva,
                          QStringLiteral("COD_IVA"), QStringLiteral("COD_IVA"), QStringLiteral("DES_IVA"));
    // Each account field gets a companion that shows the name: ACQ_NOTA is matched with COD_SUB
    // and its SOTTOCONTO appears as ACQ_NOTA_DES. The columns of the list use these built names,
    // so the suffix must stay the same in both places.
    for (const char *field : {"ACQ_NOTA", "ACQ_IVA", "VEND_NOTA", "VEND_IVA"}) {
        table->AddLookupField(QLatin1String(field) + QStringLiteral("_DES"), db::FieldType::String, 30,
                              Dati->Sottoconti, QLatin1String(field), QStringLiteral("COD_SUB"),
                              QStringLiteral("SOTTOCONTO"));
    }
    // Opened once all the look-up fields have been added.
    table->Open();
    return table;
}

} // namespace

TRepCat::TRepCat(QObject *owner)
    : TRepElenco(owner, QStringLiteral("Elenco Categorie Merceologiche"), *TabellaReparti(), true, true)
{
    // The cast holds because TabellaReparti made this dataset as a db::Table. As a child it is
    // freed with the form, and since the table is private the list prints without its editor being
    // open.
    Reparti = static_cast<db::Table *>(&m_rows->Dataset());
    Reparti->setParent(this);
    // The widths make 265 mm and the six gaps 12, exactly the 277 of the landscape page, so the
    // scale stays 1. Any wider column would narrow them all and put the fixed 42 used for
    // "Vendita" out of line.
    SetColumns({{QStringLiteral("Codice"), QStringLiteral("ID_REP"), 18},
                {QStringLiteral("Descrizione"), QStringLiteral("DES_REP"), 45},
                {QStringLiteral("Aliquota Iva"), QStringLiteral("DESIVA"), 34},
                {QStringLiteral("Sottoconti Imponibile"), QStringLiteral("ACQ_NOTA_DES"), 42},
                {QStringLiteral("Sottoconti Imposta"), QStringLiteral("ACQ_IVA_DES"), 42},
                {QStringLiteral("Sottoconti Imponibile"), QStringLiteral("VEND_NOTA_DES"), 42},
                {QStringLiteral("Sottoconti Imposta"), QStringLiteral("VEND_IVA_DES"), 42}});
    // "Acquisto" and "Vendita" over their two sub-account columns.
    rep::Band &captions = *QuickRep1.GetBand(BandKind::ColumnHeader);
    // The band grows from 7 to 12 mm for a second line of titles.
    captions.SetHeight(12);
    // The column titles move from 1.5 to 7 mm and end at 11.5, inside the new height. This must
    // precede the two labels below, which would otherwise be moved down as well.
    for (const auto &element : captions.Elements())
        element->SetTop(element->Top() + 5.5);
    // Covers columns 3 and 4: they start at 103 mm and column 5 at 191, so the width is 88 less
    // the gap, 86 mm.
    auto &acquisto =
        captions.Add<rep::Label>(QStringLiteral("Acquisto"), ColumnLeft(3), 0.5,
                                 ColumnLeft(5) - ColumnLeft(3) - kGap, kLine, QStringLiteral("Acquisto"));
    // No column follows the last one, so its right edge is worked out from its width: 235 + 42 -
    // 191 = 86 mm, the same as "Acquisto".
    auto &vendita =
        captions.Add<rep::Label>(QStringLiteral("Vendita"), ColumnLeft(5), 0.5,
                                 ColumnLeft(6) + 42 - ColumnLeft(5), kLine, QStringLiteral("Vendita"));
    for (rep::Label *label : {&acquisto, &vendita}) {
        label->GetFont().bold = true;
        label->SetAlignment(Align::Center);
    }
}

TRepCat::~TRepCat() = default;

TRepMag::TRepMag(QObject *owner)
    : TRepElenco(owner, QStringLiteral("Elenco Causali Magazzino"),
                 TabellaEditor(FCodMag ? FCodMag->CodMag : nullptr, QStringLiteral("Causali Magazzino")),
                 true)
{
    SetColumns({{QStringLiteral("Codice"), QStringLiteral("ID_MAG"), 13},
                {QStringLiteral("Descrizione"), QStringLiteral("DES_MAG"), 40},
                {QStringLiteral("Tipo Operazione"), QStringLiteral("TIPO_MOV"), 30},
                {QStringLiteral("Soggetto"), QStringLiteral("ARK_RIF"), 20},
                {QStringLiteral("Causale Movimento"), QStringLiteral("CAUSALE"), 36},
                {QStringLiteral("Aggiornamento"), QStringLiteral("AGGIORNA"), 28}});
}

TRepMas::TRepMas(QObject *owner)
    : TRepElenco(owner, QStringLiteral("Elenco Mastri"),
                 TabellaEditor(FMastri ? FMastri->Mastri : nullptr, QStringLiteral("Mastri")), true)
{
    // "Tipo" has no field because the type is printed in the group heading below, not on every
    // row.
    SetColumns({{QStringLiteral("Tipo"), QString(), 40},
                {QStringLiteral("Descrizione Conto"), QStringLiteral("DES_MAS"), 80}});
    // The heading starts at the left edge, under the "Tipo" title, and its 60 mm may run past that
    // column's 40 because the heading line holds nothing else.
    rep::Group &tipo = QuickRep1.AddGroup(QStringLiteral("TIPO"), 6);
    auto &heading =
        tipo.Header().Add<rep::DataField>(QStringLiteral("Tipo"), 0, 1, 60, kLine, QStringLiteral("TIPO"));
    heading.GetFont().bold = true;
}

TRepSub::TRepSub(QObject *owner)
    : TRepElenco(owner, QStringLiteral("Piano dei Conti"),
                 TabellaEditor(FSottoconti ? FSottoconti->Sottoconti : nullptr, QStringLiteral("Sottoconti")),
                 true)
{
    SetColumns({{QStringLiteral("Conto"), QString(), 60},
                {QStringLiteral("Partita"), QStringLiteral("SOTTOCONTO"), 80}});
    // Grouping goes by the code COD_MAS while the heading prints the name MASTRO, so two accounts
    // that share a name are still told apart.
    rep::Group &conto = QuickRep1.AddGroup(QStringLiteral("COD_MAS"), 6);
    auto &heading = conto.Header().Add<rep::DataField>(QStringLiteral("Mastro"), 0, 1, 60, kLine,
                                                       QStringLiteral("MASTRO"));
    heading.GetFont().bold = true;
}

TRepRae::TRepRae(QObject *owner)
    : TRepElenco(owner, QStringLiteral("Eco Contributi RAEE"),
                 TabellaEditor(FRaee ? FRaee->Raee : nullptr, QStringLiteral("Eco Contributi RAEE")), true)
{
    SetColumns({{QStringLiteral("Codice"), QStringLiteral("COD_ECR"), 16},
                {QStringLiteral("Descrizione"), QStringLiteral("CATEGORIA"), 62},
                {QStringLiteral("Divisa"), QStringLiteral("DIVISA"), 14},
                {QStringLiteral("Importo Iva E."), QStringLiteral("IMPORTOIE"), 30, true},
                {QStringLiteral("Importo Iva C."), QStringLiteral("IMPORTOIC"), 30, true}});
}

// --- Registration -----------------------------------------------------------------------------------

namespace {

// Form must have a constructor taking the owner, plus CopiaTesti and Job. The type is fixed at
// compile time, so the factory captures nothing.
template <class Form> void Registra(int codice)
{
    app::RegisterReport(codice, [](const app::ReportContext &context) {
        // A new form is made for each request and reads the editor as it is at that moment. When
        // the editor is closed the constructor's db::Error goes through to whoever asked for the
        // report.
        auto *form = new Form(context.owner);
        form->CopiaTesti(context.headerText, context.footerText);
        return form->Job();
    });
}

} // namespace

QList<int> CodiciElenchi()
{
    // Must list the same codes as RegisterCodeTableReports: a list added there has to be added
    // here too.
    return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 160};
}

void RegisterCodeTableReports()
{
    // Each code is tied to its form only here, and the forms do not know their own numbers.
    Registra<TRepPag>(1);
    Registra<TRepIva>(2);
    Registra<TRepMis>(3);
    Registra<TRepImb>(4);
    Registra<TRepPos>(5);
    Registra<TRepDep>(6);
    Registra<TRepCat>(7);
    Registra<TRepMag>(8);
    Registra<TRepMas>(9);
    Registra<TRepSub>(10);
    Registra<TRepRae>(160);
}

} // namespace masterdata
