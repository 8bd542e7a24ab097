#pragma once

#include "app/ReportRegistry.h"
#include "platform/report/DataSource.h"
#include "platform/report/Report.h"

#include <QObject>

#include <memory>
#include <vector>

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

    // Keeps rows that the report reads (a binding made by an opener) for the form's life.
    rep::DataSource *Adopt(std::unique_ptr<rep::DataSource> rows)
    {
        m_adopted.push_back(std::move(rows));
        return m_adopted.back().get();
    }

private:
    std::vector<std::unique_ptr<rep::DataSource>> m_adopted;
};

} // namespace printing
