/*
 * Drives a form that edits one record of a table together with its detail rows. Menu commands,
 * shortcuts and typed keys end in Press, so they meet the navigator's check: Leave asks about
 * unsaved changes and settles them through Conferma or Annulla. FormCreate opens the datasets and
 * begins a session on the table's connection; Conferma and Annulla each end it and begin the next,
 * while Esci ends it for good. Forms adapt the steps through optional function members. The free
 * functions at the end offer the same confirm and leave steps for a plain set of rows.
 */
#include "masterdata/RecordEditor.h"

#include "masterdata/RecordEditorSession.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/db/Posting.h"
#include "platform/ui/DBCodeField.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/MissingField.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

namespace masterdata {

const QString kConfermaVariazioni = QStringLiteral("Confermo variazioni effettuate per il record corrente?");

namespace {

struct MenuSpec {
    RecordEditor::MenuItem item;
    const char *caption;
    QKeyCombination key;
};

// The rows must stand in the order of the MenuItem values: BuildMenu appends the actions in this
// order and Action uses the value as an index into them.
const MenuSpec kMenu[] = {
    {RecordEditor::MenuItem::Nuovo, "Nuovo", QKeyCombination(Qt::Key_Insert)},
    {RecordEditor::MenuItem::Modifica, "Modifica", QKeyCombination(Qt::Key_F3)},
    {RecordEditor::MenuItem::Elimina, "Elimina", QKeyCombination(Qt::CTRL, Qt::Key_Delete)},
    {RecordEditor::MenuItem::Stampa, "Stampa", QKeyCombination(Qt::SHIFT, Qt::Key_F2)},
    {RecordEditor::MenuItem::Precedente, "Precedente", QKeyCombination(Qt::CTRL, Qt::Key_P)},
    {RecordEditor::MenuItem::Successivo, "Successivo", QKeyCombination(Qt::CTRL, Qt::Key_S)},
    {RecordEditor::MenuItem::Trova, "Trova", QKeyCombination(Qt::Key_F5)},
};

} // namespace

RecordEditor::RecordEditor(QWidget *form, db::Dataset *table) : QObject(form), m_form(form), m_table(table)
{
    m_navigator = new ui::DBNavigator(table,
                                      ui::NavButton::First | ui::NavButton::Prior | ui::NavButton::Next |
                                          ui::NavButton::Last | ui::NavButton::Insert |
                                          ui::NavButton::Delete | ui::NavButton::Edit,
                                      form);
    m_navigator->BeforeAction = [this](ui::NavButton button) { return BeforeNavigatorAction(button); };
    // A new record is typed from its first field, however the insert was asked for ("+", Ins, the
    // menu); a detail page's own rows keep the focus where they are typed.
    connect(m_navigator, &ui::DBNavigator::Clicked, this, [this](ui::NavButton button) {
        if (button == ui::NavButton::Insert && m_navigator->DataSet() == m_table) Focus();
    });
    // The menu comes first, because SetMenuOwner hands the form the actions that BuildMenu
    // creates.
    BuildMenu();
    SetMenuOwner(form);
}

namespace {

// The connection and title each open editor named itself by (see db::SetEditingWindow).
struct Registrato {
    // Becomes null if the connection is destroyed before the editor, and the destructor then has
    // nothing to withdraw.
    QPointer<db::Database> connessione;
    QString titolo;
};
// The title is kept as it was registered, because the window's own title may change later and the
// destructor must withdraw the same one.
QHash<const RecordEditor *, Registrato> registrati;

} // namespace

RecordEditor::~RecordEditor()
{
    // For an editor whose FormCreate never got as far as registering, take gives an empty entry
    // with a null connection, and the withdrawal is skipped.
    const Registrato registrato = registrati.take(this);
    if (registrato.connessione) db::SetEditingWindow(*registrato.connessione, registrato.titolo, false);
}

db::Database *RecordEditor::Connection() const
{
    return m_table->GetDatabase();
}

void RecordEditor::BuildMenu()
{
    m_menu = new QMenu(m_form);
    for (const MenuSpec &spec : kMenu) {
        auto *action = new QAction(QString::fromUtf8(spec.caption), m_menu);
        action->setShortcut(QKeySequence(spec.key));
        // The keys work while the focus is in the menu's owner or one of its children, so
        // SetMenuOwner also decides where they are heard.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        m_menu->addAction(action);
        m_actions << action;
        switch (spec.item) {
        case MenuItem::Nuovo:
            connect(action, &QAction::triggered, this, [this] { Press(ui::NavButton::Insert); });
            break;
        case MenuItem::Modifica:
            connect(action, &QAction::triggered, this, [this] { Press(ui::NavButton::Edit); });
            break;
        case MenuItem::Elimina:
            connect(action, &QAction::triggered, this, [this] { Press(ui::NavButton::Delete); });
            break;
        case MenuItem::Precedente:
            connect(action, &QAction::triggered, this, [this] { Press(ui::NavButton::Prior); });
            break;
        case MenuItem::Successivo:
            connect(action, &QAction::triggered, this, [this] { Press(ui::NavButton::Next); });
            break;
        case MenuItem::Stampa:
            // Print and Find are tested when the command is given, so a form may set them after
            // the editor is built; unset, the command does nothing.
            connect(action, &QAction::triggered, this, [this] {
                if (Print) Print();
            });
            break;
        case MenuItem::Trova:
            connect(action, &QAction::triggered, this, [this] {
                if (Find) Find();
            });
            break;
        }
    }
    // A form without a search has no "Trova".
    Action(MenuItem::Trova)->setVisible(false);
}

QAction *RecordEditor::Action(MenuItem item) const
{
    return m_actions.at(int(item));
}

// Moves the shortcuts and the context menu to another widget. The old owner is stripped first,
// otherwise it would go on answering the keys and the right click.
void RecordEditor::SetMenuOwner(QWidget *owner)
{
    if (m_menuOwner != nullptr) {
        for (QAction *action : std::as_const(m_actions))
            m_menuOwner->removeAction(action);
        m_menuOwner->setContextMenuPolicy(Qt::DefaultContextMenu);
        disconnect(m_menuOwner, &QWidget::customContextMenuRequested, this, nullptr);
    }
    m_menuOwner = owner;
    owner->addActions(m_actions);
    owner->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(owner, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // Tested at each opening, since Find may have been set or cleared after FormCreate.
        Action(MenuItem::Trova)->setVisible(bool(Find));
        m_menu->popup(m_menuOwner->mapToGlobal(at));
    });
}

