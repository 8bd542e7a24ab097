/*
 * Draws the operations of a page in order with a QPainter and describes the paper for it.
 * PaintPage turns millimetres into device pixels and looks up styles and images by index in the
 * report, so the indexes of drawn operations must be valid. Later operations cover earlier ones,
 * and the painter's state is put back at the end.
 */
#include "platform/report/Paint.h"

#include "platform/report/Prepared.h"
#include "platform/report/Style.h"

#include <QPaintDevice>
#include <QPainter>

#include <optional>

namespace rep {

namespace {

QFont FontOf(const DrawStyle &style)
{
    QFont font(style.family);
    // Qt refuses a point size of 0 or less, so such a style gets 1 point.
    font.setPointSizeF(style.size > 0 ? style.size : 1);
    font.setBold(style.fontFlags & DrawStyle::Bold);
    font.setItalic(style.fontFlags & DrawStyle::Italic);
    font.setUnderline(style.fontFlags & DrawStyle::Underline);
    font.setStrikeOut(style.fontFlags & DrawStyle::StrikeOut);
    return font;
}

int AlignFlags(quint8 align)
{
    switch (Align(align)) {
    case Align::Center:
        return Qt::AlignHCenter;
    case Align::Right:
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

} // namespace

void PaintPage(QPainter &painter, const PreparedReport &report, const PreparedPage &page)
{
    // Pixels per millimetre: at 300 dpi 300 / 25.4 = 11.81, so a page 210 mm wide spans about 2480
    // pixels.
    const double sx = painter.device()->logicalDpiX() / 25.4;
    const double sy = painter.device()->logicalDpiY() / 25.4;
    std::vector<std::optional<QFont>> fonts(report.styles.size());
    int currentTextStyle = -1;
    painter.save();
    for (const DrawOp &op : page.ops) {
        const QRectF box(op.x * sx, op.y * sy, op.w * sx, op.h * sy);
        if (op.kind == OpKind::Text) {
            if (op.style != currentTextStyle) {
                const DrawStyle &style = report.styles[size_t(op.style)];
                auto &font = fonts[size_t(op.style)];
                if (!font) font = FontOf(style);
                painter.setFont(*font);
                painter.setPen(QColor::fromRgba(style.color));
                currentTextStyle = op.style;
            }
            painter.drawText(box, AlignFlags(op.align) | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine,
                             op.text);
            continue;
        }
        if (op.kind == OpKind::BarcodeData) continue;
        // Shapes change the pen, so the next text must set font and colour again even if its style
        // is the same.
        currentTextStyle = -1;
        if (op.kind == OpKind::Image) {
            painter.drawImage(box, report.images[size_t(op.style)]);
            continue;
        }
        const DrawStyle &style = report.styles[size_t(op.style)];
        const auto penStyle = Qt::PenStyle(style.penStyle);
        // A width of 0 hides the outline of a shape, but a line is still drawn, at the minimum of
        // 1 pixel set below. That minimum also raises 0.1 mm at 96 dpi, which would be 0.38
        // pixels.
        if (penStyle == Qt::NoPen || (style.penWidth <= 0 && op.kind != OpKind::Line)) {
            painter.setPen(Qt::NoPen);
        } else {
            QPen pen(QColor::fromRgba(style.color), std::max(style.penWidth * sx, 1.0), penStyle);
            painter.setPen(pen);
        }
        painter.setBrush(qAlpha(style.brush) ? QBrush(QColor::fromRgba(style.brush)) : QBrush(Qt::NoBrush));
        switch (op.kind) {
        case OpKind::Line:
            painter.drawLine(QPointF(op.x * sx, op.y * sy), QPointF((op.x + op.w) * sx, (op.y + op.h) * sy));
            break;
        case OpKind::Rect:
            painter.drawRect(box);
            break;
        case OpKind::Ellipse:
            painter.drawEllipse(box);
            break;
        default:
            break;
        }
    }
    painter.restore();
}

QPageLayout PageLayoutOf(const PreparedPage &page)
{
    const bool landscape = page.width > page.height;
    // The size goes in upright and the orientation apart: 297 x 210 becomes 210 x 297 with
    // Landscape. The fuzzy match lets a size slightly off a standard one count as that paper.
    const QSizeF portrait(std::min(page.width, page.height), std::max(page.width, page.height));
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

} // namespace rep
