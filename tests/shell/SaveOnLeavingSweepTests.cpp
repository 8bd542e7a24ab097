// The windows that save what the clerk changed as they are left (by Esc, the close box or their
// "&Esci"), on the company in use, with another workstation saving the same record first: the
// refusal comes once, the window then shows what is stored, leaving again leaves without a word,
// and nothing the window held before the refusal is written. The list of such windows is taken from
// the sources, so that a new window that saves on leaving and is not swept fails here.

#include "StartupFixture.h"
#include "support/ActiveWindow.h"
#include "support/CloseBox.h"
#include "support/Registrations.h"
#include "support/TestPaths.h"

#include "app/Dati.h"
#include "documents/Documenti.h"
#include "masterdata/Soggetto.h"
#include "orders/Differita.h"
#include "outside/Email.h"
#include "platform/db/Alias.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Modal.h"
#include "printing/LookupBox.h"
#include "shell/Main.h"
#include "shell/Subsystems.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDirIterator>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// --- The windows that save on leaving, from the sources ---------------------------------------

// The block of braces that opens at the first "{" from `from`.
QString Block(const QString &text, qsizetype from)
{
    // Depth is 1 at the opening brace and returns to 0 at its partner: for "{a{b}c}" it runs 1, 2,
    // 1, 0 and the text comes back with both outer braces. With no "{" after `from`, or none that
    // closes before the text ends, the result is an empty string, in which the scans below find
    // nothing.
    const qsizetype open = text.indexOf(QLatin1Char('{'), from);
    if (open < 0) return {};
    int depth = 0;
    for (qsizetype i = open; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('{')) ++depth;
        if (text.at(i) == QLatin1Char('}') && --depth == 0) return text.mid(open, i - open + 1);
    }
    return {};
}

