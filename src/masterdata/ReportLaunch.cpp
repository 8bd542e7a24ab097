#include "masterdata/ReportLaunch.h"

#include "masterdata/RepCodici.h"
#include "platform/db/Error.h"
#include "platform/report/Engine.h"
#include "platform/report/Preview.h"
#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"

#include <QWidget>

namespace masterdata {

namespace {

// Restores the editor's window when the print ends, however it ends.
class MinimisedWhilePrinting {
public:
    explicit MinimisedWhilePrinting(QWidget *window) : m_window(window)
    {
        if (m_window != nullptr) m_window->showMinimized();
    }
    ~MinimisedWhilePrinting()
    {
        if (m_window != nullptr) m_window->showNormal();
    }
    MinimisedWhilePrinting(const MinimisedWhilePrinting &) = delete;
    MinimisedWhilePrinting &operator=(const MinimisedWhilePrinting &) = delete;

private:
    QWidget *m_window;
};

} // namespace

// The report forms of the code tables are created for their code and previewed, from where the
// user prints them.
void StampaElenco(QWidget *editor, int codiceReport)
{
    if (codiceReport == 0) return;
    ui::BusyCursor busy;
    MinimisedWhilePrinting minimised(editor);
    try {
        const auto &reports = CodeTableReports();
        const auto found = reports.find(codiceReport);
        if (found == reports.end())
            throw db::Error(QStringLiteral("Report %1 non disponibile.").arg(codiceReport));
        std::unique_ptr<TRepElenco> form = found->second(editor);
        const rep::PreparedReport prepared = rep::Prepare(form->QuickRep());
        rep::ShowPreview(prepared, editor != nullptr ? editor->parentWidget() : nullptr, false);
    } catch (const ui::ScriptError &) {
        throw;
    } catch (const std::exception &error) {
        ui::ShowError(error);
    }
}

} // namespace masterdata
