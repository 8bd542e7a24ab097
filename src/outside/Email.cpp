/*
 * Shows the outgoing mail folder as a tree of addresses with their attachments, and lets the user
 * send, open or delete them; a second page edits the mail account settings. Prepara rebuilds the
 * tree from the folder and decides which buttons work; Selezione turns the current row into an
 * address or a single file for the three actions. Settings are edited in place in two datasets,
 * which are posted before a send and before the window closes. After a send or a deletion the tree
 * is read again, so that it follows the folder.
 */
#include "outside/Email.h"

#include "app/Commands.h"
#include "app/Dati.h"
#include "app/Settings.h"
#include "platform/db/Claim.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/io/Smtp.h"
#include "platform/report/Error.h"
#include "platform/report/Export.h"
#include "platform/report/Prepared.h"
#include "platform/report/Preview.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString kTestoIniziale = QStringLiteral("Invio documenti in corso:");

bool Editing(const db::Dataset *dataset)
{
    return dataset != nullptr &&
           (dataset->State() == db::DataSetState::Edit || dataset->State() == db::DataSetState::Insert);
}

// The company settings come first and the workstation's profile second, the order in which they
// are saved. Either entry can be null, which is why the callers test each one.
QList<db::Dataset *> Impostazioni()
{
    if (Dati == nullptr) return {};
    return {static_cast<db::Dataset *>(Dati->Puntatori), static_cast<db::Dataset *>(Dati->Preferiti)};
}

// Both records behind the settings page take typing: the company's settings and this
// workstation's profile (the copy address).
void ApriImpostazioni()
{
    // A dataset already being edited is left alone, so what was typed in it stays. An empty one is
    // skipped, as it has no record to edit.
    for (db::Dataset *dataset : Impostazioni())
        if (dataset != nullptr && dataset->Active() && !Editing(dataset) && !dataset->IsEmpty())
            dataset->Edit();
}

// The page shows the settings as they are stored now, ready for typing again. What was typed goes
// first, so that a read that fails leaves nothing to save.
void RileggiImpostazioni()
{
    for (db::Dataset *dataset : Impostazioni())
        if (dataset != nullptr && Editing(dataset)) dataset->Cancel();
    // If a Refresh throws, ApriImpostazioni is not reached: no dataset is in edit state, and the
    // next SalvaImpostazioni finds nothing to post.
    ui::Guarded([] {
        for (db::Dataset *dataset : Impostazioni())
            if (dataset != nullptr && dataset->Active()) dataset->Refresh();
        ApriImpostazioni();
    });
}

// The settings just typed are saved and used. False when they were not: a field refused its text
// (the field said why), or the write was refused (another workstation saved the settings since
// they were read): the refusal is shown once and the page shows the settings as stored now, so that
// leaving again saves only what is typed again.
bool SalvaImpostazioni()
{
    for (db::Dataset *dataset : Impostazioni()) {
        if (dataset == nullptr || !Editing(dataset)) continue;
        // A refused field leaves the dataset in edit state, so the typed text stays on the page to
        // be corrected.
        if (!ui::UpdateRecord(*dataset)) return false;
        try {
            // The two datasets are posted one after the other, not as a unit: when the second is
            // refused, the first is already saved.
            dataset->Post();
        } catch (const db::Error &e) {
            ui::ShowMessage(e.Message());
            RileggiImpostazioni();
            return false;
        }
    }
    return true;
}

} // namespace

TFEmail::TFEmail(QWidget *owner) : QDialog(owner)
{
    BuildUi();
}

TFEmail::~TFEmail() = default;

