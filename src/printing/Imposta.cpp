/*
 * Builds and runs the parameter dialog shared by the reports, with pages for period, transport
 * date and time, address and selection. The constructor creates the widgets, connects their
 * signals, loads lists and defaults, and then publishes the dialog in FImposta. Callers show or
 * hide pages and fields to suit their report, and the checks on confirmation follow that
 * visibility. Conferma validates the period, then the date and times, and leaves the outcome in
 * DataInizio, DataFine and Confermato; each way of cancelling clears Confermato.
 */
#include "printing/Imposta.h"

#include "app/Dati.h"
#include "app/Settings.h"
#include "platform/core/Italian.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBCodeField.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Layout.h"
#include "printing/CodeBox.h"
#include "printing/LookupBox.h"
#include "printing/Periodo.h"
#include "printing/RepBorDati.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

// Points to the dialog constructed last, and becomes null when that one is destroyed.
TFImposta *FImposta = nullptr;

namespace {

// In these masks 9 stands for a digit and _ shows an empty position. QLineEdit::text() leaves the
// blanks out but keeps the separators, so an unfilled date reads "//" and not an empty text.
const QString DateMask = QStringLiteral("99/99/9999;_");
const QString TimeMask = QStringLiteral("99.99;_");

// The field has no parent yet; it gets one when the layout that holds it is installed on a widget.
QLineEdit *MaskEdit(const QString &mask)
{
    auto *edit = new QLineEdit;
    edit->setInputMask(mask);
    return edit;
}

// Reads the current record of Dati->Preferiti, so Dati must be set before a dialog is constructed.
QString ProfileDate(const char *column)
{
    return FormatDate(Dati->Preferiti->FieldByName(QLatin1String(column)).AsDate());
}

} // namespace

// FormCreate works on the widgets that BuildUi makes, so the order is fixed.
TFImposta::TFImposta(QWidget *owner) : QDialog(owner)
{
    BuildUi();
    FormCreate();
    FImposta = this;
}

TFImposta::~TFImposta()
{
    // A newer dialog may have taken the pointer since; destroying an older one must not clear it.
    if (FImposta == this) FImposta = nullptr;
}

