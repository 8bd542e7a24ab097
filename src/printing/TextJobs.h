#pragma once

#include "app/ReportRegistry.h"

#include <QDateTime>

#include <functional>

class TQRDialog;

// The document codes printed without the report engine: the text-mode models 2, 3 and 4 (118,
// 133, 140) on the default printer as raw ESC/P, and the non-fiscal receipt (159) on the
// workstation's serial receipt printer. Each is a direct job of the print manager: one copy, no
// preview; the dialog's printer, copies and bin do not apply.
namespace printing {

app::ReportJob ReportModello2(const app::ReportContext &context); // 118
app::ReportJob ReportModello3(const app::ReportContext &context); // 133
app::ReportJob ReportModello4(const app::ReportContext &context); // 140
app::ReportJob ReportKP3002(const app::ReportContext &context);   // 159

// Sends the stream to the default printer as one raw job with that title; any failure cancels
// the job and is raised (rep::Error) naming the printer and the cause.
void StampaSuStampantePredefinita(const QByteArray &stream, const QString &titolo);

// The clock of the receipt's date-and-time line; tests set a fixed one.
extern std::function<QDateTime()> OrologioScontrino;

} // namespace printing
