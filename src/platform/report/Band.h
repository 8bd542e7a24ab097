#pragma once

#include "platform/report/Elements.h"

#include <functional>
#include <memory>
#include <vector>

namespace rep {

class DataSource;
struct PrintContext;

enum class BandKind {
    PageHeader,   // top of every page (optionally not the first)
    Title,        // once, at the top of the first page
    ColumnHeader, // under the page header on every page
    GroupHeader,  // when a group's key changes
    Detail,       // once per row of the report's rows
    SubDetail,    // once per row of its own rows, re-read for every detail row
    GroupFooter,  // after the last row of a group
    Summary,      // after the last detail
    PageFooter,   // bottom of every page (optionally not the last)
    Child,        // right after its parent band
};

using Hook = std::function<void(PrintContext &)>;

// A horizontal strip of a page with its elements. Hooks run before and after each print; the
// before-print hook may cancel the print (PrintContext::printBand = false) and may change the
// band and its elements. A band grows when a stretching element needs more room.
class Band {
public:
    Band(BandKind kind, double height);
    virtual ~Band();
    Band(const Band &) = delete;
    Band &operator=(const Band &) = delete;

    BandKind Kind() const { return m_kind; }
    const QString &Name() const { return m_name; }
    void SetName(const QString &name) { m_name = name; }
    double Height() const { return m_height; }
    void SetHeight(double mm) { m_height = mm; }
    // A disabled band prints nothing, nor do its children.
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool on) { m_enabled = on; }
    const Frame &GetFrame() const { return m_frame; }
    void SetFrame(const Frame &frame) { m_frame = frame; }

    // Page header: printed on the first page too; page footer: on the last page too.
    bool PrintOnFirstPage() const { return m_onFirstPage; }
    void SetPrintOnFirstPage(bool on) { m_onFirstPage = on; }
    bool PrintOnLastPage() const { return m_onLastPage; }
    void SetPrintOnLastPage(bool on) { m_onLastPage = on; }
    // Summary: at the bottom of its page / on a page of its own.
    bool AlignToBottom() const { return m_alignToBottom; }
    void SetAlignToBottom(bool on) { m_alignToBottom = on; }
    bool OwnPage() const { return m_ownPage; }
    void SetOwnPage(bool on) { m_ownPage = on; }

    // Detail band of a label sheet: rows print in `count` columns of equal width with `gapMm`
    // between them, across then down; a row of labels is as high as its highest label.
    void SetColumns(int count, double gapMm)
    {
        m_columns = count < 1 ? 1 : count;
        m_columnGap = gapMm;
    }
    int Columns() const { return m_columns; }
    double ColumnGap() const { return m_columnGap; }

    // Rows of a detail or sub-detail band; other bands read the report's rows.
    DataSource *Source() const { return m_source; }
    void SetSource(DataSource *source) { m_source = source; }

    template <class T, class... Args> T &Add(Args &&...args)
    {
        auto element = std::make_unique<T>(std::forward<Args>(args)...);
        T &ref = *element;
        m_elements.push_back(std::move(element));
        return ref;
    }
    const std::vector<std::unique_ptr<Element>> &Elements() const { return m_elements; }
    Element *Find(const QString &name) const;
    // Sets the display mask of every data field of the band that prints `field`.
    void SetFieldMask(const QString &field, const QString &mask);

    // The band printed right after this one (whose own child may follow).
    Band &AddChild(double height);
    Band *Child() const { return m_child.get(); }
    Band *Parent() const { return m_parent; }

    Hook BeforePrint;
    Hook AfterPrint;

private:
    BandKind m_kind;
    QString m_name;
    double m_height;
    bool m_enabled = true;
    Frame m_frame;
    bool m_onFirstPage = true;
    bool m_onLastPage = true;
    bool m_alignToBottom = false;
    bool m_ownPage = false;
    int m_columns = 1;
    double m_columnGap = 0;
    DataSource *m_source = nullptr;
    std::vector<std::unique_ptr<Element>> m_elements;
    std::unique_ptr<Band> m_child;
    Band *m_parent = nullptr;
};

// A band over its own rows, printed after each detail row: OnMasterRecord re-reads its rows for
// the detail row (a query on the row's key), then header, rows and footer print.
class SubDetail : public Band {
public:
    SubDetail(DataSource *source, double height);

    Band &AddHeader(double height);
    Band &AddFooter(double height);
    Band *Header() const { return m_header.get(); }
    Band *Footer() const { return m_footer.get(); }
    // Whether header and footer print for a detail row without sub-rows.
    bool PrintIfEmpty() const { return m_printIfEmpty; }
    void SetPrintIfEmpty(bool on) { m_printIfEmpty = on; }

    std::function<void(DataSource &master)> OnMasterRecord;

private:
    std::unique_ptr<Band> m_header;
    std::unique_ptr<Band> m_footer;
    bool m_printIfEmpty = false;
};

// Rows with the same key print between a header and a footer. A key is an expression over the
// report's rows (a field name is one). New-page rules: before each group header but the
// first, and after each footer but the last.
class Group {
public:
    Group(const QString &key, double headerHeight);
    ~Group();

    const QString &Key() const { return m_key; }
    void SetKey(const QString &key);
    Band &Header() { return *m_header; }
    Band &AddFooter(double height);
    Band *Footer() const { return m_footer.get(); }
    bool NewPageBefore() const { return m_newPageBefore; }
    void SetNewPageBefore(bool on) { m_newPageBefore = on; }
    bool NewPageAfter() const { return m_newPageAfter; }
    void SetNewPageAfter(bool on) { m_newPageAfter = on; }

    QVariant KeyValue(const DataSource &rows);

private:
    QString m_key;
    std::unique_ptr<Expr> m_compiled;
    std::unique_ptr<Band> m_header;
    std::unique_ptr<Band> m_footer;
    bool m_newPageBefore = false;
    bool m_newPageAfter = false;
};

} // namespace rep
