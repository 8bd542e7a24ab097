/*
 * Runs the dialog that exchanges files with a remote server through m_modem. Choosing an entry in
 * cmbRas rebuilds m_modem from m_impostazioni; Button1 then dials if the settings ask for it and
 * hands over to Aggiorna. Aggiorna logs on, fills the lists and decides which buttons are enabled,
 * and the send and receive handlers finish by calling it again. Button2 extracts the downloaded
 * archives before accepting, while FormClose drops the server connection and the dialled line
 * once, whichever way it is reached.
 */
#include "exchange/ModemForm.h"
#include "app/Settings.h"

#include "exchange/Modem.h"
#include "platform/io/DialUp.h"
#include "platform/ui/ChoiceKeys.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ModalResult.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

void TFModem::BuildUi()
{
    setWindowTitle(QStringLiteral("Gestione Files Remoti"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto *layout = new QVBoxLayout(this);
    auto *campi = new QFormLayout;
    cmbRas = new QComboBox(this);
    campi->addRow(QStringLiteral("Connessione"), cmbRas);
    Edit2 = new QLineEdit(this);
    Edit2->setReadOnly(true);
    campi->addRow(QStringLiteral("Cartella"), Edit2);
    Edit3 = new QLineEdit(this);
    Edit3->setReadOnly(true);
    campi->addRow(QStringLiteral("Server"), Edit3);
    layout->addLayout(campi);

    auto *liste = new QGridLayout;
    ListaFile = new QListWidget(this);
    ListBox2 = new QListWidget(this);
    ListBox2->setSortingEnabled(true);
    ListBox1 = new QListWidget(this);
    ListBox1->setSortingEnabled(true);
    // With this policy a right click makes the list emit customContextMenuRequested, which the
    // constructor connects to PopupMenu1; under the default policy the signal would not come.
    ListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    liste->addWidget(new QLabel(QStringLiteral("Posta in uscita"), this), 0, 0);
    liste->addWidget(new QLabel(QStringLiteral("Posta in arrivo"), this), 0, 1);
    liste->addWidget(new QLabel(QStringLiteral("Posta inviata"), this), 0, 2);
    liste->addWidget(ListaFile, 1, 0);
    liste->addWidget(ListBox2, 1, 1);
    liste->addWidget(ListBox1, 1, 2);
    layout->addLayout(liste);

    PopupMenu1 = new QMenu(this);
    Elimina1 = PopupMenu1->addAction(QStringLiteral("Elimina File Inviato"));
    VisualizzaStato1 = PopupMenu1->addAction(QStringLiteral("Visualizza Stato"));

    Panel3 = new QWidget(this);
    auto *pannello = new QVBoxLayout(Panel3);
    pannello->addWidget(new QLabel(QStringLiteral("Orario ricezione aggiornamenti"), Panel3));
    Label6 = new QLabel(Panel3);
    pannello->addWidget(Label6);
    ListBox3 = new QListWidget(Panel3);
    // Routes the events of ListBox3 through eventFilter, which hides Panel3 when the list loses
    // focus.
    ListBox3->installEventFilter(this);
    pannello->addWidget(ListBox3);
    Panel3->hide();
    layout->addWidget(Panel3);

    Button1 = new QPushButton(QStringLiteral("&Connetti"), this);
    Button1->setDefault(true);
    Button5 = new QPushButton(QStringLiteral("&Aggiorna"), this);
    Button3 = new QPushButton(QStringLiteral("&Ricevi"), this);
    Button4 = new QPushButton(QStringLiteral("&Invia"), this);
    Button2 = new QPushButton(QStringLiteral("&Esci"), this);
    // Nothing can be refreshed, received or sent before Button1 has been used: Button1Click
    // enables Button5, and Aggiorna sets the other two from what it finds.
    for (QPushButton *b : {Button5, Button3, Button4})
        b->setEnabled(false);
    layout->addLayout(ui::ButtonRow({Button1, Button5, Button3, Button4, Button2}));
    ui::SetCancelButton(this, Button2);

    auto *stato = new QHBoxLayout;
    StatusPanel0 = new QLabel(QStringLiteral("Disconnesso"), this);
    StatusPanel1 = new QLabel(this);
    StatusPanel0->setFrameShape(QFrame::Panel);
    StatusPanel1->setFrameShape(QFrame::Panel);
    stato->addWidget(StatusPanel0, 1);
    stato->addWidget(StatusPanel1, 1);
    layout->addLayout(stato);
}

// Built on the first call and shared by every instance of the dialog; callers get the object
// itself, so a change made through the reference holds for later dialogs too.
io::DialUp &TFModem::Composizione()
{
    static io::DialUp composizione;
    return composizione;
}

TFModem::TFModem(QWidget *parent) : QDialog(parent)
{
    BuildUi();
    // A connection without settings is reported: only for the one chosen, not each one typed past.
    ui::ActsOnChoice(cmbRas);
    // Qt emits activated for a choice by the user, not for a change made by code, so filling the
    // list below does not trigger it and the constructor calls cmbRasClick itself.
    connect(cmbRas, &QComboBox::activated, this, [this] { cmbRasClick(); });
    connect(Button1, &QPushButton::clicked, this, &TFModem::Button1Click);
    connect(Button5, &QPushButton::clicked, this, &TFModem::Aggiorna);
    connect(Button3, &QPushButton::clicked, this, &TFModem::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TFModem::Button4Click);
    connect(Button2, &QPushButton::clicked, this, &TFModem::Button2Click);
    connect(Elimina1, &QAction::triggered, this, &TFModem::Elimina1Click);
    connect(VisualizzaStato1, &QAction::triggered, this, &TFModem::VisualizzaStato1Click);
    // The actions are enabled or disabled before the menu is shown, so that they match the current
    // item. The signal's point is relative to the viewport of the list, hence the mapping from
    // there.
    connect(ListBox1, &QWidget::customContextMenuRequested, this, [this](const QPoint &punto) {
        PopupMenu1Popup();
        PopupMenu1->popup(ListBox1->viewport()->mapToGlobal(punto));
    });

    QStringList voci = Composizione().Voci();
    voci.sort(Qt::CaseInsensitive);
    cmbRas->addItems(voci);
    // A failure to read the settings is shown, but default ones take their place: the other
    // methods dereference m_impostazioni without a check, so it must be filled before cmbRasClick
    // runs.
    try {
        m_impostazioni = std::make_unique<exchange::ImpostazioniModem>(exchange::LeggiImpostazioniModem());
    } catch (const std::exception &errore) {
        m_impostazioni = std::make_unique<exchange::ImpostazioniModem>();
        ui::ShowError(errore);
    }
    cmbRasClick();
}

// Covers a dialog destroyed without a close event; after one, m_chiuso turns this call into
// nothing. The child widgets still exist here, since the base class deletes them later, so
// FormClose can read cmbRas.
TFModem::~TFModem()
{
    FormClose();
}

void TFModem::Stato(const QString &testo)
{
    StatusPanel0->setText(testo);
}

// Rereads the waiting files from m_modem; without one the list is just left empty.
void TFModem::ElencaUscita()
{
    ListaFile->clear();
    if (m_modem) ListaFile->addItems(m_modem->InAttesa());
}

// Replaces m_modem with one configured for the current entry. The callbacks are set on the new
// object each time because those of the previous one go away with it.
void TFModem::cmbRasClick()
{
    const QString voce = cmbRas->currentText();
    const exchange::ConnessioneModem connessione = exchange::Configura(*m_impostazioni, voce);
    // Only a warning: the Modem is still built from what Configura returned, so m_modem is never
    // left null here.
    if (!connessione.trovata)
        ui::MessageDlg(QStringLiteral("Impostazioni non trovate per la connessione a ") + voce +
                           QLatin1Char('.'),
                       ui::DialogType::Warning, ui::mbOk);
    m_modem = std::make_unique<exchange::Modem>(*m_impostazioni, connessione);
    // The callbacks capture the form, so the Modem must not outlive it; m_modem owns it, which
    // keeps that true.
    m_modem->stato = [this](const QString &testo) { Stato(testo); };
    auto avanzamento = [this](qint64 fatti, qint64 attesi) {
        StatusPanel1->setText(QStringLiteral("%1 di %2").arg(fatti).arg(attesi));
    };
    // Both clients report to the same label, so StatusPanel1 shows the progress of whichever is
    // transferring, as in "512 di 2048".
    m_modem->Client().avanzamento = avanzamento;
    m_modem->Nielsen().avanzamento = avanzamento;
    try {
        // The check asks its questions through the first callback, where only Yes counts as
        // consent, and uses PrendiNumeroScambio as the second. An exception is shown and the
        // selection still completes.
        exchange::ControlloSpedizione(*m_impostazioni,
                                      {[](const QString &domanda) {
                                           return ui::MessageDlg(domanda, ui::DialogType::Confirmation,
                                                                 ui::mbYesNo) == ui::mrYes;
                                       },
                                       exchange::PrendiNumeroScambio});
    } catch (const std::exception &errore) {
        ui::ShowError(errore);
    }
    // Read after the check, so that the list shows what is waiting once it has run.
    ElencaUscita();
    Edit2->setText(m_impostazioni->cartellaRemota);
}

// Dials if connetti is set and then refreshes; without connetti no line is needed and it goes
// straight to Aggiorna. On success Button1 stays disabled, so the line is not dialled twice.
void TFModem::Button1Click()
{
    if (!m_impostazioni->connetti) {
        StatusPanel1->clear();
        Button1->setEnabled(false);
        Button5->setEnabled(true);
        Aggiorna();
        return;
    }
    const QString voce = cmbRas->currentText();
    try {
        Stato(QStringLiteral("Connessione a ") + voce);
        // A timeout of 30 gives 30000; zero or a negative value falls back to 60000.
        const int attesa = m_impostazioni->timeout > 0 ? m_impostazioni->timeout * 1000 : 60000;
        Composizione().Componi(voce, attesa);
        // Set only once Componi has returned without throwing, so FormClose hangs up only a line
        // this dialog has dialled. After a failure Button1 remains enabled for another try.
        m_composto = true;
    } catch (const std::exception &errore) {
        Stato(QStringLiteral("Disconnesso"));
        ui::ShowError(errore);
        return;
    }
    Button1->setEnabled(false);
    Button5->setEnabled(true);
    Stato(QStringLiteral("Connesso a ") + voce);
    Aggiorna();
}

// Sends the Nielsen files if they are active, then logs on and rebuilds the lists, the status
// texts and the state of Button3 and Button4. It is both the first logon and the refresh after
// each transfer.
void TFModem::Aggiorna()
{
    ElencaUscita();
    Stato(QStringLiteral("Ricerca file sul server....."));
    if (m_impostazioni->nielsenActive) {
        try {
            const QStringList falliti = m_modem->InviaNielsen();
            // One message for each failed entry; these failures do not stop the refresh, whereas
            // an exception ends it before the logon.
            for (int i = 0; i < falliti.size(); ++i)
                ui::MessageDlg(QStringLiteral("Errore durante la trasmissione Nielsen."),
                               ui::DialogType::Warning, ui::mbOk);
        } catch (const std::exception &errore) {
            StatusPanel1->setText(QStringLiteral(" "));
            ui::ShowError(errore);
            return;
        }
    }
    // Emptied before the logon, so that a failed one does not leave names from an earlier session
    // on show.
    ListBox2->clear();
    ListBox1->clear();
    try {
        const QString coda = m_modem->Logon();
        Edit3->setText(coda);
        // Logon can return without throwing and still leave the client unconnected. The method
        // then goes on with connesso false, which disables both transfer buttons and ends in
        // "Pronto".
        if (!m_modem->Client().Connesso())
            ui::MessageDlg(QStringLiteral("Il server ") + Edit2->text() +
                               QStringLiteral(" non è stato trovato."),
                           ui::DialogType::Warning, ui::mbOk);
    } catch (const std::exception &errore) {
        // The reason in Italian, and no "nothing to do" after it: nothing could be looked at.
        Stato(QStringLiteral("Disconnesso"));
        StatusPanel1->clear();
        Button3->setEnabled(false);
        Button4->setEnabled(false);
        ui::MessageDlg(exchange::MotivoConnessione(app::Setting(QStringLiteral("MODEMHOST")),
                                                   app::Setting(QStringLiteral("MODEMFOLDER")), errore),
                       ui::DialogType::Warning, ui::mbOk);
        return;
    }
    const bool connesso = m_modem->Client().Connesso();
    if (connesso) {
        m_modem->Elenca();
        ListBox2->addItems(m_modem->Elenchi().inArrivo);
        ListBox1->addItems(m_modem->Elenchi().inviati);
    }
    // Receiving needs something in arrival and sending needs something waiting locally, both only
    // while connected.
    Button3->setEnabled(connesso && ListBox2->count() > 0);
    Button4->setEnabled(connesso && ListaFile->count() > 0);
    // "Completato" needs a connection and at least one name in the two server lists: nothing to
    // receive but three files already sent gives "Completato", two empty lists give "Pronto".
    Stato(!connesso || (ListBox2->count() == 0 && ListBox1->count() == 0) ? QStringLiteral("Pronto")
                                                                          : QStringLiteral("Completato"));
    StatusPanel1->clear();
    if (connesso && !Button3->isEnabled() && !Button4->isEnabled())
        ui::MessageDlg(QStringLiteral("Nessuna operazione da effettuare. Controlla più tardi."),
                       ui::DialogType::Information, ui::mbOk);
}

// Returns true, after a warning, when the settings require a dialled line and there is none. With
// connetti off the line does not matter and the transfer may go on.
bool TFModem::ConnessioneMancante()
{
    if (!m_impostazioni->connetti || Composizione().Connesso()) return false;
    ui::MessageDlg(QStringLiteral("Effettuare prima la connessione al server."), ui::DialogType::Warning,
                   ui::mbOk);
    return true;
}

void TFModem::Button4Click()
{
    if (ConnessioneMancante()) return;
    const QStringList falliti = m_modem->Invia();
    for (int i = 0; i < falliti.size(); ++i)
        ui::MessageDlg(QStringLiteral("Errore durante la trasmissione. Riprova nuovamente."),
                       ui::DialogType::Warning, ui::mbOk);
    Aggiorna();
}

// Receives every file listed in ListBox2, asking again for those already downloaded, then
// refreshes.
void TFModem::Button3Click()
{
    if (ConnessioneMancante()) return;
    for (int i = 0; i < ListBox2->count(); ++i) {
        QListWidgetItem *voce = ListBox2->item(i);
        const QString nome = voce->text();
        // The try is inside the loop, so a file that fails is marked and reported while the
        // following ones are still attempted.
        try {
            const QString quando = m_modem->GiaScaricato(nome);
            // A non-empty text is the moment of an earlier download. Any answer but Yes skips this
            // file alone.
            if (!quando.isEmpty() &&
                ui::MessageDlg(QStringLiteral("Il file ") + nome +
                                   QStringLiteral(" è stato già scaricato il ") + quando +
                                   QStringLiteral(". Vuoi scaricarlo nuovamente ?"),
                               ui::DialogType::Warning, ui::mbYesNo) != ui::mrYes)
                continue;
            m_modem->Ricevi(nome, QDateTime::currentDateTime());
            voce->setText(nome + QStringLiteral(" (Scaricato)"));
        } catch (const std::exception &) {
            voce->setText(nome + QStringLiteral(" (Errore)"));
            ui::MessageDlg(QStringLiteral("Errore durante la ricezione. Riprova nuovamente."),
                           ui::DialogType::Warning, ui::mbOk);
        }
    }
    Aggiorna();
}

void TFModem::PopupMenu1Popup()
{
    const bool scelto = ListBox1->currentItem() != nullptr;
    Elimina1->setEnabled(scelto);
    // The comparison is on text, so "01" enables the action and "1" would not.
    VisualizzaStato1->setEnabled(scelto && m_impostazioni->pdvProprio == QLatin1String("01"));
}

void TFModem::Elimina1Click()
{
    QListWidgetItem *voce = ListBox1->currentItem();
    if (!voce) return;
    try {
        // The remote deletion comes first: if it throws, the item stays in the list. Deleting a
        // QListWidgetItem also takes it out of its list.
        m_modem->EliminaInviato(voce->text());
        delete voce;
    } catch (const std::exception &errore) {
        ui::ShowError(errore);
    }
}

void TFModem::VisualizzaStato1Click()
{
    QListWidgetItem *voce = ListBox1->currentItem();
    // Repeats the conditions of the menu because this method is public and can be called without
    // it.
    if (!voce || m_impostazioni->pdvProprio != QLatin1String("01")) return;
    ListBox3->clear();
    Label6->setText(voce->text().left(8));
    try {
        ListBox3->addItems(m_modem->StatoInviato(voce->text()));
        if (ListBox3->count() == 0) ListBox3->addItem(QStringLiteral("Nessuna informazione disponibile."));
        Panel3->show();
        // The list must hold the focus, since losing it is what closes the panel.
        ListBox3->setFocus();
    } catch (const std::exception &) {
        ui::MessageDlg(QStringLiteral("Errore durante la lettura delle informazioni."),
                       ui::DialogType::Warning, ui::mbOk);
    }
}

bool TFModem::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ListBox3 && event->type() == QEvent::FocusOut) Panel3->hide();
    // The event is only observed: it goes on to the base class, so ListBox3 still handles its own
    // loss of focus.
    return QDialog::eventFilter(watched, event);
}

void TFModem::Button2Click()
{
    // The messages of the extraction are shown one by one and do not keep the dialog open.
    const exchange::EsitoArchivi esito = exchange::EstraiArchivi(m_impostazioni->cartellaDownload);
    for (const QString &messaggio : esito.messaggi)
        ui::MessageDlg(messaggio, ui::DialogType::Warning, ui::mbOk);
    accept();
}

void TFModem::closeEvent(QCloseEvent *event)
{
    FormClose();
    QDialog::closeEvent(event);
}

// Reached from both closeEvent and the destructor; m_chiuso is set before any work, so a second
// call returns at once. The server connection is closed before the line beneath it is hung up.
void TFModem::FormClose()
{
    if (m_chiuso) return;
    m_chiuso = true;
    if (m_modem && m_modem->Client().Connesso()) m_modem->Client().Disconnetti();
    if (m_composto) {
        // An exception leaving a destructor would end the program, so a failure to hang up is
        // shown here instead of passed on.
        try {
            Composizione().Riaggancia(cmbRas->currentText());
        } catch (const std::exception &errore) {
            ui::ShowError(errore);
        }
        m_composto = false;
    }
}
