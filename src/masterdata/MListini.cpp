/*
 * Recalculates a sale price list from a cost or from another list, over articles picked
 * beforehand. On the first showing, Selezione is queued; it runs the selection form on Query1, and
 * ApriArticoli then opens that query and sizes the progress bar. The confirm button collects the
 * controls into a ParametriListino through Parametri, hands it with Query1 to CalcolaListino, and
 * shows the returned counts with Mostra. The arithmetic is done there; this form keeps the input
 * consistent and reports progress.
 */
#include "masterdata/MListini.h"

#include "app/Dati.h"
#include "app/NumeroListino.h"
#include "app/Settings.h"
#include "masterdata/SListini.h"
#include "platform/core/Mask.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "platform/ui/NumberFields.h"
#include "platform/ui/TabOrder.h"
#include "printing/LookupBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <functional>

// The form built last; the destructor clears it only if it still points at the form being
// destroyed.
TMListini *MListini = nullptr;

namespace {

// These two texts are compared as well as shown: BuildUi recognises the excluded pair by them, and
// Defaults selects the base by the first. Keep to the constants when changing the wording.
const QString kListinoVendita = QStringLiteral("Listino Vendita");
const QString kCessione = QStringLiteral("Cessione Ricarica");

// As the field reads it (NumberField refused anything else before the field was left).
double Percento(const QString &text)
{
    return ReadTypedNumber(text, NumberLimits::Decimal(), QString()).value;
}

// Two fixed decimals, the same shape as the starting values in Defaults.
QString Formatta(double value)
{
    return FormatFloat(QStringLiteral("###0.00"), value);
}

} // namespace

