/*
 * Supplies the product's fixed texts and paints its pictures in code onto transparent pixmaps.
 * Both drawing functions scale their shapes by the requested side, so one routine serves each
 * size; an icon's colour and letter size also follow from its badge text.
 */
#include "shell/ProductArt.h"

#include <QCoreApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>

#include <algorithm>
#include <iterator>

namespace shell {

QString ProductName()
{
    return QStringLiteral("Varnetica2000");
}

QString ProductEdition()
{
    return QStringLiteral("Gestione aziendale per il commercio");
}

QString ProductBuild()
{
    return QStringLiteral("Versione %1").arg(QStringLiteral("0.1"));
}

QString MakerWebAddress()
{
    return QStringLiteral("http://www.varnetica2000.it");
}

QString MakerMailAddress()
{
    return QStringLiteral("info@varnetica2000.it");
}

QPixmap ProductLogo(int side)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The margin of 4% leaves room for the outline: at side 64 the disc starts at 2.56, and the
    // 1.92 wide pen reaches only 0.96 beyond it.
    const QRectF disc(side * 0.04, side * 0.04, side * 0.92, side * 0.92);
    QLinearGradient gradient(disc.topLeft(), disc.bottomRight());
    gradient.setColorAt(0, QColor(0x2A, 0x5C, 0xAA));
    gradient.setColorAt(1, QColor(0x0A, 0x24, 0x6A));
    painter.setBrush(gradient);
    painter.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), side * 0.03));
    painter.drawEllipse(disc);
    // a "V" made of two strokes, the second in the accent colour
    QPainterPath left;
    left.moveTo(side * 0.26, side * 0.28);
    left.lineTo(side * 0.5, side * 0.74);
    QPainterPath right;
    right.moveTo(side * 0.5, side * 0.74);
    right.lineTo(side * 0.74, side * 0.28);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, side * 0.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(left);
    painter.setPen(QPen(QColor(0xF0, 0xB0, 0x30), side * 0.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(right);
    return pixmap;
}

QPixmap CommandIcon(const QString &badge, int side)
{
    static const QColor palette[] = {QColor(0x2E, 0x6D, 0xB4), QColor(0x3A, 0x8E, 0x5C),
                                     QColor(0xB0, 0x5A, 0x2A), QColor(0x7A, 0x4E, 0xA8),
                                     QColor(0x1F, 0x86, 0x8C), QColor(0xA8, 0x3A, 0x4E),
                                     QColor(0x5C, 0x6B, 0x7A), QColor(0x9A, 0x7B, 0x1E)};
    const QString letters = badge.left(3);
    // The whole badge is hashed, though at most three characters are drawn; a hash of 13 gives 13
    // % 8 = 5, the sixth colour.
    const QColor colour = palette[qHash(badge) % std::size(palette)];

    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, side);
    gradient.setColorAt(0, colour.lighter(125));
    gradient.setColorAt(1, colour);
    painter.setBrush(gradient);
    painter.setPen(QPen(colour.darker(140), 1));
    // The half-pixel inset centres the one-pixel border on whole pixels and keeps it inside the
    // pixmap.
    painter.drawRoundedRect(QRectF(0.5, 0.5, side - 1, side - 1), side * 0.18, side * 0.18);
    QFont font = painter.font();
    font.setBold(true);
    // More letters get smaller type: at side 32, one letter gets 17 pixels, two get 12 and three
    // get 10. At side 16 three would get 5, so the minimum of 7 applies.
    font.setPixelSize(std::max(7, int(side * (letters.size() > 2 ? 0.32 : letters.size() > 1 ? 0.4 : 0.55))));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(0, 0, side, side), Qt::AlignCenter, letters);
    return pixmap;
}

} // namespace shell
