#pragma once

#include <QDate>
#include <QStringList>

#include <functional>

class QObject;

namespace db {
class Dataset;
class Table;
} // namespace db
namespace rep {
class CompositeReport;
class Report;
} // namespace rep

// Report codes and the openers that make their report forms, for the print manager or for a
// caller that prepares and prints a report without it (documents, tills, batch jobs).
namespace app {

// What an opener may read: the print manager builds it from its fields, a caller without the
// manager fills what its report needs.
struct ReportContext {
    // Owns the report forms the opener creates (the print manager, or the calling form), so
    // that they live as long as it.
    QObject *owner = nullptr;
    int codiceReport = 0; // the code asked for (forms shared by two codes read it)
    QString headerText;   // page header line (the manager's TestoTestata)
    QString footerText;   // page footer line (the manager's TestoCoda)
    QDate from;           // the period, when the report has one
    QDate to;
    QString recipient; // e-mail target, "address#C#" or "address#F#"; empty when none
    int copies = 1;
    QString printer;                // empty: the session's printer
    db::Dataset *dataset = nullptr; // the caller's dataset, when the report prints it
    db::Table *copyRows = nullptr;  // the manager's table of copies ("cmr.db"), when it has one
    int codicePromozione = 0;
    int seriePrimaDocumento = 0;
    int codiceArticoloSegnalazioni = 0;
    // The documents a list covers (a loading list's reference line), as the caller words them.
    QString riferimento;
};

// What the opener of a code made, owned by context.owner, and how "&OK" and "Ante&prima" of the
// print manager output it. Exactly one of report, composite and direct is set.
struct ReportJob {
    // A report form's report: "&OK" prints and exports it, "Ante&prima" previews it. With
    // copies set, "&OK" prints it once per row of copies and the preview runs with them open.
    rep::Report *report = nullptr;
    db::Dataset *copies = nullptr;
    // A composite report: printed or previewed with the copies and the printer only; with
    // previewAsSingle its preview takes the settings of a single report's (page thumbnails as
    // the workstation profile says).
    rep::CompositeReport *composite = nullptr;
    bool previewAsSingle = false;
    // Text-mode and serial printers: "&OK" runs it and there is no preview.
    std::function<void()> direct;
    // The manager's two description lines; the report's own Description when empty.
    QStringList description;
    // What a print leaves behind (a card counted as reported): run once "&OK" has printed or
    // exported the report, never after a preview or a manager left without printing.
    std::function<void()> printed;

    bool IsEmpty() const { return !report && !composite && !direct; }
};

// An opener: creates the report form(s) of its code owned by context.owner, prepares their
// data and says how they are output.
using ReportFactory = std::function<ReportJob(const ReportContext &context)>;

// Registers the opener of a code. Every subsystem registers the codes of its report forms in a
// Register...Reports() of its own, which the program entry (src/shell/main/main.cpp) calls
// once; registering a code twice, or a code that has no report (IsCodeWithoutReport), is a
// programming error (std::logic_error).
void RegisterReport(int code, ReportFactory factory);
// The codes below 163 that print nothing: 0 and the numbers left free between the reports.
// Codes above 162 are free for reports of tests and tools.
bool IsCodeWithoutReport(int code);
const QList<int> &CodesWithoutReport();
bool IsRegistered(int code);
// Removes the opener of a code and gives it back (empty when there was none), so that a test can
// make a code unavailable for a while and register it again afterwards.
ReportFactory TakeReport(int code);
// Runs the opener of the code; a code without an opener (0 included) gives an empty job.
ReportJob OpenReport(int code, const ReportContext &context);

} // namespace app
