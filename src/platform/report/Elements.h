#pragma once

#include "platform/report/BarcodeEncoder.h"
#include "platform/report/Style.h"

#include <QColor>
#include <QImage>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace rep {

class Band;
class DataSource;
class Expr;
class RenderEnv;

// Something a band prints. Position and size are in millimetres relative to the band's
// top-left corner; hooks may move, resize, show or hide elements while the report runs.
class Element {
public:
    Element(const QString &name, double left, double top, double width, double height);
    virtual ~Element();
    Element(const Element &) = delete;
    Element &operator=(const Element &) = delete;

    const QString &Name() const { return m_name; }
    double Left() const { return m_left; }
    double Top() const { return m_top; }
    double Width() const { return m_width; }
    double Height() const { return m_height; }
    void SetLeft(double mm) { m_left = mm; }
    void SetTop(double mm) { m_top = mm; }
    void SetWidth(double mm) { m_width = mm; }
    void SetHeight(double mm) { m_height = mm; }
    void Move(double left, double top) { m_left = left, m_top = top; }
    void Resize(double width, double height) { m_width = width, m_height = height; }

    bool Visible() const { return m_visible; }
    void SetVisible(bool on) { m_visible = on; }
    const Frame &GetFrame() const { return m_frame; }
    void SetFrame(const Frame &frame) { m_frame = frame; }
    // Opaque elements fill their box with the background colour before drawing.
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool on) { m_transparent = on; }
    const QColor &Background() const { return m_background; }
    void SetBackground(const QColor &colour) { m_background = colour, m_transparent = false; }

    // The rows a data-bound element reads; null = its band's rows.
    DataSource *Source() const { return m_source; }
    void SetSource(DataSource *source) { m_source = source; }

    // Engine side: appends the element's drawing to the band being printed and returns the
    // bottom of what it drew (its own bottom unless it stretched).
    virtual double Render(RenderEnv &env) = 0;

protected:
    // Background and frame of the box (top, top + height).
    void RenderBox(RenderEnv &env, double height) const;

private:
    QString m_name;
    double m_left, m_top, m_width, m_height;
    bool m_visible = true;
    Frame m_frame;
    bool m_transparent = true;
    QColor m_background = Qt::white;
    DataSource *m_source = nullptr;
};

// Text in a box: font, alignment, and how it fits: cut to the box width, auto-sized (drawn
// whole), or word-wrapped; with auto-stretch the box (and its band) grows to hold every line.
class TextElement : public Element {
public:
    using Element::Element;

    const Font &GetFont() const { return m_font; }
    Font &GetFont() { return m_font; }
    void SetFont(const Font &font) { m_font = font; }
    Align Alignment() const { return m_align; }
    void SetAlignment(Align align) { m_align = align; }
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool on) { m_wordWrap = on; }
    bool AutoStretch() const { return m_autoStretch; }
    void SetAutoStretch(bool on) { m_autoStretch = on; }
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool on) { m_autoSize = on; }
    // A line wider than the box takes a smaller type, down to `points`, and is cut only below
    // that (0: cut at the font's own size).
    double ShrinkTo() const { return m_shrinkTo; }
    void SetShrinkTo(double points) { m_shrinkTo = points; }

    double Render(RenderEnv &env) override;
    // The text this element prints now.
    virtual QString Content(RenderEnv &env) = 0;

private:
    Font m_font;
    Align m_align = Align::Left;
    bool m_wordWrap = false;
    bool m_autoStretch = false;
    bool m_autoSize = false;
    double m_shrinkTo = 0;
};

// Fixed text (a caption); drawn whole even when wider than its box.
class Label : public TextElement {
public:
    Label(const QString &name, double left, double top, double width, double height,
          const QString &text = {});
    const QString &Text() const { return m_text; }
    void SetText(const QString &text) { m_text = text; }
    QString Content(RenderEnv &) override { return m_text; }

private:
    QString m_text;
};

// Multi-line text that wraps at blanks and stretches its band to hold every line.
class Memo : public TextElement {
public:
    Memo(const QString &name, double left, double top, double width, double height, const QString &text = {});
    const QString &Text() const { return m_text; }
    void SetText(const QString &text) { m_text = text; }
    void SetLines(const QStringList &lines) { m_text = lines.join(u'\n'); }
    QString Content(RenderEnv &) override { return m_text; }

private:
    QString m_text;
};

// The value of a field of the band's rows; a mask given here formats numbers instead of the
// field's own display format. Cut to its box unless auto-sized or word-wrapped.
class DataField : public TextElement {
public:
    DataField(const QString &name, double left, double top, double width, double height,
              const QString &field);
    const QString &Field() const { return m_field; }
    void SetField(const QString &field) { m_field = field; }
    const QString &Mask() const { return m_mask; }
    void SetMask(const QString &mask) { m_mask = mask; }
    QString Content(RenderEnv &env) override;

private:
    QString m_field;
    QString m_mask;
};