void TMListini::BuildUi()
{
    setWindowTitle(QStringLiteral("Manutenzione Listini Vendita"));
    setAttribute(Qt::WA_DeleteOnClose);
    PageControl1 = new QTabWidget(this);

    // Parametri casts the index of this box to BaseCalcolo, and that of ComboBox2 to Operazione,
    // so the items must stay in the order of the enumerators. An item inserted in the middle would
    // silently select another calculation.
    ComboBox1 = new QComboBox(this);
    ComboBox1->addItems({QStringLiteral("Costo Ultimo"), QStringLiteral("Costo Scorte"),
                         QStringLiteral("Costo Gruppo"), kListinoVendita});
    ComboBox2 = new QComboBox(this);
    ComboBox2->addItems({QStringLiteral("Aumenta"), QStringLiteral("Diminuisci"), kCessione});
    Edit1 = new QLineEdit(this);
    Edit2 = new QLineEdit(this);
    Edit3 = new QLineEdit(this);
    auto *generale = new QFormLayout;
    ui::AddLabelled(generale, QStringLiteral("Base calcolo"), ComboBox1);
    ui::AddLabelled(generale, QStringLiteral("Listino"), Edit1);
    ui::AddLabelled(generale, QStringLiteral("Tipo Operazione"), ComboBox2);
    ui::AddLabelled(generale, QStringLiteral("Val.%"), Edit2);
    ui::AddLabelled(generale, QStringLiteral("Scrivi su Listino"), Edit3);
    ui::AddPage(PageControl1, QStringLiteral("Generale"), generale);

    DBLookupComboBox1 = new printing::LookupBox(this);
    DBLookupComboBox1->SetList(Dati->Calendario, QStringLiteral("COD_PER"), QStringLiteral("PROMOZIONE"));
    // Delete takes the promotion off again by setting key 0, the value Defaults starts from and
    // the one Parametri then passes on as promozione.
    connect(DBLookupComboBox1, &printing::LookupBox::DeletePressed, this,
            [this] { DBLookupComboBox1->SetKeyValue(0); });
    Edit5 = new QLineEdit(this);
    Edit6 = new QLineEdit(this);
    auto *cessione = new QFormLayout;
    ui::AddLabelled(cessione, QStringLiteral("% Ricarica minima"), Edit5);
    ui::AddLabelled(cessione, QStringLiteral("% Ricarica massima"), Edit6);
    RadioButton1 = new QRadioButton(QStringLiteral("Nessuno"), this);
    RadioButton2 = new QRadioButton(QStringLiteral("Cifre Intere"), this);
    RadioButton3 = new QRadioButton(QStringLiteral("Cifre Decimali"), this);
    SpinEdit2 = new QSpinBox(this);
    // The whole-digit box has a fixed range, while that of SpinEdit1 depends on a setting and is
    // given in Defaults.
    SpinEdit2->setRange(1, 9);
    SpinEdit1 = new QSpinBox(this);
    CheckBox1 = new QCheckBox(QStringLiteral("Arrotonda sempre in eccesso"), this);
    auto *arrotonda = new QGridLayout;
    arrotonda->addWidget(RadioButton1, 0, 0);
    arrotonda->addWidget(RadioButton2, 1, 0);
    arrotonda->addWidget(SpinEdit2, 1, 1);
    arrotonda->addWidget(RadioButton3, 2, 0);
    arrotonda->addWidget(SpinEdit1, 2, 1);
    arrotonda->addWidget(CheckBox1, 3, 0, 1, 2);
    auto *avanzate = new QVBoxLayout;
    auto *promozione = new QFormLayout;
    ui::AddLabelled(promozione, QStringLiteral("Aggancia listino  alla promozione"), DBLookupComboBox1);
    avanzate->addLayout(promozione);
    avanzate->addWidget(ui::Group(QStringLiteral(" Opzioni cessione ricarica "), cessione, this));
    avanzate->addWidget(ui::Group(QStringLiteral(" Arrotondamenti "), arrotonda, this));
    ui::AddPage(PageControl1, QStringLiteral("Avanzate"), avanzate);

    auto *riepilogo = new QGridLayout;
    // Adds a caption and a value label starting at 0 to one row of the summary, and returns the
    // value label so that ApriArticoli or Mostra can write to it later.
    auto counter = [this, riepilogo](int row, const QString &caption) {
        auto *value = new QLabel(QStringLiteral("0"), this);
        riepilogo->addWidget(new QLabel(caption, this), row, 0);
        riepilogo->addWidget(value, row, 1);
        return value;
    };
    LabelSelezionati = counter(0, QStringLiteral("Articoli selezionati"));
    LabelEffettuate = counter(1, QStringLiteral("Variazioni effettuate"));
    LabelMinimo = counter(2, QStringLiteral("Correzioni al minimo"));
    LabelMassimo = counter(3, QStringLiteral("Correzioni al massimo"));
    LabelNulle = counter(4, QStringLiteral("Variazioni nulle"));
    Gauge1 = new QProgressBar(this);
    LabelStato = new QLabel(this);
    riepilogo->addWidget(Gauge1, 5, 0, 1, 2);
    riepilogo->addWidget(LabelStato, 6, 0, 1, 2);

    Button1 = new QPushButton(QStringLiteral("&Conferma"), this);
    Button2 = new QPushButton(QStringLiteral("&Esci"), this);
    Button1->setDefault(true);
    Button2->setAutoDefault(false);
    ui::SetCancelButton(this, Button2);
    connect(Button1, &QPushButton::clicked, this, &TMListini::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QWidget::close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addWidget(ui::Group(QStringLiteral(" Riepilogo "), riepilogo, this));
    layout->addLayout(ui::ButtonRow({Button1, Button2}));

    // The base "Listino Vendita" has no cost to give up a mark-up from.
    auto coerente = [this] {
        // Whichever box completes the excluded pair, the operation gives way and falls back to
        // Aumenta, while the base stays as chosen. setCurrentIndex sends no activated signal, so
        // this does not call itself.
        if (ComboBox1->currentText() == kListinoVendita && ComboBox2->currentText() == kCessione)
            ComboBox2->setCurrentIndex(0);
    };
    connect(ComboBox1, &QComboBox::activated, this, coerente);
    connect(ComboBox2, &QComboBox::activated, this, coerente);
    // Each digit box can be used only with its own rounding choice. A switch toggles two buttons,
    // and since both states are read each time, the last call leaves the boxes right.
    auto arrotondamenti = [this] {
        SpinEdit2->setEnabled(RadioButton2->isChecked());
        SpinEdit1->setEnabled(RadioButton3->isChecked());
    };
    for (QRadioButton *radio : {RadioButton1, RadioButton2, RadioButton3})
        connect(radio, &QRadioButton::toggled, this, arrotondamenti);
    for (QLineEdit *percento : {Edit2, Edit5, Edit6})
        ui::NumberField(percento, NumberLimits::Decimal());
    // 0 and nothing stand for list 1; the list written may be a new one.
    app::CampoListino(Edit1, app::kListinoOZero);
    app::CampoListino(Edit3, app::kListinoOZeroONuovo);
    // A value the field refused stays as typed, to be corrected.
    const auto mostra = [](QLineEdit *edit, const NumberLimits &limits,
                           const std::function<QString(double)> &testo) {
        // limits and testo are captured by copy because the references end with BuildUi, while the
        // connection lives as long as the field.
        connect(edit, &QLineEdit::editingFinished, edit, [edit, limits, testo] {
            const TypedNumber letto = ReadTypedNumber(edit->text(), limits, QString());
            if (!letto.Refused()) edit->setText(testo(letto.value));
        });
    };
    // The sign is dropped, since the operation gives the direction: -5 is shown as 5 with two
    // decimals. Parametri applies the same rule when it reads the field.
    mostra(Edit2, NumberLimits::Decimal(), [](double v) { return Formatta(std::abs(v)); });
    for (QLineEdit *bound : {Edit5, Edit6})
        mostra(bound, NumberLimits::Decimal(), [](double v) { return Formatta(v); });
    // Any whole number is shown as it will be read; the field's own rule refuses a list there is not.
    for (QLineEdit *list : {Edit1, Edit3})
        mostra(list, NumberLimits::SmallInt(), [](double v) { return QString::number(v == 0 ? 1 : int(v)); });
}

TMListini::TMListini(QWidget *owner) : QDialog(owner)
{
    // Query1 is only prepared here. Selezione hands it to the selection form, and ApriArticoli
    // opens it after that form has closed.
    Query1 = new db::Query(Dati->Database2, this);
    Query1->SetSQL(QStringList{QStringLiteral("select * "), QStringLiteral("from clienti"),
                               QStringLiteral("where cod_cli=0"), QStringLiteral("order by cod_cli")});
    // Opened before BuildUi, which binds the promotion box to it.
    TDati::OpenShared(Dati->Calendario);
    BuildUi();
    Defaults();
    MListini = this;
    // Tab goes through the fields as they stand, not in the order they were made.
    ui::TabAsLaidOut(this);
}

TMListini::~TMListini()
{
    if (MListini == this) MListini = nullptr;
}

void TMListini::Defaults()
{
    ComboBox1->setCurrentText(kListinoVendita);
    Edit1->setText(QStringLiteral("1"));
    ComboBox2->setCurrentIndex(0);
    Edit2->setText(QStringLiteral("0,00"));
    Edit3->setText(QStringLiteral("1"));
    DBLookupComboBox1->SetKeyValue(0);
    Edit5->setText(QStringLiteral("2,00"));
    Edit6->setText(QStringLiteral("15,00"));
    RadioButton1->setChecked(true);
    SpinEdit2->setValue(1);
    // The limit comes from the DECIMALI setting: 3 allows 0 to 3, and a negative value is raised
    // to 0 so that the range stays valid. The range is set before the value, which QSpinBox would
    // otherwise fit to the old one.
    SpinEdit1->setRange(0, std::max(0, app::SettingInteger(QStringLiteral("DECIMALI"))));
    SpinEdit1->setValue(0);
    SpinEdit2->setEnabled(false);
    SpinEdit1->setEnabled(false);
    PageControl1->setCurrentIndex(0);
    LabelStato->clear();
}

void TMListini::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown) return;
    m_shown = true;
    // Queued, so that this window finishes showing before the modal selection opens over it.
    // m_shown keeps a later showing from asking again.
    QMetaObject::invokeMethod(this, &TMListini::Selezione, Qt::QueuedConnection);
}

