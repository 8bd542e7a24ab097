// Every number a user types, in every window the commands open (and the dialogs their flows open):
// the keypad's decimal key gives the decimal comma, a dot is never dropped, a whole-number field
// refuses a fraction, every field refuses what its column cannot hold, and each refusal names the
// field and leaves the focus in it with the text selected.
#include "StartupFixture.h"
#include "support/ActiveWindow.h"
#include "support/Registrations.h"

#include "orders/Rimborso.h"
#include "platform/core/Mask.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/NumberFields.h"
#include "pos/Monitor.h"
#include "shell/Main.h"
#include "shell/Subsystems.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

// The caption a refusal names the field by: its label's, or the one the form gave a field that
// stands without a label.
QString NameOf(const QLineEdit &edit)
{
    const QString caption = ui::CaptionOf(edit);
    return caption.isEmpty() ? edit.accessibleName() : caption;
}

// A field without a caption, told apart by what the code calls it and where it stands.
QString Unnamed(const QLineEdit &edit)
{
    const QString name = edit.objectName().isEmpty() ? QStringLiteral("QLineEdit") : edit.objectName();
    const QPoint at = edit.mapTo(edit.window(), QPoint(0, 0));
    return QStringLiteral("(%1 at %2,%3, no caption)").arg(name).arg(at.x()).arg(at.y());
}

QString Where(const QWidget &window, const QString &field)
{
    return window.windowTitle() + QStringLiteral(" / ") + field;
}

// A line edit of its own: not the inner edit of a spin box, a drop-down or a grid's cell.
bool OwnField(const QLineEdit &edit)
{
    for (const QWidget *w = edit.parentWidget(); w != nullptr && !w->isWindow(); w = w->parentWidget())
        if (qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QComboBox *>(w) ||
            qobject_cast<const QAbstractItemView *>(w))
            return false;
    return edit.inputMask().isEmpty() && edit.validator() == nullptr;
}

// A plain field that shows a number, as a clerk sees it: right-aligned, or an amount with decimals.
bool ShowsANumber(const QLineEdit &edit)
{
    if (edit.isReadOnly()) return false;
    if (edit.alignment() & Qt::AlignRight) return true;
    const QString text = edit.text().trimmed();
    return text.contains(QLatin1Char(',')) && ParseFloat(text).has_value();
}

