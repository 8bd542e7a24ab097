#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// "Riconoscimento Utente": asks the profile name and its password. It only closes; the login
// judges what was typed.
class TFPassword : public QDialog {
    Q_OBJECT
public:
    explicit TFPassword(QWidget *owner);

    QLineEdit *Edit1 = nullptr; // "Nome Utente", proposed from the workstation profile
    QLineEdit *Edit2 = nullptr; // "Password"
    QPushButton *Button1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    void BuildUi();
};