// Every form class whose leaving (its closeEvent, done, reject or hideEvent, and the handler of the
// button Esc and the close box press) may write: it posts, confirms, saves, registers, runs a
// statement, or asks whether to confirm what was changed; the methods of the class it calls are
// followed two calls deep. Each class comes with what was found, for the message.
QMap<QString, QStringList> WindowsThatWriteOnLeaving()
{
    // A method definition of a class whose name starts with T: capture 1 is the class, capture 2
    // the method. The parameters may run over several lines, but a ";" or "{" inside them ends the
    // attempt, which keeps declarations out. The match ends just after the opening brace, so
    // capturedEnd(0) - 1 is that brace, where Block starts.
    static const QRegularExpression definition(
        QStringLiteral(R"(^[\w:<>*&\s]*?\b(T\w+)::(\w+)\([^;{]*\)\s*(?:const\s*)?(?:override\s*)?\{)"),
        QRegularExpression::MultilineOption);
    // Takes the name of the button the form hands over as its cancel button; the handler is then
    // looked for by that name.
    static const QRegularExpression cancelButton(
        QStringLiteral(R"(SetCancelButton\(\s*this\s*,\s*(\w+)\s*\))"));
    // The lookbehind wants the name to start here, so "Salva(" is not found at the end of a longer
    // name such as "RiSalva(". Post counts with empty parentheses alone, while Salva and Registra
    // may be followed by more letters. A new way of writing has to be added here, or the windows
    // that use it go unnoticed.
    static const QRegularExpression write(
        QStringLiteral(R"((?<![A-Za-z])(Leave\(|LasciaRighe\(|ConfermaVariazioni\(|Post\(\)|Conferma\(|)"
                       R"(ExecSQL\(|Esegui\(|Salva\w*\(|Registra\w*\(|UpdateRecord\(|CheckBrowseMode\(|)"
                       R"(ApplyUpdates\())"));
    // A bare name before a parenthesis. After ".", ">" or ":" the call belongs to another object
    // or scope and is not followed; keywords and free functions that slip in are dropped later,
    // having no body under the class's name.
    static const QRegularExpression call(QStringLiteral(R"((?<![\w.>:])(\w+)\()"));
    static const QStringList leaving = {QStringLiteral("closeEvent"), QStringLiteral("done"),
                                        QStringLiteral("reject"), QStringLiteral("hideEvent")};
    QMap<QString, QStringList> found;
    QDirIterator files(test::SourceDir() + QStringLiteral("/../src"), {QStringLiteral("*.cpp")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(file.readAll());
        // Both maps start afresh with each file, so a call is followed into methods defined in the
        // same .cpp file as the leaving itself.
        QHash<QString, QString> bodies; // "Class::method" -> body
        QMap<QString, QStringList> starts;
        for (auto m = definition.globalMatch(text); m.hasNext();) {
            const QRegularExpressionMatch d = m.next();
            const QString name = d.captured(1) + QStringLiteral("::") + d.captured(2);
            bodies.insert(name, Block(text, d.capturedEnd(0) - 1));
            if (leaving.contains(d.captured(2))) starts[d.captured(1)] << name;
        }
        // The cancel button's handler: a method of the form, or a lambda given to connect.
        for (auto m = cancelButton.globalMatch(text); m.hasNext();) {
            const QString button = m.next().captured(1);
            // Built for each button by its name. The match ends either after a method pointer,
            // with class and method captured, or on the "[" of a lambda, with both captures empty;
            // that difference picks the branch below.
            const QRegularExpression handler(
                QStringLiteral(
                    R"(connect\(\s*%1\s*,\s*&Q\w+::clicked\s*,\s*this\s*,\s*(?:&(T\w+)::(\w+)|\[))")
                    .arg(button));
            const QRegularExpressionMatch h = handler.match(text);
            if (!h.hasMatch()) continue;
            if (!h.captured(1).isEmpty()) {
                // The name alone is enough here: if this file defines the method, its body is
                // already in `bodies` from the loop above.
                starts[h.captured(1)] << h.captured(1) + QStringLiteral("::") + h.captured(2);
            } else {
                // The lambda belongs to the class whose method holds the connect.
                QString owner;
                // Definitions come in the order of the text, so the last one that starts before
                // the connect is the method around it. The search stops at the first that starts
                // later.
                for (auto d = definition.globalMatch(text); d.hasNext();) {
                    const QRegularExpressionMatch md = d.next();
                    if (md.capturedStart(0) > h.capturedStart(0)) break;
                    owner = md.captured(1);
                }
                if (owner.isEmpty()) continue;
                // The parentheses keep this invented name apart from the real methods, whose names
                // are captured as word characters. In the message it reads as the button's name in
                // parentheses.
                const QString name = owner + QStringLiteral("::(") + button + QLatin1Char(')');
                // The match ended on the "[" of the lambda, so the first "{" from there opens the
                // lambda's body, past its captures and parameters.
                bodies.insert(name, Block(text, h.capturedEnd(0) - 1));
                starts[owner] << name;
            }
        }
        for (auto it = starts.cbegin(); it != starts.cend(); ++it) {
            const QString &owner = it.key();
            QStringList hits;
            QSet<QString> seen;
            QList<QPair<QString, int>> todo;
            // The leavings themselves are depth 0, the methods they call 1, and the methods those
            // call 2.
            for (const QString &start : it.value())
                todo << qMakePair(start, 0);
            while (!todo.isEmpty()) {
                const auto [name, depth] = todo.takeLast();
                // `seen` stops methods that call each other from going round for ever; a start
                // whose body is not in this file is dropped here.
                if (seen.contains(name) || !bodies.contains(name)) continue;
                seen.insert(name);
                const QString body = bodies.value(name);
                // The class is cut from the name, so a hit reads like "closeEvent: Post(" followed
                // by its closing parenthesis, under the class as the key of the map.
                for (auto w = write.globalMatch(body); w.hasNext();)
                    hits << name.section(QStringLiteral("::"), 1) + QStringLiteral(": ") +
                                w.next().captured(1);
                // A body at depth 2 has been searched for writes by now, but its own calls are not
                // queued.
                if (depth >= 2) continue;
                for (auto c = call.globalMatch(body); c.hasNext();) {
                    const QString callee = owner + QStringLiteral("::") + c.next().captured(1);
                    if (bodies.contains(callee) && !seen.contains(callee))
                        todo << qMakePair(callee, depth + 1);
                }
            }
            if (!hits.isEmpty()) {
                hits.removeDuplicates();
                // Appended rather than assigned: a class whose methods are spread over several
                // files gathers the hits of each.
                found[owner] << hits;
            }
        }
    }
    return found;
}

// The windows the sweep below leaves with another workstation saving first.
const char *const kSwept[] = {"TFEmail", "TFDifferita", "TFSoggetto", "TFAdozioni", "TFPromoter"};

// The others, and why another workstation cannot have saved first what their leaving writes.
struct NotShared {
    const char *form;
    // For the reader: the test below uses `form` alone, so nothing checks that the reason still
    // holds.
    const char *why;
};
const NotShared kNotShared[] = {
    {"TFCarrello", "posts the cart, a table of this workstation's own file"},
    {"TRArticoli", "keeps the field searched last in this workstation's profile (its own file)"},
    {"TMain", "keeps the main window's place in this workstation's profile (its own file)"},
    {"TFRiferimenti",
     "posts a line detail of the document being typed, in this workstation's working tables"},
    {"TFMonitor", "stores the payment split of the receipt this till has just registered, a row no other "
                  "workstation holds"},
    {"TFMultilivello", "rolls back to its savepoint: the statement it runs writes nothing"},
};

// Compares the two lists with the sources in both directions. A class found but not listed is
// missing; a name listed but not found is stale and has to be taken out, so that an old excuse
// does not cover a later change.
TEST(SaveOnLeavingSources, EveryWindowThatWritesOnLeavingIsSweptOrWritesOnlyWhatIsItsOwn)
{
    const QMap<QString, QStringList> found = WindowsThatWriteOnLeaving();
    QSet<QString> listed;
    for (const char *form : kSwept)
        listed.insert(QString::fromLatin1(form));
    for (const NotShared &n : kNotShared)
        listed.insert(QString::fromLatin1(n.form));
    QStringList missing, stale;
    for (auto it = found.cbegin(); it != found.cend(); ++it)
        if (!listed.contains(it.key()))
            missing << it.key() + QStringLiteral(" (") + it.value().join(u',') + u')';
    for (const QString &form : std::as_const(listed))
        if (!found.contains(form)) stale << form;
    // Compared as text with the empty string, so that a failure prints the names of the windows,
    // and not just how many there are.
    EXPECT_EQ(missing.join(u'\n').toStdString(), "")
        << "windows whose leaving writes: sweep them below, or say why no other workstation reaches what "
           "they write";
    EXPECT_EQ(stale.join(u'\n').toStdString(), "") << "listed, but their leaving no longer writes";
}

// --- The sweep -------------------------------------------------------------------------------------

struct Leaving {
    // Both the label in the messages and the value that Case::drops is compared with, so the two
    // spellings must agree.
    const char *how;
    // A plain function pointer: a lambda fits here as long as it captures nothing.
    void (*leave)(QWidget &window);
};

void PressEsc(QWidget &window)
{
    // The key goes to the control with the keyboard when it is in this window, as for a clerk in
    // the middle of typing; otherwise to the window itself, so that a focus left in another window
    // does not receive it.
    QWidget *focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr && focus->window() == &window ? focus : &window, Qt::Key_Escape);
    QApplication::processEvents();
}

