/*
 * Shows the communications of the download folder in a dialog where the selected one can be opened
 * or deleted. The constructor builds the widgets, connects them and then lets FormCreate fill the
 * list. m_file and the list rows run in parallel: a row shows altered text, so its position is
 * what leads to the real file name, and both must change together. Abilita is called after the
 * list is filled or shortened, to switch the controls off when it is empty.
 */
#include "exchange/PostaForm.h"

#include "app/Settings.h"
#include "exchange/Posta.h"
#include "platform/report/Export.h"
#include "platform/report/Prepared.h"
#include "platform/report/Preview.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ModalResult.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <stdexcept>

void TFPosta::BuildUi()
{
    setWindowTitle(QStringLiteral("Comunicazioni Aziendali"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Messaggi"), this));
    ListBox1 = new QListWidget(this);
    layout->addWidget(ListBox1);
    Button2 = new QPushButton(QStringLiteral("&Visualizza"), this);
    Button2->setDefault(true);
    Button3 = new QPushButton(QStringLiteral("&Cancella"), this);
    Button1 = new QPushButton(QStringLiteral("&Esci"), this);
    layout->addLayout(ui::ButtonRow({Button2, Button3, Button1}));
    ui::SetCancelButton(this, Button1);
}

TFPosta::TFPosta(QWidget *parent) : QDialog(parent)
{
    BuildUi();
    connect(Button2, &QPushButton::clicked, this, &TFPosta::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TFPosta::Button3Click);
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    // Return in the list reaches the default button; the list itself opens only on a double click,
    // so that one key opens the file once.
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &TFPosta::Button2Click);
    FormCreate();
}

void TFPosta::FormCreate()
{
    // The reader always looks in the group download folder, whatever the remote management says.
    m_cartella = app::Setting(QStringLiteral("GRUPPODOWNLOAD"));
    for (const exchange::Comunicazione &c : exchange::ComunicazioniAziendali(m_cartella)) {
        m_file << c.file;
        ListBox1->addItem(c.testo);
    }
    // Selects a row at once, so that the buttons have something to act on.
    if (ListBox1->count() > 0) ListBox1->setCurrentRow(0);
    Abilita();
}

void TFPosta::Abilita()
{
    const bool righe = ListBox1->count() > 0;
    ListBox1->setEnabled(righe);
    Button2->setEnabled(righe);
    Button3->setEnabled(righe);
}

void TFPosta::Button2Click()
{
    const int riga = ListBox1->currentRow();
    // Without a current row the index is -1, which must not reach m_file.
    if (riga < 0) return;
    // The real name: the file system tells case apart.
    const QString percorso = QDir(m_cartella).filePath(m_file[riga]);
    try {
        if (!QFile::exists(percorso))
            throw std::runtime_error(
                QStringLiteral("Impossibile trovare il file %1.").arg(percorso).toStdString());
        // Names ending in QRP, in either case, are prepared reports and open in the program's own
        // preview. The others go to ApriFile when it is set, otherwise to the desktop.
        if (percorso.right(3).compare(QLatin1String("QRP"), Qt::CaseInsensitive) == 0) {
            const rep::PreparedReport report = rep::LoadReport(percorso);
            rep::ShowPreview(report, this, false);
        } else if (ApriFile) {
            ApriFile(percorso);
        } else if (!QDesktopServices::openUrl(QUrl::fromLocalFile(percorso))) {
            throw std::runtime_error(
                QStringLiteral("Nessun programma disponibile per aprire %1.").arg(percorso).toStdString());
        }
    } catch (const std::exception &errore) {
        ui::ShowError(errore);
    }
    // Clears just the minimised and maximised bits, after a failure too, and keeps the other
    // window states.
    setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
}

void TFPosta::Button3Click()
{
    const int riga = ListBox1->currentRow();
    if (riga < 0) return;
    if (ui::MessageDlg(QStringLiteral("Sei sicuro di voler cancellare questa comunicazione?"),
                       ui::DialogType::Warning, ui::mbYesNo) != ui::mrYes)
        return;
    const QString percorso = QDir(m_cartella).filePath(m_file[riga]);
    QFile file(percorso);
    // A file that has already gone counts as deleted and its row is dropped. If the removal fails,
    // the row stays because the file does.
    if (file.exists() && !file.remove()) {
        ui::ShowError(std::runtime_error(
            QStringLiteral("Impossibile cancellare %1: %2").arg(percorso, file.errorString()).toStdString()));
        return;
    }
    m_file.removeAt(riga);
    // takeItem gives up ownership of the item, so it has to be deleted here.
    delete ListBox1->takeItem(riga);
    // Keeps the same position, or moves to the new last row: deleting index 4 of five rows leaves
    // four and selects index 3.
    if (ListBox1->count() > 0) ListBox1->setCurrentRow(qMin(riga, ListBox1->count() - 1));
    Abilita();
}
