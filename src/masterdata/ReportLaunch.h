#pragma once

class QWidget;

namespace masterdata {

// Prints the list of a code table as its editor's print button does: the hourglass, the editor
// minimised while the report of the code runs, and the editor and the cursor restored whatever
// happens. A failure is shown.
void StampaElenco(QWidget *editor, int codiceReport);

} // namespace masterdata
