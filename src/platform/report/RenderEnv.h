#pragma once

#include "platform/report/BarcodeEncoder.h"
#include "platform/report/Prepared.h"
#include "platform/report/Style.h"
#include "platform/report/TextMeasure.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

#include <utility>
#include <vector>

namespace rep {

class DataSource;

// What elements need from the engine while a band is laid out. Elements add their operations
// with band-relative coordinates; the engine moves them onto the page.
class RenderEnv {
public:
    RenderEnv(PreparedReport &out, TextMeasure &measure) : out(out), measure(measure) {}

    PreparedReport &out;
    TextMeasure &measure;
    std::vector<DrawOp> ops;
    DataSource *rows = nullptr; // the band's rows
    int pageNumber = 0;
    int detailNumber = 0; // running number of the detail row being printed
    int detailCount = 0;
    QDateTime started;
    QString title;
    // Something of the band stands under the element being laid out: a value that would go on in
    // a second line is cut instead, rather than printed over it.
    bool occupiedBelow = false;

    // The rows an element reads (its own, else the band's), with the rows of a finished group
    // standing in for the cursor that has moved on.
    DataSource *Rows(DataSource *own) const
    {
        DataSource *r = own ? own : rows;
        for (const auto &[from, to] : redirects)
            if (from == r) return to;
        return r;
    }
    std::vector<std::pair<DataSource *, DataSource *>> redirects;

    int TextStyle(const Font &font)
    {
        DrawStyle s;
        s.family = font.family;
        s.size = float(font.size);
        s.fontFlags = (font.bold ? DrawStyle::Bold : 0) | (font.italic ? DrawStyle::Italic : 0) |
                      (font.underline ? DrawStyle::Underline : 0) |
                      (font.strikeOut ? DrawStyle::StrikeOut : 0);
        s.color = font.color.rgba();
        return out.InternStyle(s);
    }
    int ShapeStyle(double penWidth, const QColor &pen, Qt::PenStyle penStyle, const QColor &brush)
    {
        DrawStyle s;
        s.color = pen.rgba();
        s.penWidth = float(penWidth);
        s.penStyle = quint8(penStyle);
        s.brush = brush.rgba();
        return out.InternStyle(s);
    }
    void Add(OpKind kind, double x, double y, double w, double h, int style, QString text = {},
             quint8 align = 0, quint16 flags = 0)
    {
        DrawOp op;
        op.kind = kind;
        op.x = float(x), op.y = float(y), op.w = float(w), op.h = float(h);
        op.style = style;
        op.align = align;
        op.flags = flags;
        if (kind == OpKind::Text) {
            if (text.contains(QChar(0xE000))) op.flags |= HasPageCount;
            Share(text);
        }
        op.text = std::move(text);
        ops.push_back(std::move(op));
    }

    // Short texts repeat from row to row (a sign, an account, a date, an amount): the pages hold
    // one copy of each. Long ones are mostly unique and are kept as they come.
    void Share(QString &text)
    {
        if (text.size() > 32) return;
        const auto found = m_texts.constFind(text);
        if (found != m_texts.cend())
            text = *found;
        else
            m_texts.insert(text);
    }

    // Index of the picture of a file in the prepared report; -1 when it cannot be read.
    int ImageOfFile(const QString &fileName);
    const EncodedBarcode &Barcode(Symbology symbology, const QString &data, bool humanReadable);

private:
    QHash<QString, int> m_images;
    QHash<QString, EncodedBarcode> m_barcodes;
    QSet<QString> m_texts;
};

} // namespace rep