void PressEsci(QWidget &window)
{
    // The comparison with window() leaves out buttons that sit in a separate window whose parent
    // is this one.
    for (QAbstractButton *button : window.findChildren<QAbstractButton *>())
        if (button->window() == &window && button->isVisible() && button->text() == QLatin1String("&Esci")) {
            QTest::mouseClick(button, Qt::LeftButton);
            QApplication::processEvents();
            // Return at once: the click may have closed and destroyed the window, and with it the
            // buttons still in the list.
            return;
        }
    // Recorded as a failure without stopping the sweep. The window then stays as it was, and the
    // checks after the leaving go on to report that as well.
    ADD_FAILURE() << window.metaObject()->className() << ": no \"&Esci\"";
}

const Leaving kLeavings[] = {
    {"Esc", PressEsc},
    {"close box", [](QWidget &window) { test::PressCloseBox(window); }},
    {"&Esci", PressEsci},
};

// One window of the sweep: how it opens, what the clerk changes in it, how the other workstation
// saves the same record, and how what the window shows and what is stored are read.
struct Case {
    // Compared by Inherits without its namespace, and entered in `driven` to be checked against
    // kSwept, so it must be spelled as it is there.
    const char *form; // the class of the window (or a class it derives from)
    std::function<void()> open;
    bool asks; // leaving asks "Confermo variazioni…" first, answered "Sì"
    // Changes the record as the clerk does, by keys and mouse, in round `round`; returns the record's key.
    std::function<QVariant(QWidget &, int round)> change;
    // Runs on the second connection, after `change` and before the leaving. The key is what
    // `change` returned; it is an empty QVariant for the options in PUNTATORI, whose statements
    // have no WHERE.
    std::function<void(db::Database &, const QVariant &key, int round)> otherSaves;
    // Must give its text in the same form as `stored`, because the two are compared as strings.
    std::function<QString(QWidget &)> shown;
    std::function<QString(db::Database &, const QVariant &key)> stored;
    // The leaving that gives up what was changed without a word (a record editor's "&Esci").
    const char *drops = nullptr;
};

// Finds the edit by the column it is bound to, in any case of letters, and not by the name of the
// control. Edits without a field are passed over; the result is null when none shows the column.
ui::DBEdit *EditOf(QWidget &window, const QString &column)
{
    for (ui::DBEdit *edit : window.findChildren<ui::DBEdit *>())
        if (edit->GetField() != nullptr &&
            edit->GetField()->FieldName().compare(column, Qt::CaseInsensitive) == 0)
            return edit;
    return nullptr;
}

// Replaces the whole text through the keyboard: Ctrl+A selects it and the first character typed
// takes its place. setText would not do, since a QLineEdit does not emit textEdited for it, as it
// does for a user's typing.
void Retype(QLineEdit &edit, const QString &text)
{
    test::ShowPage(edit);
    edit.setFocus();
    QApplication::processEvents();
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&edit, text);
}

// Looks for the exact header text and returns the column's number in the model, or -1 when no
// header has that title.
int ColumnTitled(const QAbstractItemView &grid, const QString &title)
{
    for (int c = 0; c < grid.model()->columnCount(); ++c)
        if (grid.model()->headerData(c, Qt::Horizontal).toString() == title) return c;
    return -1;
}