void TMListini::Selezione()
{
    // The first two pages are hidden, leaving the selection page in front. The object is still
    // needed after ShowModal returns, so it is deleted by hand. The result of ShowModal is not
    // looked at: the articles are opened however the selection was closed.
    auto *selezione = new TSListini(this, TSListini::Proprietario::MListini, Query1);
    selezione->PageControl1->setTabVisible(0, false);
    selezione->PageControl1->setTabVisible(1, false);
    selezione->PageControl1->setCurrentWidget(selezione->TabSelezione);
    selezione->CheckBox1->setChecked(false);
    ui::ShowModal(selezione);
    delete selezione;
    ApriArticoli();
}

void TMListini::ApriArticoli()
{
    try {
        Query1->Open();
        const int count = Query1->RecordCount();
        // A QProgressBar with the range 0 to 0 shows a busy animation, so with no articles the
        // range becomes 0 to 1.
        Gauge1->setRange(0, std::max(1, count));
        Gauge1->setValue(0);
        LabelSelezionati->setText(QString::number(count));
    } catch (const std::exception &error) {
        ui::ShowError(error);
    }
}

// Takes a snapshot of the controls for one run, so CalcolaListino does not depend on the widgets.
// Both digit counts are passed whatever the rounding choice; arrotondamento tells which one
// applies.
masterdata::ParametriListino TMListini::Parametri() const
{
    using namespace masterdata;
    ParametriListino p;
    p.base = static_cast<BaseCalcolo>(ComboBox1->currentIndex());
    p.listinoBase = NumeroListino(Edit1->text());
    p.operazione = static_cast<Operazione>(ComboBox2->currentIndex());
    p.valore = std::abs(Percento(Edit2->text()));
    p.scriviSu = NumeroListino(Edit3->text());
    p.promozione = DBLookupComboBox1->KeyValue().toInt();
    p.ricaricaMinima = Percento(Edit5->text());
    p.ricaricaMassima = Percento(Edit6->text());
    p.arrotondamento = RadioButton2->isChecked()   ? Arrotondamento::CifreIntere
                       : RadioButton3->isChecked() ? Arrotondamento::CifreDecimali
                                                   : Arrotondamento::Nessuno;
    p.cifreIntere = SpinEdit2->value();
    p.cifreDecimali = SpinEdit1->value();
    p.eccesso = CheckBox1->isChecked();
    // Read anew for each run, so VendConIva is the preference at the moment of confirming and not
    // at the opening of the form.
    TDati::OpenShared(Dati->Preferiti);
    p.vendConIva = Dati->Preferiti->FieldByName(QStringLiteral("VendConIva")).AsBoolean();
    return p;
}

