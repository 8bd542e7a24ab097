/*
 * Checks how a report definition and its rows become prepared pages of drawing operations. A
 * typical case builds a small report, sets rules or hooks on its bands, calls Prepare, and then
 * reads the result either as page text or as single operations with positions in millimetres.
 * Reports take their data sources by address and hooks capture locals by reference, so both have
 * to outlive each Prepare. A definition can be changed and prepared again, which several cases use
 * to compare two settings. The case on end requests installs a check through a free function and
 * has to take it out again itself.
 */
#include "ReportFixture.h"

#include "platform/report/EndRequest.h"
#include "platform/report/Engine.h"
#include "platform/report/Error.h"
#include "platform/report/Export.h"

#include <QImage>
#include <QTemporaryDir>

using namespace rep;
using namespace reptest;

namespace {

TEST(EngineTest, PrintsEveryBandKindInItsPlace)
{
    ArticleList list(4);
    const PreparedReport prepared = Prepare(list.report);
    ASSERT_EQ(prepared.PageCount(), 1);
    ExpectText(prepared, QStringLiteral("bands"));

    // Page header at the top margin, footer at the bottom margin, elements offset by the left margin.
    const PreparedPage &page = prepared.pages[0];
    EXPECT_FLOAT_EQ(FindText(page, "Ferramenta Rossi & Figli, Città")->y, 5);
    EXPECT_FLOAT_EQ(FindText(page, "Ferramenta Rossi & Figli, Città")->x, 10);
    // The footer is placed from the bottom up: an 80 mm page less the 5 mm margin and the footer's
    // own 6 mm puts it at 69, however few rows stand above it.
    EXPECT_FLOAT_EQ(FindText(page, "Righe: 4")->y, 80 - 5 - 6);
    EXPECT_FLOAT_EQ(FindText(page, "A002")->y - FindText(page, "A001")->y, 5);
}

TEST(EngineTest, BreaksPagesWithHeadersOnEveryPageAndCountsPages)
{
    ArticleList list(20);
    // With these two flags the page header is missing on page 1 and the footer on page 3, so the
    // three pages carry three different sets of bands.
    list.report.GetBand(BandKind::PageHeader)->SetPrintOnFirstPage(false);
    list.report.GetBand(BandKind::PageFooter)->SetPrintOnLastPage(false);
    // A page total: a row that moves to the next page counts there, not on the page it left.
    auto &pageTotal = list.report.GetBand(BandKind::PageFooter)
                          ->Add<Expression>("Pag", 40, 0, 60, 5, "'Totale pagina ' + SUM(IMPORTO)");
    // The reset turns a running sum into a page total. Without it page 2 would show the amounts of
    // page 1 as well.
    pageTotal.SetResetAfterPrint(true);
    const PreparedReport prepared = Prepare(list.report);
    ASSERT_EQ(prepared.PageCount(), 3);
    ExpectText(prepared, QStringLiteral("pages"));
    // The column header has to be there on page 1 too, although the page header is switched off
    // there. No operation may reach below the bottom margin of 5 mm; the 0.01 absorbs float
    // rounding.
    for (const PreparedPage &page : prepared.pages) {
        EXPECT_NE(FindText(page, "Codice"), nullptr) << "column header on page " << page.number;
        for (const DrawOp &op : page.ops)
            EXPECT_LE(op.y + op.h, page.height - 5 + 0.01) << qPrintable(op.text);
    }
}

TEST(EngineTest, EmptyRowsPrintNothingOrTheFrameOfTheReport)
{
    ArticleList list(0);
    // Without rows the default still gives one page. With the flag off the result has no pages at
    // all, so a caller cannot count on pages[0].
    EXPECT_EQ(Prepare(list.report).PageCount(), 1);
    list.report.SetPrintIfEmpty(false);
    EXPECT_EQ(Prepare(list.report).PageCount(), 0);
}

TEST(EngineTest, GroupsPrintHeadersFootersAndResetTheirTotals)
{
    ArticleList list(9, 200);
    Group &group = list.report.AddGroup("CATEGORIA", 6);
    group.Header().Add<DataField>("Cat", 0, 0, 60, 5, "CATEGORIA").GetFont().bold = true;
    Band &footer = group.AddFooter(6);
    // The footer reads the last row of its group, although the rows have moved on.
    footer.Add<DataField>("FCat", 0, 0, 40, 5, "CATEGORIA");
    // Each aggregate carries its own reset flag. Without it the footer of the second group would
    // also count and add the rows of the first.
    auto &count = footer.Add<Expression>("Conta", 42, 0, 20, 5, "COUNT");
    count.SetResetAfterPrint(true);
    auto &sum = footer.Add<Expression>("Somma", 70, 0, 30, 5, "SUM(IMPORTO)");
    sum.SetMask("###,##0.00");
    sum.SetAlignment(Align::Right);
    sum.SetResetAfterPrint(true);
    // A running count in the detail numbers the rows over the whole report.
    list.report.Detail()->Add<Expression>("Progressivo", 60, 0, 8, 4, "COUNT");
    ExpectText(Prepare(list.report), QStringLiteral("groups"));
}

TEST(EngineTest, GroupNewPageRules)
{
    // Without a rule all groups share one page, so a further page can only come from a rule. A
    // break before the first group, a break after the last, or two breaks at the same boundary
    // would each raise the count above 3.
    struct Case {
        bool before, after;
        int pages;
    } cases[] = {{false, false, 1}, {true, false, 3}, {false, true, 3}, {true, true, 3}};
    for (const Case &c : cases) {
        ArticleList list(9, 200);
        Group &group = list.report.AddGroup("CATEGORIA", 6);
        group.Header().Add<DataField>("Cat", 0, 0, 60, 5, "CATEGORIA");
        group.AddFooter(5).Add<Label>("Fine", 0, 0, 30, 4, "Fine gruppo");
        group.SetNewPageBefore(c.before);
        group.SetNewPageAfter(c.after);
        const PreparedReport prepared = Prepare(list.report);
        // Fatal on a mismatch, because pages[1] and pages[2] are read right after.
        ASSERT_EQ(prepared.PageCount(), c.pages) << c.before << c.after;
        if (c.pages == 3) {
            // Each page starts with its group and ends with its footer; the summary follows the last.
            EXPECT_TRUE(PageText(prepared.pages[1]).contains("Giardino\nA004"));
            EXPECT_TRUE(PageText(prepared.pages[2]).contains("Fine gruppo\nTotale"));
        }
    }
}

TEST(EngineTest, NestedGroupsCloseInnerFootersFirst)
{
    // B stays "y" from the second row to the third while A changes. The inner group must still
    // close and open again, because a new outer value ends the groups inside it.
    TableSource rows({{{"A", 1}, {"B", "x"}, {"V", 1}},
                      {{"A", 1}, {"B", "y"}, {"V", 2}},
                      {{"A", 2}, {"B", "y"}, {"V", 4}}});
    Report report;
    report.SetDetail(&rows, 5).Add<DataField>("V", 50, 0, 10, 4, "V");
    // The order of the AddGroup calls is the nesting: the first group is the outer one. Headers
    // print from the outside in, footers from the inside out.
    Group &outer = report.AddGroup("A", 5);
    outer.Header().Add<Expression>("HA", 0, 0, 30, 4, "'A=' + A");
    auto &sumA = outer.AddFooter(5).Add<Expression>("SA", 0, 0, 30, 4, "'totA ' + SUM(V)");
    sumA.SetResetAfterPrint(true);
    Group &inner = report.AddGroup("B", 5);
    inner.Header().Add<Expression>("HB", 10, 0, 30, 4, "'B=' + B");
    // Both sums add the same rows but start again after their own footer. The inner one gives 1, 2
    // and 4, the outer one 1 + 2 = 3 and then 4.
    auto &sumB = inner.AddFooter(5).Add<Expression>("SB", 10, 0, 30, 4, "'totB ' + SUM(V)");
    sumB.SetResetAfterPrint(true);
    EXPECT_EQ(PageText(Prepare(report).pages[0]),
              "A=1\nB=x\n1\ntotB 1\nB=y\n2\ntotB 2\ntotA 3\nA=2\nB=y\n4\ntotB 4\ntotA 4\n");
}

// The document layouts' footer: totals on the last page, "** Segue **" on the others.
TEST(EngineTest, PageFooterHookPrintsTotalsOnlyOnTheLastPage)
{
    ArticleList list(20);
    Band &footer = *list.report.GetBand(BandKind::PageFooter);
    footer.Add<Label>("Segue", 60, 0, 40, 5, "** Segue **");
    auto &total = footer.Add<Expression>("Totale", 60, 0, 40, 5, "SUM(IMPORTO)");
    total.SetMask("###,##0.00");
    Label &of = footer.Add<Label>("Di", 40, 0, 15, 5);
    std::vector<bool> seen;
    footer.BeforePrint = [&seen, &of](PrintContext &ctx) {
        // The label and the total share the same box at x 60, so exactly one of them is made
        // visible on each page.
        ctx.Get<Label>("Segue").SetVisible(!ctx.endOfData);
        ctx.Get<Expression>("Totale").SetVisible(ctx.endOfData);
        // The number of pages is not known while the first pages are laid out. The text therefore
        // carries a token, which is replaced by the total later: page 2 ends up with "2 di 3".
        of.SetText(QStringLiteral("%1 di %2").arg(ctx.pageNumber).arg(PageCountToken()));
        seen.push_back(ctx.lastPage);
    };
    const PreparedReport prepared = Prepare(list.report);
    ASSERT_EQ(prepared.PageCount(), 3);
    // Three entries show that the hook runs once a page, and the last one that the engine already
    // knows the final page when it prepares that page's footer.
    EXPECT_EQ(seen, (std::vector<bool>{false, false, true}));
    for (int i = 0; i < 2; ++i) {
        EXPECT_NE(FindText(prepared.pages[size_t(i)], "** Segue **"), nullptr);
        EXPECT_EQ(FindText(prepared.pages[size_t(i)], "387,50"), nullptr);
    }
    EXPECT_EQ(FindText(prepared.pages[2], "** Segue **"), nullptr);
    EXPECT_NE(FindText(prepared.pages[1], "2 di 3"), nullptr);
    EXPECT_NE(FindText(prepared.pages[2], "387,50"), nullptr); // 1.25 x sum of i*(i%4) over 1..20
}

TEST(EngineTest, HooksHideBandsChangeTextsResizeAndMoveElements)
{
    ArticleList list(6, 200);
    Band &detail = *list.report.Detail();
    int calls = 0;
    // The hook runs for every row, the hidden one included, hence 6 calls for 5 printed rows. It
    // sets height and position in both cases, so that the values meant for row 3 are not left
    // standing for the rows after it.
    detail.BeforePrint = [&calls](PrintContext &ctx) {
        ++calls;
        // QTA runs 1, 2, 3, 0 with the row number, so row 3 is the tall one and row 4 the hidden
        // one.
        const int qty = ctx.rows->Value("QTA").toInt();
        ctx.printBand = qty != 0; // rows without quantity do not print
        ctx.band->SetHeight(qty == 3 ? 10 : 5);
        ctx.Get<DataField>("Des").SetLeft(qty == 3 ? 20 : 17);
        ctx.Get<Label>("Titolo").SetText(QStringLiteral("Righe fino a %1").arg(ctx.recordNumber));
    };
    int detailsAfter = 0;
    detail.AfterPrint = [&detailsAfter](PrintContext &ctx) { detailsAfter = ctx.detailCount; };
    const PreparedReport prepared = Prepare(list.report);
    EXPECT_EQ(calls, 6);
    EXPECT_EQ(detailsAfter, 5); // row 4 (QTA 0) was not printed nor counted
    const PreparedPage &page = prepared.pages[0];
    EXPECT_EQ(FindText(page, "A004"), nullptr);
    EXPECT_FLOAT_EQ(FindText(page, "Articolo 3")->x, 10 + 20);
    // Row 4 takes no room, so the distance from A003 to A005 is the height of row 3 alone: 10 mm
    // instead of 5.
    EXPECT_FLOAT_EQ(FindText(page, "A005")->y - FindText(page, "A003")->y, 10); // row 3 grew
    // The summary adds only the printed rows.
    EXPECT_NE(FindText(page, "38,75"), nullptr);
    // The amounts come to 1.25 x (1 + 4 + 9 + 5 + 12) = 38.75. Row 4 has quantity 0 and would add
    // nothing in any case, so it is the count of 5 that tells whether the hidden row was left out.
    EXPECT_NE(FindText(page, "Righe: 5"), nullptr);
}

TEST(EngineTest, MemoWrapsAndStretchesItsBand)
{
    TableSource rows({{{"N", 1}, {"T", "breve"}},
                      {{"N", 2}, {"T", "una nota lunga che non sta su una riga sola e va a capo più volte"}},
                      {{"N", 3}, {"T", "fine"}}});
    Report report;
    report.Page().SetSize(100, 100);
    Band &detail = report.SetDetail(&rows, 5);
    detail.Add<DataField>("N", 0, 0, 8, 4, "N");
    auto &memo = detail.Add<DataField>("T", 10, 0, 35, 4, "T");
    memo.SetWordWrap(true);
    memo.SetAutoStretch(true);
    const PreparedReport prepared = Prepare(report);
    const PreparedPage &page = prepared.pages[0];
    // Texts at the same height share a line, with tabs between them, and lower ones start a new
    // line. A wrapped memo therefore shows up as several lines.
    const QStringList lines = PageText(page).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.first(), "1\tbreve");
    EXPECT_EQ(lines.last(), "3\tfine");
    // Rows 1 and 3 give one line each, so five lines mean that the memo of row 2 was broken into
    // at least three.
    EXPECT_GE(lines.size(), 5);
    // Joining the pieces with a blank puts back the spaces at the line breaks. The tab between the
    // number and the memo is removed, which is why the expected text starts with "2una".
    const QString middle = lines.mid(1, lines.size() - 2).join(' ').remove('\t');
    EXPECT_EQ(middle, "2una nota lunga che non sta su una riga sola e va a capo più volte");
    for (const DrawOp *op : OpsOf(page, OpKind::Text))
        EXPECT_LE(op->w, 35.01f);
    const float third = FindText(page, "3")->y;
    EXPECT_GT(third - FindText(page, "2")->y, 5 * 1.5); // the band grew with the memo

