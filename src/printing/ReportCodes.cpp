#include "printing/ReportCodes.h"

#include "printing/Openers.h"
#include "printing/RepVert.h"

namespace printing {

void RegisterReports()
{
    printing::RegisterReport(63, ReportVerticale);
    printing::RegisterReport(64, ReportOrizzontale);
}

} // namespace printing
