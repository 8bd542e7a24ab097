#pragma once

#include "printing/ReportForm.h"

#include <QPointer>

class TQRDialog;
namespace rep {
class DatasetSource;
struct PrintContext;
} // namespace rep
namespace printing {
class BufferDocumento;
}

// "Ricevuta", report code 150: a short document twice on one A4 sheet, the customer's receipt
// on top and a copy for internal use in the page footer, whose ten rows fill as the lines print.
class TRepDop : public printing::ReportForm {
public:
    TRepDop(QObject *owner, const app::ReportContext &context);

    static constexpr int RigheCopia = 10;

private:
    void BuildBands();
    void FormCreate();
    void DetailBand1BeforePrint(rep::PrintContext &context);

    TQRDialog &m_dialogo;
    printing::BufferDocumento &m_buffer;
    rep::DatasetSource *m_righe = nullptr;
    rep::DatasetSource *m_testata = nullptr;
    QString m_maschera; // amounts: the company's decimals
};

extern QPointer<TRepDop> RepDop;

namespace printing {
// The opener of code 150: the layout with the document line.
app::ReportJob ReportDoppia(const app::ReportContext &context);
} // namespace printing
