/*
 * Shows the program's message, input and file boxes, or answers them from a script. Each asking
 * function first looks for a current DialogScript: if there is one, it records the dialog there
 * and takes the answer from its queue; otherwise it builds a Qt dialog, gives it an owner and runs
 * it modally. One button table supplies texts, Qt roles and result codes to both paths, so a
 * scripted answer is checked against the same set a user would see. The owner comes from shared
 * pointers to the window that last had a box or got the keyboard back, which must be set before
 * the next box asks for it. Errors end in the same message box, and the Italian texts come from
 * translators installed on the application.
 */
#include "platform/ui/Dialogs.h"

#include "platform/db/Error.h"
#include "platform/ui/AppFilter.h"
#include "platform/ui/JustShown.h"
#include "platform/ui/KeyboardBack.h"
#include "platform/ui/MissingField.h"
#include "platform/ui/Modal.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHash>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QTranslator>

namespace ui {

namespace {

// One row ties a Button flag to its Qt button, its result code and its texts. Boxes are built and
// scripted answers checked by walking these rows, so a flag without a row is neither shown nor
// counted.
struct ButtonInfo {
    Button button;
    QMessageBox::StandardButton standard; // NoButton: added as a plain button
    QMessageBox::ButtonRole role;
    int result;
    const char *qtSource; // source text of Qt's translation, null when Qt has none
    const char *italian;  // used when the translation lacks the text
};

// In the order the buttons are offered.
const ButtonInfo kButtons[] = {
    {Button::Yes, QMessageBox::Yes, QMessageBox::YesRole, mrYes, "&Yes", "&Sì"},
    {Button::No, QMessageBox::No, QMessageBox::NoRole, mrNo, "&No", "&No"},
    {Button::Ok, QMessageBox::Ok, QMessageBox::AcceptRole, mrOk, "OK", "OK"},
    {Button::Cancel, QMessageBox::Cancel, QMessageBox::RejectRole, mrCancel, "Cancel", "Annulla"},
    {Button::Abort, QMessageBox::Abort, QMessageBox::RejectRole, mrAbort, "Abort", "Interrompi"},
    {Button::Retry, QMessageBox::Retry, QMessageBox::AcceptRole, mrRetry, "Retry", "Riprova"},
    {Button::Ignore, QMessageBox::Ignore, QMessageBox::AcceptRole, mrIgnore, "Ignore", "Ignora"},
    {Button::All, QMessageBox::NoButton, QMessageBox::YesRole, mrAll, nullptr, "&Tutti"},
    {Button::NoToAll, QMessageBox::NoToAll, QMessageBox::NoRole, mrNoToAll, "N&o to All", "N&o a tutti"},
    {Button::YesToAll, QMessageBox::YesToAll, QMessageBox::YesRole, mrYesToAll, "Yes to &All", "Sì a &tutti"},
};

// A value without a row, None included, gets the Ok row; a caller that must tell None apart tests
// it first, as ResultOf does.
const ButtonInfo &InfoOf(Button button)
{
    for (const ButtonInfo &info : kButtons) {
        if (info.button == button) return info;
    }
    // The index relies on the row order: Ok is the third row, so a row put before it must move
    // this number too.
    return kButtons[2]; // Ok
}

// Gives None for a set such as Abort, Retry and Ignore; CreateMessageDlg then names no escape
// button and leaves the choice to Qt.
Button EscapeButton(Buttons buttons)
{
    if (buttons.testFlag(Button::Cancel)) return Button::Cancel;
    if (buttons.testFlag(Button::No)) return Button::No;
    if (buttons.testFlag(Button::Ok)) return Button::Ok;
    return Button::None;
}

// A requested button that is not in the set is ignored. No with Cancel gives No, because Cancel is
// what Esc answers and the loop skips it; Cancel alone is skipped too and comes back through the
// last return.
Button EffectiveDefault(Buttons buttons, Button requested)
{
    if (requested != Button::None && buttons.testFlag(requested)) return requested;
    if (buttons.testFlag(Button::Ok)) return Button::Ok;
    if (buttons.testFlag(Button::Yes)) return Button::Yes;
    for (const ButtonInfo &info : kButtons) {
        if (buttons.testFlag(info.button) && info.button != EscapeButton(buttons)) return info.button;
    }
    return EscapeButton(buttons);
}

QMessageBox::Icon IconOf(DialogType type)
{
    switch (type) {
    case DialogType::Information:
        return QMessageBox::Information;
    case DialogType::Warning:
        return QMessageBox::Warning;
    case DialogType::Error:
        return QMessageBox::Critical;
    case DialogType::Confirmation:
        return QMessageBox::Question;
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can warn when a new type is not handled.
    return QMessageBox::NoIcon;
}

int CountButtons(Buttons buttons)
{
    int count = 0;
    for (const ButtonInfo &info : kButtons) {
        if (buttons.testFlag(info.button)) ++count;
    }
    return count;
}

// Each push button carries its Button value under this property, and MessageDlg reads it back
// after the click. Qt's standard button could not serve for that, since All has none and is added
// as a plain button.
const char kButtonProperty[] = "v2kButton";

// Null is accepted and gives false, so the results of Qt's window lookups can be passed in
// directly.
bool IsOrdinaryWindow(const QWidget *widget)
{
    return widget != nullptr && widget->isVisible() && IsFormOrDialog(widget);
}

// The nearest window up the owners of a window that is no longer shown, that is.
QWidget *ShownOwnerOf(QWidget *window)
{
    // Each step goes to the top-level window that holds the parent; a window without a parent ends
    // the walk with null, and so does a null start.
    while (window != nullptr && !IsOrdinaryWindow(window))
        window = window->parentWidget() != nullptr ? window->parentWidget()->window() : nullptr;
    return window;
}

// The widget must not be null; callers test it with IsOrdinaryWindow first or pass an owner
// already found.
bool StaysOnTop(const QWidget *widget)
{
    return widget->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

} // namespace

namespace {
// The window the last box went to, or the keyboard was last given back to. While the window
// manager hands the focus back after a box nothing is active, and a second box asked right after
// the first belongs to the same window: closing it gives that window the keyboard again, never
// another one that stays on top.
QPointer<QWidget> g_lastOwner;
// The window the keyboard was given back to by the modal window that has just closed, until the
// program goes back to its event loop: the window manager may have activated another window
// meanwhile, and a box asked right away (an error about the file just chosen) belongs to this one.
QPointer<QWidget> g_givenBack;
// Numbers the calls of KeyboardReturnedTo, so that a queued reset can tell whether a later call
// has replaced the window it was queued for.
int g_givenBackTurn = 0;
} // namespace

// Sets both pointers: g_lastOwner stays until another owner is chosen, while g_givenBack lasts
// only until the queued reset runs.
void KeyboardReturnedTo(QWidget *window)
{
    g_lastOwner = window;
    g_givenBack = window;
    const int turn = ++g_givenBackTurn;
    // Queued, so it runs when an event loop next handles events, the loop of a box included. With
    // two calls in a row, turns 1 and 2, the first reset finds the counter at 2 and does nothing;
    // the second clears the pointer.
    QMetaObject::invokeMethod(
        qApp,
        [turn] {
            if (turn == g_givenBackTurn) g_givenBack = nullptr;
        },
        Qt::QueuedConnection);
}

// Lets a window that asks something at once own the box before the window manager has made it
// active. It must already be visible when the box is asked, or DialogOwner passes it over.
void AsksAsSoonAsShown(QWidget &window)
{
    KeyboardReturnedTo(&window);
}

// Null once the window is hidden or destroyed, or after the queued reset has run.
QWidget *KeyboardJustGivenBack()
{
    return IsOrdinaryWindow(g_givenBack) ? g_givenBack.data() : nullptr;
}

// The order of the tests matters: the window just given the keyboard comes before the active one,
// which the window manager may have chosen meanwhile. Names declared in one condition stay in
// scope in the later branches, which is how the owner of an active window that is no longer shown
// is looked up from the same pointer.
QWidget *DialogOwner()
{
    QPointer<QWidget> &last = g_lastOwner;
    QWidget *owner = nullptr;
    if (QWidget *modal = QApplication::activeModalWidget(); IsOrdinaryWindow(modal))
        owner = modal;
    else if (QWidget *back = KeyboardJustGivenBack(); back != nullptr)
        owner = back;
    else if (QWidget *active = QApplication::activeWindow(); IsOrdinaryWindow(active))
        owner = active;
    else if (QWidget *shown = ShownOwnerOf(active); shown != nullptr)
        owner = shown; // the active window has just closed: the box goes to the window it belonged to
    else if (QWidget *focus = QApplication::focusWidget();
             focus != nullptr && IsOrdinaryWindow(focus->window()))
        owner = focus->window();
    else if (IsOrdinaryWindow(last))
        owner = last;
    // Only a window found by the tests above is remembered. The choice made by the loop below is
    // not stored, so the next call starts again from the same tests.
    if (owner != nullptr) {
        last = owner;
        return owner;
    }
    // Otherwise the window the user sees in front is one that stays on top, if any.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!IsOrdinaryWindow(window)) continue;
        // The first ordinary window is taken, then replaced at most once, by the first one that
        // stays on top; after that the condition can no longer hold.
        if (owner == nullptr || (StaysOnTop(window) && !StaysOnTop(owner))) owner = window;
    }
    return owner;
}

// Call it before the dialog is shown: changing window flags on a visible widget hides it.
void KeepAboveOwners(QWidget &dialog)
{
    // A window manager keeps a box above the window it belongs to, but not above the other
    // windows that stay on top: the box joins their layer.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        // The dialog itself is left out, and one window that stays on top is enough to set the
        // flag.
        if (window != &dialog && IsOrdinaryWindow(window) && StaysOnTop(window)) {
            dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
            return;
        }
    }
}

QString ApplicationCaption()
{
    return QStringLiteral("Varnetica2000");
}

// Qt returns the source text when no translator knows it, so an equal text counts as untranslated
// and the table's word is used: "Cancel" without a catalogue becomes "Annulla". A translation
// equal to its source, as "OK" may be, also falls through, to the same word.
QString ButtonText(Button button)
{
    const ButtonInfo &info = InfoOf(button);
    if (info.qtSource != nullptr) {
        const QString translated = QCoreApplication::translate("QPlatformTheme", info.qtSource);
        if (translated != QLatin1String(info.qtSource)) return translated;
    }
    return QString::fromUtf8(info.italian);
}

// None is tested here because InfoOf would give it the Ok row and so turn no answer into mrOk.
int ResultOf(Button button)
{
    return button == Button::None ? mrNone : InfoOf(button).result;
}

// The caller owns the box and runs it. An empty set of buttons becomes OK, so that the box can be
// answered.
std::unique_ptr<QMessageBox> CreateMessageDlg(const QString &text, DialogType type, Buttons buttons,
                                              Button defaultButton, const QString &caption, QWidget *parent)
{
    if (buttons == Buttons()) buttons = Button::Ok;
    auto box = std::make_unique<QMessageBox>(parent);
    box->setWindowTitle(caption.isEmpty() ? ApplicationCaption() : caption);
    box->setText(text);
    box->setIcon(IconOf(type));
    // Both choices depend on the whole set, so they are settled before the loop adds the buttons
    // one by one in table order.
    const Button defaultChoice = EffectiveDefault(buttons, defaultButton);
    const Button escapeChoice = EscapeButton(buttons);
    for (const ButtonInfo &info : kButtons) {
        if (!buttons.testFlag(info.button)) continue;
        QPushButton *pushButton = info.standard != QMessageBox::NoButton
                                      ? box->addButton(info.standard)
                                      : box->addButton(ButtonText(info.button), info.role);
        // Set on standard buttons too, since Qt's own text for them stays English when no Italian
        // catalogue is installed.
        pushButton->setText(ButtonText(info.button));
        pushButton->setProperty(kButtonProperty, static_cast<unsigned>(info.button));
        if (info.button == defaultChoice) box->setDefaultButton(pushButton);
        if (info.button == escapeChoice) box->setEscapeButton(pushButton);
    }
    return box;
}

// The script gets the effective default rather than the requested one, because a message with a
// single button is answered with it.
int MessageDlg(const QString &text, DialogType type, Buttons buttons, Button defaultButton,
               const QString &caption)
{
    // Repeated here although CreateMessageDlg does the same: the script branch never gets there,
    // and the Esc result below needs the filled set.
    if (buttons == Buttons()) buttons = Button::Ok;
    if (DialogScript *script = DialogScript::Current()) {
        ShownDialog shown;
        shown.type = type;
        shown.buttons = buttons;
        shown.defaultButton = EffectiveDefault(buttons, defaultButton);
        shown.caption = caption.isEmpty() ? ApplicationCaption() : caption;
        shown.text = text;
        return script->AnswerMessage(shown);
    }
    auto box = CreateMessageDlg(text, type, buttons, defaultButton, caption, DialogOwner());
    KeepAboveOwners(*box);
    SuspendBusyCursor normalCursor;
    // Declared after the box it is given: locals are destroyed in reverse order, so the guard ends
    // while the box still exists.
    const KeyboardGivenBack givenBack(box.get());
    box->exec();
    QAbstractButton *clicked = box->clickedButton();
    // Without a clicked button the result is the one Esc stands for: mrNo for Yes and No, mrNone
    // when the set has no Cancel, No or OK.
    if (clicked == nullptr) return ResultOf(EscapeButton(buttons));
    return ResultOf(static_cast<Button>(clicked->property(kButtonProperty).toUInt()));
}

void ShowMessage(const QString &text)
{
    MessageDlg(text, DialogType::Information, Button::Ok);
}

// On Cancel the value keeps what the caller passed in, with the box as well as with a script.
bool InputQuery(const QString &caption, const QString &prompt, QString &value)
{
    const QString title = caption.isEmpty() ? ApplicationCaption() : caption;
    if (DialogScript *script = DialogScript::Current()) {
        ShownDialog shown;
        shown.kind = ShownDialog::Kind::Input;
        shown.buttons = mbOkCancel;
        shown.defaultButton = Button::Ok;
        shown.caption = title;
        shown.text = prompt;
        shown.value = value;
        return script->AnswerInput(shown, value);
    }
    QInputDialog dialog(DialogOwner());
    KeepAboveOwners(dialog);
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setTextValue(value);
    dialog.setOkButtonText(ButtonText(Button::Ok));
    dialog.setCancelButtonText(ButtonText(Button::Cancel));
    SuspendBusyCursor normalCursor;
    const KeyboardGivenBack givenBack(&dialog);
    if (dialog.exec() != QDialog::Accepted) return false;
    value = dialog.textValue();
    return true;
}

bool SaveFileName(const QString &caption, const QString &filter, QString &path)
{
    if (DialogScript *script = DialogScript::Current()) {
        ShownDialog shown;
        shown.kind = ShownDialog::Kind::SaveFile;
        shown.buttons = mbOkCancel;
        shown.defaultButton = Button::Ok;
        shown.caption = caption;
        shown.text = filter;
        shown.value = path;
        return script->AnswerInput(shown, path);
    }
    QFileDialog dialog(DialogOwner(), caption, path, filter);
    KeepAboveOwners(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.selectFile(path);
    SuspendBusyCursor normalCursor;
    {
        // The inner block ends the guard as soon as the dialog is over, before the path is handed
        // to the caller; the early return ends it too.
        const KeyboardGivenBack givenBack(&dialog);
        // An accepted dialog with no file counts as cancelled, which also keeps constFirst below
        // from being called on an empty list.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    }
    path = dialog.selectedFiles().constFirst();
    return true;
}

namespace {

// The first of the ";;"-separated filters ("Testo (*.txt *.asc)") whose patterns match the file.
QString FilterMatching(const QString &filters, const QString &path)
{
    const QStringList list = filters.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    const QString name = QFileInfo(path).fileName();
    for (const QString &filter : list) {
        const int open = filter.lastIndexOf(QLatin1Char('('));
        const int close = filter.lastIndexOf(QLatin1Char(')'));
        // For "Testo (*.txt *.asc)" the brackets are at 6 and 18, so 11 characters from 7 give
        // "*.txt *.asc". A filter without brackets is read as patterns from end to end.
        const QString patterns = open >= 0 && close > open ? filter.mid(open + 1, close - open - 1) : filter;
        for (const QString &pattern : patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // The expression is anchored, so the whole name must match: "*.txt" takes "NOTE.TXT",
            // as case is ignored, but not "note.txt.bak".
            const QRegularExpression expression(QRegularExpression::wildcardToRegularExpression(pattern),
                                                QRegularExpression::CaseInsensitiveOption);
            if (expression.match(name).hasMatch()) return filter;
        }
    }
    // When nothing matches the first filter is reported, or an empty string if the list is empty.
    return list.value(0);
}

} // namespace

namespace {

// Compared as a whole text to recognise the program filter, so ProgramFilter must build its list
// from this same constant.
const QString kProgrammi = QStringLiteral("Programmi (*)");

// The files a program filter lists: those the user may run, and every folder to walk through.
class RunnableFiles : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    // The rows already loaded are filtered again at once; without that the list would keep showing
    // what the previous filter let through.
    void SetActive(bool active)
    {
        m_active = active;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        // The row and parent belong to the source model, so the index is made there. While
        // inactive, or over a model that is not a file system, every row passes.
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (!m_active || files == nullptr) return true;
        const QFileInfo info = files->fileInfo(files->index(row, 0, parent));
        return info.isDir() || info.isExecutable();
    }

private:
    bool m_active = false;
};

// The filter of the list that a dialog reports as chosen: with the patterns hidden it reports the
// filter's name alone.
QString FilterNamed(const QString &filters, const QString &chosen)
{
    // "Programmi" finds "Programmi (*)" because the part before " (" is compared as well; a full
    // filter text matches directly, and an unlisted one comes back unchanged.
    for (const QString &filter : filters.split(QStringLiteral(";;"), Qt::SkipEmptyParts))
        if (filter == chosen || filter.section(QStringLiteral(" ("), 0, 0) == chosen) return filter;
    return chosen;
}

// A name filter cannot tell a program from another file here: the dialog's list does. The
// patterns are hidden, as "(*)" would read as every file.
void ListRunnableFiles(QFileDialog &dialog, const QString &filters)
{
    // A proxy model has no effect on a native dialog, so Qt's own is forced first.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    // The dialog is the parent and deletes it.
    auto *runnable = new RunnableFiles(&dialog);
    dialog.setProxyModel(runnable);
    // Captured by value, because the connection calls this after the function has returned.
    const auto follow = [runnable, filters](const QString &filter) {
        runnable->SetActive(FilterNamed(filters, filter) == kProgrammi);
    };
    QObject::connect(&dialog, &QFileDialog::filterSelected, runnable, follow);
    // The signal comes only when a filter is picked, so the one selected at the start is applied
    // by hand.
    follow(dialog.selectedNameFilter());
}

} // namespace

// The program filter comes first, so a dialog starts with it. Under a script its "*" matches any
// file name, so it is also the one reported.
QString ProgramFilter()
{
    return kProgrammi + QStringLiteral(";;Tutti (*)");
}

bool OpenFileName(const QString &caption, const QString &filter, QString &path, QString *chosenFilter)
{
    if (DialogScript *script = DialogScript::Current()) {
        ShownDialog shown;
        shown.kind = ShownDialog::Kind::OpenFile;
        shown.buttons = mbOkCancel;
        shown.defaultButton = Button::Ok;
        shown.caption = caption;
        shown.text = filter;
        shown.value = path;
        if (!script->AnswerInput(shown, path)) return false;
        // No dialog exists to report a filter here, so it is worked out from the path typed. A
        // cancelled input has returned already and leaves chosenFilter untouched.
        if (chosenFilter != nullptr) *chosenFilter = FilterMatching(filter, path);
        return true;
    }
    QFileDialog dialog(QApplication::activeWindow(), caption, path, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (filter.split(QStringLiteral(";;")).contains(kProgrammi)) ListRunnableFiles(dialog, filter);
    // A folder only sets where the dialog starts; selecting is for a file that exists.
    if (QFileInfo(path).isFile()) dialog.selectFile(path);
    SuspendBusyCursor normalCursor;
    {
        const KeyboardGivenBack givenBack(&dialog);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    }
    path = dialog.selectedFiles().constFirst();
    // With the patterns hidden the dialog gives only the name; the full text is restored so that
    // callers compare the same form as under a script.
    if (chosenFilter != nullptr) *chosenFilter = FilterNamed(filter, dialog.selectedNameFilter());
    return true;
}

// The abort is tested first so that no later step can show it. If the missing field cannot be
// pointed out in the window, the error goes on to the ordinary box.
void ShowError(const std::exception &error)
{
    if (dynamic_cast<const db::Abort *>(&error) != nullptr) return;
    const auto *dbError = dynamic_cast<const db::Error *>(&error);
    // A required value missing is named as the window in front shows it, with the focus put there.
    if (dbError != nullptr && dbError->Fault() == db::ServerFault::Required) {
        QWidget *window = QApplication::activeWindow();
        if (window == nullptr && QApplication::focusWidget() != nullptr)
            window = QApplication::focusWidget()->window();
        if (window != nullptr && ShowMissingField(*window, dbError->FieldName())) return;
    }
    // Any other exception has only what(), which is read as UTF-8.
    const QString text = dbError != nullptr ? dbError->Message() : QString::fromUtf8(error.what());
    MessageDlg(text, DialogType::Error, Button::Ok);
}

namespace {

// Qt 6 asks for the file dialog's kinds of entry ("Folder", "Drive", "Shortcut") under a context
// its Italian catalogue does not have yet; the catalogue holds the same words under the file
// dialog's own context, where Qt 5 asked for them.
class MovedFileDialogWords : public QTranslator {
public:
    // The catalogue is watched, not owned: the pointer turns null if it is destroyed, and
    // translate then finds nothing.
    MovedFileDialogWords(const QTranslator &qt, QObject *parent) : QTranslator(parent), m_qt(&qt) {}
    // No catalogue is loaded into this object, so the base class would report it as empty although
    // it does answer.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *disambiguation,
                      int n) const override
    {
        // A null string means not translated here, and Qt goes on to the next translator.
        if (m_qt == nullptr || qstrcmp(context, "QAbstractFileIconProvider") != 0) return QString();
        return m_qt->translate("QFileDialog", sourceText, disambiguation, n);
    }

private:
    QPointer<const QTranslator> m_qt;
};

} // namespace

bool InstallItalianTranslations(QApplication &app)
{
    const QString name = QStringLiteral("qtbase_it");
    // The object name marks the catalogue as installed, so a second call returns true without
    // adding the translators twice.
    if (app.findChild<QTranslator *>(name, Qt::FindDirectChildrenOnly) != nullptr) return true;
    auto translator = std::make_unique<QTranslator>();
    // On failure the unique_ptr deletes the translator and the application is left unchanged.
    if (!translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return false;
    translator->setObjectName(name);
    // The application becomes the owner before release() gives up the pointer, so the translator
    // lives as long as the application does.
    translator->setParent(&app);
    QTranslator *qt = translator.release();
    app.installTranslator(qt);
    // Installed after Qt's catalogue, so asked first.
    app.installTranslator(new MovedFileDialogWords(*qt, &app));
    return true;
}

// --- DialogScript ---

namespace {
// The innermost live script; m_previous links it to the outer ones.
DialogScript *g_currentScript = nullptr;

// Names a dialog in failure messages. File dialogs go by their caption, since their text holds the
// filter.
QString Describe(const ShownDialog &shown)
{
    switch (shown.kind) {
    case ShownDialog::Kind::Input:
        return QStringLiteral("input \"%1\"").arg(shown.text);
    case ShownDialog::Kind::SaveFile:
    case ShownDialog::Kind::OpenFile:
        return QStringLiteral("file name \"%1\"").arg(shown.caption);
    case ShownDialog::Kind::Message:
        break;
    }
    return QStringLiteral("message \"%1\"").arg(shown.text);
}
} // namespace

DialogScript::DialogScript() : m_previous(g_currentScript)
{
    g_currentScript = this;
}

// Puts the outer script back, so scripts must end in the reverse order of their creation, as
// nested local variables do.
DialogScript::~DialogScript()
{
    g_currentScript = m_previous;
}

DialogScript *DialogScript::Current()
{
    return g_currentScript;
}

// Returns the script itself, so answers can be chained in the order the dialogs will ask:
// Answer(mrYes).Type("abc") serves a question, then an input.
DialogScript &DialogScript::Answer(int result)
{
    m_answers.push_back(Scripted{false, result, QString(), false});
    return *this;
}

DialogScript &DialogScript::Type(const QString &text)
{
    m_answers.push_back(Scripted{true, mrOk, text, true});
    return *this;
}

DialogScript &DialogScript::CancelInput()
{
    m_answers.push_back(Scripted{true, mrCancel, QString(), false});
    return *this;
}

// In the order shown; a file dialog contributes its filter here, not its caption.
QStringList DialogScript::Texts() const
{
    QStringList texts;
    for (const ShownDialog &shown : m_shown)
        texts << shown.text;
    return texts;
}

// The reference points into the vector, so it holds only until the next dialog is recorded.
const ShownDialog &DialogScript::Last() const
{
    if (m_shown.empty()) throw ScriptError("no dialog was shown");
    return m_shown.back();
}

// The message is stored before the throw, so Errors() still has it if the exception is caught on
// the way.
void DialogScript::Fail(const QString &message)
{
    m_errors << message;
    throw ScriptError(message.toStdString());
}

// The dialog is recorded before it is answered, so one that fails still appears in Shown(), with
// its result left at mrNone.
int DialogScript::AnswerMessage(ShownDialog shown)
{
    m_shown.push_back(shown);
    ShownDialog &recorded = m_shown.back();
    // With one button the effective default is that button, so Cancel alone gives mrCancel, and
    // the queue stays as it was.
    if (CountButtons(shown.buttons) == 1) {
        recorded.result = ResultOf(shown.defaultButton);
        return recorded.result;
    }
    if (m_answers.empty()) Fail(QStringLiteral("no scripted answer for %1").arg(Describe(shown)));
    const Scripted answer = m_answers.front();
    // Taken off before it is checked, so an answer that does not fit is used up all the same.
    m_answers.pop_front();
    if (answer.input) Fail(QStringLiteral("an input was scripted, but %1 was shown").arg(Describe(shown)));
    bool offered = false;
    for (const ButtonInfo &info : kButtons) {
        // Answers are result codes, not flags, so they are compared through the table: mrCancel
        // scripted for a Yes and No question finds no row and fails.
        if (shown.buttons.testFlag(info.button) && info.result == answer.result) offered = true;
    }
    if (!offered) {
        Fail(QStringLiteral("scripted answer %1 is not a button of %2")
                 .arg(answer.result)
                 .arg(Describe(shown)));
    }
    recorded.result = answer.result;
    return answer.result;
}

// Every input takes an answer from the queue, unlike messages with one button. The record keeps
// the value offered; the text typed goes only to the caller's value, which a cancelled input
// leaves alone.
bool DialogScript::AnswerInput(ShownDialog shown, QString &value)
{
    m_shown.push_back(shown);
    ShownDialog &recorded = m_shown.back();
    if (m_answers.empty()) Fail(QStringLiteral("no scripted answer for %1").arg(Describe(shown)));
    const Scripted answer = m_answers.front();
    m_answers.pop_front();
    if (!answer.input) Fail(QStringLiteral("a button was scripted, but %1 was shown").arg(Describe(shown)));
    recorded.result = answer.result;
    if (answer.accepted) value = answer.text;
    return answer.accepted;
}

} // namespace ui
