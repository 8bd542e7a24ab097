/*
 * Supplies the icon for a Figura, taking it from the current Qt style or painting it, and keeps it
 * for later calls. Icona is the only way in; the painting functions start from the same
 * transparent canvas and are each reached from one case of its switch. Pixmaps and styles need a
 * running QApplication, so Icona must be called after that exists, and from the GUI thread.
 */
#include "masterdata/Icone.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>

namespace masterdata {
namespace {

// The painting functions use fixed coordinates chosen for a 32 by 32 square. Changing this value
// resizes the canvas but not the drawings, which would then be cut off or leave a margin.
constexpr int kLato = 32; // drawn large, shown at any size

QPixmap Tela()
{
    QPixmap pixmap(kLato, kLato);
    // A new pixmap has undefined contents, so it must be filled before painting; transparency lets
    // the grid or form show through around the figure.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// A padlock: the shackle above a solid body with its keyhole.
QIcon Lucchetto()
{
    QPixmap pixmap = Tela();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 90), 3.5));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so 180 *
    // 16 is the upper half of the ellipse. It ends at y = 12, where the two straight legs begin.
    // They run to y = 15, and the body, painted afterwards from y = 14, hides their ends.
    p.drawArc(QRectF(9, 3, 14, 18), 0, 180 * 16);
    p.drawLine(QPointF(9, 12), QPointF(9, 15));
    p.drawLine(QPointF(23, 12), QPointF(23, 15));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 150, 30));
    p.drawRoundedRect(QRectF(5, 14, 22, 16), 3, 3);
    p.setBrush(QColor(60, 40, 0));
    p.drawEllipse(QRectF(14, 18, 4, 4));
    p.drawRect(QRectF(15, 21, 2, 5));
    return QIcon(pixmap);
}

// A red price tag with its hole.
QIcon Cartellino()
{
    QPixmap pixmap = Tela();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath tag;
    tag.moveTo(3, 16);
    tag.lineTo(13, 5);
    tag.lineTo(29, 5);
    tag.lineTo(29, 27);
    tag.lineTo(13, 27);
    tag.closeSubpath();
    QPainterPath foro;
    foro.addEllipse(QRectF(10, 13, 6, 6));
    p.setPen(QPen(QColor(120, 0, 0), 1.5));
    p.setBrush(QColor(210, 30, 30));
    // Subtracting the circle makes a real hole: the background shows through it, and the pen
    // outlines its edge as well as the tag's.
    p.drawPath(tag.subtracted(foro));
    p.setPen(QPen(Qt::white, 2.5));
    p.drawLine(QPointF(19, 22), QPointF(26, 10));
    return QIcon(pixmap);
}

// A printer: the paper fed in at the top, the body with its slot, the printed sheet below.
QIcon Stampante()
{
    QPixmap pixmap = Tela();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 90), 1.5));
    p.setBrush(Qt::white);
    // Painting order gives the depth. The body starts at y = 11 and covers the foot of this paper,
    // which ends at 12; the printed sheet starts at 19 and is painted over the body, which ends at
    // 23.
    p.drawRect(QRectF(9, 3, 14, 9));
    p.setBrush(QColor(120, 120, 130));
    p.drawRoundedRect(QRectF(3, 11, 26, 12), 2.5, 2.5);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9, 19, 14, 10));
    p.setPen(QPen(QColor(150, 150, 150), 1.2));
    p.drawLine(QPointF(12, 23), QPointF(20, 23));
    p.drawLine(QPointF(12, 26), QPointF(18, 26));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 180, 60));
    p.drawEllipse(QRectF(23, 14, 3, 3));
    return QIcon(pixmap);
}

} // namespace

QIcon Icona(Figura figura)
{
    // Each figure is made once and then returned as a cheap, implicitly shared copy. Icons already
    // stored do not follow a later change of application style.
    static QHash<int, QIcon> fatte;
    const auto trovata = fatte.constFind(int(figura));
    if (trovata != fatte.constEnd()) return *trovata;
    QStyle *stile = QApplication::style();
    QIcon icona;
    // There is no default case, so a compiler that checks enum switches can point out a new Figura
    // that has no picture. Until it gets a case, an empty icon would be stored and returned for
    // it.
    switch (figura) {
    case Figura::Eliminato:
        icona = stile->standardIcon(QStyle::SP_TrashIcon);
        break;
    case Figura::Bloccato:
        icona = Lucchetto();
        break;
    case Figura::Offerta:
        icona = Cartellino();
        break;
    case Figura::PrezzoVecchio:
        icona = stile->standardIcon(QStyle::SP_BrowserReload);
        break;
    case Figura::Affiliato:
        icona = stile->standardIcon(QStyle::SP_DriveNetIcon);
        break;
    case Figura::Foto:
        icona = stile->standardIcon(QStyle::SP_FileDialogContentsView);
        break;
    case Figura::Note:
        icona = stile->standardIcon(QStyle::SP_FileDialogDetailedView);
        break;
    case Figura::Documento:
        icona = stile->standardIcon(QStyle::SP_FileIcon);
        break;
    case Figura::Reparto:
        icona = stile->standardIcon(QStyle::SP_DirIcon);
        break;
    case Figura::SottoFamiglia:
        icona = stile->standardIcon(QStyle::SP_FileDialogListView);
        break;
    case Figura::Stampa:
        icona = Stampante();
        break;
    }
    fatte.insert(int(figura), icona);
    return icona;
}

} // namespace masterdata
