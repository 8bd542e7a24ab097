#include "platform/ui/DBControls.h"
#include "platform/ui/FieldLink.h"

#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FieldEditor.h"
#include "platform/ui/FieldRules.h"
#include "platform/ui/LeaveCommit.h"
#include "platform/ui/LookupList.h"
#include "platform/ui/ReadOnlyLook.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

namespace {

std::vector<FieldLink *> &AllLinks()
{
    static std::vector<FieldLink *> links;
    return links;
}

// After a refused text the editor takes the focus back so that the user can correct it.
void RefocusLater(QWidget *editor)
{
    QTimer::singleShot(0, editor, [editor] {
        if (!editor->isVisible()) return;
        editor->setFocus();
        // The refused text is selected, so that what is typed next replaces it (a date above all).
        if (auto *line = qobject_cast<QLineEdit *>(editor)) line->selectAll();
    });
}

// Whether a focus change takes the keyboard out of the field to another control of its window,
// as leaving it does (not a box, a drop-down or another window, not a click on the cancel button).
bool Leaves(const QWidget &field, const QFocusEvent &event)
{
    const Qt::FocusReason reason = event.reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
    const QWidget *next = QApplication::focusWidget();
    if (next == nullptr || next == &field || next->window() != field.window()) return false;
    const bool tabbed = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
    return tabbed || !IsCancelButton(next);
}

// Runs `leaving` as its field loses the focus, before the field's own handling of it.
class LeaveWatch : public QObject {
public:
    LeaveWatch(QObject *parent, std::function<void(const QFocusEvent &)> leaving)
        : QObject(parent), m_leaving(std::move(leaving))
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::FocusOut) m_leaving(*static_cast<QFocusEvent *>(event));
        return false;
    }

private:
    std::function<void(const QFocusEvent &)> m_leaving;
};

// A key that changes an editor's text.
bool TypesText(const QKeyEvent &key)
{
    if (key.matches(QKeySequence::Paste) || key.matches(QKeySequence::Cut)) return true;
    const QString text = key.text();
    const bool printable = !text.isEmpty() && text.at(0).isPrint() &&
                           !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    return printable || key.key() == Qt::Key_Backspace || key.key() == Qt::Key_Delete;
}

// A key that opens a drop-down list or moves its choice.
bool PicksItem(const QKeyEvent &key)
{
    switch (key.key()) {
    case Qt::Key_F4:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Space:
        return !(key.modifiers() & Qt::ControlModifier);
    default:
        break;
    }
    const QString text = key.text();
    return !text.isEmpty() && text.at(0).isPrint() &&
           !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

class FlagGuard {
public:
    explicit FlagGuard(bool &flag) : m_flag(flag) { m_flag = true; }
    ~FlagGuard() { m_flag = false; }

private:
    bool &m_flag;
};

} // namespace

// --- FieldLink ---

FieldLink::FieldLink(QWidget *control, Show show) : m_control(control), m_show(std::move(show))
{
    AllLinks().push_back(this);
}

FieldLink::~FieldLink()
{
    Disconnect();
    auto &links = AllLinks();
    links.erase(std::remove(links.begin(), links.end(), this), links.end());
}

void FieldLink::Disconnect()
{
    if (m_dataset) m_dataset->RemovePendingWriter(this);
    for (const QMetaObject::Connection &connection : std::as_const(m_connections)) {
        QObject::disconnect(connection);
    }
    m_connections.clear();
}

void FieldLink::SetField(db::Dataset *dataset, const QString &fieldName)
{
    Disconnect();
    m_dataset = dataset;
    m_fieldName = fieldName;
    m_field = nullptr;
    m_fieldLayout = -1;
    if (dataset != nullptr) {
        m_connections
            << QObject::connect(dataset, &db::Dataset::DataReset, m_control, [this] { Notify(false); })
            << QObject::connect(dataset, &db::Dataset::CurrentChanged, m_control, [this] { Notify(false); })
            << QObject::connect(dataset, &db::Dataset::StateChanged, m_control, [this] { Notify(false); })
            << QObject::connect(dataset, &db::Dataset::RowChanged, m_control, [this] { Notify(true); });
        dataset->AddPendingWriter(this, [this] { return !commit || commit(); });
    }
    m_show(false);
}

