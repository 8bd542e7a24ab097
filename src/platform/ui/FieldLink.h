#pragma once
// Inside the data-aware controls of this folder; not for forms.

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

namespace db {
class Dataset;
class Field;
} // namespace db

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
    const QString &FieldName() const { return m_fieldName; }
    QWidget *Control() const { return m_control; }
    db::Field *GetField() const;
    bool Editing() const;
    // Runs store on the field while editing; a refusal shows its message. Returns whether the
    // value was stored.
    bool Write(const std::function<void(db::Field &)> &store);

    // Writes what the control holds and has not written yet (for UpdateRecord).
    std::function<bool()> commit;
    // The text refused last, until the user is back in the field or types: the same text written
    // again meanwhile (the form's own handler of the end of editing) is refused without a second
    // message.
    QString refused;
    bool refusedNow = false;
    // Puts the record in edit (or appends it) when the user types or picks in the control while
    // the dataset browses, for forms whose records stay open for typing; false when it did not.
    std::function<bool()> startEdit;
    // Whether startEdit has a record to start on now; unset: always.
    std::function<bool()> canStart;
    // Whether typing or picking can start an edit: startEdit set and able to start now, a
    // writable data field.
    bool CanStartEdit() const;
    // Editing, or the edit started now (a failure shows its message).
    bool StartEdit();

private:
    void Notify(bool valuesOnly);
    void Disconnect();

    QWidget *m_control;
    Show m_show;
    QPointer<db::Dataset> m_dataset;
    QString m_fieldName;
    // The field found by name, while the dataset keeps its layout (controls ask for it often).
    mutable db::Field *m_field = nullptr;
    mutable int m_fieldLayout = -1;
    QList<QMetaObject::Connection> m_connections;
    bool m_writing = false;
};

} // namespace ui
