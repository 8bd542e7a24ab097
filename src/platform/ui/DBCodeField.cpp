#include "platform/ui/DBCodeField.h"

#include "platform/core/Mask.h"
#include "platform/core/ValueText.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FieldLink.h"
#include "platform/ui/KeyLookup.h"
#include "platform/ui/LookupList.h"

#include <QDialog>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScopedValueRollback>
#include <QTimer>
#include <QToolButton>

namespace ui {

namespace {

// Enough to tell one code from several.
constexpr int kPrefixRows = 2;
// One screen of the list, and a little more to scroll; a longer list is narrowed by typing.
constexpr int kListRows = 100;
constexpr int CodeRole = Qt::UserRole;

bool OpensList(const QKeyEvent &key)
{
    if (key.key() == Qt::Key_F4 && key.modifiers() == Qt::NoModifier) return true;
    return (key.key() == Qt::Key_Down || key.key() == Qt::Key_Up) &&
           (key.modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier;
}

bool Types(const QKeyEvent &key)
{
    const QString text = key.text();
    const bool printable = !text.isEmpty() && text.at(0).isPrint() &&
                           !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    return printable || key.key() == Qt::Key_Backspace || key.key() == Qt::Key_Delete;
}

} // namespace

DBCodeField::DBCodeField(QWidget *parent)
    : QWidget(parent),
      m_link(std::make_unique<FieldLink>(this, [this](bool valuesOnly) { ShowField(valuesOnly); })),
      m_edit(new QLineEdit(this)), m_button(new QToolButton(this)), m_description(new QLabel(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_edit);
    layout->addWidget(m_button);
    layout->addWidget(m_description, 1);
    // A label's shortcut focuses its buddy only when the buddy takes the focus: the field does,
    // and hands it to its edit (the tab chain still stops at the edit alone).
    setFocusPolicy(m_edit->focusPolicy());
    setFocusProxy(m_edit);
    m_edit->setMaximumWidth(120);
    // Codes are plain letters and digits, which read the same unshaped: the edit lays its text
    // out again on every key and on every code written, and shaping was most of that.
    // Only the strategy is set: the rest of the font still follows the form's.
    QFont unshaped;
    unshaped.setStyleStrategy(QFont::StyleStrategy(m_edit->font().styleStrategy() | QFont::PreferNoShaping));
    m_edit->setFont(unshaped);
    // A description is text as written, never markup.
    m_description->setTextFormat(Qt::PlainText);
    m_button->setText(QStringLiteral("..."));
    m_button->setFocusPolicy(Qt::NoFocus);
    m_edit->setReadOnly(true);
    m_edit->installEventFilter(this);
    m_link->commit = [this] { return Commit(); };
    connect(m_edit, &QLineEdit::textEdited, this, [this] {
        m_pending = true;
        m_finishDeferred = false; // the edit finishes again on leaving
    });
    connect(m_edit, &QLineEdit::editingFinished, this, [this] {
        // Leaving for the list is not leaving the field.
        if (m_popup != nullptr) return;
        // Nor is another window taking the keyboard while the user types (the window manager
        // activating its neighbour): the field keeps the focus of its window, and a refusal now
        // would stand in front of the keys still coming. The edit does not finish again when the
        // user comes back and leaves with the text unchanged: its focus-out commits then.
        if (!window()->isActiveWindow() && window()->focusWidget() == m_edit) {
            m_finishDeferred = true;
            return;
        }
        CommitOrStay();
    });
    connect(m_button, &QToolButton::clicked, this, &DBCodeField::OpenSearch);
}

DBCodeField::~DBCodeField() = default;

void DBCodeField::SetField(db::Dataset *dataset, const QString &fieldName)
{
    m_link->SetField(dataset, fieldName);
}

db::Field *DBCodeField::GetField() const
{
    return m_link->GetField();
}

void DBCodeField::SetLookup(db::Table *table, const QString &codeField, const QString &descriptionField)
{
    SetLookup(table, table != nullptr ? table->TableName() : QString(), codeField, descriptionField);
}

void DBCodeField::SetLookup(db::Dataset *list, const QString &table, const QString &codeField,
                            const QString &descriptionField)
{
    CloseList();
    delete m_list;
    m_list = nullptr;
    m_server.reset();
    m_names.reset();
    m_listSet = list;
    m_codeField = codeField;
    m_codeLayout = -1;
    if (list != nullptr) {
        m_list = new LookupList(list, codeField, descriptionField, this);
        m_server = std::make_unique<KeyLookup>(list->GetDatabase(), table, codeField, descriptionField);
        m_names = std::make_unique<KeyLookup>(list->GetDatabase(), table, descriptionField, codeField);
    }
    ShowField(false);
}

void DBCodeField::SetFilter(const QString &condition, std::function<QVariantList()> values)
{
    CloseList();
    m_filter = condition;
    m_filterValues = std::move(values);
}

void DBCodeField::ApplyFilter()
{
    const QVariantList values = m_filterValues && !m_filter.isEmpty() ? m_filterValues() : QVariantList();
    if (m_server != nullptr) m_server->SetCondition(m_filter, values);
    if (m_names != nullptr) m_names->SetCondition(m_filter, values);
}

QString DBCodeField::currentText() const
{
    return m_description->text();
}

bool DBCodeField::Bound() const
{
    return m_link->DataSet() != nullptr;
}

void DBCodeField::SetValue(const QVariant &code)
{
    CloseList();
    m_value = code;
    m_pending = false;
    ShowField(false);
}

void DBCodeField::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    ShowField(false);
}

bool DBCodeField::Editing() const
{
    return Bound() ? m_link->Editing() : !m_readOnly;
}

bool DBCodeField::Store(const QVariant &code)
{
    if (Bound()) return m_link->Write([&code](db::Field &field) { field.SetValue(code); });
    const bool changed = !LookupList::SameKey(m_value, code);
    m_value = code;
    if (m_listSet != nullptr && m_listSet->Active() && !code.isNull()) {
        try {
            m_listSet->Locate(m_codeField, code);
        } catch (const std::exception &error) {
            ShowError(error);
        }
    }
    if (changed) Q_EMIT ValueChanged(m_value);
    return true;
}

bool DBCodeField::CanEdit() const
{
    if (!Bound()) return !m_readOnly;
    if (m_link->Editing()) return true;
    if (!m_autoEdit) return false;
    const db::Field *field = GetField();
    return field != nullptr && field->Kind() == db::FieldKind::Data && !field->ReadOnly() &&
           m_link->DataSet()->State() == db::DataSetState::Browse && !m_link->DataSet()->IsEmpty();
}

bool DBCodeField::StartEdit()
{
    if (Editing()) return true;
    if (!CanEdit()) return false;
    try {
        m_link->DataSet()->Edit();
    } catch (const std::exception &error) {
        ShowError(error);
        return false;
    }
    return m_link->Editing();
}

void DBCodeField::ShowField(bool valuesOnly, const Taken *taken)
{
    const bool editing = Editing();
    const bool editable = CanEdit();
    m_edit->setReadOnly(!editable);
    m_button->setEnabled(editable && m_server != nullptr);
    if (valuesOnly && editing && m_pending) return;
    m_pending = false;
    if (!Bound()) {
        ShowText(m_value.isNull() ? QString() : ValueText(m_value).trimmed());
        m_description->setText(DescriptionOf(m_value, taken));
        return;
    }
    const db::Field *field = GetField();
    if (field == nullptr) {
        m_edit->clear();
        m_description->clear();
        return;
    }
    ShowText(editing ? field->EditText() : field->DisplayText());
    m_description->setText(DescriptionOf(field->Value(), taken));
}

QString DBCodeField::DescriptionOf(const QVariant &code, const Taken *taken) const
{
    if (m_list == nullptr || code.isNull()) return QString();
    // The row just read on the server tells it: nothing to look up again.
    if (taken != nullptr && LookupList::SameKey(code, taken->key)) return taken->description;
    return m_list->TextOfKey(code).value_or(QString());
}

void DBCodeField::ShowText(const QString &text)
{
    // Setting the same text again lays it out again, and the code shown is mostly the one typed.
    if (m_edit->text() != text) m_edit->setText(text);
}

QVariant DBCodeField::CodeValue(const QString &typed) const
{
    if (m_listSet != nullptr && m_listSet->Active() && m_codeLayout != m_listSet->FieldLayout()) {
        const db::Field *column = m_listSet->FindField(m_codeField);
        m_numericCode = column != nullptr && column->IsNumeric();
        m_codeLayout = m_listSet->FieldLayout();
    }
    if (m_listSet != nullptr && m_listSet->Active() && m_numericCode) {
        const std::optional<double> number = ParseFloat(typed);
        return number ? QVariant(*number) : QVariant();
    }
    return typed.trimmed();
}

bool DBCodeField::Take(const KeyLookup::Row &row)
{
    const Taken taken{row.key, ValueText(row.result)};
    if (m_list != nullptr) m_list->Remember(row.key, taken.description);
    // A line that shows the code's description through a lookup field over the same list takes
    // it from here instead of searching the server again.
    if (Bound() && m_listSet != nullptr && GetField() != nullptr)
        m_link->DataSet()->RememberLookup(GetField()->FieldName(), row.key, m_listSet, m_codeField,
                                          m_server->ResultField(), row.result);
    if (!Store(row.key)) return false;
    m_pending = false;
    ShowField(false, &taken);
    Q_EMIT CodeChosen();
    return true;
}

bool DBCodeField::TakeCode(const QVariant &code)
{
    ApplyFilter();
    if (const auto row = m_server->Find(code)) return Take(*row);
    return Refuse(ValueText(code));
}

bool DBCodeField::Refuse(const QString &typed)
{
    ShowError(db::Error(QStringLiteral("Codice non trovato: %1").arg(typed.trimmed())));
    ShowField(false);
    m_edit->selectAll();
    return false;
}

QList<KeyLookup::Row> DBCodeField::Candidates(const QString &typed, int limit)
{
    QList<KeyLookup::Row> rows;
    const QVariant code = CodeValue(typed);
    if (!typed.isEmpty() && code.typeId() == QMetaType::QString)
        rows = m_server->Starting(code.toString(), limit);
    if (rows.size() < limit)
        for (const KeyLookup::Row &named : m_names->Starting(typed, limit - int(rows.size())))
            rows.append({named.result, named.key});
    return rows;
}

bool DBCodeField::Choose(const QString &typed)
{
    if (Search) {
        const QVariant chosen = Search(typed);
        if (chosen.isNull()) {
            ShowField(false);
            return false;
        }
        return TakeCode(chosen);
    }
    // The field keeps its old value until a row of the list is taken.
    ShowList(typed);
    return false;
}

bool DBCodeField::Commit()
{
    if (!m_pending) return true;
    // A refusal's message (or the search it opened) took the focus, and the edit reports that as
    // the end of the editing: the code is being written already, and "Codice non trovato" is not
    // shown twice.
    if (m_committing) return false;
    const QScopedValueRollback<bool> committing(m_committing, true);
    if (!Editing() || m_server == nullptr) {
        ShowField(false);
        return true;
    }
    const QString typed = m_edit->text().trimmed();
    if (typed.isEmpty()) {
        if (!Bound())
            Store(QVariant());
        else if (!m_link->Write([](db::Field &field) { field.Clear(); }))
            return false;
        ShowField(false);
        Q_EMIT CodeChosen();
        return true;
    }
    try {
        ApplyFilter();
        const QVariant code = CodeValue(typed);
        if (!code.isNull())
            if (const auto row = m_server->Find(code)) return Take(*row);
        const QList<KeyLookup::Row> rows = Candidates(typed, kPrefixRows);
        if (rows.size() == 1) return Take(rows.first());
        if (rows.isEmpty()) return Refuse(typed);
        return Choose(typed);
    } catch (const std::exception &error) {
        ShowError(error);
        return false;
    }
}

void DBCodeField::OpenSearch()
{
    if (m_server == nullptr || !StartEdit()) return;
    const QString typed = m_pending ? m_edit->text().trimmed() : QString();
    try {
        ApplyFilter();
        Choose(typed);
    } catch (const std::exception &error) {
        ShowError(error);
    }
}

void DBCodeField::ShowList(const QString &typed)
{
    CloseList();
    QList<KeyLookup::Row> rows = Candidates(typed, kListRows);
    // Nothing starts with the text: the whole list, from its start.
    if (rows.isEmpty() && !typed.isEmpty()) rows = Candidates(QString(), kListRows);
    m_popup = new QListWidget(this);
    m_popup->setWindowFlags(Qt::Popup);
    m_popup->setAttribute(Qt::WA_DeleteOnClose);
    for (const KeyLookup::Row &row : std::as_const(rows)) {
        auto *item = new QListWidgetItem(ValueText(row.result).trimmed() + QStringLiteral("  (") +
                                             ValueText(row.key).trimmed() + QLatin1Char(')'),
                                         m_popup);
        item->setData(CodeRole, row.key);
    }
    if (m_popup->count() > 0) m_popup->setCurrentRow(0);
    const auto take = [this](QListWidgetItem *item) {
        if (item == nullptr) return;
        const QVariant code = item->data(CodeRole);
        CloseList();
        m_edit->setFocus();
        try {
            TakeCode(code);
        } catch (const std::exception &error) {
            ShowError(error);
        }
    };
    connect(m_popup, &QListWidget::itemActivated, this, take);
    connect(m_popup, &QListWidget::itemClicked, this, take);
    connect(m_popup, &QObject::destroyed, this, [this, popup = m_popup] {
        // Closed without a choice (Esc, a click elsewhere): the typed text stays to be refined.
        if (m_popup == popup) m_popup = nullptr;
    });
    m_popup->installEventFilter(this);
    const QPoint below = m_edit->mapToGlobal(QPoint(0, m_edit->height()));
    m_popup->resize(std::max(width(), 300), 240);
    m_popup->move(below);
    m_popup->show();
    m_popup->setFocus();
}

void DBCodeField::CloseList()
{
    if (m_popup == nullptr) return;
    QListWidget *popup = m_popup;
    m_popup = nullptr;
    popup->close();
}

void DBCodeField::CommitOrStay()
{
    if (!Commit()) QTimer::singleShot(0, m_edit, [this] { m_edit->setFocus(); });
}

bool DBCodeField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::FocusOut && m_finishDeferred && m_popup == nullptr) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            m_finishDeferred = false;
            CommitOrStay();
        }
    }
    if (watched == m_popup && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        CloseList();
        m_edit->setFocus();
        return true;
    }
    // Before each key the edit weighs it against every key of its own (copy, paste, the word and
    // line moves...), each one through the platform's key bindings built anew: Enter is none of
    // them, and it comes after every code typed. Left unaccepted, as the edit leaves it, so the
    // window's shortcuts still see it first.
    if (watched == m_edit && event->type() == QEvent::ShortcutOverride) {
        const auto &key = static_cast<const QKeyEvent &>(*event);
        if ((key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) &&
            (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier)
            return true;
    }
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        auto &key = static_cast<QKeyEvent &>(*event);
        if (OpensList(key)) {
            OpenSearch();
            return true;
        }
        // A refused code or the list opened on the text ends the key here: the window's default
        // button (a "Conferma") must not go on with the old value. In a dialog, the editor of one
        // record, a code found goes on to confirm it; in a plain window the default button runs a
        // search or registers a whole journal entry, so the Return that found the code is the
        // field's own and the user sees what it found before the next Return.
        if ((key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && m_pending &&
            (!Commit() || m_popup != nullptr || qobject_cast<QDialog *>(window()) == nullptr))
            return true;
        // Typing into a record that waits for it starts the edit; the key then types.
        // A name is typed as freely as a code: the text is resolved when it is written.
        if (Types(key) && !Editing()) {
            // The edit shows the field again: what the user had selected is typed over.
            const bool selected = m_edit->hasSelectedText();
            const int cursor = m_edit->cursorPosition();
            StartEdit();
            if (selected)
                m_edit->selectAll();
            else
                m_edit->setCursorPosition(cursor);
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ui
