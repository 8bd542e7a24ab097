#pragma once

#include <QDialog>

class QPushButton;
class QVBoxLayout;

namespace db {
class Table;
}
namespace ui {
class DBGrid;
}

namespace masterdata {

// The small grid editors of the school-book module: one table in an editable grid, kept in the
// main connection's transaction while shown; "&Conferma" commits, "&Annulla" rolls back,
// "&Esci" drops what was not confirmed and closes, "&Stampa" prints the table's list.
class TFGrigliaLibri : public QDialog {
    Q_OBJECT
public:
    ~TFGrigliaLibri() override;

    db::Table *Table1 = nullptr;
    ui::DBGrid *DBGrid1 = nullptr;
    QPushButton *Button1 = nullptr; // "&Conferma"
    QPushButton *Button2 = nullptr; // "&Annulla"
    QPushButton *Button3 = nullptr; // "&Esci"
    QPushButton *Button4 = nullptr; // "&Stampa"

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();

protected:
    TFGrigliaLibri(QWidget *owner, const QString &caption, const QString &table, int codiceReport);
    // Lays out the grid between `sopra` (controls above it, may be null) and the buttons.
    void BuildUi(QLayout *sopra);
    void showEvent(QShowEvent *event) override;
    static void StartTransaction();

private:
    int m_codiceReport;
    bool m_shown = false;
};

} // namespace masterdata

// "Istituti Scolastici": the schools (ISTITUTI), list 153.
class TFIstituti : public masterdata::TFGrigliaLibri {
    Q_OBJECT
public:
    explicit TFIstituti(QWidget *owner);
    ~TFIstituti() override;
};

extern TFIstituti *FIstituti;
