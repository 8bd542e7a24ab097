#include "platform/ui/DBControls.h"

#include "platform/core/Italian.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/NumericKeys.h"

#include <QApplication>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QLocale>
#include <QPointer>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

// Follows one field of a dataset for a control, as the old field data link did: asks the
// control to show the field again when the record, its values or the dataset's state change,
// and writes values with the field's own checks.
class FieldLink {
public:
    // valuesOnly: only values of the record changed, so a control may keep text the user
    // typed and has not written yet.
    using Show = std::function<void(bool valuesOnly)>;

    FieldLink(QWidget *control, Show show);
    ~FieldLink();
    FieldLink(const FieldLink &) = delete;
    FieldLink &operator=(const FieldLink &) = delete;

    void SetField(db::Dataset *dataset, const QString &fieldName);
    db::Dataset *DataSet() const { return m_dataset; }
    db::Field *GetField() const;
    bool Editing() const;
    // Runs store on the field while editing; a refusal shows its message. Returns whether the
    // value was stored.
    bool Write(const std::function<void(db::Field &)> &store);

    // Writes what the control holds and has not written yet (for UpdateRecord).
    std::function<bool()> commit;

private:
    void Notify(bool valuesOnly);
    void Disconnect();

    QWidget *m_control;
    Show m_show;
    QPointer<db::Dataset> m_dataset;
    QString m_fieldName;
    QList<QMetaObject::Connection> m_connections;
    bool m_writing = false;
};

