#pragma once

#include "platform/ui/DBCodeField.h"

namespace printing {

// The code field in a slot that callers re-point, as they re-point a look-up box, at lists of
// several tables (ledger groups, sub-accounts, customers, agents, publishers, ...). The table the
// code is searched in is the list's own; a detail list (the sub-accounts of the group its master
// stands on) lets in only its master's rows, whichever row the master moves to. Callers preset
// "nothing chosen" as 0 or as an empty code: KeyValue gives that back while the field is empty.
class CodeBox : public ui::DBCodeField {
    Q_OBJECT
public:
    explicit CodeBox(QWidget *parent = nullptr);

    db::Dataset *ListSource() const { return m_source; }
    const QString &KeyField() const { return m_keyField; }
    const QString &ListField() const { return m_listField; }
    void SetListSource(db::Dataset *list);
    void SetKeyField(const QString &field);
    void SetListField(const QString &field);
    void SetList(db::Dataset *list, const QString &keyField, const QString &listField);

    // The code chosen, or the "nothing chosen" value last preset while the field is empty.
    QVariant KeyValue() const;
    // 0 and an empty code choose nothing; any other value is a code shown with its description.
    void SetKeyValue(const QVariant &key);
    // The description of the code chosen (empty when none).
    QString Text() const { return currentText(); }

private:
    void Repoint();

    db::Dataset *m_source = nullptr;
    QString m_keyField, m_listField;
    QVariant m_none;
    QMetaObject::Connection m_destroyed;
};

} // namespace printing
