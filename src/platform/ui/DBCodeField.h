#pragma once

#include "platform/ui/KeyLookup.h"

#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QToolButton;

namespace db {
class Dataset;
class Field;
class Table;
} // namespace db

namespace ui {

class FieldLink;
class LookupList;

// A code typed against a table too large for a drop-down (articles, customers, suppliers,
// sub-accounts), on a field of a dataset: the code edit, the description of the code's row
// beside it, and the look-up list opened with F4, Alt+Down or the "..." button. The typed text
// is checked on the server when it is written (Enter, leaving the edit, or before a post): the
// code itself (`= ?`) is taken; otherwise the codes, then the descriptions, starting with the
// typed text (`STARTING WITH ?`): one is taken, several open the list on the text. An unknown
// text shows "Codice non trovato: <text>" and the field keeps its old value. The Return that found
// a code goes on to the default button of a dialog, never of a plain window. Nothing reads the
// table's rows beyond one screen of the list.
//
// Without a dataset field (never SetField) the control holds a code of its own, as a look-up box
// of a filter or a dialog does: Value()/SetValue() read and preset it, and a choice of the user
// emits ValueChanged and moves the list dataset to the chosen row, for callers that read it.
//
// F4 is the field's key only where the window gives F4 no command of its own: a window shortcut
// wins, as the window's keys always have.
class DBCodeField : public QWidget {
    Q_OBJECT
public:
    explicit DBCodeField(QWidget *parent = nullptr);
    ~DBCodeField() override;

    void SetField(db::Dataset *dataset, const QString &fieldName);
    db::Field *GetField() const;
    // The table of the codes, its code column and the column shown beside the code.
    void SetLookup(db::Table *table, const QString &codeField, const QString &descriptionField);
    // The same over a list dataset of the form (a query over `table`, in its own order).
    void SetLookup(db::Dataset *list, const QString &table, const QString &codeField,
                   const QString &descriptionField);

    // Only the codes of the rows that meet a condition of the program's own over the table's
    // columns (`COD_MAS = ?`): a typed code or name outside it is not found, and the list does not
    // show it. `values` gives the condition's bound values each time a code is looked up, so that
    // they follow a setting that changes. An empty condition lets every row in.
    void SetFilter(const QString &condition, std::function<QVariantList()> values = {});

    // A field whose record is not being edited starts its edit when the user types or opens the
    // list (forms whose record stays open for typing, like the document form's header).
    void SetAutoEdit(bool on) { m_autoEdit = on; }

    // The caller's search form, opened on the typed text; returns the code chosen, or null when
    // the user gave up. Without one, the field's own list opens.
    std::function<QVariant(const QString &typed)> Search;

    // Writes the typed code now; false when it was refused (the message was shown).
    bool Commit();
    // Opens the search form or the list (F4, Alt+Down, the button) while the record can be edited.
    void OpenSearch();

    // The description shown beside the code, as a drop-down showed its text.
    QString currentText() const;

    // Unbound: the code held (null when none), preset without any signal.
    QVariant Value() const { return m_value; }
    void SetValue(const QVariant &code);
    // Unbound: the user may not change the code.
    void SetReadOnly(bool readOnly);
    bool Bound() const;

    // The list dataset given to SetLookup (null when none).
    db::Dataset *ListSource() const { return m_listSet; }
    QLineEdit *CodeEdit() const { return m_edit; }
    QLabel *DescriptionLabel() const { return m_description; }
    QToolButton *SearchButton() const { return m_button; }
    // The open list; null when it is closed.
    QListWidget *List() const { return m_popup; }

Q_SIGNALS:
    // The user chose a code (typed, or from the list) or emptied the field; the field holds it.
    void CodeChosen();
    // Unbound: the user chose another code (null when the field was emptied).
    void ValueChanged(const QVariant &code);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CommitOrStay(); // a refused code keeps the focus in the field
    // A code just taken from the server, with the description it showed there.
    struct Taken {
        const QVariant &key;
        QString description;
    };
    void ShowField(bool valuesOnly, const Taken *taken = nullptr);
    // The description shown beside a code: the one just taken, else the list's.
    QString DescriptionOf(const QVariant &code, const Taken *taken) const;
    void ShowText(const QString &text);
    bool CanEdit() const;
    // The record is being edited, or the unbound control accepts the user's typing.
    bool Editing() const;
    // Stores a chosen code in the field or, unbound, in the control; false when refused.
    bool Store(const QVariant &code);
    bool StartEdit();
    // The typed text as a value of the code column; null when it cannot be one.
    QVariant CodeValue(const QString &typed) const;
    // The filter's current values on both look-ups, before they read.
    void ApplyFilter();
    bool Take(const KeyLookup::Row &row);
    bool TakeCode(const QVariant &code);
    bool Refuse(const QString &typed);
    // Several rows fit the typed text: the caller's search form chooses, or the list opens on it.
    bool Choose(const QString &typed);
    void ShowList(const QString &typed);
    void CloseList();
    // The rows whose code or description starts with the typed text, codes first.
    QList<KeyLookup::Row> Candidates(const QString &typed, int limit);

    std::unique_ptr<FieldLink> m_link;
    std::unique_ptr<KeyLookup> m_server;
    std::unique_ptr<KeyLookup> m_names; // description -> code
    LookupList *m_list = nullptr;
    db::Dataset *m_listSet = nullptr;
    QString m_codeField;
    // Whether the code column holds numbers, while the list keeps its layout.
    mutable bool m_numericCode = false;
    mutable int m_codeLayout = -1;
    QString m_filter;
    std::function<QVariantList()> m_filterValues;
    QLineEdit *m_edit;
    QToolButton *m_button;
    QLabel *m_description;
    QListWidget *m_popup = nullptr;
    bool m_pending = false;
    bool m_finishDeferred = false; // the edit finished while its window lost the keyboard
    bool m_committing = false;
    bool m_autoEdit = false;
    bool m_readOnly = false;
    QVariant m_value; // unbound
};

} // namespace ui