// Details have to be added before FormCreate, which opens them. Their order counts too: Conferma
// passes the table first and then the details in this order, while Annulla and Esci pass the
// details before the table.
void RecordEditor::AddDetail(db::Dataset *detail)
{
    m_details << detail;
}

void RecordEditor::AttachGrid(ui::DBGrid *grid)
{
    // The dataset is read from the grid at each move, so the question concerns whatever the grid
    // shows at that moment.
    grid->BeforeMove = [this, grid] { return Leave(grid->DataSet()); };
}

// A record being inserted counts as edited, so leaving it raises the same question.
bool RecordEditor::Editing(const db::Dataset &dataset)
{
    return dataset.State() == db::DataSetState::Edit || dataset.State() == db::DataSetState::Insert;
}

// Points the buttons, and with them the menu commands, at another dataset such as a detail page's
// rows; BeforeNavigatorAction then asks about that dataset instead of the main table.
void RecordEditor::FollowDataset(db::Dataset *dataset)
{
    m_navigator->SetDataset(dataset);
}

void RecordEditor::Press(ui::NavButton button)
{
    m_navigator->BtnClick(button);
}

// --- Transaction and the form's steps -----------------------------------------------------------

void RecordEditor::StartTransaction()
{
    // The session object is a temporary, so what Begin starts outlives it and is later ended
    // through another object made on the same connection.
    EditingSession(*Connection()).Begin();
}

