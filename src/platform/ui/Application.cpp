#include "platform/ui/Application.h"

#include "platform/db/Error.h"
#include "platform/ui/Dialogs.h"

#include <QDebug>

namespace ui {

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const db::Abort &) {
        // The step stopped on purpose, its message already shown.
    } catch (const std::exception &error) {
        Report(error);
    }
    return false;
}

void Application::Report(const std::exception &error)
{
    // While the message is up the windows behind it still paint; a view that fails again must
    // not stack a box for every repaint.
    if (m_reporting) {
        const auto *dbError = dynamic_cast<const db::Error *>(&error);
        qCritical().noquote() << (dbError != nullptr ? dbError->Message() : QString::fromUtf8(error.what()));
        return;
    }
    m_reporting = true;
    try {
        ShowError(error);
    } catch (...) {
        m_reporting = false;
        throw;
    }
    m_reporting = false;
}

} // namespace ui
