/*
 * Plugs the warehouse windows and reports into the rest of the program through registries and
 * hooks. The forms function fills hooks that take an article, a batch or a document, and stores
 * window factories under command identifiers, so no window is built until a hook or a command
 * runs. The reports function hands over to one registration routine per report family. The two
 * halves meet in the article price-list command, whose availability depends on which report codes
 * are registered.
 */
#include "warehouse/Warehouse.h"

#include "app/ApertureArticolo.h"
#include "app/Commands.h"
#include "app/ReportRegistry.h"
#include "documents/Documenti.h"
#include "documents/Richiamo.h"
#include "masterdata/SListini.h"
#include "platform/ui/Modal.h"
#include "warehouse/Confronta.h"
#include "warehouse/Info.h"
#include "warehouse/Inventario.h"
#include "warehouse/LavoriForm.h"
#include "warehouse/Logistica.h"
#include "warehouse/LottiForm.h"
#include "warehouse/Magazzino.h"
#include "warehouse/Ordifor.h"
#include "warehouse/QRGiacenze.h"
#include "warehouse/QRValore.h"
#include "warehouse/RepAgenti.h"
#include "warehouse/RepAnomalie.h"
#include "warehouse/RepArrivi.h"
#include "warehouse/RepClienti.h"
#include "warehouse/RepColli.h"
#include "warehouse/RepDepositi.h"
#include "warehouse/RepDet.h"
#include "warehouse/RepDistribuzione.h"
#include "warehouse/RepGDet.h"
#include "warehouse/RepListaCarico.h"
#include "warehouse/RepListini.h"
#include "warehouse/RepLotti.h"
#include "warehouse/RepOperatori.h"
#include "warehouse/RepPromozioni.h"
#include "warehouse/RepRMag.h"
#include "warehouse/RepScadenzeAgenti.h"
#include "warehouse/RepSchedaCliente.h"
#include "warehouse/RepStatistiche.h"
#include "warehouse/RepVenditeAgenti.h"
#include "warehouse/Rilevato.h"
#include "warehouse/Selezione.h"
#include "warehouse/VGiacenze.h"
#include "warehouse/Valore.h"
#include "warehouse/VenCli.h"

namespace warehouse {

namespace {

// Blocks until the user closes the window, then frees it, so nothing of it is left for the caller
// to manage.
void ApriInfo(QWidget *owner, int codArt, const QString &titolo)
{
    auto *info = new TFInfo(owner);
    // The article code and the title are set before the window is shown, because ShowModal returns
    // only after it has been closed.
    info->CodArt = codArt;
    info->setWindowTitle(titolo);
    ui::ShowModal(info);
    delete info;
}

} // namespace

void RegisterWarehouseForms()
{
    app::ApertureArticolo::InfoArticolo = ApriInfo;
    // Adapts the document's hook to the same function: the document window itself becomes the
    // owner of the article window.
    documents::Richiami::Info = [](TFDocumenti &documento, int codArt, const QString &titolo) {
        ApriInfo(&documento, codArt, titolo);
    };
    // Each command is built in a local object and then moved into the registry, so the local must
    // not be used after its Register call.
    app::FormCommand ricerca;
    ricerca.create = [](QWidget *owner) -> QWidget * { return new TRMagazzino(owner); };
    app::CommandRegistry::Instance().Register(app::Command::RicercaMovimenti, std::move(ricerca));
    app::FormCommand sottoscorta;
    sottoscorta.create = [](QWidget *owner) -> QWidget * { return new TFSottoscorta(owner); };
    app::CommandRegistry::Instance().Register(app::Command::ImpostazioneSottoscorta, std::move(sottoscorta));
    app::FormCommand azzera;
    azzera.create = [](QWidget *owner) -> QWidget * { return new TFAzzera(owner); };
    app::CommandRegistry::Instance().Register(app::Command::AzzeraGiacenze, std::move(azzera));
    app::FormCommand confronta;
    confronta.create = [](QWidget *owner) -> QWidget * { return new TFConfronta(owner); };
    app::CommandRegistry::Instance().Register(app::Command::ConfrontoVenduto, std::move(confronta));
    app::CommandRegistry::Instance().Register(app::Command::GestioneLotti, app::Opens<TFLotti>());
    app::CommandRegistry::Instance().Register(app::Command::ValoreMagazzino, app::Opens<TFValore>());
    app::CommandRegistry::Instance().Register(app::Command::ControlloGiacenze, app::Opens<TCGiacenze>());
    // Starts from the ready-made opener and adds one step to it. The cast in afterShow is
    // unchecked: it holds only while this command opens a TFInventario, so the two types must be
    // changed together.
    app::FormCommand negativi = app::Opens<TFInventario>();
    negativi.afterShow = [](QWidget &form) { static_cast<TFInventario &>(form).Analizza(); };
    app::CommandRegistry::Instance().Register(app::Command::GiacenzaNegativa, std::move(negativi));
    documents::Richiami::Inventario = [](TFDocumenti &documento, const QString &modalita) {
        ApriInventario(documento, modalita);
    };
    app::CommandRegistry::Instance().Register(app::Command::UnitaLogistiche, app::Opens<TFLogistica>());
    documents::Richiami::Lotto = [](QWidget *owner, int codArt, const QString &lotto) {
        ApriLotto(owner, codArt, lotto);
    };
    RegisterStatisticheCommands();
    RegisterAcquistiFornitoriCommands();
    RegisterSelezioneCommands();
    RegisterRedditivitaVenditeCommands();
    RegisterRilevatoCommands();

    // The price lists of the article selection, once every list it may print has its report.
    app::FormCommand anagrafica;
    anagrafica.create = [](QWidget *owner) -> QWidget * {
        return new TSListini(owner, TSListini::Proprietario::Main);
    };
    // The test is stored as a function and looks the codes up each time it runs, so reports
    // registered after this line still count. One absent code is enough to refuse: with 93
    // unregistered, 48 and 79 pass and the loop returns false at the third code.
    anagrafica.available = [] {
        for (int codice : {48, 79, 93, 98, 151, 156, 157})
            if (!app::IsRegistered(codice)) return false;
        return true;
    };
    app::CommandRegistry::Instance().Register(app::Command::StampaAnagraficaArticoli, std::move(anagrafica));
}

// A report family left out of this list stays unregistered from here, and the article price-list
// command stays unavailable if one of the codes it checks belongs to that family.
void RegisterWarehouseReports()
{
    RegisterMovimentiReports();
    RegisterListiniReports();
    RegisterPromozioniReports();
    RegisterConfrontoReports();
    RegisterColliReports();
    RegisterDepositiReports();
    RegisterClientiReports();
    RegisterOperatoriReports();
    RegisterAgentiReports();
    RegisterScadenzeAgentiReports();
    RegisterSchedaClienteReports();
    RegisterVenditeAgentiReports();
    RegisterArriviReports();
    RegisterAnomalieReports();
    RegisterLottiReports();
    RegisterDettagliReport();
    RegisterGiacenzeReport();
    RegisterStatisticheReports();
    RegisterAcquistiFornitoriReports();
    RegisterRedditivitaVenditeReports();
    RegisterRilevatoReports();
    RegisterDistribuzioneReports();
    RegisterListaCaricoReports();
    RegisterValoreReports();
    RegisterInventarioReports();
}

} // namespace warehouse
