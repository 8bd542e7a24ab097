#pragma once

#include <functional>
#include <memory>

class QWidget;
class TFImposta;
class TQRDialog;

// How report callers use the print manager and the report-parameter dialog.
namespace printing {

// Shows the report-parameter dialog owned by `owner` (FImposta points at it), after `prepara`
// has set it up for the report. Returns it when the user confirmed it, so that the report
// forms can read it while the print manager runs; the caller frees it after the manager.
// Returns null when it was not confirmed.
std::unique_ptr<TFImposta> MostraImpostazioni(QWidget *owner,
                                              const std::function<void(TFImposta &)> &prepara);

// The interactive print of a report: with the hourglass, the print manager is created owned by
// the caller (QRDialog points at it), `imposta` sets CodiceReport (already `codice`) and any
// other field, and the report is made. A report that cannot be made shows its reason, and
// nothing else shows. Otherwise the caller's window is minimised and the manager is shown
// modally and freed.
// The caller's window state and the cursor come back whatever happens; failures propagate.
// Returns true when the report was printed or exported; false when it could not be made, when
// the user left the manager without printing (a preview only, "&Annulla", Esc, its close box) or
// when its "&OK" failed (the user was shown why). What a print marks, and a next print of the
// same job, follow only a true.
bool StampaReport(QWidget *caller, int codice, const std::function<void(TQRDialog &)> &imposta = {});

// The document print without showing the manager (a document e-mailed without asking): the
// manager is created, `imposta` sets its fields, then Inizializzazione and BitBtn1Click run on
// it and it is freed. Failures propagate to the caller.
void StampaDiretta(QWidget *owner, int codice, const std::function<void(TQRDialog &)> &imposta = {});

} // namespace printing
