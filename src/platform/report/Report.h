#pragma once

#include "platform/report/Band.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace rep {

class DataSource;
class Report;

enum class Orientation { Portrait, Landscape };

// Paper size and margins in millimetres.
struct PageSetup {
    double width = 210;
    double height = 297;
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;

    void SetA4(Orientation orientation)
    {
        width = orientation == Orientation::Portrait ? 210 : 297;
        height = orientation == Orientation::Portrait ? 297 : 210;
    }
    void SetSize(double widthMm, double heightMm) { width = widthMm, height = heightMm; }
    void SetMargins(double left, double top, double right, double bottom)
    {
        marginLeft = left, marginTop = top, marginRight = right, marginBottom = bottom;
    }
    double BodyWidth() const { return width - marginLeft - marginRight; }
};

// What a hook sees and may change while the report runs.
struct PrintContext {
    Report &report;
    Band *band = nullptr;       // the band about to print (null in report hooks)
    bool printBand = true;      // set false in a before-print hook: the band does not print
    int pageNumber = 0;         // page of the report run, from 1
    bool endOfData = false;     // the report's rows have been read to their end
    bool lastPage = false;      // the page footer of the run's last page is printing
    int recordNumber = 0;       // RecNo of the report's rows
    int detailCount = 0;        // detail rows printed so far
    DataSource *rows = nullptr; // the rows the band reads

    // An element of the band, else of the report; throws rep::Error when missing.
    template <class T = Element> T &Get(const QString &name) const;
};

// A banded report: bands, groups and elements declared by a report form, run over rows.
class Report {
public:
    Report();
    ~Report();
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    const QString &Title() const { return m_title; }
    void SetTitle(const QString &title) { m_title = title; }
    QStringList &Description() { return m_description; }
    PageSetup &Page() { return m_page; }
    const PageSetup &Page() const { return m_page; }
    // When false, a report whose rows are empty makes no pages at all.
    bool PrintIfEmpty() const { return m_printIfEmpty; }
    void SetPrintIfEmpty(bool on) { m_printIfEmpty = on; }

    // Page header, title, column header, summary, page footer: one of each.
    Band &AddBand(BandKind kind, double height);
    Band *GetBand(BandKind kind) const;
    Band &SetDetail(DataSource *rows, double height);
    Band *Detail() const { return m_detail.get(); }
    Group &AddGroup(const QString &key, double headerHeight);
    const std::vector<std::unique_ptr<Group>> &Groups() const { return m_groups; }
    SubDetail &AddSubDetail(DataSource *rows, double height);
    const std::vector<std::unique_ptr<SubDetail>> &SubDetails() const { return m_subDetails; }

    // The report's rows (those of the detail band).
    DataSource *Source() const;
    void SetSource(DataSource *rows);
    // Points every band and element that reads `from` at `to`.
    void Rebind(DataSource *from, DataSource *to);

    // Every band in printing order of declaration, children included.
    std::vector<Band *> AllBands() const;
    Element *Find(const QString &name) const;
    template <class T = Element> T &Get(const QString &name) const;

    Hook BeforePrint; // before each run
    Hook AfterPrint;  // after each run

private:
    QString m_title;
    QStringList m_description;
    PageSetup m_page;
    bool m_printIfEmpty = true;
    std::unique_ptr<Band> m_pageHeader, m_titleBand, m_columnHeader, m_summary, m_pageFooter;
    std::unique_ptr<Band> m_detail;
    std::vector<std::unique_ptr<Group>> m_groups;
    std::vector<std::unique_ptr<SubDetail>> m_subDetails;
};

[[noreturn]] void ThrowMissingElement(const QString &name);

template <class T> T &Report::Get(const QString &name) const
{
    if (auto *found = dynamic_cast<T *>(Find(name))) return *found;
    ThrowMissingElement(name);
}

template <class T> T &PrintContext::Get(const QString &name) const
{
    if (band)
        if (auto *found = dynamic_cast<T *>(band->Find(name))) return *found;
    return report.template Get<T>(name);
}

// Several reports run as one job: one prepared document, page numbers counted per report.
// When OnAddReports is set, the list is emptied and the handler fills it before each preparation.
class CompositeReport {
public:
    QString title;
    std::vector<Report *> reports;
    void Add(Report &report) { reports.push_back(&report); }
    std::function<void(CompositeReport &)> OnAddReports;
};

} // namespace rep
