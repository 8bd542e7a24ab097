#include "service/Service.h"

#include "service/Commesse.h"
#include "service/Staff.h"

namespace service {

void RegisterServiceForms()
{
    RegisterStaffForms();
    RegisterCommesseForms();
}

void RegisterServiceReports()
{
    RegisterStaffReports();
}

} // namespace service
