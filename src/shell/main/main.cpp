#include "shell/Main.h"

#include "app/Dati.h"
#include "app/IndexStatistics.h"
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
#include "platform/core/Italian.h"
#include "platform/db/Database.h"
#include "platform/ui/ButtonKeys.h"
#include "platform/ui/Dialogs.h"
#include "pos/Programmi.h"
#include "printing/ReportCodes.h"
#include "service/Service.h"
#include "shell/CopiaSicurezza.h"
#include "shell/Forms.h"
#include "shell/MaintenanceForms.h"
#include "shell/QRConcatena.h"
#include "shell/Startup.h"
#include "shell/Termination.h"
#include "warehouse/Warehouse.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // The backup procedure alone (a scheduler, the profile's line typed in a terminal): no window,
    // so it needs no display, and the system's requests to end it are not held back.
    if (shell::ChiedeCopiaSicurezza(argc, argv)) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Varnetica2000"));
        InstallItalianLocale();
        return shell::CopiaSicurezzaDaRigaComando();
    }
    shell::BlockTerminationSignals(); // before the first thread starts
    QApplication app(argc, argv);
    // No display name: under X11 Qt would append it to every window title.
    QApplication::setApplicationName(QStringLiteral("Varnetica2000"));
    InstallItalianLocale();
    ui::InstallItalianTranslations(app);
    ui::FocusedButtonsTakeReturn();
    // Every subsystem's forms and reports, registered here and nowhere else.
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
    shell::RegisterMaintenanceForms();
    shell::RegisterMaintenanceReports();
    shell::RegisterForms();
    shell::EndOnTerminationSignals();

    shell::Program program;
    const int status = shell::StartProgram(program);
    if (status != shell::ExitOk) return status;
    program.main->show();
    // The first start of the day brings the company's index statistics up to date beside the
    // user's work.
    app::StartDailyIndexStatistics(program.dati->Database2->GetAlias(), program.main.get(),
                                   QDate::currentDate());
    return app.exec();
}
