/*
 * Draws the elements of a band by appending operations to the RenderEnv. Each Render puts down the
 * background and frame first, then its content, and returns the bottom edge so that a stretched
 * text can push its band down. Text elements differ only in Content, and TextElement::Render does
 * the fitting for all of them. Expressions also carry running totals, which outlast a single
 * print. Pictures and barcodes go through caches in the RenderEnv, so a file or code that repeats
 * is read or encoded once.
 */
#include "platform/report/Elements.h"

#include "platform/core/ValueText.h"
#include "platform/report/DataSource.h"
#include "platform/report/Error.h"
#include "platform/report/Expr.h"
#include "platform/report/RenderEnv.h"

#include <QImageReader>
#include <algorithm>

#include <cmath>

namespace rep {

namespace {

bool IsDateOrTime(const QVariant &v)
{
    return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime ||
           v.typeId() == QMetaType::QTime;
}

// An element without rows stops with an Error that names it, so callers may use the reference
// unchecked.
DataSource &RowsOf(RenderEnv &env, const Element &element)
{
    DataSource *rows = env.Rows(element.Source());
    if (!rows) throw Error(QStringLiteral("L'elemento '%1' non ha dati da leggere").arg(element.Name()));
    return *rows;
}

// Barcode data from a field: whole numbers without decimals or exponent.
QString BarcodeText(const QVariant &value)
{
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double d = value.toDouble();
        // Below 1e18 the cast to qint64 cannot overflow. Fractions, NaN and infinity fail the test
        // and keep their toString form.
        if (std::floor(d) == d && std::abs(d) < 1e18) return QString::number(qint64(d));
    }
    return value.toString().trimmed();
}

} // namespace

Element::Element(const QString &name, double left, double top, double width, double height)
    : m_name(name), m_left(left), m_top(top), m_width(width), m_height(height)
{
}

Element::~Element() = default;

// Takes the height as printed, not m_height, so that the frame encloses a stretched text; a text
// must therefore be laid out before its box is drawn.
void Element::RenderBox(RenderEnv &env, double height) const
{
    if (!m_transparent)
        env.Add(OpKind::Rect, m_left, m_top, m_width, height,
                env.ShapeStyle(0, Qt::transparent, Qt::NoPen, m_background));
    if (!m_frame.Any()) return;
    const int style = env.ShapeStyle(m_frame.width, m_frame.color, m_frame.style, Qt::transparent);
    const double right = m_left + m_width, bottom = m_top + height;
    if (m_frame.top) env.Add(OpKind::Line, m_left, m_top, m_width, 0, style);
    if (m_frame.bottom) env.Add(OpKind::Line, m_left, bottom, m_width, 0, style);
    if (m_frame.left) env.Add(OpKind::Line, m_left, m_top, 0, height, style);
    if (m_frame.right) env.Add(OpKind::Line, right, m_top, 0, height, style);
}

