#pragma once

#include "printing/ReportForm.h"

#include <memory>

namespace rep {
class TableSource;
}

// "Anomalie Documento" (68): one page with a document's partner, its reference and its notes
// (FATTURE.Memo), for the document the print manager names.
class TRepAno : public printing::ReportForm {
public:
    TRepAno(QObject *owner, int seriePrima);
    ~TRepAno() override;

private:
    std::unique_ptr<rep::TableSource> m_documento;
};

namespace warehouse {
// Registers 68 with the print manager.
void RegisterAnomalieReports();
} // namespace warehouse
