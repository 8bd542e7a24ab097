/*
 * Exercises the dialog layer in two ways. While a DialogScript is alive, calls such as MessageDlg,
 * InputQuery and OpenFileName take their results from its queue and leave a record that the test
 * reads afterwards. Without one, a real Qt dialog opens and blocks the caller, so the test
 * schedules a zero-delay timer first; its lambda runs inside the dialog's event loop, looks at or
 * drives the window, and closes it. Other tests examine widgets that are built but not run
 * modally, or check how ShowError and Guarded turn exceptions into boxes.
 */
#include "platform/ui/Dialogs.h"
#include "platform/db/Error.h"
#include "platform/ui/Guarded.h"
#include "support/ActiveWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace ui;

namespace {

// Button texts carry a mnemonic marker, so "&No" must become "No" before it is compared. The
// parameter is a copy, which leaves the caller's string as it was.
QString Plain(QString text)
{
    return text.remove(QLatin1Char('&'));
}

QStringList ButtonTexts(const QMessageBox &box)
{
    QStringList texts;
    for (QAbstractButton *button : box.buttons())
        texts << Plain(button->text());
    // Sorting makes the comparison independent of the order in which the box holds its buttons;
    // expected lists must therefore be written in sorted order too.
    texts.sort();
    return texts;
}

// A folder with two programs (one a script), a document and a subfolder.
class ProgramsFolder {
public:
    ProgramsFolder()
    {
        // Opening a file for writing is enough to create it; the files stay empty, since the tests
        // look at names and permissions.
        for (const char *name : {"copia-negozio", "avvia.sh", "note.txt"}) {
            QFile file(m_dir.filePath(QLatin1String(name)));
            file.open(QIODevice::WriteOnly);
            // The execute bit is what sets the programs apart, not the name: "copia-negozio" has
            // no extension at all, and note.txt is the one file left without the bit.
            const bool program = QLatin1String(name) != QLatin1String("note.txt");
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner |
                                (program ? QFile::ExeOwner : QFile::Permissions()));
        }
        QDir(m_dir.path()).mkdir(QStringLiteral("script"));
    }
    QString Path() const { return m_dir.path(); }
    QString FilePath(const QString &name) const { return m_dir.filePath(name); }

private:
    // The folder is deleted with this object, so a ProgramsFolder must outlive any dialog that
    // reads it.
    QTemporaryDir m_dir;
};

// The names the file dialog lists in its folder once the folder is read, sorted.
QStringList ListedNames(QFileDialog &dialog)
{
    // "listView" is the object name inside Qt's own file dialog; a native dialog has no such
    // child, and the search then gives null.
    auto *list = dialog.findChild<QListView *>(QStringLiteral("listView"));
    auto *files = dialog.findChild<QFileSystemModel *>();
    // Failures come back as a one-entry marker list, so the caller's comparison fails with a
    // readable reason instead of a crash on a null pointer.
    if (list == nullptr || files == nullptr) return {QStringLiteral("<no list>")};
    const QModelIndex folder = files->index(dialog.directory().absolutePath());
    // The model reads the folder in the background, so rows arrive while the event loop runs. Four
    // is the three files plus the subfolder of ProgramsFolder; adding an entry there means
    // changing this number. The count comes from the file system model, not the list, because a
    // filter may leave fewer rows in the list.
    if (!QTest::qWaitFor([&] { return !files->canFetchMore(folder) && files->rowCount(folder) == 4; }))
        return {QStringLiteral("<folder not read>")};
    QStringList names;
    // Names are read through the list's own model and root, which gives what the user sees after
    // filtering: three rows under the program filter, although the model below holds four.
    for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
        names << list->model()->index(row, 0, list->rootIndex()).data().toString();
    names.sort();
    return names;
}

} // namespace

