#pragma once

#include <QHash>
#include <QImage>
#include <QRgb>
#include <QString>
#include <QStringList>

#include <vector>

namespace rep {

// What a prepared page draws. Coordinates are millimetres from the page's top-left corner.
enum class OpKind : quint8 {
    Text,        // one line of text in the box (x, y, w, h), aligned by `align`
    Line,        // from (x, y) to (x + w, y + h)
    Rect,        // outline and/or fill by the style
    Ellipse,     // inside the box
    Image,       // `style` is the index of the image; drawn scaled into the box
    BarcodeData, // draws nothing: `text` is the data a barcode encodes (check digits included)
};

enum OpFlag : quint16 {
    HasPageCount = 1, // the text holds PageCountToken(), replaced once the run's pages are known
    Cut = 2,          // the value was cut to its box (a line shortened, or lines left out)
};

struct DrawOp {
    float x = 0, y = 0, w = 0, h = 0;
    qint32 style = 0; // index into PreparedReport::styles (images: into PreparedReport::images)
    OpKind kind = OpKind::Text;
    quint8 align = 0; // rep::Align of a text
    quint16 flags = 0;
    QString text;
};

// Font, pen and brush of an operation, shared by the operations that use them.
struct DrawStyle {
    QString family;
    float size = 0;             // points
    quint8 fontFlags = 0;       // Bold | Italic | Underline | StrikeOut
    QRgb color = qRgb(0, 0, 0); // text or pen colour
    float penWidth = 0;         // mm; 0 = no outline
    quint8 penStyle = 1;        // Qt::PenStyle
    QRgb brush = 0;             // fill; fully transparent = none

    enum FontFlag : quint8 { Bold = 1, Italic = 2, Underline = 4, StrikeOut = 8 };
    bool operator==(const DrawStyle &) const = default;
};
size_t qHash(const DrawStyle &style, size_t seed = 0);

struct PreparedPage {
    float width = 210, height = 297;                                        // mm
    float marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0; // of the report that made it
    int number = 1; // page number within its report run
    std::vector<DrawOp> ops;
};

// The output of a report run: pages to preview, print, export or save.
class PreparedReport {
public:
    QString title;
    std::vector<PreparedPage> pages;
    std::vector<DrawStyle> styles;
    std::vector<QImage> images;
    // Bands that totals sum whose every row the report kept from printing in this run: those
    // totals added nothing. Read by the checks of a run, never printed.
    QStringList totalsOverHiddenBands;

    int PageCount() const { return int(pages.size()); }
    int InternStyle(const DrawStyle &style);
    int AddImage(const QImage &image);

private:
    QHash<DrawStyle, int> m_styleIndex;
};

// Appends the pages of another run, with their styles and images, so that several runs go out
// as one job (one file) while each keeps its own page numbers.
void AppendPages(PreparedReport &into, const PreparedReport &from);

// Stands in a text for the number of pages of the run, until the run ends.
QString PageCountToken();

// The text operations of a page in reading order: rows of texts whose tops lie within 1 mm of
// the row's first top, each row from left to right.
std::vector<std::vector<const DrawOp *>> TextRows(const PreparedPage &page);

// The texts of a page in reading order: one line per row of texts (texts whose tops lie
// within 1 mm of each other), texts of a row from left to right separated by a tab.
QString PageText(const PreparedPage &page);

} // namespace rep
