/*
 * Calculates the value of the stock for a selection of articles, or works again on the rows of the
 * last calculation, and then offers the printout. The first showing queues Prepara, which runs the
 * selection dialog on Query2 and copies the result into m_articoli. Button1Click takes a snapshot
 * of the fields through Parametri and passes it to warehouse::CalcolaValore or
 * warehouse::UltimoCalcolo, which report back through Avanza. The state shared by these steps is
 * m_articoli, m_calcolato and the chosen mode; from them AbilitaCalcola decides whether a job may
 * start. The printout becomes available only after a job has succeeded.
 */
#include "warehouse/Valore.h"

#include "app/Dati.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "masterdata/SListini.h"
#include "platform/core/Italian.h"
#include "platform/core/Mask.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/NumberFields.h"
#include "printing/LookupBox.h"
#include "printing/Periodo.h"
#include "printing/Stampa.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QVBoxLayout>

TFValore *FValore = nullptr;

namespace {

// The selection dialog owned by the stock-value window: the printouts and price lists it does
// not use are hidden. Returns false when the user cancelled.
bool SelezionaValore(TFValore &form)
{
    auto *selezione = new TSListini(&form, TSListini::Proprietario::MListini, form.Query2);
    static const QStringList nascosti{QStringLiteral("Listino acquisto e vendita"),
                                      QStringLiteral("Listino acquisto"),
                                      QStringLiteral("Listino vendita"),
                                      QStringLiteral("Giacenza Rete Depositi"),
                                      QStringLiteral("Codici EAN e PLU"),
                                      QStringLiteral("Record corrente"),
                                      QStringLiteral("Ricarica nel listino vendita"),
                                      QStringLiteral("Spazio per rilevazione inventario")};
    // Buttons are matched by caption, with the mnemonic mark removed first: "Listino &vendita"
    // compares as "Listino vendita". text() returns a copy, so the button keeps its mark. A
    // caption changed in the dialog must be changed in the list above too, or that button shows up
    // again.
    for (QAbstractButton *b : selezione->findChildren<QAbstractButton *>())
        if (nascosti.contains(b->text().remove(QLatin1Char('&')))) b->setVisible(false);
    selezione->GroupListino->setVisible(false);
    selezione->PageControl1->setCurrentWidget(selezione->TabGenerale);
    const bool confermata = ui::ShowModal(selezione) == ui::mrOk;
    // The window, already on the screen, takes the keyboard back.
    form.activateWindow();
    // Two choices are carried over into hidden widgets of the window, CheckBox1 and Label4, from
    // which Parametri later reads soloGiacenza and tipoCodice. This has to happen before the
    // dialog is deleted below.
    if (confermata) {
        form.CheckBox1->setChecked(selezione->CheckBox1->isChecked());
        using C = masterdata::SelezioneArticoli::Codice;
        switch (selezione->Scelta().codice) {
        case C::Prodotto:
            form.Label4->setText(QStringLiteral("<Standard>"));
            break;
        case C::Ean:
            form.Label4->setText(QStringLiteral("EAN"));
            break;
        case C::Gruppo:
            form.Label4->setText(QStringLiteral("Gruppo"));
            break;
        case C::Plu:
            form.Label4->setText(QStringLiteral("PLU"));
            break;
        // Nothing to set: BuildUi already gave Label4 the text "Interno", and the selection runs
        // once per window.
        case C::Interno:
            break;
        }
    }
    // The window is the dialog's parent and would otherwise keep it until its own end. Deleting it
    // here is possible because everything needed has been copied out.
    delete selezione;
    return confermata;
}

QString Posizione(int n, int di)
{
    return QString::number(n) + QLatin1Char('/') + QString::number(di);
}

} // namespace