void Type(QLineEdit *edit, const QString &text)
{
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Leaves the field by Tab: what is wrong with the refusal, empty when the field refused as it must.
QString Refuses(QLineEdit *edit, const QString &typed)
{
    const QString caption = NameOf(*edit);
    ui::DialogScript script;
    Type(edit, typed);
    QTest::keyClick(edit, Qt::Key_Tab);
    QApplication::processEvents();
    QString fault;
    if (script.Shown().empty())
        fault = QStringLiteral("'%1' taken without a message").arg(typed);
    else if (!script.Last().text.contains(caption))
        fault = QStringLiteral("'%1' refused without naming the field: %2").arg(typed, script.Last().text);
    else if (!edit->hasFocus())
        fault = QStringLiteral("'%1' refused, focus left the field").arg(typed);
    else if (edit->selectedText() != edit->text())
        fault = QStringLiteral("'%1' refused, text not selected").arg(typed);
    return fault;
}

// The rule's behaviour in one declared field the user can reach; faults as "window / field: what".
void Probe(QWidget &window, QLineEdit *edit, const NumberLimits &limits, QStringList &faults)
{
    if (!edit->isVisible() || !edit->isEnabled() || edit->isReadOnly()) return;
    if (!test::Activated(&window)) return;
    edit->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    if (!edit->hasFocus()) return;
    const QString kept = edit->text();
    const QString where = Where(window, NameOf(*edit));
    if (!limits.whole) {
        Type(edit, QStringLiteral("80"));
        QTest::keyClick(edit, Qt::Key_Period, Qt::KeypadModifier);
        QTest::keyClicks(edit, QStringLiteral("00"));
        if (edit->text() != QStringLiteral("80,00"))
            faults << where + QStringLiteral(": the keypad's decimal key typed ") + edit->text();
        edit->setText(kept);
    }
    QStringList wrong{QStringLiteral("abc")};
    wrong << (limits.whole ? QStringLiteral("2,5") : QStringLiteral("80.00"));
    if (limits.max < 1e15) wrong << QString::number(std::floor(limits.max) + 1, 'f', 0);
    for (const QString &typed : wrong) {
        const QString fault = Refuses(edit, typed);
        if (!fault.isEmpty()) faults << where + QStringLiteral(": ") + fault;
        edit->setText(kept);
        edit->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
}

struct Sweep {
    QStringList declared, undeclared, unnamed, faults;

    void Scan(QWidget &window)
    {
        for (QLineEdit *edit : window.findChildren<QLineEdit *>()) {
            if (!OwnField(*edit) || qobject_cast<ui::DBEdit *>(edit) != nullptr) continue;
            const std::optional<NumberLimits> limits = ui::NumberFieldLimits(*edit);
            if (!limits && !ShowsANumber(*edit)) continue;
            // A refusal could not name it: a finding of its own, and never one entry for several.
            if (NameOf(*edit).isEmpty()) unnamed << Where(window, Unnamed(*edit));
            if (!limits) {
                undeclared << Where(window, NameOf(*edit).isEmpty() ? Unnamed(*edit) : NameOf(*edit));
                continue;
            }
            declared << Where(window, NameOf(*edit));
            Probe(window, edit, *limits, faults);
        }
        for (QAbstractItemView *grid : window.findChildren<QAbstractItemView *>()) {
            if (grid->model() == nullptr) continue;
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                if (ui::NumberColumnLimits(*grid, c))
                    declared << Where(window, grid->model()->headerData(c, Qt::Horizontal).toString());
        }
    }
};

using test::StartupTest;

void ReadsTheNumberTypedOrRefusesItByName(StartupTest &t)
{
    const test::ScopedRegistrations registrations;
    shell::RegisterSubsystems();
    ASSERT_EQ(t.Start(), shell::ExitOk);
    Sweep sweep;
    QStringList errors;
    const int opened = test::ForEveryCommandWindow([&](QWidget &window) { sweep.Scan(window); }, errors);
    EXPECT_GT(opened, 90);
    EXPECT_EQ(errors, QStringList());
    // Dialogs that flows open rather than commands.
    {
        orders::TFRimborso rimborso(Main);
        rimborso.MaskEdit2->setText(QStringLiteral("12,50"));
        rimborso.show();
        sweep.Scan(rimborso);
    }
    {
        pos::TFMonitor monitor(Main);
        monitor.show();
        sweep.Scan(monitor);
    }
    sweep.undeclared.removeDuplicates();
    sweep.unnamed.removeDuplicates();
    sweep.faults.removeDuplicates();
    EXPECT_EQ(sweep.unnamed.join(QLatin1Char('\n')).toStdString(), "")
        << "number fields that no caption names";
    sweep.undeclared.sort();
    EXPECT_EQ(sweep.undeclared.join(QLatin1Char('\n')).toStdString(), "")
        << "fields that show a number without the number rule";
    EXPECT_EQ(sweep.faults.join(QLatin1Char('\n')).toStdString(), "");
    // The fields and columns that read numbers with a parse of their own.
    for (const char *field :
         {"Rimborso Crediti / Importo", "Stampa Scontrino / Operatore",
          "Manutenzione Listini Vendita / Val.%", "Manutenzione Listini Vendita / Listino",
          "Manutenzione Listini Vendita / Scrivi su Listino", "Chiusura Giornata / Resta Attuale Contanti",
          "Chiusura Giornata / Resta Attuale Assegni", "Configurazione Sistema  / Valore",
          "Configurazione Sistema  / Coefficente caricamento su importo fatturato",
          "Valore Magazzino / % Rettifica valori", "Valore Magazzino / % Sconto Vendita"})
        EXPECT_TRUE(sweep.declared.contains(QString::fromUtf8(field))) << field;
    EXPECT_TRUE(std::any_of(sweep.declared.begin(), sweep.declared.end(), [](const QString &f) {
        return f.endsWith(QStringLiteral(" / Qt."));
    })) << "the repair card's parts quantity";
}

} // namespace

TEST_F(StartupTest, EveryNumberFieldOfTheWindowsReadsTheNumberTypedOrRefusesItByName)
{
    ReadsTheNumberTypedOrRefusesItByName(*this);
}

// Number fields of a record shown and of grids with rows.
TEST_F(StartupTest, EveryNumberFieldOfTheWindowsReadsTheNumberTypedOrRefusesItByNameOnTheCompanyInUse)
{
    PrepareCompanyInUse();
    ReadsTheNumberTypedOrRefusesItByName(*this);
}
