#pragma once

#include "masterdata/RepCodici.h"
#include "printing/ReportForm.h"

#include <QString>

class QWidget;

namespace db {
class Dataset;
class Query;
} // namespace db

// The packaging-unit label of one batch: a 102.9 × 91.3 mm page with the company logo at half
// size, the health mark, the batch's texts and its GS1-128 symbol. Printed by the batch window.
class TRepLot : public printing::ReportForm {
    Q_OBJECT
public:
    // `lotto`: the batch window's table, on the batch to print (with its calculated fields).
    TRepLot(QObject *owner, db::Dataset &lotto);
};

// 143 "Elenco Lotti Magazzino": every batch with its article and supplier, by production date;
// with "Solo periodo" in the print settings only those produced in the period.
class TRepCLot : public masterdata::TRepElenco {
    Q_OBJECT
public:
    TRepCLot(QObject *owner, db::Query &lotti);
};

namespace warehouse {

// The label of the batch `lotto` (the current row of the batch window's table): previewed, or
// printed; with PUNTATORI.EsportaWMF = "S" "printing" writes the picture PathWMF + "report.png"
// (300 dpi) instead. Failures show their message.
void StampaEtichettaLotto(QWidget *owner, db::Dataset &lotto, bool anteprima);

// The file the label picture is written to.
QString FileEtichetta();

// Registers 143 with the report registry.
void RegisterLottiReports();

} // namespace warehouse
