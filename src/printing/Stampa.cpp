#include "printing/Stampa.h"

#include "platform/ui/Minimised.h"
#include "platform/ui/Modal.h"
#include "printing/Imposta.h"
#include "printing/RDialog.h"

namespace printing {

std::unique_ptr<TFImposta> MostraImpostazioni(QWidget *owner, const std::function<void(TFImposta &)> &prepara)
{
    ui::BusyCursor busy;
    auto dialog = std::make_unique<TFImposta>(owner);
    if (prepara) prepara(*dialog);
    ui::ShowModal(dialog.get());
    if (!dialog->Confermato) return nullptr;
    return dialog;
}

bool StampaReport(QWidget *caller, int codice, const std::function<void(TQRDialog &)> &imposta)
{
    ui::BusyCursor busy;
    const std::unique_ptr<TQRDialog> dialog = std::make_unique<TQRDialog>(caller);
    dialog->CodiceReport = codice;
    if (imposta) imposta(*dialog);
    // A report that cannot be made is told with the caller still in place and no manager shown.
    if (!dialog->Prepara()) return false;
    // The caller steps aside while the print manager is up.
    ui::Minimised minimised(caller);
    ui::ShowModal(dialog.get());
    return dialog->Stampata();
}

void StampaDiretta(QWidget *owner, int codice, const std::function<void(TQRDialog &)> &imposta)
{
    ui::BusyCursor busy;
    const std::unique_ptr<TQRDialog> dialog = std::make_unique<TQRDialog>(owner);
    dialog->CodiceReport = codice;
    if (imposta) imposta(*dialog);
    dialog->Inizializzazione();
    dialog->BitBtn1Click();
}

} // namespace printing