db::Field *FieldLink::GetField() const
{
    if (m_dataset == nullptr || !m_dataset->Active()) return nullptr;
    if (m_fieldLayout != m_dataset->FieldLayout()) {
        m_field = m_dataset->FindField(m_fieldName);
        m_fieldLayout = m_dataset->FieldLayout();
    }
    return m_field;
}

bool FieldLink::Editing() const
{
    const db::Field *field = GetField();
    if (field == nullptr || field->Kind() != db::FieldKind::Data || field->ReadOnly()) return false;
    const db::DataSetState state = m_dataset->State();
    return state == db::DataSetState::Edit || state == db::DataSetState::Insert;
}

bool FieldLink::CanStartEdit() const
{
    if (!startEdit) return false;
    const db::Field *field = GetField();
    return field != nullptr && field->Kind() == db::FieldKind::Data && !field->ReadOnly() &&
           m_dataset->State() == db::DataSetState::Browse && (!canStart || canStart());
}

bool FieldLink::StartEdit()
{
    if (Editing()) return true;
    if (!CanStartEdit()) return false;
    try {
        if (!startEdit()) return false;
    } catch (const std::exception &error) {
        ShowError(error);
        return false;
    }
    return Editing();
}

bool FieldLink::Write(const std::function<void(db::Field &)> &store)
{
    if (!Editing()) return false;
    try {
        FlagGuard writing(m_writing);
        store(*GetField());
    } catch (const db::Abort &) {
        return false;
    } catch (const std::exception &error) {
        const QString caption = CaptionOf(*m_control);
        ShowError(
            RefusalNamed(error, *GetField(), caption.isEmpty() ? m_control->accessibleName() : caption));
        return false;
    }
    return true;
}

void FieldLink::Notify(bool valuesOnly)
{
    if (!m_writing) m_show(valuesOnly);
}

bool CommitLeaving(QWidget *control)
{
    if (qobject_cast<DBEdit *>(control) == nullptr) return true;
    for (FieldLink *link : AllLinks()) {
        if (link->Control() != control || !link->commit) continue;
        link->refusedNow = false;
        return link->commit();
    }
    return true;
}

bool UpdateRecord(db::Dataset &dataset)
{
    const std::vector<FieldLink *> links = AllLinks();
    for (FieldLink *link : links) {
        if (link->DataSet() == &dataset && link->commit && !link->commit()) return false;
    }
    return true;
}

namespace {

QString LabelCaption(const QLabel &label)
{
    QString caption = label.text();
    caption.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    caption = caption.trimmed();
    if (caption.endsWith(QLatin1Char(':'))) caption.chop(1);
    return caption.trimmed();
}

} // namespace

QString CaptionOf(const QWidget &control)
{
    const QList<QLabel *> labels = control.window()->findChildren<QLabel *>();
    for (const QLabel *label : labels) {
        if (label->buddy() != &control) continue;
        const QString caption = LabelCaption(*label);
        // A caption that fields of two groups share ("3." of the days and of the rates) names the
        // field with its group.
        const auto shared = std::count_if(labels.begin(), labels.end(), [&](const QLabel *other) {
            return other->buddy() != nullptr && LabelCaption(*other) == caption;
        });
        if (shared < 2) return caption;
        for (const QWidget *w = control.parentWidget(); w != nullptr && !w->isWindow();
             w = w->parentWidget()) {
            if (const auto *group = qobject_cast<const QGroupBox *>(w);
                group != nullptr && !group->title().isEmpty())
                return QString(group->title())
                           .remove(QRegularExpression(QStringLiteral("&(?!&)")))
                           .trimmed() +
                       QLatin1Char(' ') + caption;
        }
        return caption;
    }
    return {};
}

