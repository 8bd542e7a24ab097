#include "printing/ReportCodes.h"

#include "printing/Openers.h"
#include "printing/RepVert.h"
#include "printing/TextJobs.h"

namespace printing {

void RegisterReports()
{
    printing::RegisterReport(63, ReportVerticale);
    printing::RegisterReport(64, ReportOrizzontale);
    printing::RegisterReport(118, ReportModello2);
    printing::RegisterReport(133, ReportModello3);
    printing::RegisterReport(140, ReportModello4);
    printing::RegisterReport(159, ReportKP3002);
}

} // namespace printing
