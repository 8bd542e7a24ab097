/*
 * Checks printed output by going through a real PDF: a prepared report is exported to a temporary
 * folder, and pdftotext turns the file back into lines of text or into words with their boxes. It
 * also steers the print dialog to its PDF target.
 */
#include "Pdf.h"

#include "platform/report/Export.h"
#include "platform/report/Prepared.h"
#include "platform/report/Printing.h"
#include "printing/RDialog.h"

#include <QComboBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace test {

namespace {

// What pdftotext writes for a PDF file, read with the given way of reading.
QString Pdftotext(const QString &modo, const QString &pdf)
{
    // The file name "-" sends the text to standard output. When the tool cannot start, the result
    // is empty and callers see no lines or words.
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {modo, pdf, QStringLiteral("-")});
    pdftotext.waitForFinished(30000);
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

} // namespace

QString TestoPdf(const QString &pdf)
{
    QStringList righe;
    for (const QString &riga : Pdftotext(QStringLiteral("-layout"), pdf).split(QLatin1Char('\n')))
        if (!riga.simplified().isEmpty()) righe.append(riga.simplified());
    return righe.join(QLatin1Char('\n')).replace(QChar(0xFB01), QStringLiteral("fi"));
}

QString TestoStampato(const rep::PreparedReport &pagine)
{
    // The folder is deleted on return, so the PDF has to be read before that.
    QTemporaryDir cartella;
    const QString pdf = cartella.filePath(QStringLiteral("stampa.pdf"));
    rep::ExportPdf(pagine, pdf);
    return TestoPdf(pdf);
}

QList<ParolaPdf> ParoleStampate(const rep::PreparedReport &pagine)
{
    QTemporaryDir cartella;
    const QString pdf = cartella.filePath(QStringLiteral("stampa.pdf"));
    rep::ExportPdf(pagine, pdf);
    // Pages and words share one pattern so that matches come in document order: a word belongs to
    // the last page tag met before it.
    static const QRegularExpression elemento(
        QStringLiteral("<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                       "yMax=\"([0-9.]+)\">([^<]*)</word>"));
    QList<ParolaPdf> parole;
    int pagina = 0;
    const QString html = Pdftotext(QStringLiteral("-bbox"), pdf);
    for (const QRegularExpressionMatch &m : elemento.globalMatch(html)) {
        if (m.captured(5).isNull() && m.captured(0) == QLatin1String("<page ")) {
            ++pagina;
            continue;
        }
        // Corners 10,20 and 40,32 make a box 30 wide and 12 high.
        const QPointF alto(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF basso(m.captured(3).toDouble(), m.captured(4).toDouble());
        parole.append({m.captured(5).replace(QStringLiteral("&amp;"), QStringLiteral("&")),
                       QRectF(alto, basso), pagina});
    }
    return parole;
}

void StampaSuPdf(TQRDialog &dialog)
{
    const int pdf = dialog.ComboBox1->findText(rep::PdfTargetName());
    // findText gives -1 for a missing target; the assertion then leaves only this function, not
    // the calling test.
    ASSERT_GE(pdf, 0);
    dialog.ComboBox1->setFocus();
    // At most one of the two loops runs: from entry 0 to entry 2 it takes two Down keys.
    while (dialog.ComboBox1->currentIndex() < pdf)
        QTest::keyClick(dialog.ComboBox1, Qt::Key_Down);
    while (dialog.ComboBox1->currentIndex() > pdf)
        QTest::keyClick(dialog.ComboBox1, Qt::Key_Up);
    QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
}

} // namespace test
