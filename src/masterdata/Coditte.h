#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace db {
class Table;
}
namespace ui {
class DBGrid;
}

// "Codici Fornitori": the codes under which suppliers know one delivery address (CODITTE rows of
// CodCli and IdCli), edited in place in a grid. It runs its own transaction on the main
// connection: "&Registra" commits, "&Annulla" rolls back, closing drops what is pending.
class TFCoditte : public QDialog {
    Q_OBJECT
public:
    explicit TFCoditte(QWidget *owner);
    ~TFCoditte() override;

    int CodCli = 0;
    QString IdCli;

    db::Table *Coditte = nullptr;
    db::Table *Fornitori = nullptr; // the suppliers of the look-up, by name
    QLabel *Label1 = nullptr;       // the address's name
    QLabel *Label2 = nullptr;       // the address's street
    ui::DBGrid *DBGrid1 = nullptr;
    QPushButton *BitBtn1 = nullptr; // "&Registra"
    QPushButton *BitBtn2 = nullptr; // "&Annulla"
    QPushButton *BitBtn3 = nullptr; // "&Esci"

    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void FormShow();
    bool m_shown = false;
};
