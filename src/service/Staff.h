#pragma once

// The staff module of the service folder: workers, pay rates, jobs, attendance and its
// summaries and grids.
namespace service {

// Registers the staff commands of the main window and sets the staff hooks.
void RegisterStaffForms();
// Registers the staff reports (35 to 41, 61).
void RegisterStaffReports();

} // namespace service