// Signals are connected at the end, so the setChecked calls made here run no handler. The enabled
// state of dependent fields is therefore set by hand and must agree with the button checked at the
// start.
void TFImposta::BuildUi()
{
    setWindowTitle(QStringLiteral("Impostazioni "));
    PageControl1 = new QTabWidget(this);

    // "Data"
    RadioButton1 = new QRadioButton(QStringLiteral("Tutti i movimenti"));
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("Solo periodo"));
    Label2 = new QLabel(QStringLiteral("dal"));
    MaskEdit1 = MaskEdit(DateMask);
    Label1 = new QLabel(QStringLiteral("al"));
    MaskEdit2 = MaskEdit(DateMask);
    Label8 = new QLabel(QStringLiteral("Centro  di  Costo "));
    DBLookupComboBox4 = new printing::LookupBox;
    auto *periodo = new QGridLayout;
    periodo->addWidget(RadioButton1, 0, 0, 1, 2);
    periodo->addWidget(RadioButton2, 1, 0, 1, 2);
    periodo->addWidget(Label2, 2, 0);
    periodo->addWidget(MaskEdit1, 2, 1);
    periodo->addWidget(Label1, 3, 0);
    periodo->addWidget(MaskEdit2, 3, 1);
    periodo->addWidget(Label8, 4, 0);
    periodo->addWidget(DBLookupComboBox4, 4, 1);
    GroupBox1 = ui::Group(QString(), periodo);
    // This is the state that PeriodoClicked(false) leaves, matching the checked "Tutti i
    // movimenti".
    for (QWidget *w : {static_cast<QWidget *>(Label1), static_cast<QWidget *>(Label2),
                       static_cast<QWidget *>(MaskEdit1), static_cast<QWidget *>(MaskEdit2)})
        w->setEnabled(false);
    // Nothing in this class shows the cost centre again, so a report that needs it must show it
    // from outside. The same goes for the other fields hidden in this method, except Edit1, which
    // follows CheckBox3.
    Label8->hide();
    DBLookupComboBox4->hide();
    printing::ControllaOrdineInUscita(MaskEdit1, MaskEdit2);

    // The captions offer a sort order, but ScelteDaImposta reads RadioButton9 as the choice of
    // customers. A change to its default therefore also changes the partner kind of the document
    // totals.
    RadioButton9 = new QRadioButton(QStringLiteral("Cronologico"));
    RadioButton9->setChecked(true);
    RadioButton10 = new QRadioButton(QStringLiteral("Nominativo"));
    auto *ordine = new QVBoxLayout;
    ordine->addWidget(RadioButton9);
    ordine->addWidget(RadioButton10);
    GroupBox5 = ui::Group(QString(), ordine);
    GroupBox5->hide();
    CheckBox3 = new QCheckBox(QStringLiteral("Stampa su file testo"));
    CheckBox3->hide();
    Edit1 = new QLineEdit(QStringLiteral("c:\\meseout.txt"));
    Edit1->hide();
    CheckBox4 = new QCheckBox(QStringLiteral("Riepilogo venduto sintetico"));
    CheckBox4->hide();
    auto *data = new QVBoxLayout;
    for (QWidget *w : {static_cast<QWidget *>(GroupBox1), static_cast<QWidget *>(GroupBox5),
                       static_cast<QWidget *>(CheckBox3), static_cast<QWidget *>(Edit1),
                       static_cast<QWidget *>(CheckBox4)})
        data->addWidget(w);
    data->addStretch();
    TabSheet1 = ui::AddPage(PageControl1, QStringLiteral("Data"), data);

    // "Data e Ora"
    Label6 = new QLabel(QStringLiteral("Trasporto del"));
    MaskEdit5 = MaskEdit(DateMask);
    RadioButton7 = new QRadioButton(QStringLiteral("Tutti"));
    RadioButton7->setChecked(true);
    RadioButton8 = new QRadioButton(QStringLiteral("Parziale"));
    Label4 = new QLabel(QStringLiteral("dalle ore"));
    MaskEdit3 = MaskEdit(TimeMask);
    Label3 = new QLabel(QStringLiteral("alle ore"));
    MaskEdit4 = MaskEdit(TimeMask);
    // Read back, this is "24." with the minutes blank, until OrarioClicked(true) writes a full
    // 24.00.
    MaskEdit4->setText(QStringLiteral("24."));
    for (QWidget *w : {static_cast<QWidget *>(Label3), static_cast<QWidget *>(Label4),
                       static_cast<QWidget *>(MaskEdit3), static_cast<QWidget *>(MaskEdit4)})
        w->setEnabled(false);
    auto *orario = new QGridLayout;
    orario->addWidget(RadioButton7, 0, 0);
    orario->addWidget(RadioButton8, 0, 1);
    orario->addWidget(Label4, 1, 0);
    orario->addWidget(MaskEdit3, 1, 1);
    orario->addWidget(Label3, 2, 0);
    orario->addWidget(MaskEdit4, 2, 1);
    GroupBox4 = ui::Group(QStringLiteral(" Orario "), orario);
    auto *dataOra = new QGridLayout;
    dataOra->addWidget(Label6, 0, 0);
    dataOra->addWidget(MaskEdit5, 0, 1);
    dataOra->addWidget(GroupBox4, 1, 0, 1, 2);
    dataOra->setRowStretch(2, 1);
    TabSheet4 = ui::AddPage(PageControl1, QStringLiteral("Data e Ora"), dataOra);
    // Showing this page also turns on its checks in DataEOraLeggibili.
    SetTabVisible(TabSheet4, false);

    // "Avanzate"
    RadioButton3 = new QRadioButton(QStringLiteral("Non stampare indirizzo"));
    RadioButton3->setChecked(true);
    RadioButton4 = new QRadioButton(QStringLiteral("Stampa indirizzo"));
    auto *indirizzo = new QHBoxLayout;
    indirizzo->addWidget(RadioButton3);
    indirizzo->addWidget(RadioButton4);
    auto *indirizzoBox = new QWidget;
    indirizzoBox->setLayout(indirizzo);
    RadioButton5 = new QRadioButton(QStringLiteral("Clienti"));
    RadioButton5->setChecked(true);
    RadioButton6 = new QRadioButton(QStringLiteral("Fornitori"));
    Label5 = new QLabel(QStringLiteral("Nominativo"));
    DBLookupComboBox2 = new ui::DBCodeField;
    Label7 = new QLabel(QStringLiteral("Anno"));
    SpinEdit1 = new QSpinBox;
    // The range must come first: a new QSpinBox goes from 0 to 99, and setValue(2006) would be cut
    // to 99.
    SpinEdit1->setRange(2002, 2100);
    SpinEdit1->setValue(2006);
    Label7->hide();
    SpinEdit1->hide();
    auto *soggetto = new QGridLayout;
    soggetto->addWidget(RadioButton5, 0, 0);
    soggetto->addWidget(RadioButton6, 0, 1);
    soggetto->addWidget(Label5, 1, 0);
    soggetto->addWidget(DBLookupComboBox2, 1, 1);
    soggetto->addWidget(Label7, 2, 0);
    soggetto->addWidget(SpinEdit1, 2, 1);
    GroupBox3 = ui::Group(QString(), soggetto);
    // Stays disabled as long as "Non stampare indirizzo" is checked; IndirizzoClicked switches it.
    GroupBox3->setEnabled(false);
    CheckBox2 = new QCheckBox(QStringLiteral("Visualizza dettagli movimenti"));
    CheckBox2->hide();
    auto *avanzate = new QVBoxLayout;
    avanzate->addWidget(indirizzoBox);
    avanzate->addWidget(GroupBox3);
    avanzate->addWidget(CheckBox2);
    avanzate->addStretch();
    TabSheet2 = ui::AddPage(PageControl1, QStringLiteral("Avanzate"), avanzate);

    // "Selezione"
    DBLookupComboBox1 = new printing::CodeBox;
    auto *mastro = new QVBoxLayout;
    mastro->addWidget(DBLookupComboBox1);
    GroupBox2 = ui::Group(QStringLiteral(" Mastro "), mastro);
    CheckBox1 = new QCheckBox(QStringLiteral("Saldi diversi da 0"));
    CheckBox1->setChecked(true);
    CheckBox1->hide();
    DBLookupComboBox3 = new printing::LookupBox;
    auto *divisa = new QVBoxLayout;
    divisa->addWidget(DBLookupComboBox3);
    GroupBox6 = ui::Group(QStringLiteral(" Divisa "), divisa);
    GroupBox6->hide();
    auto *selezione = new QVBoxLayout;
    selezione->addWidget(GroupBox2);
    selezione->addWidget(CheckBox1);
    selezione->addWidget(GroupBox6);
    selezione->addStretch();
    TabSheet3 = ui::AddPage(PageControl1, QStringLiteral("Selezione"), selezione);

    Button1 = new QPushButton(QStringLiteral("&Conferma"));
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("&Annulla"));
    // Without autoDefault this button does not take over the Enter key when it has the focus, so
    // Enter stays with Conferma.
    Button2->setAutoDefault(false);
    ui::SetCancelButton(this, Button2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(ui::ButtonRow({Button1, Button2}));
    PageControl1->setCurrentWidget(TabSheet1);

    connect(Button1, &QPushButton::clicked, this, &TFImposta::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFImposta::Button2Click);
    // toggled fires for the button that goes off as well as for the one that goes on; testing `on`
    // runs the handler once per change. It also fires when code calls setChecked, so a choice
    // preset by a caller enables the same fields as a click.
    connect(RadioButton1, &QRadioButton::toggled, this, [this](bool on) {
        if (on) PeriodoClicked(false);
    });
    connect(RadioButton2, &QRadioButton::toggled, this, [this](bool on) {
        if (on) PeriodoClicked(true);
    });
    connect(RadioButton7, &QRadioButton::toggled, this, [this](bool on) {
        if (on) OrarioClicked(true);
    });
    connect(RadioButton8, &QRadioButton::toggled, this, [this](bool on) {
        if (on) OrarioClicked(false);
    });
    connect(RadioButton3, &QRadioButton::toggled, this, [this](bool on) {
        if (on) IndirizzoClicked(false);
    });
    connect(RadioButton4, &QRadioButton::toggled, this, [this](bool on) {
        if (on) IndirizzoClicked(true);
    });
    connect(RadioButton5, &QRadioButton::toggled, this, [this](bool on) {
        if (on) SoggettoClicked(true);
    });
    connect(RadioButton6, &QRadioButton::toggled, this, [this](bool on) {
        if (on) SoggettoClicked(false);
    });
    connect(CheckBox3, &QCheckBox::toggled, this, &TFImposta::CheckBox3Click);
    connect(DBLookupComboBox3, &printing::LookupBox::DeletePressed, this, &TFImposta::ClearMastro);
    connect(DBLookupComboBox4, &printing::LookupBox::DeletePressed, this,
            [this] { DBLookupComboBox4->SetKeyValue(0); });
}

