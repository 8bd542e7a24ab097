/*
 * Gives the scenarios a common vocabulary: each scenario function returns an ordered list of
 * steps, built from these helpers and its own. A step returns false while the window or state it
 * needs is absent, and true once it has acted.
 */
#pragma once

#include <QList>
#include <QPair>
#include <QRect>
#include <QString>

#include <functional>

class QWidget;

// What the driver's scenario files share: a step and the helpers that more than one of them uses.
namespace driver::detail {

struct Step {
    // Only the pointer is kept, so the text must outlive the step, as a string literal does.
    const char *name;
    // Can run again after returning false, so progress must live in the callable, like the asked
    // flag in MinimiseAndRestore.
    std::function<bool()> run;
};
// V2K_STEP(Settled) gives Step{"Settled", Settled}.
#define V2K_STEP(function)                                                                                   \
    Step                                                                                                     \
    {                                                                                                        \
#function, function                                                                                  \
    }

QWidget *VisibleWindow(const char *className);
bool Settled();
bool ShowsMainWindow();
void SaveScreen(const char *name);

extern int printed; // the menu paths already printed
bool ChooseMenuPath();
bool ConfirmParameters();
bool PrintOnPdf();
bool NameThePdf();
bool PdfWritten();
bool PrintOnShownManager();
bool PdfDone();

QString WindowManagerState(const QWidget *window);
QList<QPair<QString, QString>> Stacking();
// The id is the window's winId() in decimal; NoteFrame retries on an empty rectangle.
QRect FrameOnScreen(const QString &id);

Step OpenPath(const char *name, const QString &path);
Step Active(const char *name, const char *windowClass);
Step Press(const char *name, const char *windowClass, const QString &caption);
Step Closed(const char *name, const char *windowClass);
Step Answer(const char *name, const QString &words, const QString &caption);

// The scenarios of PrintScenarios.cpp.
QList<Step> Week();
QList<Step> PaintedWindows();
QList<Step> PrintedComparison();
QList<Step> PrintedArticles();
QList<Step> PrintedForms();
QList<Step> PrintedInvoices();
QList<Step> RestoredWindows();
QList<Step> PrintedCards();

} // namespace driver::detail
