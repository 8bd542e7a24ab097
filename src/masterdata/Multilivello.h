#pragma once

#include <QDialog>

class QPushButton;

namespace db {
class Table;
}
namespace ui {
class DBGrid;
}

// "Condizioni Multilivello": the levels of one agent's agreement. Its changes stay pending until
// "&Conferma" commits them with the main connection's transaction; "&Annulla" drops them.
class TFMultilivello : public QDialog {
    Q_OBJECT
public:
    TFMultilivello(QWidget *owner, const QString &convenzione);
    ~TFMultilivello() override;

    db::Table *Table1 = nullptr;
    ui::DBGrid *DBGrid1 = nullptr;
    QPushButton *Button1 = nullptr; // "&Conferma"
    QPushButton *Button2 = nullptr; // "&Annulla"

    void Button1Click();
    void Button2Click();

private:
    QString m_convenzione;
    bool m_finished = false;
};
