/*
 * Supplies two statistics commands and the reports they print. Each command shows the settings
 * dialog, stops if it gets none back, and then works behind a progress window or goes straight to
 * printing; standard exceptions end in an error box here. The price variation command fills
 * Carrello before it starts its report. The two Register functions tie the jobs to report numbers
 * 106 and 130 and to the command registry.
 */
#include "app/Commands.h"
#include "app/Dati.h"
#include "app/ReportRegistry.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "printing/Imposta.h"
#include "printing/Stampa.h"
#include "warehouse/RepStatistiche.h"
#include "warehouse/StatistichePeriodo.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QProgressDialog>
#include <QRadioButton>

namespace {

// The progress of a job: "Attendere..." and the rows done.
class Attesa {
public:
    // The job offers no way to cancel, so the button is removed; a zero minimum duration shows the
    // window without the usual delay.
    explicit Attesa(QWidget *owner) : m_dialogo(owner)
    {
        m_dialogo.setWindowTitle(ui::ApplicationCaption());
        m_dialogo.setLabelText(QStringLiteral("Attendere..."));
        m_dialogo.setCancelButton(nullptr);
        m_dialogo.setMinimumDuration(0);
    }
    void Avanza(int fatti, int totale, const QString &testo = {})
    {
        m_dialogo.setMaximum(totale);
        m_dialogo.setValue(fatti);
        if (!testo.isEmpty()) m_dialogo.setLabelText(testo);
        // Lets the window repaint during the job while clicks and keys wait, so a command cannot
        // be started again halfway.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

private:
    QProgressDialog m_dialogo;
};

// Capital MM is the month; in Qt formats mm means minutes.
QString Data(const QDate &data)
{
    return data.toString(QStringLiteral("dd/MM/yyyy"));
}

// "Movimenti Periodo": report 106, or the period movements file with STATMOV.dbf.
void MovimentiPeriodo(QWidget *owner)
{
    try {
        const std::unique_ptr<TFImposta> imposta =
            printing::MostraImpostazioni(owner, [](TFImposta &dialogo) { dialogo.CheckBox3->show(); });
        if (!imposta) return;
        // Unchecked prints report 106 and ends; checked writes the file and prints nothing.
        if (!imposta->CheckBox3->isChecked()) {
            printing::StampaReport(owner, 106);
            return;
        }
        const warehouse::PeriodoStatistica periodo = warehouse::PeriodoScelto(
            imposta->RadioButton1->isChecked(), imposta->DataInizio.date(), imposta->DataFine.date());
        // Cursor and progress window are destroyed as the try block is left, so an error box from
        // the catch appears after they are gone.
        ui::BusyCursor attesa;
        Attesa avanzamento(owner);
        warehouse::ScriviStatisticaPeriodo(*Dati, periodo, imposta->Edit1->text(),
                                           warehouse::PercorsoStatMov(*Dati),
                                           [&](int fatti, int totale) { avanzamento.Avanza(fatti, totale); });
    } catch (const std::exception &errore) {
        ui::ShowError(errore);
    }
}

// "Variazioni Prezzi Acquisto": the listed purchase prices into Carrello, then report 130.
void VariazioniPrezziAcquisto(QWidget *owner)
{
    try {
        const std::unique_ptr<TFImposta> imposta =
            printing::MostraImpostazioni(owner, [](TFImposta &dialogo) {
                const QString oggi = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
                dialogo.MaskEdit1->setText(oggi);
                dialogo.MaskEdit2->setText(oggi);
            });
        if (!imposta) return;
        const QDate inizio = imposta->DataInizio.date(), fine = imposta->DataFine.date();
        // Declared outside the inner block so that the result outlives the cursor and the progress
        // window, which end before the messages and the report.
        warehouse::Variazioni variazioni;
        {
            ui::BusyCursor attesa;
            Attesa avanzamento(owner);
            variazioni = warehouse::CercaVariazioni(
                *Dati->Database2, inizio, fine, [&](int fatti, int totale, const QString &codice) {
                    // An empty codice gives an empty text, and Avanza then leaves the label as it
                    // was.
                    avanzamento.Avanza(fatti, totale,
                                       codice.isEmpty() ? QString() : QStringLiteral("Codice ") + codice);
                });
            warehouse::ScriviCarrelloVariazioni(*Dati->Database3, variazioni.righe);
        }
        // An error text does not stop the command: the report still prints unless variati is 0.
        if (!variazioni.errore.isEmpty())
            ui::MessageDlg(variazioni.errore, ui::DialogType::Warning, ui::Button::Ok);
        if (variazioni.variati == 0) {
            ui::MessageDlg(QStringLiteral("Non sono state rilevate variazioni di prezzo di acquisto dal ") +
                               Data(inizio) + QStringLiteral(" al ") + Data(fine),
                           ui::DialogType::Information, ui::Button::Ok);
            return;
        }
        printing::StampaReport(owner, 130);
    } catch (const std::exception &errore) {
        ui::ShowError(errore);
    }
}

} // namespace

namespace warehouse {

void RegisterStatisticheReports()
{
    // Both reports are registered together, so finding 106 is enough to make a repeated call do
    // nothing.
    if (app::IsRegistered(106)) return;
    app::RegisterReport(106, [](const app::ReportContext &context) {
        auto *form = new TRepMov(context.owner);
        form->CopiaTesti(context.headerText, context.footerText);
        return form->Job();
    });
    app::RegisterReport(130, [](const app::ReportContext &context) {
        auto *form = new TRepVPre(context.owner);
        form->CopiaTesti(context.headerText, context.footerText);
        return form->Job();
    });
}

void RegisterStatisticheCommands()
{
    app::FormCommand movimenti;
    movimenti.run = MovimentiPeriodo;
    // Evaluated when asked, not now, so the commands may be registered before the reports.
    movimenti.available = [] { return app::IsRegistered(106); };
    app::CommandRegistry::Instance().Register(app::Command::MovimentiPeriodo, std::move(movimenti));
    app::FormCommand variazioni;
    variazioni.run = VariazioniPrezziAcquisto;
    variazioni.available = [] { return app::IsRegistered(130); };
    app::CommandRegistry::Instance().Register(app::Command::VariazioniPrezziAcquisto, std::move(variazioni));
}

} // namespace warehouse