void RecordEditor::FormCreate()
{
    // Find should be set before this call: a hidden action does not answer its shortcut, so F5
    // would stay dead until the context menu is next opened.
    Action(MenuItem::Trova)->setVisible(bool(Find));
    m_table->Open();
    for (db::Dataset *detail : std::as_const(m_details))
        detail->Open();
    StartTransaction();
    // Named to a posting that meets the rows this window posted and has not confirmed.
    const Registrato registrato{Connection(), m_form->windowTitle()};
    registrati.insert(this, registrato);
    db::SetEditingWindow(*Connection(), registrato.titolo, true);
}

void RecordEditor::FormShow()
{
    Focus();
}

// Visibility is asked relative to the form, so the test does not depend on the form itself being
// on screen yet.
void RecordEditor::Focus()
{
    // A field on a page the user has left stays where it is: focused there, it would take the keys
    // typed on the page in front.
    if (m_focusField != nullptr && m_focusField->isEnabled() && m_focusField->isVisibleTo(m_form))
        m_focusField->setFocus(Qt::OtherFocusReason);
}

bool RecordEditor::CampoMancante(const QString &fieldName)
{
    return ui::ShowMissingField(*m_form, fieldName, m_table);
}

// Stores the record and its details, then goes through Annulla, which at that point has nothing
// left to discard but rereads the data and begins the next session. The result tells whether the
// commit succeeded, even when finishFailedConfirm carries a failed one through to the end.
bool RecordEditor::Conferma()
{
    EditingSession session(*Connection());
    // Changes made only in the details skip the record's checks but are still committed below.
    if (Editing(*m_table)) {
        // Text still held by the controls first, then the form's checks: a refusal stops here.
        if (!ui::Guarded([&] { m_table->WritePending(); })) return false;
        if (CheckRecord && !CheckRecord()) return false;
    }
    // Set inside the guarded block, because the error itself does not get past Guarded.
    bool changedElsewhere = false;
    const bool committed = ui::Guarded([&] {
        try {
            // A form with its own PostRecord does the posting itself, so the session is then
            // confirmed without a list of datasets.
            if (PostRecord) {
                PostRecord();
                session.Conferma();
            } else {
                session.Conferma(QList<db::Dataset *>{m_table} + m_details);
            }
        } catch (const db::Error &error) {
            // CampoMancante has already pointed the user to the field, so Abort replaces the
            // server's error, which would otherwise be reported as well.
            if (error.Fault() == db::ServerFault::Required && CampoMancante(error.FieldName()))
                throw db::Abort();
            changedElsewhere = db::ChangedElsewhere(error);
            throw;
        }
    });
    // Another workstation saved the record first: the refusal was told once, and the form now shows
    // what is stored, so that confirming or leaving again never meets the same refusal.
    if (!committed && changedElsewhere) {
        Annulla();
        if (focusAfterConfirm) Focus();
        return false;
    }
    // After an ordinary failure the record stays as typed, so the user can correct it and confirm
    // again.
    if (!committed && !finishFailedConfirm) return false;
    // Guarded separately, so that a failure to refresh the shared tables does not keep Annulla
    // from beginning the next session.
    if (RefreshShared) ui::Guarded(RefreshShared);
    Annulla();
    if (focusAfterConfirm) Focus();
    return committed;
}

// Ends the session, shows the stored values and begins a new session. The table is refreshed
// before the details are reread. Conferma uses this as its last step as well.
void RecordEditor::Annulla()
{
    // A failed read leaves the session begun all the same.
    EditingSession session(*Connection());
    ui::Guarded([&] {
        session.Esci(m_details + QList<db::Dataset *>{m_table});
        m_table->Refresh();
        EditingSession::Rileggi(m_details);
    });
    ui::Guarded([&] { session.Begin(); });
}

