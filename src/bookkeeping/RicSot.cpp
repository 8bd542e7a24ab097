/*
 * Lets the user pick a ledger group and one of its sub-accounts. Showing the dialog fills the
 * groups, preselects the one in MastroScelto and lists its sub-accounts from the table that the
 * group's FONTE points to; choosing another group lists them again. The result goes back through
 * MastroScelto and SottocontoScelto, so a caller must set the first before showing the dialog and
 * read both after it closes.
 */
#include "bookkeeping/RicSot.h"

#include "app/Dati.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/ui/Layout.h"

#include <QComboBox>
#include <QFormLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

void TRSot::BuildUi()
{
    setWindowTitle(QStringLiteral("Ricerca Sottoconti"));
    Mastro = new QComboBox(this);
    Sottoconto = new QListWidget(this);
    auto *ok = new QPushButton(QStringLiteral("&OK"), this);
    auto *annulla = new QPushButton(QStringLiteral("&Annulla"), this);
    ok->setDefault(true);
    auto *form = new QFormLayout;
    ui::AddLabelled(form, QStringLiteral("Mastro"), Mastro);
    ui::AddLabelled(form, QStringLiteral("Sottoconto"), Sottoconto);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(ui::ButtonRow({ok, annulla}));
    ui::SetCancelButton(this, annulla);
    connect(ok, &QPushButton::clicked, this, &TRSot::Conferma);
    connect(annulla, &QPushButton::clicked, this, &TRSot::Annulla);
    connect(Sottoconto, &QListWidget::itemDoubleClicked, this, &TRSot::Conferma);
    connect(Mastro, &QComboBox::activated, this, &TRSot::AggWindSott);
}

TRSot::TRSot(QWidget *owner) : QDialog(owner)
{
    BuildUi();
}

void TRSot::showEvent(QShowEvent *event)
{
    Mastro->clear();
    QSqlQuery groups =
        Dati->Database2->Run(QStringLiteral("SELECT COD_MAS, DES_MAS, FONTE FROM MASTRI ORDER BY DES_MAS"));
    // Each entry carries COD_MAS and FONTE in this order; AggWindSott and Conferma read them by
    // position.
    while (db::Avanti(groups))
        Mastro->addItem(groups.value(1).toString(), QVariantList{groups.value(0), groups.value(2)});
    // A group that is not in the list leaves index at 0, the first entry.
    int index = 0;
    for (int i = 0; MastroScelto > 0 && i < Mastro->count(); ++i)
        if (Mastro->itemData(i).toList().value(0).toInt() == MastroScelto) index = i;
    Mastro->setCurrentIndex(index);
    // Needed here because activated is sent for a choice by the user, not for setCurrentIndex.
    AggWindSott();
    if (MastroScelto > 0)
        Sottoconto->setFocus();
    else
        Mastro->setFocus();
    QDialog::showEvent(event);
}

void TRSot::AggWindSott()
{
    Sottoconto->clear();
    const QVariantList group = Mastro->currentData().toList();
    if (group.isEmpty()) return;
    const QString fonte = group.value(1).toString();
    // Whichever query is chosen must return key, name and addition in that order, since the loop
    // below reads by position. Tables read without an addition supply a NULL in its place.
    QString sql;
    QVariantList params;
    if (fonte == QLatin1String("Clienti"))
        sql = QStringLiteral("SELECT COD_CLI, NOMINATIVO, AGGIUNTIVA FROM CLIENTI ORDER BY NOMINATIVO");
    else if (fonte == QLatin1String("Fornitori"))
        sql = QStringLiteral("SELECT COD_CLI, NOMINATIVO, AGGIUNTIVA FROM FORNITORI ORDER BY NOMINATIVO");
    else if (fonte == QLatin1String("Agenti"))
        sql = QStringLiteral(
            "SELECT COD_CLI, NOMINATIVO, CAST(NULL AS VARCHAR(1)) FROM AGENTI ORDER BY NOMINATIVO");
    else {
        sql = QStringLiteral(
            "SELECT COD_SUB, SOTTOCONTO, CAST(NULL AS VARCHAR(1)) FROM SOTTOCONTI WHERE COD_MAS = ? "
            "ORDER BY SOTTOCONTO");
        params << group.value(0);
    }
    QSqlQuery rows = Dati->Database2->Run(sql, params);
    while (db::Avanti(rows)) {
        QString text = rows.value(1).toString();
        if (!rows.value(2).toString().trimmed().isEmpty())
            text += QStringLiteral(" ") + rows.value(2).toString();
        auto *item = new QListWidgetItem(text, Sottoconto);
        item->setData(Qt::UserRole, rows.value(0));
    }
    if (Sottoconto->count() > 0) Sottoconto->setCurrentRow(0);
}

void TRSot::Conferma()
{
    MastroScelto = Mastro->currentData().toList().value(0).toInt();
    // An empty list can still be confirmed: the group is returned with sub-account 0.
    SottocontoScelto = Sottoconto->currentItem() ? Sottoconto->currentItem()->data(Qt::UserRole).toInt() : 0;
    accept();
}

void TRSot::Annulla()
{
    reject();
}

void TRSot::reject()
{
    // MastroScelto came in as the preselection, so without this reset a cancelled dialog would
    // look like a choice of that group.
    MastroScelto = 0;
    SottocontoScelto = 0;
    QDialog::reject();
}
