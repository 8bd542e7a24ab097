#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>

#include <functional>
#include <memory>

class QButtonGroup;

namespace db {
class Dataset;
class Field;
} // namespace db

// Data-aware controls: each shows one field of its dataset's current record and writes into
// the edit buffer. Typing starts no edit unless the form asks for it (SetStartEdit): while the
// dataset is not in Edit or Insert (or the field is read-only, calculated or a lookup) the
// control is read-only, and looks it (ReadOnlyLook.h), and record editors start edits only through
// their commands. A value the field refuses
// (its validation, a number or date that does not read) shows the message and leaves the field as it was.
namespace ui {

class FieldLink;
class LookupList;

// Writes into the dataset's edit buffer the text that bound editors hold but have not written
// yet: an editor writes when it loses the focus or on Enter, and a command that does not take
// the focus (a shortcut, a navigator button) must flush them before posting. Returns false
// when an editor's text was refused (its message was shown).
bool UpdateRecord(db::Dataset &dataset);

// The control inside `within` bound to the field `fieldName` of `dataset` (names compare
// without case), preferring one with a caption; null when there is none.
QWidget *BoundControl(const QWidget &within, const db::Dataset &dataset, const QString &fieldName);
// The caption a form shows for a control: the text of the label whose buddy it is, without its
// mnemonic and a closing colon; empty when no label names it.
QString CaptionOf(const QWidget &control);

// A line edit on a field: the display mask in browse, the edit format while editing. Numeric
// fields take digits, signs and Italian separators only, and the keypad's decimal key types ",".
// Empty text stores null.
class DBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DBEdit(QWidget *parent = nullptr);
    DBEdit(db::Dataset *dataset, const QString &fieldName, QWidget *parent = nullptr);
    ~DBEdit() override;

    void SetField(db::Dataset *dataset, const QString &fieldName);
    db::Field *GetField() const;
    // Writes the typed text now; false when the field refused it.
    bool Commit();
    // The most the user types, below what the column holds (the field's size otherwise bounds
    // the editor). A stored value already longer is shown and kept whole, never cut.
    void setMaxLength(int length);
    // A record that waits for typing: a key that types while the dataset browses runs `start`
    // (which puts the record in edit or appends it) before it types. `possible`, when given,
    // tells whether `start` has a record to start on now: while it has none the field looks
    // read-only instead of dropping the keys.
    void SetStartEdit(std::function<bool()> start, std::function<bool()> possible = {});
    // A field the form only shows (a value it computes), read-only also while its record is edited.
    void KeepReadOnly();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void ShowField(bool valuesOnly);
    void ApplyTypedLimit();

    std::unique_ptr<FieldLink> m_link;
    bool m_pending = false;
    // A write of the typed text is under way (its refusal may be on screen).
    bool m_committing = false;
    int m_typedLimit = 0; // 0: the field's size
    bool m_keptReadOnly = false;
};

// A check box on an "S"/"N" text field or a boolean field; an empty value shows unchecked.
class DBCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit DBCheckBox(const QString &text, QWidget *parent = nullptr);
    DBCheckBox(const QString &text, db::Dataset *dataset, const QString &fieldName,
               QWidget *parent = nullptr);
    ~DBCheckBox() override;

    void SetField(db::Dataset *dataset, const QString &fieldName);
    db::Field *GetField() const;
    // A record that waits for typing: a click while the dataset browses runs `start` first.
    // Without it the box looks read-only until its record is put in edit.
    void SetStartEdit(std::function<bool()> start);

private:
    void ShowField();
    void UserClicked(bool checked);

    std::unique_ptr<FieldLink> m_link;
};

