/*
 * Builds a small fixed-size dialog with a name box, a masked password box and one button, centred
 * on the primary screen. The constructor proposes a name when a profile record is open, and
 * showing the window puts the cursor in the password box. The button and Esc both end in accept,
 * so the result code says nothing about what was typed.
 */
#include "shell/PasswordDialog.h"

#include "app/Dati.h"
#include "platform/db/Dataset.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

void TFPassword::BuildUi()
{
    setWindowTitle(QStringLiteral("Riconoscimento Utente"));
    // With CustomizeWindowHint and no close-button hint, the title bar offers no way out of its
    // own.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    setFixedSize(238, 117);

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(10, 10, 10, 8);
    auto *nameLabel = new QLabel(QStringLiteral("Nome Utente"), this);
    Edit1 = new QLineEdit(this);
    nameLabel->setBuddy(Edit1);
    auto *passwordLabel = new QLabel(QStringLiteral("Password"), this);
    Edit2 = new QLineEdit(this);
    Edit2->setEchoMode(QLineEdit::Password);
    Edit2->setStyleSheet(QStringLiteral("lineedit-password-character: 42")); // shown as "*"
    passwordLabel->setBuddy(Edit2);
    Button1 = new QPushButton(QStringLiteral("&OK"), this);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

    layout->addWidget(nameLabel, 0, 0);
    layout->addWidget(Edit1, 0, 1);
    layout->addWidget(passwordLabel, 1, 0);
    layout->addWidget(Edit2, 1, 1);
    layout->addWidget(Button1, 2, 1, Qt::AlignRight);
}

TFPassword::TFPassword(QWidget *owner) : QDialog(owner)
{
    BuildUi();
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    // The name stays empty when the data module or its profile table is missing or closed.
    if (Dati != nullptr && Dati->Preferiti != nullptr && Dati->Preferiti->Active())
        Edit1->setText(Dati->Preferiti->FieldByName(QStringLiteral("Nome")).AsString());
}

void TFPassword::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Edit2->setFocus();
}

// The single button is the cancel button too: Esc closes the dialog as OK does.
void TFPassword::reject()
{
    accept();
}
