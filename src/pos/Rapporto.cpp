/*
 * Shows the posting of a sales file from the tills or the scales and keeps its running figures on
 * screen. The first show runs Apri, which empties the summary tables, reads the settings and sizes
 * the progress bar; "&Continua" then runs Leggi, which hands those settings to PostaVendite. Its
 * callback updates the current article, the gauge and the monitor as lines are read. Printing is
 * enabled once the posting has ended, and report 90 finds the window through RapportoAperto, so
 * the form has to exist while it prints.
 */
#include "pos/Rapporto.h"

#include "app/Dati.h"
#include "app/Session.h"
#include "platform/core/Mask.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Modal.h"
#include "pos/Periferiche.h"
#include "printing/Stampa.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace pos {

namespace {

// A QPointer clears itself when the form is destroyed, so RapportoAperto gives nullptr afterwards
// without the destructor resetting it.
QPointer<TFRapporto> g_aperto;

// Uses the session's display format and falls back to two decimals when none is set, since an
// empty mask would leave the amounts without a fixed form.
QString Importo(const Money &valore)
{
    QString formato = app::CurrentSession().formats.display;
    if (formato.isEmpty()) formato = QStringLiteral("###,###,##0.00");
    return FormatFloat(formato, valore.ToDouble());
}

QString Percentuale(double valore)
{
    return FormatFloat(QStringLiteral("##0.00"), valore);
}

} // namespace