namespace {

std::vector<FieldLink *> &AllLinks()
{
    static std::vector<FieldLink *> links;
    return links;
}

bool IsNumberValue(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Keys and stored values compare as numbers when both are numbers, otherwise as text without
// the padding of fixed-width columns.
bool SameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    if (IsNumberValue(a) && IsNumberValue(b)) return a.toDouble() == b.toDouble();
    return a.toString().trimmed() == b.toString().trimmed();
}

bool IsTextField(const db::Field &field)
{
    return field.DataType() == db::FieldType::String || field.DataType() == db::FieldType::FixedString;
}

bool IsFloatField(const db::Field &field)
{
    return field.DataType() == db::FieldType::Float || field.DataType() == db::FieldType::Currency;
}

void StoreText(db::Field &field, const QString &text)
{
    if (text.trimmed().isEmpty())
        field.Clear();
    else
        field.SetAsString(text);
}

// After a refused text the editor takes the focus back so that the user can correct it.
void RefocusLater(QWidget *editor)
{
    QTimer::singleShot(0, editor, [editor] {
        if (editor->isVisible()) editor->setFocus();
    });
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
    return m_dataset->FindField(m_fieldName);
}

bool FieldLink::Editing() const
{
    const db::Field *field = GetField();
    if (field == nullptr || field->Kind() != db::FieldKind::Data || field->ReadOnly()) return false;
    const db::DataSetState state = m_dataset->State();
    return state == db::DataSetState::Edit || state == db::DataSetState::Insert;
}

bool FieldLink::Write(const std::function<void(db::Field &)> &store)
{
    if (!Editing()) return false;
    try {
        FlagGuard writing(m_writing);
        store(*GetField());
    } catch (const std::exception &error) {
        ShowError(error);
        return false;
    }
    return true;
}

void FieldLink::Notify(bool valuesOnly)
{
    if (!m_writing) m_show(valuesOnly);
}

bool UpdateRecord(db::Dataset &dataset)
{
    const std::vector<FieldLink *> links = AllLinks();
    for (FieldLink *link : links) {
        if (link->DataSet() == &dataset && link->commit && !link->commit()) return false;
    }
    return true;
}

// --- DBEdit ---

DBEdit::DBEdit(QWidget *parent)
    : QLineEdit(parent),
      m_link(std::make_unique<FieldLink>(this, [this](bool valuesOnly) { ShowField(valuesOnly); }))
{
    m_link->commit = [this] { return Commit(); };
    setReadOnly(true);
    connect(this, &QLineEdit::textEdited, this, [this] { m_pending = true; });
    connect(this, &QLineEdit::editingFinished, this, [this] {
        if (!Commit()) RefocusLater(this);
    });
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

void DBEdit::ShowField(bool valuesOnly)
{
    const bool editing = m_link->Editing();
    setReadOnly(!editing);
    if (valuesOnly && editing && m_pending) return;
    m_pending = false;
    const db::Field *field = GetField();
    if (field == nullptr) {
        setText(QString());
        return;
    }
    setAlignment((field->IsNumeric() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    setMaxLength(IsTextField(*field) && field->Size() > 0 ? field->Size() : 32767);
    setText(editing ? field->EditText() : field->DisplayText());
}

bool DBEdit::Commit()
{
    if (!m_pending) return true;
    if (!m_link->Editing()) {
        ShowField(false);
        return true;
    }
    const QString typed = text();
    if (!m_link->Write([&typed](db::Field &field) { StoreText(field, typed); })) return false;
    ShowField(false);
    return true;
}

bool DBEdit::AcceptsCharacter(QChar c) const
{
    const db::Field *field = GetField();
    if (field == nullptr || !field->IsNumeric()) return true;
    if (c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char('-')) return true;
    // Thousands dots are allowed too: an edit format may group the digits.
    return IsFloatField(*field) && (c == QLatin1Char(',') || c == QLatin1Char('.'));
}

void DBEdit::keyPressEvent(QKeyEvent *event)
{
    const db::Field *field = GetField();
    if (field != nullptr && field->IsNumeric() && m_link->Editing()) {
        if (IsKeypadDecimal(*event)) {
            if (IsFloatField(*field)) {
                insert(ItalianLocale().decimalPoint());
                m_pending = true;
            } else {
                QApplication::beep();
            }
            event->accept();
            return;
        }
        const QString typed = event->text();
        if (typed.size() == 1 && typed.at(0).isPrint() && !AcceptsCharacter(typed.at(0))) {
            QApplication::beep();
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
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
}

void DBCheckBox::UserClicked(bool checked)
{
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
    : QComboBox(parent), m_link(std::make_unique<FieldLink>(this, [this](bool) { ShowField(); }))
{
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
            if (SameValue(itemData(i), value)) index = i;
        }
    }
    setCurrentIndex(index);
}

void DBComboBox::UserChose(int index)
{
    if (index >= 0) {
        const QVariant value = itemData(index);
        m_link->Write([&value](db::Field &field) { field.SetValue(value); });
    }
    ShowField();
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
    if (!Editing()) {
        event->ignore();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void DBComboBox::mousePressEvent(QMouseEvent *event)
{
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

DBLookupCombo::~DBLookupCombo()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_listConnections)) {
        disconnect(connection);
    }
}

void DBLookupCombo::SetList(db::Dataset *list, const QString &keyField, const QString &listField)
{
    for (const QMetaObject::Connection &connection : std::as_const(m_listConnections)) {
        disconnect(connection);
    }
    m_listConnections.clear();
    m_list = list;
    m_keyField = keyField;
    m_listField = listField;
    if (list != nullptr) {
        // Reading the list fetches rows, which signals RowsInserted: m_loading keeps that quiet.
        const auto reload = [this] {
            if (!m_loading) ReloadItems();
        };
        m_listConnections << connect(list, &db::Dataset::DataReset, this, reload)
                          << connect(list, &db::Dataset::RowsInserted, this, reload)
                          << connect(list, &db::Dataset::RowRemoved, this, reload)
                          << connect(list, &db::Dataset::RowChanged, this, reload)
                          << connect(list, &QObject::destroyed, this, [this] {
                                 m_list = nullptr;
                                 ReloadItems();
                             });
    }
    ReloadItems();
}

void DBLookupCombo::ReloadItems()
{
    FlagGuard loading(m_loading);
    clear();
    const db::Field *key = m_list != nullptr && m_list->Active() ? m_list->FindField(m_keyField) : nullptr;
    const db::Field *shown = m_list != nullptr && m_list->Active() ? m_list->FindField(m_listField) : nullptr;
    if (key != nullptr && shown != nullptr) {
        while (m_list->CanFetchMore()) {
            const int before = m_list->FetchedCount();
            m_list->FetchMore(256);
            if (m_list->FetchedCount() == before) break;
        }
        for (int row = 0; row < m_list->FetchedCount(); ++row) {
            addItem(m_list->DisplayTextAt(row, shown->Index()), m_list->ValueAt(row, key->Index()));
        }
    }
    ShowField();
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

void DBRadioGroup::ShowField()
{
    const db::Field *field = GetField();
    int index = -1;
    if (field != nullptr && !field->IsNull()) {
        const QVariant value = field->Value();
        for (int i = 0; i < m_values.size() && index < 0; ++i) {
            if (SameValue(m_values.at(i), value)) index = i;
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

void DBMemo::ShowField(bool valuesOnly)
{
    const bool editing = m_link->Editing();
    setReadOnly(!editing);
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
    if (!m_link->Write([&typed](db::Field &field) { StoreText(field, typed); })) return false;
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
