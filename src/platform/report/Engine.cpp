/*
 * Turns a report and its rows into pages of drawing operations. A Renderer serves one run and
 * appends to a document that earlier runs may have begun. Each band goes through PrintBand: hook,
 * totals, layout into m_env.ops, a page break if the measured height does not fit, then the copy
 * to the current page at m_y, the vertical position shared by the whole run. Breaking a page
 * prints bands too, so PrintBand is re-entered and must not rely on m_ctx or m_env.ops across a
 * break. The page count goes in last, once it is known.
 */
#include "platform/report/Engine.h"

#include "platform/report/DataSource.h"
#include "platform/report/EndRequest.h"
#include "platform/report/Error.h"
#include "platform/report/RenderEnv.h"
#include "platform/report/Report.h"

#include <QHash>

namespace rep {

namespace {

// Slack in millimetres for comparing summed heights: without it, rounding could send a band that
// exactly fills the page to the next one.
constexpr double Epsilon = 0.001;

// The values of the row a group ended on, read by its footer once the cursor has moved on.
class RowSnapshot : public DataSource {
public:
    // Names and index are rebuilt only when the source object changes, the values at each call, so
    // a source must keep its fields throughout the run.
    void Capture(const DataSource &rows)
    {
        if (m_rows != &rows) {
            m_rows = &rows;
            m_names = rows.FieldNames();
            m_index.clear();
            for (int i = 0; i < m_names.size(); ++i)
                m_index.insert(m_names[i].toUpper(), i);
        }
        m_values.resize(m_names.size());
        for (int i = 0; i < m_names.size(); ++i)
            m_values[i] = rows.Value(m_names[i]);
        m_recNo = rows.RecNo();
    }

    // A snapshot is one fixed row: the cursor calls do nothing and it is never at its end.
    void First() override {}
    void Next() override {}
    bool Eof() const override { return false; }
    int RecNo() const override { return m_recNo; }
    bool HasField(const QString &field) const override { return m_index.contains(field.toUpper()); }
    QStringList FieldNames() const override { return m_names; }
    QVariant Value(const QString &field) const override
    {
        const int i = m_index.value(field.toUpper(), -1);
        if (i < 0) throw Error(QStringLiteral("Campo '%1' non trovato").arg(field));
        return m_values[i];
    }
    QString DisplayText(const QString &field) const override
    {
        // The live source formats the captured value, so Capture must have run first and the
        // source must still exist.
        return m_rows->DisplayTextOf(field, Value(field));
    }

private:
    const DataSource *m_rows = nullptr;
    QStringList m_names;
    QHash<QString, int> m_index;
    QList<QVariant> m_values;
    int m_recNo = 0;
};

class Renderer {
public:
    Renderer(PreparedReport &out, TextMeasure &measure, Report &report)
        : m_out(out), m_report(report), m_env(out, measure), m_ctx{report}
    {
    }

    void Run();

private:
    // Flow breaks the page when the band does not fit. Fixed never breaks: it serves the headers
    // and footers that StartPage and FinishPage print, where a break would call them again. Bottom
    // breaks like Flow, then moves the band down against the page footer.
    enum class Placement { Flow, Fixed, Bottom };

    void StartPage(bool first);
    void FinishPage(bool last);
    void NewPage();
    bool PrintBand(Band &band, Placement placement);
    double Layout(Band &band);
    static bool OccupiedBelow(const Band &band, const Element &element);
    void Emit(const Band &band, double height);
    void PrintRows();
    void PrintDetailRow();
    void PrintSubDetail(SubDetail &sub);
    bool PrintGroupFooters(size_t from);
    void Accumulate(const Band &band);
    void ResetAfterPrint(const Band &band);
    void FillContext(Band *band);
    DataSource *RowsOf(const Band &band) const;
    double FooterReserve() const;
    // Guards page breaks: a page holding only its headers is not left, which avoids blank pages
    // and endless breaks for a band taller than the page. An open row of labels does not count
    // until it is closed.
    bool PageHasBody() const { return m_y > m_bodyTop + Epsilon; }
    double ColumnWidth(const Band &band) const;
    void CloseColumnRow();
    void ResolvePageCount();