// Types into a cell not in edit, as a clerk does: the cell chosen by a click, the text typed, Tab.
void TypeInCell(QAbstractItemView &grid, int row, int column, const QString &text)
{
    test::ShowPage(grid);
    grid.setFocus();
    const QModelIndex cell = grid.model()->index(row, column);
    // Scrolled into view before visualRect is asked, because the click needs a point that lies
    // inside the viewport.
    grid.scrollTo(cell);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(cell).center());
    QApplication::processEvents();
    // Each key to where the keyboard is: the first one opens the cell's editor.
    for (const QChar c : text)
        QTest::keyClicks(QApplication::focusWidget(), QString(c));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QApplication::processEvents();
}

QString Cell(const QAbstractItemView &grid, int row, const QString &title)
{
    return grid.model()->index(row, ColumnTitled(grid, title)).data().toString();
}

// A subject's card ("Clienti", "Fornitori", "Agenti"): the phone number of the record shown, put in
// edit by F3.
Case Subject(app::Command command, const char *table)
{
    // The lambdas run long after this function has returned, so they hold their own copies of the
    // table's name and of the command, not references.
    const QString tabella = QString::fromLatin1(table);
    return {"TFSoggetto",
            [command] { Main->Execute(command); },
            true,
            [](QWidget &window, int round) {
                // A cast to a reference throws std::bad_cast if another kind of window is handed
                // in, rather than going on with a null pointer.
                auto &card = dynamic_cast<masterdata::TFSoggetto &>(window);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
                // In round 7 the clerk types "0577 111117" and the other workstation stores "0577
                // 222227". The round at the end keeps each pass apart from the one before, and the
                // two runs of digits tell whose number was kept.
                if (QLineEdit *phone = EditOf(window, QStringLiteral("TELEFONO")))
                    Retype(*phone, QStringLiteral("0577 11111%1").arg(round));
                // The key is read from the record the card stands on, so the other workstation
                // updates the very row the clerk is changing.
                return card.Tabella()->FieldByName(QStringLiteral("COD_CLI")).Value();
            },
            [tabella](db::Database &other, const QVariant &key, int round) {
                // A table's name cannot be a bound parameter, so it is put into the text; the
                // phone number and the key are bound.
                other.ExecSQL(QStringLiteral("UPDATE %1 SET TELEFONO = ? WHERE COD_CLI = ?").arg(tabella),
                              {QStringLiteral("0577 22222%1").arg(round), key});
            },
            [](QWidget &window) {
                QLineEdit *phone = EditOf(window, QStringLiteral("TELEFONO"));
                // The text for a missing field differs from the numbers used here, so the
                // comparison fails with a message that says why.
                return phone != nullptr ? phone->text() : QStringLiteral("(no phone field)");
            },
            [tabella](db::Database &other, const QVariant &key) {
                return other
                    .SelectValue(QStringLiteral("SELECT TELEFONO FROM %1 WHERE COD_CLI = ?").arg(tabella),
                                 {key})
                    .toString();
            },
            "&Esci"};
}

// Whether the window's class, or one it derives from, is `form` (in whatever namespace).
bool Inherits(const QWidget &window, const char *form)
{
    // Climbs from the window's own class to its bases. The part after the last "::" is compared,
    // so "orders::TFDifferita" answers to "TFDifferita".
    for (const QMetaObject *meta = window.metaObject(); meta != nullptr; meta = meta->superClass())
        if (QString::fromLatin1(meta->className()).section(QStringLiteral("::"), -1) == QLatin1String(form))
            return true;
    return false;
}

class SaveOnLeavingSweepTest : public test::StartupTest {};

