#pragma once

#include "printing/ReportForm.h"

#include <QString>

#include <memory>

namespace db {
class Query;
}
namespace rep {
class Label;
class TableSource;
class DatasetSource;
} // namespace rep

// 76 "Informazioni Unità Logistica": the pallets of a registered document, each with its SSCC as
// a barcode and a text, and on it the document's lines with their batch rows (batch, quantity,
// expiry, zone, packages). The document is the print manager's SeriePrimaDocumento; printed from
// the pallet look-up, only the pallet shown there.
class TRepDet : public printing::ReportForm {
    Q_OBJECT
public:
    explicit TRepDet(QObject *owner);
    ~TRepDet() override;

    db::Query *Query1 = nullptr; // the lines on their pallets, parameter Punt
    rep::Label *EstremiDocumento = nullptr;
    rep::Label *IntestatarioDocumento = nullptr;

private:
    std::unique_ptr<rep::DatasetSource> m_righe;
    std::unique_ptr<rep::TableSource> m_dettagli;
};

namespace warehouse {

// The batch rows of one line on one pallet, as the report and the look-up list them.
struct RigaPallet {
    QString dettaglio;
    double quantita = 0;
    QString zona, scadenza; // "n/d" for a batch the register does not hold
    QString colli;          // empty for an article without a package content
};
QList<RigaPallet> DettagliPallet(int serieprima, int seriemag, int pallet, int codArt, double confezione);

// Registers 76 with the report registry.
void RegisterDettagliReport();

} // namespace warehouse
