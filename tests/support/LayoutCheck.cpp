#include "support/LayoutCheck.h"

#include "platform/db/Dataset.h"
#include "platform/report/Band.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Elements.h"
#include "platform/report/Prepared.h"
#include "platform/report/Report.h"
#include "platform/report/TextMeasure.h"

#include <QRectF>

#include <algorithm>
#include <vector>

namespace test {
namespace {

constexpr double kMinGap = 0.3;     // mm that keep two texts of a row apart
constexpr double kRowOverlap = 0.5; // mm two rows of text may share (leading, not ink)
constexpr double kSlack = 0.05;     // mm of rounding in positions

// Something printed that takes room: a text as drawn, or the outline of a box.
struct Piece {
    QString name;
    QRectF extent;
    QRectF design; // the element's own box (alternatives share it)
    bool box = false;
    double space = 0; // a blank at the text's font: what keeps two words apart
};

// Where the ink of a line lies: the line placed by its whole width, the blanks at its ends
// left out.
QRectF Drawn(const QRectF &box, const QString &line, const rep::Font &font, rep::Align align,
             rep::TextMeasure &measure)
{
    const double width = measure.Width(font, line);
    double left = box.left();
    if (align == rep::Align::Right) left = box.right() - width;
    if (align == rep::Align::Center) left = box.left() + (box.width() - width) / 2;
    qsizetype blanks = 0;
    while (blanks < line.size() && line.at(blanks).isSpace())
        ++blanks;
    left += measure.Width(font, line.left(blanks));
    return QRectF(left, box.top(), measure.Width(font, line.trimmed()), box.height());
}

double Overlap(double from1, double to1, double from2, double to2)
{
    return std::min(to1, to2) - std::max(from1, from2);
}

bool Contains(const QRectF &outer, const QRectF &inner)
{
    return inner.left() >= outer.left() - kSlack && inner.right() <= outer.right() + kSlack &&
           inner.top() >= outer.top() - kSlack && inner.bottom() <= outer.bottom() + kSlack;
}

QString Quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// `sharedBoxes`: texts of one box are alternatives (a design, not a printed page).
void CheckPieces(const std::vector<Piece> &pieces, double printableLeft, double printableRight,
                 const QString &where, bool sharedBoxes, QStringList &faults)
{
    for (const Piece &piece : pieces)
        if (piece.extent.left() < printableLeft - kSlack || piece.extent.right() > printableRight + kSlack)
            faults << QStringLiteral("%1: %2 lies at %3-%4 mm, outside the printable %5-%6 mm")
                          .arg(where, piece.name)
                          .arg(piece.extent.left(), 0, 'f', 1)
                          .arg(piece.extent.right(), 0, 'f', 1)
                          .arg(printableLeft, 0, 'f', 1)
                          .arg(printableRight, 0, 'f', 1);
    for (size_t i = 0; i < pieces.size(); ++i) {
        for (size_t j = i + 1; j < pieces.size(); ++j) {
            const Piece &a = pieces[i];
            const Piece &b = pieces[j];
            const QRectF &r = a.extent;
            const QRectF &s = b.extent;
            const double across = Overlap(r.left(), r.right(), s.left(), s.right());
            const double down = Overlap(r.top(), r.bottom(), s.top(), s.bottom());
            if (!a.box && !b.box) {
                if (sharedBoxes && a.design == b.design) continue;
                if (down > kRowOverlap && across > -std::max({kMinGap, a.space, b.space}))
                    faults << QStringLiteral("%1: %2 touches %3").arg(where, a.name, b.name);
            } else if (a.box && b.box) {
                if (across > kSlack && down > kSlack && !Contains(r, s) && !Contains(s, r))
                    faults << QStringLiteral("%1: box %2 overlaps box %3").arg(where, a.name, b.name);
            } else {
                const Piece &text = a.box ? b : a;
                const Piece &box = a.box ? a : b;
                if (across > kSlack && down > kSlack && !Contains(box.extent, text.extent))
                    faults << QStringLiteral("%1: %2 crosses the edge of box %3")
                                  .arg(where, text.name, box.name);
                else if (across > kSlack && down > kSlack &&
                         (text.extent.left() - box.extent.left() < kMinGap - kSlack ||
                          text.extent.top() - box.extent.top() < kMinGap - kSlack))
                    faults << QStringLiteral("%1: %2 stands on the edge of box %3")
                                  .arg(where, text.name, box.name);
            }
        }
    }
}

// A label prints its caption whole; other texts print what fits their box.
Piece TextPiece(const rep::TextElement &element, rep::TextMeasure &measure)
{
    const QRectF box(element.Left(), element.Top(), element.Width(), element.Height());
    Piece piece{element.Name(), box, box};
    const auto *label = dynamic_cast<const rep::Label *>(&element);
    if (label == nullptr || element.WordWrap() || !element.AutoSize()) return piece;
    const rep::Font &font = element.GetFont();
    QRectF ink;
    for (const QString &line : label->Text().split(QLatin1Char('\n')))
        ink |= Drawn(box, line, font, element.Alignment(), measure);
    piece.extent = ink;
    piece.extent.setHeight(std::max(box.height(), measure.LineHeight(font)));
    piece.space = measure.Width(font, QStringLiteral(" "));
    piece.name += QLatin1Char(' ') + Quoted(label->Text());
    return piece;
}

bool Blank(const rep::Element &element)
{
    if (const auto *label = dynamic_cast<const rep::Label *>(&element))
        return label->Text().trimmed().isEmpty();
    if (const auto *memo = dynamic_cast<const rep::Memo *>(&element)) return memo->Text().trimmed().isEmpty();
    return false;
}

QString BandName(const rep::Band &band)
{
    static const char *const kinds[] = {"page header", "title",      "column header", "group header",
                                        "detail",      "sub-detail", "group footer",  "summary",
                                        "page footer", "child"};
    return band.Name().isEmpty() ? QString::fromLatin1(kinds[int(band.Kind())]) : band.Name();
}

bool Value(const rep::Element &element)
{
    return dynamic_cast<const rep::DataField *>(&element) != nullptr ||
           dynamic_cast<const rep::Expression *>(&element) != nullptr;
}

// A number: set to the right, or printed through a numeric mask.
bool Amount(const rep::TextElement &value)
{
    if (value.Alignment() == rep::Align::Right) return true;
    QString mask;
    if (const auto *field = dynamic_cast<const rep::DataField *>(&value)) mask = field->Mask();
    if (const auto *expression = dynamic_cast<const rep::Expression *>(&value)) mask = expression->Mask();
    return mask.contains(QLatin1Char('0')) && !mask.contains(QLatin1Char('/'));
}

// Where a value's ink lies: a short amount ("0,00") placed at the value's alignment.
QRectF ValueInk(const rep::TextElement &value, rep::TextMeasure &measure)
{
    const QRectF box(value.Left(), value.Top(), value.Width(), value.Height());
    const double width = std::min(box.width(), measure.Width(value.GetFont(), QStringLiteral("0,00")));
    double left = box.left();
    if (value.Alignment() == rep::Align::Right) left = box.right() - width;
    if (value.Alignment() == rep::Align::Center) left = box.left() + (box.width() - width) / 2;
    return QRectF(left, box.top(), width, box.height());
}

// Whether `element` lies right under `caption`'s box: its top within a few mm of the caption's
// bottom, half its width or more under the caption.
bool Under(const rep::Element &element, const rep::Label &caption)
{
    constexpr double kBelow = 2.5; // mm from a caption's bottom to its value's top
    const double gap = element.Top() - (caption.Top() + caption.Height());
    const double across = Overlap(caption.Left(), caption.Left() + caption.Width(), element.Left(),
                                  element.Left() + element.Width());
    return caption.Top() < element.Top() && gap > -kSlack - 0.5 && gap < kBelow &&
           across >= element.Width() / 2;
}

int ValuesUnder(const rep::Band &band, const rep::Label &caption)
{
    int n = 0;
    for (const auto &element : band.Elements())
        if (element->Visible() && Value(*element) && Under(*element, caption)) ++n;
    return n;
}

// A value placed right under a caption's box belongs to that caption: it prints only with the
// caption printed (else it reads as the next column's), and its ink stands under the caption's.
void CheckCaptions(const rep::Band &band, rep::TextMeasure &measure, const QString &where,
                   QStringList &faults)
{
    for (const auto &element : band.Elements()) {
        const auto *value = dynamic_cast<const rep::TextElement *>(element.get());
        if (value == nullptr || !value->Visible() || !Value(*value)) continue;
        std::vector<const rep::Label *> captions;
        for (const auto &other : band.Elements()) {
            const auto *label = dynamic_cast<const rep::Label *>(other.get());
            if (label == nullptr || !label->GetFont().bold) continue; // captions are bold
            if (Under(*value, *label)) captions.push_back(label);
        }
        if (captions.empty()) continue;
        const rep::Label *shown = nullptr;
        for (const rep::Label *caption : captions)
            if (caption->Visible() && !caption->Text().trimmed().isEmpty()) shown = caption;
        if (shown == nullptr) {
            faults << QStringLiteral("%1: value %2 stands under no caption").arg(where, value->Name());
            continue;
        }
        const QRectF captionBox(shown->Left(), shown->Top(), shown->Width(), shown->Height());
        QRectF ink;
        for (const QString &line : shown->Text().split(QLatin1Char('\n')))
            ink |= Drawn(captionBox, line, shown->GetFont(), shown->Alignment(), measure);
        if (!shown->AutoSize() || shown->WordWrap()) ink = ink.intersected(captionBox);
        // Texts start under their caption; an amount set to the right may stand away from it. A
        // caption over several values titles a row of them.
        if (value->Alignment() != rep::Align::Right || ValuesUnder(band, *shown) > 1) continue;
        const QRectF under = ValueInk(*value, measure);
        if (Overlap(ink.left(), ink.right(), under.left(), under.right()) <= kSlack)
            faults << QStringLiteral("%1: value %2 does not stand under its caption %3")
                          .arg(where, value->Name(), Quoted(shown->Text()));
    }
}

// Where a caption prints: its box, widened to its ink when it prints whole past the box.
QRectF CaptionColumn(const rep::Label &caption, rep::TextMeasure &measure)
{
    const QRectF box(caption.Left(), caption.Top(), caption.Width(), caption.Height());
    QRectF column = box;
    if (caption.WordWrap() || !caption.AutoSize()) return column;
    for (const QString &line : caption.Text().split(QLatin1Char('\n')))
        column |= Drawn(box, line, caption.GetFont(), caption.Alignment(), measure);
    return column;
}

// A column of a list: its caption and the width it heads.
struct Column {
    const rep::Label *caption;
    QRectF extent; // with the untitled columns it heads
    QRectF own;    // the caption's own
};

// The column captions of a list: the bold texts of a band that stand in a row of three or more
// (a page header's title and company lines stand alone). A caption in a framed box heads the
// box; an untitled column right after a caption is one of the values that caption heads.
std::vector<Column> ColumnCaptions(const rep::Band *band, rep::TextMeasure &measure)
{
    std::vector<Column> columns;
    if (band == nullptr || !band->Enabled() || band->Height() <= 0) return columns;
    std::vector<const rep::Label *> bold, untitled;
    std::vector<QRectF> frames;
    for (const auto &element : band->Elements()) {
        if (!element->Visible()) continue;
        const QRectF box(element->Left(), element->Top(), element->Width(), element->Height());
        if (const auto *shape = dynamic_cast<const rep::Shape *>(element.get());
            shape && shape->Kind() == rep::ShapeKind::Rectangle)
            frames.push_back(box);
        const auto *label = dynamic_cast<const rep::Label *>(element.get());
        if (label == nullptr || !label->GetFont().bold) continue;
        (Blank(*label) ? untitled : bold).push_back(label);
    }
    const auto sameRow = [](const rep::Label *a, const rep::Label *b) {
        return Overlap(a->Top(), a->Top() + a->Height(), b->Top(), b->Top() + b->Height()) > kRowOverlap;
    };
    for (const rep::Label *label : bold) {
        if (std::count_if(bold.begin(), bold.end(),
                          [&](const rep::Label *other) { return sameRow(label, other); }) < 3)
            continue;
        QRectF extent = CaptionColumn(*label, measure);
        for (const QRectF &frame : frames)
            if (Contains(frame, QRectF(label->Left(), label->Top(), label->Width(), label->Height())))
                extent = QRectF(frame.left(), extent.top(), frame.width(), extent.height());
        columns.push_back({label, extent, extent});
    }
    constexpr double kNext = 3; // mm between a column and the untitled one next to it
    std::sort(untitled.begin(), untitled.end(),
              [](const rep::Label *a, const rep::Label *b) { return a->Left() < b->Left(); });
    for (const rep::Label *blank : untitled)
        for (Column &column : columns)
            if (const double after = column.caption->Left() + column.caption->Width();
                sameRow(blank, column.caption) && blank->Left() >= after - kSlack &&
                blank->Left() - after < kNext && blank->Left() + blank->Width() > column.extent.right())
                column.extent.setRight(blank->Left() + blank->Width());
    return columns;
}

// A list's rows and totals print their values in the columns its captions head, in another band:
// each value stands under a caption's column, and a value starts (set to the left) or ends (set
// to the right) within the column it stands under most, else it reads as its neighbour's. A value
// its own band titles is left to that band's check.
// `amountsOnly`: the rows' texts are free to run under any column (lines under a row that are
// not the list's own); only their amounts are checked.
void CheckColumns(const rep::Band *captionBand, const std::vector<const rep::Band *> &rows,
                  rep::TextMeasure &measure, QStringList &faults, bool amountsOnly = false)
{
    const std::vector<Column> captions = ColumnCaptions(captionBand, measure);
    if (captions.empty()) return;
    std::vector<QRectF> columns;
    for (const Column &caption : captions)
        columns.push_back(caption.extent);
    for (const rep::Band *band : rows) {
        if (band == nullptr || !band->Enabled() || band->Height() <= 0) continue;
        for (const auto &element : band->Elements()) {
            const auto *value = dynamic_cast<const rep::TextElement *>(element.get());
            if (value == nullptr || !value->Visible() || !Value(*value)) continue;
            const bool amount = Amount(*value);
            if (amountsOnly && !amount) continue;
            const bool titled = std::any_of(
                band->Elements().begin(), band->Elements().end(),
                [value](const std::unique_ptr<rep::Element> &other) {
                    const auto *label = dynamic_cast<const rep::Label *>(other.get());
                    if (label != nullptr) return label->GetFont().bold && Under(*value, *label);
                    // A framed box of the band titles what it holds.
                    const auto *shape = dynamic_cast<const rep::Shape *>(other.get());
                    return shape != nullptr && shape->Kind() == rep::ShapeKind::Rectangle &&
                           Contains(QRectF(shape->Left(), shape->Top(), shape->Width(), shape->Height()),
                                    QRectF(value->Left(), value->Top(), value->Width(), value->Height()));
                });
            if (titled) continue;
            const double left = value->Left();
            const double right = value->Left() + value->Width();
            size_t best = captions.size();
            double most = kSlack;
            for (size_t i = 0; i < captions.size(); ++i) {
                const double across = Overlap(left, right, columns[i].left(), columns[i].right());
                if (across > most) {
                    most = across;
                    best = i;
                }
            }
            const QString where = BandName(*band);
            if (best == captions.size()) {
                faults << QStringLiteral("%1: value %2 stands under no column caption of the %3")
                              .arg(where, value->Name(), BandName(*captionBand));
                continue;
            }
            // An amount ends within the column it stands under; a text may run on under the next
            // ones, but starts within one.
            const bool toRight = value->Alignment() == rep::Align::Right;
            const double edge = toRight ? right : left;
            const auto within = [edge](const QRectF &column) {
                return edge >= column.left() - kSlack && edge <= column.right() + kSlack;
            };
            if (amountsOnly && captions[best].caption->Alignment() != rep::Align::Right)
                faults << QStringLiteral("%1: amount %2 stands under %3, a column of texts")
                              .arg(where, value->Name(), Quoted(captions[best].caption->Text()));
            else if (toRight ? !within(columns[best])
                             : value->Alignment() == rep::Align::Left &&
                                   std::none_of(columns.begin(), columns.end(), within))
                faults << QStringLiteral("%1: value %2 %3 outside its column %4")
                              .arg(where, value->Name(),
                                   toRight ? QStringLiteral("ends") : QStringLiteral("starts"),
                                   Quoted(captions[best].caption->Text()));
            else if (!toRight && captions[best].caption->Alignment() == rep::Align::Right &&
                     within(captions[best].own))
                faults << QStringLiteral("%1: value %2 is set to the left under %3, set to the right")
                              .arg(where, value->Name(), Quoted(captions[best].caption->Text()));
        }
    }
}

// A text the report fills while it prints (blank in its design), or a field or expression.
bool Slot(const rep::Element &element)
{
    return Value(element) || (dynamic_cast<const rep::Label *>(&element) != nullptr && Blank(element));
}

// Two values of one row whose boxes leave no blank between them print as one word when both fill
// their boxes ("753,0815/02/2027"), at least one of them filled only while the report prints, so
// the check of the texts, which skips what is blank, never sees the pair.
void CheckSlots(const rep::Band &band, const QString &where, QStringList &faults)
{
    std::vector<const rep::Element *> values;
    for (const auto &element : band.Elements())
        if (element->Visible() && Slot(*element)) values.push_back(element.get());
    for (size_t i = 0; i < values.size(); ++i) {
        for (size_t j = i + 1; j < values.size(); ++j) {
            const rep::Element &a = *values[i];
            const rep::Element &b = *values[j];
            if (!Blank(a) && !Blank(b)) continue; // both printed in the design: the text check's
            const QRectF r(a.Left(), a.Top(), a.Width(), a.Height());
            const QRectF s(b.Left(), b.Top(), b.Width(), b.Height());
            if (r == s) continue; // alternatives
            if (Overlap(r.top(), r.bottom(), s.top(), s.bottom()) > kRowOverlap &&
                Overlap(r.left(), r.right(), s.left(), s.right()) > -kMinGap)
                faults << QStringLiteral("%1: values %2 and %3 print without a gap between them")
                              .arg(where, a.Name(), b.Name());
        }
    }
}

// A number set to the right over a floating-point field of the data layer that has no mask, its own
// or its field's: a whole 1500 would print as "1500" and 12345.5 as "12345,5".
void CheckAmounts(const rep::Band &band, const rep::DataSource *rows, const QString &where,
                  QStringList &faults)
{
    for (const auto &element : band.Elements()) {
        const auto *value = dynamic_cast<const rep::DataField *>(element.get());
        if (value == nullptr || !value->Visible() || !value->Mask().isEmpty() ||
            value->Alignment() != rep::Align::Right)
            continue;
        const auto *source =
            dynamic_cast<const rep::DatasetSource *>(value->Source() ? value->Source() : rows);
        if (source == nullptr) continue;
        const db::Field *field = source->Dataset().FindField(value->Field());
        if (field == nullptr || !field->DisplayFormat().isEmpty()) continue;
        if (field->DataType() == db::FieldType::Float || field->DataType() == db::FieldType::Currency)
            faults << QStringLiteral("%1: number %2 prints without a mask").arg(where, value->Name());
    }
}

} // namespace

QStringList LayoutFaults(const rep::Report &report)
{
    rep::TextMeasure measure;
    QStringList faults;
    const double width = report.Page().BodyWidth();
    for (const rep::Band *band : report.AllBands()) {
        if (!band->Enabled() || band->Height() <= 0) continue;
        std::vector<Piece> pieces;
        for (const auto &element : band->Elements()) {
            if (!element->Visible() || Blank(*element)) continue;
            const QRectF box(element->Left(), element->Top(), element->Width(), element->Height());
            if (const auto *text = dynamic_cast<const rep::TextElement *>(element.get()))
                pieces.push_back(TextPiece(*text, measure));
            else if (const auto *shape = dynamic_cast<const rep::Shape *>(element.get());
                     shape && shape->Kind() == rep::ShapeKind::Rectangle)
                pieces.push_back({element->Name(), box, box, true});
            else if (box.left() < -kSlack || box.right() > width + kSlack)
                pieces.push_back({element->Name(), box, box, true}); // only its place is checked
        }
        CheckPieces(pieces, 0, width, BandName(*band), true, faults);
        CheckCaptions(*band, measure, BandName(*band), faults);
        CheckSlots(*band, BandName(*band), faults);
    }
    const rep::Band *heads = report.GetBand(rep::BandKind::ColumnHeader);
    if (ColumnCaptions(heads, measure).empty()) heads = report.GetBand(rep::BandKind::PageHeader);
    std::vector<const rep::Band *> rows = {report.Detail(), report.GetBand(rep::BandKind::Summary)};
    for (const auto &group : report.Groups())
        rows.push_back(group->Footer());
    CheckColumns(heads, rows, measure, faults);
    // The amounts of lines under a row that has no captions of its own (a price beside an EAN
    // code) stand in the list's columns.
    for (const auto &sub : report.SubDetails()) {
        const bool ownWords = std::any_of(
            sub->Elements().begin(), sub->Elements().end(), [](const std::unique_ptr<rep::Element> &e) {
                return dynamic_cast<const rep::Label *>(e.get()) != nullptr && e->Visible() && !Blank(*e);
            });
        if (sub->Header() != nullptr)
            CheckColumns(sub->Header(), {sub.get(), sub->Footer()}, measure, faults);
        else if (!ownWords)
            CheckColumns(heads, {sub.get(), sub->Footer()}, measure, faults, true);
    }
    return faults;
}

QStringList LayoutFaults(const rep::PreparedReport &prepared)
{
    rep::TextMeasure measure;
    QStringList faults;
    for (const QString &band : prepared.totalsOverHiddenBands)
        faults << QStringLiteral("totals sum the %1 band, which printed none of its rows: they add nothing")
                      .arg(band);
    for (const rep::PreparedPage &page : prepared.pages) {
        std::vector<Piece> pieces;
        for (const rep::DrawOp &op : page.ops) {
            const QRectF box(op.x, op.y, op.w, op.h);
            if (op.kind == rep::OpKind::Rect) {
                pieces.push_back(
                    {QStringLiteral("at %1,%2").arg(op.x, 0, 'f', 1).arg(op.y, 0, 'f', 1), box, box, true});
            } else if (op.kind == rep::OpKind::Text) {
                if (op.flags & rep::Cut)
                    faults << QStringLiteral("page %1: %2 is cut to its box")
                                  .arg(page.number)
                                  .arg(Quoted(op.text));
                const rep::DrawStyle &style = prepared.styles.at(size_t(op.style));
                rep::Font font;
                font.family = style.family;
                font.size = style.size;
                font.bold = style.fontFlags & rep::DrawStyle::Bold;
                font.italic = style.fontFlags & rep::DrawStyle::Italic;
                const QRectF drawn = Drawn(box, op.text, font, rep::Align(op.align), measure);
                pieces.push_back(
                    {Quoted(op.text), drawn, box, false, measure.Width(font, QStringLiteral(" "))});
            }
        }
        CheckPieces(pieces, page.marginLeft, page.width - page.marginRight,
                    QStringLiteral("page %1").arg(page.number), false, faults);
    }
    return faults;
}

QStringList UnmaskedNumbers(const rep::Report &report)
{
    QStringList faults;
    const rep::DataSource *rows = report.Detail() ? report.Detail()->Source() : nullptr;
    for (const rep::Band *band : report.AllBands()) {
        if (!band->Enabled() || band->Height() <= 0) continue;
        CheckAmounts(*band, band->Source() ? band->Source() : rows, BandName(*band), faults);
    }
    return faults;
}

} // namespace test