// Each case is opened once for each way of leaving. The clerk changes the record, the second
// connection saves it, and the window is left twice. The first leaving must be refused with one
// message and leave the window open on the stored values; the second must be silent and close it.
// What the other workstation stored must still be there at the end.
TEST_F(SaveOnLeavingSweepTest, ARefusedSaveOnLeavingComesOnceShowsWhatIsStoredAndTheNextLeavingLeaves)
{
    PrepareCompanyInUse();
    // The deferred invoicing stores its options on leaving when its box says so.
    ExecOnCompany(QStringLiteral("UPDATE PUNTATORI SET DIFFERITASALVA = 'S', DIFFERITAANALITICA = 'N', "
                                 "DIFFERITARIFERIMENTI = 'N'"));
    // The supplier's card is confirmed only with a VAT number.
    ExecOnCompany(QStringLiteral("UPDATE FORNITORI SET PART_IVA = '01234567897' WHERE ID_CLI = 'F001'"));
    const test::ScopedRegistrations registrations;
    shell::RegisterSubsystems();
    ASSERT_EQ(Start(), shell::ExitOk);
    // A connection of its own beside the application's: what it runs stands for the other
    // workstation, and what it reads is what the database holds, not what a window has in memory.
    db::Database other(QStringLiteral("AltraPostazione"));
    other.SetAlias(db::AliasRegistry::Load().Find(QStringLiteral("Varnetica")));
    other.Open();

    // One document serves the three rounds of the deferred invoicing. It is created at the first,
    // kept open between them and closed after the sweep; the QPointer turns null if it is
    // destroyed before that.
    QPointer<TFDocumenti> documento;
    const Case cases[] = {
        {"TFEmail", [] { Main->Execute(app::Command::PostaInUscita); }, false,
         [](QWidget &window, int round) {
             auto &posta = dynamic_cast<TFEmail &>(window);
             QTabBar *tabs = posta.PageControl1->tabBar();
             QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
             // The first line edit of the second page must be the one for SMTP, the column that
             // the other workstation writes and that `stored` reads.
             Retype(*posta.PageControl1->widget(1)->findChildren<QLineEdit *>().at(0),
                    QStringLiteral("mio%1.esempio.it").arg(round));
             // The statements on PUNTATORI have no WHERE, so there is no key to hand on.
             return QVariant();
         },
         [](db::Database &o, const QVariant &, int round) {
             o.ExecSQL(QStringLiteral("UPDATE PUNTATORI SET SMTP = ?"),
                       {QStringLiteral("altro%1.esempio.it").arg(round)});
         },
         [](QWidget &window) {
             return dynamic_cast<TFEmail &>(window)
                 .PageControl1->widget(1)
                 ->findChildren<QLineEdit *>()
                 .at(0)
                 ->text();
         },
         [](db::Database &o, const QVariant &) {
             return o.SelectValue(QStringLiteral("SELECT SMTP FROM PUNTATORI")).toString();
         }},
        // Opened from a document as its "Fatturazione differita" does.
        {"TFDifferita",
         [&documento] {
             if (documento.isNull()) {
                 documento = new TFDocumenti(Main);
                 documento->setAttribute(Qt::WA_DeleteOnClose);
                 documento->show();
             }
             auto *differita = new orders::TFDifferita(*documento, QStringLiteral("Clienti"));
             differita->setAttribute(Qt::WA_DeleteOnClose);
             differita->show();
         },
         false,
         [](QWidget &window, int) {
             auto &differita = dynamic_cast<orders::TFDifferita &>(window);
             // Clicks the references box, then whichever of the two radio buttons is not chosen,
             // so both options change whatever they were. The choice is made while the list is
             // built, before the first click.
             for (QAbstractButton *box :
                  {static_cast<QAbstractButton *>(differita.Riferimenti),
                   differita.Analitico->isChecked() ? static_cast<QAbstractButton *>(differita.Sintetico)
                                                    : differita.Analitico}) {
                 test::ShowPage(*box);
                 // Clicked near the left edge, where the indicator is: a check box or radio button
                 // wider than its text does not react over its whole width.
                 QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
             }
             return QVariant();
         },
         [](db::Database &o, const QVariant &, int) {
             // Flips the one option; an empty one becomes 'S', since NULL = 'S' is not true. In
             // the first round the options are N, N, S in the order read below: the clerk's clicks
             // make the window SSS, this makes the stored row NSS, and so the first letter tells
             // the two apart.
             o.ExecSQL(QStringLiteral("UPDATE PUNTATORI SET DIFFERITARIFERIMENTI = CASE WHEN "
                                      "DIFFERITARIFERIMENTI = 'S' THEN 'N' ELSE 'S' END"));
         },
         [](QWidget &window) -> QString {
             auto &d = dynamic_cast<orders::TFDifferita &>(window);
             const auto sn = [](const QAbstractButton *b) {
                 return b->isChecked() ? QStringLiteral("S") : QStringLiteral("N");
             };
             // The same order as the concatenation in the query below: analytic, references, save.
             // The three columns were filled at the start of the test, because one NULL would
             // empty the whole concatenation.
             return sn(d.Analitico) + sn(d.Riferimenti) + sn(d.Salva);
         },
         [](db::Database &o, const QVariant &) {
             return o
                 .SelectValue(
                     QStringLiteral("SELECT DIFFERITAANALITICA || DIFFERITARIFERIMENTI || DIFFERITASALVA "
                                    "FROM PUNTATORI"))
                 .toString();
         }},
        Subject(app::Command::Clienti, "CLIENTI"),
        Subject(app::Command::Fornitori, "FORNITORI"),
        Subject(app::Command::Agenti, "AGENTI"),
        // The adoption of the company's school: its "Prev." typed in the grid.
        {"TFAdozioni", [] { Main->Execute(app::Command::Adozioni); }, true,
         [](QWidget &window, int round) {
             auto *grid = window.findChild<ui::DBGrid *>();
             // The clerk's figure is 50 plus the round and the other workstation's 70 plus the
             // round: 66 against 86 in round 16, so the two cannot be confused.
             TypeInCell(*grid, 0, ColumnTitled(*grid, QStringLiteral("Prev.")), QString::number(50 + round));
             db::Dataset &adozioni = *grid->DataSet();
             // The row is known by two columns, packed as a list into the one QVariant that Case
             // passes around; the statements below unpack them in the same order.
             return QVariant(QVariantList{adozioni.FieldByName(QStringLiteral("COD_IST")).Value(),
                                          adozioni.FieldByName(QStringLiteral("COD_ART")).Value()});
         },
         [](db::Database &o, const QVariant &key, int round) {
             o.ExecSQL(QStringLiteral("UPDATE ADOZIONI SET PREVISIONE = ? WHERE COD_IST = ? AND COD_ART = ?"),
                       {70 + round, key.toList().value(0), key.toList().value(1)});
         },
         [](QWidget &window) { return Cell(*window.findChild<ui::DBGrid *>(), 0, QStringLiteral("Prev.")); },
         [](db::Database &o, const QVariant &key) {
             return o
                 .SelectValue(
                     QStringLiteral("SELECT PREVISIONE FROM ADOZIONI WHERE COD_IST = ? AND COD_ART = ?"),
                     {key.toList().value(0), key.toList().value(1)})
                 .toString();
         }},
        // The promotion's activity: its shop chosen in the grid (a key column: the other
        // workstation's save moves the row).
        {"TFPromoter", [] { Main->Execute(app::Command::AttivitaPromozionali); }, true,
         [](QWidget &window, int) {
             // The period that has an activity: the one after the first.
             auto *periodo = window.findChild<printing::LookupBox *>();
             periodo->setFocus();
             QTest::keyClick(periodo, Qt::Key_Down);
             QApplication::processEvents();
             auto *grid = window.findChild<ui::DBGrid *>();
             // The shop is read first and the other one typed, so that each round makes a real
             // change, whichever shop the round before left there.
             const QString now = Cell(*grid, 0, QStringLiteral("Punto Vendita"));
             TypeInCell(*grid, 0, ColumnTitled(*grid, QStringLiteral("Punto Vendita")),
                        now == QLatin1String("Sede") ? QStringLiteral("Filiale") : QStringLiteral("Sede"));
             db::Dataset &righe = *grid->DataSet();
             // The shop's number is left out of the key on purpose: it is the column being
             // changed, and the row must still be found afterwards.
             return QVariant(QVariantList{righe.FieldByName(QStringLiteral("COD_PER")).Value(),
                                          righe.FieldByName(QStringLiteral("COD_ART")).Value()});
         },
         [](db::Database &o, const QVariant &key, int) {
             // 3 - NUM_MAG swaps shops 1 and 2: 1 becomes 2 and 2 becomes 1, so repeated rounds go
             // back and forth between them.
             o.ExecSQL(QStringLiteral(
                           "UPDATE PROMOTER SET NUM_MAG = 3 - NUM_MAG WHERE COD_PER = ? AND COD_ART = ?"),
                       key.toList());
         },
         [](QWidget &window) {
             return Cell(*window.findChild<ui::DBGrid *>(), 0, QStringLiteral("Punto Vendita"));
         },
         [](db::Database &o, const QVariant &key) {
             // The table holds the shop's number and the grid shows its name, so the number is
             // turned into the name before the two are compared.
             return o
                 .SelectValue(
                     QStringLiteral("SELECT d.MAGAZZINO FROM PROMOTER p JOIN DEPOSITI d ON d.NUM_MAG = "
                                    "p.NUM_MAG WHERE p.COD_PER = ? AND p.COD_ART = ?"),
                     key.toList())
                 .toString();
         }},
    };

    // Faults are collected and compared once at the end, so that one run reports on all the
    // windows instead of stopping at the first.
    QStringList faults;
    QSet<QString> driven;
    // Counts over the whole sweep, not for each case: seven cases by three leavings make rounds 1
    // to 21.
    int round = 0;
    for (const Case &c : cases) {
        for (const Leaving &leaving : kLeavings) {
            ++round;
            const QString where =
                QString::fromLatin1(c.form) + QStringLiteral(", ") + QLatin1String(leaving.how);
            // The same steps serve modal windows, from inside the driver's callback, and the
            // others, after open() has returned.
            const auto steps = [&](QWidget &window) {
                // Leaving may destroy the window. The reference says nothing about that, so this
                // pointer is asked before the window is touched again.
                const QPointer<QWidget> alive = &window;
                if (!test::Activated(&window)) {
                    faults << where + QStringLiteral(": the window never took the keyboard");
                    return;
                }
                QApplication::processEvents();
                // Entered once the window has the keyboard; a form that never gets this far in any
                // round fails the check at the end of the test.
                driven.insert(QString::fromLatin1(c.form));
                const QVariant key = c.change(window, round);
                // The order matters: the clerk's change must already be in the window when the
                // other workstation saves, and `stored` is read after that save, as the value that
                // has to survive everything that follows.
                c.otherSaves(other, key, round);
                const QString stored = c.stored(other, key);
                QStringList first;
                // True for a subject's card left by its "&Esci" and for nothing else in the table;
                // there the change is dropped, so neither question nor refusal may appear.
                const bool drops = c.drops != nullptr && qstrcmp(c.drops, leaving.how) == 0;
                {
                    ui::DialogScript script;
                    // Only the question is given an answer. The refusal that follows it is read
                    // from the texts collected by the script.
                    if (c.asks && !drops) script.Answer(ui::mrYes);
                    leaving.leave(window);
                    first = script.Texts();
                }
                if (drops) {
                    if (!first.isEmpty())
                        faults << where + QStringLiteral(": leaving said [") + first.join(u'|') + u']';
                    if (!alive.isNull() && alive->isVisible())
                        faults << where + QStringLiteral(": the window stayed");
                    if (c.stored(other, key) != stored)
                        faults << where + QStringLiteral(": stored ") + c.stored(other, key) +
                                      QStringLiteral(" after the other workstation's ") + stored;
                    return;
                }
                QStringList expected;
                if (c.asks)
                    expected << QStringLiteral("Confermo variazioni effettuate per il record corrente?");
                // The refusal comes after the question if there is one, so it is looked for at
                // index 1 in windows that ask and at 0 in the others. Either wording is accepted,
                // since a row moved to another key can look deleted. If no message came, value()
                // gives an empty string, ChangedByOther is expected, and the comparison fails.
                expected << (first.value(expected.size()) == db::DeletedByOther ? db::DeletedByOther
                                                                                : db::ChangedByOther);
                if (first != expected)
                    faults << where + QStringLiteral(": leaving said [") + first.join(u'|') +
                                  QStringLiteral("], not [") + expected.join(u'|') + u']';
                // `window` may no longer exist here, so what it shows is read only in the other
                // branch.
                if (alive.isNull() || !alive->isVisible()) {
                    faults << where + QStringLiteral(": the window left at the refusal");
                } else {
                    if (c.shown(window) != stored)
                        faults << where + QStringLiteral(": the window shows ") + c.shown(window) +
                                      QStringLiteral(", stored is ") + stored;
                    QStringList second;
                    {
                        ui::DialogScript script;
                        // The two answers are there in case the window does ask again; whatever it
                        // asks is recorded and counts as a fault.
                        script.Answer(ui::mrNo).Answer(ui::mrNo);
                        leaving.leave(window);
                        second = script.Texts();
                    }
                    if (!second.isEmpty())
                        faults << where + QStringLiteral(": leaving again said [") + second.join(u'|') + u']';
                    if (!alive.isNull() && alive->isVisible())
                        faults << where + QStringLiteral(": leaving again left nothing");
                }
                // Checked even when the window left at the refusal: this shows whether either
                // leaving wrote over the other workstation's value.
                if (c.stored(other, key) != stored)
                    faults << where + QStringLiteral(": stored ") + c.stored(other, key) +
                                  QStringLiteral(" after the other workstation's ") + stored;
            };
            // The windows already open, such as the main one and the document, must not be taken
            // for the one that open() is about to bring up.
            const QWidgetList before = QApplication::topLevelWidgets();
            ui::ModalDriver driver;
            // For a window that runs modally open() does not return until it is closed, so the
            // steps have to be given beforehand.
            driver.Then([&](QDialog &form) {
                steps(form);
                // Called on QDialog by name, to bypass the form's own done(), which is one of the
                // places where a form may save or ask.
                if (form.isVisible()) form.QDialog::done(QDialog::Rejected);
            });
            c.open();
            QApplication::processEvents();
            // Nothing pending means that the callback has run: the window was modal and has been
            // dealt with, so there is none to look for.
            if (driver.Pending() == 0) continue;
            bool found = false;
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (before.contains(window) || !window->isVisible() || !Inherits(*window, c.form)) continue;
                found = true;
                const QPointer<QWidget> alive = window;
                steps(*window);
                if (!alive.isNull() && alive->isVisible()) {
                    // A window left open by a fault is closed, with "No" to what it may ask, so
                    // that it does not stay in the way of the next round.
                    ui::DialogScript closing;
                    closing.Answer(ui::mrNo).Answer(ui::mrNo);
                    alive->close();
                }
                // The list holds plain pointers, and leaving may have destroyed some of those
                // widgets, so the loop does not go on to the next.
                break;
            }
            if (!found) faults << where + QStringLiteral(": no window opened");
            QApplication::processEvents();
        }
    }
    if (!documento.isNull()) {
        ui::DialogScript closing;
        closing.Answer(ui::mrNo).Answer(ui::mrNo);
        documento->close();
    }
    EXPECT_EQ(faults.join(u'\n').toStdString(), "");
    // Ties the sweep to the list used by the sources test: a name in kSwept without a case here,
    // or whose window never became active, fails.
    for (const char *form : kSwept)
        EXPECT_TRUE(driven.contains(QString::fromLatin1(form))) << form << " was never swept";
}

