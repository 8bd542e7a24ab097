/*
 * Runs an external program behind a modal window and registers the point-of-sale windows, commands
 * and reports with the application. The first show queues Avvia, which splits the text of Label2
 * and starts the process; the process's finished signal leads to Terminato, which enables the
 * closing button. A program that cannot be started ends the window with mrAbort. RegisterPosForms
 * fills the application's hooks and its command registry with functions that create these windows
 * on demand.
 */
#include "pos/Programmi.h"

#include "pos/FScontrino.h"
#include "pos/Scontrini.h"

#include "app/ApertureArticolo.h"
#include "app/Commands.h"
#include "platform/ui/Guarded.h"
#include "pos/Battenti.h"
#include "pos/ChiusuraG.h"
#include "pos/Impostazioni.h"
#include "pos/RepEtichette.h"
#include "pos/RepVendite.h"
#include "pos/RepVenduto.h"
#include "pos/Ricezione.h"
#include "pos/Trasmetti.h"

#include "app/ProcedureEsterne.h"
#include "platform/db/Error.h"
#include "platform/io/Comando.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "platform/ui/ModalResult.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace pos {

TFProgrammi::TFProgrammi(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Procedure esterne"));
    auto *layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Programma in esecuzione:"), this);
    Label2 = new QLabel(this);
    Label2->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Label3 = new QLabel(this);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addWidget(Label3);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    Button1 = new QPushButton(QStringLiteral("&Chiudi"), this);
    Button1->setEnabled(false);
    pulsanti->addWidget(Button1);
    layout->addLayout(pulsanti);
    connect(Button1, &QPushButton::clicked, this, [this] { done(ui::mrOk); });
    m_processo = new QProcess(this);
    connect(m_processo, &QProcess::finished, this, [this](int codice, QProcess::ExitStatus stato) {
        // A crash carries no meaningful exit code, so it becomes -1 and Terminato prints
        // "Elaborazione terminata con codice -1."
        m_codice = stato == QProcess::NormalExit ? codice : -1;
        Terminato();
    });
    resize(420, 140);
}

TFProgrammi::~TFProgrammi()
{
    // A program still running when the window goes is left to finish on its own.
    if (m_processo->state() != QProcess::NotRunning) {
        // The window's slot touches labels that are about to be destroyed, so the signal is cut
        // before anything else.
        m_processo->disconnect(this);
        // As a child the process would be deleted with the window, and QProcess kills a running
        // program in its destructor. Without a parent it lives on, and the connection below frees
        // it when the program ends.
        m_processo->setParent(nullptr);
        connect(m_processo, &QProcess::finished, m_processo, &QObject::deleteLater);
    }
}

void TFProgrammi::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_avviato) return;
    // Set before the call is queued, so hiding and showing the window again does not start the
    // program twice.
    m_avviato = true;
    // Started once the window is up, so that the user sees what runs.
    QMetaObject::invokeMethod(this, &TFProgrammi::Avvia, Qt::QueuedConnection);
}

// An unreadable line, an empty one and a failed start each show a message and close with mrAbort.
// After a successful start the method returns at once, and the end of the program arrives through
// the finished signal.
void TFProgrammi::Avvia()
{
    const QString errore =
        QStringLiteral("Impossibile avviare il programma \"%1\"").arg(Label2->text().trimmed());
    io::RigaComando comando;
    try {
        // Split as the Windows shell splits the line it was written for; a program on C: goes
        // through the drive map.
        comando = io::LeggiRigaComando(Label2->text());
    } catch (const db::Error &e) {
        ui::MessageDlg(errore + QStringLiteral(": ") + e.Message(), ui::DialogType::Error, ui::mbOk);
        done(ui::mrAbort);
        return;
    }
    if (comando.programma.isEmpty()) {
        ui::MessageDlg(errore + QStringLiteral(": nessun programma indicato."), ui::DialogType::Error,
                       ui::mbOk);
        done(ui::mrAbort);
        return;
    }
    Label3->setText(QStringLiteral("Attendere......"));
    m_processo->setProgram(comando.programma);
    m_processo->setArguments(comando.argomenti);
    m_processo->start();
    // A program that fails to start does not emit finished, so without this check Button1 would
    // stay disabled and the window would wait for nothing.
    if (!m_processo->waitForStarted()) {
        ui::MessageDlg(errore + QStringLiteral(": ") + m_processo->errorString(), ui::DialogType::Error,
                       ui::mbOk);
        done(ui::mrAbort);
    }
}

void TFProgrammi::Terminato()
{
    Label3->setText(m_codice == 0 ? QStringLiteral("Elaborazione terminata.")
                                  : QStringLiteral("Elaborazione terminata con codice %1.").arg(m_codice));
    Button1->setEnabled(true);
    Button1->setFocus();
}

// Escape and the title bar's close button both arrive here. Button1 goes through done() instead,
// which needs no check because Terminato enables it after the program has ended.
void TFProgrammi::reject()
{
    // The window waits for the program: it cannot be closed while it runs.
    if (m_processo->state() != QProcess::NotRunning) return;
    QDialog::reject();
}

void RegisterPosForms()
{
    RegistraScontrini();
    RegisterLabelReports();
    RegisterSalesReports();
    RegisterVendutoReports();
    RegisterChiusuraForms();
    RegistraRichiamoScontrino();
    app::ProcedureEsterne::Esegui = [](QWidget *owner, const QString &caption, const QString &programma) {
        TFProgrammi form(owner);
        form.setWindowTitle(caption);
        form.Label2->setText(programma);
        // False means that the program did not start. One that ran and returned an error code
        // still gives true.
        return ui::ShowModal(&form) != ui::mrAbort;
    };

    app::FormCommand frontalini;
    frontalini.create = [](QWidget *owner) -> QWidget * { return new TFBattenti(owner); };
    app::CommandRegistry::Instance().Register(app::Command::FrontaliniEtichette, std::move(frontalini));
    // The promotion reminder: the articles of the promotions starting today.
    app::FormCommand promozione;
    promozione.create = [](QWidget *owner) -> QWidget * {
        auto *form = new TFBattenti(owner);
        form->RadioOfferta->setChecked(true);
        form->CheckInizio->setChecked(true);
        return form;
    };
    // The cast relies on create above returning a TFBattenti. The two choices are set at creation,
    // so they are in place when Button5Click runs.
    promozione.afterShow = [](QWidget &form) { static_cast<TFBattenti &>(form).Button5Click(); };
    app::CommandRegistry::Instance().Register(app::Command::EtichettePromozione, std::move(promozione));

    app::CommandRegistry::Instance().Register(app::Command::TrasmissioneVariazioni,
                                              app::Opens<TFTrasmetti>());
    app::CommandRegistry::Instance().Register(app::Command::VisualizzaRegistro, app::Opens<TFRManut>());
    app::CommandRegistry::Instance().Register(app::Command::Impostazioni, app::Opens<TFPeriferiche>());
    app::FormCommand ricezione;
    ricezione.run = [](QWidget *owner) { ui::Guarded([owner] { RicezioneDatiVendita(owner); }); };
    app::CommandRegistry::Instance().Register(app::Command::RicezioneDatiVendita, std::move(ricezione));

    app::ApertureArticolo::Etichette = [](QWidget *owner, const QList<app::Etichetta> &articoli) {
        auto *form = new TFBattenti(owner);
        ui::Guarded([&] {
            for (const app::Etichetta &articolo : articoli)
                form->Elabora(articolo.codArt, articolo.quantita, articolo.riferimento, articolo.prodotto);
        });
        form->show();
    };
}

} // namespace pos
