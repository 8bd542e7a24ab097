/*
 * Measures text for the layout by asking Qt for font metrics on an in-memory image of fixed
 * resolution and converting dots to millimetres. The measuring methods go through Get, which keeps
 * one entry per font with its metrics, line height and a table of character widths. Fit tries a
 * cheap estimate from that table before real measuring, and Wrap builds its lines from Width and
 * Fit.
 */
#include "platform/report/TextMeasure.h"

namespace rep {

namespace {
constexpr double Dpi = 1200;
// 25.4 / 1200 is about 0.0212 mm, so a width of 600 dots is 12.7 mm.
constexpr double MmPerDot = 25.4 / Dpi;
} // namespace

// Nothing is painted on the image: one pixel is enough, since only its resolution matters to the
// metrics.
TextMeasure::TextMeasure() : m_device(1, 1, QImage::Format_ARGB32)
{
    const int dotsPerMeter = qRound(Dpi / 0.0254);
    m_device.setDotsPerMeterX(dotsPerMeter);
    m_device.setDotsPerMeterY(dotsPerMeter);
}

QFont TextMeasure::ToQFont(const Font &font)
{
    QFont f(font.family);
    // Qt rejects a point size of zero or less, so such a font is measured at 1 point.
    f.setPointSizeF(font.size > 0 ? font.size : 1);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setStrikeOut(font.strikeOut);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

TextMeasure::Entry &TextMeasure::Get(const Font &font)
{
    // Repeated calls with the same font skip building the key. This comparison includes the
    // colour, which the key leaves out: a font differing only in colour misses here but finds the
    // same entry in the cache.
    if (m_last && m_lastFontValue == font) return *m_last;
    const QString key = QStringLiteral("%1|%2|%3%4%5%6")
                            .arg(font.family)
                            .arg(font.size)
                            .arg(int(font.bold))
                            .arg(int(font.italic))
                            .arg(int(font.underline))
                            .arg(int(font.strikeOut));
    Entry *entry = m_cache.value(key);
    if (!entry) {
        QFontMetricsF metrics(ToQFont(font), &m_device);
        // Entries are held by pointer so that their addresses survive the vector's growth; m_cache
        // and m_last refer to them without owning them.
        m_entries.push_back(std::make_unique<Entry>(
            Entry{metrics, metrics.maxWidth() * MmPerDot, metrics.lineSpacing() * MmPerDot, {}}));
        entry = m_entries.back().get();
        for (int c = 0; c < 256; ++c)
            entry->advances[size_t(c)] = float(metrics.horizontalAdvance(QChar(c)) * MmPerDot);
        m_cache.insert(key, entry);
    }
    m_lastFontValue = font;
    m_last = entry;
    return *entry;
}

double TextMeasure::Width(const Font &font, const QString &text)
{
    return Get(font).metrics.horizontalAdvance(text) * MmPerDot;
}

double TextMeasure::LineHeight(const Font &font)
{
    return Get(font).lineHeight;
}

double TextMeasure::Bound(const Entry &entry, const QString &text)
{
    // A character beyond the table counts as the font's widest one. A sum of 50 mm becomes 51 mm
    // with the margin, so Fit skips measuring when the width is at least 51.
    double sum = 0;
    for (QChar c : text)
        sum += c.unicode() < 256 ? entry.advances[c.unicode()] : entry.maxCharWidth;
    return sum * 1.02; // room for kerning that widens a pair
}

QString TextMeasure::Fit(const Font &font, const QString &text, double width)
{
    Entry &e = Get(font);
    if (Bound(e, text) <= width) return text; // surely fits: no need to shape it
    if (e.metrics.horizontalAdvance(text) * MmPerDot <= width) return text;
    // Binary search for the longest fitting start.
    qsizetype lo = 1, hi = text.size();
    while (lo < hi) {
        // Rounding up keeps the search moving: with lo = 4 and hi = 5, mid is 5, and either lo
        // rises or hi drops. Rounded down, mid would stay 4 and the loop could repeat forever.
        // Length 1 is never tested, so one character comes back even if it is too wide.
        const qsizetype mid = (lo + hi + 1) / 2;
        if (e.metrics.horizontalAdvance(text.left(mid)) * MmPerDot <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    return text.left(lo);
}

QStringList TextMeasure::Wrap(const Font &font, const QString &text, double width)
{
    QStringList lines;
    const QStringList paragraphs =
        QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(u'\n');
    for (const QString &paragraph : paragraphs) {
        // Runs of blanks collapse to one, and leading blanks are dropped. A paragraph without
        // words still yields an empty line.
        const QStringList words = paragraph.split(u' ', Qt::SkipEmptyParts);
        if (words.isEmpty()) {
            lines.append(QString());
            continue;
        }
        QString line;
        for (QString word : words) {
            const QString candidate = line.isEmpty() ? word : line + u' ' + word;
            if (Width(font, candidate) <= width) {
                line = candidate;
                continue;
            }
            if (!line.isEmpty()) lines.append(line);
            // A word wider than the line is cut into pieces that fit.
            while (Width(font, word) > width && word.size() > 1) {
                // Fit returns at least one character, so the word shrinks each time. Ten
                // characters of 2 mm in a 7 mm width give three pieces of 3, and the last
                // character starts the line that following words may join.
                const QString piece = Fit(font, word, width);
                lines.append(piece);
                word = word.mid(piece.size());
            }
            line = word;
        }
        lines.append(line);
    }
    return lines;
}

} // namespace rep
