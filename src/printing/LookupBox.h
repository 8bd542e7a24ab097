#pragma once

#include <QComboBox>
#include <QVariant>

namespace db {
class Dataset;
}

namespace ui {
class LookupList;
}

namespace printing {

// A drop-down list over the rows of a list dataset that holds a key value of its own (it is
// bound to no field): it shows the list field and keeps the key field of the row chosen.
// Callers re-point it to another list and preset its key. A key with no row shows nothing.
// The rows are read a screen at a time as the list drops down and scrolls (ui::LookupList), so
// that a long list (every customer) costs a dialog only what its user looks at.
class LookupBox : public QComboBox {
    Q_OBJECT
public:
    explicit LookupBox(QWidget *parent = nullptr);

    db::Dataset *ListSource() const { return m_list; }
    const QString &KeyField() const { return m_keyField; }
    const QString &ListField() const { return m_listField; }
    void SetListSource(db::Dataset *list);
    void SetKeyField(const QString &field);
    void SetListField(const QString &field);
    void SetList(db::Dataset *list, const QString &keyField, const QString &listField);

    QVariant KeyValue() const { return m_key; }
    void SetKeyValue(const QVariant &key);
    // The list field's text of the row chosen (empty when none).
    QString Text() const;

    // Reads every row of the list into the drop-down.
    void LoadList();

Q_SIGNALS:
    // The user chose a row (the list dataset is moved to it).
    void Picked();
    void DeletePressed();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Rebuild();
    void ShowKey();
    void UserChose(int index);

    db::Dataset *m_list = nullptr;
    QString m_keyField, m_listField;
    QVariant m_key;
    ui::LookupList *m_rows = nullptr;
    QMetaObject::Connection m_destroyed;
};

} // namespace printing
