#pragma once
// A report reached as a user reaches it: the print manager shown for its code, "Ante&prima"
// clicked, the pages browsed in the preview with the keyboard.

#include <QStringList>

#include <functional>

class QWidget;
class TQRDialog;

namespace test {

struct Previewed {
    int pages = 0;     // 0: the preview did not open
    QStringList forms; // the class of the report form previewed, or of each part of a composite
};

// The class of each report form the print manager outputs (one, or the parts of a composite),
// once it has opened the report of its code; "?" for a report that belongs to no form.
QStringList ReportFormsOf(const TQRDialog &manager);

// Opens the print manager for the code, owned by the caller window as the program opens it, lets
// setUp fill what the caller gives the manager, clicks "Ante&prima" and in the preview goes to the
// last page (Ctrl+End) and back to the first (Ctrl+Home). Failed expectations are reported in the
// calling test.
Previewed PreviewThroughManager(QWidget *caller, int code,
                                const std::function<void(TQRDialog &)> &setUp = {});

} // namespace test
