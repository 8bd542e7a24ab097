#pragma once

#include "printing/ReportForm.h"

#include <QPointer>

class TRVettori;

// "Incassi Vettore", report code 53: the list of the open "Evidenze Incassi Vettore" window as it
// shows it (carrier, payment terms, period and currency of its controls), with the window's total
// in its colour. Prints only while the window is open.
class TRepVet : public printing::ReportForm {
public:
    TRepVet(QObject *owner, TRVettori &finestra);

private:
    void BuildBands(TRVettori &finestra);
};

extern QPointer<TRepVet> RepVet;

namespace bookkeeping {
// Registers report 53 with the print manager.
void RegisterVettoriReports();
} // namespace bookkeeping