QWidget *BoundControl(const QWidget &within, const db::Dataset &dataset, const QString &fieldName)
{
    QWidget *found = nullptr;
    for (const FieldLink *link : AllLinks()) {
        QWidget *control = link->Control();
        if (link->DataSet() != &dataset || link->FieldName().compare(fieldName, Qt::CaseInsensitive) != 0 ||
            !within.isAncestorOf(control))
            continue;
        if (!CaptionOf(*control).isEmpty()) return control;
        if (found == nullptr) found = control;
    }
    return found;
}

// --- DBEdit ---

DBEdit::DBEdit(QWidget *parent)
    : QLineEdit(parent),
      m_link(std::make_unique<FieldLink>(this, [this](bool valuesOnly) { ShowField(valuesOnly); }))
{
    m_link->commit = [this] { return Commit(); };
    setReadOnly(true);
    connect(this, &QLineEdit::textEdited, this, [this] {
        m_pending = true;
        m_link->refusedNow = false;
    });
    connect(this, &QLineEdit::editingFinished, this, [this] {
        if (!Commit()) RefocusLater(this);
    });
    // Qt ends the editing once per change: a text refused and left again unchanged would pass
    // without a word. Written here as the field is left, before Qt's own end of editing (which
    // then meets the refusal in silence).
    installEventFilter(new LeaveWatch(this, [this](const QFocusEvent &event) {
        if (!m_pending || m_committing || !m_link->Editing() || !Leaves(*this, event)) return;
        m_link->refusedNow = false;
        if (!Commit()) RefocusLater(this);
    }));
}

DBEdit::DBEdit(db::Dataset *dataset, const QString &fieldName, QWidget *parent) : DBEdit(parent)
{
    SetField(dataset, fieldName);
}

DBEdit::~DBEdit() = default;

void DBEdit::SetField(db::Dataset *dataset, const QString &fieldName)
{
    m_link->SetField(dataset, fieldName);
}

db::Field *DBEdit::GetField() const
{
    return m_link->GetField();
}

void DBEdit::SetStartEdit(std::function<bool()> start, std::function<bool()> possible)
{
    m_link->startEdit = std::move(start);
    m_link->canStart = std::move(possible);
    ShowField(false);
}

void DBEdit::KeepReadOnly()
{
    m_keptReadOnly = true;
    ShowField(false);
}

void DBEdit::ShowField(bool valuesOnly)
{
    const bool editing = m_link->Editing() && !m_keptReadOnly;
    setReadOnly(!editing && (m_keptReadOnly || !m_link->CanStartEdit()));
    if (valuesOnly && editing && m_pending) return;
    m_pending = false;
    const db::Field *field = GetField();
    if (field == nullptr) {
        setText(QString());
        return;
    }
    PrepareFieldEditor(*this, *field);
    setText(editing ? field->EditText() : field->DisplayText());
    ApplyTypedLimit();
}

void DBEdit::setMaxLength(int length)
{
    m_typedLimit = length;
    if (const db::Field *field = GetField()) PrepareFieldEditor(*this, *field);
    ApplyTypedLimit();
}

// After PrepareFieldEditor, which bounds the editor by the column.
void DBEdit::ApplyTypedLimit()
{
    if (m_typedLimit <= 0) return;
    const int typed = std::max(m_typedLimit, int(text().size()));
    QLineEdit::setMaxLength(GetField() != nullptr ? std::min(maxLength(), typed) : typed);
}

