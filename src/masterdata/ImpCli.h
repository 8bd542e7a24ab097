#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace db {
class Table;
}

// "Importa Clienti": customers from a dBase file into the customer form's table (FClienti),
// one transaction for the whole file.
class TFImpCli : public QDialog {
    Q_OBJECT
public:
    explicit TFImpCli(QWidget *owner);
    ~TFImpCli() override;

    QLineEdit *Edit1 = nullptr;     // the file
    QPushButton *BitBtn3 = nullptr; // "&Sfoglia..."
    QProgressBar *Gauge1 = nullptr;
    QLabel *Label1 = nullptr;       // the current name, then the outcome
    QPushButton *BitBtn1 = nullptr; // "&Inizia"
    QPushButton *BitBtn2 = nullptr; // "&Esci"

    // The file chosen (the browse dialog, or a caller that knows it); enables "&Inizia".
    void ScegliFile(const QString &path);
    void BitBtn1Click();

private:
    void Sfoglia();
};
