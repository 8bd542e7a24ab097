// Windows whose page control comes first in the Tab order open with the keyboard on a field of
// the page shown, where the user can type at once, not on the tab bar.

#include "StartupFixture.h"
#include "support/ActiveWindow.h"
#include "support/Registrations.h"

#include "app/Commands.h"
#include "masterdata/SListini.h"
#include "orders/Fabbisogno.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "pos/Impostazioni.h"
#include "shell/Main.h"
#include "shell/Subsystems.h"
#include "warehouse/VenCli.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace test {
namespace {

QString Described(const QWidget *widget)
{
    if (widget == nullptr) return QStringLiteral("nothing");
    QString text = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty()) text += u' ' + widget->objectName();
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) text += u' ' + button->text();
    return text;
}

struct Opening {
    app::Command command;
    const char *form;
    // The field the window opens on; nullptr for another window, as when the command's window
    // opens a dialog at once.
    std::function<QWidget *(QWidget &)> field;
};

TEST_F(StartupTest, WindowsWithPagesOpenOnAFieldOfThePageShown)
{
    const test::ScopedRegistrations registrations;
    shell::RegisterSubsystems();
    ASSERT_EQ(Start(), shell::ExitOk);
    const QList<Opening> openings{
        {app::Command::Impostazioni, "TFPeriferiche",
         [](QWidget &w) -> QWidget * {
             auto *form = dynamic_cast<pos::TFPeriferiche *>(&w);
             // "Tipo", the first field of "Lettore Ottico"
             return form != nullptr ? form->PageControl1->widget(0)->findChild<QComboBox *>() : nullptr;
         }},
        {app::Command::RedditivitaVendite, "TVClienti",
         [](QWidget &w) -> QWidget * {
             auto *form = dynamic_cast<TVClienti *>(&w);
             return form != nullptr ? form->MaskEdit1 : nullptr;
         }},
        {app::Command::FabbisognoMagazzino, "TFFabbisogno",
         [](QWidget &w) -> QWidget * {
             auto *form = dynamic_cast<orders::TFFabbisogno *>(&w);
             return form != nullptr ? form->TuttiMovimenti : nullptr;
         }},
        // "Manutenzione Listini" opens its selection on the only page it shows, "Selezione".
        {app::Command::ManutenzioneListini, "TSListini",
         [](QWidget &w) -> QWidget * {
             auto *form = dynamic_cast<TSListini *>(&w);
             return form != nullptr ? form->Edit1 : nullptr;
         }},
    };
    for (const Opening &opening : openings) {
        SCOPED_TRACE(opening.form);
        QString seen;
        const auto look = [&](QWidget &window) {
            QWidget *field = opening.field(window);
            if (field == nullptr) return;
            if (!test::BecameActive(&window)) {
                seen = QStringLiteral("never active");
                return;
            }
            QWidget *focus = QApplication::focusWidget();
            seen = Described(focus);
            EXPECT_EQ(qobject_cast<QTabBar *>(focus), nullptr);
            EXPECT_EQ(focus, opening.field(window))
                << "expected " << Described(opening.field(window)).toStdString();
        };
        ui::DialogScript script;
        script.CancelInput();
        ui::ModalDriver driver;
        for (int k = 0; k < 3; ++k)
            driver.Then([&](QDialog &form) {
                look(form);
                form.reject();
            });
        const QWidgetList before = QApplication::topLevelWidgets();
        Main->Execute(opening.command);
        for (QWidget *window : QApplication::topLevelWidgets())
            if (!before.contains(window) && window->isVisible()) look(*window);
        // A window may open its first dialog once it is shown.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !seen.isEmpty(); })) << "the window never showed";
        for (QWidget *window : QApplication::topLevelWidgets())
            if (!before.contains(window) && window->isVisible()) window->close();
        QApplication::processEvents();
    }
}

} // namespace
} // namespace test