// Splits or wraps the text into lines, fits them to the width, then settles the height, and only
// then draws. Width is handled first because wrapping changes the number of lines, which the
// height depends on.
double TextElement::Render(RenderEnv &env)
{
    const QString text = Content(env);
    double lineHeight = env.measure.LineHeight(m_font);
    QStringList lines;
    bool cut = false; // the pages say so, for the checks that look for values their box cuts
    // Shrinking works on a copy, so the next row starts again from the full size.
    Font font = m_font;
    if (m_wordWrap) {
        lines = env.measure.Wrap(m_font, text, Width());
    } else {
        // A text of one line keeps the row's own copy: splitting would copy every value, and a
        // long report's pages would hold their texts twice.
        lines = text.contains(u'\n') ? text.split(u'\n') : QStringList{text};
        if (!m_autoSize && m_shrinkTo > 0) {
            const auto wider = [&] {
                return std::any_of(lines.begin(), lines.end(), [&](const QString &line) {
                    // Measured without outer blanks, so that padding in a value does not make its
                    // type smaller.
                    return env.measure.Width(font, line.trimmed()) > Width();
                });
            };
            while (font.size > m_shrinkTo && wider())
                font.size = std::max(m_shrinkTo, font.size - 0.5);
            // At its smallest type a value that may grow its band goes on in the lines below,
            // where they are free, rather than losing its end.
            if (m_autoStretch && !env.occupiedBelow && wider()) {
                lines = env.measure.Wrap(font, text, Width());
                // The wrapped lines stack at the height of the smaller type; a text that merely
                // shrank keeps the line height of m_font.
                lineHeight = env.measure.LineHeight(font);
            }
        }
        if (!m_autoSize)
            for (QString &line : lines) {
                const QString fitting = env.measure.Fit(font, line, Width());
                // Losing only blanks does not count as a cut.
                cut = cut || !QStringView(line).mid(fitting.size()).trimmed().isEmpty();
                line = fitting;
            }
    }
    double height = Height();
    if (m_autoStretch) {
        height = std::max(height, lines.size() * lineHeight);
    } else {
        // The 0.01 mm absorbs rounding, so a box of 7.999 mm still holds two lines of 4 mm. One
        // line is kept even in a box lower than the type.
        const qsizetype fitting = std::max<qsizetype>(1, qsizetype((Height() + 0.01) / lineHeight));
        if (lines.size() > fitting) {
            // Dropped lines count as a cut only if one of them holds more than blanks.
            cut = cut || std::any_of(lines.begin() + fitting, lines.end(),
                                     [](const QString &line) { return !line.trimmed().isEmpty(); });
            lines.resize(fitting);
        }
    }
    RenderBox(env, height);
    if (!text.isEmpty()) {
        const int style = env.TextStyle(font);
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (!lines[i].isEmpty())
                env.Add(OpKind::Text, Left(), Top() + i * lineHeight, Width(), lineHeight, style, lines[i],
                        quint8(m_align), cut ? quint16(Cut) : quint16(0));
    }
    return Top() + height;
}

Label::Label(const QString &name, double left, double top, double width, double height, const QString &text)
    : TextElement(name, left, top, width, height), m_text(text)
{
    // Auto-size skips both shrinking and cutting to the width.
    SetAutoSize(true);
}

Memo::Memo(const QString &name, double left, double top, double width, double height, const QString &text)
    : TextElement(name, left, top, width, height), m_text(text)
{
    SetWordWrap(true);
    // Without stretching, wrapped lines that do not fit the box height would be dropped.
    SetAutoStretch(true);
}

DataField::DataField(const QString &name, double left, double top, double width, double height,
                     const QString &field)
    : TextElement(name, left, top, width, height), m_field(field)
{
}

QString DataField::Content(RenderEnv &env)
{
    DataSource &rows = RowsOf(env, *this);
    if (!m_mask.isEmpty()) {
        const QVariant value = rows.Value(m_field);
        // The mask applies to numbers, dates and times only; other values, nulls among them, fall
        // through to the field's own display text.
        if (IsNumberValue(value) || IsDateOrTime(value)) return ValueText(value, m_mask);
    }
    return rows.DisplayText(m_field);
}

Expression::Expression(const QString &name, double left, double top, double width, double height,
                       const QString &expression)
    : TextElement(name, left, top, width, height), m_expression(expression)
{
}

Expression::~Expression() = default;

void Expression::SetExpression(const QString &expression)
{
    m_expression = expression;
    // The accumulated totals live in the compiled Expr and go with it, so changing the text in
    // mid-report starts them again from nothing.
    m_compiled.reset();
}

Expr &Expression::Compiled()
{
    // Compiled on first use, so an error in the text can show up in whichever method asks first,
    // even HasAggregates.
    if (!m_compiled) m_compiled = std::make_unique<Expr>(m_expression);
    return *m_compiled;
}

static FieldReader ReaderOf(const DataSource *rows, const QString &expression)
{
    return [rows, expression](const QString &field) -> QVariant {
        // Missing rows matter only when a field is read, so an expression without fields can do
        // without a source.
        if (!rows) throw Error(QStringLiteral("L'espressione '%1' non ha dati da leggere").arg(expression));
        return rows->Value(field);
    };
}

QVariant Expression::Evaluate(const DataSource *rows)
{
    return Compiled().Evaluate(ReaderOf(rows, m_expression));
}

QString Expression::Content(RenderEnv &env)
{
    return ValueText(Evaluate(env.Rows(Source())), m_mask);
}

