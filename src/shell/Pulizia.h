#pragma once

#include <QDialog>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

// "Pulizia Files Temporanei Cartella Locale": drops the per-run working tables that forms left in
// the local store, except those still in use.
class TFPulizia : public QDialog {
    Q_OBJECT
public:
    explicit TFPulizia(QWidget *owner);

    QListWidget *Tipo = nullptr;          // the prefixes
    QListWidget *File = nullptr;          // the tables of the prefix being cleaned
    QProgressBar *ProgressBar1 = nullptr; // prefixes
    QProgressBar *ProgressBar2 = nullptr; // tables of the prefix
    QLabel *Label1 = nullptr;             // "File tipo " and the prefix
    QLabel *Label2 = nullptr;             // the table, then the result
    QPushButton *BitBtn1 = nullptr;       // "&Continua"
    QPushButton *BitBtn2 = nullptr;       // "&Esci"

    void BitBtn1Click();

private:
    void BuildUi();
};