    // Without stretch the memo keeps to its box.
    memo.SetAutoStretch(false);
    // The same definition is prepared again with only the stretch switched off, so the distance
    // between the rows falls back to the plain band height of 5 mm.
    const PreparedReport fixed = Prepare(report);
    EXPECT_FLOAT_EQ(FindText(fixed.pages[0], "3")->y - FindText(fixed.pages[0], "2")->y, 5);
}

TEST(EngineTest, SummaryAtThePageBottomOrOnItsOwnPage)
{
    {
        ArticleList list(2);
        list.report.GetBand(BandKind::Summary)->SetAlignToBottom(true);
        const PreparedReport prepared = Prepare(list.report);
        ASSERT_EQ(prepared.PageCount(), 1);
        // A summary aligned to the bottom stands directly on the footer: 80 less the margin of 5,
        // the footer of 6 and its own 6 gives 63.
        EXPECT_FLOAT_EQ(FindText(prepared.pages[0], "Totale")->y, 80 - 5 - 6 - 6);
    }
    {
        ArticleList list(2);
        list.report.GetBand(BandKind::Summary)->SetOwnPage(true);
        const PreparedReport prepared = Prepare(list.report);
        ASSERT_EQ(prepared.PageCount(), 2);
        EXPECT_EQ(FindText(prepared.pages[0], "Totale"), nullptr);
        EXPECT_NE(FindText(prepared.pages[1], "Totale"), nullptr);
        // The summary's own page is a full page of the report: it carries the page numbering and
        // counts in the total.
        EXPECT_NE(FindText(prepared.pages[1], "Pagina 2 di 2"), nullptr);
    }
}