void RecordEditor::Esci()
{
    // Unlike Annulla, this rereads nothing and begins no new session, so it belongs to the closing
    // of the form.
    ui::Guarded([&] { EditingSession(*Connection()).Esci(m_details + QList<db::Dataset *>{m_table}); });
}

void RecordEditor::Avanzate()
{
    if (ShowList) ShowList();
}

void RecordEditor::Ritorna()
{
    if (HideList) HideList();
    Focus();
}

// --- Leaving an edited record ---------------------------------------------------------------------

bool RecordEditor::Leave(db::Dataset *dataset)
{
    // A null dataset stands for the main table.
    if (dataset == nullptr) dataset = m_table;
    // A form can switch the question off through GuardActive; the move then goes ahead with the
    // edit still open.
    if (!Editing(*dataset) || (GuardActive && !GuardActive())) return true;
    switch (ui::MessageDlg(kConfermaVariazioni, ui::DialogType::Warning, ui::mbYesNoCancel)) {
    case ui::mrYes:
        // Conferma covers the table and its details, whichever dataset the question was about. A
        // refusal keeps the user on the record.
        return OwnConferma ? OwnConferma() : Conferma();
    case ui::mrNo:
        if (OwnAnnulla)
            OwnAnnulla();
        else
            Annulla();
        return true;
    // Cancel, like any answer other than Yes or No, stays on the record and leaves the edit
    // untouched.
    default:
        return false;
    }
}

// Unsaved changes are settled first, so the form's BeforeAction sees no pending edit unless
// GuardActive waived the question. The list is hidden last, so a refusal leaves it in view.
bool RecordEditor::BeforeNavigatorAction(ui::NavButton button)
{
    if (!Leave(m_navigator->DataSet())) return false;
    if (BeforeAction && !BeforeAction(button)) return false;
    // A new record is typed on the record panel.
    if (button == ui::NavButton::Insert && ListVisible && ListVisible()) Ritorna();
    return true;
}

// --- Delete in look-up boxes --------------------------------------------------------------------------

void RecordEditor::ClearOnDelete(QWidget *box, const QStringList &fields,
                                 const std::function<void(db::Dataset &)> &extra)
{
    // No dataset is given, so ClearFields falls back to the main table; the true lets Delete start
    // the edit by itself.
    m_deleteBindings.append({box, fields, extra, true});
    box->installEventFilter(this);
}

void RecordEditor::ClearOnDeleteWhileEditing(QWidget *box, const QStringList &fields, db::Dataset *dataset,
                                             const std::function<void(db::Dataset &)> &extra)
{
    // With false, Delete clears the fields only if the record is already being edited; otherwise
    // the key goes on to the box.
    m_deleteBindings.append({box, fields, extra, false, dataset});
    box->installEventFilter(this);
}

// The result becomes the event filter's: true swallows the key, false lets the box have it. A
// refused Edit also returns true, since the user has already been told and the box must not act on
// the key.
bool RecordEditor::ClearFields(const DeleteBinding &binding)
{
    db::Dataset &record = binding.dataset != nullptr ? *binding.dataset : *m_table;
    if (!Editing(record)) {
        if (!binding.startEdit || record.IsEmpty()) return false;
        if (!ui::Guarded([&] { record.Edit(); })) return true;
    }
    ui::Guarded([&] {
        for (const QString &field : binding.fields)
            record.FieldByName(field).Clear();
        if (binding.extra) binding.extra(record);
    });
    return true;
}

// --- Typing starts the edit --------------------------------------------------------------------------