TFValore::TFValore(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FValore"));
    setWindowTitle(QStringLiteral("Valore Magazzino"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    Query2 = new db::Query(Dati->Database2, this);
    Query2->SetSQL(QStringList{QStringLiteral("select cod_art,id_art,descriz,cod_rep,confezione"),
                               QStringLiteral("from articoli"), QStringLiteral("where cod_art>0"),
                               QStringLiteral("order by descriz")});
    // Must come before the next line, since BuildUi creates MaskEdit1. Today's date also serves
    // the mode that leaves the field disabled, because Parametri demands a valid date in every
    // mode.
    BuildUi();
    MaskEdit1->setText(FormatDate(QDate::currentDate()));
    FValore = this;
}

TFValore::~TFValore()
{
    // A window built later may have taken over the pointer; only the one it points at may clear
    // it.
    if (FValore == this) FValore = nullptr;
}

void TFValore::BuildUi()
{
    PageControl1 = new QTabWidget(this);
    TabGenerale = new QWidget(PageControl1);
    PageControl1->addTab(TabGenerale, QStringLiteral("Generale"));
    QWidget *p = TabGenerale;

    RadioButton6 = new QRadioButton(QStringLiteral("Giacenza corrente"), p);
    RadioButton7 = new QRadioButton(QStringLiteral("Giacenza storica"), p);
    RadioButton8 = new QRadioButton(QStringLiteral("Ultimo Calcolo"), p);
    // Checked before the signals are connected: ModoCambiato uses LabelData, CheckBox5 and
    // Button1, which do not exist yet at this point. The call at the end of BuildUi applies the
    // initial mode instead.
    RadioButton6->setChecked(true);
    // All the radio buttons of the page share one parent, and Qt would treat them as a single
    // exclusive set. A group for each question keeps "Lifo" from switching off "Giacenza
    // corrente".
    auto *modi = new QButtonGroup(this);
    for (QRadioButton *r : {RadioButton6, RadioButton7, RadioButton8}) {
        modi->addButton(r);
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            // A change of mode toggles two buttons, one off and one on; reacting only to the one
            // going on runs ModoCambiato once per change.
            if (on) ModoCambiato();
        });
    }
    MaskEdit1 = new QLineEdit(p);
    MaskEdit1->setInputMask(QStringLiteral("99/99/9999;_"));
    DBLookupComboBox1 = new printing::LookupBox(p);
    DBLookupComboBox1->SetList(Dati->Depositi, QStringLiteral("NUM_MAG"), QStringLiteral("MAGAZZINO"));
    DBLookupComboBox1->SetKeyValue(0);
    CheckBox5 = new QCheckBox(QStringLiteral("Memorizza rettifiche"), p);

    RadioButton1 = new QRadioButton(QStringLiteral("Lifo"), p);
    RadioButton2 = new QRadioButton(QStringLiteral("Ultimo"), p);
    RadioButton3 = new QRadioButton(QStringLiteral("Listino"), p);
    RadioButton1->setChecked(true);
    auto *metodi = new QButtonGroup(this);
    auto *metodo = new QHBoxLayout;
    for (QRadioButton *r : {RadioButton1, RadioButton2, RadioButton3}) {
        metodi->addButton(r);
        metodo->addWidget(r);
    }
    // The percentages take what their formats show: seven and six whole digits, two decimals.
    Edit2 = new QLineEdit(QStringLiteral("0,00"), p);
    // Registers the limits and the name that LeggiPercentuale later reads back from the field
    // itself. Numeric(8, 2) means eight digits of which two are decimals, hence six whole ones,
    // matching the mask "#####0.00" used when the field is left.
    ui::NumberField(Edit2, NumberLimits::Numeric(8, 2), QStringLiteral("% Sconto Vendita"));
    metodo->addWidget(Edit2);
    metodo->addWidget(new QLabel(QStringLiteral("(se nullo % Sconto Vendita               )"), p));

    CheckBox1 = new QCheckBox(QStringLiteral("Visualizza solo articoli con giacenza"), p);
    CheckBox1->setChecked(true);
    // Never shown here: it only holds the answer given in the selection dialog until Parametri
    // reads it.
    CheckBox1->setVisible(false);
    CheckBox2 = new QCheckBox(QStringLiteral("Visualizza importi nulli o negativi"), p);
    CheckBox3 = new QCheckBox(QStringLiteral("Applica tabella sconti fornitori"), p);
    CheckBox3->setChecked(true);
    CheckBox4 = new QCheckBox(QStringLiteral("Arrotonda giacenze articoli"), p);
    CheckBox4->setChecked(true);
    Edit1 = new QLineEdit(QStringLiteral("0,00"), p);
    ui::NumberField(Edit1, NumberLimits::Numeric(9, 2), QStringLiteral("% Rettifica valori"));
    RadioButton4 = new QRadioButton(QStringLiteral("Quantità"), p);
    RadioButton5 = new QRadioButton(QStringLiteral("Valore"), p);
    RadioButton4->setChecked(true);
    auto *su = new QButtonGroup(this);
    su->addButton(RadioButton4);
    su->addButton(RadioButton5);
    Label4 = new QLabel(QStringLiteral("Interno"), p);
    Label4->setVisible(false);
    // A date that is not one is refused when the field is left.
    connect(MaskEdit1, &QLineEdit::editingFinished, this, [this] {
        if (!ParseDate(MaskEdit1->text()).isValid()) {
            ui::MessageDlg(QStringLiteral("'%1' non è una data valida").arg(MaskEdit1->text()),
                           ui::DialogType::Error, ui::mbOk);
            printing::EntraInData(MaskEdit1);
        }
    });
    connect(Edit1, &QLineEdit::editingFinished, this,
            [this] { Percentuale(Edit1, QStringLiteral("######0.00")); });
    connect(Edit2, &QLineEdit::editingFinished, this,
            [this] { Percentuale(Edit2, QStringLiteral("#####0.00")); });

    auto *griglia = new QGridLayout;
    auto *quantita = new QHBoxLayout;
    for (QRadioButton *r : {RadioButton6, RadioButton7, RadioButton8})
        quantita->addWidget(r);
    griglia->addLayout(quantita, 0, 0, 1, 2);
    LabelData = ui::AddLabelled(griglia, 1, 0, QStringLiteral("Data Calcolo"), MaskEdit1);
    ui::AddLabelled(griglia, 2, 0, QStringLiteral("Magazzino"), DBLookupComboBox1);
    griglia->addWidget(CheckBox5, 3, 0, 1, 2);
    auto *rettifica = new QHBoxLayout;
    rettifica->addWidget(new QLabel(QStringLiteral("% Rettifica valori"), p));
    rettifica->addWidget(Edit1);
    rettifica->addWidget(new QLabel(QStringLiteral("intervenendo su"), p));
    rettifica->addWidget(RadioButton4);
    rettifica->addWidget(RadioButton5);
    auto *pagina = new QVBoxLayout(p);
    pagina->addLayout(griglia);
    pagina->addWidget(ui::Group(QStringLiteral(" Metodo Costo "), metodo, p));
    for (QWidget *w : std::initializer_list<QWidget *>{CheckBox1, CheckBox2, CheckBox3, CheckBox4})
        pagina->addWidget(w);
    pagina->addLayout(rettifica);
    pagina->addWidget(Label4);

    Label3 = new QLabel(this);
    Label2 = new QLabel(this);
    Label1 = new QLabel(this);
    LabelCodice = new QLabel(this);
    LabelCodice->setVisible(false);
    Gauge1 = new QProgressBar(this);
    Button1 = new QPushButton(QStringLiteral("&Calcola"), this);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("&Stampa"), this);
    Button2->setEnabled(false);
    Button3 = new QPushButton(QStringLiteral("&Esci"), this);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);

    auto *totale = new QHBoxLayout;
    totale->addWidget(new QLabel(QStringLiteral("Totale"), this));
    totale->addWidget(Label2, 1);
    totale->addWidget(Label3);
    auto *stato = new QHBoxLayout;
    stato->addWidget(LabelCodice);
    stato->addWidget(Gauge1, 1);
    stato->addWidget(Label1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(totale);
    layout->addLayout(stato);
    layout->addLayout(ui::ButtonRow({Button1, Button2, Button3}));
    // Runs last because it touches widgets from the whole method. With "Giacenza corrente" checked
    // and no articles yet, it leaves the date, "Memorizza rettifiche" and "&Calcola" disabled.
    ModoCambiato();
}