bool DBEdit::Commit()
{
    if (!m_pending) return true;
    // The refusal's message took the focus, and the edit reports that as the end of the editing:
    // the text is being written already, and its refusal is not shown twice.
    if (m_committing) return false;
    FlagGuard committing(m_committing);
    if (!m_link->Editing()) {
        ShowField(false);
        return true;
    }
    const QString typed = text();
    if (m_link->refusedNow && typed == m_link->refused) return false;
    if (!m_link->Write([&typed](db::Field &field) { StoreFieldText(field, typed); })) {
        m_link->refused = typed;
        m_link->refusedNow = true;
        // Only the handlers of this same end of editing meet it in silence: a later leave or
        // button writes it again and shows why it is refused.
        QTimer::singleShot(0, this, [this] { m_link->refusedNow = false; });
        return false;
    }
    ShowField(false);
    return true;
}

void DBEdit::keyPressEvent(QKeyEvent *event)
{
    // A text refused on Return ends the key here: the window's default button would write it
    // again before it confirms, and show the same refusal a second time.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_pending && m_link->Editing() &&
        !Commit()) {
        RefocusLater(this);
        event->accept();
        return;
    }
    if (!m_keptReadOnly && !m_link->Editing() && TypesText(*event) && m_link->CanStartEdit()) {
        // The edit shows the field again: what the user had selected is typed over.
        const bool selected = hasSelectedText();
        const int cursor = cursorPosition();
        if (!m_link->StartEdit()) {
            QApplication::beep();
            return;
        }
        if (selected)
            selectAll();
        else
            setCursorPosition(cursor);
    }
    db::Field *field = GetField();
    if (field != nullptr && !m_keptReadOnly && m_link->Editing() && HandleFieldKey(*this, *field, *event)) {
        m_pending = true;
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DBEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        m_link->refusedNow = false;
    // A date or a number the program puts the focus in (a window opened or given back, a field
    // chosen after a message, a value it proposes) is selected, so that the digits typed replace
    // it; a click places the cursor.
    const db::Field *field = GetField();
    const Qt::FocusReason reason = event->reason();
    if (field != nullptr && (field->DataType() == db::FieldType::Date || field->IsNumeric()) &&
        reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason)
        selectAll();
}

// --- DBCheckBox ---

DBCheckBox::DBCheckBox(const QString &text, QWidget *parent)
    : QCheckBox(text, parent), m_link(std::make_unique<FieldLink>(this, [this](bool) { ShowField(); }))
{
    connect(this, &QCheckBox::clicked, this, &DBCheckBox::UserClicked);
}

DBCheckBox::DBCheckBox(const QString &text, db::Dataset *dataset, const QString &fieldName, QWidget *parent)
    : DBCheckBox(text, parent)
{
    SetField(dataset, fieldName);
}

DBCheckBox::~DBCheckBox() = default;

void DBCheckBox::SetField(db::Dataset *dataset, const QString &fieldName)
{
    m_link->SetField(dataset, fieldName);
}

db::Field *DBCheckBox::GetField() const
{
    return m_link->GetField();
}

void DBCheckBox::ShowField()
{
    const db::Field *field = GetField();
    bool checked = false;
    if (field != nullptr)
        checked = field->DataType() == db::FieldType::Boolean ? field->AsBoolean() : field->IsYes();
    setChecked(checked);
    // As the line edits beside it: a box whose click neither changes its field nor starts the
    // edit looks read-only until the record is put in edit.
    if (m_link->DataSet() != nullptr) ShowReadOnly(*this, !m_link->Editing() && !m_link->CanStartEdit());
}

void DBCheckBox::SetStartEdit(std::function<bool()> start)
{
    m_link->startEdit = std::move(start);
    ShowField();
}

void DBCheckBox::UserClicked(bool checked)
{
    // A click starts the edit where the record takes typing, as the old data-aware box did with a
    // source that edits on its own; anywhere else the box keeps its mark, with a sign.
    if (!m_link->StartEdit()) {
        if (GetField() != nullptr) QApplication::beep();
        ShowField();
        return;
    }
    m_link->Write([checked](db::Field &field) {
        if (field.DataType() == db::FieldType::Boolean)
            field.SetAsBoolean(checked);
        else
            field.SetYes(checked);
    });
    ShowField();
}

