/*
 * Collects the user's choice of articles, order, price list and code for the article prints, and
 * turns it into a query. Scelta reads the widgets into one SelezioneArticoli; from it the
 * functions in masterdata derive both the SQL and the report code, so the two follow the same
 * choices. The SQL goes into Query1 and, if the caller gave one, into a destination query. On
 * confirmation the owner decides the rest: for Main the report is printed and the dialog stays
 * open, for the others the dialog closes as accepted.
 */
#include "masterdata/SListini.h"

#include "app/Dati.h"
#include "app/NumeroListino.h"
#include "app/Settings.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Layout.h"
#include "printing/LookupBox.h"
#include "printing/Periodo.h"
#include "printing/Stampa.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

// The dialog built last, or null when that one has been destroyed.
TSListini *SListini = nullptr;

namespace {

using S = masterdata::SelezioneArticoli;

// Each choice of the page has a group of its own: radio buttons that share only their parent
// would uncheck each other's defaults as they are made.
QRadioButton *Radio(const QString &text, QWidget *parent, QVBoxLayout *layout, QButtonGroup *group,
                    bool checked = false)
{
    auto *radio = new QRadioButton(text, parent);
    // The button joins its group before it is checked, so the group already keeps the choice
    // exclusive.
    group->addButton(radio);
    radio->setChecked(checked);
    layout->addWidget(radio);
    return radio;
}

QCheckBox *Check(const QString &text, QWidget *parent, QVBoxLayout *layout, bool checked = false)
{
    auto *box = new QCheckBox(text, parent);
    box->setChecked(checked);
    layout->addWidget(box);
    return box;
}

// The hourglass while the lines are built and the report runs.
struct BusyCursor {
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    // Qt keeps override cursors on a stack: each set needs one restore, and the destructor does it
    // on an exception too.
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// Two independent choices, what to print and in which order. The ones checked here, RadioButton8
// and RadioButton7, are not tested by Scelta: they stand for the initial values of
// SelezioneArticoli. A new button needs its own line in Scelta.
QWidget *TSListini::BuildGenerale()
{
    auto *page = new QWidget(this);
    auto *tipo = new QVBoxLayout;
    auto *stampa = new QButtonGroup(page);
    RadioButton8 = Radio(QStringLiteral("Anagrafica"), page, tipo, stampa, true);
    RadioButton2 = Radio(QStringLiteral("Listino acquisto"), page, tipo, stampa);
    RadioButton3 = Radio(QStringLiteral("Listino vendita"), page, tipo, stampa);
    RadioButton1 = Radio(QStringLiteral("Listino acquisto e vendita"), page, tipo, stampa);
    RadioButton22 = Radio(QStringLiteral("Giacenza Rete Depositi"), page, tipo, stampa);
    auto *ordine = new QVBoxLayout;
    auto *ordinamento = new QButtonGroup(page);
    RadioButton7 = Radio(QStringLiteral("Descrizione"), page, ordine, ordinamento, true);
    RadioButton6 = Radio(QStringLiteral("Codice interno"), page, ordine, ordinamento);
    RadioButton11 = Radio(QStringLiteral("Codice prodotto"), page, ordine, ordinamento);
    RadioButton9 = Radio(QStringLiteral("Reparto, Descrizione"), page, ordine, ordinamento);
    RadioButton20 = Radio(QStringLiteral("Reparto, Codice Interno"), page, ordine, ordinamento);
    RadioButton19 = Radio(QStringLiteral("Reparto, Famiglia, Descrizione"), page, ordine, ordinamento);
    RadioButton23 = Radio(QStringLiteral("Codice Plu"), page, ordine, ordinamento);
    auto *layout = new QHBoxLayout(page);
    layout->addWidget(ui::Group(QStringLiteral(" Stampa "), tipo, page));
    layout->addWidget(ui::Group(QStringLiteral(" Ordinamento "), ordine, page));
    return page;
}

// Options on the left, kind of price list and kind of code on the right. The price list buttons
// are laid out in a grid beside the fields that belong to them, so they are made by hand and not
// through Radio.
QWidget *TSListini::BuildAvanzate()
{
    auto *page = new QWidget(this);
    auto *opzioni = new QVBoxLayout;
    CheckBox1 = Check(QStringLiteral("Solo articoli con giacenza"), page, opzioni, true);
    CheckBox4 = Check(QStringLiteral("Solo articoli con listino vendita blindato"), page, opzioni);
    CheckBox7 = Check(QStringLiteral("Escludi i cespiti dal conteggio"), page, opzioni, true);
    CheckBox2 = Check(QStringLiteral("Codici EAN e PLU"), page, opzioni);
    CheckBox5 = Check(QStringLiteral("Ricarica nel listino vendita"), page, opzioni);
    CheckBox6 = Check(QStringLiteral("Spazio per rilevazione inventario"), page, opzioni);
    CheckBox3 = Check(QStringLiteral("Record corrente"), page, opzioni);
    CheckBox8 = Check(QStringLiteral("Stampa colonna dati giacenza articolo"), page, opzioni, true);
    CheckBox9 = Check(QStringLiteral("Visualizza listino in modalità \"dual price\""), page, opzioni);
    CheckBox11 = Check(QStringLiteral("Non visualizzare prezzi vendita nulli"), page, opzioni, true);
    CheckBox12 = Check(QStringLiteral("Predisponi le righe per la lettura facilitata"), page, opzioni);
    CheckBox13 = Check(QStringLiteral("Stampa colonna quantità merce in arrivo"), page, opzioni);
    CheckBox15 = Check(QStringLiteral("Visualizza dettagli giacenza articoli abilitati"), page, opzioni);
    CheckBox16 = Check(QStringLiteral("Non effettuare il salto pagina ad ogni reparto"), page, opzioni);
    opzioni->addStretch();

    auto *listino = new QGridLayout;
    auto *listini = new QButtonGroup(page);
    RadioButton4 = new QRadioButton(QStringLiteral("Completo"), page);
    listini->addButton(RadioButton4);
    RadioButton4->setChecked(true);
    RadioButton5 = new QRadioButton(QStringLiteral("Vendita Parziale"), page);
    LabelListino = new QLabel(QStringLiteral("Listino"), page);
    MaskEdit1 = new QLineEdit(page);
    CheckBox17 = new QCheckBox(QStringLiteral("layout x G.D.O."), page);
    RadioButton16 = new QRadioButton(QStringLiteral("Vendita Doppio"), page);
    LabelListini = new QLabel(QStringLiteral("Listini"), page);
    MaskEdit2 = new QLineEdit(page);
    MaskEdit3 = new QLineEdit(page);
    LabelNormale = new QLabel(QStringLiteral("Listino normale"), page);
    CheckBox18 = new QCheckBox(page);
    CheckBox19 = new QCheckBox(page);
    CheckBox14 = new QCheckBox(QStringLiteral("visualizza differenza %"), page);
    RadioButton17 = new QRadioButton(QStringLiteral("Vendita Corrente"), page);
    RadioButton18 = new QRadioButton(QStringLiteral("Acquisto"), page);
    CheckBox10 = new QCheckBox(QStringLiteral("solo articoli senza costo"), page);
    RadioButton21 = new QRadioButton(QStringLiteral("Catalogo Prodotti"), page);
    LabelColonne = new QLabel(QStringLiteral("Colonne"), page);
    MaskEdit4 = new QLineEdit(page);
    for (QLineEdit *edit : {MaskEdit1, MaskEdit2, MaskEdit3, MaskEdit4}) {
        // Two digits, with an underscore for a blank place. text() leaves the blanks out, so a
        // field showing "1_" gives "1".
        edit->setInputMask(QStringLiteral("99;_"));
        edit->setMaximumWidth(40);
    }
    // The three fields that hold a price list number get this treatment; MaskEdit4 does not, since
    // it holds a number of columns.
    app::CampoListino(MaskEdit1, {}, QStringLiteral("Listino"));
    for (QLineEdit *edit : {MaskEdit2, MaskEdit3})
        app::CampoListino(edit, {}, QStringLiteral("Listini"));
    listino->addWidget(RadioButton4, 0, 0);
    listino->addWidget(RadioButton5, 1, 0);
    listino->addWidget(LabelListino, 1, 1);
    listino->addWidget(MaskEdit1, 1, 2);
    listino->addWidget(CheckBox17, 1, 3);
    listino->addWidget(RadioButton16, 2, 0);
    listino->addWidget(LabelListini, 2, 1);
    listino->addWidget(MaskEdit2, 2, 2);
    listino->addWidget(MaskEdit3, 2, 3);
    listino->addWidget(LabelNormale, 3, 1);
    listino->addWidget(CheckBox18, 3, 2);
    listino->addWidget(CheckBox19, 3, 3);
    listino->addWidget(CheckBox14, 4, 1, 1, 3);
    listino->addWidget(RadioButton17, 5, 0);
    listino->addWidget(RadioButton18, 6, 0);
    listino->addWidget(CheckBox10, 6, 1, 1, 3);
    listino->addWidget(RadioButton21, 7, 0);
    listino->addWidget(LabelColonne, 7, 1);
    listino->addWidget(MaskEdit4, 7, 2);
    GroupListino = ui::Group(QStringLiteral(" Listino  "), listino, page);
    for (QRadioButton *radio :
         {RadioButton4, RadioButton5, RadioButton16, RadioButton17, RadioButton18, RadioButton21}) {
        listini->addButton(radio);
        // clicked is sent for the user's clicks and not for setChecked, so the default set above
        // does not run the handler; BuildUi calls it once itself.
        connect(radio, &QRadioButton::clicked, this, &TSListini::SceltaListino);
    }

    auto *codice = new QVBoxLayout;
    auto *codici = new QButtonGroup(page);
    // "Interno" is the default, and Scelta leaves the code at its initial value for it.
    RadioButton10 = Radio(QStringLiteral("Interno"), page, codice, codici, true);
    RadioButton12 = Radio(QStringLiteral("Prodotto"), page, codice, codici);
    RadioButton13 = Radio(QStringLiteral("EAN"), page, codice, codici);
    RadioButton14 = Radio(QStringLiteral("Gruppo"), page, codice, codici);
    RadioButton15 = Radio(QStringLiteral("PLU"), page, codice, codici);

    auto *right = new QVBoxLayout;
    right->addWidget(GroupListino);
    right->addWidget(ui::Group(QStringLiteral(" Codice "), codice, page));
    auto *layout = new QHBoxLayout(page);
    layout->addLayout(opzioni);
    layout->addLayout(right);
    return page;
}

// Limits on the articles: four from/to pairs and two single texts as free fields, then five keys
// picked from lists. Query2 and CaseEd must already exist, because the boxes are bound to them
// here.
QWidget *TSListini::BuildSelezione()
{
    auto *page = new QWidget(this);
    auto *grid = new QGridLayout(page);
    auto edit = [page] { return new QLineEdit(page); };
    Edit1 = edit();
    Edit2 = edit();
    Edit3 = edit();
    Edit4 = edit();
    Edit5 = edit();
    Edit6 = edit();
    Edit7 = edit();
    Edit8 = edit();
    Edit9 = edit();
    Edit10 = edit();
    ui::AddLabelled(grid, 0, 0, QStringLiteral("Dal codice interno"), Edit1);
    ui::AddLabelled(grid, 0, 2, QStringLiteral("al codice interno"), Edit2);
    ui::AddLabelled(grid, 1, 0, QStringLiteral("Dalla descrizione"), Edit3);
    ui::AddLabelled(grid, 1, 2, QStringLiteral("alla descrizione"), Edit4);
    ui::AddLabelled(grid, 2, 0, QStringLiteral("Dal codice prodotto"), Edit5);
    ui::AddLabelled(grid, 2, 2, QStringLiteral("al codice prodotto"), Edit6);
    ui::AddLabelled(grid, 3, 0, QStringLiteral("Dal codice reparto"), Edit7);
    ui::AddLabelled(grid, 3, 2, QStringLiteral("al codice reparto"), Edit8);
    ui::AddLabelled(grid, 4, 0, QStringLiteral("Posizione"), Edit9);
    ui::AddLabelled(grid, 4, 2, QStringLiteral("Marca"), Edit10);

    // Builds a list box with its own "nothing chosen" key, 0 for numeric keys and an empty string
    // for text keys. Delete puts that key back. The box and the key are captured by value because
    // the handler outlives this call.
    auto lookup = [page, this](db::Dataset *list, const char *key, const char *shown, const QVariant &empty) {
        auto *box = new printing::LookupBox(page);
        box->SetList(list, QLatin1String(key), QLatin1String(shown));
        box->SetKeyValue(empty);
        connect(box, &printing::LookupBox::DeletePressed, this, [box, empty] { box->SetKeyValue(empty); });
        return box;
    };
    DBLookupComboBox1 = lookup(Dati->Fornitori, "COD_CLI", "NOMINATIVO", 0);
    DBLookupComboBox3 = lookup(Dati->Calendario, "COD_PER", "PROMOZIONE", 0);
    DBLookupComboBox4 = lookup(Dati->Reparti, "COD_REP", "DES_REP", 0);
    // Shows the sub-families of the department picked above it. Its query is first opened by
    // SceltaReparto, so the list has no rows until a department is picked.
    DBLookupComboBox2 = lookup(Query2, "ID_SUB", "SUBFAMIGLIA", QString());
    DBLookupComboBox5 = lookup(CaseEd, "COD_EDI", "EDITORE", QString());
    // Picking a department reloads the sub-family list, which depends on it.
    connect(DBLookupComboBox4, &printing::LookupBox::Picked, this, &TSListini::SceltaReparto);
    ui::AddLabelled(grid, 5, 0, QStringLiteral("Fornitore"), DBLookupComboBox1, 3);
    ui::AddLabelled(grid, 6, 0, QStringLiteral("Promozione"), DBLookupComboBox3, 3);
    ui::AddLabelled(grid, 7, 0, QStringLiteral("Reparto"), DBLookupComboBox4, 3);
    ui::AddLabelled(grid, 8, 0, QStringLiteral("Sub-Famiglia"), DBLookupComboBox2, 3);
    ui::AddLabelled(grid, 9, 0, QStringLiteral("Casa Editrice"), DBLookupComboBox5, 3);
    grid->setRowStretch(10, 1);
    return page;
}

void TSListini::BuildUi()
{
    setWindowTitle(QStringLiteral("Selezione Articoli"));
    PageControl1 = new QTabWidget(this);
    TabGenerale = BuildGenerale();
    TabAvanzate = BuildAvanzate();
    TabSelezione = BuildSelezione();
    PageControl1->addTab(TabGenerale, QStringLiteral("Generale"));
    PageControl1->addTab(TabAvanzate, QStringLiteral("Avanzate"));
    PageControl1->addTab(TabSelezione, QStringLiteral("Selezione"));
    Button1 = new QPushButton(QStringLiteral("&Conferma"), this);
    Button2 = new QPushButton(QStringLiteral("&Annulla"), this);
    Button1->setDefault(true);
    // Without this, "Annulla" would become the default button when it gets the focus; Enter stays
    // with "Conferma".
    Button2->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &TSListini::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    ui::SetCancelButton(this, Button2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(ui::ButtonRow({Button1, Button2}));
    // Brings the price list fields in line with the default choice: with "Completo" checked, the
    // fields of the other choices start disabled.
    SceltaListino();
}

// The destination query may be null and stays the caller's. The dialog's own datasets are made
// before BuildUi, which binds list boxes to them.
TSListini::TSListini(QWidget *owner, Proprietario proprietario, db::Query *destinazione)
    : QDialog(owner), m_proprietario(proprietario), m_destinazione(destinazione)
{
    Query1 = new db::Query(Dati->Database2, this);
    // The query is kept as four lines, and the fourth, the order, is read back by position with
    // value(3). Adding a line above it would hand the wrong text to PreparaQuery. Until a choice
    // is applied, it selects no article but code 0.
    Query1->SetSQL(QStringList{QStringLiteral("select * "), QStringLiteral("from articoli"),
                               QStringLiteral("where cod_art=0"), QStringLiteral("order by descriz")});
    Query2 = new db::Query(
        Dati->Database2,
        QStringLiteral("select id_sub,subfamiglia from subfamiglie where cod_rep=:Rep order by id_sub"),
        this);
    // Gives the parameter a value from the start; SceltaReparto replaces it with the department
    // picked.
    Query2->ParamByName(QStringLiteral("Rep")).SetAsInteger(0);
    CaseEd = new db::Table(Dati->Database2, QStringLiteral("EDITORI"), this);
    BuildUi();
    SListini = this;
}

TSListini::~TSListini()
{
    // A dialog opened later may own the pointer by now; it is cleared only if it still refers to
    // this one.
    if (SListini == this) SListini = nullptr;
}

// Loads the lists on the first show alone, so the choices made survive when the dialog is hidden
// and shown again. The flag is set before the loading: after a failure the error is shown, the
// dialog stays usable and the loading is not repeated at the next show.
void TSListini::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown) return;
    m_shown = true;
    try {
        DBLookupComboBox5->SetKeyValue(QString());
        // The publishers are read only if the book management setting is on; otherwise their table
        // is not opened here.
        if (app::SettingYes(QStringLiteral("GESTIONELIBRI"))) CaseEd->Open();
        TDati::RefreshQuery(Dati->Reparti);
        TDati::OpenShared(Dati->Fornitori);
        TDati::OpenShared(Dati->Calendario);
    } catch (const std::exception &error) {
        ui::ShowError(error);
    }
    // For MListini the page and the focus are left as they are; other owners start on "Generale",
    // at the first print type.
    if (m_proprietario != Proprietario::MListini) {
        PageControl1->setCurrentWidget(TabGenerale);
        RadioButton8->setFocus();
    }
}

// Enables the fields of the price list chosen, disables those of the other choices and proposes
// their starting numbers. Since the buttons exclude each other, at most one of the three blocks at
// the end runs. "Completo", "Vendita Corrente" and "Acquisto" have no numbers to enter, so none
// runs for them.
void TSListini::SceltaListino()
{
    const bool catalogo = RadioButton21->isChecked();
    const bool parziale = RadioButton5->isChecked();
    const bool doppio = RadioButton16->isChecked();
    // The list type is written out because the widgets are of different classes, from which the
    // compiler could not deduce a common pointer type.
    for (QWidget *w : std::initializer_list<QWidget *>{LabelColonne, MaskEdit4})
        w->setEnabled(catalogo);
    for (QWidget *w : std::initializer_list<QWidget *>{LabelListino, MaskEdit1, CheckBox17})
        w->setEnabled(parziale);
    for (QWidget *w : std::initializer_list<QWidget *>{LabelListini, LabelNormale, CheckBox14, CheckBox18,
                                                       CheckBox19, MaskEdit2, MaskEdit3})
        w->setEnabled(doppio);
    // The number proposed is selected, so that the one typed replaces it: a masked field given the
    // focus keeps its cursor after its last place, where no digit is taken.
    if (MaskEdit1->isEnabled()) {
        // Written at each click on the choice, so a number typed earlier goes back to 1.
        MaskEdit1->setText(QStringLiteral("1"));
        printing::EntraInDataScelta(RadioButton5, MaskEdit1);
    }
    if (MaskEdit2->isEnabled()) {
        // Two different lists are proposed, 1 and 2, and the focus goes to the first.
        MaskEdit2->setText(QStringLiteral("1"));
        MaskEdit3->setText(QStringLiteral("2"));
        printing::EntraInDataScelta(RadioButton16, MaskEdit2);
    }
    if (MaskEdit4->isEnabled()) {
        // Here the number is a count of columns for the catalogue, 2 to begin with.
        MaskEdit4->setText(QStringLiteral("2"));
        printing::EntraInDataScelta(RadioButton21, MaskEdit4);
    }
}

// The sub-family is cleared first, because its code belonged to the department chosen before. The
// query is then closed, given the new department and opened again. An error is shown here and does
// not leave the handler.
void TSListini::SceltaReparto()
{
    try {
        DBLookupComboBox2->SetKeyValue(QString());
        Query2->Close();
        Query2->ParamByName(QStringLiteral("Rep")).SetValue(DBLookupComboBox4->KeyValue());
        Query2->Open();
    } catch (const std::exception &error) {
        ui::ShowError(error);
    }
}

// Reads the widgets and changes nothing, so it can be called as often as needed. The buttons of a
// group exclude each other, so at most one test per group succeeds; when none does, the field
// keeps its initial value. With "Listino vendita" and "Reparto, Descrizione" checked, tipo becomes
// ListinoVendita and ordine RepartoDescrizione.
masterdata::SelezioneArticoli TSListini::Scelta() const
{
    S s;
    if (RadioButton2->isChecked()) s.tipo = S::Tipo::ListinoAcquisto;
    if (RadioButton3->isChecked()) s.tipo = S::Tipo::ListinoVendita;
    if (RadioButton1->isChecked()) s.tipo = S::Tipo::AcquistoVendita;
    if (RadioButton22->isChecked()) s.tipo = S::Tipo::GiacenzaRete;
    // The order; "Descrizione" has no test because it is the initial value.
    if (RadioButton6->isChecked()) s.ordine = S::Ordine::CodiceInterno;
    if (RadioButton11->isChecked()) s.ordine = S::Ordine::CodiceProdotto;
    if (RadioButton9->isChecked()) s.ordine = S::Ordine::RepartoDescrizione;
    if (RadioButton20->isChecked()) s.ordine = S::Ordine::RepartoCodice;
    if (RadioButton19->isChecked()) s.ordine = S::Ordine::RepartoFamiglia;
    if (RadioButton23->isChecked()) s.ordine = S::Ordine::CodicePlu;
    // The kind of price list; "Completo" is the one without a test.
    if (RadioButton5->isChecked()) s.listino = S::Listino::VenditaParziale;
    if (RadioButton16->isChecked()) s.listino = S::Listino::VenditaDoppio;
    if (RadioButton17->isChecked()) s.listino = S::Listino::VenditaCorrente;
    if (RadioButton18->isChecked()) s.listino = S::Listino::Acquisto;
    if (RadioButton21->isChecked()) s.listino = S::Listino::Catalogo;
    if (RadioButton12->isChecked()) s.codice = S::Codice::Prodotto;
    if (RadioButton13->isChecked()) s.codice = S::Codice::Ean;
    if (RadioButton14->isChecked()) s.codice = S::Codice::Gruppo;
    if (RadioButton15->isChecked()) s.codice = S::Codice::Plu;
    s.soloBlindati = CheckBox4->isChecked();
    s.escludiCespiti = CheckBox7->isChecked();
    s.layoutGdo = CheckBox17->isChecked();
    // Copied whichever list is chosen: a disabled field keeps its last number, so this has a
    // meaning only together with listino.
    s.numeroListino = MaskEdit1->text();
    // The limits are passed on as typed, the department codes included; a field left blank gives
    // an empty string.
    s.dalCodice = Edit1->text();
    s.alCodice = Edit2->text();
    s.dallaDescrizione = Edit3->text();
    s.allaDescrizione = Edit4->text();
    s.dalProdotto = Edit5->text();
    s.alProdotto = Edit6->text();
    s.dalReparto = Edit7->text();
    s.alReparto = Edit8->text();
    s.posizione = Edit9->text();
    s.marca = Edit10->text();
    // A box with nothing chosen gives 0 here, and an empty string for the two text keys below.
    s.fornitore = DBLookupComboBox1->KeyValue().toInt();
    s.promozione = DBLookupComboBox3->KeyValue().toInt();
    s.reparto = DBLookupComboBox4->KeyValue().toInt();
    s.subFamiglia = DBLookupComboBox2->KeyValue().toString();
    s.editore = DBLookupComboBox5->KeyValue().toString();
    return s;
}

// Applies the present choices to Query1 alone; the destination query is filled by Button1Click.
void TSListini::PreparaQuery()
{
    // The fourth line of the SQL now in Query1, its order, goes in with the choices. If there is
    // no such line, value(3) gives an empty string.
    const masterdata::QuerySelezione q = masterdata::PreparaQuery(Scelta(), Query1->SQL().value(3));
    masterdata::ApplicaQuery(q, *Query1);
}

// Works on a fresh reading of the widgets, so the code follows what is checked at the time of the
// call.
int TSListini::CodiceReport() const
{
    return masterdata::CodiceReport(Scelta());
}

// Builds the query, then prints or closes. For Main it returns without accepting, both after
// printing and after an error, so the user can change the choices and print again. For the other
// owners an error is shown and the dialog is then accepted.
void TSListini::Button1Click()
{
    try {
        {
            // The inner block ends the hourglass before the print starts, and an exception
            // restores the cursor before its message is shown.
            BusyCursor busy;
            // Prepared once and applied to both queries, so the caller's query gets the same
            // selection as the dialog's own. It must come before Query1 is changed, because it
            // reads the order from there.
            const masterdata::QuerySelezione q = masterdata::PreparaQuery(Scelta(), Query1->SQL().value(3));
            masterdata::ApplicaQuery(q, *Query1);
            if (m_destinazione) masterdata::ApplicaQuery(q, *m_destinazione);
        }
        if (m_proprietario == Proprietario::Main) {
            // The report code comes from the same widgets as the query just applied.
            printing::StampaReport(this, CodiceReport());
            return;
        }
    } catch (const std::exception &error) {
        ui::ShowError(error);
        if (m_proprietario == Proprietario::Main) return;
    }
    // Reached by the owners other than Main, whose caller goes on from the accepted dialog.
    accept();
}