void TFEmail::BuildUi()
{
    setWindowTitle(QStringLiteral("Gestione Cartella Posta in Uscita"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    PageControl1 = new QTabWidget(this);

    auto *destinatari = new QVBoxLayout;
    TreeView1 = new QTreeWidget;
    TreeView1->setHeaderHidden(true);
    TreeView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The tree's key presses pass through eventFilter, which makes Enter open the current
    // attachment.
    TreeView1->installEventFilter(this);
    destinatari->addWidget(TreeView1);
    auto *barra = new QHBoxLayout;
    Pannello0 = new QLabel(QStringLiteral("Pronto"));
    Pannello1 = new QLabel(QStringLiteral("0 Messaggi - 0 Allegati"));
    barra->addWidget(Pannello0, 1);
    barra->addWidget(Pannello1, 1);
    destinatari->addLayout(barra);
    destinatari->addWidget(new QLabel(QStringLiteral("Testo messaggio")));
    CheckBox1 = new QCheckBox(QStringLiteral("Inserisci nomi allegati nel testo del messaggio"));
    CheckBox1->setChecked(true);
    destinatari->addWidget(CheckBox1);
    RichEdit1 = new QTextEdit;
    RichEdit1->setAcceptRichText(false);
    RichEdit1->setPlainText(kTestoIniziale);
    destinatari->addWidget(RichEdit1);
    ui::AddPage(PageControl1, QStringLiteral(" Destinatari Posta "), destinatari);
    PageControl1->addTab(BuildImpostazioni(), QStringLiteral(" Impostazioni Account "));

    BtnInvia = new QPushButton(QStringLiteral("&Invia"));
    BtnVisualizza = new QPushButton(QStringLiteral("&Visualizza"));
    BtnEsci = new QPushButton(QStringLiteral("&Esci"));
    ui::SetCancelButton(this, BtnEsci);
    // Push buttons in a dialog are auto-default unless told otherwise; without these two lines
    // Enter in a settings field could start a send or open a file.
    BtnInvia->setAutoDefault(false);
    BtnVisualizza->setAutoDefault(false);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(ui::ButtonRow({BtnInvia, BtnVisualizza, BtnEsci}));

    auto *menu = new QMenu(this);
    Elimina1 = menu->addAction(QStringLiteral("Elimina"));
    Elimina1->setShortcut(QKeySequence(Qt::Key_Delete));
    Invia1 = menu->addAction(QStringLiteral("Invia"));
    Invia1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    // This context limits both shortcuts to the moments when the tree has the focus. Delete
    // pressed in the message text or in a settings field therefore edits the text and does not
    // remove attachments.
    Invia1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    Elimina1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    TreeView1->addAction(Elimina1);
    TreeView1->addAction(Invia1);
    connect(TreeView1, &QWidget::customContextMenuRequested, this, [this, menu](const QPoint &at) {
        // The menu takes its state from the buttons each time it opens. Deletion follows the view
        // button, so it stays possible when sending is off after a failure.
        Invia1->setEnabled(BtnInvia->isEnabled());
        Elimina1->setEnabled(BtnVisualizza->isEnabled());
        menu->popup(TreeView1->viewport()->mapToGlobal(at));
    });
    connect(Elimina1, &QAction::triggered, this, &TFEmail::EliminaClick);
    connect(Invia1, &QAction::triggered, this, [this] {
        if (BtnInvia->isEnabled()) InviaClick();
    });
    connect(BtnInvia, &QPushButton::clicked, this, &TFEmail::InviaClick);
    connect(BtnVisualizza, &QPushButton::clicked, this, &TFEmail::VisualizzaClick);
    // Closing saves the settings typed on the second page (done).
    connect(BtnEsci, &QPushButton::clicked, this, &QDialog::reject);
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this] { VisualizzaClick(); });
    // Both stay off until Prepara has found at least one attachment.
    BtnInvia->setEnabled(false);
    BtnVisualizza->setEnabled(false);
    setFixedSize(560, 460);
}

QWidget *TFEmail::BuildImpostazioni()
{
    auto *pagina = new QWidget;
    auto *form = new QFormLayout;
    db::Table *p = Dati != nullptr ? Dati->Puntatori : nullptr;
    const auto edit = [&](const char *caption, const char *column) {
        auto *campo = new ui::DBEdit(p, QLatin1String(column), pagina);
        ui::AddLabelled(form, QString::fromUtf8(caption), campo);
        return campo;
    };
    edit("Server Posta in uscita", "SMTP");
    edit("Numero porta del server", "PORTSMTP");
    edit("Nome Utente", "USERSMTP");
    // Typed as "*" and never shown back in the clear.
    edit("Password", "PASSWORDSMTP")->setEchoMode(QLineEdit::Password);
    edit("Cartella Posta in uscita", "PathSMTP");
    for (const auto &[caption, column] :
         {std::pair{"Il server necessita di una connessione protetta (SSL)", "USESSLSMTP"},
          std::pair{"Autenticazione del server necessaria", "AUTHSMTP"},
          std::pair{"Richiedi conferma di lettura messaggio", "ReceiptSMTP"}})
        form->addRow(new ui::DBCheckBox(QString::fromUtf8(caption), p, QLatin1String(column), pagina));
    edit("Indirizzo e-mail azienda    Da", "User_Mail");
    // The copy address is bound to Preferiti, while the other fields on this page write to
    // Puntatori.
    auto *cc =
        new ui::DBEdit(Dati != nullptr ? Dati->Preferiti : nullptr, QStringLiteral("UserMail"), pagina);
    ui::AddLabelled(form, QStringLiteral("Indirizzo mail secondario  Cc"), cc);
    auto *layout = new QVBoxLayout(pagina);
    layout->addWidget(ui::Group(QStringLiteral(" Impostazioni SMTP "), form, pagina));
    layout->addStretch();
    return pagina;
}

void TFEmail::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The records are put in edit state on each show, because closing the window posts them and
    // ends the editing.
    if (Dati != nullptr) ApriImpostazioni();
    Prepara();
}

