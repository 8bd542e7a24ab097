#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

// "Invio Aggiornamenti": writes the next update packet into the upload folder.
class TFInvia : public QDialog {
    Q_OBJECT
public:
    explicit TFInvia(QWidget *parent = nullptr);

    QTabWidget *PageControl1 = nullptr;
    QLineEdit *MaskEdit1 = nullptr; // "Dalla data"
    QLabel *UltimaTrasmissione = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QLabel *Label1 = nullptr;
    QCheckBox *CheckBox1 = nullptr; // "Includi codici ean e plu"
    QCheckBox *CheckBox2 = nullptr; // "Includi movimenti contabili e di magazzino"
    QCheckBox *CheckBox3 = nullptr; // "Riproponi movimenti già trasmessi"
    QCheckBox *CheckBox4 = nullptr; // "Effettua verifica collegamenti"
    QPushButton *Button1 = nullptr; // "&Avvia"
    QPushButton *Button2 = nullptr; // "&Esci"

    int Numero() const { return m_numero; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildUi();
    void FormShow();
    void Button1Click();

    int m_numero = 0;
    bool m_mostrato = false;
};
