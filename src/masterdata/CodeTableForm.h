#pragma once

#include <QDialog>

class QGridLayout;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace db {
class Dataset;
class Table;
} // namespace db
namespace ui {
class DBGrid;
class DBNavigator;
} // namespace ui

namespace masterdata {

class RecordEditor;

// The frame shared by the code-table editors: the navigator and the print button on top, the
// record panel (Panel1) or the list panel (Panel3, with the grid DBGrid1 and "&Ritorna") in the
// middle, "A&vanzate...", "&Conferma", "&Annulla" and "&Esci" below. The behaviour is the record
// editor's (RecordEditor); a member builds its record panel, its grid columns and its own rules,
// then calls FormCreate. The main window opens each editor modeless; it frees itself when closed.
class TFCodeTable : public QDialog {
    Q_OBJECT
public:
    ~TFCodeTable() override;

    RecordEditor *Editor() const { return m_editor; }
    // The editor's table on the main connection.
    db::Table *Tabella() const { return m_table; }
    int CodiceReport() const { return m_codiceReport; }

    ui::DBNavigator *DBNavigator1 = nullptr;
    QToolButton *SpeedButton1 = nullptr; // "Stampa"
    QWidget *Panel1 = nullptr;           // the record panel
    QWidget *Panel3 = nullptr;           // the list panel
    ui::DBGrid *DBGrid1 = nullptr;
    QPushButton *Button1 = nullptr; // "&Ritorna"
    QPushButton *Button2 = nullptr; // "&Conferma"
    QPushButton *Button3 = nullptr; // "&Annulla"
    QPushButton *Button4 = nullptr; // "A&vanzate..."
    QPushButton *Button5 = nullptr; // "&Esci"

    void Button2Click();      // "&Conferma"
    void Button3Click();      // "&Annulla"
    void Button4Click();      // "A&vanzate..."
    void Button5Click();      // "&Esci"
    void Button1Click();      // "&Ritorna"
    void SpeedButton1Click(); // print the list

protected:
    TFCodeTable(QWidget *owner, const QString &tableName, const QString &caption, int codiceReport);

    // The record panel's grid of labels and controls, and the list panel's part above the grid.
    QGridLayout *RecordLayout() const { return m_recordLayout; }
    QVBoxLayout *ListLayout() const { return m_listLayout; }
    QStackedWidget *Panels() const { return m_panels; }

    // Opens the tables and starts the transaction; the member calls it once it is built.
    void FormCreate();

    // The list panel; a member with pages of its own shows and hides its list page instead.
    virtual void ShowListPanel();
    virtual void HideListPanel();
    virtual bool ListPanelVisible() const;
    // Around the print manager (the ledger groups print in another order).
    virtual void BeforePrint() {}
    virtual void AfterPrint() {}

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildUi(const QString &caption);

    db::Table *m_table;
    RecordEditor *m_editor;
    int m_codiceReport;
    QGridLayout *m_recordLayout = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    QStackedWidget *m_panels = nullptr;
    bool m_shown = false;
    bool m_exited = false;
};

// Reads a shared table of the data module again after a confirm (opens it when closed).
void RileggiTabella(db::Table *table);

} // namespace masterdata
