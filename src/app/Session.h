#pragma once

#include "app/DisplayFormats.h"

#include <QString>

#include <memory>

class QPrinter;

// The run of the logged-in user: the flags of the profile, the display formats of the company
// and the printer chosen with "&Stampante...". The main window fills it at the login and when
// the settings are loaded; every form reads it.
namespace app {

// The eight permission flags of the logged-in profile: its locks and views.
struct PermissionFlags {
    bool bloccoAnagraficaArticoli = false;
    bool bloccoModelli = false;
    bool visualizzaModelli = false;
    bool bloccoChiusura = false;
    bool bloccoListiniArticoli = false;
    bool bloccaDistinta = false;
    bool bloccoTx = false;
    bool bloccoMag = false;

    bool operator==(const PermissionFlags &) const = default;
};

class Session {
public:
    Session();
    ~Session();

    PermissionFlags flags;
    DisplayFormats formats;

    // The printer of the run, made on first use with the system's default printer.
    QPrinter &Printer();
    // Its name; empty until the printer is first used (the default printer then).
    QString PrinterName() const;

    // Back to the state before any login (a new run, or the next test).
    void Reset();

private:
    std::unique_ptr<QPrinter> m_printer;
};

Session &CurrentSession();

} // namespace app
