#pragma once

#include "printing/ReportForm.h"

#include <QPointer>

class TQRDialog;
namespace db {
class Dataset;
}
namespace rep {
class DatasetSource;
struct PrintContext;
} // namespace rep

// "Modello CMR", report code 78: the international consignment note of the IRU model over the
// document in the print buffer, its boxes captioned in Italian, French and German. The print
// manager prints it once per row of its copy table (cmr); each copy says whom it is for, the
// fifth is the internal administrative copy.
class TRepCmr2 : public printing::ReportForm {
public:
    TRepCmr2(QObject *owner, const app::ReportContext &context);

    // The copy rows (Page, Italiano, Francese, Tedesco); the current row is the copy printing.
    db::Dataset *Copie = nullptr;

private:
    void BuildBands();
    void QuickRep1BeforePrint();

    TQRDialog &m_dialogo;
    rep::DatasetSource *m_righe = nullptr;
    rep::DatasetSource *m_testata = nullptr;
};

extern QPointer<TRepCmr2> RepCmr2;

namespace printing {
// The opener of code 78: the note with the document line, printed once per copy row.
app::ReportJob ReportCmr(const app::ReportContext &context);
} // namespace printing