TEST(EngineTest, SubDetailIsReadAgainForEveryDetailRow)
{
    TableSource orders({{{"NUM", 1}, {"CLIENTE", "Rossi"}},
                        {{"NUM", 2}, {"CLIENTE", "Bianchi"}},
                        {{"NUM", 3}, {"CLIENTE", "Verdi"}}});
    const QList<QVariantMap> allLines = {{{"NUM", 1}, {"ART", "vite"}, {"IMP", 2.0}},
                                         {{"NUM", 1}, {"ART", "dado"}, {"IMP", 3.0}},
                                         {{"NUM", 3}, {"ART", "chiodo"}, {"IMP", 4.5}}};
    TableSource lines;
    Report report;
    report.SetDetail(&orders, 5).Add<DataField>("Cli", 0, 0, 40, 4, "CLIENTE");
    SubDetail &sub = report.AddSubDetail(&lines, 5);
    // The hook refills the same source with the lines of the current order, and the sub-detail
    // then reads it from the start. Bianchi has no lines, which leaves the source empty for that
    // row.
    sub.OnMasterRecord = [&](DataSource &master) {
        QList<QVariantMap> mine;
        for (const QVariantMap &line : allLines)
            if (line["NUM"] == master.Value("NUM")) mine.append(line);
        lines.SetRows(mine);
    };
    sub.Add<DataField>("Art", 10, 0, 30, 4, "ART");
    sub.AddHeader(5).Add<Label>("Righe", 10, 0, 30, 4, "righe:");
    auto &sum = sub.AddFooter(5).Add<Expression>("Tot", 10, 0, 30, 4, "'totale ' + SUM(IMP)");
    // Ties SUM to the rows of the sub-detail, which are the ones holding IMP. Together with the
    // reset this gives 2 + 3 = 5 for Rossi and 4,5 for Verdi, not 9,5.
    sum.SetMaster(&sub);
    sum.SetResetAfterPrint(true);
    EXPECT_EQ(PageText(Prepare(report).pages[0]),
              "Rossi\nrighe:\nvite\ndado\ntotale 5\nBianchi\nVerdi\nrighe:\nchiodo\ntotale 4,5\n");
    // By default an empty sub-detail leaves out its header and footer as well. With the flag both
    // print, and the total is 0 because the reset after Rossi's footer left nothing over.
    sub.SetPrintIfEmpty(true);
    EXPECT_TRUE(PageText(Prepare(report).pages[0]).contains("Bianchi\nrighe:\ntotale 0\nVerdi"));
}

