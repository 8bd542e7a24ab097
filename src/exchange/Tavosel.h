#pragma once

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

// "Invio Movimenti": a shop's stock movements for its head office ("Standard"), or the header of
// the market-research file of a day ("Nielsen").
class TFTavosel : public QDialog {
    Q_OBJECT
public:
    explicit TFTavosel(QWidget *parent = nullptr);

    QString Modalita; // "Standard" or "Nielsen", set before the form is shown

    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr;
    QLabel *Label1 = nullptr; // the status line
    QProgressBar *ProgressBar1 = nullptr;
    QLabel *Label4 = nullptr;       // "0 di 0"
    QCheckBox *CheckBox3 = nullptr; // "Riproponi movimenti già trasmessi"
    QGroupBox *GroupBox1 = nullptr; // " Selezione "
    QLineEdit *MaskEdit1 = nullptr; // "Data"
    QPushButton *Button1 = nullptr; // "&Continua"
    QPushButton *Button2 = nullptr; // "&Esci"

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildUi();
    void FormShow();
    void Button1Click();

    bool m_mostrato = false;
    int m_numero = 0;
};