void TMListini::Mostra(const masterdata::RiepilogoListino &r)
{
    LabelEffettuate->setText(QString::number(r.Effettuate()));
    LabelMinimo->setText(QString::number(r.correzioniMinimo));
    LabelMassimo->setText(QString::number(r.correzioniMassimo));
    LabelNulle->setText(QString::number(r.nulle));
}

void TMListini::Button1Click()
{
    // Brings the page with both list numbers to the front, so that a refused one can be seen and
    // corrected. An empty field skips the check, since it stands for list 1.
    PageControl1->setCurrentIndex(0);
    // A list number refused is named and stops the run before anything is written.
    for (QLineEdit *listino : {Edit1, Edit3})
        if (!listino->text().trimmed().isEmpty() && !ui::NumberOf(listino)) return;
    // Prevents a second run from starting while the progress callback processes events. Nothing in
    // this form enables the button again, after success or failure, so another run needs the form
    // to be opened anew.
    Button1->setEnabled(false);
    try {
        // Covers the case where ApriArticoli could not open the query; a new failure ends in the
        // warning below.
        if (!Query1->Active()) Query1->Open();
        masterdata::RiepilogoListino parziale;
        const masterdata::RiepilogoListino riepilogo = masterdata::CalcolaListino(
            *Query1, Parametri(), [this](const QString &descrizione, int posizione) {
                // Called by CalcolaListino as it works. Processing events lets the label and the
                // bar repaint during the run; clicks and keys are held back, not lost, and arrive
                // once the normal event loop resumes.
                LabelStato->setText(descrizione);
                Gauge1->setValue(posizione);
                QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            });
        // Fills the bar whatever the last reported position was; with no articles the maximum is
        // 1, which the callback may not have reached.
        Gauge1->setValue(Gauge1->maximum());
        Mostra(riepilogo);
        LabelStato->setText(QStringLiteral("Operazione completata correttamente."));
    } catch (const std::exception &) {
        // When an exception ends the run, Mostra has been skipped, so the counters keep their
        // earlier figures and do not tell how far the run got.
        ui::MessageDlg(QStringLiteral("Errore durante il calcolo del listino vendita."),
                       ui::DialogType::Warning, ui::Button::Ok);
    }
}
