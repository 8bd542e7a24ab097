#pragma once

class QWidget;

// The service: service cards and centres, staff, attendance and job sites.
namespace service {

// Sets this folder's hooks and registers its forms; called once, from main.cpp.
void RegisterServiceForms();
// Registers this folder's reports with the report registry; called once, from main.cpp.
void RegisterServiceReports();

// Opens the registered card `serieprima` in a card form owned by `owner`, modeless.
void ApriScheda(int serieprima, QWidget *owner);

} // namespace service