TFRapporto::TFRapporto(QWidget *owner, Periferica tipo) : QDialog(owner), m_tipo(tipo)
{
    setObjectName(QStringLiteral("FRapporto"));
    setWindowTitle(QStringLiteral("Rapporto del Venduto "));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto *layout = new QVBoxLayout(this);

    auto *dati = new QGroupBox(QStringLiteral(" Dati Chiusura "), this);
    auto *datiLayout = new QVBoxLayout(dati);
    LabelFile = new QLabel(dati);
    LabelChiusura = new QLabel(dati);
    Gauge1 = new QProgressBar(dati);
    Gauge1->setValue(0);
    datiLayout->addWidget(LabelFile);
    datiLayout->addWidget(LabelChiusura);
    datiLayout->addWidget(Gauge1);
    layout->addWidget(dati);

    GroupCorrente = new QGroupBox(QStringLiteral(" Referenza Corrente "), this);
    auto *corrente = new QFormLayout(GroupCorrente);
    LabelCodice = new QLabel(GroupCorrente);
    LabelDescrizione = new QLabel(GroupCorrente);
    LabelQuantita = new QLabel(GroupCorrente);
    LabelImporto = new QLabel(GroupCorrente);
    corrente->addRow(QStringLiteral("Codice"), LabelCodice);
    corrente->addRow(QStringLiteral("Descrizione"), LabelDescrizione);
    corrente->addRow(QStringLiteral("Quantità"), LabelQuantita);
    corrente->addRow(QStringLiteral("Importo"), LabelImporto);
    GroupCorrente->setVisible(false);
    layout->addWidget(GroupCorrente);

    auto *monitor = new QGroupBox(QStringLiteral(" Monitor Chiusura "), this);
    auto *figure = new QFormLayout(monitor);
    // Adds a captioned, right-aligned row and returns its value label. The order of the calls
    // below is the order on screen, which differs from the order FigureMonitor gives to the
    // report.
    const auto figura = [&](const char *testo) {
        auto *label = new QLabel(monitor);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        figure->addRow(QString::fromUtf8(testo), label);
        return label;
    };
    ReferenzeLette = figura("Referenze lette");
    ReferenzeNonTrovate = figura("Referenze non trovate");
    ImportoVenduto = figura("Importo venduto");
    VendutoReparto = figura("Venduto a reparto");
    OffertaValore = figura("% Articoli in offerta (valore)");
    OffertaReferenze = figura("% Articoli in offerta (referenze)");
    ImponibileArticoli = figura("Imponibile articoli");
    TotaleRicavi = figura("Totale ricavi");
    Ricarica = figura("% Ricarica");
    AliquotaMedia = figura("% Aliquota Media");
    layout->addWidget(monitor);

    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    Button3 = new QPushButton(QStringLiteral("&Continua"), this);
    Button1 = new QPushButton(QStringLiteral("&Stampa"), this);
    Button2 = new QPushButton(QStringLiteral("&Esci"), this);
    Button3->setDefault(true);
    Button1->setEnabled(false);
    pulsanti->addWidget(Button3);
    pulsanti->addWidget(Button1);
    pulsanti->addWidget(Button2);
    layout->addLayout(pulsanti);
    connect(Button3, &QPushButton::clicked, this, &TFRapporto::Button3Click);
    connect(Button1, &QPushButton::clicked, this, [this] { ui::Guarded([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // Fills the labels from a fresh monitor, so that FigureMonitor has texts to return even before
    // a posting.
    MostraMonitor(m_monitor);
    resize(520, 560);
    // The form built last is the one that RapportoAperto returns.
    g_aperto = this;
}

TFRapporto::~TFRapporto() = default;

void TFRapporto::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_aperto) return;
    // A later show must not run Apri again, because it would delete the summaries that a posting
    // has just written.
    m_aperto = true;
    ui::Guarded([this] { Apri(); });
}

void TFRapporto::Apri()
{
    // The summaries of an earlier run go before anything is read, so that a failed opening
    // does not print them as today's.
    {
        // Both deletions are committed together and on their own, so a later error in this method
        // does not bring the old rows back.
        db::Transaction svuota(*Dati->Database3);
        Dati->Database3->ExecSQL(QStringLiteral("DELETE FROM cassa"));
        Dati->Database3->ExecSQL(QStringLiteral("DELETE FROM plu"));
        svuota.Commit();
    }
    m_impostazioni = LeggiImpostazioniVendite(*Dati, m_tipo);
    LabelFile->setText(QStringLiteral("File ricevuto ") + m_impostazioni.file);
    DataVenduto = DataVendite(m_impostazioni.file);
    LabelChiusura->setText(TestoChiusura());
    try {
        // Just the number of lines is used here. The floor of 1 matters for an empty file, because
        // a QProgressBar with both limits at 0 shows a busy animation instead of a position. If
        // the file cannot be read, the bar keeps its default maximum of 100.
        Gauge1->setMaximum(qMax(1, int(LeggiFileVendite(m_impostazioni.file).size())));
    } catch (const db::Error &errore) {
        ui::MessageDlg(errore.Message(), ui::DialogType::Warning, ui::mbOk);
    }
}

QString TFRapporto::TestoChiusura() const
{
    return QStringLiteral("Chiusura ") + TipoPeriferica() + QStringLiteral(" del ") +
           DataVenduto.toString(QStringLiteral("dd/MM/yyyy"));
}

// The configured name is trimmed because the lookup compares it exactly. A name outside the tables
// gives nullptr and counts as a model that posts nothing. Whatever is not Casse is treated as a
// scale.
bool TFRapporto::ModelloPosta() const
{
    if (m_tipo == Periferica::Casse) {
        const ModelloCassa *m =
            TrovaCassa(Dati->Preferiti->FieldByName(QStringLiteral("ModelloCassa")).AsString().trimmed());
        return m && m->postaVendite;
    }
    const ModelloBilancia *m =
        TrovaBilancia(Dati->Preferiti->FieldByName(QStringLiteral("ModelloBilancia")).AsString().trimmed());
    return m && m->postaVendite;
}

void TFRapporto::Button3Click()
{
    // Other models ("Bizerba", the receipt-only tills) leave no file to post.
    if (!ModelloPosta()) return;
    Leggi();
}

void TFRapporto::Leggi()
{
    // Not enabled again afterwards, even when the posting fails, so the button starts at most one
    // posting per window.
    Button3->setEnabled(false);
    GroupCorrente->setVisible(true);
    ui::BusyCursor attesa;
    EsitoVendite esito;
    // Tells a finished posting from a failed one, in which esito is still empty. Copying it then
    // would replace the figures that the callback has gathered in m_monitor with zeros.
    bool fatto = false;
    try {
        esito = PostaVendite(*Dati, m_impostazioni,
                             [this](int letti, const MonitorChiusura &m, const Corrente &c) {
                                 LabelCodice->setText(c.codice);
                                 LabelDescrizione->setText(c.descrizione);
                                 LabelQuantita->setText(FormatFloat(QString(), c.quantita));
                                 LabelImporto->setText(Importo(Money::FromDouble(c.importo)));
                                 Gauge1->setValue(letti);
                                 // Kept at each call, so after an error Monitor() still gives the
                                 // figures reached so far.
                                 m_monitor = m;
                                 MostraMonitor(m);
                                 // Painted now and then, without letting other events in while
                                 // the posting runs.
                                 if (letti % 100 == 0) repaint();
                             });
        fatto = true;
    } catch (const db::Error &errore) {
        // The busy cursor is put back before the message, which would otherwise wait for the
        // user's answer under it.
        attesa.Restore();
        ui::MessageDlg(errore.Message(), ui::DialogType::Warning, ui::mbOk);
    } catch (const std::exception &errore) {
        attesa.Restore();
        ui::ShowError(errore);
    }
    if (fatto) {
        // The final figures replace the last ones the callback passed.
        m_monitor = esito.monitor;
        MostraMonitor(m_monitor);
        if (!esito.avvisoArchivio.isEmpty()) {
            attesa.Restore();
            ui::MessageDlg(esito.avvisoArchivio, ui::DialogType::Warning, ui::mbOk);
        }
    }
    GroupCorrente->setVisible(false);
    // Reached after a failure too; the figures printed are then those on screen when the posting
    // stopped.
    Button1->setEnabled(true);
}

void TFRapporto::MostraMonitor(const MonitorChiusura &m)
{
    ReferenzeLette->setText(QString::number(m.lette));
    ReferenzeNonTrovate->setText(QString::number(m.nonTrovate));
    ImportoVenduto->setText(Importo(m.importo));
    VendutoReparto->setText(Importo(m.reparto));
    OffertaValore->setText(Percentuale(m.OffertaValore()));
    OffertaReferenze->setText(Percentuale(m.OffertaReferenze()));
    ImponibileArticoli->setText(Importo(m.imponibile));
    TotaleRicavi->setText(Importo(m.TotaleRicavi()));
    Ricarica->setText(Percentuale(m.Ricarica()));
    AliquotaMedia->setText(Percentuale(m.AliquotaMedia()));
}

// Takes the texts back from the labels, so the report prints the figures with the same format and
// rounding as the window. The position in the list is what identifies a figure: 0 is the amount
// sold, 4 the articles read and 9 the average rate. Adding a figure in the middle would shift
// those after it.
QStringList TFRapporto::FigureMonitor() const
{
    return {ImportoVenduto->text(), ImponibileArticoli->text(), VendutoReparto->text(),
            TotaleRicavi->text(),   ReferenzeLette->text(),     ReferenzeNonTrovate->text(),
            OffertaValore->text(),  OffertaReferenze->text(),   Ricarica->text(),
            AliquotaMedia->text()};
}

void TFRapporto::Button1Click()
{
    printing::StampaReport(this, 90);
}

void MostraRapporto(QWidget *owner, Periferica tipo)
{
    // The form lives on the stack and is gone when the modal loop returns, so report 90 has to be
    // printed from inside the window.
    TFRapporto form(owner, tipo);
    ui::ShowModal(&form);
}

TFRapporto *RapportoAperto()
{
    return g_aperto.data();
}

} // namespace pos