// --- DBComboBox ---

DBComboBox::DBComboBox(QWidget *parent)
    : QComboBox(parent), m_link(std::make_unique<FieldLink>(this, [this](bool) {
          ShowField();
          ShowLook();
      }))
{
    ShowLook();
    setEditable(false);
    connect(this, &QComboBox::activated, this, &DBComboBox::UserChose);
}

DBComboBox::~DBComboBox() = default;

void DBComboBox::SetField(db::Dataset *dataset, const QString &fieldName)
{
    m_link->SetField(dataset, fieldName);
}

db::Field *DBComboBox::GetField() const
{
    return m_link->GetField();
}

bool DBComboBox::Editing() const
{
    return m_link->Editing();
}

bool DBComboBox::StartEdit()
{
    return m_link->StartEdit();
}

void DBComboBox::SetStartEdit(std::function<bool()> start)
{
    m_link->startEdit = std::move(start);
    ShowLook();
}

// A box whose choice neither changes nor starts an edit looks read-only: its keys go to the form.
void DBComboBox::ShowLook()
{
    ShowReadOnly(*this, !m_link->Editing() && !m_link->CanStartEdit());
}

void DBComboBox::SetItems(const QStringList &texts, const QStringList &values)
{
    clear();
    for (int i = 0; i < texts.size(); ++i)
        addItem(texts.at(i), values.isEmpty() ? texts.at(i) : values.value(i));
    ShowField();
}

void DBComboBox::ShowField()
{
    const db::Field *field = GetField();
    int index = -1;
    if (field != nullptr && !field->IsNull()) {
        const QVariant value = field->Value();
        for (int i = 0; i < count() && index < 0; ++i) {
            if (LookupList::SameKey(itemData(i), value)) index = i;
        }
    }
    setCurrentIndex(index);
}

void DBComboBox::UserChose(int index)
{
    bool refused = false;
    if (index >= 0 && Editing()) {
        const QVariant value = itemData(index);
        refused = !m_link->Write([&value](db::Field &field) { field.SetValue(value); });
    }
    ShowField();
    // A choice refused as the box was left keeps the keyboard on the box, as a refused field does;
    // once the move under way is over.
    if (refused)
        QMetaObject::invokeMethod(
            this,
            [box = QPointer<DBComboBox>(this)] {
                if (box != nullptr && box->isVisible() && box->isEnabled() && !box->hasFocus())
                    box->setFocus(Qt::OtherFocusReason);
            },
            Qt::QueuedConnection);
}

bool DBComboBox::WriteNull()
{
    const bool written = m_link->Write([](db::Field &field) { field.Clear(); });
    ShowField();
    return written;
}

