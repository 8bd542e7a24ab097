/*
 * Builds the tree of bands that make up a report. Bands own their elements and child, and
 * sub-details and groups own their header and footer, while data sources are only pointed to and
 * must outlive their use.
 */
#include "platform/report/Band.h"

#include "platform/report/DataSource.h"
#include "platform/report/Elements.h"
#include "platform/report/Expr.h"

namespace rep {

Band::Band(BandKind kind, double height) : m_kind(kind), m_height(height) {}

Band::~Band() = default;

// The field name must match in case, unlike the element name in Find.
void Band::SetFieldMask(const QString &field, const QString &mask)
{
    for (const auto &element : m_elements)
        if (auto *value = dynamic_cast<DataField *>(element.get());
            value != nullptr && value->Field() == field)
            value->SetMask(mask);
}

Element *Band::Find(const QString &name) const
{
    for (const auto &element : m_elements)
        if (element->Name().compare(name, Qt::CaseInsensitive) == 0) return element.get();
    return nullptr;
}

// A second call destroys the earlier child with its own children, so references to them become
// invalid.
Band &Band::AddChild(double height)
{
    m_child = std::make_unique<Band>(BandKind::Child, height);
    m_child->m_parent = this;
    return *m_child;
}

SubDetail::SubDetail(DataSource *source, double height) : Band(BandKind::SubDetail, height)
{
    SetSource(source);
}

Band &SubDetail::AddHeader(double height)
{
    m_header = std::make_unique<Band>(BandKind::GroupHeader, height);
    return *m_header;
}

Band &SubDetail::AddFooter(double height)
{
    m_footer = std::make_unique<Band>(BandKind::GroupFooter, height);
    return *m_footer;
}

Group::Group(const QString &key, double headerHeight)
    : m_key(key), m_header(std::make_unique<Band>(BandKind::GroupHeader, headerHeight))
{
}

// Defined here because destroying `m_compiled` needs the complete Expr type.
Group::~Group() = default;

void Group::SetKey(const QString &key)
{
    m_key = key;
    // Makes the next KeyValue compile the new key.
    m_compiled.reset();
}

Band &Group::AddFooter(double height)
{
    m_footer = std::make_unique<Band>(BandKind::GroupFooter, height);
    return *m_footer;
}

// The key is compiled at first use and kept; field names are looked up in `rows` at each call.
QVariant Group::KeyValue(const DataSource &rows)
{
    if (!m_compiled) m_compiled = std::make_unique<Expr>(m_key);
    return m_compiled->Evaluate([&rows](const QString &field) { return rows.Value(field); });
}

} // namespace rep