void TFEmail::done(int result)
{
    // Every way of closing the dialog through reject or accept arrives here. When the settings are
    // refused the window stays open, so the refusal cannot be missed.
    if (!SalvaImpostazioni()) return;
    QDialog::done(result);
}

void TFEmail::Stato(const QString &testo)
{
    Pannello0->setText(testo);
    // Sending blocks the event loop, and setText alone would only schedule a paint for later. The
    // repaint draws the new text at once.
    Pannello0->repaint();
    emit StatoCambiato(testo);
}

void TFEmail::Prepara()
{
    TreeView1->clear();
    // The folder is remembered so that sending, viewing and deleting use the one this list was
    // read from, even if the setting is changed afterwards.
    m_cartella = app::Setting(QStringLiteral("PathSMTP"));
    QList<outside::Destinatario> destinatari;
    try {
        // On an error the list stays empty, so the counts below come out as zero and both buttons
        // are switched off.
        destinatari = outside::Prepara(*Dati->Database3, *Dati->Database2, m_cartella);
    } catch (const db::Error &e) {
        ui::ShowMessage(e.Message());
    }
    int allegati = 0;
    for (const outside::Destinatario &d : destinatari) {
        auto *nodo = new QTreeWidgetItem(TreeView1, {d.Didascalia()});
        // Top-level rows keep the address and child rows keep the file name in the same role.
        // Selezione tells the two apart by whether the row has a parent.
        nodo->setData(0, Qt::UserRole, d.email);
        for (const outside::FilePosta &file : d.allegati) {
            auto *figlio = new QTreeWidgetItem(nodo, {file.allegato});
            figlio->setData(0, Qt::UserRole, file.file);
            ++allegati;
        }
    }
    TreeView1->expandAll();
    Pannello1->setText(QStringLiteral(" ") + QString::number(destinatari.size()) +
                       QStringLiteral(" Messaggi da inviare con ") + QString::number(allegati) +
                       QStringLiteral(" allegati "));
    // A failed send sets m_fallito, and this test keeps the button off however often the list is
    // rebuilt afterwards. Viewing and deleting do not depend on it.
    BtnInvia->setEnabled(allegati > 0 && !m_fallito);
    BtnVisualizza->setEnabled(allegati > 0);
    // Clearing the tree also dropped the current row; without a new one the buttons and shortcuts
    // would do nothing until the user picked a row.
    if (TreeView1->topLevelItemCount() > 0 && TreeView1->currentItem() == nullptr)
        TreeView1->setCurrentItem(TreeView1->topLevelItem(0));
    TreeView1->setFocus();
}

// An address row gives its address and an empty file, meaning all its attachments. An attachment
// row gives both, with the address taken from the parsed file name. The result is false when no
// row is current or the name does not parse, and the callers then do nothing.
bool TFEmail::Selezione(QString &email, std::optional<outside::FilePosta> &file) const
{
    const QTreeWidgetItem *nodo = TreeView1->currentItem();
    if (nodo == nullptr) return false;
    const QString testo = nodo->data(0, Qt::UserRole).toString();
    if (nodo->parent() == nullptr) {
        email = testo;
        file.reset();
        return true;
    }
    file = outside::LeggiNomePosta(testo);
    if (!file) return false;
    email = file->email;
    return true;
}