TEST(EngineTest, ChildBandsFollowTheirParent)
{
    TableSource rows({{{"N", 1}}, {{"N", 2}}});
    Report report;
    Band &detail = report.SetDetail(&rows, 5);
    detail.Add<DataField>("N", 0, 0, 10, 4, "N");
    // The second child hangs from the first, not from the detail, so the bands stack in that
    // order. The heights 5 + 4 put "nipote" 9 mm below its row.
    Band &child = detail.AddChild(4);
    child.Add<Label>("C", 5, 0, 20, 4, "figlio");
    child.AddChild(3).Add<Label>("CC", 10, 0, 20, 3, "nipote");
    // Hiding the parent hides the whole chain: row 2 leaves neither "figlio" nor "nipote" behind.
    detail.BeforePrint = [](PrintContext &ctx) { ctx.printBand = ctx.rows->Value("N").toInt() != 2; };
    const PreparedReport prepared = Prepare(report);
    EXPECT_EQ(PageText(prepared.pages[0]), "1\nfiglio\nnipote\n");
    EXPECT_FLOAT_EQ(FindText(prepared.pages[0], "nipote")->y - FindText(prepared.pages[0], "1")->y, 9);
}

TEST(EngineTest, CompositeCountsPagesPerReport)
{
    ArticleList first(20), second(3);
    second.report.SetTitle(QStringLiteral("Secondo"));
    CompositeReport composite;
    composite.title = QStringLiteral("Rapporto Vendite");
    // The hook adds the members at each preparation, so the list has to start empty every time.
    // Otherwise the second Prepare would give 8 pages instead of 4.
    composite.OnAddReports = [&](CompositeReport &c) {
        c.Add(first.report);
        c.Add(second.report);
    };
    PreparedReport prepared = Prepare(composite);
    prepared = Prepare(composite); // preparing again does not add the members twice
    ASSERT_EQ(prepared.PageCount(), 4);
    EXPECT_EQ(prepared.title, "Rapporto Vendite");
    // Each member keeps its own numbering and its own total. The 20 rows make three pages and the
    // 3 rows one, so the fourth page of the whole is again page 1 of 1.
    const QStringList expected = {"Pagina 1 di 3", "Pagina 2 di 3", "Pagina 3 di 3", "Pagina 1 di 1"};
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(FindText(prepared.pages[size_t(i)], expected[i]), nullptr) << i;
    EXPECT_EQ(prepared.pages[3].number, 1);
}