// Fills the widgets from Dati. The period starts from the profile's Inizio_Ric and Fine_Ric and
// the transport date from today. The period dates wait in disabled fields, since "Tutti i
// movimenti" is checked at this point.
void TFImposta::FormCreate()
{
    TDati::RefreshQuery(Dati->Fornitori);
    TDati::RefreshQuery(Dati->Clienti);
    MaskEdit1->setText(ProfileDate("Inizio_Ric"));
    MaskEdit2->setText(ProfileDate("Fine_Ric"));
    MaskEdit5->setText(FormatDate(QDate::currentDate()));
    // TabSheet4 was hidden in BuildUi, so "Data" is now the only page shown; a report that needs
    // another must make it visible.
    SetTabVisible(TabSheet2, false);
    SetTabVisible(TabSheet3, false);

    DBLookupComboBox4->SetList(Dati->Depositi, QStringLiteral("NUM_MAG"), QStringLiteral("MAGAZZINO"));
    DBLookupComboBox2->SetLookup(Dati->Clienti, QStringLiteral("CLIENTI"), QStringLiteral("COD_CLI"),
                                 QStringLiteral("NOMINATIVO"));
    DBLookupComboBox1->SetList(Dati->Mastri, QStringLiteral("Cod_Mas"), QStringLiteral("Des_Mas"));
    DBLookupComboBox3->SetList(Dati->Divise, QStringLiteral("DIV"), QStringLiteral("DESCRIZIONE"));
    DBLookupComboBox3->SetKeyValue(app::Setting(QStringLiteral("Divisa")));
    // Key 0 stands for no choice in these two boxes; Delete in DBLookupComboBox4 puts the same key
    // back.
    DBLookupComboBox1->SetKeyValue(0);
    DBLookupComboBox4->SetKeyValue(0);

    // These datasets are only set up here, with no Open call. Table2 is linked to Table1 on
    // Cod_Mas, so that its accounts follow the current ledger group.
    Table1 = new db::Table(Dati->Database2, QStringLiteral("MASTRI"), this);
    Table2 = new db::Table(Dati->Database2, QStringLiteral("SOTTOCONTI"), this);
    Table2->SetMasterSource(Table1, QStringLiteral("Cod_Mas"), QStringLiteral("Cod_Mas"));
    Query1 = new db::Query(Dati->Database2, this);
    Query1->SetSQL(QStringList{QStringLiteral("select * from editori"), QStringLiteral("order by editore")});
    Query2 = new db::Query(Dati->Database2, this);
    // The customer with code 0 is left out of this list.
    Query2->SetSQL(QStringList{QStringLiteral("select * from clienti"), QStringLiteral("where cod_cli<>0"),
                               QStringLiteral("order by nominativo")});
    Confermato = false;
}