// A drop-down list of fixed values on a field: writes the value of the item chosen. Items
// can carry stored values that differ from their texts. A value not in the list shows blank.
class DBComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DBComboBox(QWidget *parent = nullptr);
    ~DBComboBox() override;

    void SetField(db::Dataset *dataset, const QString &fieldName);
    db::Field *GetField() const;
    // The texts shown; values stored (the texts themselves when empty).
    void SetItems(const QStringList &texts, const QStringList &values = {});
    // A record that waits for typing: opening the list (a click, F4, Alt+Down) or a key that
    // moves its choice while the dataset browses runs `start` first.
    void SetStartEdit(std::function<bool()> start);
    // Whether the box's field is being edited, so that a choice can be written.
    bool Editing() const;
    // Starts the edit as a key that moves the choice would (SetStartEdit); returns whether the
    // field is now being edited.
    bool StartEdit();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    virtual void ShowField();
    void ShowLook();
    // Writes null into the field while editing.
    bool WriteNull();

private:
    void UserChose(int index);

    std::unique_ptr<FieldLink> m_link;
};

// A drop-down list on a field whose items come from a list dataset: shows the list field of
// the row whose key field equals the field, and writes that key. The list is read a screen at
// a time as the drop-down scrolls; the field's key is shown without reading it (LookupList).
// Delete clears the field while editing; in browse it only signals DeletePressed, for forms that
// then start an edit.
class DBLookupCombo : public DBComboBox {
    Q_OBJECT
public:
    explicit DBLookupCombo(QWidget *parent = nullptr);
    ~DBLookupCombo() override;

    void SetList(db::Dataset *list, const QString &keyField, const QString &listField);
    // Clears the field (while editing); returns whether it was written.
    bool ClearValue() { return WriteNull(); }
    void hidePopup() override;

Q_SIGNALS:
    void DeletePressed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void ShowField() override;

private:
    // The key of the row highlighted in the open list; null when none.
    QVariant HighlightedKey() const;
    // Highlights the key's row in the list, reading rows until it is found.
    void Highlight(const QVariant &key);

    LookupList *m_list = nullptr;
};

// A group of radio buttons on a field, one per item; writes the value of the item chosen.
// Changed() follows the item shown, whether the user or the record changed it.
class DBRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit DBRadioGroup(const QString &title, QWidget *parent = nullptr);
    ~DBRadioGroup() override;

    void SetField(db::Dataset *dataset, const QString &fieldName);
    db::Field *GetField() const;
    void SetItems(const QStringList &texts, const QStringList &values = {});
    int ItemIndex() const { return m_index; }
    // A record that waits for typing: a click while the dataset browses runs `start` first.
    void SetStartEdit(std::function<bool()> start);
    QAbstractButton *Item(int index) const;

Q_SIGNALS:
    void Changed();

private:
    void ShowField();
    void Select(int index);
    void UserClicked(int index);

    std::unique_ptr<FieldLink> m_link;
    QButtonGroup *m_buttons;
    QStringList m_values;
    int m_index = -1;
};

// A multi-line editor on a text or memo field; writes when it loses the focus.
class DBMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DBMemo(QWidget *parent = nullptr);
    DBMemo(db::Dataset *dataset, const QString &fieldName, QWidget *parent = nullptr);
    ~DBMemo() override;

    void SetField(db::Dataset *dataset, const QString &fieldName);
    db::Field *GetField() const;
    bool Commit();
    // A record that waits for typing: a key that types while the dataset browses runs `start`
    // (which puts the record in edit or appends it) before it types.
    void SetStartEdit(std::function<bool()> start);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void ShowField(bool valuesOnly);

    std::unique_ptr<FieldLink> m_link;
    bool m_pending = false;
    bool m_showing = false;
};

// A label showing a field's display text.
class DBText : public QLabel {
    Q_OBJECT
public:
    explicit DBText(QWidget *parent = nullptr);
    DBText(db::Dataset *dataset, const QString &fieldName, QWidget *parent = nullptr);
    ~DBText() override;

    void SetField(db::Dataset *dataset, const QString &fieldName);
    db::Field *GetField() const;

private:
    void ShowField();

    std::unique_ptr<FieldLink> m_link;
};

} // namespace ui