// The deferred invoicing's options empty on the server: the other workstation that left the window
// first stored "no" where this one read nothing. Leaving this one, whose clerk changed no option,
// writes nothing and says nothing, by each way out; an option this clerk does change is stored.
TEST_F(SaveOnLeavingSweepTest, AnOptionNobodyChangedIsNotTakenForAChangeElsewhere)
{
    PrepareCompanyInUse();
    ExecOnCompany(QStringLiteral("UPDATE PUNTATORI SET DIFFERITASALVA = NULL, DIFFERITAANALITICA = NULL, "
                                 "DIFFERITARIFERIMENTI = NULL"));
    const test::ScopedRegistrations registrations;
    shell::RegisterSubsystems();
    ASSERT_EQ(Start(), shell::ExitOk);
    db::Database other(QStringLiteral("AltraPostazione"));
    other.SetAlias(db::AliasRegistry::Load().Find(QStringLiteral("Varnetica")));
    other.Open();
    // An empty option reads as "-", which keeps "nothing stored" apart from a stored 'N'.
    const auto stored = [&] {
        return other.SelectValue(QStringLiteral("SELECT COALESCE(DIFFERITASALVA, '-') FROM PUNTATORI"))
            .toString();
    };
    auto *documento = new TFDocumenti(Main);
    documento->setAttribute(Qt::WA_DeleteOnClose);
    documento->show();
    QStringList faults;
    for (const Leaving &leaving : kLeavings) {
        // The options as the company holds them when this window opens: empty.
        other.ExecSQL(QStringLiteral("UPDATE PUNTATORI SET DIFFERITASALVA = NULL"));
        // The row was emptied through the other connection, so the application's own dataset is
        // read again before the window opens; otherwise it could still hold the 'N' of the
        // previous round.
        ui::Guarded([] { Dati->Puntatori->Refresh(); });
        auto *differita = new orders::TFDifferita(*documento, QStringLiteral("Clienti"));
        differita->setAttribute(Qt::WA_DeleteOnClose);
        differita->show();
        const QPointer<QWidget> alive = differita;
        if (!test::Activated(differita)) {
            faults << QString::fromLatin1(leaving.how) +
                          QStringLiteral(": the window never took the keyboard");
            continue;
        }
        // Stored after the window opened on an empty option: the row goes from NULL to 'N', while
        // the clerk's box has not been touched.
        other.ExecSQL(QStringLiteral("UPDATE PUNTATORI SET DIFFERITASALVA = 'N'"));
        QStringList said;
        {
            // No answers are prepared, because no box is expected; one that does appear is found
            // in Texts().
            ui::DialogScript script;
            leaving.leave(*differita);
            said = script.Texts();
        }
        if (!said.isEmpty())
            faults << QString::fromLatin1(leaving.how) + QStringLiteral(": leaving said [") +
                          said.join(u'|') + u']';
        // Both tests are needed: a window that closed may be destroyed already, or hidden and
        // still waiting for its deletion.
        if (!alive.isNull() && alive->isVisible()) {
            faults << QString::fromLatin1(leaving.how) + QStringLiteral(": the window stayed");
            ui::DialogScript closing;
            closing.Answer(ui::mrNo).Answer(ui::mrNo);
            alive->close();
        }
        if (stored() != QLatin1String("N"))
            faults << QString::fromLatin1(leaving.how) + QStringLiteral(": stored ") + stored();
        QApplication::processEvents();
    }
    // A change of this clerk's own is still stored.
    ui::Guarded([] { Dati->Puntatori->Refresh(); });
    auto *differita = new orders::TFDifferita(*documento, QStringLiteral("Clienti"));
    differita->setAttribute(Qt::WA_DeleteOnClose);
    differita->show();
    // Stops the test here, since without the keyboard the click and the Esc below would prove
    // nothing about this window.
    ASSERT_TRUE(test::Activated(differita));
    test::ShowPage(*differita->Salva);
    QTest::mouseClick(differita->Salva, Qt::LeftButton, {}, QPoint(6, differita->Salva->height() / 2));
    {
        ui::DialogScript script;
        PressEsc(*differita);
        // Nobody else has saved since the refresh, so the change must go through without a
        // message; the next check finds 'S' in the database.
        EXPECT_EQ(script.Texts().join(u'|').toStdString(), "");
    }
    EXPECT_EQ(stored().toStdString(), "S");
    {
        ui::DialogScript closing;
        closing.Answer(ui::mrNo).Answer(ui::mrNo);
        documento->close();
    }
    EXPECT_EQ(faults.join(u'\n').toStdString(), "");
}

} // namespace