// The sheet must be a page of PageControl1. A hidden tab keeps its page and its index, so it can
// be shown again later.
void TFImposta::SetTabVisible(QWidget *sheet, bool visible)
{
    PageControl1->setTabVisible(PageControl1->indexOf(sheet), visible);
}

bool TFImposta::TabVisible(QWidget *sheet) const
{
    // This is the flag of the tab itself: it stays true while another page is in front, when
    // isVisible() on the sheet would give false.
    return PageControl1->isTabVisible(PageControl1->indexOf(sheet));
}

void TFImposta::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The dialog opens on the first field of the page its caller chose, not on the tab bar, which
    // comes first in the Tab order.
    if (PageControl1->currentWidget() == TabSheet3)
        DBLookupComboBox1->setFocus();
    else if (PageControl1->currentWidget() == TabSheet4)
        printing::EntraInData(MaskEdit5);
    else
        ui::FocusFirstField(PageControl1);
}

// Closes the dialog only when every check passes; each failure leaves it open with Confermato
// false. The dates are stored before the last check, so DataInizio and DataFine count only when
// Confermato is true.
void TFImposta::Button1Click()
{
    // Only the shown state of "Solo periodo" counts: a caller that hid it asks for no period.
    const bool soloPeriodo = RadioButton2->isChecked() && !RadioButton2->isHidden();
    if (soloPeriodo && !printing::ControllaPeriodo(MaskEdit1, MaskEdit2)) {
        Confermato = false;
        return;
    }
    try {
        // The result is taken whole before the fields are assigned, so an exception here leaves
        // both earlier dates in place.
        const printing::Periodo periodo =
            printing::CalcolaPeriodo(soloPeriodo, MaskEdit1->text(), MaskEdit2->text());
        DataInizio = periodo.inizio;
        DataFine = periodo.fine;
    } catch (const std::exception &error) {
        Confermato = false;
        ui::ShowError(error);
        return;
    }
    if (!DataEOraLeggibili()) {
        Confermato = false;
        return;
    }
    Confermato = true;
    accept();
}

