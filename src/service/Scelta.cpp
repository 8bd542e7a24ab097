#include "service/Scelta.h"

#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"

#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace service {

ControlliScelta CostruisciScelta(QDialog &dialogo, const QString &nome, const QString &titolo,
                                 const QString &etichetta, QString &scelta)
{
    dialogo.setObjectName(nome);
    dialogo.setWindowTitle(titolo);
    dialogo.setWindowFlag(Qt::WindowStaysOnTopHint);
    auto *layout = new QVBoxLayout(&dialogo);
    auto *form = new QFormLayout;
    ControlliScelta c;
    c.lista = new QComboBox(&dialogo);
    form->addRow(etichetta, c.lista);
    layout->addLayout(form);
    c.ok = new QPushButton(QStringLiteral("&OK"), &dialogo);
    c.ok->setDefault(true);
    c.annulla = new QPushButton(QStringLiteral("&Annulla"), &dialogo);
    layout->addLayout(ui::ButtonRow({c.ok, c.annulla}));
    ui::SetCancelButton(&dialogo, c.annulla);
    QComboBox *lista = c.lista;
    QObject::connect(c.ok, &QPushButton::clicked, &dialogo, [&dialogo, &scelta, lista] {
        scelta = lista->currentData().toString();
        dialogo.accept();
    });
    QObject::connect(c.annulla, &QPushButton::clicked, &dialogo, [&dialogo, &scelta] {
        scelta.clear();
        dialogo.reject();
    });
    return c;
}

} // namespace service
