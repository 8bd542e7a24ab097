#pragma once

#include "printing/ReportForm.h"

#include <memory>

namespace rep {
class TableSource;
}

// 152 "Riepilogo Transfer": the documents that the transfer-delivery summary found, each with its
// date, number, customer and number of the manufacturer's lines, and under it, when the form
// asks for details, its lines with the manufacturer's article code and the quantity sold.
class TRepTra : public printing::ReportForm {
    Q_OBJECT
public:
    explicit TRepTra(QObject *owner);
    ~TRepTra() override;

private:
    std::unique_ptr<rep::TableSource> m_documenti;
    std::unique_ptr<rep::TableSource> m_righe;
};

namespace outside {
// Registers 152 with the report registry.
void RegistraRepTra();
} // namespace outside
