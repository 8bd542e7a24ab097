/*
 * Lets the user pick a company from the shared list in Dati->Database, keeping the grid's current
 * row and the list's current row in step. The buttons act on the list's row, read through
 * CurrentAlias, so that link must hold before a click is handled. Connecting marks the row through
 * ActivateCompany, sets Cambiato and accepts; leaving by "&Esci" clears Cambiato and rejects.
 */
#include "shell/CompanyDialog.h"

#include "app/Dati.h"
#include "app/Settings.h"
#include "platform/db/Dataset.h"
#include "platform/db/DatasetModel.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Layout.h"
#include "shell/CompanyList.h"
#include "shell/Main.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

void TFDatabase::BuildUi()
{
    setWindowTitle(QStringLiteral("Database Disponibili"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);

    DBGrid1 = new QTableView(this);
    m_model = new db::DatasetModel(Dati->Database, this);
    m_model->SetColumns({QStringLiteral("Descrizione")});
    DBGrid1->setModel(m_model);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    DBGrid1->setStyleSheet(QStringLiteral("QHeaderView::section { color: navy; }"));
    DBGrid1->setColumnWidth(0, 270);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setFixedWidth(300);
    // Return and Enter reach eventFilter before the grid handles them, and there act as a click on
    // "&Connetti".
    DBGrid1->installEventFilter(this);
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] { Button1Click(); });
    // A row picked in the grid moves the list, and a move of the list selects the grid's row. The
    // comparison in the second handler ends the exchange once both agree.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid()) m_model->SelectRow(current.row());
            });
    connect(m_model, &db::DatasetModel::CurrentRowChanged, this, [this](int row) {
        if (row >= 0 && DBGrid1->currentIndex().row() != row) DBGrid1->selectRow(row);
    });

    Button3 = new QPushButton(QStringLiteral("&Predefinito"), this);
    Button1 = new QPushButton(QStringLiteral("&Connetti"), this);
    Button2 = new QPushButton(QStringLiteral("&Esci"), this);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &TFDatabase::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFDatabase::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TFDatabase::Button3Click);
    ui::SetCancelButton(this, Button2);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1);
    layout->addLayout(ui::ButtonRow({Button3, Button1, Button2}));
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

TFDatabase::TFDatabase(QWidget *owner) : QDialog(owner)
{
    BuildUi();
}

int TFDatabase::CurrentAlias() const
{
    return Dati->Database->FieldByName(QStringLiteral("Alias")).AsInteger();
}

void TFDatabase::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    DBGrid1->setFocus();
    if (Dati->Database->CurrentRow() >= 0) DBGrid1->selectRow(Dati->Database->CurrentRow());
    // Taken from the list's current row, not searched by flag, so the list must stand on the
    // company in use when the dialog opens.
    AliasIniziale = CurrentAlias();
}

bool TFDatabase::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Button1Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFDatabase::Button1Click()
{
    // Read before ActivateCompany, which walks the whole list and so moves the current row.
    const int chosen = CurrentAlias();
    try {
        // With "salvadb" on, only the company in use changes; otherwise the start company follows
        // it.
        const bool keepDefault = app::SettingYes(QStringLiteral("salvadb"));
        shell::ActivateCompany(*Dati->Database, chosen, keepDefault);
    } catch (const std::exception &error) {
        ui::ShowError(error);
        // The dialog stays open after a failure, with Cambiato as it was.
        return;
    }
    // Opened on alias 3, choosing 5 gives true and choosing 3 again gives false, though both
    // accept.
    Cambiato = chosen != AliasIniziale;
    accept();
}

void TFDatabase::Button2Click()
{
    Cambiato = false;
    reject();
}

void TFDatabase::Button3Click()
{
    try {
        // On success the list ends on the row marked Attivo, not on the row just made the default.
        shell::MakeDefaultCompany(*Dati->Database, CurrentAlias());
    } catch (const std::exception &error) {
        ui::ShowError(error);
    }
}
