#pragma once

#include <QDate>
#include <QDialog>

namespace db {
class Query;
}
namespace ui {
class DBGrid;
}

// "Movimenti del Giorno": the lines registered on a day with a model, newest document first,
// each with the article's standard code. Modal, owned by the document form.
class TFMovGio : public QDialog {
    Q_OBJECT
public:
    TFMovGio(QWidget *owner, const QDate &data, const QString &modello);

    db::Query *Query1 = nullptr;
    ui::DBGrid *DBGrid1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_opened = false;
};

// The list of the kept lists ("Mov" + n tables of the local store) to open one from, titled
// "Documenti". Modal.
class TFDistinte : public QDialog {
    Q_OBJECT
public:
    TFDistinte(QWidget *owner, const QStringList &distinte);
    // The list chosen (empty when none).
    QString Scelta() const;
    void Scegli(const QString &nome);

private:
    class QListWidget *m_list = nullptr;
};
