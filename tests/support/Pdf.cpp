#include "Pdf.h"

#include "platform/report/Export.h"
#include "platform/report/Prepared.h"
#include "platform/report/Printing.h"
#include "printing/RDialog.h"

#include <QComboBox>
#include <QProcess>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace test {

QString TestoPdf(const QString &pdf)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    pdftotext.waitForFinished(30000);
    QStringList righe;
    for (const QString &riga : QString::fromUtf8(pdftotext.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (!riga.simplified().isEmpty()) righe.append(riga.simplified());
    return righe.join(QLatin1Char('\n')).replace(QChar(0xFB01), QStringLiteral("fi"));
}

QString TestoStampato(const rep::PreparedReport &pagine)
{
    QTemporaryDir cartella;
    const QString pdf = cartella.filePath(QStringLiteral("stampa.pdf"));
    rep::ExportPdf(pagine, pdf);
    return TestoPdf(pdf);
}

void StampaSuPdf(TQRDialog &dialog)
{
    const int pdf = dialog.ComboBox1->findText(rep::PdfTargetName());
    ASSERT_GE(pdf, 0);
    dialog.ComboBox1->setFocus();
    while (dialog.ComboBox1->currentIndex() < pdf)
        QTest::keyClick(dialog.ComboBox1, Qt::Key_Down);
    while (dialog.ComboBox1->currentIndex() > pdf)
        QTest::keyClick(dialog.ComboBox1, Qt::Key_Up);
    QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
}

} // namespace test
