#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class QAction;
class QHBoxLayout;
class QKeyEvent;
class QMenu;
class QPushButton;
class QWidget;

namespace db {
class Database;
class Dataset;
class Field;
} // namespace db

namespace ui {
class DBGrid;
class DBNavigator;
enum class NavButton : unsigned;
} // namespace ui

namespace masterdata {

// The behaviour every record editor of master data shares, attached to a form:
// - the record's dataset is edited only through commands: "Modifica" (F3) or "Nuovo" (Ins)
//   start an edit, typing never does (the data-aware controls are read-only in browse);
// - the navigator with its guard: leaving a record that is being edited asks
//   "Confermo variazioni effettuate per il record corrente?" (Yes confirms, No cancels, Cancel
//   stays); the grid of the list asks the same before it moves;
// - the pop-up menu whose items press the navigator's buttons, with their shortcuts;
// - Delete in a look-up box clears its field (ClearOnDelete for the boxes that also start the
//   edit);
// - the editing transaction on the main connection, shared by every open editing form: started
//   when none is active, committed by "&Conferma", rolled back by "&Annulla" (which then reads
//   the records again and starts a new one) and by "&Esci".
class RecordEditor : public QObject {
    Q_OBJECT
public:
    enum class MenuItem { Nuovo, Modifica, Elimina, Stampa, Precedente, Successivo, Trova };

    // The transaction runs on the connection of `table` (the main connection for every editor).
    RecordEditor(QWidget *form, db::Dataset *table);
    ~RecordEditor() override;

    db::Dataset *Table() const { return m_table; }
    db::Database *Connection() const;
    ui::DBNavigator *Navigator() const { return m_navigator; }
    QMenu *PopupMenu() const { return m_menu; }
    QAction *Action(MenuItem item) const;

    // Datasets confirmed and cancelled with the record (a department's sub-families).
    void AddDetail(db::Dataset *detail);
    // The widget whose right click opens the pop-up menu and within which its shortcuts work
    // (the form unless the menu belongs to a panel).
    void SetMenuOwner(QWidget *owner);
    // A grid over the records: moving in it leaves the current record.
    void AttachGrid(ui::DBGrid *grid);
    // Typing in a bound control of the record's dataset (line edits, memos, code fields) or a
    // click on one of its check boxes and radio buttons puts the record in edit first, as "Modifica" does,
    // and on an empty table starts a new record as "Nuovo" does; off by default (edits start only through the
    // commands). Applies to the form's controls that exist when it is called.
    void SetEditOnTyping(bool on);
    // The control focused on show and after each confirm.
    void SetFocusField(QWidget *field) { m_focusField = field; }
    QWidget *FocusField() const { return m_focusField; }

    // --- What a form adds to the pattern -------------------------------------------------------
    // Checks of the record before it is posted; false stops the confirm (the check showed why).
    std::function<bool()> CheckRecord;
    // Posts the record (and the details); the default posts whatever is being edited.
    std::function<void()> PostRecord;
    // Refreshes the shared datasets of the data module after a commit.
    std::function<void()> RefreshShared;
    // "Stampa"; "Trova" (F5) is offered only when the form can search.
    std::function<void()> Print;
    std::function<void()> Find;
    // Whether leaving an edited record asks (a form may limit it to one of its pages).
    std::function<bool()> GuardActive;
    // The list panel: shown by "A&vanzate...", hidden by "&Ritorna".
    std::function<void()> ShowList;
    std::function<void()> HideList;
    std::function<bool()> ListVisible;
    // A form with several datasets on its pages confirms and cancels them itself: the answers
    // Yes and No of the question run these instead of Conferma and Annulla.
    std::function<bool()> OwnConferma;
    std::function<void()> OwnAnnulla;
    // Runs before each navigator action once the record may be left; false drops the action
    // (a form that makes the move itself, or a lock).
    std::function<bool(ui::NavButton)> BeforeAction;
    // Whether the focus field is focused again after a confirm (the causali editor does not).
    bool focusAfterConfirm = true;
    // Whether a confirm whose post or commit failed still refreshes, cancels and focuses.
    bool finishFailedConfirm = false;