bool Expression::HasAggregates()
{
    return Compiled().HasAggregates();
}

void Expression::Accumulate(const DataSource *rows)
{
    // Adds the current row of these rows to the totals, so it has to run once for each row, before
    // the cursor moves on.
    Compiled().Accumulate(ReaderOf(rows, m_expression));
}

void Expression::ResetAggregates()
{
    Compiled().ResetAggregates();
}

std::vector<double> Expression::SaveAggregates()
{
    return Compiled().SaveAggregates();
}

void Expression::RestoreAggregates(const std::vector<double> &saved)
{
    // The saved numbers belong to the expression they were taken from; do not call SetExpression
    // between saving and restoring.
    Compiled().RestoreAggregates(saved);
}

SystemData::SystemData(const QString &name, double left, double top, double width, double height,
                       SystemKind kind, const QString &prefix)
    : TextElement(name, left, top, width, height), m_kind(kind), m_prefix(prefix)
{
    SetAutoSize(true);
}

QString SystemData::Content(RenderEnv &env)
{
    switch (m_kind) {
    case SystemKind::PageNumber:
        return m_prefix + QString::number(env.pageNumber);
    case SystemKind::PageCount:
        // The total goes in as a token, not a number, so fitting and alignment here measure the
        // token's width.
        return m_prefix + PageCountToken();
    case SystemKind::PageOfPages:
        return m_prefix + QString::number(env.pageNumber) + QStringLiteral(" di ") + PageCountToken();
    case SystemKind::Date:
        // Date and time come from env.started, so every page shows the same moment however long
        // the run takes.
        return m_prefix + ValueText(env.started.date());
    case SystemKind::Time:
        return m_prefix + env.started.time().toString(QStringLiteral("hh:mm"));
    case SystemKind::DetailNumber:
        return m_prefix + QString::number(env.detailNumber);
    case SystemKind::DetailCount:
        return m_prefix + QString::number(env.detailCount);
    case SystemKind::ReportTitle:
        return m_prefix + env.title;
    }
    return m_prefix;
}

Image::Image(const QString &name, double left, double top, double width, double height,
             const QString &fileName)
    : Element(name, left, top, width, height), m_fileName(fileName)
{
}

double Image::Render(RenderEnv &env)
{
    RenderBox(env, Height());
    // A picture set in code wins over the file name.
    const int index = !m_image.isNull() ? env.out.AddImage(m_image) : env.ImageOfFile(m_fileName);
    // No picture to draw: the box stays, with its background and frame.
    if (index < 0) return Top() + Height();
    const QImage &image = env.out.images[size_t(index)];
    double x = Left(), y = Top(), w = Width(), h = Height();
    if (m_keepAspect && image.width() > 0 && image.height() > 0) {
        // The smaller ratio fits both sides: 400 x 200 pixels in a box of 40 x 40 mm give 0.1, so
        // 40 x 20 mm, moved down 10 mm when centred. Without m_keepAspect the picture fills the
        // box.
        const double scale = std::min(Width() / image.width(), Height() / image.height());
        w = image.width() * scale;
        h = image.height() * scale;
        if (m_center) {
            x += (Width() - w) / 2;
            y += (Height() - h) / 2;
        }
    }
    env.Add(OpKind::Image, x, y, w, h, index);
    return Top() + Height();
}

Shape::Shape(const QString &name, double left, double top, double width, double height, ShapeKind kind)
    : Element(name, left, top, width, height), m_kind(kind)
{
}

double Shape::Render(RenderEnv &env)
{
    // This box is the element's own background and frame; the shape, with its separate pen and
    // brush, goes on top of it.
    RenderBox(env, Height());
    const int style = env.ShapeStyle(m_penWidth, m_penColour, m_penStyle, m_brush);
    switch (m_kind) {
    case ShapeKind::Rectangle:
        env.Add(OpKind::Rect, Left(), Top(), Width(), Height(), style);
        break;
    case ShapeKind::Ellipse:
        env.Add(OpKind::Ellipse, Left(), Top(), Width(), Height(), style);
        break;
    case ShapeKind::HorizontalLine:
        env.Add(OpKind::Line, Left(), Top() + Height() / 2, Width(), 0, style);
        break;
    case ShapeKind::VerticalLine:
        env.Add(OpKind::Line, Left() + Width() / 2, Top(), 0, Height(), style);
        break;
    }
    return Top() + Height();
}

