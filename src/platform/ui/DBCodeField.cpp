#include "platform/ui/DBCodeField.h"

#include "platform/core/Mask.h"
#include "platform/core/ValueText.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FieldEditor.h"
#include "platform/ui/FieldLink.h"
#include "platform/ui/KeyLookup.h"
#include "platform/ui/LookupList.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

namespace ui {

namespace {

// Enough to tell one code from several.
constexpr int kPrefixRows = 2;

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
    setFocusProxy(m_edit);
    m_button->setText(QStringLiteral("..."));
    m_button->setFocusPolicy(Qt::NoFocus);
    m_edit->setReadOnly(true);
    m_edit->installEventFilter(this);
    m_link->commit = [this] { return Commit(); };
    connect(m_edit, &QLineEdit::textEdited, this, [this] { m_pending = true; });
    connect(m_edit, &QLineEdit::editingFinished, this, [this] {
        if (!Commit()) QTimer::singleShot(0, m_edit, [this] { m_edit->setFocus(); });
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
    delete m_list;
    m_list = nullptr;
    m_server.reset();
    m_table = table;
    m_codeField = codeField;
    if (table != nullptr) {
        m_list = new LookupList(table, codeField, descriptionField, this);
        m_server = std::make_unique<KeyLookup>(table->GetDatabase(), table->TableName(), codeField,
                                               descriptionField);
    }
    ShowField(false);
}

void DBCodeField::ShowField(bool valuesOnly)
{
    const bool editing = m_link->Editing();
    m_edit->setReadOnly(!editing);
    m_button->setEnabled(editing && bool(Search));
    if (valuesOnly && editing && m_pending) return;
    m_pending = false;
    const db::Field *field = GetField();
    if (field == nullptr) {
        m_edit->clear();
        m_description->clear();
        return;
    }
    PrepareFieldEditor(*m_edit, *field);
    m_edit->setText(editing ? field->EditText() : field->DisplayText());
    const QVariant code = field->Value();
    m_description->setText(m_list != nullptr ? m_list->TextOfKey(code).value_or(QString()) : QString());
}

QVariant DBCodeField::CodeValue(const QString &typed) const
{
    const db::Field *column =
        m_table != nullptr && m_table->Active() ? m_table->FindField(m_codeField) : nullptr;
    if (column != nullptr && column->IsNumeric()) {
        const std::optional<double> number = ParseFloat(typed);
        return number ? QVariant(*number) : QVariant();
    }
    return typed.trimmed();
}

bool DBCodeField::Take(const KeyLookup::Row &row)
{
    if (m_list != nullptr) m_list->Remember(row.key, ValueText(row.result));
    const QVariant &code = row.key;
    if (!m_link->Write([&code](db::Field &field) { field.SetValue(code); })) return false;
    ShowField(false);
    return true;
}

bool DBCodeField::Refuse(const QString &typed)
{
    ShowError(db::Error(QStringLiteral("Codice non trovato: %1").arg(typed.trimmed())));
    ShowField(false);
    m_edit->selectAll();
    return false;
}

bool DBCodeField::Commit()
{
    if (!m_pending) return true;
    if (!m_link->Editing() || m_server == nullptr) {
        ShowField(false);
        return true;
    }
    const QString typed = m_edit->text();
    if (typed.trimmed().isEmpty()) {
        if (!m_link->Write([](db::Field &field) { field.Clear(); })) return false;
        ShowField(false);
        return true;
    }
    try {
        const QVariant code = CodeValue(typed);
        if (code.isNull()) return Refuse(typed);
        if (const auto row = m_server->Find(code)) return Take(*row);
        if (code.typeId() != QMetaType::QString) return Refuse(typed);
        const QList<KeyLookup::Row> rows = m_server->Starting(code.toString(), kPrefixRows);
        if (rows.size() == 1) return Take(rows.first());
        if (rows.isEmpty() || !Search) return Refuse(typed);
        const QVariant chosen = Search(typed.trimmed());
        if (chosen.isNull()) {
            ShowField(false);
            return false;
        }
        if (const auto row = m_server->Find(chosen)) return Take(*row);
        return Refuse(chosen.toString());
    } catch (const std::exception &error) {
        ShowError(error);
        return false;
    }
}

void DBCodeField::OpenSearch()
{
    if (!Search || !m_link->Editing() || m_server == nullptr) return;
    const QVariant chosen = Search(m_pending ? m_edit->text().trimmed() : QString());
    if (chosen.isNull()) return;
    try {
        if (const auto row = m_server->Find(chosen)) {
            m_pending = false;
            Take(*row);
        } else {
            Refuse(chosen.toString());
        }
    } catch (const std::exception &error) {
        ShowError(error);
    }
}

bool DBCodeField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        auto &key = static_cast<QKeyEvent &>(*event);
        if (key.key() == Qt::Key_F4 && key.modifiers() == Qt::NoModifier) {
            OpenSearch();
            return true;
        }
        if (const db::Field *field = GetField(); field != nullptr && m_link->Editing()) {
            if (HandleFieldKey(*m_edit, *field, key)) {
                m_pending = true;
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ui
