#include "app/ReportRegistry.h"

#include "masterdata/RepCodici.h"

namespace printing {

// The openers of the report codes, as the issues that build the report forms add them:
//
//     RegisterReport(1, [](TQRDialog &dialog) {
//         RepPag = new TRepPag(&dialog);
//         return RepPag->Job();
//     });
//
// A code left out here has no report form: the print manager's "&OK" only closes it and
// "Ante&prima" does nothing.
void RegisterReports()
{
    masterdata::RegisterCodeTableReports(); // code tables: 1 to 10, 160
}

} // namespace printing
