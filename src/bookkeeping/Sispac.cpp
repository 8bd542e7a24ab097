/*
 * Runs the export of the registered documents of a period to a file in the format named by a
 * setting. The constructor takes the period from the print-settings form, opens Query1 on the
 * documents and prepares Query2 for their VAT rows. Button1Click then walks Query1, completes each
 * document with its rows and passes it to one EsportaRegistro, which writes after the last
 * document. The form behind FImposta must therefore exist before this dialog is built.
 */
#include "bookkeeping/Sispac.h"

#include "app/Dati.h"
#include "app/Settings.h"
#include "bookkeeping/EsportaRegistro.h"
#include "bookkeeping/RegistriIva.h"
#include "platform/core/Italian.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "printing/Imposta.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TFSispac::TFSispac(QWidget *owner) : QDialog(owner)
{
    // The period is read straight from the form's controls below, so a null FImposta has to stop
    // construction here.
    if (FImposta == nullptr) throw db::Error(QStringLiteral("Impostazioni di stampa non disponibili."));
    const auto [inizio, fine] = bookkeeping::PeriodoRegistro(
        FImposta->RadioButton1->isChecked(), FImposta->MaskEdit1->text(), FImposta->MaskEdit2->text());
    m_tipo = app::Setting(QStringLiteral("ESPORTATIPO"));
    Query1 = new db::Query(Dati->Database2, this);
    Query1->SetSQL(bookkeeping::SqlDocumentiEsportati());
    // Both bounds carry midnight: a period ending 31 March passes 31 March 00:00.
    Query1->ParamByName(QStringLiteral("Inizio")).SetAsDateTime(QDateTime(inizio, QTime(0, 0)));
    Query1->ParamByName(QStringLiteral("fine")).SetAsDateTime(QDateTime(fine, QTime(0, 0)));
    Query1->Open();
    Query2 = new db::Query(Dati->Database2, this);
    // Only the SQL is set here, once; RigheIva reuses the query for each document's serieprima.
    Query2->SetSQL(bookkeeping::SqlRigheIva());
    BuildUi();
    setWindowTitle(QStringLiteral("Creazione File ") + m_tipo);
}

TFSispac::~TFSispac() = default;

void TFSispac::BuildUi()
{
    Gauge1 = new QProgressBar(this);
    Gauge1->setValue(0);
    Label1 = new QLabel(QStringLiteral("Data Contabile del "), this);
    Label1->hide();
    Button1 = new QPushButton(QStringLiteral("&Avvia"), this);
    Button2 = new QPushButton(QStringLiteral("&Esci"), this);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Gauge1);
    layout->addLayout(ui::ButtonRow({Button1, Button2}));
    resize(380, 130);
}

void TFSispac::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // At least 1, because a QProgressBar with minimum and maximum both 0 turns into a busy
    // indicator.
    Gauge1->setMaximum(qMax(1, Query1->RecordCount()));
}

void TFSispac::Button1Click()
{
    // An unknown type returns before the button or label changes.
    const std::optional<bookkeeping::FormatoEsportazione> formato = bookkeeping::FormatoDaTipo(m_tipo);
    if (!formato) return;
    Label1->show();
    Button1->setEnabled(false);
    Gauge1->setMaximum(qMax(1, Query1->RecordCount()));
    bookkeeping::EsportaRegistro esporta(*formato, app::Setting(QStringLiteral("ESPORTAPATH")));
    try {
        ui::BusyCursor busy;
        for (Query1->First(); !Query1->Eof(); Query1->Next()) {
            bookkeeping::DocumentoEsportato documento = bookkeeping::DocumentoCorrente(*Query1);
            QString testo = QStringLiteral("Data contabile del ") + FormatDate(documento.dataDoc);
            if (*formato == bookkeeping::FormatoEsportazione::TeamSystem)
                testo += QStringLiteral(" - Num. ") + QString::number(documento.numDoc);
            Label1->setText(testo);
            documento.righe = bookkeeping::RigheIva(*Query2, documento.serieprima);
            // Only the Global format needs this extra lookup per document.
            if (*formato == bookkeeping::FormatoEsportazione::Global)
                documento.conScadenze = bookkeeping::ConScadenze(*Dati->Database2, documento.serieprima);
            esporta.Aggiungi(documento);
            Gauge1->setValue(esporta.Documenti());
            // Repaints the label and bar while holding back clicks and keys, so Button2 cannot
            // close the dialog during the loop.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        // Reached only when no document threw.
        esporta.Scrivi();
    } catch (const bookkeeping::EsportazioneRifiutata &refused) {
        ui::MessageDlg(refused.Message(), ui::DialogType::Error, ui::mbOk);
        return;
    } catch (const io::WriteError &failed) {
        ui::MessageDlg(failed.Message(), ui::DialogType::Error, ui::mbOk);
        return;
    } catch (const std::exception &error) {
        ui::ShowError(error);
        return;
    }
    Label1->setText(QStringLiteral("Completo"));
}
