/*
 * Chooses the small pictures of a document or line cell, carries them as field text and paints
 * them. IconeDocumento and IconeRiga turn field values into an ordered list, CodiceIcone packs it
 * as one character per icon, and DelegatoIcone unpacks the cell's text and lays the pixmaps over
 * each other. Encoder and painter share one rule, the character '0' plus the value of Icona, so
 * both depend on the order of that enum. The pixmaps are drawn together at first use and kept
 * until the program ends.
 */
#include "orders/Icone.h"

#include "platform/db/Dataset.h"

#include <QApplication>
#include <QStyle>

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>

namespace orders {

QList<Icona> IconeDocumento(int colonna, const ModelliOrdine &modelli, const QString &documento,
                            const QString &inoltrato, const QString &internet, double saldo)
{
    QList<Icona> icone;
    // Column 1 depends on the web and T flags alone; any other column number goes on to the choice
    // by document model.
    if (colonna == 1) {
        if (internet == QLatin1String("S")) icone << Icona::Mondo;
        if (inoltrato == QLatin1String("T")) icone << Icona::BustaChiusa;
        return icone;
    }
    // The emptiness test keeps a model that is not configured from matching a document whose type
    // is empty too. If both models were the same, the commitment branch would win.
    if (!modelli.impegno.isEmpty() && documento == modelli.impegno) {
        if (inoltrato == QLatin1String("S")) icone << Icona::BustaChiusa;
        // The coin follows the envelope so that it is drawn on top: a forwarded commitment with a
        // positive balance is encoded as "16".
        if (saldo > 0) icone << Icona::Moneta;
    } else if (!modelli.ordine.isEmpty() && documento == modelli.ordine) {
        // The states are tested against one value, so an order shows at most one of these icons.
        if (inoltrato == QLatin1String("S")) icone << Icona::BustaChiusa;
        if (inoltrato == QLatin1String("R")) icone << Icona::Riproposto;
        if (inoltrato == QLatin1String("C")) icone << Icona::BustaAperta;
        if (inoltrato == QLatin1String("D") || inoltrato == QLatin1String("N")) icone << Icona::Annullato;
    }
    return icone;
}

QList<Icona> IconeRiga(int colonna, bool impegno, double giacenza, int codiceArticolo,
                       const QString &disponibile, const QString &note, const QString &eliminato)
{
    QList<Icona> icone;
    if (colonna == 0 && impegno) {
        // Both marks can apply: goods in stock on a line flagged "N" give "04", the cross over the
        // mailbox.
        if (giacenza > 0 && codiceArticolo > 0) icone << Icona::Posta;
        if (disponibile == QLatin1String("N")) icone << Icona::Annullato;
    } else if (colonna == 1 && impegno) {
        if (!note.trimmed().isEmpty()) icone << Icona::Appunti;
    } else if (colonna == 2) {
        // Unlike columns 0 and 1, this mark does not ask for a commitment, so lines of orders get
        // it too.
        if (eliminato == QLatin1String("S")) icone << Icona::Cestino;
    }
    return icone;
}

// The field has room for nine icons, while the lists built by IconeDocumento and IconeRiga hold
// two at most.
db::Field &CampoIcone(db::Dataset &dataset, const QString &nome)
{
    // Several icons may be named (drawn one over the other), one character each.
    return dataset.AddCalcField(nome, db::FieldType::String, 9).SetDisplayWidth(1);
}

// The codes are not all digits: Disponibile is 9 and gives '9', but Sottoscorta is 10 and gives
// ':', and InRitardo is 11 and gives ';'. Read them back by subtracting '0', never by parsing a
// number.
QString CodiceIcone(const QList<Icona> &icone)
{
    QString codice;
    for (Icona i : icone)
        codice += QChar(u'0' + int(i));
    return codice;
}

namespace {

// InRitardo must stay the last value of Icona. An icon added after it would fall outside the
// table: paint would skip it and Immagine would index past the end.
constexpr int kIcone = int(Icona::InRitardo) + 1;

QPixmap Disegna(Icona icona)
{
    QPixmap p(16, 16);
    // A new pixmap has undefined content, and the transparent ground is what lets an icon below
    // show through the one drawn over it.
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    const QColor rosso(0xD0, 0x10, 0x10);
    // The V of the flap is drawn in both cases; the open envelope adds a raised triangle above the
    // body. The half coordinates put one-pixel lines on whole pixels under antialiasing.
    auto busta = [&g](bool aperta) {
        g.setPen(QPen(Qt::darkGray, 1));
        g.setBrush(QColor(0xF4, 0xEC, 0xC8));
        g.drawRect(QRectF(1.5, 4.5, 13, 9));
        if (aperta) g.drawPolygon(QPolygonF({QPointF(1.5, 4.5), QPointF(8, 0.5), QPointF(14.5, 4.5)}));
        g.drawPolyline(QPolygonF({QPointF(1.5, 4.5), QPointF(8, 9.5), QPointF(14.5, 4.5)}));
    };
    // The mark stands at x 14, so the shapes combined with it keep to the left, up to about x 12.
    auto esclamativo = [&g](const QColor &colore) {
        g.setPen(QPen(colore, 1.5));
        g.drawLine(QPointF(14, 8), QPointF(14, 12.5));
        g.drawPoint(QPointF(14, 15));
    };
    switch (icona) {
    case Icona::Posta:
        g.setPen(QPen(Qt::darkBlue, 1));
        g.setBrush(QColor(0x40, 0x60, 0xC0));
        g.drawRoundedRect(QRectF(2.5, 5.5, 11, 7), 3, 3);
        g.setBrush(Qt::white);
        g.drawRect(QRectF(5, 2.5, 6, 4));
        g.drawLine(QPointF(8, 12.5), QPointF(8, 15.5));
        break;
    case Icona::BustaChiusa:
        busta(false);
        break;
    case Icona::Riproposto:
        g.setPen(QPen(rosso, 2));
        g.setBrush(Qt::NoBrush);
        // Qt measures arcs in sixteenths of a degree: this one starts at 30 degrees and runs for
        // 300, leaving a gap of 60 on the right for the arrow's stroke.
        g.drawArc(QRectF(1.5, 2.5, 10, 10), 30 * 16, 300 * 16);
        g.drawLine(QPointF(11, 3), QPointF(11, 7));
        esclamativo(rosso);
        break;
    case Icona::BustaAperta:
        busta(true);
        break;
    case Icona::Annullato:
        g.setPen(QPen(rosso, 2.5));
        g.drawLine(QPointF(2, 2), QPointF(11, 11));
        g.drawLine(QPointF(11, 2), QPointF(2, 11));
        esclamativo(rosso);
        break;
    case Icona::Appunti:
        g.setPen(QPen(Qt::darkGray, 1));
        g.setBrush(QColor(0xFF, 0xF8, 0x90));
        g.drawRect(QRectF(3.5, 1.5, 9, 13));
        for (double y : {5.0, 8.0, 11.0})
            g.drawLine(QPointF(5, y), QPointF(11, y));
        break;
    case Icona::Moneta:
        g.setPen(QPen(QColor(0x90, 0x70, 0x10), 1));
        g.setBrush(QColor(0xF0, 0xC0, 0x30));
        g.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        g.drawEllipse(QRectF(4.5, 4.5, 7, 7));
        break;
    case Icona::Cestino:
        g.setPen(QPen(Qt::darkGray, 1));
        g.setBrush(QColor(0xB0, 0xB0, 0xB0));
        g.drawRect(QRectF(4.5, 4.5, 7, 10));
        g.drawLine(QPointF(2.5, 3.5), QPointF(13.5, 3.5));
        g.drawLine(QPointF(6.5, 1.5), QPointF(9.5, 1.5));
        break;
    case Icona::Mondo:
        g.setPen(QPen(QColor(0x10, 0x50, 0x10), 1));
        g.setBrush(QColor(0x50, 0x90, 0xE0));
        g.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        g.setBrush(Qt::NoBrush);
        g.drawEllipse(QRectF(5, 1.5, 6, 13));
        g.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
        break;
    case Icona::Disponibile:
        g.setPen(QPen(QColor(0x10, 0x90, 0x20), 2.5));
        g.drawPolyline(QPolygonF({QPointF(2.5, 8.5), QPointF(6, 12.5), QPointF(13.5, 3.5)}));
        break;
    case Icona::Sottoscorta:
        g.setPen(QPen(QColor(0xC0, 0x60, 0x00), 2));
        g.drawLine(QPointF(8, 1.5), QPointF(8, 13));
        g.drawPolyline(QPolygonF({QPointF(3.5, 9), QPointF(8, 14), QPointF(12.5, 9)}));
        break;
    case Icona::InRitardo:
        g.setPen(QPen(Qt::darkRed, 1));
        g.setBrush(Qt::white);
        g.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        g.drawLine(QPointF(8, 8), QPointF(8, 4));
        g.drawLine(QPointF(8, 8), QPointF(11, 9.5));
        break;
    }
    return p;
}

} // namespace

const QPixmap &Immagine(Icona icona)
{
    // A local static is built at the first call, when the application object exists; QPixmap needs
    // it, so a table at namespace scope would be built too early.
    static const std::array<QPixmap, kIcone> immagini = [] {
        std::array<QPixmap, kIcone> tutte;
        for (int i = 0; i < kIcone; ++i)
            tutte[size_t(i)] = Disegna(Icona(i));
        return tutte;
    }();
    // The index is not checked here, so a number read from text must be tested first, as paint
    // does.
    return immagini[size_t(icona)];
}

void DelegatoIcone::paint(QPainter *painter, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const
{
    // The cell's background and selection without its text: the base class would take the text
    // from the model again, and the codes behind the pictures would show beside them.
    QStyleOptionViewItem sfondo = option;
    // This call fills the option from the model, text included, so the text can be cleared only
    // after it.
    initStyleOption(&sfondo, index);
    sfondo.text.clear();
    const QWidget *widget = sfondo.widget;
    QStyle *style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &sfondo, painter, widget);
    const QString codice = index.data(Qt::DisplayRole).toString();
    // In a cell 40 wide and 20 high the picture starts 12 pixels in and 2 down.
    const QPoint angolo(option.rect.left() + (option.rect.width() - 16) / 2,
                        option.rect.top() + (option.rect.height() - 16) / 2);
    for (QChar c : codice) {
        const int n = c.unicode() - u'0';
        // Characters outside the icon range draw nothing, so an empty or foreign text leaves the
        // background alone.
        if (n >= 0 && n < kIcone) painter->drawPixmap(angolo, Immagine(Icona(n)));
    }
}

} // namespace orders
