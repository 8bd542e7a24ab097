#pragma once

#include "printing/ReportForm.h"

#include <QPointer>

class TQRDialog;
namespace rep {
class DatasetSource;
}
namespace printing {
class BufferDocumento;
}

// "Fattura Prestazione", report code 62: a service invoice on A4 portrait, one free-text
// service with its taxable amount, the totals, the VAT summary and the due dates, printed from
// the header of the print manager's document buffer.
class TRepPrest : public printing::ReportForm {
public:
    TRepPrest(QObject *owner, const app::ReportContext &context);

private:
    void BuildBands();
    void FormCreate();

    TQRDialog &m_dialogo;
    printing::BufferDocumento &m_buffer;
    rep::DatasetSource *m_testata = nullptr;
};

extern QPointer<TRepPrest> RepPrest;

namespace printing {
// The opener of code 62: the layout with the document line.
app::ReportJob ReportPrestazione(const app::ReportContext &context);
} // namespace printing
