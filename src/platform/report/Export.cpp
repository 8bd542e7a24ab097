/*
 * Exports prepared pages as PDF, RTF or plain text. PDF paints page after page straight into the
 * file, while RTF and text are built whole in memory and written at the end. RTF carries only the
 * text, placed by tab stops and paragraph spacing instead of coordinates. Each export refuses a
 * report without pages before it touches the file, and a failed write ends in an Error.
 */
#include "platform/report/Export.h"

#include "platform/report/EndRequest.h"
#include "platform/report/Error.h"
#include "platform/report/Paint.h"
#include "platform/report/PdfHeap.h"
#include "platform/report/Prepared.h"
#include "platform/report/Style.h"

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace rep {

namespace {

// ExportPdf reads the first page before its loop, so it needs at least one.
void CheckNotEmpty(const PreparedReport &report)
{
    if (report.pages.empty()) throw Error(QStringLiteral("Il report non contiene pagine da esportare."));
}

void WriteFile(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failure
    // leaves an existing file as it was. A short write counts as a failure.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Error(QStringLiteral("Impossibile scrivere il file %1: %2").arg(path, file.errorString()));
}

} // namespace

void ExportPdf(const PreparedReport &report, const QString &path)
{
    CheckNotEmpty(report);
    QPdfWriter writer(path);
    writer.setResolution(1200);
    writer.setTitle(report.title);
    writer.setCreator(QStringLiteral("Varnetica2000"));
    // A layout applies to pages begun after it is set: the first one goes before the painter
    // starts, later ones before newPage.
    writer.setPageLayout(PageLayoutOf(report.pages.front()));
    const PdfPageBuffers buffers;
    // Declared after the writer so that it is destroyed first if an exception leaves the loop; a
    // painter must not outlive its device.
    QPainter painter;
    if (!painter.begin(&writer)) throw Error(QStringLiteral("Impossibile scrivere il file %1").arg(path));
    for (size_t i = 0; i < report.pages.size(); ++i) {
        CheckEndRequest();
        if (i > 0) {
            writer.setPageLayout(PageLayoutOf(report.pages[i]));
            writer.newPage();
        }
        PaintPage(painter, report, report.pages[i]);
    }
    if (!painter.end()) throw Error(QStringLiteral("Impossibile scrivere il file %1").arg(path));
}

// ---- RTF -------------------------------------------------------------------------------------

namespace {

// An inch is 25.4 mm or 1440 twips, so 210 mm gives 11906.
int Twips(double mm)
{
    return int(std::lround(mm * 1440 / 25.4));
}

// Escapes RTF's own characters, turns tabs into spaces because tabs place the columns, and drops
// other control characters below 32.
QByteArray RtfText(const QString &text)
{
    QByteArray out;
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\t') {
            out += ' ';
        } else if (u >= 32 && u < 128) {
            out += char(u);
        } else if (u >= 128) {
            // RTF takes the code as a signed 16-bit number: U+20AC is written as 8364, U+F0B7 as
            // -3913. The question mark is the one substitute character that the uc1 in the header
            // announces.
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
    return out;
}

} // namespace

void ExportRtf(const PreparedReport &report, const QString &path)
{
    CheckNotEmpty(report);
    QStringList families;
    QList<QRgb> colours;
    for (const DrawStyle &style : report.styles) {
        // Only styles with a font family belong to text. The position in each list becomes the
        // number by which the runs refer to the font or colour.
        if (!style.family.isEmpty() && !families.contains(style.family)) families.append(style.family);
        if (!style.family.isEmpty() && !colours.contains(style.color)) colours.append(style.color);
    }
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
    for (int i = 0; i < families.size(); ++i)
        rtf += "{\\f" + QByteArray::number(i) + "\\fswiss " + RtfText(families[i]) + ";}";
    rtf += "}\n{\\colortbl;";
    for (QRgb c : colours)
        rtf += "\\red" + QByteArray::number(qRed(c)) + "\\green" + QByteArray::number(qGreen(c)) + "\\blue" +
               QByteArray::number(qBlue(c)) + ';';
    rtf += "}\n";

    const PreparedPage *previous = nullptr;
    for (const PreparedPage &page : report.pages) {
        CheckEndRequest();
        const QByteArray geometry = "\\pgwsxn" + QByteArray::number(Twips(page.width)) + "\\pghsxn" +
                                    QByteArray::number(Twips(page.height)) + "\\marglsxn" +
                                    QByteArray::number(Twips(page.marginLeft)) + "\\margrsxn" +
                                    QByteArray::number(Twips(page.marginRight)) + "\\margtsxn" +
                                    QByteArray::number(Twips(page.marginTop)) + "\\margbsxn" +
                                    QByteArray::number(Twips(page.marginBottom)) +
                                    (page.width > page.height ? "\\lndscpsxn" : "");
        // The first page also sets the document's paper size. A later page with a different size
        // or different left or top margin needs its own section; otherwise a plain page break will
        // do.
        if (!previous) {
            rtf += "\\paperw" + QByteArray::number(Twips(page.width)) + "\\paperh" +
                   QByteArray::number(Twips(page.height)) + "\\sectd" + geometry + '\n';
        } else if (previous->width != page.width || previous->height != page.height ||
                   previous->marginLeft != page.marginLeft || previous->marginTop != page.marginTop) {
            rtf += "\\sect\\sectd\\sbkpage" + geometry + '\n';
        } else {
            rtf += "\\page\n";
        }
        previous = &page;
        // Lower edge of the row above, starting at the top margin; the gap down to the next row
        // becomes space before its paragraph.
        float bottom = page.marginTop;
        for (const auto &row : TextRows(page)) {
            // Stops and runs are gathered apart because a paragraph's tab stops must come before
            // its text.
            QByteArray stops, runs;
            int lastStop = -1;
            float height = 0;
            for (const DrawOp *op : row) {
                height = std::max(height, op->h);
                const double x = op->x - page.marginLeft;
                int stop = 0;
                QByteArray kind;
                // The stop sits where the alignment anchors the text: for text at 100 mm and 30
                // wide, right gives 130, centre 115 and left 100.
                switch (Align(op->align)) {
                case Align::Right:
                    stop = Twips(x + op->w), kind = "\\tqr";
                    break;
                case Align::Center:
                    stop = Twips(x + op->w / 2), kind = "\\tqc";
                    break;
                default:
                    stop = Twips(x);
                }
                const DrawStyle &style = report.styles[size_t(op->style)];
                // RTF counts font sizes in half-points, so 10.5 becomes 21. Colours are numbered
                // from 1 because the table's empty first entry is the default colour.
                QByteArray run = "{\\f" + QByteArray::number(families.indexOf(style.family)) + "\\fs" +
                                 QByteArray::number(std::lround(style.size * 2)) + "\\cf" +
                                 QByteArray::number(colours.indexOf(style.color) + 1);
                if (style.fontFlags & DrawStyle::Bold) run += "\\b";
                if (style.fontFlags & DrawStyle::Italic) run += "\\i";
                if (style.fontFlags & DrawStyle::Underline) run += "\\ul";
                run += ' ' + RtfText(op->text) + '}';
                if (lastStop < 0 && stop <= 0) {
                    runs += run; // at the left margin: no tab needed
                    lastStop = 0;
                } else if (stop > lastStop) {
                    stops += kind + "\\tx" + QByteArray::number(stop);
                    runs += "\\tab" + run;
                    lastStop = stop;
                } else {
                    runs += ' ' + run; // overlaps the text before it: follow it
                }
            }
            const float top = row.front()->y;
            // A gap of 3 mm gives 170 twips; rows that overlap get 0, since the space cannot be
            // negative.
            const int before = std::max(0, Twips(top - bottom));
            // A negative line height means exactly that height in RTF, so a larger font cannot
            // push the following rows down.
            rtf += "\\pard\\plain" + stops + "\\sb" + QByteArray::number(before) + "\\sa0\\sl-" +
                   QByteArray::number(Twips(height)) + "\\slmult0" + runs + "\\par\n";
            bottom = top + height;
        }
    }
    rtf += "}\n";
    WriteFile(path, rtf);
}

void ExportText(const PreparedReport &report, const QString &path)
{
    CheckNotEmpty(report);
    QString text;
    for (size_t i = 0; i < report.pages.size(); ++i) {
        // The form feed separates pages, so none follows the last.
        if (i > 0) text += u'\f';
        text += PageText(report.pages[i]);
    }
    WriteFile(path, text.toUtf8());
}

} // namespace rep