    PreparedReport &m_out;
    Report &m_report;
    RenderEnv m_env;
    PrintContext m_ctx;
    DataSource *m_rows = nullptr;
    QHash<const Band *, DataSource *> m_bandRows; // bands that read rows other than the report's
    std::vector<std::pair<Expression *, const Band *>> m_aggregates; // with their master band
    // The rows of each band that totals sum: how many printed, how many a hook kept back.
    QHash<const Band *, std::pair<int, int>> m_summedRows;
    // Index of this run's first page in the shared document; the page count starts from here.
    size_t m_firstPage = 0;
    int m_pageNumber = 0;
    int m_detailCount = 0;
    double m_y = 0, m_bodyTop = 0, m_bodyBottom = 0;
    // The row of labels being filled by a detail band in columns: the next column, the height
    // of the row so far and the left offset of the band being emitted.
    int m_column = 0;
    double m_rowHeight = 0, m_dx = 0;
};

// Shares out what the gaps leave: a body of 190 with 3 columns and a gap of 5 gives (190 - 10) / 3
// = 60.
double Renderer::ColumnWidth(const Band &band) const
{
    const int columns = band.Columns();
    return (m_report.Page().BodyWidth() - band.ColumnGap() * (columns - 1)) / columns;
}

// Any other band that flows, and the end of the rows, start below the row of labels.
void Renderer::CloseColumnRow()
{
    // Column 0 means that no row is open. An incomplete row still takes the height of its tallest
    // label.
    if (m_column == 0) return;
    m_y += m_rowHeight;
    m_column = 0;
    m_rowHeight = 0;
}

void Renderer::Run()
{
    m_firstPage = m_out.pages.size();
    m_rows = m_report.Source();
    for (Band *band : m_report.AllBands()) {
        for (const auto &element : band->Elements()) {
            auto *expression = dynamic_cast<Expression *>(element.get());
            if (expression && expression->HasAggregates()) {
                // The same report can run several times, as in PrepareRuns, so totals left by the
                // last run are cleared.
                expression->ResetAggregates();
                m_aggregates.emplace_back(expression,
                                          expression->Master() ? expression->Master() : m_report.Detail());
            }
        }
    }
    // Only bands that some total sums are tracked. The key is null when there is neither a master
    // nor a detail band; its counts then stay at zero, so the check at the end of Run does not
    // read its name.
    for (const auto &[expression, master] : m_aggregates)
        m_summedRows.insert(master, {0, 0});
    m_env.started = QDateTime::currentDateTime();
    m_env.title = m_report.Title();

    FillContext(nullptr);
    if (m_report.BeforePrint) m_report.BeforePrint(m_ctx);
    // The hook may have re-bound the report.
    m_rows = m_report.Source();
    // Filled after the hook, so that the sources it sets are the ones used. Header, footer and
    // chained children read the same rows as their sub-detail.
    for (const auto &sub : m_report.SubDetails()) {
        for (Band *band : {static_cast<Band *>(sub.get()), sub->Header(), sub->Footer()})
            for (; band; band = band->Child())
                m_bandRows.insert(band, sub->Source());
    }
    if (m_rows) m_rows->First();
    if (m_rows && m_rows->Eof() && !m_report.PrintIfEmpty()) {
        FillContext(nullptr);
        // The closing hook runs even when the report yields no page, so it pairs with BeforePrint.
        if (m_report.AfterPrint) m_report.AfterPrint(m_ctx);
        return;
    }

    StartPage(true);
    // Without rows or a detail band the page still gets its title, headers and summary.
    if (m_report.Detail() && m_rows) PrintRows();
    if (Band *summary = m_report.GetBand(BandKind::Summary)) {
        if (summary->Enabled() && summary->OwnPage() && PageHasBody()) NewPage();
        PrintBand(*summary, summary->AlignToBottom() ? Placement::Bottom : Placement::Flow);
    }
    FinishPage(true);
    // StartPage trims each page when the next one begins; the last has no successor and is trimmed
    // here.
    if (!m_out.pages.empty()) m_out.pages.back().ops.shrink_to_fit();
    ResolvePageCount();
    // Reports a band whose rows were all kept back by a hook, since its totals then sum nothing: 0
    // printed and 12 kept back is listed, 1 and 11 is not.
    for (auto row = m_summedRows.cbegin(); row != m_summedRows.cend(); ++row)
        if (row.value().first == 0 && row.value().second > 0)
            m_out.totalsOverHiddenBands
                << (row.key()->Name().isEmpty() ? QStringLiteral("detail") : row.key()->Name());

    FillContext(nullptr);
    if (m_report.AfterPrint) m_report.AfterPrint(m_ctx);
}

// The detail rows with their groups: when a key changes, the footers of the groups that end
// print (reading the row they ended on), then the headers of the groups that start.
void Renderer::PrintRows()
{
    const auto &groups = m_report.Groups();
    const size_t n = groups.size();
    std::vector<QVariant> keys(n), newKeys(n);
    bool snapshots = false;
    // Copying every row has a cost, paid only when a group footer will read the copy.
    for (const auto &group : groups)
        snapshots = snapshots || group->Footer();
    RowSnapshot previous;
    bool first = true;
    for (; !m_rows->Eof(); m_rows->Next(), first = false) {
        for (size_t i = 0; i < n; ++i)
            newKeys[i] = groups[i]->KeyValue(*m_rows);
        // The outermost changed key decides: when keys go from (A, 1, x) to (A, 2, x), level is 1
        // and groups 1 and 2 both end and restart, though x is the same. The first row opens every
        // group, and n means that no group changed.
        size_t level = first ? 0 : n;
        for (size_t i = 0; !first && i < n; ++i) {
            if (newKeys[i] != keys[i]) {
                level = i;
                break;
            }
        }
        if (!first && level < n) {
            // The cursor is already on the next group's first row, so reads of m_rows are sent to
            // the snapshot while the footers print. The redirect ends before the new page starts,
            // so that page's headers read the new row.
            m_env.redirects.emplace_back(m_rows, &previous);
            const bool newPage = PrintGroupFooters(level);
            m_env.redirects.pop_back();
            if (newPage) NewPage();
        }
        for (size_t i = level; i < n; ++i) {
            // After a break asked for by the group that ended, the page has no body yet, so no
            // blank page follows.
            if (groups[i]->NewPageBefore() && !first && PageHasBody()) NewPage();
            PrintBand(groups[i]->Header(), Placement::Flow);
        }
        keys = newKeys;
        PrintDetailRow();
        // Taken after the row has printed, so it holds the values as the row's hooks left them.
        if (snapshots) previous.Capture(*m_rows);
    }
    // The request for a new page is ignored here, since no group follows.
    if (!first) PrintGroupFooters(0); // at the end the cursor stays on the last row
    CloseColumnRow();
}

// A chained child reads the rows of the band at the top of its chain. A null entry in the map,
// from a sub-detail without a source, falls through to the band's own source and then to the
// report's.
DataSource *Renderer::RowsOf(const Band &band) const
{
    const Band *b = &band;
    while (b->Parent())
        b = b->Parent();
    if (DataSource *rows = m_bandRows.value(b)) return rows;
    return b->Source() ? b->Source() : m_rows;
}

// Called before each hook, because printing moves the page number and the counts. It also sets
// printBand back to true, so a band kept back by a hook does not keep back the next one.
void Renderer::FillContext(Band *band)
{
    m_ctx.band = band;
    m_ctx.printBand = true;
    m_ctx.pageNumber = m_pageNumber;
    m_ctx.endOfData = !m_rows || m_rows->Eof();
    m_ctx.recordNumber = m_rows ? m_rows->RecNo() : 0;
    m_ctx.detailCount = m_detailCount;
    m_ctx.rows = band ? m_env.Rows(RowsOf(*band)) : m_rows;
}

// Sums designed heights, without any stretching, and stops at a disabled band because PrintBand
// does not reach its children. On a page of 297 with a bottom margin of 10, a footer of 10 and its
// child of 5 end the body at 272.
double Renderer::FooterReserve() const
{
    double reserve = 0;
    for (Band *band = m_report.GetBand(BandKind::PageFooter); band && band->Enabled(); band = band->Child())
        reserve += band->Height();
    return reserve;
}

void Renderer::StartPage(bool first)
{
    const PageSetup &setup = m_report.Page();
    PreparedPage page;
    page.width = float(setup.width);
    page.height = float(setup.height);
    page.marginLeft = float(setup.marginLeft);
    page.marginTop = float(setup.marginTop);
    page.marginRight = float(setup.marginRight);
    page.marginBottom = float(setup.marginBottom);
    page.number = ++m_pageNumber;
    // Pages keep no spare room: a long report holds thousands of them. The next page is likely
    // to draw as much as the last one did.
    if (!m_out.pages.empty()) {
        std::vector<DrawOp> &last = m_out.pages.back().ops;
        last.shrink_to_fit();
        page.ops.reserve(last.size());
    }
    m_out.pages.push_back(std::move(page));
    m_y = setup.marginTop;
    m_column = 0;
    m_rowHeight = 0;
    m_bodyTop = m_y;
    m_bodyBottom = setup.height - setup.marginBottom - FooterReserve();

    Band *header = m_report.GetBand(BandKind::PageHeader);
    if (header && (!first || header->PrintOnFirstPage())) PrintBand(*header, Placement::Fixed);
    if (Band *title = m_report.GetBand(BandKind::Title); title && first) PrintBand(*title, Placement::Fixed);
    if (Band *columns = m_report.GetBand(BandKind::ColumnHeader)) PrintBand(*columns, Placement::Fixed);
    // Measured after the headers, which may have stretched, so that PageHasBody ignores them.
    m_bodyTop = m_y;
}

void Renderer::FinishPage(bool last)
{
    Band *footer = m_report.GetBand(BandKind::PageFooter);
    if (!footer || (last && !footer->PrintOnLastPage())) return;
    // The footer stands at the end of the body, or lower when an oversized band ran past it.
    m_y = std::max(m_y, m_bodyBottom);
    // FillContext leaves lastPage alone, so the footer's hooks see it; it is cleared again for the
    // bands that follow.
    m_ctx.lastPage = last;
    PrintBand(*footer, Placement::Fixed);
    m_ctx.lastPage = false;
}

void Renderer::NewPage()
{
    FinishPage(false);
    StartPage(false);
}

// Returns false when the band is disabled or kept back by its hook; its children are then skipped,
// and for a detail row its sub-details too.
bool Renderer::PrintBand(Band &band, Placement placement)
{
    CheckEndRequest();
    if (!band.Enabled()) return false;
    const bool inColumns = band.Kind() == BandKind::Detail && band.Columns() > 1;
    if (!inColumns && placement != Placement::Fixed) CloseColumnRow();
    FillContext(&band);
    if (band.BeforePrint) band.BeforePrint(m_ctx);
    if (!m_ctx.printBand) {
        if (auto row = m_summedRows.find(&band); row != m_summedRows.end()) ++row->second;
        // A footer kept back still ends its group: without this its totals would run on into the
        // next one.
        ResetAfterPrint(band);
        return false;
    }
    if (auto row = m_summedRows.find(&band); row != m_summedRows.end()) ++row->first;
    // A row counts, and adds to the totals, on the page where it prints: when the band moves to
    // the next page, the footer of this page must not see it.
    const int countBefore = m_detailCount;
    // Saved in the order of m_aggregates; the restore below walks the same list, so k matches each
    // state to its expression.
    std::vector<std::vector<double>> totalsBefore;
    for (const auto &[expression, master] : m_aggregates)
        if (master == &band) totalsBefore.push_back(expression->SaveAggregates());
    auto countRow = [&] {
        if (band.Kind() == BandKind::Detail) m_env.detailNumber = ++m_detailCount;
        Accumulate(band);
    };
    // Counted before the layout, so that a running total or row number printed in the band
    // includes its own row.
    countRow();
    double height = Layout(band);
    // A label beside others in its row goes where the row stands.
    const bool rowPlaced = inColumns && m_column > 0;
    // With the body ending at 272 and m_y at 260, a height of 12 fits and 13 breaks. On a page
    // without body the band prints anyway and may run over.
    if (!rowPlaced && placement != Placement::Fixed && m_y + height > m_bodyBottom + Epsilon &&
        PageHasBody()) {
        m_detailCount = countBefore;
        size_t k = 0;
        for (const auto &[expression, master] : m_aggregates)
            if (master == &band) expression->RestoreAggregates(totalsBefore[k++]);
        NewPage();
        countRow();
        // The footer and headers just printed have overwritten m_env.ops, and the page number has
        // changed, so the first layout cannot be reused.
        height = Layout(band);
    }
    // The larger value wins, so the band is never pulled up over what has already printed.
    if (placement == Placement::Bottom) m_y = std::max(m_y, m_bodyBottom - height);
    // With labels 60 wide and a gap of 5, column 2 starts at 130.
    m_dx = inColumns ? m_column * (ColumnWidth(band) + band.ColumnGap()) : 0;
    Emit(band, height);
    m_dx = 0;
    if (inColumns) {
        // m_y stays put until the row is full, so labels side by side share their top; the tallest
        // sets the row's height.
        m_rowHeight = std::max(m_rowHeight, height);
        if (++m_column == band.Columns()) CloseColumnRow();
    } else {
        m_y += height;
    }
    ResetAfterPrint(band);

    // Printing may have changed the page and the counts, so the context is filled again for the
    // closing hook.
    FillContext(&band);
    if (band.AfterPrint) band.AfterPrint(m_ctx);
    // A child of a bottom band flows, so it follows its parent instead of being aligned on its
    // own.
    if (Band *child = band.Child())
        PrintBand(*child, placement == Placement::Fixed ? Placement::Fixed : Placement::Flow);
    return true;
}

// Draws the elements into m_env.ops in the band's own coordinates and returns the height they
// need, never less than the designed one. Nothing reaches the page, so PrintBand can discard the
// result and call it again.
double Renderer::Layout(Band &band)
{
    m_env.ops.clear();
    m_env.rows = RowsOf(band);
    m_env.pageNumber = m_pageNumber;
    m_env.detailCount = m_detailCount;
    double height = band.Height();
    for (const auto &element : band.Elements()) {
        if (!element->Visible()) continue;
        m_env.occupiedBelow = OccupiedBelow(band, *element);
        const double bottom = element->Render(m_env);
        // In a band of 10, text at top 2 with height 5 that ends at 13 makes the band 13 high.
        if (bottom > element->Top() + element->Height() + Epsilon)
            height = std::max(height, bottom); // a stretching element grows its band
    }
    m_env.occupiedBelow = false;
    return height;
}

// Tells a text that may both stretch and shrink whether another visible element starts at or below
// its bottom within its width. Edges that merely touch do not count: for a text from 10 to 40, an
// element starting at 40 is beside it, one at 35 is below it.
bool Renderer::OccupiedBelow(const Band &band, const Element &element)
{
    const auto *text = dynamic_cast<const TextElement *>(&element);
    if (text == nullptr || !text->AutoStretch() || text->ShrinkTo() <= 0) return false;
    const double bottom = element.Top() + element.Height(), right = element.Left() + element.Width();
    for (const auto &other : band.Elements())
        if (other.get() != &element && other->Visible() && other->Top() >= bottom - Epsilon &&
            other->Left() < right - Epsilon && other->Left() + other->Width() > element.Left() + Epsilon)
            return true;
    return false;
}

void Renderer::Emit(const Band &band, double height)
{
    const PageSetup &setup = m_report.Page();
    PreparedPage &page = m_out.pages.back();
    const float dx = float(setup.marginLeft + m_dx), dy = float(m_y);
    for (DrawOp &op : m_env.ops) {
        op.x += dx;
        op.y += dy;
        page.ops.push_back(std::move(op));
    }
    // These operations have been moved out; without the clear the frame's loop would append them
    // again.
    m_env.ops.clear();
    // The frame comes after the content because it needs the final, stretched height.
    const Frame &frame = band.GetFrame();
    if (frame.Any()) {
        const int style = m_env.ShapeStyle(frame.width, frame.color, frame.style, Qt::transparent);
        const double width = band.Columns() > 1 ? ColumnWidth(band) : setup.BodyWidth();
        if (frame.top) m_env.Add(OpKind::Line, 0, 0, width, 0, style);
        if (frame.bottom) m_env.Add(OpKind::Line, 0, height, width, 0, style);
        if (frame.left) m_env.Add(OpKind::Line, 0, 0, 0, height, style);
        if (frame.right) m_env.Add(OpKind::Line, width, 0, 0, height, style);
        for (DrawOp &op : m_env.ops) {
            op.x += dx;
            op.y += dy;
            page.ops.push_back(std::move(op));
        }
        m_env.ops.clear();
    }
}

void Renderer::PrintDetailRow()
{
    if (!PrintBand(*m_report.Detail(), Placement::Flow)) return;
    for (const auto &sub : m_report.SubDetails())
        PrintSubDetail(*sub);
}

void Renderer::PrintSubDetail(SubDetail &sub)
{
    DataSource *rows = sub.Source();
    if (!sub.Enabled() || !rows) return;
    // Runs before the rows are rewound, so the handler can first make them match the current
    // master row.
    if (sub.OnMasterRecord) sub.OnMasterRecord(*m_rows);
    rows->First();
    // Header and footer are skipped along with the missing rows, unless the sub-detail prints when
    // empty.
    if (rows->Eof() && !sub.PrintIfEmpty()) return;
    if (sub.Header()) PrintBand(*sub.Header(), Placement::Flow);
    for (; !rows->Eof(); rows->Next())
        PrintBand(sub, Placement::Flow);
    if (sub.Footer()) PrintBand(*sub.Footer(), Placement::Flow);
}

// Footers from the innermost group out to `from`; true when one of them asks for a new page.
bool Renderer::PrintGroupFooters(size_t from)
{
    const auto &groups = m_report.Groups();
    bool newPage = false;
    // Decrementing inside the test lets the unsigned index go down to 0 without wrapping: 3 groups
    // from 1 visit 2, then 1.
    for (size_t i = groups.size(); i-- > from;) {
        if (Band *footer = groups[i]->Footer()) PrintBand(*footer, Placement::Flow);
        // Only noted here, so that the outer footers still print before the page changes.
        newPage = newPage || groups[i]->NewPageAfter();
    }
    return newPage;
}

// Adds the current row to the totals whose master is this band. Only detail and sub-detail bands
// stand for rows, and an expression with its own source reads that instead of the band's rows.
void Renderer::Accumulate(const Band &band)
{
    if (band.Kind() != BandKind::Detail && band.Kind() != BandKind::SubDetail) return;
    DataSource *rows = RowsOf(band);
    for (const auto &[expression, master] : m_aggregates)
        if (master == &band) expression->Accumulate(expression->Source() ? expression->Source() : rows);
}

// Goes by the band that shows a total, whereas Accumulate goes by the band it sums: a footer's
// total grows with the detail rows and restarts after the footer.
void Renderer::ResetAfterPrint(const Band &band)
{
    for (const auto &element : band.Elements())
        if (auto *expression = dynamic_cast<Expression *>(element.get());
            expression && expression->ResetAfterPrint())
            if (expression->HasAggregates()) expression->ResetAggregates();
}

// Layout leaves a token where the count belongs. Only this run's pages are touched: 3 pages added
// after 5 earlier ones show 3. The operation keeps the position and size it was laid out with.
void Renderer::ResolvePageCount()
{
    const QString token = PageCountToken();
    const QString count = QString::number(m_out.pages.size() - m_firstPage);
    for (size_t i = m_firstPage; i < m_out.pages.size(); ++i) {
        for (DrawOp &op : m_out.pages[i].ops) {
            if (op.flags & HasPageCount) {
                op.text.replace(token, count);
                op.flags &= quint16(~HasPageCount);
            }
        }
    }
}

} // namespace

PreparedReport Prepare(Report &report)
{
    PreparedReport out;
    out.title = report.Title();
    TextMeasure measure;
    Renderer(out, measure, report).Run();
    return out;
}

PreparedReport Prepare(CompositeReport &composite)
{
    if (composite.OnAddReports) {
        composite.reports.clear(); // the handler names the members afresh for every preparation
        composite.OnAddReports(composite);
    }
    PreparedReport out;
    out.title = composite.title;
    TextMeasure measure;
    for (Report *report : composite.reports)
        Renderer(out, measure, *report).Run();
    return out;
}

PreparedReport PrepareRuns(Report &report, DataSource &runs,
                           const std::function<void(DataSource &)> &beforeRun)
{
    PreparedReport out;
    out.title = report.Title();
    TextMeasure measure;
    for (runs.First(); !runs.Eof(); runs.Next()) {
        // Runs before the Renderer is built, so the run sees all that it sets; the document's
        // title was taken earlier.
        if (beforeRun) beforeRun(runs);
        Renderer(out, measure, report).Run();
    }
    return out;
}

} // namespace rep
