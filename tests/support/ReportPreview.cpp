/*
 * Drives a report from the print manager to the preview and back, and collects the page count and
 * the form classes. The handlers for both windows are set up first, then StampaReport makes the
 * windows appear and the handlers fill the result.
 */
#include "support/ReportPreview.h"

#include "platform/report/Preview.h"
#include "platform/report/Report.h"
#include "platform/ui/Modal.h"
#include "printing/RDialog.h"
#include "printing/ReportForm.h"
#include "printing/Stampa.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace test {

namespace {

// The class of the report form among the manager's children whose report this is.
QString FormOf(const TQRDialog &manager, const rep::Report *report)
{
    for (QObject *child : manager.findChildren<QObject *>()) {
        // The form is recognised by the address of its own QuickRep1, and the meta-object names
        // its concrete class.
        const auto *form = dynamic_cast<const printing::ReportForm *>(child);
        if (form != nullptr && &form->QuickRep1 == report)
            return QString::fromLatin1(child->metaObject()->className());
    }
    return QStringLiteral("?");
}

} // namespace

QStringList ReportFormsOf(const TQRDialog &manager)
{
    QStringList forms;
    const app::ReportJob &job = manager.Job();
    if (job.report != nullptr) forms << FormOf(manager, job.report);
    if (job.composite != nullptr)
        for (const rep::Report *part : job.composite->reports)
            forms << FormOf(manager, part);
    return forms;
}

Previewed PreviewThroughManager(QWidget *caller, int code, const std::function<void(TQRDialog &)> &setUp)
{
    Previewed previewed;
    // A reference into the result: the preview handler writes through it, and it stays 0 if that
    // handler never runs.
    int &pages = previewed.pages;
    ui::ModalDriver driver;
    driver.Expect<TQRDialog>([&](TQRDialog &manager) {
        EXPECT_EQ(manager.CodiceReport, code);
        // A failed assertion leaves only this handler, so the form list stays empty and
        // StampaReport goes on.
        ASSERT_TRUE(manager.BitBtn2->isEnabled()) << "report " << code << " cannot be previewed";
        QTest::mouseClick(manager.BitBtn2, Qt::LeftButton); // "Ante&prima"
        previewed.forms = ReportFormsOf(manager);
    });
    driver.Expect<rep::Preview>([&](rep::Preview &preview) {
        pages = preview.PageCount();
        QTest::keyClick(&preview, Qt::Key_End, Qt::ControlModifier);
        // Pages count from 0 here: with 3 pages, Ctrl+End must reach page 2.
        EXPECT_EQ(preview.CurrentPage(), pages - 1) << "report " << code;
        QTest::keyClick(&preview, Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(preview.CurrentPage(), 0) << "report " << code;
    });
    printing::StampaReport(caller, code, setUp);
    // A handler still pending means its window never appeared; the message lists the forms that
    // did.
    EXPECT_EQ(driver.Pending(), 0) << "report " << code << ": "
                                   << driver.ShownForms().join(',').toStdString();
    return previewed;
}

} // namespace test
