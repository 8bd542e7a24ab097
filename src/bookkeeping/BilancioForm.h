#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;

// "Bilancio Esercizio": builds the balance sheet at a date and prints it (report 46).
class TFBilancio : public QDialog {
    Q_OBJECT
public:
    explicit TFBilancio(QWidget *owner);
    ~TFBilancio() override;

    QLineEdit *MaskEdit1 = nullptr; // "Bilancio al"
    QCheckBox *CheckBox1 = nullptr; // "Mostra dettaglio Clienti e Fornitori"
    QCheckBox *CheckBox2 = nullptr; // "Visualizza solo totali mastri"
    QProgressBar *Gauge1 = nullptr;
    QPushButton *Button1 = nullptr; // "&Continua"
    QPushButton *Button2 = nullptr; // "&Esci"

    void Button1Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildUi();
};

// The window while it is open: report 46 prints the date typed in it.
extern TFBilancio *FBilancio;