void RecordEditor::SetEditOnTyping(bool on)
{
    // The controls are held by guarded pointers, as some may have been destroyed since the last
    // call.
    for (const QPointer<QWidget> &control : std::as_const(m_typingControls))
        if (control) control->removeEventFilter(this);
    m_typingControls.clear();
    // The controls start the edit themselves, so that they look writable while the record waits.
    const auto startFor = [this, on](QWidget *control) -> std::function<bool()> {
        // An empty function takes the ability to start an edit away from the control.
        if (!on) return {};
        QPointer<QWidget> guard = control;
        return [this, guard] { return guard != nullptr && StartEditFor(guard); };
    };
    // The search covers the controls that exist now, so this must be called after the form is
    // built; one created later would not start an edit.
    for (ui::DBEdit *edit : m_form->findChildren<ui::DBEdit *>())
        if (OfRecord(edit->GetField())) edit->SetStartEdit(startFor(edit));
    for (ui::DBMemo *memo : m_form->findChildren<ui::DBMemo *>())
        if (OfRecord(memo->GetField())) memo->SetStartEdit(startFor(memo));
    // A drop-down of the record opens by a click, F4 or Alt+Down as it does while editing.
    for (ui::DBComboBox *box : m_form->findChildren<ui::DBComboBox *>())
        if (OfRecord(box->GetField())) box->SetStartEdit(startFor(box));
    for (ui::DBCheckBox *box : m_form->findChildren<ui::DBCheckBox *>())
        if (OfRecord(box->GetField())) box->SetStartEdit(startFor(box));
    for (ui::DBRadioGroup *group : m_form->findChildren<ui::DBRadioGroup *>())
        if (OfRecord(group->GetField())) group->SetStartEdit(startFor(group));
    for (ui::DBCodeField *code : m_form->findChildren<ui::DBCodeField *>()) {
        if (!OfRecord(code->GetField())) continue;
        code->SetAutoEdit(on);
        if (!on) continue;
        // The code field's typing happens in its inner edit, so the keys are watched there and
        // eventFilter starts the edit.
        code->CodeEdit()->installEventFilter(this);
        m_typingControls << code->CodeEdit();
    }
}

// False for a control without a field and for one bound to a detail, so typing in a detail row
// never starts an edit of the main record.
bool RecordEditor::OfRecord(const db::Field *field) const
{
    return field != nullptr && field->DataSet() == m_table;
}

