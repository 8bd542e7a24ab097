#include "exchange/InviaForm.h"

#include "app/Dati.h"
#include "app/Settings.h"
#include "app/Verifiche.h"
#include "exchange/Cartelle.h"
#include "exchange/Invia.h"
#include "platform/core/Italian.h"
#include "platform/db/Claim.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/WindowPlacement.h"
#include "printing/Periodo.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtDebug>

void TFInvia::BuildUi()
{
    setWindowTitle(QStringLiteral("Invio Aggiornamenti"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto *layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    layout->addWidget(PageControl1);

    auto *generale = new QWidget(PageControl1);
    auto *form = new QFormLayout(generale);
    MaskEdit1 = new QLineEdit(generale);
    MaskEdit1->setInputMask(QStringLiteral("99/99/9999;_"));
    form->addRow(QStringLiteral("Dalla data"), MaskEdit1);
    // Bound to the settings record, so that it shows the last send as the record holds it.
    UltimaTrasmissione = Dati && Dati->Puntatori
                             ? new ui::DBText(Dati->Puntatori, QStringLiteral("DATAAGGIORNAMENTO"), generale)
                             : new QLabel(generale);
    form->addRow(QStringLiteral("Ultima Trasm."), UltimaTrasmissione);
    ProgressBar1 = new QProgressBar(generale);
    form->addRow(ProgressBar1);
    Label1 = new QLabel(QStringLiteral("Pronto"), generale);
    form->addRow(Label1);
    PageControl1->addTab(generale, QStringLiteral("Generale"));

    auto *avanzate = new QWidget(PageControl1);
    auto *caselle = new QVBoxLayout(avanzate);
    CheckBox1 = new QCheckBox(QStringLiteral("Includi codici ean e plu"), avanzate);
    CheckBox2 = new QCheckBox(QStringLiteral("Includi movimenti contabili e di magazzino"), avanzate);
    CheckBox3 = new QCheckBox(QStringLiteral("Riproponi movimenti già trasmessi"), avanzate);
    CheckBox4 = new QCheckBox(QStringLiteral("Effettua verifica collegamenti"), avanzate);
    CheckBox2->setChecked(true);
    CheckBox4->setChecked(true);
    for (QCheckBox *c : {CheckBox1, CheckBox2, CheckBox3, CheckBox4})
        caselle->addWidget(c);
    caselle->addStretch();
    PageControl1->addTab(avanzate, QStringLiteral("Avanzate"));

    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    Button1 = new QPushButton(QStringLiteral("&Avvia"), this);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("&Esci"), this);
    pulsanti->addWidget(Button1);
    pulsanti->addWidget(Button2);
    layout->addLayout(pulsanti);
}

TFInvia::TFInvia(QWidget *parent) : QDialog(parent)
{
    ui::CentredOnScreen(*this);
    BuildUi();
    MaskEdit1->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    connect(Button1, &QPushButton::clicked, this, &TFInvia::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TFInvia::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_mostrato) return;
    m_mostrato = true;
    FormShow();
}

void TFInvia::FormShow()
{
    // The number is taken, and kept, on opening: a form closed unused leaves a gap.
    QString errore;
    try {
        m_numero = Dati->Puntatore(QStringLiteral("aggiornamento"), QStringLiteral("W"));
    } catch (const std::exception &e) {
        errore = QString::fromUtf8(e.what());
        m_numero = app::SettingInteger(QStringLiteral("AGGIORNAMENTO"));
    }
    setWindowTitle(QStringLiteral("Invio Aggiornamenti nr. ") + QString::number(m_numero));
    // The last send is proposed whether or not the number was taken.
    const QDate ultima = app::SettingValue(QStringLiteral("DATAAGGIORNAMENTO")).toDate();
    if (ultima.isValid()) MaskEdit1->setText(ultima.toString(QStringLiteral("dd/MM/yyyy")));
    if (!errore.isEmpty()) {
        ui::MessageDlg(errore, ui::DialogType::Error, ui::mbOk);
        return;
    }
    printing::EntraInData(MaskEdit1);
}

void TFInvia::Button1Click()
{
    const QDate dalla = ParseDate(MaskEdit1->text());
    if (!dalla.isValid()) {
        ui::MessageDlg(QStringLiteral("'%1' non è una data valida").arg(MaskEdit1->text()),
                       ui::DialogType::Error, ui::mbOk);
        return;
    }
    // The link check runs before the send and outside its error handling: its errors reach the
    // standard error dialog and nothing is collected.
    if (CheckBox4->isChecked() && app::Verifiche::ControlloCollegamenti) {
        Label1->setText(QStringLiteral("Verifica collegamenti in corso......"));
        try {
            ui::BusyCursor attesa;
            app::Verifiche::ControlloCollegamenti(this);
        } catch (const std::exception &e) {
            ui::ShowError(e);
            return;
        }
    }
    exchange::OpzioniInvio o;
    o.numero = m_numero;
    o.cartella = exchange::CartellaUpload();
    o.dallaData = dalla;
    o.eanPlu = CheckBox1->isChecked();
    o.movimenti = CheckBox2->isChecked();
    o.riproponi = CheckBox3->isChecked();
    o.stato = [this](const QString &testo) {
        Label1->setText(testo);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    o.avanzamento = [this](int fatto, int di) {
        ProgressBar1->setMaximum(di);
        ProgressBar1->setValue(fatto);
    };
    o.includiAntecedenti = [] {
        return ui::MessageDlg(
                   QStringLiteral("Sono stati rilevati movimenti contabili da trasmettere con data "
                                  "antecedente a quella indicata. Si desidera inserire questi movimenti "
                                  "nella spedizione?"),
                   ui::DialogType::Information, ui::mbYesNo) == ui::mrYes;
    };
    PageControl1->setCurrentIndex(0);
    Button1->setEnabled(false);
    try {
        ui::BusyCursor attesa;
        o.prefissoIdTx = exchange::PrefissoIdTx(*Dati->Database2);
        exchange::Invia(*Dati->Database2, o);
        Label1->setText(QStringLiteral("Fatto."));
        {
            db::Transaction impostazioni(*Dati->Database1);
            Dati->Database1->ExecSQL(
                QStringLiteral("update puntatori set dataaggiornamento = ? where id = (select "
                               "min(id) from puntatori)"),
                {QDate::currentDate()});
            impostazioni.Commit();
        }
        // The settings row is read through the shared dataset: show the new date everywhere.
        if (Dati->Puntatori && Dati->Puntatori->Active()) Dati->Puntatori->Refresh();
    } catch (const db::ItemTaken &presa) {
        ui::MessageDlg(presa.Message(), ui::DialogType::Warning, ui::mbOk);
        return;
    } catch (const std::exception &e) {
        qWarning().noquote() << "Invio aggiornamenti:" << e.what();
        ui::MessageDlg(QStringLiteral("Errore durante la creazione dei files."), ui::DialogType::Warning,
                       ui::mbOk);
        return;
    }
    ui::MessageDlg(QStringLiteral("Procedura completata correttamente."), ui::DialogType::Information,
                   ui::mbOk);
    accept();
}
