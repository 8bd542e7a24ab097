/*
 * Compares the stock of a chosen set of articles at two dates, from choosing the articles to
 * printing the result. The constructor prepares the query and the fields; the first showing queues
 * Prepara, where the user narrows Query1 and the outcome is copied into m_articoli. Button1Click
 * then packs the fields into a ParametriControllo, hands it with that list to
 * warehouse::ControllaGiacenze and, once the job has finished, opens report 109. The global
 * CGiacenze points at the window built last, until that window is destroyed.
 */
#include "warehouse/VGiacenze.h"

#include "app/Dati.h"
#include "platform/core/Italian.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "printing/LookupBox.h"
#include "printing/Periodo.h"
#include "printing/Stampa.h"
#include "warehouse/LavoriForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TCGiacenze *CGiacenze = nullptr;

namespace {

QString Posizione(int n, qsizetype di)
{
    return QString::number(n) + QLatin1Char('/') + QString::number(di);
}

// Turns an unreadable date into a db::Error. Button1Click reads both dates before it calls
// ControllaGiacenze, so a bad one ends the job before it starts.
QDate Data(const QLineEdit *edit)
{
    const QDate data = ParseDate(edit->text());
    if (!data.isValid()) throw db::Error(QStringLiteral("'%1' non è una data valida").arg(edit->text()));
    return data;
}

} // namespace

TCGiacenze::TCGiacenze(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("CGiacenze"));
    setWindowTitle(QStringLiteral("Controllo Giacenze Articoli"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    Query1 = new db::Query(Dati->Database2, this);
    Query1->SetSQL(QStringList{QStringLiteral("select a.cod_art"), QStringLiteral("from articoli a"),
                               QStringLiteral("where cod_art>0"), QStringLiteral("order by cod_art")});
    MaskEdit1 = new QLineEdit(this);
    MaskEdit2 = new QLineEdit(this);
    for (QLineEdit *e : {MaskEdit1, MaskEdit2}) {
        e->setInputMask(QStringLiteral("99/99/9999;_"));
        e->setText(FormatDate(QDate::currentDate()));
    }
    printing::ControllaOrdineInUscita(MaskEdit1, MaskEdit2);
    DBLookupComboBox1 = new printing::LookupBox(this);
    DBLookupComboBox1->SetList(Dati->Depositi, QStringLiteral("NUM_MAG"), QStringLiteral("MAGAZZINO"));
    // The deposits are refreshed before key 0 is set, so that the key is applied to the current
    // list.
    ui::Guarded([] { TDati::RefreshQuery(Dati->Depositi); });
    DBLookupComboBox1->SetKeyValue(0);
    CheckBox1 = new QCheckBox(
        QStringLiteral("Visualizza solamente gli articoli con differenze tra le due date"), this);
    CheckBox1->setChecked(true);
    Label1 = new QLabel(QStringLiteral("Articoli selezionati"), this);
    Label2 = new QLabel(this);
    Label3 = new QLabel(QStringLiteral("0"), this);
    ProgressBar1 = new QProgressBar(this);
    Button1 = new QPushButton(QStringLiteral("&Continua"), this);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("&Esci"), this);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    auto *campi = new QGridLayout;
    ui::AddLabelled(campi, 0, 0, QStringLiteral("Prima data"), MaskEdit1);
    ui::AddLabelled(campi, 1, 0, QStringLiteral("Seconda data"), MaskEdit2);
    ui::AddLabelled(campi, 2, 0, QStringLiteral("Magazzino"), DBLookupComboBox1);
    campi->addWidget(Label1, 3, 0);
    campi->addWidget(Label2, 3, 1);
    campi->addWidget(new QLabel(QStringLiteral("Differenze"), this), 4, 0);
    campi->addWidget(Label3, 4, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(campi);
    layout->addWidget(CheckBox1);
    layout->addWidget(ProgressBar1);
    layout->addLayout(ui::ButtonRow({Button1, Button2}));
    CGiacenze = this;
}

TCGiacenze::~TCGiacenze()
{
    // Clears the pointer only when it is this window's own: if B is built while A still exists,
    // CGiacenze points at B and the end of A must leave it alone.
    if (CGiacenze == this) CGiacenze = nullptr;
}

void TCGiacenze::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Qt sends a show event at each showing; without the flag a later one would open the selection
    // again and replace m_articoli.
    if (m_mostrata) return;
    m_mostrata = true;
    // The selection opens once the window stands laid out on the screen: the show event comes
    // before the window system shows it.
    QMetaObject::invokeMethod(this, &TCGiacenze::Prepara, Qt::QueuedConnection);
}

void TCGiacenze::Prepara()
{
    // A cancelled selection runs no job: 0 articles and "&Continua" off.
    const bool scelti = warehouse::SelezionaArticoli(this, Query1);
    // Has to come before the lines below, which take the bar's maximum and the count from
    // m_articoli.
    if (scelti) ui::Guarded([this] { m_articoli = warehouse::ArticoliControllo(*Query1); });
    Button1->setEnabled(scelti);
    ProgressBar1->setMaximum(int(m_articoli.size()));
    ProgressBar1->setValue(0);
    Label2->setText(QString::number(m_articoli.size()));
    printing::EntraInData(MaskEdit1);
}

void TCGiacenze::Button1Click()
{
    // The dates are checked here, not when a field is left: the user can go from one to the
    // other, or leave, with a date half typed.
    if (!Button1->isEnabled() || !printing::ControllaData(MaskEdit1) || !printing::ControllaData(MaskEdit2))
        return;
    // Goes off before the job and is not turned on again here, whether the job succeeds or fails:
    // that is what keeps it to one job per opening.
    Button1->setEnabled(false);
    Label1->setText(QStringLiteral("Articoli esaminati"));
    Label2->setText(Posizione(0, m_articoli.size()));
    const bool fatto = ui::Guarded([this] {
        ui::BusyCursor attesa;
        warehouse::ParametriControllo p;
        p.prima = Data(MaskEdit1);
        p.seconda = Data(MaskEdit2);
        p.deposito = DBLookupComboBox1->KeyValue().toInt();
        p.soloDifferenze = CheckBox1->isChecked();
        warehouse::ControllaGiacenze(*Dati, m_articoli, p, [this](int posizione, int differenze) {
            ProgressBar1->setValue(posizione);
            Label2->setText(Posizione(posizione, m_articoli.size()));
            Label3->setText(QString::number(differenze));
            // Lets the bar and labels repaint while the job occupies the event loop. User input is
            // left out so that clicks and keys cannot act on the window in mid-job.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    });
    // False means the job was cut short, and the report must not open on a partial result.
    if (!fatto) return;
    ui::Guarded([this] { printing::StampaReport(this, 109); });
}