// Tells whether the transport date and times can be read, and is true at once when their page is
// not offered. isHidden() is used for the group because it reports an explicit hide, even if the
// page is behind another.
bool TFImposta::DataEOraLeggibili()
{
    if (!TabVisible(TabSheet4)) return true;
    if (!printing::ControllaData(MaskEdit5)) return false;
    // The times count only where the caller shows them and the user chose a part of the day.
    if (GroupBox4->isHidden() || !MaskEdit3->isEnabled()) return true;
    // Only whether OraRitiro throws matters here, as its result is dropped; the flag marks the end
    // of the time range. The loop stops at the first unreadable field, so the user gets one
    // message at a time.
    for (auto [ora, fine] : {std::pair{MaskEdit3, false}, std::pair{MaskEdit4, true}}) {
        try {
            printing::OraRitiro(ora->text(), fine);
        } catch (const db::Error &error) {
            ui::ShowError(error);
            printing::EntraInData(ora);
            return false;
        }
    }
    return true;
}

void TFImposta::Button2Click()
{
    reject();
}

// Escape and the window's close button also arrive here, not only Annulla, so clearing the flag in
// this place covers them all.
void TFImposta::reject()
{
    Confermato = false;
    QDialog::reject();
}

// Enables the dates only for a period. Going back to all movements keeps the typed dates, so they
// are there again if the user returns to the period.
void TFImposta::PeriodoClicked(bool soloPeriodo)
{
    for (QWidget *w : {static_cast<QWidget *>(Label1), static_cast<QWidget *>(Label2),
                       static_cast<QWidget *>(MaskEdit1), static_cast<QWidget *>(MaskEdit2)})
        w->setEnabled(soloPeriodo);
    if (!soloPeriodo) return;
    // A caller may hide the start date and ask for the end date alone; the focus then has to go to
    // the field that is shown.
    QLineEdit *data = MaskEdit1->isHidden() ? MaskEdit2 : MaskEdit1;
    printing::EntraInDataScelta(RadioButton2, data);
}

// The parameter is true for the whole day, the reverse of the enabled state it sets.
void TFImposta::OrarioClicked(bool tutti)
{
    for (QWidget *w : {static_cast<QWidget *>(Label3), static_cast<QWidget *>(Label4),
                       static_cast<QWidget *>(MaskEdit3), static_cast<QWidget *>(MaskEdit4)})
        w->setEnabled(!tutti);
    // Choosing a part of the day keeps the texts present; going back to the whole day discards
    // typed times and restores 00.00 to 24.00.
    if (!tutti) return;
    MaskEdit3->setText(QStringLiteral("00.00"));
    MaskEdit4->setText(QStringLiteral("24.00"));
}

// Dropping the address also clears the chosen partner, so no code stays behind in a disabled
// field. Choosing it loads the list of the partner kind checked at that moment.
void TFImposta::IndirizzoClicked(bool stampa)
{
    if (!stampa) DBLookupComboBox2->SetValue(QVariant());
    GroupBox3->setEnabled(stampa);
    if (stampa) SoggettoClicked(RadioButton5->isChecked());
}

// Switches the partner field between the two lists, which both use COD_CLI as key. The earlier
// choice is replaced, since a code of one list means nothing in the other.
void TFImposta::SoggettoClicked(bool clienti)
{
    db::Query *list = clienti ? Dati->Clienti : Dati->Fornitori;
    DBLookupComboBox2->SetLookup(list, clienti ? QStringLiteral("CLIENTI") : QStringLiteral("FORNITORI"),
                                 QStringLiteral("COD_CLI"), QStringLiteral("NOMINATIVO"));
    // The current record of the list becomes the proposed partner. Active and IsEmpty are tested
    // before the field is read, and a closed or empty list gives no value.
    DBLookupComboBox2->SetValue(list->Active() && !list->IsEmpty()
                                    ? list->FieldByName(QStringLiteral("Cod_Cli")).Value()
                                    : QVariant());
}

void TFImposta::CheckBox3Click(bool checked)
{
    // The file name belongs to this caption alone: if a caller gives CheckBox3 another text,
    // ticking it leaves Edit1 as it is.
    if (CheckBox3->text() != QLatin1String("Stampa su file testo")) return;
    Edit1->setVisible(checked);
    if (checked) Edit1->setFocus();
}

void TFImposta::ClearMastro()
{
    // The cleared key must fit the list loaded in the box: a text when it lists by Editore, in
    // upper or lower case, otherwise the number 0 that FormCreate sets.
    const bool editori =
        DBLookupComboBox1->ListField().compare(QLatin1String("Editore"), Qt::CaseInsensitive) == 0;
    DBLookupComboBox1->SetKeyValue(editori ? QVariant(QString()) : QVariant(0));
}
