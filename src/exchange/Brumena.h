#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

// "Invio Aggiornamenti" of the head office: the group article, EAN and stock tables of the
// articles changed since a date, for every shop or for one.
class TFBrumena : public QDialog {
    Q_OBJECT
public:
    explicit TFBrumena(QWidget *parent = nullptr);

    QTabWidget *PageControl1 = nullptr;
    QLineEdit *MaskEdit1 = nullptr; // "Data"
    QLabel *UltimaTrasmissione = nullptr;
    QCheckBox *CheckBox1 = nullptr; // "Invio dati in modalità diretta (es. da portatile)"
    QLabel *Label7 = nullptr;       // "Listino in uso"
    QLabel *Label8 = nullptr;       // "Destinatario"
    QProgressBar *ProgressBar1 = nullptr;
    QLabel *Label1 = nullptr;       // the status line
    QLabel *Label4 = nullptr;       // "0 di 0"
    QLineEdit *Edit1 = nullptr;     // "Listino"
    QLineEdit *Edit2 = nullptr;     // "Codice Destinatario"
    QPushButton *Button1 = nullptr; // "&Continua"
    QPushButton *Button3 = nullptr; // "&Stampa"
    QPushButton *Button2 = nullptr; // "&Esci"

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildUi();
    void FormShow();
    void Button1Click();
    void Edit1Exit();
    void Edit2Exit();

    bool m_mostrato = false;
};