TEST(DialogScriptTest, AnswersFromTheQueueAndRecordsWhatWasShown)
{
    DialogScript script;
    script.Answer(mrNo).Type(QStringLiteral("Rossi")).CancelInput();

    // A plain message takes nothing from the queue: mrNo is still there for the question that
    // follows, then "Rossi" for the first input and the cancellation for the second.
    ShowMessage(QStringLiteral("Operazione completata"));
    EXPECT_EQ(MessageDlg(QStringLiteral("Confermo variazioni effettuate per il record corrente?"),
                         DialogType::Warning, mbYesNoCancel),
              mrNo);
    QString name = QStringLiteral("iniziale");
    EXPECT_TRUE(InputQuery(QStringLiteral("Ricerca"), QStringLiteral("Nome"), name));
    EXPECT_EQ(name, QStringLiteral("Rossi"));
    // A cancelled input must leave the caller's variable untouched, hence a starting value that
    // can be recognised.
    QString kept = QStringLiteral("resta");
    EXPECT_FALSE(InputQuery(QString(), QStringLiteral("Codice"), kept));
    EXPECT_EQ(kept, QStringLiteral("resta"));

    EXPECT_EQ(script.Pending(), 0);
    EXPECT_TRUE(script.Errors().isEmpty());
    // Stops the test here if the count is wrong, since the lines below index into the list. The
    // four are the message, the question and both inputs, the cancelled one included.
    ASSERT_EQ(script.Shown().size(), 4u);
    const ShownDialog &message = script.Shown()[0];
    EXPECT_EQ(message.type, DialogType::Information);
    EXPECT_EQ(message.buttons, mbOk);
    EXPECT_EQ(message.result, mrOk);
    const ShownDialog &question = script.Shown()[1];
    EXPECT_EQ(question.type, DialogType::Warning);
    EXPECT_EQ(question.buttons, mbYesNoCancel);
    // The call named no default button, so this is the one chosen for it out of Yes, No and
    // Cancel.
    EXPECT_EQ(question.defaultButton, Button::Yes);
    EXPECT_EQ(question.caption, QStringLiteral("Varnetica2000"));
    EXPECT_EQ(question.result, mrNo);
    const ShownDialog &input = script.Shown()[2];
    EXPECT_EQ(input.kind, ShownDialog::Kind::Input);
    EXPECT_EQ(input.caption, QStringLiteral("Ricerca"));
    EXPECT_EQ(input.text, QStringLiteral("Nome"));
    // The record keeps the value the input opened with, not the "Rossi" typed into it.
    EXPECT_EQ(input.value, QStringLiteral("iniziale"));
    // The last input was given an empty caption and is recorded under the application's title.
    EXPECT_EQ(script.Last().caption, QStringLiteral("Varnetica2000"));
    EXPECT_EQ(script.Texts().at(0), QStringLiteral("Operazione completata"));
}

// Three ways a script can fail to answer: an empty queue, an answer the box does not offer, and an
// answer of the wrong kind. Each one throws ScriptError and is also kept in Errors(). The blocks
// use separate scripts so that the error counts start from zero.
TEST(DialogScriptTest, FailsLoudlyWhenItCannotAnswer)
{
    {
        DialogScript script;
        EXPECT_THROW(MessageDlg(QStringLiteral("Procedo?"), DialogType::Confirmation, mbYesNo), ScriptError);
        EXPECT_EQ(script.Errors().size(), 1);
        // The box is recorded even though no answer was found for it.
        EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Procedo?")});
    }
    {
        DialogScript script;
        // mrOk is queued, but the box offers Yes and No, so the answer is refused rather than
        // returned.
        script.Answer(mrOk);
        EXPECT_THROW(MessageDlg(QStringLiteral("Procedo?"), DialogType::Confirmation, mbYesNo), ScriptError);
        EXPECT_EQ(script.Errors().size(), 1);
    }
    {
        DialogScript script;
        script.Answer(mrYes);
        QString value;
        EXPECT_THROW(InputQuery(QString(), QStringLiteral("Codice"), value), ScriptError);
        // The failed input has to have used up mrYes for the next check to hold: were it still at
        // the front, the question would accept it and not throw. The typed "x" is now what the
        // question meets.
        script.Type(QStringLiteral("x"));
        EXPECT_THROW(MessageDlg(QStringLiteral("Procedo?"), DialogType::Confirmation, mbYesNo), ScriptError);
        EXPECT_EQ(script.Errors().size(), 2);
    }
}