void TFValore::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Later showings must not repeat the selection, which would replace m_articoli under a
    // calculation already made.
    if (m_mostrata) return;
    m_mostrata = true;
    // The selection opens once the window stands laid out on the screen: the show event comes
    // before the window system shows it.
    QMetaObject::invokeMethod(this, &TFValore::Prepara, Qt::QueuedConnection);
}

void TFValore::Prepara()
{
    ui::Guarded([] { TDati::RefreshQuery(Dati->Depositi); });
    DBLookupComboBox1->SetKeyValue(0);
    // A cancelled selection leaves no article: only "Ultimo Calcolo" has rows to work on.
    if (SelezionaValore(*this)) ui::Guarded([this] { m_articoli = warehouse::ArticoliValore(*Query2); });
    // The mode has not changed, but the number of articles may have, and the button depends on
    // both.
    AbilitaCalcola();
    PageControl1->setCurrentWidget(TabGenerale);
    Label3->setText(app::Setting(QStringLiteral("Divisa")));
    RadioButton6->setFocus();
    Gauge1->setMaximum(int(m_articoli.size()));
    Gauge1->setValue(0);
    Label1->setText(Posizione(0, int(m_articoli.size())));
}

// A job over no article would only empty the last calculation: "&Calcola" waits for articles,
// or for "Ultimo Calcolo", which works on that calculation's rows. One job per opening.
void TFValore::AbilitaCalcola()
{
    // With 0 articles "Giacenza corrente" gives off and switching to "Ultimo Calcolo" gives on.
    // Once m_calcolato is set the result is off in every mode, so changing mode afterwards cannot
    // start a second job.
    Button1->setEnabled(!m_calcolato && (!m_articoli.isEmpty() || RadioButton8->isChecked()));
}

