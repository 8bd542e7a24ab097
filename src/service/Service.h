#pragma once

#include <initializer_list>

class QWidget;
namespace db {
class Dataset;
}

// The service: service cards and centres, staff, attendance and job sites.
namespace service {

// Sets this folder's hooks and registers its forms; called once, from main.cpp.
void RegisterServiceForms();
// Registers this folder's reports with the report registry; called once, from main.cpp.
void RegisterServiceReports();

// Opens the registered card `serieprima` in a card form owned by `owner`, modeless.
void ApriScheda(int serieprima, QWidget *owner);

// Opens the shared lists a form chooses from, or reads them again when they are open: rates, jobs
// and workers confirmed in their editors since the lists were opened must be choosable at once.
void RileggiListe(std::initializer_list<db::Dataset *> liste);

} // namespace service