TEST(EngineTest, RunsOncePerRowWithPerRunState)
{
    TableSource copies({{{"PAGE", 1}, {"ITALIANO", "Mittente"}},
                        {{"PAGE", 2}, {"ITALIANO", "Destinatario"}},
                        {{"PAGE", 5}, {"ITALIANO", ""}}});
    ArticleList list(3);
    Label &copy = list.report.GetBand(BandKind::PageHeader)->Add<Label>("Copia", 40, 0, 30, 5);
    int runs = 0, started = 0;
    std::vector<int> pagesAfter;
    list.report.BeforePrint = [&started](PrintContext &) { ++started; };
    list.report.AfterPrint = [&pagesAfter](PrintContext &ctx) { pagesAfter.push_back(ctx.pageNumber); };
    // The whole report is prepared once for each row of copies and the pages are put one after the
    // other. The callback gets its row before that run is laid out, which is why the label text it
    // sets appears on the page of the same run.
    const PreparedReport prepared = PrepareRuns(list.report, copies, [&](DataSource &row) {
        ++runs;
        const int n = row.Value("PAGE").toInt();
        copy.SetText(n < 5 ? QString("Esemplare per " + row.Value("ITALIANO").toString())
                           : QString("USO INTERNO"));
    });
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(started, 3);
    // The report's own hooks run once in each run, not once for the whole job. The page number
    // seen at the end is 1 each time, because the numbering starts again.
    EXPECT_EQ(pagesAfter, (std::vector<int>{1, 1, 1}));
    ASSERT_EQ(prepared.PageCount(), 3);
    EXPECT_NE(FindText(prepared.pages[0], "Esemplare per Mittente"), nullptr);
    EXPECT_NE(FindText(prepared.pages[1], "Esemplare per Destinatario"), nullptr);
    EXPECT_NE(FindText(prepared.pages[2], "USO INTERNO"), nullptr);
    // Totals start again with each run.
    for (const PreparedPage &page : prepared.pages)
        EXPECT_NE(FindText(page, "Pagina 1 di 1"), nullptr);
    // One run adds up to 1.25 x (1 + 4 + 9) = 17.50. Sums carried over from run to run would show
    // 52.50 on the third page.
    EXPECT_NE(FindText(prepared.pages[2], "17,50"), nullptr);
    TableSource none;
    // No row means no run, so there are no pages and nothing to call the empty callback for.
    EXPECT_EQ(PrepareRuns(list.report, none, {}).PageCount(), 0);
}

TEST(EngineTest, RebindsTheReportAndItsFieldsToOtherRows)
{
    ArticleList list(2);
    TableSource other({{{"CODICE", "Z9"}, {"DESCRIZIONE", "Altro"}, {"IMPORTO", 1.0}}});
    TableSource totals({{{"IMPORTO", 99.0}}});
    auto &fixed = list.report.GetBand(BandKind::Summary)->Add<DataField>("Fisso", 40, 0, 20, 5, "IMPORTO");
    fixed.SetSource(&totals);
    // Rebind exchanges one given source for another. The first call moves the rows of the list but
    // leaves the field that has a source of its own, which needs the second call; still bound to
    // totals, it would read 99.
    list.report.Rebind(&list.source, &other);
    list.report.Rebind(&totals, &other);
    const QString text = PageText(Prepare(list.report).pages[0]);
    EXPECT_TRUE(text.contains("Z9\tAltro\t1,00")) << qPrintable(text);
    EXPECT_FALSE(text.contains("A001"));
    EXPECT_TRUE(text.contains("Totale\t1\t1,00"));
}

