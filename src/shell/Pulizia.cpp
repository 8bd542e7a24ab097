/*
 * Runs the clean-up of temporary tables and shows its progress in two lists and two bars.
 * BitBtn1Click hands PuliziaLocale the local database, the tables in use and a callback, which
 * turns each reported step into list rows, captions and bar positions. The window stays open
 * afterwards with the number of dropped tables.
 */
#include "shell/Pulizia.h"

#include "app/Dati.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "shell/LocalCleanup.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TFPulizia::TFPulizia(QWidget *owner) : QDialog(owner)
{
    BuildUi();
}

void TFPulizia::BuildUi()
{
    setWindowTitle(QStringLiteral("Pulizia Files Temporanei Cartella Locale"));
    Tipo = new QListWidget(this);
    Tipo->addItems(shell::PrefissiTemporanei());
    File = new QListWidget(this);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setMaximum(int(shell::PrefissiTemporanei().size()));
    ProgressBar2 = new QProgressBar(this);
    Label1 = new QLabel(this);
    Label2 = new QLabel(this);
    Label1->hide();
    Label2->hide();
    BitBtn1 = new QPushButton(QStringLiteral("&Continua"), this);
    BitBtn2 = new QPushButton(QStringLiteral("&Esci"), this);

    auto *lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("Tipo"), this), 0, 0);
    lists->addWidget(new QLabel(QStringLiteral("File"), this), 0, 1);
    lists->addWidget(Tipo, 1, 0);
    lists->addWidget(File, 1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addWidget(Label1);
    layout->addWidget(ProgressBar1);
    layout->addWidget(Label2);
    layout->addWidget(ProgressBar2);
    layout->addLayout(ui::ButtonRow({BitBtn1, BitBtn2}));
    ui::SetCancelButton(this, BitBtn2);
    connect(BitBtn1, &QPushButton::clicked, this, &TFPulizia::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::close);
}

void TFPulizia::BitBtn1Click()
{
    Label1->show();
    Label2->show();
    // Not enabled again, even after a failure: one window makes one run.
    BitBtn1->setEnabled(false);
    try {
        ui::BusyCursor busy;
        const int dropped = shell::PuliziaLocale(
            *Dati->Database3, shell::LocalTableInUse(), [this](const shell::CleanupProgress &step) {
                // Step 0 announces a new prefix and starts its list afresh; the following steps
                // carry one table each.
                if (step.file == 0) {
                    Label1->setText(QStringLiteral("File tipo ") + step.prefixName);
                    Tipo->setCurrentRow(step.prefix);
                    File->clear();
                    // A maximum of 0 would turn the bar into Qt's endless busy indicator, so a
                    // prefix without tables gets 1.
                    ProgressBar2->setMaximum(qMax(step.files, 1));
                    ProgressBar2->setValue(0);
                } else {
                    File->addItem(step.table);
                    Label2->setText(step.table);
                    ProgressBar2->setValue(step.file);
                }
                // A prefix counts as done at its last step: prefix 2 with 5 files shows 2 during
                // steps 0 to 4 and 3 at step 5. With no files, step 0 is already the last.
                ProgressBar1->setValue(step.prefix + (step.file == step.files ? 1 : 0));
                // Lets the window repaint during the run, while clicks and keys wait, so the user
                // cannot close the dialog half-way.
                QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            });
        ProgressBar1->setValue(ProgressBar1->maximum());
        Label1->setText(QStringLiteral("Files temporanei eliminati: ") + QString::number(dropped));
        Label2->setText(QStringLiteral("Terminato."));
    } catch (const std::exception &error) {
        ui::ShowError(error);
    }
}
