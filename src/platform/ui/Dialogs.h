#pragma once

#include "platform/ui/ModalResult.h"

#include <QFlags>
#include <QString>
#include <QStringList>

#include <deque>
#include <exception>
#include <memory>
#include <string>
#include <vector>

class QApplication;
class QMessageBox;
class QWidget;

// Every message, question and input box of the program goes through these functions, so that
// a test can script the answers (DialogScript) and read what was shown.
namespace ui {

enum class DialogType { Information, Warning, Error, Confirmation };

enum class Button : unsigned {
    None = 0,
    Ok = 0x1,
    Cancel = 0x2,
    Yes = 0x4,
    No = 0x8,
    Abort = 0x10,
    Retry = 0x20,
    Ignore = 0x40,
    All = 0x80,
    NoToAll = 0x100,
    YesToAll = 0x200
};
Q_DECLARE_FLAGS(Buttons, Button)

} // namespace ui

Q_DECLARE_OPERATORS_FOR_FLAGS(ui::Buttons)

namespace ui {

inline constexpr Buttons mbOk = Button::Ok;
inline constexpr Buttons mbOkCancel = Button::Ok | Button::Cancel;
inline constexpr Buttons mbYesNo = Button::Yes | Button::No;
inline constexpr Buttons mbYesNoCancel = Button::Yes | Button::No | Button::Cancel;

// The caption of message boxes when none is given.
QString ApplicationCaption();

// An information box with an OK button.
void ShowMessage(const QString &text);
// Shows the text with the buttons and returns the result of the button pressed (mrYes...).
// Without a default button the default is OK, else Yes, else the first button Esc does not
// answer; Esc answers Cancel, else No, else OK.
int MessageDlg(const QString &text, DialogType type, Buttons buttons, Button defaultButton = Button::None,
               const QString &caption = QString());
// Asks for one line of text; on OK stores it in value and returns true.
bool InputQuery(const QString &caption, const QString &prompt, QString &value);
// Asks for the name of a file to write, proposing the given path; on confirmation stores the
// chosen path in path and returns true. The filter is in Qt's form ("PDF (*.pdf)").
bool SaveFileName(const QString &caption, const QString &filter, QString &path);
// Asks for an existing file to read, starting from the given path (a file or a folder); on
// confirmation stores the chosen path in path and returns true. Scripted like SaveFileName. The
// filter may list several, separated by ";;"; `chosenFilter` then receives the one in use (under a
// script, the first whose patterns match the file typed).
bool OpenFileName(const QString &caption, const QString &filter, QString &path,
                  QString *chosenFilter = nullptr);
// The filters of a file dialog that chooses a program to run: "Programmi", the files the user
// may run (on this system programs carry no extension), then "Tutti". OpenFileName shows every
// folder with either.
QString ProgramFilter();

// Shows the message of a failure as an error box; a silent abort (db::Abort) shows nothing.
void ShowError(const std::exception &error);

// Loads Qt's Italian translation (qtbase_it) so that standard texts of Qt's own widgets are
// Italian, and after it the program's own words for the few texts that catalogue lacks (the
// file dialog's "Folder"). Returns false when Qt's translation file is missing.
bool InstallItalianTranslations(QApplication &app);
// The window a box belongs to: the modal dialog in front, else the active window, else the
// window that has the focus, else the window the previous box belonged to while it is still
// shown, else a visible window that stays on top, else any visible window.
QWidget *DialogOwner();
// Puts a box that is about to be shown above every window that stays on top, so that a box
// raised by one of them (or while one is open) is never drawn behind it.
void KeepAboveOwners(QWidget &dialog);

// The Italian text of a button, from Qt's translation when it has one.
QString ButtonText(Button button);
int ResultOf(Button button);

// The message box MessageDlg shows, built but not shown.
std::unique_ptr<QMessageBox> CreateMessageDlg(const QString &text, DialogType type, Buttons buttons,
                                              Button defaultButton = Button::None,
                                              const QString &caption = QString(), QWidget *parent = nullptr);

// A dialog as a DialogScript saw it.
struct ShownDialog {
    enum class Kind { Message, Input, SaveFile, OpenFile };
    Kind kind = Kind::Message;
    DialogType type = DialogType::Information;
    Buttons buttons;
    Button defaultButton = Button::None; // the effective default
    QString caption;
    QString text;  // the message, or the prompt of an input
    QString value; // input and file names: the value offered
    int result = mrNone;
};

// Thrown when a dialog meets a script that cannot answer it. It is not a std::exception: the
// handlers that show a failure to the user (catch std::exception) let it through, so that the
// test fails.
class ScriptError {
public:
    explicit ScriptError(std::string message) : m_message(std::move(message)) {}
    const char *what() const noexcept { return m_message.c_str(); }

private:
    std::string m_message;
};

// While alive, dialogs are not shown: each is recorded and answered from the queue. A message
// offering one button is answered with it without using the queue; every other message and
// every input takes the next scripted answer. A dialog the script cannot answer (queue empty,
// an answer that is not one of the offered buttons, an input where a button was scripted)
// is recorded in Errors() and throws ScriptError. Scripts nest; the innermost answers.
class DialogScript {
public:
    DialogScript();
    ~DialogScript();
    DialogScript(const DialogScript &) = delete;
    DialogScript &operator=(const DialogScript &) = delete;

    // The button pressed at the next question (mrYes, mrNo, mrCancel...).
    DialogScript &Answer(int result);
    // The next input box or file name: the text typed then OK, or Cancel.
    DialogScript &Type(const QString &text);
    DialogScript &CancelInput();

    const std::vector<ShownDialog> &Shown() const { return m_shown; }
    QStringList Texts() const;
    const ShownDialog &Last() const; // throws ScriptError when nothing was shown
    int Pending() const { return int(m_answers.size()); }
    const QStringList &Errors() const { return m_errors; }

    static DialogScript *Current();

    // Used by the dialog functions.
    int AnswerMessage(ShownDialog shown);
    bool AnswerInput(ShownDialog shown, QString &value);

private:
    struct Scripted {
        bool input = false;
        int result = mrNone;
        QString text;
        bool accepted = false;
    };
    [[noreturn]] void Fail(const QString &message);

    std::deque<Scripted> m_answers;
    std::vector<ShownDialog> m_shown;
    QStringList m_errors;
    DialogScript *m_previous = nullptr;
};

} // namespace ui
