/*
 * Lays out a fixed-size product box by hand and colours its two links by where the mouse is.
 * Entering a link turns it maroon and the other navy; moving over the box's bare area turns both
 * navy through RestoreLinks. BuildUi must create both labels before it ends with RestoreLinks,
 * which uses them unchecked. Clicks on the links go to the desktop's mail or web handler, and a
 * click on the logo accepts the dialog.
 */
#include "shell/About.h"

#include "app/Appearance.h"
#include "app/Dati.h"
#include "app/Settings.h"
#include "platform/db/Dataset.h"
#include "shell/NavLabel.h"
#include "shell/ProductArt.h"

#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>
#include <QUrl>

namespace {

// The logo closes the box when clicked.
class ClosingLogo : public QLabel {
public:
    ClosingLogo(QDialog *box) : QLabel(box), m_box(box) {}

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QLabel::mouseReleaseEvent(event);
        m_box->accept();
    }

private:
    QDialog *m_box;
};

QString CompanyName()
{
    return app::Setting(QStringLiteral("User_Name"));
}

} // namespace

void TAboutBox::BuildUi()
{
    setWindowTitle(QStringLiteral("Informazioni"));
    setFixedSize(380, 220);
    // Without tracking, Qt sends move events only while a button is held, so mouseMoveEvent would
    // not restore the links on plain hovering.
    setMouseTracking(true);

    auto *logo = new ClosingLogo(this);
    logo->setPixmap(shell::ProductLogo(80));
    logo->setGeometry(20, 20, 80, 80);
    auto *name = new QLabel(shell::ProductName(), this);
    QFont nameFont = font();
    nameFont.setPointSize(16);
    nameFont.setBold(true);
    name->setFont(nameFont);
    name->setGeometry(120, 20, 240, 30);
    auto *build = new QLabel(shell::ProductBuild(), this);
    build->setGeometry(122, 52, 240, 20);
    auto *company = new QLabel(CompanyName(), this);
    company->setWordWrap(true);
    company->setGeometry(122, 76, 240, 36);

    MailLabel = new NavLabel(shell::MakerMailAddress(), this);
    MailLabel->setGeometry(122, 130, 240, 20);
    WebLabel = new NavLabel(shell::MakerWebAddress(), this);
    WebLabel->setGeometry(122, 156, 240, 20);
    // The links stand 6 pixels apart (130 + 20 = 150, the next at 156), so a fast pointer can
    // cross with no move event on the box. Each handler therefore resets the other link too.
    connect(MailLabel, &NavLabel::Entered, this, [this] {
        MailLabel->SetLook(app::colours::Maroon, false, true);
        WebLabel->SetLook(app::colours::Navy, false, true);
    });
    connect(WebLabel, &NavLabel::Entered, this, [this] {
        WebLabel->SetLook(app::colours::Maroon, false, true);
        MailLabel->SetLook(app::colours::Navy, false, true);
    });
    connect(MailLabel, &NavLabel::Clicked, this, [] {
        QDesktopServices::openUrl(
            QUrl(QStringLiteral("mailto:") + shell::MakerMailAddress() +
                 QStringLiteral(" ?Subject=Varnetica2000  &Body=I tuoi suggerimenti.....")));
    });
    connect(WebLabel, &NavLabel::Clicked, this,
            [] { QDesktopServices::openUrl(QUrl(shell::MakerWebAddress())); });
    RestoreLinks();
}

TAboutBox::TAboutBox(QWidget *owner) : QDialog(owner)
{
    BuildUi();
}

void TAboutBox::RestoreLinks()
{
    MailLabel->SetLook(app::colours::Navy, false, true);
    WebLabel->SetLook(app::colours::Navy, false, true);
}

void TAboutBox::mouseMoveEvent(QMouseEvent *event)
{
    QDialog::mouseMoveEvent(event);
    RestoreLinks();
}