TEST(EngineTest, PageSetupGivesPageSizesAndMargins)
{
    ArticleList list(1);
    list.report.Page().SetA4(Orientation::Landscape);
    // The margins go in the order left, top, right, bottom, so the first text starts at x 20 and y
    // 15.
    list.report.Page().SetMargins(20, 15, 10, 10);
    PreparedReport prepared = Prepare(list.report);
    EXPECT_FLOAT_EQ(prepared.pages[0].width, 297);
    EXPECT_FLOAT_EQ(prepared.pages[0].height, 210);
    EXPECT_FLOAT_EQ(FindText(prepared.pages[0], "Ferramenta Rossi & Figli, Città")->x, 20);
    EXPECT_FLOAT_EQ(FindText(prepared.pages[0], "Ferramenta Rossi & Figli, Città")->y, 15);
    // The page setup is read at each Prepare, so turning the sheet back is enough to get 210 x 297
    // from the same definition.
    list.report.Page().SetA4(Orientation::Portrait);
    prepared = Prepare(list.report);
    EXPECT_FLOAT_EQ(prepared.pages[0].width, 210);
    EXPECT_FLOAT_EQ(prepared.pages[0].height, 297);
}

TEST(EngineTest, TextFitsItsBoxUnlessAutoSized)
{
    TableSource rows({{{"T", "un testo troppo lungo per la colonna"}}});
    Report report;
    Band &detail = report.SetDetail(&rows, 5);
    detail.Add<DataField>("Cut", 0, 0, 20, 4, "T");
    // The box is only 5 mm wide and starts below the 5 mm of the band, yet the text prints whole.
    // Without further settings a Label sizes itself to its text, while a DataField keeps to its
    // box.
    detail.Add<Label>("Whole", 0, 10, 5, 4, "etichetta intera");
    const PreparedReport prepared = Prepare(report);
    const QString cut = PageText(prepared.pages[0]).section('\n', 0, 0);
    EXPECT_TRUE(QString("un testo troppo lungo per la colonna").startsWith(cut));
    // The value has 36 characters. How many fit in 20 mm depends on the font, so the bounds are
    // wide and only demand a real cut that still leaves something to read.
    EXPECT_LT(cut.size(), 30);
    EXPECT_GT(cut.size(), 5);
    EXPECT_NE(FindText(prepared.pages[0], "etichetta intera"), nullptr);

    // A text of several lines prints one below the other, as many as its box holds.
    TableSource lines({{{"M", "prima riga\nseconda riga"}}});
    Report twoLines;
    Band &band = twoLines.SetDetail(&lines, 30);
    band.Add<DataField>("Both", 0, 0, 60, 12, "M");
    band.Add<DataField>("First", 100, 0, 60, 4, "M");
    // The page is copied, not bound by reference, because the prepared report is a temporary that
    // ends with this statement.
    const PreparedPage page = Prepare(twoLines).pages[0];
    // The box of 12 mm takes both lines and the one of 4 mm only the first, so the second line
    // stands alone.
    EXPECT_EQ(PageText(page), "prima riga\tprima riga\nseconda riga\n");
    EXPECT_GT(FindText(page, "seconda riga")->y, page.ops.front().y);
}

// A value that may stretch its band takes a smaller type and then goes on in a second line, but
// only where nothing of the band stands under it: there it is cut as before.
TEST(EngineTest, ShrinkingValueWrapsOnlyIntoFreeRoom)
{
    const QString lungo = QStringLiteral("Società Agricola Alto Adige di Produzione e Lavoro");
    for (const bool occupato : {false, true}) {
        TableSource rows({{{"T", lungo}, {"U", "Ufficio"}}});
        Report report;
        Band &detail = report.SetDetail(&rows, 5);
        auto &nome = detail.Add<DataField>("Nome", 0, 0.5, 30, 4.5, "T");
        nome.SetShrinkTo(6);
        nome.SetAutoStretch(true);
        // This field starts at 5 mm, exactly where the box of the value ends (0.5 + 4.5), and so
        // takes the room a second line would need.
        if (occupato) detail.Add<DataField>("Sotto", 0, 5, 30, 4.5, "U");
        const PreparedReport prepared = Prepare(report);
        QString testo;
        int tagliati = 0;
        for (const DrawOp &op : prepared.pages[0].ops)
            if (op.kind == OpKind::Text && op.text != QLatin1String("Ufficio")) {
                testo += op.text;
                // The Cut flag marks an operation whose text was shortened. With the room taken
                // there is one such operation, holding the beginning of the name; with free room
                // there is none.
                tagliati += (op.flags & Cut) ? 1 : 0;
            }
        if (occupato) {
            EXPECT_EQ(tagliati, 1) << testo.toStdString();
            EXPECT_TRUE(lungo.startsWith(testo)) << testo.toStdString();
        } else {
            EXPECT_EQ(tagliati, 0) << testo.toStdString();
            // A line break can swallow the blank it falls on, so the pieces and the name are
            // compared without spaces.
            EXPECT_EQ(testo.remove(QLatin1Char(' ')), QString(lungo).remove(QLatin1Char(' ')));
        }
    }
}

