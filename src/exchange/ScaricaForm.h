#pragma once

#include <QDialog>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTabWidget;

// "Ricezione Aggiornamenti": merges the update packets waiting in the download folder.
class TFScarica : public QDialog {
    Q_OBJECT
public:
    explicit TFScarica(QWidget *parent = nullptr);

    QTabWidget *PageControl1 = nullptr; // its one page, "Monitor"
    QLabel *Label3 = nullptr;           // the count line
    QListWidget *ListBox1 = nullptr;
    QLabel *Label1 = nullptr; // the packet being merged
    QProgressBar *ProgressBar2 = nullptr;
    QLabel *Label2 = nullptr;             // the current step
    QProgressBar *ProgressBar1 = nullptr; // rows of the step
    QLabel *Label4 = nullptr;             // the article being merged
    QPushButton *Button1 = nullptr;       // "&Continua"
    QPushButton *Button2 = nullptr;       // "&Esci"

private:
    void BuildUi();
    void Leggi();
    void Button1Click();

    QString m_cartella;
    QList<int> m_pacchetti;
};