    // --- The form's steps ----------------------------------------------------------------------
    // Creation: opens the record's dataset and the details, then starts the transaction.
    void FormCreate();
    // Show: focuses the focus field.
    void FormShow();
    // "&Conferma": posts, commits, refreshes the shared datasets, then "&Annulla". Returns
    // whether the record was posted and committed.
    bool Conferma();
    // "&Annulla": cancels the edit, rolls back, reads the records again, starts a transaction.
    void Annulla();
    // "&Esci": rolls back what is pending (the form then closes).
    void Esci();
    void Avanzate();
    void Ritorna();

    // Whether the user may leave the record of `dataset` (the record's dataset when null):
    // asks the question when it is being edited. True when the caller may go on.
    bool Leave(db::Dataset *dataset = nullptr);
    static bool Editing(const db::Dataset &dataset);
    // The navigator, the question and the pop-up commands work on `dataset` (the dataset of the
    // form's current page).
    void FollowDataset(db::Dataset *dataset);

    // The Delete key in `box` puts the record in edit (when it is not already) and clears the
    // fields; `extra` then runs on the record. Used by look-ups whose Delete starts an edit.
    void ClearOnDelete(QWidget *box, const QStringList &fields,
                       const std::function<void(db::Dataset &)> &extra = {});
    // The Delete key in `box` clears the fields while the record is being edited (the record of
    // `dataset` when given, for the detail rows a form edits beside its own table); `extra` then
    // runs on it.
    void ClearOnDeleteWhileEditing(QWidget *box, const QStringList &fields, db::Dataset *dataset = nullptr,
                                   const std::function<void(db::Dataset &)> &extra = {});

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct DeleteBinding {
        QPointer<QWidget> box;
        QStringList fields;
        std::function<void(db::Dataset &)> extra;
        bool startEdit = true;
        db::Dataset *dataset = nullptr; // the editor's table when null
    };
    void BuildMenu();
    bool BeforeNavigatorAction(ui::NavButton button);
    void Press(ui::NavButton button);
    void Focus();
    void StartTransaction();
    // A required field left empty: names it by the caption the form shows and puts the focus in
    // it. False when no control of the form shows the field (the message is then the data
    // layer's own).
    bool CampoMancante(const QString &fieldName);
    bool ClearFields(const DeleteBinding &binding);

    QWidget *m_form;
    db::Dataset *m_table;
    QList<db::Dataset *> m_details;
    ui::DBNavigator *m_navigator = nullptr;
    QMenu *m_menu = nullptr;
    QWidget *m_menuOwner = nullptr;
    QList<QAction *> m_actions; // in MenuItem order
    QPointer<QWidget> m_focusField;
    QList<DeleteBinding> m_deleteBindings;
    QList<QPointer<QWidget>> m_typingControls;
    bool StartEditForKey(QObject *control, const QKeyEvent &key);
    bool OfRecord(const db::Field *field) const;
    // Puts the shown record in edit for a control of one of its fields; false when it did not.
    bool StartEditFor(QObject *control);
};

// The question asked when an edited record is left.
extern const QString kConfermaVariazioni;

// "&Conferma" of a modal list form that edits `righe` in the company transaction: posts and
// commits, then reads the rows again. A failure is shown; a row another workstation saved first is
// read again as well, so that the form shows what is stored. Whether the rows were confirmed.
bool ConfermaRighe(db::Dataset &righe);

// Leaving a modal list form that edits `righe` in the company transaction: an edited row is
// settled with the usual question ("Sì" runs `conferma`, which says whether it confirmed), then
// what was not confirmed is undone, so that no other form commits it later. False when the form
// must stay open (cancelled, or the row could not be confirmed).
bool LasciaRighe(db::Dataset &righe, const std::function<bool()> &conferma);

// The bottom row of a record editor form: "A&vanzate..." on the left; "&Conferma" (the default
// button), "&Annulla" and "&Esci" (the form's cancel button) on the right. The form connects them.
struct EditorButtons {
    QPushButton *avanzate = nullptr;
    QPushButton *conferma = nullptr;
    QPushButton *annulla = nullptr;
    QPushButton *esci = nullptr;
    QHBoxLayout *row = nullptr;
};
EditorButtons BuildEditorButtons(QWidget *form);

} // namespace masterdata
