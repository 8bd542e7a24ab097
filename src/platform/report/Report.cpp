/*
 * Builds and searches the structure of a report: its single bands, its groups and its sub-details.
 * The report owns them all, while the row sources are plain pointers that it does not delete.
 * AllBands flattens the structure into one list, and both Find and Rebind work through it, so a
 * new kind of band must be added there to be seen by them.
 */
#include "platform/report/Report.h"

#include "platform/report/Error.h"

namespace rep {

void ThrowMissingElement(const QString &name)
{
    throw Error(QStringLiteral("Elemento '%1' non trovato nel report").arg(name));
}

Report::Report() = default;
Report::~Report() = default;

Band &Report::AddBand(BandKind kind, double height)
{
    // The switch only picks the member to fill, so the duplicate check and the creation below are
    // written once for all five kinds.
    std::unique_ptr<Band> *slot = nullptr;
    switch (kind) {
    case BandKind::PageHeader:
        slot = &m_pageHeader;
        break;
    case BandKind::Title:
        slot = &m_titleBand;
        break;
    case BandKind::ColumnHeader:
        slot = &m_columnHeader;
        break;
    case BandKind::Summary:
        slot = &m_summary;
        break;
    case BandKind::PageFooter:
        slot = &m_pageFooter;
        break;
    default:
        throw Error(QStringLiteral("Tipo di banda non ammesso qui"));
    }
    // Replacing a band would leave dangling the reference an earlier call returned.
    if (*slot) throw Error(QStringLiteral("La banda è già presente nel report"));
    *slot = std::make_unique<Band>(kind, height);
    return **slot;
}

// Gives null for a band not yet added and for kinds kept elsewhere, such as those of groups.
// Unlike AddBand, it also accepts Detail.
Band *Report::GetBand(BandKind kind) const
{
    switch (kind) {
    case BandKind::PageHeader:
        return m_pageHeader.get();
    case BandKind::Title:
        return m_titleBand.get();
    case BandKind::ColumnHeader:
        return m_columnHeader.get();
    case BandKind::Summary:
        return m_summary.get();
    case BandKind::PageFooter:
        return m_pageFooter.get();
    case BandKind::Detail:
        return m_detail.get();
    default:
        return nullptr;
    }
}

Band &Report::SetDetail(DataSource *rows, double height)
{
    // A second call destroys the previous detail band, so references to it or to its elements must
    // not be kept.
    m_detail = std::make_unique<Band>(BandKind::Detail, height);
    m_detail->SetSource(rows);
    return *m_detail;
}

Group &Report::AddGroup(const QString &key, double headerHeight)
{
    // Each group is allocated on its own, so references returned earlier stay valid when the
    // vector grows.
    m_groups.push_back(std::make_unique<Group>(key, headerHeight));
    return *m_groups.back();
}

SubDetail &Report::AddSubDetail(DataSource *rows, double height)
{
    m_subDetails.push_back(std::make_unique<SubDetail>(rows, height));
    return *m_subDetails.back();
}

DataSource *Report::Source() const
{
    return m_detail ? m_detail->Source() : nullptr;
}

void Report::SetSource(DataSource *rows)
{
    if (!m_detail) throw Error(QStringLiteral("Il report non ha una banda di dettaglio"));
    m_detail->SetSource(rows);
}

void Report::Rebind(DataSource *from, DataSource *to)
{
    // Bands and elements each keep their own source, so changing only the bands would leave such
    // elements on the old rows.
    for (Band *band : AllBands()) {
        if (band->Source() == from) band->SetSource(to);
        for (const auto &element : band->Elements())
            if (element->Source() == from) element->SetSource(to);
    }
}

// Group headers run from the first group to the last and footers the other way, so that groups
// nest around the detail: for groups A and B, header A, header B, detail, footer B, footer A.
std::vector<Band *> Report::AllBands() const
{
    std::vector<Band *> bands;
    auto add = [&bands](Band *band) {
        // Follows each band with its chain of children; a band that is absent is null and adds
        // nothing.
        for (; band; band = band->Child())
            bands.push_back(band);
    };
    add(m_pageHeader.get());
    add(m_titleBand.get());
    add(m_columnHeader.get());
    for (const auto &group : m_groups)
        add(&group->Header());
    add(m_detail.get());
    for (const auto &sub : m_subDetails) {
        add(sub->Header());
        add(sub.get());
        add(sub->Footer());
    }
    for (auto it = m_groups.rbegin(); it != m_groups.rend(); ++it)
        add((*it)->Footer());
    add(m_summary.get());
    add(m_pageFooter.get());
    return bands;
}

Element *Report::Find(const QString &name) const
{
    // Where a name occurs twice, the first band in this order wins: an element of the page header
    // hides one of the same name in the detail.
    for (Band *band : AllBands())
        if (Element *found = band->Find(name)) return found;
    return nullptr;
}

} // namespace rep
