#pragma once

#include <QDialog>

class QPushButton;
class QTableView;

namespace db {
class DatasetModel;
}

// "Database Disponibili": the workstation's list of company databases. "&Connetti" marks the
// chosen company as the one in use and tells the main window, through Cambiato, whether it
// differs from the company in use; the main window then reconnects. "&Predefinito" makes the
// chosen company the one opened at start.
class TFDatabase : public QDialog {
    Q_OBJECT
public:
    explicit TFDatabase(QWidget *owner);

    int AliasIniziale = 0; // the company in use when the dialog was shown
    bool Cambiato = false; // another company was chosen

    QTableView *DBGrid1 = nullptr;
    QPushButton *Button1 = nullptr; // "&Connetti"
    QPushButton *Button2 = nullptr; // "&Esci"
    QPushButton *Button3 = nullptr; // "&Predefinito"

    void Button1Click();
    void Button2Click();
    void Button3Click();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildUi();
    int CurrentAlias() const;
    db::DatasetModel *m_model = nullptr;
};
