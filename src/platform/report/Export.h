#pragma once

#include <QString>

namespace rep {

class PreparedReport;

// File outputs of prepared pages. Each throws rep::Error with an Italian message when the file
// cannot be written or the report has no pages.
void ExportPdf(const PreparedReport &report, const QString &path);
// Rich text: each row of texts is a paragraph of tabbed texts at the texts' positions.
void ExportRtf(const PreparedReport &report, const QString &path);
// UTF-8 text: the page texts in reading order, a form feed between pages.
void ExportText(const PreparedReport &report, const QString &path);

// The saved-report file: the prepared pages in our own versioned binary format.
void SaveReport(const PreparedReport &report, const QString &path);
PreparedReport LoadReport(const QString &path);

} // namespace rep
