#include "printing/Stampa.h"

#include "platform/ui/Modal.h"
#include "printing/Imposta.h"
#include "printing/RDialog.h"

namespace printing {

namespace {

// The caller's window is minimised while the print manager is up and gets its state back
// afterwards, also when the print fails.
class CallerMinimised {
public:
    explicit CallerMinimised(QWidget *caller) : m_window(caller ? caller->window() : nullptr)
    {
        if (!m_window) return;
        m_state = m_window->windowState();
        m_window->setWindowState(m_state | Qt::WindowMinimized);
    }
    ~CallerMinimised()
    {
        if (m_window) m_window->setWindowState(m_state);
    }
    CallerMinimised(const CallerMinimised &) = delete;
    CallerMinimised &operator=(const CallerMinimised &) = delete;

private:
    QWidget *m_window;
    Qt::WindowStates m_state;
};

} // namespace

std::unique_ptr<TFImposta> MostraImpostazioni(QWidget *owner, const std::function<void(TFImposta &)> &prepara)
{
    ui::BusyCursor busy;
    auto dialog = std::make_unique<TFImposta>(owner);
    if (prepara) prepara(*dialog);
    ui::ShowModal(dialog.get());
    if (!dialog->Confermato) return nullptr;
    return dialog;
}

void StampaReport(QWidget *caller, int codice, const std::function<void(TQRDialog &)> &imposta)
{
    ui::BusyCursor busy;
    CallerMinimised minimised(caller);
    const std::unique_ptr<TQRDialog> dialog = std::make_unique<TQRDialog>(caller);
    dialog->CodiceReport = codice;
    if (imposta) imposta(*dialog);
    ui::ShowModal(dialog.get());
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
