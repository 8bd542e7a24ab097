#pragma once

#include "platform/ui/KeyLookup.h"

#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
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
// beside it, and F4 or the "..." button opening the caller's search form. The typed code is
// checked on the server when it is written (Enter, leaving the edit, or before a post): the code
// itself (`= ?`) is taken; otherwise the codes starting with the typed text (`STARTING WITH ?`):
// one is taken, several open the search form on the text. An unknown code shows
// "Codice non trovato: <code>" and the field keeps its old value. Nothing reads the table's rows.
class DBCodeField : public QWidget {
    Q_OBJECT
public:
    explicit DBCodeField(QWidget *parent = nullptr);
    ~DBCodeField() override;

    void SetField(db::Dataset *dataset, const QString &fieldName);
    db::Field *GetField() const;
    // The table of the codes, its code column and the column shown beside the code.
    void SetLookup(db::Table *table, const QString &codeField, const QString &descriptionField);

    // The caller's search form, opened on the typed text; returns the code chosen, or null when
    // the user gave up.
    std::function<QVariant(const QString &typed)> Search;

    // Writes the typed code now; false when it was refused (the message was shown).
    bool Commit();
    // Opens the search form (F4, the button) while the record is being edited.
    void OpenSearch();

    QLineEdit *CodeEdit() const { return m_edit; }
    QLabel *DescriptionLabel() const { return m_description; }
    QToolButton *SearchButton() const { return m_button; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ShowField(bool valuesOnly);
    // The typed text as a value of the code column; null when it cannot be one.
    QVariant CodeValue(const QString &typed) const;
    bool Take(const KeyLookup::Row &row);
    bool Refuse(const QString &typed);

    std::unique_ptr<FieldLink> m_link;
    std::unique_ptr<KeyLookup> m_server;
    LookupList *m_list = nullptr;
    db::Table *m_table = nullptr;
    QString m_codeField;
    QLineEdit *m_edit;
    QToolButton *m_button;
    QLabel *m_description;
    bool m_pending = false;
};

} // namespace ui
