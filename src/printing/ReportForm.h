#pragma once

#include "app/ReportRegistry.h"
#include "platform/report/Report.h"

#include <QObject>

namespace printing {

// Base of the report forms (TRepPag, ...): never shown; the opener of its code creates it owned
// by the print manager. QuickRep1's description lines are what the manager shows, its title
// names the group upload file.
class ReportForm : public QObject {
public:
    explicit ReportForm(QObject *owner) : QObject(owner) {}

    rep::Report QuickRep1;

    // QuickRep1 output as a single report.
    app::ReportJob Job()
    {
        app::ReportJob job;
        job.report = &QuickRep1;
        return job;
    }
};

} // namespace printing
