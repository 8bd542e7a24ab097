/*
 * One function calls the registration functions of the other folders one after another, from the
 * report printing to the shell's own forms. It keeps no state and returns nothing, so a
 * registration that throws also stops the ones after it. main calls it after the application
 * object and the key handling are in place and before StartProgram.
 */
#include "shell/Subsystems.h"

#include "bookkeeping/PartitariRegistra.h"
#include "bookkeeping/Registration.h"
#include "bookkeeping/RegistriIva.h"
#include "bookkeeping/RepGio.h"
#include "bookkeeping/RepSca.h"
#include "bookkeeping/RepScad.h"
#include "bookkeeping/RepVet.h"
#include "bookkeeping/RibaRegistrazione.h"
#include "bookkeeping/SospesiRegistrazione.h"
#include "documents/DocumentForms.h"
#include "exchange/Exchange.h"
#include "masterdata/Anagrafiche.h"
#include "masterdata/Articoli.h"
#include "masterdata/CodeTables.h"
#include "masterdata/Distinta.h"
#include "masterdata/EsploraComandi.h"
#include "masterdata/LogMag.h"
#include "masterdata/Prezzi.h"
#include "masterdata/RepArt.h"
#include "masterdata/RepCodici.h"
#include "masterdata/RepPromozioni.h"
#include "masterdata/RepSoggetti.h"
#include "orders/Orders.h"
#include "outside/Outside.h"
#include "pos/Programmi.h"
#include "printing/ReportCodes.h"
#include "service/Service.h"
#include "shell/Forms.h"
#include "shell/MaintenanceForms.h"
#include "shell/QRConcatena.h"
#include "warehouse/Warehouse.h"

namespace shell {

// A registration function added to a folder takes effect at the start only when it is called from
// here or from a function already called here. The matching header is then needed among the
// includes above.
void RegisterSubsystems()
{
    // Printing comes first and the shell comes last, with each folder's calls kept together in
    // between. Keep a new call inside its folder's group, so that the order stated in the header
    // still holds.
    printing::RegisterReports();
    masterdata::RegisterCodeTableForms();
    masterdata::RegisterCodeTableReports();
    masterdata::RegisterArticleForms();
    masterdata::RegisterArticleReports();
    masterdata::RegisterDistintaForms();
    masterdata::RegisterLogMagForms();
    masterdata::RegisterSubjectForms();
    masterdata::RegisterSubjectReports();
    masterdata::RegisterPriceForms();
    masterdata::RegisterPriceReports();
    masterdata::RegisterCatalogueForms();
    masterdata::RegisterCatalogueReports();
    documents::RegisterDocumentForms();
    bookkeeping::RegisterBookkeepingForms();
    bookkeeping::RegisterVatRegisters();
    bookkeeping::RegisterRibaForms();
    bookkeeping::RegisterRibaReports();
    bookkeeping::RegisterScadenzeReports();
    bookkeeping::RegisterVettoriReports();
    bookkeeping::RegisterPartitariForms();
    bookkeeping::RegisterScadenzarioReports();
    bookkeeping::RegisterGiornaleReports();
    bookkeeping::RegisterSospesiForms();
    bookkeeping::RegisterSospesiReports();
    warehouse::RegisterWarehouseForms();
    warehouse::RegisterWarehouseReports();
    orders::RegisterOrdersForms();
    orders::RegisterOrdersReports();
    pos::RegisterPosForms();
    service::RegisterServiceForms();
    service::RegisterServiceReports();
    exchange::RegisterExchangeForms();
    exchange::RegisterExchangeReports();
    outside::RegisterOutsideForms();
    outside::RegisterOutsideReports();
    // These calls run before main creates its shell::Program, so a registration must not count on
    // anything that StartProgram prepares, such as the main form or the open databases.
    shell::RegisterMaintenanceForms();
    shell::RegisterMaintenanceReports();
    shell::RegisterForms();
}

} // namespace shell
