// Every window of the commands that asks for a period (two dates) uses the shared date fields
// and the shared check of their order on leaving, so that a period typed backwards is refused
// before any job runs.

#include "StartupFixture.h"
#include "support/Registrations.h"

#include "platform/ui/DBControls.h"
#include "printing/Periodo.h"
#include "shell/Subsystems.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

using test::StartupTest;

namespace {

bool MaskedDate(const QLineEdit &edit)
{
    return edit.inputMask().startsWith(QLatin1String("99/99/9999"));
}

// A plain field showing a date: typed text there is never checked as a date. A data-aware field
// is checked by its column's type.
bool PlainDate(const QLineEdit &edit)
{
    static const QRegularExpression date(QStringLiteral("^\\d{2}/\\d{2}/\\d{4}$"));
    return edit.inputMask().isEmpty() && !edit.isReadOnly() &&
           qobject_cast<const ui::DBEdit *>(&edit) == nullptr && date.match(edit.text().trimmed()).hasMatch();
}

// Windows whose period has a rule of its own on leaving: "Prospetto Periodico Iva" moves the other
// date along with the one typed past it.
bool OwnRule(const QWidget &window)
{
    return window.windowTitle() == QLatin1String("Prospetto Periodico Iva");
}

} // namespace

TEST_F(StartupTest, EveryWindowWithAPeriodUsesTheSharedDateFieldsAndChecksTheOrderOnLeaving)
{
    const test::ScopedRegistrations registrations;
    shell::RegisterSubsystems();
    ASSERT_EQ(Start(), shell::ExitOk);
    QStringList errors, found;
    int periods = 0;
    test::ForEveryCommandWindow(
        [&](QWidget &window) {
            QList<QLineEdit *> dates;
            for (QLineEdit *edit : window.findChildren<QLineEdit *>()) {
                if (!test::OwnField(*edit)) continue;
                if (PlainDate(*edit))
                    found << window.windowTitle() + QStringLiteral(": a plain field shows a date");
                else if (MaskedDate(*edit))
                    dates << edit;
            }
            if (dates.size() != 2 || OwnRule(window)) return;
            ++periods;
            const bool checked = std::any_of(dates.begin(), dates.end(), [](QLineEdit *edit) {
                return edit->findChild<QObject *>(QLatin1String(printing::kControlloPeriodo),
                                                  Qt::FindDirectChildrenOnly) != nullptr;
            });
            if (!checked)
                found << window.windowTitle() + QStringLiteral(": no check of the period on leaving");
        },
        errors);
    EXPECT_EQ(errors, QStringList());
    EXPECT_GT(periods, 5);
    found.removeDuplicates();
    EXPECT_EQ(found.join(u'\n').toStdString(), "");
}
