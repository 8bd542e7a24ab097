/*
 * Shows a splash window and uses its timer to start the program once the window is on screen. The
 * constructor only builds and centres the window and starts the timer; the first tick then opens
 * the company list, picks the company, drops the connection, connects to that company's databases
 * and hands over to the main window. A failure is reported and passed to Terminate, and both
 * outcomes close the splash.
 */
#include "shell/Present.h"

#include "app/Dati.h"
#include "platform/db/Alias.h"
#include "platform/db/Schema.h"
#include "platform/ui/Dialogs.h"
#include "shell/Main.h"
#include "shell/ProductArt.h"
#include "shell/Startup.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>

void TPresent::BuildUi()
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(305, 179);
    setCursor(Qt::WaitCursor);

    auto *panel = new QWidget(this);
    // The inset of 4 on each side leaves the dialog's blue showing as a frame: 305 - 8 = 297 wide
    // and 179 - 8 = 171 high.
    panel->setGeometry(4, 4, 297, 171);
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel->setPalette(white);
    setStyleSheet(QStringLiteral("TPresent { background: #0A246A; }"));

    auto *logo = new QLabel(panel);
    logo->setPixmap(shell::ProductLogo(64));
    logo->setGeometry(16, 22, 64, 64);
    auto *name = new QLabel(shell::ProductName(), panel);
    QFont nameFont = font();
    nameFont.setPointSize(17);
    nameFont.setBold(true);
    name->setFont(nameFont);
    name->setStyleSheet(QStringLiteral("color: #0A246A"));
    name->setGeometry(92, 28, 200, 30);
    auto *edition = new QLabel(shell::ProductEdition(), panel);
    edition->setWordWrap(true);
    edition->setStyleSheet(QStringLiteral("color: #505050"));
    edition->setGeometry(94, 58, 195, 34);

    Label1 = new QLabel(QStringLiteral("Apertura in corso......"), panel);
    QFont statusFont(QStringLiteral("Tahoma"));
    statusFont.setPointSize(8);
    Label1->setFont(statusFont);
    Label1->setStyleSheet(QStringLiteral("color: grey"));
    Label1->setGeometry(16, 140, 270, 18);
    Label1->hide();
}

TPresent::TPresent(TMain *owner) : QDialog(owner), m_main(owner)
{
    BuildUi();
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.center() - rect().center());
    }
    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TPresent::Timer1Timer);
    Timer1->start();
}

void TPresent::Status(const QString &text)
{
    Label1->setText(text);
    // Painted at once because the work runs inside the timer's slot, where a queued paint would
    // wait until control returns to an event loop.
    repaint();
    Q_EMIT StatusShown(text);
}

namespace {

// True when a database of the company is still to be made, as on the first start.
bool ArchivesToCreate(const TDati::CompanyAliases &aliases)
{
    const db::AliasRegistry registry = db::AliasRegistry::Load();
    for (const QString &name : {aliases.system, aliases.varnetica, aliases.supporto, aliases.local})
        if (!db::DatabaseExists(registry.Find(name))) return true;
    return false;
}

} // namespace

void TPresent::Timer1Timer()
{
    // Read at the tick rather than in the constructor, so the opener can set it on the finished
    // object.
    const bool reconnection = Riconnessione;
    // Conteggio starts at 1: the first tick passes and leaves 2, so a tick arriving while a dialog
    // runs its own event loop returns here.
    if (Conteggio++ != 1) return;
    Timer1->stop();
    Label1->show();
    repaint();
    try {
        Dati->OpenCompanyList();
        Dati->LocateStartCompany(reconnection);
        Dati->Disconnect();
        const TDati::CompanyAliases aliases = Dati->CurrentCompanyAliases();
        if (ArchivesToCreate(aliases)) Status(QStringLiteral("Creazione archivi in corso......"));
        Dati->Connect(aliases);
        m_main->Start(this);
    } catch (const std::exception &error) {
        hide(); // it stays on top of everything: the message would be drawn under it
        // An alias the workstation's file lacks is no server out of reach: it is named.
        const auto *alias = dynamic_cast<const db::UndefinedAlias *>(&error);
        ui::MessageDlg(alias ? QStringLiteral("%1 (file degli alias %2).")
                                   .arg(alias->Message(), db::AliasRegistry::FilePath())
                             : shell::FilesUnavailableMessage(),
                       ui::DialogType::Warning, ui::mbOk);
        m_main->Terminate(shell::ExitStartFailed, QString::fromUtf8(error.what()));
    }
    // Reached after success and after a reported failure alike, so the modal window does not stay
    // open.
    accept();
}
