#include "service/Service.h"

#include "service/Staff.h"

namespace service {

void RegisterServiceForms()
{
    RegisterStaffForms();
}

void RegisterServiceReports()
{
    RegisterStaffReports();
}

} // namespace service
