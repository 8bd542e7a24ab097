#include "platform/ui/PickList.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QStyledItemDelegate>

namespace ui {

namespace {

const char *const kFilled = "pickListFilled";

class PickListDelegate : public QStyledItemDelegate {
public:
    PickListDelegate(const QStringList &texts, QObject *parent) : QStyledItemDelegate(parent), m_texts(texts)
    {
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *box = new QComboBox(parent);
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->addItems(m_texts);
        box->completer()->setCaseSensitivity(Qt::CaseInsensitive);
        box->completer()->setCompletionMode(QCompleter::InlineCompletion);
        return box;
    }

    // Once, when the editor opens: the row shown again meanwhile must not overwrite what is typed.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *box = static_cast<QComboBox *>(editor);
        if (box->property(kFilled).toBool()) return;
        box->setProperty(kFilled, true);
        const QString text = index.data(Qt::EditRole).toString();
        box->setCurrentIndex(box->findText(text));
        box->setEditText(text);
        box->lineEdit()->selectAll();
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        auto *box = static_cast<QComboBox *>(editor);
        QString text = box->currentText();
        // A partial word the completion has not reached yet (typed faster than it ran).
        for (const QString &proposed : m_texts) {
            if (!text.isEmpty() && proposed.startsWith(text, Qt::CaseInsensitive)) {
                text = proposed;
                break;
            }
        }
        model->setData(index, text, Qt::EditRole);
    }

private:
    QStringList m_texts;
};

} // namespace

void SetPickList(QAbstractItemView &view, int column, const QStringList &texts)
{
    view.setItemDelegateForColumn(column, new PickListDelegate(texts, &view));
}

} // namespace ui