TEST(EngineTest, ShapesFramesImagesFontsAndColours)
{
    QTemporaryDir dir;
    const QString logo = dir.filePath("logo.png");
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(logo));

    Report report;
    // With no margins, positions in the band are positions on the page, and the bottom edge of the
    // band runs over the full 210 mm.
    report.Page().SetMargins(0, 0, 0, 0);
    Band &header = report.AddBand(BandKind::PageHeader, 50);
    header.SetFrame(Frame::Bottom());
    header.Add<Image>("Logo", 0, 0, 40, 40, logo);
    header.Add<Image>("Manca", 50, 0, 40, 40, dir.filePath("manca.png"));
    header.Add<Shape>("Ovale", 100, 0, 30, 20, ShapeKind::Ellipse);
    auto &line = header.Add<Shape>("Riga", 0, 45, 100, 0, ShapeKind::HorizontalLine);
    line.SetPen(0.3, Qt::gray, Qt::DotLine);
    auto &label = header.Add<Label>("Nome", 140, 0, 50, 8, "Ditta");
    label.SetFont({"DejaVu Sans", 14, true, true, false, false, Qt::blue});
    label.SetAlignment(Align::Right);
    label.SetBackground(Qt::yellow);
    Frame sides;
    sides.left = sides.right = true;
    label.SetFrame(sides);

    const PreparedReport prepared = Prepare(report);
    const PreparedPage &page = prepared.pages[0];
    const auto images = OpsOf(page, OpKind::Image);
    ASSERT_EQ(images.size(), 1u); // the missing file prints nothing
    // The picture is twice as wide as high and the box is square. It fills the 40 mm of width,
    // becomes 20 mm high and moves down by (40 - 20) / 2 = 10.
    EXPECT_FLOAT_EQ(images[0]->w, 40);
    EXPECT_FLOAT_EQ(images[0]->h, 20); // proportions kept, centred in the box
    EXPECT_FLOAT_EQ(images[0]->y, 10);
    // The style of an image operation is an index into images. For texts, rectangles and lines the
    // same member is an index into styles.
    EXPECT_EQ(prepared.images[size_t(images[0]->style)].size(), QSize(200, 100));
    ASSERT_EQ(OpsOf(page, OpKind::Ellipse).size(), 1u);

    const DrawOp *name = FindText(page, "Ditta");
    const DrawStyle &style = prepared.styles[size_t(name->style)];
    EXPECT_EQ(style.family, "DejaVu Sans");
    EXPECT_FLOAT_EQ(style.size, 14);
    EXPECT_EQ(style.fontFlags, DrawStyle::Bold | DrawStyle::Italic);
    EXPECT_EQ(style.color, QColor(Qt::blue).rgba());
    EXPECT_EQ(Align(name->align), Align::Right);
    const auto rects = OpsOf(page, OpKind::Rect);
    ASSERT_EQ(rects.size(), 1u); // the opaque label's background
    EXPECT_EQ(prepared.styles[size_t(rects[0]->style)].brush, QColor(Qt::yellow).rgba());

    // Lines: the dotted rule, the label's two sides, the band's bottom edge at its height.
    const auto lines = OpsOf(page, OpKind::Line);
    // The indexes used below depend on the drawing order: the elements come in the order they were
    // added, and the frame of the band after them.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(prepared.styles[size_t(lines[0]->style)].penStyle, quint8(Qt::DotLine));
    EXPECT_FLOAT_EQ(lines[3]->y, 50);
    EXPECT_FLOAT_EQ(lines[3]->w, 210);
}

TEST(EngineTest, ErrorsReachTheCaller)
{
    ArticleList list(1);
    // Adding a field with an unknown name does not fail; the error comes when the report is
    // prepared. The unfinished expression below behaves the same way.
    list.report.Detail()->Add<DataField>("Bad", 0, 0, 10, 4, "NONESISTE");
    EXPECT_THROW(Prepare(list.report), Error);
    ArticleList list2(1);
    list2.report.Detail()->Add<Expression>("Bad", 0, 0, 10, 4, "QTA +");
    EXPECT_THROW(Prepare(list2.report), Error);
    // The list already has a summary, and a second band of that kind is refused.
    EXPECT_THROW(list2.report.AddBand(BandKind::Summary, 5), Error);
    EXPECT_THROW(list2.report.Get<Label>("Cod"), Error); // exists, but is a data field
}

} // namespace

