#pragma once

#include <QColor>
#include <QString>

namespace rep {

// Every length of the engine is in millimetres: page sizes, margins, band heights, element
// positions (relative to their band's top-left corner, the left margin being x = 0), line widths.

// Fonts use a fixed family by default so that text metrics are the same on every machine.
struct Font {
    QString family = QStringLiteral("DejaVu Sans");
    double size = 9; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    QColor color = Qt::black;

    bool operator==(const Font &) const = default;
};

enum class Align : quint8 { Left, Center, Right };

// The sides of an element's (or a band's) frame that are drawn.
struct Frame {
    bool left = false;
    bool top = false;
    bool right = false;
    bool bottom = false;
    double width = 0.2; // mm
    QColor color = Qt::black;
    Qt::PenStyle style = Qt::SolidLine;

    bool Any() const { return left || top || right || bottom; }
    static Frame All()
    {
        Frame f;
        f.left = f.top = f.right = f.bottom = true;
        return f;
    }
    static Frame Bottom()
    {
        Frame f;
        f.bottom = true;
        return f;
    }
};

} // namespace rep
