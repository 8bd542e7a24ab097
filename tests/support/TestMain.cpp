#include "platform/db/Engine.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonKeys.h"
#include "platform/ui/ChoiceKeys.h"
#include "platform/ui/FieldKeys.h"
#include "platform/ui/MaskKeys.h"
#include "platform/ui/MenuKeys.h"
#include "platform/ui/Modal.h"
#include "platform/ui/OpeningFocus.h"
#include "support/AziendaDaPacchetto.h"
#include "support/AziendaInUso.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Every test process gets its own data folder, set before anything reads it, so that tests
    // never touch the user's data and parallel processes share nothing.
    QTemporaryDir dataHome;
    if (!dataHome.isValid()) return 2;
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dataHome.path()));
    ui::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Varnetica2000"));
    // The keys behave in the tests' windows as they do in the program's.
    ui::FocusedButtonsTakeReturn();
    ui::TypedCodesBeforeButtons();
    ui::PagesTakeCtrlTab();
    ui::MenusTakeKeys();
    ui::CombosKeepTheirListKeys();
    ui::FieldsKeepTheirKeys();
    ui::MaskedEditsSelectOnTab();
    ui::WindowsOpenOffTheirTabBars();
    ui::WindowsKeepTheKeyboard();
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    // As the program does: the embedded engine is stopped while its library is still there, and
    // the process ends without the exit-time unloading under a thread of a failed backup that is
    // still ending (a crash after every test passed).
    db::ShutdownEngine();
    test::RimuoviAziendaCostruita();
    test::RimuoviAziendaDaPacchettoCostruita();
    dataHome.remove();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}