namespace {

// The program's check for a request to end: here it counts, and ends the work (as the program
// ends itself) once told to.
struct EndRequested {};

TEST(EngineTest, LongPreparationAndExportAskForTheEndRequestAndStopWhenTold)
{
    ArticleList list(2000);
    int checks = 0, stopAt = 0;
    // The check refers to two locals and stays installed after this statement, so it has to be
    // replaced before they go. While stopAt is 0 it only counts, because checks is already 1 at
    // the first comparison.
    rep::SetEndRequestCheck([&] {
        if (++checks == stopAt) throw EndRequested{};
    });
    const PreparedReport prepared = Prepare(list.report);
    EXPECT_GE(checks, 2000 / kEndRequestStride);
    // Gives the export below enough pages to get as far as its third check, where it is told to
    // stop.
    ASSERT_GT(prepared.PageCount(), 2 * kEndRequestStride);

    checks = 0;
    stopAt = 3;
    EXPECT_THROW(Prepare(list.report), EndRequested);
    // Exactly 3: after the check has thrown, nothing calls it again on the way out.
    EXPECT_EQ(checks, 3);
    QTemporaryDir dir;
    // Only the counter goes back to 0. stopAt is still 3, so the export too is stopped at its
    // third check.
    checks = 0;
    EXPECT_THROW(ExportPdf(prepared, dir.filePath(QStringLiteral("giornale.pdf"))), EndRequested);
    // Removes the check together with its references to the locals. The next Prepare then runs to
    // the end, and the same page count shows that the interrupted one left nothing behind in the
    // definition.
    rep::SetEndRequestCheck({});
    EXPECT_EQ(Prepare(list.report).PageCount(), prepared.PageCount());
}

} // namespace

namespace {

// A sheet of labels: page 100 x 60 mm, margins 5 (left), 4 (top), 3 (right), 6 (bottom), three
// labels of 28 mm a row with 4 mm between them, 20 mm high, so two rows a page.
struct LabelSheet {
    // The 28 mm are derived, not set: 100 - 5 - 3 leaves 92 mm, less two gaps of 4, divided by
    // three. The height of 60 - 4 - 6 = 50 mm holds two rows of 20 but not a third.
    explicit LabelSheet(int labels) : source(Articles(labels))
    {
        report.Page().SetSize(100, 60);
        report.Page().SetMargins(5, 4, 3, 6);
        Band &label = report.SetDetail(&source, 20);
        label.SetColumns(3, 4);
        label.SetFrame(Frame::All());
        label.Add<DataField>("Cod", 1, 2, 20, 4, "CODICE");
    }
    // Declared before the report, which is given its address: members are destroyed in reverse
    // order, so the source outlasts the report that refers to it.
    TableSource source;
    Report report;
};

TEST(EngineTest, LabelSheetPlacesLabelsAcrossThenDownAtMarginsPlusOffsets)
{
    LabelSheet sheet(8);
    sheet.report.AddBand(BandKind::Summary, 5).Add<Label>("Fine", 0, 0, 30, 4, "Fine");
    const PreparedReport prepared = Prepare(sheet.report);
    ASSERT_EQ(prepared.PageCount(), 2);
    struct Case {
        const char *code;
        int page, row, column;
    };
    // Six labels fill the first page; the seventh opens the second.
    for (const Case &c : {Case{"A001", 0, 0, 0}, Case{"A003", 0, 0, 2}, Case{"A004", 0, 1, 0},
                          Case{"A006", 0, 1, 2}, Case{"A007", 1, 0, 0}, Case{"A008", 1, 0, 1}}) {
        const DrawOp *op = FindText(prepared.pages[size_t(c.page)], c.code);
        ASSERT_NE(op, nullptr) << c.code;
        // A003 in column 2 stands at 5 + 2 x 32 + 1 = 70, and A004 in row 1 at 4 + 20 + 2 = 26.
        // The last 1 and 2 are the offset of the field within its label.
        EXPECT_FLOAT_EQ(op->x, 5 + c.column * (28 + 4) + 1) << c.code;
        EXPECT_FLOAT_EQ(op->y, 4 + c.row * 20 + 2) << c.code;
    }
    // The frame of a label is its column's width; what follows the rows starts below the last row.
    int frames = 0;
    // Only the horizontal edges of the frames have a width and no height, so this picks two lines
    // a label and passes over the sides.
    for (const DrawOp &op : prepared.pages[0].ops)
        if (op.kind == OpKind::Line && op.h == 0 && op.w > 0) {
            EXPECT_FLOAT_EQ(op.w, 28);
            ++frames;
        }
    EXPECT_EQ(frames, 12); // top and bottom of six labels
    // The second page has a single row with two of its three places filled. It still takes its
    // full 20 mm before the summary starts.
    EXPECT_FLOAT_EQ(FindText(prepared.pages[1], "Fine")->y, 4 + 20);
}

TEST(EngineTest, LabelSheetOfOneColumnIsAnOrdinaryDetail)
{
    LabelSheet sheet(4);
    // With one label a row the 50 mm of height hold two labels, so four labels need two pages, and
    // A002 stands below A001 instead of beside it.
    sheet.report.Detail()->SetColumns(0, 4); // below 1 counts as 1
    const PreparedReport prepared = Prepare(sheet.report);
    ASSERT_EQ(prepared.PageCount(), 2);
    EXPECT_FLOAT_EQ(FindText(prepared.pages[0], "A002")->y, 4 + 20 + 2);
    EXPECT_FLOAT_EQ(FindText(prepared.pages[0], "A002")->x, 5 + 1);
}

} // namespace
