/*
 * Builds and runs the dialog that sends article updates changed since a date. The constructor
 * creates the widgets and fills them from the settings, and the first show replaces today's date
 * with that of the last send when there is one. The edits of the second page pass through exit
 * handlers that tidy their text and copy it to labels of the first page. Button1Click gathers the
 * values and some callbacks into one options record, hands it to
 * exchange::InviaAggiornamentiGruppo and, once that returns, stores today as the new last send
 * date.
 */
#include "exchange/Brumena.h"

#include "app/Dati.h"
#include "app/NumeroListino.h"
#include "app/ReportRegistry.h"
#include "app/Settings.h"
#include "exchange/Cartelle.h"
#include "exchange/InvioGruppo.h"
#include "platform/core/Italian.h"
#include "platform/db/Claim.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "printing/Periodo.h"
#include "printing/Stampa.h"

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

namespace {

// Pads the MODEMID setting to at least two digits, so 7 gives "07" and 0 gives "00", the code the
// form shows as "Tutti". The width is a minimum: 123 stays "123".
QString ModemId()
{
    return QStringLiteral("%1").arg(app::SettingInteger(QStringLiteral("MODEMID")), 2, 10, QLatin1Char('0'));
}

// Leaves the focus of a line edit whenever the user moves on, as the exit handlers expect.
class Uscita : public QObject {
public:
    // The edit is the parent, so it owns the filter and deletes it; callers can create one with
    // new and keep no pointer.
    Uscita(QLineEdit *edit, std::function<void()> f) : QObject(edit), m_f(std::move(f))
    {
        edit->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Focus also goes out when the whole window loses activation, so the handler may run
        // several times on the same text and must give the same result each time.
        if (event->type() == QEvent::FocusOut) m_f();
        // False lets the edit handle the event itself; true would swallow its own focus-out work.
        return false;
    }

private:
    std::function<void()> m_f;
};

} // namespace

void TFBrumena::BuildUi()
{
    setWindowTitle(QStringLiteral("Invio Aggiornamenti"));
    auto *layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    layout->addWidget(PageControl1);

    auto *generale = new QWidget(PageControl1);
    auto *form = new QFormLayout(generale);
    MaskEdit1 = new QLineEdit(generale);
    // The mask fixes the slashes and a four-digit year, so dates put into this field are formatted
    // as dd/MM/yyyy to fit it.
    MaskEdit1->setInputMask(QStringLiteral("99/99/9999;_"));
    form->addRow(QStringLiteral("Data"), MaskEdit1);
    // Bound to the settings record, so that it shows the last send as the record holds it.
    UltimaTrasmissione = Dati && Dati->Puntatori
                             ? new ui::DBText(Dati->Puntatori, QStringLiteral("DATAAGGIORNAMENTO"), generale)
                             : new QLabel(generale);
    form->addRow(QStringLiteral("Ultima Trasmissione"), UltimaTrasmissione);
    CheckBox1 = new QCheckBox(QStringLiteral("Invio dati in modalità diretta (es. da portatile)"), generale);
    form->addRow(CheckBox1);
    Label7 = new QLabel(QStringLiteral("1"), generale);
    form->addRow(QStringLiteral("Listino in uso"), Label7);
    Label8 = new QLabel(QStringLiteral("Tutti"), generale);
    form->addRow(QStringLiteral("Destinatario"), Label8);
    ProgressBar1 = new QProgressBar(generale);
    form->addRow(ProgressBar1);
    Label1 = new QLabel(QStringLiteral("Pronto"), generale);
    Label4 = new QLabel(QStringLiteral("0 di 0"), generale);
    // Stays hidden until Button1Click has a valid date and starts a send.
    Label4->hide();
    form->addRow(Label1, Label4);
    PageControl1->addTab(generale, QStringLiteral(" Generale "));

    auto *avanzate = new QWidget(PageControl1);
    auto *campi = new QFormLayout(avanzate);
    Edit1 = new QLineEdit(QStringLiteral("1"), avanzate);
    campi->addRow(QStringLiteral("Listino"), Edit1);
    // 0, the setting's "no list", is what it proposes when the affiliate list is not set.
    app::CampoListino(Edit1, app::kListinoOZero);
    Edit2 = new QLineEdit(QStringLiteral("00"), avanzate);
    campi->addRow(QStringLiteral("Codice Destinatario"), Edit2);
    PageControl1->addTab(avanzate, QStringLiteral(" Avanzate "));

    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    Button1 = new QPushButton(QStringLiteral("&Continua"), this);
    Button1->setDefault(true);
    Button3 = new QPushButton(QStringLiteral("&Stampa"), this);
    Button2 = new QPushButton(QStringLiteral("&Esci"), this);
    for (QPushButton *b : {Button1, Button3, Button2})
        pulsanti->addWidget(b);
    layout->addLayout(pulsanti);
}

