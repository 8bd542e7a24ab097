// What the window sweeps reach: every form class of the program (taken from the sources) is opened
// by them (by a command, by a button of another window), or is named below with the reason it is
// not, so that a new form the sweeps never open fails here. The same walk checks the boxes of a
// stored record: a click either starts the edit or the box looks read-only until the record is
// put in edit.
#include "StartupFixture.h"
#include "support/ActiveWindow.h"
#include "support/Registrations.h"
#include "support/TestPaths.h"

#include "platform/db/Dataset.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/ReadOnlyLook.h"
#include "shell/Subsystems.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <iostream>

#include <gtest/gtest.h>

namespace {

// The form classes of the sources: every class named T + capital deriving, through other classes
// of the program, from QDialog, QWidget or QMainWindow.
QStringList FormClasses()
{
    const QRegularExpression declaration(
        QStringLiteral(R"(\bclass\s+(\w+)\s*(?:final\s*)?:\s*public\s+(?:\w+::)*(\w+))"));
    QMap<QString, QString> base;
    QDirIterator files(test::SourceDir() + QStringLiteral("/../src"),
                       {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (auto match = declaration.globalMatch(text); match.hasNext();) {
            const QRegularExpressionMatch m = match.next();
            base.insert(m.captured(1), m.captured(2));
        }
    }
    QSet<QString> forms{QStringLiteral("QDialog"), QStringLiteral("QWidget"), QStringLiteral("QMainWindow")};
    for (bool grew = true; grew;) {
        grew = false;
        for (auto it = base.cbegin(); it != base.cend(); ++it)
            if (forms.contains(it.value()) && !forms.contains(it.key())) {
                forms.insert(it.key());
                grew = true;
            }
    }
    static const QRegularExpression formName(QStringLiteral("^T[A-Z]"));
    QStringList found;
    for (const QString &name : forms)
        if (formName.match(name).hasMatch()) found << name;
    found.sort();
    return found;
}

// Forms the sweeps do not open, and why.
struct FuoriPortata {
    const char *classe;
    const char *perche;
};
const FuoriPortata kFuoriPortata[] = {
    {"TPresent", "opened by the program's start, before the main window (login, company, welcome) or as its "
                 "About box, not by a window command"},
    {"TFPassword", "opened by the program's start, before the main window (login, company, welcome) or as "
                   "its About box, not by a window command"},
    {"TFDatabase", "opened by the program's start, before the main window (login, company, welcome) or as "
                   "its About box, not by a window command"},
    {"TAboutBox", "opened by the program's start, before the main window (login, company, welcome) or as its "
                  "About box, not by a window command"},
    {"TQRDialog", "the print manager and its period dialog: opened by the report commands, which print and "
                  "are not opened by the window sweeps (the report sweeps drive them)"},
    {"TFImposta", "the print manager and its period dialog: opened by the report commands, which print and "
                  "are not opened by the window sweeps (the report sweeps drive them)"},
    {"TFMonitor", "a till window: it needs a sale in progress or a device exchange"},
    {"TFProgrammi", "a till window: it needs a sale in progress or a device exchange"},
    {"TFRapporto", "a till window: it needs a sale in progress or a device exchange"},
    {"TFRicevi", "a till window: it needs a sale in progress or a device exchange"},
    {"TFScontrino", "a till window: it needs a sale in progress or a device exchange"},
    {"TFGruppo",
     "its command shows only where the company uses the group, the web shop or the accountant's export"},
    {"TFPosta",
     "its command shows only where the company uses the group, the web shop or the accountant's export"},
    {"TFScarica",
     "its command shows only where the company uses the group, the web shop or the accountant's export"},
    {"TFSispac",
     "its command shows only where the company uses the group, the web shop or the accountant's export"},
    {"TToWeb",
     "its command shows only where the company uses the group, the web shop or the accountant's export"},
    {"TFInternet",
     "its command shows only where the company uses the group, the web shop or the accountant's export"},
    {"TFBase", "a base of the record forms, never shown alone"},
};

QString Nome(const char *className)
{
    return QString::fromLatin1(className).section(QStringLiteral("::"), -1);
}

struct Sweep {
    QSet<QString> reached;
    QStringList faults;

    void Scan(QWidget &window)
    {
        for (const QMetaObject *meta = window.metaObject(); meta != nullptr; meta = meta->superClass())
            reached << Nome(meta->className());
        for (ui::DBCheckBox *box : window.findChildren<ui::DBCheckBox *>())
            Click(
                window, box, box->GetField(), [box] { return box->isChecked(); }, box);
        for (ui::DBRadioGroup *group : window.findChildren<ui::DBRadioGroup *>()) {
            // The choice not made, which a click would make.
            for (int i = 0; group->Item(i) != nullptr; ++i)
                if (i != group->ItemIndex()) {
                    Click(
                        window, group, group->GetField(), [group] { return group->ItemIndex(); },
                        group->Item(i));
                    break;
                }
        }
    }

    // A box or group of a stored record, shown and enabled, while its record is only shown: its
    // look tells whether a click starts the edit, and a click does what it tells.
    template <class Mark>
    void Click(QWidget &window, QWidget *control, db::Field *field, const Mark &mark, QAbstractButton *button)
    {
        if (field == nullptr || !control->isEnabled()) return;
        db::Dataset *data = field->DataSet();
        if (data->State() != db::DataSetState::Browse || data->IsEmpty()) return;
        if (!control->isVisible() && !test::ShowPage(*control)) return;
        if (!button->isVisible() || !button->isEnabled() || !test::Activated(&window)) return;
        const QString where = window.windowTitle().trimmed() + QStringLiteral(" / ") +
                              (button->text().isEmpty() ? control->objectName() : button->text());
        const bool readOnly = ui::LooksReadOnly(*control) || ui::LooksReadOnly(*button);
        const auto before = mark();
        ui::DialogScript script;
        // On its mark: a box stretched across its cell takes no click far from its text.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->height() / 2, button->height() / 2));
        QApplication::processEvents();
        const bool editing =
            data->State() == db::DataSetState::Edit || data->State() == db::DataSetState::Insert;
        if (readOnly && (editing || mark() != before))
            faults << where + QStringLiteral(": looks read-only, a click changed it");
        else if (!readOnly && !editing)
            faults << where + QStringLiteral(": looks editable, a click did not start the edit");
        if (editing) ui::Guarded([data] { data->Cancel(); });
        QApplication::processEvents();
    }
};

// `listaEsatta`: the list names only forms not reached (on a new company, where the options that
// show some commands are off).
void ReachesEveryForm(test::StartupTest &t, bool listaEsatta)
{
    const test::ScopedRegistrations registrations;
    shell::RegisterSubsystems();
    ASSERT_EQ(t.Start(), shell::ExitOk);
    Sweep sweep;
    QStringList errors;
    test::ForEveryCommandWindow([&](QWidget &window) { sweep.Scan(window); }, errors);
    EXPECT_EQ(errors, QStringList());
    // The main window is the program itself.
    sweep.reached << QStringLiteral("TMain");

    const QStringList forms = FormClasses();
    ASSERT_GT(forms.size(), 100);
    QStringList notReached, listedButReached, listedNoForm;
    QSet<QString> listed;
    for (const FuoriPortata &f : kFuoriPortata) {
        const QString name = QString::fromLatin1(f.classe);
        listed << name;
        if (!forms.contains(name)) listedNoForm << name;
        if (listaEsatta && sweep.reached.contains(name)) listedButReached << name;
    }
    // On a new company the windows of a record the company does not hold yet open nothing.
    QSet<QString> conDati;
    if (listaEsatta)
        for (const test::OtherWindow &other : test::OtherWindows())
            if (other.conDati) conDati << QString::fromLatin1(other.name).section(u' ', 0, 0);
    for (const QString &form : forms)
        if (!sweep.reached.contains(form) && !listed.contains(form) && !conDati.contains(form))
            notReached << form;
    EXPECT_EQ(notReached.join(u' ').toStdString(), "")
        << "forms the sweeps do not open: open them in the sweeps (StartupOthers.cpp) or list why not";
    EXPECT_EQ(listedButReached.join(u' ').toStdString(), "") << "listed as out of reach, reached now";
    EXPECT_EQ(listedNoForm.join(u' ').toStdString(), "") << "listed, no such form class";
    QStringList reached(sweep.reached.cbegin(), sweep.reached.cend());
    reached.sort();
    std::cout << "reached: "
              << reached.filter(QRegularExpression(QStringLiteral("^T[A-Z]"))).join(u' ').toStdString()
              << std::endl;
    sweep.faults.removeDuplicates();
    EXPECT_EQ(sweep.faults.join(u'\n').toStdString(), "");
}

} // namespace

using test::StartupTest;

TEST_F(StartupTest, EveryFormIsReachedByTheSweepsOrListedWithItsReason)
{
    ReachesEveryForm(*this, true);
}

// Records shown in every window: the boxes of a stored record are clicked.
TEST_F(StartupTest, EveryFormIsReachedByTheSweepsOrListedWithItsReasonOnTheCompanyInUse)
{
    PrepareCompanyInUse();
    ReachesEveryForm(*this, false);
}
