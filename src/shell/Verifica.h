#pragma once

#include <QDialog>
#include <QList>

class QCheckBox;
class QLabel;
class QPushButton;

namespace db {
class Query;
}

// "Verifica collegamenti archivi": rows whose parent row is missing, and stock lines whose
// article link is lost; deletes and repairs them on request. The receiving of update packets
// runs it without showing it (Correzione ticked, then BitBtn1Click).
class TFVerifica : public QDialog {
    Q_OBJECT
public:
    explicit TFVerifica(QWidget *owner);
    ~TFVerifica() override;

    QCheckBox *CheckBox1 = nullptr; // "Correggi automaticamente gli errori"
    QPushButton *BitBtn1 = nullptr; // "&Avvia"
    QPushButton *BitBtn2 = nullptr; // "&Esci"
    QPushButton *BitBtn3 = nullptr; // "&Dettagli"
    QList<QLabel *> Risultati;      // one per check, then "Concatenamenti Persi"
    db::Query *Query5 = nullptr;    // the documents of the lines with a lost article link

    void BitBtn1Click();
    void BitBtn3Click();

private:
    void BuildUi();
};

// The open link check, whose lost links the report of code 108 prints.
extern TFVerifica *FVerifica;