void TFEmail::InviaClick()
{
    QString email;
    std::optional<outside::FilePosta> file;
    if (!BtnInvia->isEnabled() || !Selezione(email, file)) return;
    // The progress label sits on the first page, so that page is brought forward before the send
    // begins.
    PageControl1->setCurrentIndex(0);
    outside::Messaggio messaggio;
    try {
        // What was typed on the settings page is saved before the sender and account are read; if
        // it is refused, nothing is sent.
        if (!SalvaImpostazioni()) return;
        // Posting ended the edit state, so the records are opened again for typing while the
        // window stays up.
        ApriImpostazioni();
        messaggio.da = app::Setting(QStringLiteral("User_Mail"));
        // Without a profile record the message goes out with no copy address.
        messaggio.cc = Dati->Preferiti != nullptr && !Dati->Preferiti->IsEmpty()
                           ? Dati->Preferiti->FieldByName(QStringLiteral("UserMail")).AsString()
                           : QString();
    } catch (const db::Error &e) {
        ui::ShowMessage(e.Message());
        return;
    }
    messaggio.ricevuta = app::SettingYes(QStringLiteral("ReceiptSMTP"));
    messaggio.testo = RichEdit1->toPlainText().split(u'\n');
    messaggio.nomiAllegati = CheckBox1->isChecked();
    // The button goes off before the send starts, and the tests on its state then hold back a
    // second send. The failure paths below leave it off.
    BtnInvia->setEnabled(false);
    // The address's files as the window lists them, whatever their type: one written since is not
    // sent unseen.
    QList<outside::FilePosta> files;
    // With an attachment row current only that file is sent. With an address row its listed
    // attachments are collected, leaving out names that do not parse.
    if (file) {
        files << *file;
    } else {
        for (int n = 0; n < TreeView1->topLevelItemCount(); ++n) {
            const QTreeWidgetItem *nodo = TreeView1->topLevelItem(n);
            if (nodo->data(0, Qt::UserRole).toString() != email) continue;
            for (int i = 0; i < nodo->childCount(); ++i)
                if (auto elencato = outside::LeggiNomePosta(nodo->child(i)->data(0, Qt::UserRole).toString()))
                    files << *elencato;
        }
    }
    try {
        // The client tells what it is doing while it blocks the window: greeted, handing over,
        // accepted.
        Stato(QStringLiteral("Connessione in corso.."));
        outside::InviaPosta(outside::AccountPosta(), messaggio, m_cartella, email, files,
                            [this](const QString &testo) { Stato(testo); });
    } catch (const db::ItemTaken &e) {
        // Sent or deleted elsewhere since the list was read: nothing failed here.
        Stato(QStringLiteral("Pronto"));
        ui::ShowMessage(e.Message());
        // Prepara has the last word on the button: if the taken item was the only one, the new
        // list is empty and sending goes off again.
        BtnInvia->setEnabled(true);
        Prepara();
        return;
    } catch (const io::SmtpError &e) {
        // The list and the typed message are left as they are. The flag matters later, when
        // Prepara runs after a deletion and would otherwise switch sending back on.
        m_fallito = true;
        Stato(QStringLiteral("Pronto"));
        ui::ShowMessage(e.Message());
        return;
    } catch (const db::Error &e) {
        m_fallito = true;
        Stato(QStringLiteral("Pronto"));
        ui::ShowMessage(e.Message());
        return;
    }
    Stato(QStringLiteral("Pronto"));
    // The text and the checkbox return to their starting state only after a whole address was
    // sent. After a single attachment they are kept.
    if (!file) {
        CheckBox1->setChecked(true);
        RichEdit1->setPlainText(kTestoIniziale);
    }
    BtnInvia->setEnabled(true);
    Prepara();
}

void TFEmail::VisualizzaClick()
{
    QString email;
    std::optional<outside::FilePosta> file;
    // An address row has no file of its own, so viewing, and with it a double click or Enter, does
    // nothing there.
    if (!BtnVisualizza->isEnabled() || !Selezione(email, file) || !file) return;
    PageControl1->setCurrentIndex(0);
    const QString percorso = QDir(m_cartella).filePath(file->file);
    // The upper-case comparison treats "qrp" and "QRP" endings alike. Those files open in the
    // program's own report preview; other types go to the application the desktop assigns to them.
    if (file->file.toUpper().endsWith(QStringLiteral("QRP"))) {
        try {
            rep::ShowPreview(rep::LoadReport(percorso), this, false);
        } catch (const rep::Error &e) {
            ui::ShowMessage(QString::fromUtf8(e.what()));
        }
    } else if (!QDesktopServices::openUrl(QUrl::fromLocalFile(percorso))) {
        ui::ShowMessage(QStringLiteral("Impossibile aprire il file ") + percorso + u'.');
    }
}

void TFEmail::EliminaClick()
{
    QString email;
    std::optional<outside::FilePosta> file;
    // The view button is tested here, not the send button, so attachments can still be deleted
    // after a failed send.
    if (!BtnVisualizza->isEnabled() || !Selezione(email, file)) return;
    const QString domanda =
        file ? QStringLiteral("Sei sicuro di eliminare l'allegato ") + file->allegato + u'?'
             : QStringLiteral("Sei sicuro di eliminare tutti gli allegati del nominativo selezionato?");
    if (ui::MessageDlg(domanda, ui::DialogType::Confirmation, ui::mbYesNo) != ui::mrYes) return;
    try {
        // For an address the files are looked up by folder and address, not taken from the rows of
        // the tree as they are when sending.
        outside::EliminaFile(m_cartella, file ? QList<outside::FilePosta>{*file}
                                              : outside::FileDelDestinatario(m_cartella, email));
    } catch (const db::Error &e) {
        ui::ShowMessage(e.Message());
    }
    // The list is rebuilt after an error too, since some of the files may already be gone.
    Prepara();
}

bool TFEmail::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == TreeView1 && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            VisualizzaClick();
            // Returning true stops the key here, even on an address row where nothing opens, so it
            // does not travel on to the tree or the dialog.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

namespace outside {

// Until this has run, the PostaInUscita command is not tied to this window.
void RegistraPosta()
{
    app::CommandRegistry::Instance().Register(app::Command::PostaInUscita, app::Opens<TFEmail>());
}

} // namespace outside
