/*
 * Holds the one process-wide session, whose printer is made on demand. Reset destroys that
 * printer, so a reference from Printer() must not be kept across it.
 */
#include "app/Session.h"

#include <QPrinter>

namespace app {

Session::Session() = default;
Session::~Session() = default;

QPrinter &Session::Printer()
{
    if (!m_printer) m_printer = std::make_unique<QPrinter>();
    return *m_printer;
}

QString Session::PrinterName() const
{
    return m_printer ? m_printer->printerName() : QString();
}

void Session::Reset()
{
    flags = {};
    formats = {};
    m_printer.reset();
}

Session &CurrentSession()
{
    static Session session;
    return session;
}

} // namespace app
