/*
 * Lets the user pick a dBase file and imports its customers into the table of the open customer
 * form, showing progress by name. Choosing a file enables the start button; a run reports its
 * outcome, refreshes the customer table and disables the button again.
 */
#include "masterdata/ImpCli.h"

#include "app/Dati.h"
#include "masterdata/Clienti.h"
#include "masterdata/Soggetti.h"
#include "platform/db/Dataset.h"
#include "platform/io/DbfReader.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TFImpCli::TFImpCli(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Importa Clienti"));
    Edit1 = new QLineEdit(this);
    Edit1->setReadOnly(true);
    BitBtn3 = new QPushButton(QStringLiteral("&Sfoglia..."), this);
    Gauge1 = new QProgressBar(this);
    Label1 = new QLabel(this);
    BitBtn1 = new QPushButton(QStringLiteral("&Inizia"), this);
    BitBtn2 = new QPushButton(QStringLiteral("&Esci"), this);
    BitBtn1->setDefault(true);
    // Stays disabled until ScegliFile receives a path, so an import cannot be started from the
    // button without a file.
    BitBtn1->setEnabled(false);
    BitBtn2->setAutoDefault(false);
    BitBtn3->setAutoDefault(false);
    ui::SetCancelButton(this, BitBtn2);
    auto *file = new QHBoxLayout;
    file->addWidget(Edit1, 1);
    file->addWidget(BitBtn3);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(file);
    layout->addWidget(Gauge1);
    layout->addWidget(Label1);
    layout->addLayout(ui::ButtonRow({BitBtn1, BitBtn2}));
    connect(BitBtn3, &QPushButton::clicked, this, &TFImpCli::Sfoglia);
    connect(BitBtn1, &QPushButton::clicked, this, &TFImpCli::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

TFImpCli::~TFImpCli() = default;

void TFImpCli::Sfoglia()
{
    QString path;
    if (ui::OpenFileName(QStringLiteral("Apri"), QStringLiteral("File DBase (*.dbf)"), path) &&
        !path.isEmpty())
        ScegliFile(path);
}

void TFImpCli::ScegliFile(const QString &path)
{
    Edit1->setText(path);
    BitBtn1->setEnabled(!path.isEmpty());
}

void TFImpCli::BitBtn1Click()
{
    // The import writes through the customer form's own table, so without that form there is
    // nowhere to write and the click does nothing.
    if (FClienti == nullptr) return;
    db::Table &clienti = *FClienti->Clienti;
    try {
        // Lives inside the try block, so it is destroyed before either handler opens its message
        // box.
        ui::BusyCursor busy;
        io::DbfReader file(Edit1->text());
        // A range of 0 to 0 would turn the bar into an endless busy indicator, so an empty file
        // gets a maximum of 1.
        Gauge1->setRange(0, qMax(1, file.RecordCount()));
        Gauge1->setValue(0);
        masterdata::ImportaClienti(file, clienti, [this](const QString &nome) {
            Label1->setText(nome);
            Gauge1->setValue(Gauge1->value() + 1);
            // Lets the name and the bar repaint during the import. User input is held back, so a
            // second click on a button cannot interrupt the work or start it again.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
        Label1->setText(QStringLiteral("Aggiornamento completato."));
    } catch (const db::Abort &) {
        ui::MessageDlg(QStringLiteral("Aggiornamento non riuscito: operazione annullata."),
                       ui::DialogType::Warning, ui::mbOk);
    } catch (const std::exception &error) {
        ui::MessageDlg(QStringLiteral("Aggiornamento non riuscito: operazione annullata.\n") +
                           QString::fromStdString(error.what()),
                       ui::DialogType::Warning, ui::mbOk);
    }
    // Runs after success and after failure alike, so the customer form shows what the table really
    // holds.
    ui::Guarded([&] { clienti.Refresh(); });
    // The same file cannot be imported again by a second click; it has to be chosen anew.
    BitBtn1->setEnabled(false);
}