// Scripts nest: the newest one answers, and its destruction makes the previous one current again
// with its queue intact. Boxes are recorded by the script that answered them, so the outer one
// knows of "b" and not of "a".
TEST(DialogScriptTest, InnerScriptAnswersAndOuterOneReturns)
{
    DialogScript outer;
    outer.Answer(mrYes);
    {
        DialogScript inner;
        inner.Answer(mrNo);
        EXPECT_EQ(MessageDlg(QStringLiteral("a"), DialogType::Confirmation, mbYesNo), mrNo);
        EXPECT_EQ(DialogScript::Current(), &inner);
    }
    EXPECT_EQ(DialogScript::Current(), &outer);
    EXPECT_EQ(MessageDlg(QStringLiteral("b"), DialogType::Confirmation, mbYesNo), mrYes);
    EXPECT_EQ(outer.Texts(), QStringList{QStringLiteral("b")});
}

TEST(DialogScriptTest, OpenFileNameIsScriptedAndTellsTheFilterOfTheFileTyped)
{
    // The cases cover a match that ignores case (.EDI against *.edi), a second pattern within one
    // filter (*.asc), and a fallback to the catch-all entry for .jpg.
    const QString filters = QStringLiteral("Testo (*.txt *.asc);;EDI (*.edi);;Tutti (*.*)");
    struct Case {
        QString typed;
        QString filter;
    } const cases[] = {
        {QStringLiteral("/tmp/ordine.EDI"), QStringLiteral("EDI (*.edi)")},
        {QStringLiteral("/tmp/righe.asc"), QStringLiteral("Testo (*.txt *.asc)")},
        {QStringLiteral("/tmp/foto.jpg"), QStringLiteral("Tutti (*.*)")},
    };
    for (const Case &c : cases) {
        ui::DialogScript script;
        script.Type(c.typed);
        QString path = QStringLiteral("/tmp");
        QString filter;
        ASSERT_TRUE(ui::OpenFileName(QStringLiteral("Apri"), filters, path, &filter));
        EXPECT_EQ(path, c.typed);
        EXPECT_EQ(filter, c.filter);
        EXPECT_EQ(script.Last().kind, ui::ShownDialog::Kind::OpenFile);
        EXPECT_EQ(script.Last().caption, QStringLiteral("Apri"));
        // The path passed in is recorded as the starting value, while the same variable comes back
        // holding the typed file.
        EXPECT_EQ(script.Last().value, QStringLiteral("/tmp"));
    }
    ui::DialogScript script;
    script.CancelInput();
    QString path = QStringLiteral("/tmp/invariato.txt");
    EXPECT_FALSE(ui::OpenFileName(QString(), filters, path));
    EXPECT_EQ(path, QStringLiteral("/tmp/invariato.txt"));
}