bool RecordEditor::StartEditForKey(QObject *control, const QKeyEvent &key)
{
    // Only printable text counts: Shift+A starts the edit, while an arrow key, whose text is
    // empty, Backspace, whose text is a control character, and Ctrl+C do not.
    const QString text = key.text();
    if (text.isEmpty() || !text.at(0).isPrint() ||
        (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    return StartEditFor(control);
}

bool RecordEditor::StartEditFor(QObject *control)
{
    const db::Field *field = nullptr;
    if (auto *box = qobject_cast<ui::DBComboBox *>(control))
        field = box->GetField();
    else if (auto *edit = qobject_cast<ui::DBEdit *>(control))
        field = edit->GetField();
    else if (auto *memo = qobject_cast<ui::DBMemo *>(control))
        field = memo->GetField();
    else if (auto *check = qobject_cast<ui::DBCheckBox *>(control))
        field = check->GetField();
    else if (auto *group = qobject_cast<ui::DBRadioGroup *>(control))
        field = group->GetField();
    else if (auto *code = qobject_cast<ui::DBCodeField *>(control->parent()))
        field = code->GetField();
    // Fields that are not plain data or are read-only cannot take the typed value, and a record
    // already being edited needs no start.
    if (field == nullptr || field->DataSet() != m_table || field->Kind() != db::FieldKind::Data ||
        field->ReadOnly() || Editing(*m_table))
        return false;
    // The edit shows the field's edit text again; what the user had selected is typed over.
    auto *line = qobject_cast<QLineEdit *>(control);
    const bool selected = line != nullptr && line->hasSelectedText();
    const int cursor = line != nullptr ? line->cursorPosition() : 0;
    if (m_table->IsEmpty()) {
        // An empty table has no record to change: what is typed starts the first one, in the
        // field it was typed in.
        Press(ui::NavButton::Insert);
        // The insert moves the focus to the record's first field through the Clicked handler, so
        // it is brought back to the control being typed in.
        if (auto *widget = qobject_cast<QWidget *>(control); widget != nullptr && Editing(*m_table))
            widget->setFocus(Qt::OtherFocusReason);
        return Editing(*m_table);
    }
    Press(ui::NavButton::Edit);
    if (line != nullptr && selected)
        line->selectAll();
    else if (line != nullptr)
        line->setCursorPosition(cursor);
    return true;
}

bool RecordEditor::eventFilter(QObject *watched, QEvent *event)
{
    const bool typing = m_typingControls.contains(qobject_cast<QWidget *>(watched));
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The key then reaches the code field, which the edit has made writable.
        if (typing) StartEditForKey(watched, *key);
        // Only the bare key clears a box; Ctrl+Delete is the shortcut that deletes the whole
        // record.
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            for (const DeleteBinding &binding : std::as_const(m_deleteBindings)) {
                // The first binding registered for a box decides, so a second one on the same box
                // is not reached.
                if (binding.box == watched) return ClearFields(binding);
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

// Creates the bottom buttons but connects only Esci, as the dialog's cancel button. The row has no
// parent layout yet, so the caller has to add it to the form's.
EditorButtons BuildEditorButtons(QWidget *form)
{
    EditorButtons buttons;
    buttons.avanzate = new QPushButton(QStringLiteral("A&vanzate..."), form);
    buttons.conferma = new QPushButton(QStringLiteral("&Conferma"), form);
    buttons.annulla = new QPushButton(QStringLiteral("&Annulla"), form);
    buttons.esci = new QPushButton(QStringLiteral("&Esci"), form);
    // In a dialog, a focused auto-default button takes over Enter; switching this off leaves Enter
    // to Conferma.
    for (QPushButton *button : {buttons.avanzate, buttons.annulla, buttons.esci})
        button->setAutoDefault(false);
    buttons.conferma->setDefault(true);
    ui::SetCancelButton(form, buttons.esci);
    buttons.row = new QHBoxLayout;
    buttons.row->addWidget(buttons.avanzate);
    buttons.row->addStretch();
    buttons.row->addWidget(buttons.conferma);
    buttons.row->addWidget(buttons.annulla);
    buttons.row->addWidget(buttons.esci);
    return buttons;
}

// Posts a set of rows that has no RecordEditor. An ordinary failure leaves them as typed for
// correction; if another workstation changed them first, the session's Annulla step follows, as it
// does after a success. A failure in that last step is reported but still returns true, because
// the rows are already stored.
bool ConfermaRighe(db::Dataset &righe)
{
    EditingSession session(*righe.GetDatabase());
    try {
        session.Conferma({&righe});
    } catch (const db::Error &error) {
        ui::ShowError(error);
        if (db::ChangedElsewhere(error)) ui::Guarded([&] { session.Annulla({&righe}); });
        return false;
    } catch (const std::exception &error) {
        ui::ShowError(error);
        return false;
    }
    ui::Guarded([&] { session.Annulla({&righe}); });
    return true;
}

// Tells whether the form may close. The conferma function must be set, since a Yes calls it
// without a test.
bool LasciaRighe(db::Dataset &righe, const std::function<bool()> &conferma)
{
    if (RecordEditor::Editing(righe)) {
        const int answer = ui::MessageDlg(kConfermaVariazioni, ui::DialogType::Warning,
                                          ui::Button::Yes | ui::Button::No | ui::Button::Cancel);
        // Only Cancel stops here; a No goes on to Esci without confirming the rows.
        if (answer == ui::mrCancel) return false;
        // A row refused because another workstation saved it first is shown as stored: the form
        // stays, and leaving it again leaves.
        if (answer == ui::mrYes && (!conferma() || RecordEditor::Editing(righe))) return false;
    }
    try {
        EditingSession(*righe.GetDatabase()).Esci({&righe});
    } catch (const std::exception &error) {
        // A failure while ending the session is shown but does not hold the user in the form.
        ui::ShowError(error);
    }
    return true;
}

} // namespace masterdata