void TFValore::ModoCambiato()
{
    AbilitaCalcola();
    // The date counts for both "Giacenza storica" and "Ultimo Calcolo", so it is tested as "not
    // the current stock".
    const bool data = !RadioButton6->isChecked();
    LabelData->setEnabled(data);
    MaskEdit1->setEnabled(data);
    CheckBox5->setEnabled(RadioButton8->isChecked());
    // BuildUi calls this method before the window is shown, when there is no point in moving the
    // user into the date field.
    if (data && isVisible()) printing::EntraInData(MaskEdit1);
}

void TFValore::Percentuale(QLineEdit *edit, const QString &maschera)
{
    // What the number rule refused it told the user already, keeping the text in the field.
    const TypedNumber letto = LeggiPercentuale(*edit);
    // Rewrites an accepted number with the mask's two decimals, so 5 is shown with two zeros after
    // the separator. Refused text is left as typed for the user to correct.
    if (!letto.Refused()) edit->setText(FormatFloat(maschera, letto.value));
}

// The limits and the name used in the refusal come from the field, so what is checked on leaving
// it and what Parametri checks cannot differ. Works only for fields set up with ui::NumberField,
// since the limits are dereferenced directly.
TypedNumber TFValore::LeggiPercentuale(const QLineEdit &edit)
{
    return ReadTypedNumber(edit.text(), *ui::NumberFieldLimits(edit), edit.accessibleName());
}

// Collects all the choices into one value before the job starts, so the job does not depend on the
// widgets. Throws db::Error on an invalid date or a refused percentage; Button1Click catches it.
warehouse::ParametriValore TFValore::Parametri() const
{
    warehouse::ParametriValore p;
    // "Ultimo Calcolo" also ends up as Corrente here. Button1Click tells that mode apart by
    // looking at RadioButton8 itself.
    p.modo = RadioButton7->isChecked() ? warehouse::ModoQuantita::Storica : warehouse::ModoQuantita::Corrente;
    p.metodo = RadioButton2->isChecked()   ? warehouse::MetodoCosto::Ultimo
               : RadioButton3->isChecked() ? warehouse::MetodoCosto::Listino
                                           : warehouse::MetodoCosto::Lifo;
    p.data = ParseDate(MaskEdit1->text());
    if (!p.data.isValid())
        throw db::Error(QStringLiteral("'%1' non è una data valida").arg(MaskEdit1->text()));
    p.oggi = QDate::currentDate();
    p.deposito = DBLookupComboBox1->KeyValue().toInt();
    const TypedNumber rettifica = LeggiPercentuale(*Edit1);
    const TypedNumber sconto = LeggiPercentuale(*Edit2);
    // Both fields are checked again because a refused text stays in its field after the user
    // leaves it. If both are refused, the first one, the adjustment, supplies the message.
    for (const TypedNumber &letto : {rettifica, sconto})
        if (letto.Refused()) throw db::Error(letto.refusal);
    p.rettifica = rettifica.value;
    p.scontoVendita = sconto.value;
    p.suValore = RadioButton5->isChecked();
    p.soloGiacenza = CheckBox1->isChecked();
    p.importiNulli = CheckBox2->isChecked();
    p.scontiFornitori = CheckBox3->isChecked();
    p.arrotonda = CheckBox4->isChecked();
    p.tipoCodice = Label4->text();
    p.formatoEdit = app::CurrentSession().formats.edit;
    p.divisa = app::Setting(QStringLiteral("Divisa"));
    p.divisa2 = app::Setting(QStringLiteral("Divisa2"));
    QSqlQuery formato =
        Dati->Database2->Run(QStringLiteral("select listino1, listino2 from formati where tipo = ?"),
                             {app::Setting(QStringLiteral("Etichetta"))});
    // When no format matches the "Etichetta" setting, listino1 and listino2 keep the values
    // ParametriValore starts with.
    if (db::Avanti(formato)) {
        p.listino1 = formato.value(0).toInt();
        p.listino2 = formato.value(1).toInt();
    }
    return p;
}

