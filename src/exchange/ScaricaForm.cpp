/*
 * Runs the merge of waiting packets from a dialog: Leggi lists them, and Button1Click hands the
 * folder and the article settings to exchange::RiceviPacchetti, whose progress callbacks fill the
 * labels and bars. The merge runs on the window's own thread, so the screen moves only when those
 * callbacks let events through. m_pacchetti and the rows of ListBox1 are filled together and stay
 * parallel, row i describing packet i. Leggi runs again after every attempt, so that the list
 * matches what is left in the folder.
 */
#include "exchange/ScaricaForm.h"

#include "app/Dati.h"
#include "app/Settings.h"
#include "exchange/Cartelle.h"
#include "exchange/Invia.h"
#include "exchange/Scarica.h"
#include "platform/core/Italian.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "platform/ui/WindowPlacement.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtDebug>

void TFScarica::BuildUi()
{
    setWindowTitle(QStringLiteral("Ricezione Aggiornamenti"));
    // Set before the dialog is first shown: changing a window flag on a visible Qt window hides
    // it.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto *layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    layout->addWidget(PageControl1);
    auto *monitor = new QWidget(PageControl1);
    auto *colonna = new QVBoxLayout(monitor);
    Label3 = new QLabel(monitor);
    ListBox1 = new QListWidget(monitor);
    Label1 = new QLabel(monitor);
    ProgressBar2 = new QProgressBar(monitor);
    Label2 = new QLabel(monitor);
    ProgressBar1 = new QProgressBar(monitor);
    Label4 = new QLabel(monitor);
    // The order of this list is the order on screen: each caption stands above its own bar, with
    // the article line last.
    for (QWidget *w : std::initializer_list<QWidget *>{Label3, ListBox1, Label1, ProgressBar2, Label2,
                                                       ProgressBar1, Label4})
        colonna->addWidget(w);
    PageControl1->addTab(monitor, QStringLiteral("Monitor"));
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    Button1 = new QPushButton(QStringLiteral("&Continua"), this);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("&Esci"), this);
    pulsanti->addWidget(Button1);
    pulsanti->addWidget(Button2);
    layout->addLayout(pulsanti);
}

TFScarica::TFScarica(QWidget *parent) : QDialog(parent)
{
    ui::CentredOnScreen(*this);
    BuildUi();
    connect(Button1, &QPushButton::clicked, this, &TFScarica::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // Needs the widgets from BuildUi, since it writes to Label3, ListBox1 and Button1.
    Leggi();
    // One step per waiting packet.
    ProgressBar2->setMaximum(int(m_pacchetti.size()));
}

void TFScarica::Leggi()
{
    m_cartella = exchange::CartellaDownload();
    m_pacchetti = exchange::PacchettiInAttesa(m_cartella);
    const int quanti = int(m_pacchetti.size());
    Label3->setText(quanti == 1 ? QStringLiteral("1 file ricevuto.")
                                : QStringLiteral("Ricevuti %1 files.").arg(quanti));
    ListBox1->clear();
    for (int numero : m_pacchetti) {
        // The date shown is the last change of the packet's TxArt file on disk, not a value read
        // from the packet.
        const QDate data = QFileInfo(exchange::FilePacchetto(m_cartella, QStringLiteral("TxArt"), numero))
                               .lastModified()
                               .date();
        ListBox1->addItem(QStringLiteral("Spedizione nr. %1 del %2").arg(numero).arg(FormatDate(data)));
    }
    // Also turns the button back on after a failed attempt, as Button1Click switches it off; with
    // packets still waiting the operator can try again.
    Button1->setEnabled(quanti > 0);
}

void TFScarica::Button1Click()
{
    exchange::Scarico::OpzioniArticoli o;
    o.completo = app::SettingYes(QStringLiteral("COMPLETO"));
    o.prefissoCodice = app::Setting(QStringLiteral("PREFISSOCODICE"));
    o.creaCodice = app::SettingYes(QStringLiteral("CREACODICE"));
    o.cifreCodice = app::SettingInteger(QStringLiteral("CIFRECODICE"));
    Button1->setEnabled(false);
    // Set again because a failed attempt may have shortened the list: of 3 packets with 1 merged,
    // the next attempt counts to 2.
    ProgressBar2->setMaximum(int(m_pacchetti.size()));
    // Repaints during the merge but holds back keys and clicks, so that Esci cannot close the
    // dialog while its callbacks are still in use.
    const auto mostra = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    exchange::Avanzamento avanzamento;
    avanzamento.passo = [this, mostra](const QString &testo) {
        Label2->setText(testo);
        mostra();
    };
    avanzamento.righe = [this](int fatte, int totale) {
        // A step without rows gets maximum 1 and value 1, a full bar; a maximum of 0 would put
        // QProgressBar in its endless busy state.
        ProgressBar1->setMaximum(qMax(totale, 1));
        ProgressBar1->setValue(totale > 0 ? fatte : 1);
    };
    avanzamento.articolo = [this, mostra](const QString &descrizione) {
        Label4->setText(descrizione);
        mostra();
    };
    try {
        ui::BusyCursor attesa;
        // Another workstation may have merged some of the listed packets meanwhile: what is merged
        // is what waits once this one holds the receiving slot.
        exchange::RiceviPacchetti(*Dati->Database2, *Dati->Database1, m_cartella, o, QDate::currentDate(),
                                  avanzamento, [&](int posizione, int numero) {
                                      ProgressBar2->setValue(posizione);
                                      // The merge lists the folder again, so a packet may be
                                      // absent from the list shown; indexOf then gives -1 and the
                                      // caption carries the number alone, without a date.
                                      const int riga = int(m_pacchetti.indexOf(numero));
                                      Label1->setText(riga >= 0
                                                          ? ListBox1->item(riga)->text()
                                                          : QStringLiteral("Spedizione nr. %1").arg(numero));
                                      mostra();
                                  });
        ProgressBar2->setValue(ProgressBar2->maximum());
    } catch (const exchange::RicezioneInCorso &) {
        // This handler has to precede the std::exception one, because RicezioneInCorso derives
        // from std::runtime_error and would otherwise be reported as an error.
        Label2->setText(QString());
        Leggi();
        ui::MessageDlg(exchange::kRicezioneInCorso, ui::DialogType::Warning, ui::mbOk);
        return;
    } catch (const std::exception &e) {
        qWarning().noquote() << "Ricezione aggiornamenti:" << e.what();
        Label2->setText(QStringLiteral("Errore."));
        // Packets merged before the failure have left the folder; the failed one and those after
        // it are listed again.
        Leggi();
        ui::MessageDlg(QStringLiteral("Errore durante la lettura degli aggiornamenti.\n") +
                           QString::fromUtf8(e.what()),
                       ui::DialogType::Warning, ui::mbOk);
        return;
    }
    Leggi();
    ui::MessageDlg(QStringLiteral("Aggiornamento completato correttamente."), ui::DialogType::Information,
                   ui::mbOk);
    // Reached only on success: both handlers return earlier and leave the dialog open.
    accept();
}