TFBrumena::TFBrumena(QWidget *parent) : QDialog(parent)
{
    BuildUi();
    // Today is the fallback; FormShow overwrites it when the settings hold a valid last send date.
    MaskEdit1->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    Edit1->setText(QString::number(app::SettingInteger(QStringLiteral("AFFILIATOVENDITA"))));
    Label7->setText(Edit1->text());
    Edit2->setText(ModemId());
    Label8->setText(Edit2->text() == QLatin1String("00") ? QStringLiteral("Tutti") : Edit2->text());
    // The list of the last articles sent: the print manager on report 123.
    Button3->setEnabled(app::IsRegistered(123));
    connect(Button3, &QPushButton::clicked, this, [this] {
        // Caught here because an exception must not travel out of a slot through Qt's event loop.
        try {
            printing::StampaReport(this, 123);
        } catch (const std::exception &e) {
            ui::ShowError(e);
        }
    });
    new Uscita(Edit1, [this] { Edit1Exit(); });
    new Uscita(Edit2, [this] { Edit2Exit(); });
    connect(Button1, &QPushButton::clicked, this, &TFBrumena::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TFBrumena::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Qt sends a show event again whenever the dialog is shown after being hidden. The flag keeps
    // FormShow to the first one, so that no further number is taken and a date already typed is
    // not overwritten.
    if (m_mostrato) return;
    m_mostrato = true;
    FormShow();
}

void TFBrumena::FormShow()
{
    // A number is taken on opening too, and kept: a form closed unused leaves a gap.
    try {
        Dati->Puntatore(QStringLiteral("aggiornamento"), QStringLiteral("W"));
    } catch (const std::exception &e) {
        // A failure here is only logged: the form still opens, and a send asks for its own number
        // later.
        qWarning().noquote() << "Invio aggiornamenti:" << e.what();
    }
    const QDate ultima = app::SettingValue(QStringLiteral("DATAAGGIORNAMENTO")).toDate();
    if (ultima.isValid()) MaskEdit1->setText(ultima.toString(QStringLiteral("dd/MM/yyyy")));
    printing::EntraInData(MaskEdit1);
}

void TFBrumena::Edit1Exit()
{
    // Text that is not an integer, empty included, falls back to the AFFILIATOVENDITA setting.
    // Label7 must be kept in step, because Button1Click reads the list from it and not from the
    // edit.
    bool ok = false;
    const int listino = Edit1->text().trimmed().toInt(&ok);
    Edit1->setText(QString::number(ok ? listino : app::SettingInteger(QStringLiteral("AFFILIATOVENDITA"))));
    Label7->setText(Edit1->text());
}

void TFBrumena::Edit2Exit()
{
    // A number is rewritten with two digits, so "7" becomes "07" and "0" becomes "00", shown as
    // "Tutti". Other text, empty included, goes back to the workstation's ModemId().
    bool ok = false;
    const int codice = Edit2->text().trimmed().toInt(&ok);
    Edit2->setText(ok ? QStringLiteral("%1").arg(codice, 2, 10, QLatin1Char('0')) : ModemId());
    Label8->setText(Edit2->text() == QLatin1String("00") ? QStringLiteral("Tutti") : Edit2->text());
}

void TFBrumena::Button1Click()
{
    // Besides showing the status line and the bar, leaving the second page takes the focus from an
    // edit on it. Its exit handler thus runs before Label7 and Edit2 are read below, even when
    // Enter pressed the default button.
    PageControl1->setCurrentIndex(0);
    Button1->setEnabled(false);
    // A date that is not one stops before the number is taken.
    const QDate data = ParseDate(MaskEdit1->text());
    if (!data.isValid()) {
        qWarning().noquote() << "Invio aggiornamenti: data non valida" << MaskEdit1->text();
        ui::MessageDlg(QStringLiteral("Errore durante la creazione dei files."), ui::DialogType::Warning,
                       ui::mbOk);
        return;
    }
    Label1->setText(QStringLiteral("Rilevazione articoli in corso......"));
    exchange::OpzioniAggiornamentiGruppo o;
    o.dallaData = data;
    o.listino = Label7->text().toInt();
    o.diretto = CheckBox1->isChecked();
    // CartellaUpload() already ends with a separator, so the check that follows matters for the
    // direct folder. An empty setting stays empty, as a lone "/" would mean the root of the disk.
    o.cartella = o.diretto ? app::Setting(QStringLiteral("GRUPPODIRETTO")) : exchange::CartellaUpload();
    if (!o.cartella.isEmpty() && !o.cartella.endsWith(QLatin1Char('/')) &&
        !o.cartella.endsWith(QLatin1Char('\\')))
        o.cartella += QLatin1Char('/');
    o.destinatario = Edit2->text();
    o.modemId = ModemId();
    o.inviaTutto = app::SettingYes(QStringLiteral("INVIATUTTO"));
    o.inviaGiacenze = app::SettingYes(QStringLiteral("INVIAGIACENZE"));
    o.giacenza = [](int articolo) { return Dati->Giacenza(articolo); };
    o.locale = Dati->Database3;
    Label4->show();
    o.avanzamento = [this](int fatti, int totale) {
        // The maximum goes first: QProgressBar ignores a value outside its range, so with the
        // default maximum of 100 a first report of 150 of 480 would be lost.
        ProgressBar1->setMaximum(totale);
        ProgressBar1->setValue(fatti);
        Label4->setText(QStringLiteral("%1 di %2").arg(fatti).arg(totale));
        // Repaints the form during the long call, but leaves clicks and keys waiting, so the user
        // cannot close the dialog or press a button while the send is still on the stack.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    o.copia = [this] {
        Label1->setText(QStringLiteral("Copia in corso...."));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    try {
        // Lives inside the try block, so it is destroyed before a catch handler opens its message
        // box.
        ui::BusyCursor attesa;
        Label1->setText(QStringLiteral("Preparazione file in corso......"));
        // Passed as a callback, so the number is taken when the send asks for it and not while the
        // options are filled in.
        o.numero = [] { return Dati->Puntatore(QStringLiteral("aggiornamento"), QStringLiteral("W")); };
        exchange::InviaAggiornamentiGruppo(*Dati->Database2, o);
        {
            // Reached only when the send did not throw; after a failure the old date stays and the
            // next opening proposes it again. The date stored is today's, not the one typed in the
            // form, and it goes to the settings row with the lowest id.
            db::Transaction impostazioni(*Dati->Database1);
            Dati->Database1->ExecSQL(
                QStringLiteral("update puntatori set dataaggiornamento = ? where id = (select "
                               "min(id) from puntatori)"),
                {QDate::currentDate()});
            impostazioni.Commit();
        }
        // Comes after the commit so that the bound "Ultima Trasmissione" label reads the new date.
        if (Dati->Puntatori && Dati->Puntatori->Active()) Dati->Puntatori->Refresh();
    } catch (const db::ItemTaken &presa) {
        // Handlers are tried in order, so this specific one stands before std::exception. It shows
        // the exception's own message instead of the general one and sets the status line back to
        // ready.
        Label1->setText(QStringLiteral("Pronto"));
        ui::MessageDlg(presa.Message(), ui::DialogType::Warning, ui::mbOk);
        return;
    } catch (const std::exception &e) {
        qWarning().noquote() << "Invio aggiornamenti:" << e.what();
        ui::MessageDlg(QStringLiteral("Errore durante la creazione dei files."), ui::DialogType::Warning,
                       ui::mbOk);
        return;
    }
    Label1->setText(QStringLiteral("Fatto."));
    ui::MessageDlg(QStringLiteral("Procedura completata correttamente."), ui::DialogType::Information,
                   ui::mbOk);
}
