/*
 * Collects the styles and images that pages share, merges runs, and reads the texts of a page back
 * in order. Operations refer to styles and images by index, so entries here are only appended, and
 * AppendPages has to renumber the operations it copies. PageText builds on the rows of TextRows.
 */
#include "platform/report/Prepared.h"

#include <algorithm>

namespace rep {

size_t qHash(const DrawStyle &style, size_t seed)
{
    return qHashMulti(seed, style.family, style.size, style.fontFlags, style.color, style.penWidth,
                      style.penStyle, style.brush);
}

int PreparedReport::InternStyle(const DrawStyle &style)
{
    const auto found = m_styleIndex.constFind(style);
    if (found != m_styleIndex.cend()) return found.value();
    styles.push_back(style);
    const int index = int(styles.size()) - 1;
    m_styleIndex.insert(style, index);
    return index;
}

int PreparedReport::AddImage(const QImage &image)
{
    // cacheKey is equal for copies of one QImage, not for equal pixels: a picture loaded twice is
    // stored twice.
    for (size_t i = 0; i < images.size(); ++i)
        if (images[i].cacheKey() == image.cacheKey()) return int(i);
    images.push_back(image);
    return int(images.size()) - 1;
}

void AppendPages(PreparedReport &into, const PreparedReport &from)
{
    if (into.pages.empty() && into.title.isEmpty()) into.title = from.title;
    // Old index to new: if into holds five styles and lacks the first one of from, styles[0] is 5.
    std::vector<int> styles, images;
    for (const DrawStyle &style : from.styles)
        styles.push_back(into.InternStyle(style));
    for (const QImage &image : from.images)
        images.push_back(into.AddImage(image));
    for (PreparedPage page : from.pages) {
        for (DrawOp &op : page.ops) {
            const std::vector<int> &map = op.kind == OpKind::Image ? images : styles;
            if (op.style >= 0 && size_t(op.style) < map.size()) op.style = map[size_t(op.style)];
        }
        into.pages.push_back(std::move(page));
    }
    into.totalsOverHiddenBands += from.totalsOverHiddenBands;
}

QString PageCountToken()
{
    return QStringLiteral(u"\uE000#\uE000");
}

// The pointers lead into page.ops and hold only while the page lives and its operations stay
// unchanged.
std::vector<std::vector<const DrawOp *>> TextRows(const PreparedPage &page)
{
    std::vector<const DrawOp *> texts;
    for (const DrawOp &op : page.ops)
        if (op.kind == OpKind::Text && !op.text.isEmpty()) texts.push_back(&op);
    std::stable_sort(texts.begin(), texts.end(),
                     [](const DrawOp *a, const DrawOp *b) { return a->y < b->y; });
    std::vector<std::vector<const DrawOp *>> rows;
    for (const DrawOp *op : texts) {
        // The distance counts from the first text of the row: tops at 10, 10.8 and 11.5 give two
        // rows, as 11.5 is 1.5 below 10. Sorting by x must wait until the rows are complete, since
        // it changes which text is first.
        if (rows.empty() || op->y - rows.back().front()->y > 1.0f) rows.emplace_back();
        rows.back().push_back(op);
    }
    for (auto &row : rows)
        std::stable_sort(row.begin(), row.end(),
                         [](const DrawOp *a, const DrawOp *b) { return a->x < b->x; });
    return rows;
}

QString PageText(const PreparedPage &page)
{
    QString out;
    for (const auto &row : TextRows(page)) {
        for (size_t i = 0; i < row.size(); ++i) {
            if (i > 0) out += u'\t';
            out += row[i]->text;
        }
        out += u'\n';
    }
    return out;
}

} // namespace rep
