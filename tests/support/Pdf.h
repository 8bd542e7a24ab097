#pragma once

#include <QList>
#include <QRectF>
#include <QString>

class TQRDialog;
namespace rep {
struct PreparedReport;
}

namespace test {

// The text pdftotext -layout reads from a PDF file: one line per printed line, blank lines left
// out, runs of blanks folded to one, the font's "fi" ligature read as two letters.
QString TestoPdf(const QString &pdf);
// A prepared report exported to a temporary PDF file and read back as TestoPdf does.
QString TestoStampato(const rep::PreparedReport &pagine);
// Each word a prepared report prints, exported to a temporary PDF file and read back with where it
// stands (points from the page's top left corner) and the page it is on, from 1.
struct ParolaPdf {
    QString testo;
    QRectF box;
    int pagina = 0;
};
QList<ParolaPdf> ParoleStampate(const rep::PreparedReport &pagine);
// The print manager set to a PDF file with the keyboard and confirmed with the mouse, as a user
// prints to a file; the file's name comes from the dialog script (ui::DialogScript::Type).
void StampaSuPdf(TQRDialog &dialog);

} // namespace test