// In browse the list neither opens nor changes; keys go on to the form.
void DBComboBox::keyPressEvent(QKeyEvent *event)
{
    if (!Editing() && PicksItem(*event) && m_link->CanStartEdit()) m_link->StartEdit();
    if (!Editing()) {
        event->ignore();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void DBComboBox::mousePressEvent(QMouseEvent *event)
{
    if (!Editing() && m_link->CanStartEdit()) m_link->StartEdit();
    if (!Editing()) {
        setFocus(Qt::MouseFocusReason);
        return;
    }
    QComboBox::mousePressEvent(event);
}

void DBComboBox::wheelEvent(QWheelEvent *event)
{
    if (!Editing()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

// --- DBLookupCombo ---

DBLookupCombo::DBLookupCombo(QWidget *parent) : DBComboBox(parent) {}

DBLookupCombo::~DBLookupCombo() = default;

void DBLookupCombo::SetList(db::Dataset *list, const QString &keyField, const QString &listField)
{
    m_list = list != nullptr ? new LookupList(list, keyField, listField, this) : nullptr;
    SetLookupList(*this, m_list);
    if (m_list != nullptr) {
        // The box picks a first item of its own when rows arrive; the field decides.
        connect(m_list, &QAbstractItemModel::rowsInserted, this, [this] { ShowField(); });
        connect(m_list, &QAbstractItemModel::modelReset, this, [this] { ShowField(); });
        connect(list, &QObject::destroyed, this, [this] { SetList(nullptr, {}, {}); });
    }
    ShowField();
}

void DBLookupCombo::ShowField()
{
    const db::Field *field = GetField();
    ShowLookupKey(*this, m_list, field != nullptr ? field->Value() : QVariant());
}

// The list calls this before it reports the row chosen, which it reads from its highlighted row
// afterwards. Closing gives the focus back to the box, and a form that reads its list again when
// the box takes the focus (or any reading of the list meanwhile) clears that row: without it
// highlighted again the choice would never be stored.
void DBLookupCombo::hidePopup()
{
    const QVariant chosen = HighlightedKey();
    DBComboBox::hidePopup();
    if (!chosen.isNull() && !LookupList::SameKey(HighlightedKey(), chosen)) Highlight(chosen);
}

QVariant DBLookupCombo::HighlightedKey() const
{
    const QModelIndex current = view()->currentIndex();
    return m_list != nullptr && current.isValid() ? m_list->KeyAt(current.row()) : QVariant();
}

void DBLookupCombo::Highlight(const QVariant &key)
{
    if (m_list == nullptr) return;
    int row = m_list->RowOfKey(key);
    while (row < 0 && m_list->canFetchMore({})) {
        const int before = m_list->rowCount();
        m_list->fetchMore({});
        if (m_list->rowCount() == before) break;
        row = m_list->RowOfKey(key);
    }
    if (row >= 0) view()->setCurrentIndex(m_list->index(row, modelColumn()));
}

void DBLookupCombo::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        if (Editing())
            ClearValue();
        else
            Q_EMIT DeletePressed();
        event->accept();
        return;
    }
    DBComboBox::keyPressEvent(event);
}

// --- DBRadioGroup ---

DBRadioGroup::DBRadioGroup(const QString &title, QWidget *parent)
    : QGroupBox(title, parent), m_link(std::make_unique<FieldLink>(this, [this](bool) { ShowField(); })),
      m_buttons(new QButtonGroup(this))
{
    setLayout(new QVBoxLayout);
    connect(m_buttons, &QButtonGroup::idClicked, this, &DBRadioGroup::UserClicked);
}

DBRadioGroup::~DBRadioGroup() = default;

void DBRadioGroup::SetField(db::Dataset *dataset, const QString &fieldName)
{
    m_link->SetField(dataset, fieldName);
}

db::Field *DBRadioGroup::GetField() const
{
    return m_link->GetField();
}

void DBRadioGroup::SetItems(const QStringList &texts, const QStringList &values)
{
    for (QAbstractButton *button : m_buttons->buttons())
        delete button;
    m_values = values.isEmpty() ? texts : values;
    for (int i = 0; i < texts.size(); ++i) {
        auto *button = new QRadioButton(texts.at(i), this);
        layout()->addWidget(button);
        m_buttons->addButton(button, i);
    }
    m_index = -1;
    ShowField();
}

QAbstractButton *DBRadioGroup::Item(int index) const
{
    return m_buttons->button(index);
}

void DBRadioGroup::SetStartEdit(std::function<bool()> start)
{
    m_link->startEdit = std::move(start);
    ShowField();
}

void DBRadioGroup::ShowField()
{
    // As DBCheckBox: its buttons look read-only while a click would neither change nor start the edit.
    if (m_link->DataSet() != nullptr) {
        const bool readOnly = !m_link->Editing() && !m_link->CanStartEdit();
        for (QAbstractButton *button : m_buttons->buttons())
            ShowReadOnly(*button, readOnly);
    }
    const db::Field *field = GetField();
    int index = -1;
    if (field != nullptr && !field->IsNull()) {
        const QVariant value = field->Value();
        for (int i = 0; i < m_values.size() && index < 0; ++i) {
            if (LookupList::SameKey(m_values.at(i), value)) index = i;
        }
    }
    Select(index);
}

void DBRadioGroup::Select(int index)
{
    // An exclusive group cannot show "none checked"; lift exclusivity while setting the marks.
    m_buttons->setExclusive(false);
    for (QAbstractButton *button : m_buttons->buttons())
        button->setChecked(m_buttons->id(button) == index);
    m_buttons->setExclusive(true);
    if (index == m_index) return;
    m_index = index;
    Q_EMIT Changed();
}

void DBRadioGroup::UserClicked(int index)
{
    if (!m_link->StartEdit()) {
        if (GetField() != nullptr) QApplication::beep();
        ShowField();
        return;
    }
    if (index >= 0 && index < m_values.size()) {
        const QString value = m_values.at(index);
        m_link->Write([&value](db::Field &field) { field.SetValue(value); });
    }
    ShowField();
}

// --- DBMemo ---

DBMemo::DBMemo(QWidget *parent)
    : QPlainTextEdit(parent),
      m_link(std::make_unique<FieldLink>(this, [this](bool valuesOnly) { ShowField(valuesOnly); }))
{
    m_link->commit = [this] { return Commit(); };
    setReadOnly(true);
    // Tab goes on to the next field, as in every other field of a record; a note has no use for
    // a tab character, and one typed by a clerk moving on would stay in the text.
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_showing) m_pending = true;
    });
}