// Programs carry no extension here: the program filter lists the files the user may run, and
// "Tutti" every file; the user switches with the keyboard and types the name.
TEST(DialogsTest, TheProgramFilterListsTheFilesThatRun)
{
    const ProgramsFolder folder;
    QStringList programs, all;
    // Must be scheduled before OpenFileName, which does not return until the dialog closes. The
    // locals captured by reference are still alive then, because the lambda runs during that call.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        programs = ListedNames(*dialog);
        auto *kinds = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        // Closing the dialog lets OpenFileName return false and the test fail; a bare return would
        // leave it open and the test waiting.
        if (kinds == nullptr || name == nullptr) return dialog->reject();
        // Moves from the program filter to the next entry, "Tutti", as a user would with the
        // keyboard.
        QTest::keyClick(kinds, Qt::Key_Down);
        all = ListedNames(*dialog);
        QTest::keyClicks(name, QStringLiteral("copia-negozio"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    QString path = folder.Path();
    QString filter;
    ASSERT_TRUE(OpenFileName(QStringLiteral("Procedura Backup"), ProgramFilter(), path, &filter));
    // The subfolder stays listed under the program filter, so the user can still enter it;
    // note.txt is what drops out.
    EXPECT_EQ(programs, (QStringList{"avvia.sh", "copia-negozio", "script"}));
    EXPECT_EQ(all, (QStringList{"avvia.sh", "copia-negozio", "note.txt", "script"}));
    EXPECT_EQ(path, folder.FilePath(QStringLiteral("copia-negozio")));
    // The filter reported is the one selected when the dialog was accepted, not the one it opened
    // with.
    EXPECT_EQ(filter, QStringLiteral("Tutti (*)"));
}

// Qt's Italian catalogue lacks the file dialog's kinds of entry where Qt 6 asks for them.
TEST(DialogsTest, TheFileDialogNamesItsEntriesInItalian)
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(InstallItalianTranslations(*app));
    const ProgramsFolder folder;
    QFileDialog dialog(nullptr, QString(), folder.Path());
    // The list and the file system model searched for below exist as children in Qt's own dialog,
    // not in a native one.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.show();
    // Waits for the folder to be read as well as counting. A marker list has size one, so a failed
    // search stops the test before the model pointer is used.
    ASSERT_EQ(ListedNames(dialog).size(), 4);
    auto *files = dialog.findChild<QFileSystemModel *>();
    const QModelIndex subfolder = files->index(folder.FilePath(QStringLiteral("script")));
    EXPECT_EQ(files->type(subfolder), QStringLiteral("Cartella"));
    // Column 2 of QFileSystemModel is the kind of entry, after name and size.
    EXPECT_EQ(files->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Tipo"));
}

TEST(DialogsTest, ShowErrorShowsTheMessageAndNothingForAnAbort)
{
    DialogScript script;
    ShowError(db::Error(QStringLiteral("Parametro 'x' non trovato")));
    ShowError(std::runtime_error("disk full"));
    // An abort leaves no record, which is why three calls give two boxes.
    ShowError(db::Abort());
    ASSERT_EQ(script.Shown().size(), 2u);
    EXPECT_EQ(script.Shown()[0].type, DialogType::Error);
    EXPECT_EQ(script.Shown()[0].text, QStringLiteral("Parametro 'x' non trovato"));
    EXPECT_EQ(script.Shown()[1].text, QStringLiteral("disk full"));
}

TEST(DialogsTest, MessageBoxHasItalianButtonsFromQtTranslation)
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(InstallItalianTranslations(*app));
    EXPECT_TRUE(InstallItalianTranslations(*app)); // a second call changes nothing
    // The translation itself, not our fallback, provides the standard texts.
    EXPECT_EQ(Plain(QCoreApplication::translate("QPlatformTheme", "&Yes")), QStringLiteral("Sì"));

    // CreateMessageDlg returns the box without running it, so no script or timer is needed to look
    // at it.
    auto box = CreateMessageDlg(QStringLiteral("Eliminare?"), DialogType::Confirmation,
                                Button::Ok | Button::Yes | Button::No | Button::Cancel);
    EXPECT_EQ(ButtonTexts(*box), (QStringList{"Annulla", "No", "OK", "Sì"}));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Varnetica2000"));
    EXPECT_EQ(box->icon(), QMessageBox::Question);
    EXPECT_EQ(box->text(), QStringLiteral("Eliminare?"));
}

TEST(DialogsTest, DefaultAndEscapeButtons)
{
    struct Case {
        Buttons buttons;
        Button requested;
        QString expectedDefault;
        QString expectedEscape;
    };
    // With no request, Yes or OK becomes the default in the first and third cases, and "Tutti" in
    // the last, where neither is offered. Escape goes to Cancel when it is offered and otherwise
    // to No.
    const Case cases[] = {
        {mbYesNo, Button::None, "Sì", "No"},
        {mbYesNoCancel, Button::No, "No", "Annulla"},
        {mbOkCancel, Button::None, "OK", "Annulla"},
        {mbYesNo, Button::Cancel, "Sì", "No"}, // a default that is not offered is ignored
        {Button::All | Button::Cancel, Button::None, "Tutti", "Annulla"},
    };
    for (const Case &c : cases) {
        auto box = CreateMessageDlg(QStringLiteral("?"), DialogType::Warning, c.buttons, c.requested);
        ASSERT_NE(box->defaultButton(), nullptr);
        EXPECT_EQ(Plain(box->defaultButton()->text()), c.expectedDefault);
        ASSERT_NE(box->escapeButton(), nullptr);
        EXPECT_EQ(Plain(box->escapeButton()->text()), c.expectedEscape);
    }
}

// A failed step of a handler: shown, except a silent stop; a script that cannot answer reaches
// the test through every handler that shows failures.
TEST(GuardedTest, ShowsFailuresKeepsAbortsQuietAndLetsScriptErrorsThrough)
{
    DialogScript script;
    EXPECT_TRUE(Guarded([] {}));
    EXPECT_FALSE(Guarded([] { throw db::Error(QStringLiteral("Valore non valido")); }));
    // An abort still counts as failure for the caller, but the single text checked below shows
    // that it raised no box.
    EXPECT_FALSE(Guarded([] { throw db::Abort(); }));
    EXPECT_EQ(script.Texts(), QStringList{QStringLiteral("Valore non valido")});

    // The queue is empty, so this question throws ScriptError.
    const auto unanswered = [] { MessageDlg(QStringLiteral("Procedo?"), DialogType::Confirmation, mbYesNo); };
    EXPECT_THROW(Guarded(unanswered), ScriptError);
    bool swallowed = false;
    try {
        // The inner handler stands for ordinary code that catches std::exception. ScriptError must
        // pass it by, which holds as long as it does not derive from std::exception; otherwise
        // such code would hide a script's failure from the test.
        try {
            unanswered();
        } catch (const std::exception &) {
            swallowed = true;
        }
    } catch (const ScriptError &) {
    }
    EXPECT_FALSE(swallowed);
}

// A box raised from (or while) a window that stays on top belongs to that window and joins its
// layer, so that no window covers it; with nothing active it goes to the window in front.
TEST(DialogsTest, BoxesBelongToTheWindowInFrontAndStayAboveIt)
{
    QWidget ordinary;
    ordinary.setWindowTitle(QStringLiteral("Principale"));
    QWidget journal;
    journal.setWindowTitle(QStringLiteral("Primanota"));
    journal.setWindowFlag(Qt::WindowStaysOnTopHint);
    ordinary.show();
    journal.show();
    for (bool activate : {true, false}) {
        SCOPED_TRACE(activate ? "journal active" : "nothing active");
        if (activate) {
            ASSERT_TRUE(test::Activated(&journal));
        } else {
            // Second pass: no window is active, so the owner cannot be taken from the active
            // window and must still come out as the journal.
            QApplication::setActiveWindow(nullptr);
            ASSERT_EQ(QApplication::activeWindow(), nullptr);
        }
        QWidget *parent = nullptr;
        bool onTop = false;
        // Runs once the box's event loop has started. The owner and flag are copied out here
        // because they are checked after MessageDlg has returned.
        QTimer::singleShot(0, [&] {
            QWidget *box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            parent = box->parentWidget();
            onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            static_cast<QDialog *>(box)->reject();
        });
        ui::MessageDlg(QStringLiteral("Registrazione non riuscita."), ui::DialogType::Error, ui::mbOk);
        EXPECT_EQ(parent, &journal);
        EXPECT_TRUE(onTop);
    }
}

// A refused registration shows two boxes in a row, and between them the window manager has given
// the focus back to no window yet: the second box belongs to the form of the first, not to a main
// window that stays on top (whose activation, once the box is closed, would bring it in front).
TEST(DialogsTest, ASecondBoxBelongsToTheFormOfTheFirst)
{
    QWidget principale;
    principale.setWindowTitle(QStringLiteral("Principale"));
    // The main window is the tempting wrong owner: it stays on top, while the form is an ordinary
    // window.
    principale.setWindowFlag(Qt::WindowStaysOnTopHint);
    QWidget form;
    form.setWindowTitle(QStringLiteral("Primanota"));
    principale.show();
    form.show();
    ASSERT_TRUE(test::Activated(&form));
    QList<QWidget *> owners;
    const auto closeTheBox = [&owners] {
        QWidget *box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        owners << box->parentWidget();
        static_cast<QDialog *>(box)->reject();
    };
    // A single-shot timer fires once, so it is set again before the second box; without it that
    // box would stay open and block the test.
    QTimer::singleShot(0, closeTheBox);
    ui::MessageDlg(QStringLiteral("Registrazione non riuscita."), ui::DialogType::Error, ui::mbOk);
    // Reproduces the moment between the two boxes when no window has the focus.
    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    QTimer::singleShot(0, closeTheBox);
    ui::MessageDlg(QStringLiteral("Nessun movimento inserito in distinta"), ui::DialogType::Error, ui::mbOk);
    EXPECT_EQ(owners, (QList<QWidget *>{&form, &form}));
}