// Called by the running job with the position reached, the article code and the total so far. The
// bar's maximum doubles as the row count, so position 3 of 120 reads "3/120" in every mode,
// provided Button1Click set the maximum before the job.
void TFValore::Avanza(int posizione, const QString &codice, double totale)
{
    LabelCodice->setText(codice);
    Gauge1->setValue(posizione);
    Label2->setText(FormatFloat(app::CurrentSession().formats.display, totale));
    Label1->setText(Posizione(posizione, Gauge1->maximum()));
    // Repaints in mid-job. User input stays queued, so a second click on "&Calcola", which is
    // still enabled, cannot start a job inside this one.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFValore::Button1Click()
{
    // A disabled button emits no click; the test covers direct calls of the method.
    if (!Button1->isEnabled()) return;
    PageControl1->setCurrentWidget(TabGenerale);
    Button3->setEnabled(false);
    LabelCodice->setVisible(true);
    Label2->setText(FormatFloat(app::CurrentSession().formats.display, 0));
    try {
        ui::BusyCursor attesa;
        // Read inside the try, so that a bad date or percentage ends in the handler below before
        // any calculation begins.
        const warehouse::ParametriValore p = Parametri();
        const auto avanza = [this](int n, const QString &codice, double totale) {
            Avanza(n, codice, totale);
        };
        // The two branches count different things: rows already in the Carrello for the last
        // calculation, selected articles otherwise. The maximum has to match the branch, or the
        // bar and the "n/total" text would be wrong.
        if (RadioButton8->isChecked()) {
            Gauge1->setMaximum(warehouse::RigheCarrello(*Dati->Database3));
            warehouse::UltimoCalcolo(*Dati->Database3, p, CheckBox5->isChecked(), avanza);
        } else {
            Gauge1->setMaximum(int(m_articoli.size()));
            warehouse::CalcolaValore(*Dati, m_articoli, p, avanza);
        }
    } catch (const std::exception &) {
        // "&Esci" stays disabled; the close box still closes the window.
        ui::MessageDlg(QStringLiteral("Errore durante la rilevazione del valore di magazzino."),
                       ui::DialogType::Error, ui::mbOk);
        // Leaves m_calcolato false and "&Calcola" enabled, so the job can be tried again, while
        // "&Stampa" stays off because there is no finished result to print.
        return;
    }
    LabelCodice->clear();
    // Set before AbilitaCalcola, which reads it to turn "&Calcola" off for the rest of this
    // opening.
    m_calcolato = true;
    AbilitaCalcola();
    Button3->setEnabled(true);
    Button2->setEnabled(true);
}

void TFValore::Button2Click()
{
    // "&Stampa" starts disabled and is enabled only at the end of a successful Button1Click, so
    // report 82 cannot be opened from here before a calculation has completed.
    if (!Button2->isEnabled()) return;
    ui::Guarded([this] { printing::StampaReport(this, 82); });
}