// A computed value (see rep::Expr) formatted with a mask. SUM and COUNT add up the rows of
// the master band (the report's detail band unless set); with reset-after-print they start
// again after each print of this element (group and page totals), otherwise they run over the
// whole report.
class Expression : public TextElement {
public:
    Expression(const QString &name, double left, double top, double width, double height,
               const QString &expression);
    ~Expression() override;

    const QString &ExpressionText() const { return m_expression; }
    void SetExpression(const QString &expression);
    const QString &Mask() const { return m_mask; }
    void SetMask(const QString &mask) { m_mask = mask; }
    bool ResetAfterPrint() const { return m_resetAfterPrint; }
    void SetResetAfterPrint(bool on) { m_resetAfterPrint = on; }
    Band *Master() const { return m_master; }
    void SetMaster(Band *band) { m_master = band; }

    // The current value over the given rows (aggregates as accumulated so far).
    QVariant Evaluate(const DataSource *rows);
    QString Content(RenderEnv &env) override;

    // Engine side.
    bool HasAggregates();
    void Accumulate(const DataSource *rows);
    void ResetAggregates();
    std::vector<double> SaveAggregates();
    void RestoreAggregates(const std::vector<double> &saved);

private:
    Expr &Compiled();

    QString m_expression;
    QString m_mask;
    bool m_resetAfterPrint = false;
    Band *m_master = nullptr;
    std::unique_ptr<Expr> m_compiled;
};

enum class SystemKind {
    PageNumber,   // prefix + page number of the report run
    PageCount,    // prefix + number of pages of the run
    PageOfPages,  // prefix + "N di M"
    Date,         // prefix + date of the run (dd/MM/yyyy)
    Time,         // prefix + time of the run (hh:mm)
    DetailNumber, // prefix + running number of the detail row being printed
    DetailCount,  // prefix + detail rows printed so far
    ReportTitle,  // prefix + the report's title
};

// Data of the report run rather than of its rows.
class SystemData : public TextElement {
public:
    SystemData(const QString &name, double left, double top, double width, double height, SystemKind kind,
               const QString &prefix = {});
    SystemKind Kind() const { return m_kind; }
    const QString &Prefix() const { return m_prefix; }
    void SetPrefix(const QString &prefix) { m_prefix = prefix; }
    QString Content(RenderEnv &env) override;

private:
    SystemKind m_kind;
    QString m_prefix;
};

// A picture from a file (or given in code), scaled into the box, keeping its proportions
// unless told otherwise. A file that is missing or unreadable prints nothing.
class Image : public Element {
public:
    Image(const QString &name, double left, double top, double width, double height,
          const QString &fileName = {});
    const QString &FileName() const { return m_fileName; }
    void SetFileName(const QString &fileName) { m_fileName = fileName; }
    void SetImage(const QImage &image) { m_image = image; }
    bool KeepAspect() const { return m_keepAspect; }
    void SetKeepAspect(bool on) { m_keepAspect = on; }
    bool Center() const { return m_center; }
    void SetCenter(bool on) { m_center = on; }
    double Render(RenderEnv &env) override;

private:
    QString m_fileName;
    QImage m_image;
    bool m_keepAspect = true;
    bool m_center = true;
};

enum class ShapeKind {
    Rectangle,
    Ellipse,        // oval inside the box; a circle in a square box
    HorizontalLine, // across the box at half its height (at its top when the height is 0)
    VerticalLine,   // down the box at half its width
};

class Shape : public Element {
public:
    Shape(const QString &name, double left, double top, double width, double height, ShapeKind kind);
    ShapeKind Kind() const { return m_kind; }
    void SetKind(ShapeKind kind) { m_kind = kind; }
    void SetPen(double widthMm, const QColor &colour = Qt::black, Qt::PenStyle style = Qt::SolidLine)
    {
        m_penWidth = widthMm, m_penColour = colour, m_penStyle = style;
    }
    void SetBrush(const QColor &colour) { m_brush = colour; } // transparent = no fill
    double Render(RenderEnv &env) override;

private:
    ShapeKind m_kind;
    double m_penWidth = 0.2;
    QColor m_penColour = Qt::black;
    Qt::PenStyle m_penStyle = Qt::SolidLine;
    QColor m_brush = Qt::transparent;
};

// A barcode drawn as vector bars, from fixed data or from a field of the band's rows. Data
// that the symbology refuses prints as plain text in the box, so that the fault shows.
class Barcode : public Element {
public:
    Barcode(const QString &name, double left, double top, double width, double height, Symbology symbology);
    Symbology GetSymbology() const { return m_symbology; }
    void SetSymbology(Symbology symbology) { m_symbology = symbology; }
    const QString &Data() const { return m_data; }
    void SetData(const QString &data) { m_data = data; }
    const QString &Field() const { return m_field; }
    void SetField(const QString &field) { m_field = field; }
    bool HumanReadable() const { return m_humanReadable; }
    void SetHumanReadable(bool on) { m_humanReadable = on; }
    void SetColour(const QColor &colour) { m_colour = colour; }
    double Render(RenderEnv &env) override;

private:
    Symbology m_symbology;
    QString m_data;
    QString m_field;
    bool m_humanReadable = true;
    QColor m_colour = Qt::black;
};

} // namespace rep
