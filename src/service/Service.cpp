#include "service/Service.h"

namespace service {

void RegisterServiceForms() {}

void RegisterServiceReports() {}

} // namespace service