Barcode::Barcode(const QString &name, double left, double top, double width, double height,
                 Symbology symbology)
    : Element(name, left, top, width, height), m_symbology(symbology)
{
}

// Scales zint's drawing into the box. Empty data leaves just the box, and data that cannot be
// encoded is printed as text in a default font.
double Barcode::Render(RenderEnv &env)
{
    RenderBox(env, Height());
    const QString data =
        m_field.isEmpty() ? m_data.trimmed() : BarcodeText(RowsOf(env, *this).Value(m_field));
    if (data.isEmpty()) return Top() + Height();
    const EncodedBarcode &code = env.Barcode(m_symbology, data, m_humanReadable);
    if (!code.ok || code.width <= 0 || code.height <= 0) {
        Font font;
        env.Add(OpKind::Text, Left(), Top(), Width(), env.measure.LineHeight(font), env.TextStyle(font),
                data);
        return Top() + Height();
    }
    // The two directions scale apart, so the bars fill the box whatever its proportions.
    const double sx = Width() / code.width, sy = Height() / code.height;
    const int barStyle = env.ShapeStyle(0, Qt::transparent, Qt::NoPen, m_colour);
    for (const QRectF &bar : code.bars)
        env.Add(OpKind::Rect, Left() + bar.x() * sx, Top() + bar.y() * sy, bar.width() * sx,
                bar.height() * sy, barStyle);
    for (const EncodedBarcode::Label &label : code.labels) {
        Font font;
        font.color = m_colour;
        // Label sizes are in zint units: scaled to millimetres by the smaller factor, so the type
        // is not too big for either direction, then turned into points. Size 8 with sx 0.5 and sy
        // 1 gives 4 mm, about 11.3 points.
        font.size = label.size * std::min(sx, sy) * 72 / 25.4;
        // The 5% spare leaves room for small differences in text width.
        const double width = env.measure.Width(font, label.text) * 1.05;
        const double height = env.measure.LineHeight(font);
        const double cx = Left() + label.x * sx;
        // label.x is the left edge, right edge or middle of the text, depending on halign, so the
        // box is placed around it to match.
        const double x = label.halign == 1 ? cx : (label.halign == 2 ? cx - width : cx - width / 2);
        const Align align =
            label.halign == 1 ? Align::Left : (label.halign == 2 ? Align::Right : Align::Center);
        // label.y is a baseline but the operation takes a top edge, so the box starts 0.8 of its
        // height above.
        env.Add(OpKind::Text, x, Top() + label.y * sy - height * 0.8, width, height, env.TextStyle(font),
                label.text, quint8(align));
    }
    // Records the encoded text over the whole box, next to the bars that draw it.
    env.Add(OpKind::BarcodeData, Left(), Top(), Width(), Height(), 0, code.text);
    return Top() + Height();
}

int RenderEnv::ImageOfFile(const QString &fileName)
{
    if (fileName.isEmpty()) return -1;
    const auto found = m_images.constFind(fileName);
    if (found != m_images.cend()) return found.value();
    QImageReader reader(fileName);
    // Turns the picture as its orientation tag says, as camera photos are often stored sideways.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    const int index = image.isNull() ? -1 : out.AddImage(image);
    // Failures are stored too, as -1, so a missing file is tried once and not for every row.
    m_images.insert(fileName, index);
    return index;
}

const EncodedBarcode &RenderEnv::Barcode(Symbology symbology, const QString &data, bool humanReadable)
{
    // The sign parts the symbology number from the data and keeps codes with and without readable
    // text separate: Code128 with text and data ABC gives "2+ABC".
    const QString key = QString::number(int(symbology)) + (humanReadable ? u'+' : u'-') + data;
    auto found = m_barcodes.find(key);
    if (found == m_barcodes.end())
        found = m_barcodes.insert(key, EncodeBarcode(symbology, data, humanReadable));
    // This refers to the cached entry, refused codes included; Barcode::Render is done with it
    // before another code is asked for.
    return found.value();
}

} // namespace rep
