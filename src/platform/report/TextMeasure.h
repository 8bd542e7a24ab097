#pragma once

#include "platform/report/Style.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

namespace rep {

// Text sizes in millimetres, measured at a fixed high resolution so that layouts do not depend
// on the screen or the printer.
class TextMeasure {
public:
    TextMeasure();

    double Width(const Font &font, const QString &text);
    double LineHeight(const Font &font);
    // The longest start of the text that fits the width (at least one character).
    QString Fit(const Font &font, const QString &text, double width);
    // Lines of the text broken at blanks to fit the width; a word wider than the width is cut.
    QStringList Wrap(const Font &font, const QString &text, double width);

    static QFont ToQFont(const Font &font);

private:
    struct Entry {
        QFontMetricsF metrics;
        double maxCharWidth;
        double lineHeight;
        std::array<float, 256> advances; // of the Latin-1 characters, mm
    };
    // An upper bound of the text's width, without shaping it.
    static double Bound(const Entry &entry, const QString &text);
    Entry &Get(const Font &font);

    QImage m_device;
    QHash<QString, Entry *> m_cache;
    std::vector<std::unique_ptr<Entry>> m_entries;
    Font m_lastFontValue;
    Entry *m_last = nullptr;
};

} // namespace rep
