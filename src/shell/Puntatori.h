#pragma once

#include <QDialog>
#include <QList>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

// "Verifica puntatori": the key counters of the settings record against the highest keys in use,
// raised on request.
class TVPuntatori : public QDialog {
    Q_OBJECT
public:
    explicit TVPuntatori(QWidget *owner);

    QCheckBox *CheckBox1 = nullptr;        // "Correggi automaticamente gli errori"
    QPushButton *BitBtn1 = nullptr;        // "&Verifica"
    QPushButton *BitBtn2 = nullptr;        // "&Esci"
    QList<QLabel *> Esiti;                 // "OK" / "KO", one per counter
    QListWidget *NumeriNonUsati = nullptr; // document numbers taken and never used

    void BitBtn1Click();

private:
    void BuildUi();
};
