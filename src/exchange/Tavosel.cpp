/*
 * Runs a send in one of two modes chosen by Modalita, which must be set between construction and
 * the first show. The constructor builds the same widgets for both modes; the first show adapts
 * them and, outside "Nielsen", takes the number of the send. Button1Click then hands date, number
 * and options to the exchange functions. m_numero carries the number from opening to sending. A
 * "Standard" send disables its button for good, so one opening makes at most one attempt, even if
 * that fails.
 */
#include "exchange/Tavosel.h"

#include "app/Dati.h"
#include "app/Settings.h"
#include "exchange/Cartelle.h"
#include "exchange/MovimentiNegozio.h"
#include "platform/core/Italian.h"
#include "platform/db/Claim.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "printing/Periodo.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDate>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtDebug>

void TFTavosel::BuildUi()
{
    setWindowTitle(QStringLiteral("Invio Movimenti"));
    auto *layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    layout->addWidget(PageControl1);

    TabSheet1 = new QWidget(PageControl1);
    auto *generale = new QVBoxLayout(TabSheet1);
    Label1 = new QLabel(QStringLiteral("Pronto"), TabSheet1);
    ProgressBar1 = new QProgressBar(TabSheet1);
    Label4 = new QLabel(QStringLiteral("0 di 0"), TabSheet1);
    Label4->setAlignment(Qt::AlignRight);
    Label4->hide();
    for (QWidget *w : std::initializer_list<QWidget *>{Label1, ProgressBar1, Label4})
        generale->addWidget(w);
    // FormShow and Button1Click address the tabs by index, so this page must be added first (0)
    // and "Avanzate" second (1).
    PageControl1->addTab(TabSheet1, QStringLiteral("Generale"));

    auto *avanzate = new QWidget(PageControl1);
    auto *colonna = new QVBoxLayout(avanzate);
    CheckBox3 = new QCheckBox(QStringLiteral("Riproponi movimenti già trasmessi"), avanzate);
    colonna->addWidget(CheckBox3);
    GroupBox1 = new QGroupBox(QStringLiteral(" Selezione "), avanzate);
    auto *selezione = new QFormLayout(GroupBox1);
    MaskEdit1 = new QLineEdit(GroupBox1);
    MaskEdit1->setInputMask(QStringLiteral("99/99/9999;_"));
    selezione->addRow(QStringLiteral("Data"), MaskEdit1);
    GroupBox1->setEnabled(false);
    colonna->addWidget(GroupBox1);
    colonna->addStretch();
    PageControl1->addTab(avanzate, QStringLiteral("Avanzate"));

    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    Button1 = new QPushButton(QStringLiteral("&Continua"), this);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("&Esci"), this);
    pulsanti->addWidget(Button1);
    pulsanti->addWidget(Button2);
    layout->addLayout(pulsanti);
}

TFTavosel::TFTavosel(QWidget *parent) : QDialog(parent)
{
    BuildUi();
    MaskEdit1->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    connect(CheckBox3, &QCheckBox::toggled, this, [this](bool spuntata) {
        GroupBox1->setEnabled(spuntata);
        if (spuntata) printing::EntraInData(MaskEdit1);
    });
    connect(Button1, &QPushButton::clicked, this, &TFTavosel::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TFTavosel::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Qt sends a show event again when the form is restored or reshown; without the flag each of
    // them would take another number. The flag is set before FormShow because that can open an
    // error box.
    if (m_mostrato) return;
    m_mostrato = true;
    FormShow();
}

void TFTavosel::FormShow()
{
    if (Modalita == QLatin1String("Nielsen")) {
        PageControl1->setCurrentIndex(1);
        PageControl1->setTabVisible(0, false);
        // Ticking this box is what enables the group otherwise, so with the box hidden the group
        // is enabled directly.
        CheckBox3->hide();
        GroupBox1->setEnabled(true);
        printing::EntraInData(MaskEdit1);
        return;
    }
    PageControl1->setCurrentIndex(0);
    // The number advances each time the form opens in this mode, whether a file follows or not.
    try {
        m_numero = Dati->Puntatore(QStringLiteral("aggiornamento"), QStringLiteral("W"));
    } catch (const std::exception &e) {
        // If the number cannot be taken, the stored setting stands in, so the form still opens and
        // m_numero has a value for the send.
        m_numero = app::SettingInteger(QStringLiteral("AGGIORNAMENTO"));
        ui::ShowError(e);
    }
    const QDate ultima = app::SettingValue(QStringLiteral("DATAAGGIORNAMENTO")).toDate();
    if (ultima.isValid()) MaskEdit1->setText(ultima.toString(QStringLiteral("dd/MM/yyyy")));
}

void TFTavosel::Button1Click()
{
    if (Modalita == QLatin1String("Nielsen")) {
        const QDate giorno = ParseDate(MaskEdit1->text());
        try {
            if (!giorno.isValid())
                throw std::runtime_error(
                    QStringLiteral("'%1' non è una data valida").arg(MaskEdit1->text()).toStdString());
            exchange::InviaNielsen(*Dati->Database2, giorno);
        } catch (const std::exception &e) {
            ui::ShowError(e);
        }
        // The button is not disabled on this path: another day can be sent, or a wrong date
        // corrected, without reopening the form.
        return;
    }
    if (Modalita != QLatin1String("Standard")) return;
    PageControl1->setCurrentIndex(0);
    Button1->setEnabled(false);
    exchange::OpzioniMovimenti o;
    o.cartella = exchange::CartellaUpload();
    o.codiceAffiliato = app::Setting(QStringLiteral("CODICEAFFILIATO"));
    o.numero = m_numero;
    o.riproponi = CheckBox3->isChecked();
    // Passed on even when invalid; the check inside the try refuses a bad date only with CheckBox3
    // ticked.
    o.periodo = ParseDate(MaskEdit1->text());
    Label4->show();
    o.avanzamento = [this](int fatti, int totale) {
        ProgressBar1->setMaximum(totale);
        ProgressBar1->setValue(fatti);
        Label4->setText(QStringLiteral("%1 di %2").arg(fatti).arg(totale));
        // Lets the bar and the label repaint during the send while clicks and keys wait, so the
        // form cannot be closed or used from inside the callback. With fatti 3 and totale 12 the
        // label reads "3 di 12".
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    try {
        // Declared inside the try, so it is destroyed before a catch block opens its message box.
        ui::BusyCursor attesa;
        if (o.riproponi && !o.periodo.isValid())
            throw std::runtime_error(
                QStringLiteral("'%1' non è una data valida").arg(MaskEdit1->text()).toStdString());
        Label1->setText(QStringLiteral("Preparazione file in corso......"));
        exchange::InviaMovimenti(*Dati->Database2, o);
    } catch (const exchange::MovimentoTroppoLargo &e) {
        ui::MessageDlg(QString::fromUtf8(e.what()), ui::DialogType::Warning, ui::mbOk);
        return;
    } catch (const db::ItemTaken &presa) {
        ui::MessageDlg(presa.Message(), ui::DialogType::Warning, ui::mbOk);
        return;
    } catch (const std::exception &e) {
        // The two handlers above show the exception's own message; other failures are logged with
        // their text and the user sees a general one.
        qWarning().noquote() << "Invio movimenti:" << e.what();
        ui::MessageDlg(QStringLiteral("Errore durante la creazione dei files."), ui::DialogType::Warning,
                       ui::mbOk);
        return;
    }
    // Reached only when InviaMovimenti returned normally, since each handler above returns first.
    Label1->setText(QStringLiteral("Completato."));
}