DBMemo::DBMemo(db::Dataset *dataset, const QString &fieldName, QWidget *parent) : DBMemo(parent)
{
    SetField(dataset, fieldName);
}

DBMemo::~DBMemo() = default;

void DBMemo::SetField(db::Dataset *dataset, const QString &fieldName)
{
    m_link->SetField(dataset, fieldName);
}

db::Field *DBMemo::GetField() const
{
    return m_link->GetField();
}

void DBMemo::SetStartEdit(std::function<bool()> start)
{
    m_link->startEdit = std::move(start);
    ShowField(false);
}

void DBMemo::keyPressEvent(QKeyEvent *event)
{
    if (!m_link->Editing() && TypesText(*event) && m_link->CanStartEdit() && !m_link->StartEdit()) {
        QApplication::beep();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void DBMemo::ShowField(bool valuesOnly)
{
    const bool editing = m_link->Editing();
    setReadOnly(!editing && !m_link->CanStartEdit());
    if (valuesOnly && editing && m_pending) return;
    const db::Field *field = GetField();
    FlagGuard showing(m_showing);
    setPlainText(field != nullptr ? field->AsString() : QString());
    m_pending = false;
}

bool DBMemo::Commit()
{
    if (!m_pending) return true;
    if (!m_link->Editing()) {
        ShowField(false);
        return true;
    }
    const QString typed = toPlainText();
    if (!m_link->Write([&typed](db::Field &field) { StoreFieldText(field, typed); })) return false;
    ShowField(false);
    return true;
}

void DBMemo::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason && !Commit()) RefocusLater(this);
}

// --- DBText ---

DBText::DBText(QWidget *parent)
    : QLabel(parent), m_link(std::make_unique<FieldLink>(this, [this](bool) { ShowField(); }))
{
}

DBText::DBText(db::Dataset *dataset, const QString &fieldName, QWidget *parent) : DBText(parent)
{
    SetField(dataset, fieldName);
}

DBText::~DBText() = default;

void DBText::SetField(db::Dataset *dataset, const QString &fieldName)
{
    m_link->SetField(dataset, fieldName);
}

db::Field *DBText::GetField() const
{
    return m_link->GetField();
}

void DBText::ShowField()
{
    const db::Field *field = GetField();
    setText(field != nullptr ? field->DisplayText() : QString());
}

} // namespace ui
