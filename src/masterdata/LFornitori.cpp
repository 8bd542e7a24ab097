/*
 * Shows the articles beside the purchase conditions and sale price lists of the current one. The
 * constructor prepares the datasets, OpenDatasets opens and links them, and BuildUi then binds the
 * grids to them. Moving through the articles drives the two detail queries through master sources,
 * so no code here refreshes them by hand. A second page chooses the sort order and the extra
 * article columns, which ApplicaClick turns into an index and a column list. Other forms enter
 * through ApriListini, which sets the starting article between construction and show(), in time
 * for the first showEvent.
 */
#include "masterdata/LFornitori.h"

#include "app/Dati.h"
#include "app/Settings.h"
#include "masterdata/Articoli.h"
#include "masterdata/RArticoli.h"
#include "masterdata/SListini.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QVBoxLayout>

// The form built last. Several can be open at once, since ApriListini makes a new one per call, so
// the destructor clears this pointer only when it still refers to the form being destroyed.
TLFornitori *LFornitori = nullptr;

namespace masterdata {

// Code and description are in the result whatever the choice; the optional columns follow in the
// order tested below. With perDescrizione, ordineColonne and posizione set, the result is DESCRIZ,
// ID_ART, POSIZIONE.
QList<ui::GridColumn> Colonne(const ColonneArticoli &s)
{
    const ui::GridColumn codice{QStringLiteral("ID_ART"), QStringLiteral("Codice Articolo")};
    const ui::GridColumn descrizione{QStringLiteral("DESCRIZ"), QStringLiteral("Descrizione")};
    QList<ui::GridColumn> colonne{codice, descrizione};
    // Both flags are needed: ordineColonne alone changes nothing while the sort is by code,
    // because the code already stands first.
    if (s.ordineColonne && s.perDescrizione) colonne = {descrizione, codice};
    if (s.confezione) colonne << ui::GridColumn{QStringLiteral("CONFEZIONE"), QStringLiteral("Confezione")};
    if (s.scortaMinima)
        colonne << ui::GridColumn{QStringLiteral("SCORTAMIN"), QStringLiteral("Scorta Minima")};
    if (s.posizione) colonne << ui::GridColumn{QStringLiteral("POSIZIONE"), QStringLiteral("Posizione")};
    if (s.aliquotaIva) colonne << ui::GridColumn{QStringLiteral("IVA"), QStringLiteral("Aliquota Iva")};
    return colonne;
}

void ApplicaColonne(ui::DBGrid &grid, const ColonneArticoli &scelta)
{
    const QList<ui::GridColumn> colonne = Colonne(scelta);
    // The columns go in first: the loop reads titles and sets widths and alignment by index, so
    // the model must already hold the new set.
    grid.SetColumns(colonne);
    for (int i = 0; i < colonne.size(); ++i) {
        // 80 wide (the description 240), never narrower than the column's title.
        const QString testo = grid.model()->headerData(i, Qt::Horizontal).toString();
        // The extra 16 pixels leave room around the title. A title 70 wide needs 86 and beats the
        // default 80; one 50 wide needs 66, so its column gets 80.
        const int titolo = grid.horizontalHeader()->fontMetrics().horizontalAdvance(testo) + 16;
        grid.setColumnWidth(i, std::max(colonne.at(i).field == QLatin1String("DESCRIZ") ? 240 : 80, titolo));
        // Positions 0 and 1 are code and description, in either order, and keep their title
        // alignment; the optional columns start at 2.
        if (i >= 2)
            grid.model()->setHeaderData(i, Qt::Horizontal, int(Qt::AlignCenter), Qt::TextAlignmentRole);
    }
}

void ApriListini(QWidget *owner, int codArt)
{
    // No pointer is kept, as the form has WA_DeleteOnClose and frees itself. CodArtIniziale must
    // be set before show(), because showEvent reads it on the first showing and not again.
    auto *form = new TLFornitori(owner);
    form->CodArtIniziale = codArt;
    form->show();
}

} // namespace masterdata

namespace {

// Reads one flag of the shared preferences. BuildUi calls this while it makes the grids, so a
// preference changed later reaches a form opened afterwards, not one already on screen.
bool Preferito(const char *column)
{
    TDati::OpenShared(Dati->Preferiti);
    return Dati->Preferiti->FieldByName(QLatin1String(column)).AsBoolean();
}

} // namespace

// Needs the datasets that the constructor has created and OpenDatasets has opened. DBGrid1 gets no
// columns here; they come from the RipristinaClick call that follows in the constructor.
void TLFornitori::BuildUi()
{
    setWindowTitle(QStringLiteral("Gestione Listini"));
    setAttribute(Qt::WA_DeleteOnClose);
    PageControl1 = new QTabWidget(this);

    DBGrid1 = new ui::DBGrid(this);
    DBGrid1->SetDataset(Table1);
    DBGrid2 = new ui::DBGrid(this);
    DBGrid2->SetDataset(Table2);
    DBGrid3 = new ui::DBGrid(this);
    DBGrid3->SetDataset(Table3);
    const bool acqConIva = Preferito("AcqConIva");
    const bool vendConIva = Preferito("VendConIva");
    // Price and discount amount switch together on AcqConIva: PREZZOIC with SCONTOSOLDIIC when it
    // is set, otherwise PREZZOIE with SCONTOSOLDIIE. Keep the two conditions in step, so that a
    // row does not mix the pairs.
    DBGrid2->SetColumns(
        {{QStringLiteral("ID_FOR"), QStringLiteral("Codice")},
         {QStringLiteral("FORNITORE"), QStringLiteral("Fornitore")},
         {QStringLiteral("DIVISA"), QStringLiteral("Divisa")},
         {acqConIva ? QStringLiteral("PREZZOIC") : QStringLiteral("PREZZOIE"), QStringLiteral("Prezzo")},
         {QStringLiteral("SCONTO1"), QStringLiteral("Sc.1")},
         {QStringLiteral("SCONTO2"), QStringLiteral("Sc.2")},
         {QStringLiteral("QNTOMAGGIO"), QStringLiteral("Omaggio")},
         {acqConIva ? QStringLiteral("SCONTOSOLDIIC") : QStringLiteral("SCONTOSOLDIIE"),
          QStringLiteral("Sconto")},
         {QStringLiteral("LOTTOMIN"), QStringLiteral("Lotto Min.")},
         {QStringLiteral("DATAVAL"), QStringLiteral("Validità")},
         {QStringLiteral("ULTVAR"), QStringLiteral("Ult.Var.")},
         {QStringLiteral("ORDINATI"), QStringLiteral("Ordinati")},
         {QStringLiteral("IMPEGNATI"), QStringLiteral("Impegnati")}});
    const bool colonnaCodice = Preferito("ColonnaCodice");
    // ColonnaCodice decides the fourth column: the linked code ID_FOR, or the promotion name from
    // the OFFERTA lookup field that OpenDatasets adds to Table3.
    DBGrid3->SetColumns(
        {{QStringLiteral("LISTINO"), QStringLiteral("Listino")},
         {QStringLiteral("DIVISA"), QStringLiteral("Divisa")},
         {vendConIva ? QStringLiteral("PREZZOIC") : QStringLiteral("PREZZOIE"), QStringLiteral("Prezzo")},
         colonnaCodice ? ui::GridColumn{QStringLiteral("ID_FOR"), QStringLiteral("Codice Collegato")}
                       : ui::GridColumn{QStringLiteral("OFFERTA"), QStringLiteral("Offerta")},
         {QStringLiteral("SCONTO1"), QStringLiteral("Sc.1")},
         {QStringLiteral("SCONTO2"), QStringLiteral("Sc.2")},
         {QStringLiteral("TABELLA"), QStringLiteral("Tabella")},
         {QStringLiteral("NXM"), QStringLiteral("NxM")},
         {QStringLiteral("QNTOMAGGIO"), QStringLiteral("Omaggio")},
         {QStringLiteral("VALOREIE"), QStringLiteral("Sconto")},
         {QStringLiteral("ULTVAR"), QStringLiteral("Ult.Var.")},
         {QStringLiteral("NOTE"), QStringLiteral("Note")}});
    // The filter sits on the grids alone, so Tab keeps its usual meaning on the other widgets.
    for (ui::DBGrid *grid : {DBGrid1, DBGrid2, DBGrid3})
        grid->installEventFilter(this);

    auto *acquisto = new QVBoxLayout;
    acquisto->addWidget(DBGrid2);
    auto *vendita = new QVBoxLayout;
    vendita->addWidget(DBGrid3);
    auto *destra = new QVBoxLayout;
    destra->addWidget(ui::Group(QStringLiteral("Acquisto"), acquisto, this));
    destra->addWidget(ui::Group(QStringLiteral("Vendita"), vendita, this));
    auto *listino = new QHBoxLayout;
    listino->addWidget(DBGrid1, 2);
    listino->addLayout(destra, 3);
    ui::AddPage(PageControl1, QStringLiteral("&Listino"), listino);

    RadioCodice = new QRadioButton(QStringLiteral("Codice"), this);
    RadioDescrizione = new QRadioButton(QStringLiteral("Descrizione"), this);
    RadioCodice->setChecked(true);
    auto *ordinamento = new QVBoxLayout;
    ordinamento->addWidget(RadioCodice);
    ordinamento->addWidget(RadioDescrizione);
    CheckOrdine = new QCheckBox(QStringLiteral("Cambia ordine visualizzazione colonne"), this);
    CheckOrdine->setChecked(true);
    auto *colonne = new QVBoxLayout;
    // Ticked and disabled, these two boxes tell the user that both columns are fixed. No member
    // holds them, because ApplicaClick has nothing to read from them.
    for (const char *fixed : {"Codice Articolo", "Descrizione"}) {
        auto *box = new QCheckBox(QString::fromUtf8(fixed), this);
        box->setChecked(true);
        box->setEnabled(false);
        colonne->addWidget(box);
    }
    CheckScorta = new QCheckBox(QStringLiteral("Scorta Minima"), this);
    CheckPosizione = new QCheckBox(QStringLiteral("Posizione"), this);
    CheckConfezione = new QCheckBox(QStringLiteral("Confezione"), this);
    CheckIva = new QCheckBox(QStringLiteral("Aliquota Iva"), this);
    for (QCheckBox *box : {CheckScorta, CheckPosizione, CheckConfezione, CheckIva})
        colonne->addWidget(box);
    auto *applica = new QPushButton(QStringLiteral("A&pplica"), this);
    auto *ripristina = new QPushButton(QStringLiteral("&Ripristina"), this);
    connect(applica, &QPushButton::clicked, this, &TLFornitori::ApplicaClick);
    connect(ripristina, &QPushButton::clicked, this, &TLFornitori::RipristinaClick);
    auto *avanzate = new QVBoxLayout;
    avanzate->addWidget(ui::Group(QStringLiteral("Ordinamento Articoli"), ordinamento, this));
    avanzate->addWidget(CheckOrdine);
    avanzate->addWidget(ui::Group(QStringLiteral("Colonne da visualizzare:"), colonne, this));
    avanzate->addLayout(ui::ButtonRow({applica, ripristina}));
    avanzate->addStretch();
    ui::AddPage(PageControl1, QStringLiteral("&Proprietà Avanzate "), avanzate);

    Button1 = new QPushButton(QStringLiteral("&Stampa"), this);
    Button2 = new QPushButton(QStringLiteral("&Info..."), this);
    Button3 = new QPushButton(QStringLiteral("&Trova..."), this);
    Button4 = new QPushButton(QStringLiteral("&Esci"), this);
    // Push buttons in a QDialog are auto-default, so Enter pressed elsewhere in the dialog could
    // click one of them; this turns that off.
    for (QPushButton *b : {Button1, Button2, Button3, Button4})
        b->setAutoDefault(false);
    ui::SetCancelButton(this, Button4);
    connect(Button1, &QPushButton::clicked, this, &TLFornitori::Button1Click);
    connect(Button4, &QPushButton::clicked, this, &QWidget::close);

    // Adding the action to the dialog makes its key work wherever the focus is in this window. The
    // same objects go into the grids' context menus below, so key and menu entry share one enabled
    // state.
    auto action = [this](const QString &text, const QKeySequence &key) {
        auto *a = new QAction(text, this);
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        return a;
    };
    Articoli1 = action(QStringLiteral("Articoli"), QKeySequence(Qt::Key_F2));
    connect(Articoli1, &QAction::triggered, this, [this] { DBGrid1->setFocus(); });
    Trova1 = action(QStringLiteral("Trova"), QKeySequence(Qt::Key_F5));
    Info1 = action(QStringLiteral("Info"), QKeySequence(Qt::Key_F12));
    Anagrafica1 = action(QStringLiteral("Anagrafica"), QKeySequence(Qt::CTRL | Qt::Key_A));
    Ordine1 = action(QStringLiteral("Ordini"), QKeySequence(Qt::CTRL | Qt::Key_O));
    Impegnativi1 = action(QStringLiteral("Impegnativi"), QKeySequence(Qt::CTRL | Qt::Key_G));
    // Shared by F5 and the button. A codArt of 0 stands for no choice and leaves the current row
    // alone; any other moves Table1, and the detail grids follow through the master sources.
    auto trova = [this] {
        int codArt = 0;
        ui::Guarded([&] { codArt = masterdata::ScegliArticolo(this); });
        if (codArt != 0) ui::Guarded([&] { Table1->Locate(QStringLiteral("COD_ART"), codArt); });
    };
    connect(Trova1, &QAction::triggered, this, trova);
    connect(Button3, &QPushButton::clicked, this, trova);
    connect(Anagrafica1, &QAction::triggered, this, [this] {
        // An empty table has no current row to take COD_ART from.
        if (Table1->IsEmpty()) return;
        masterdata::ApriArticolo(this, Table1->FieldByName(QStringLiteral("COD_ART")).AsInteger());
    });
    // The article information and the order requests belong to other parts of the program:
    // they are offered once those are wired in.
    for (QAction *a : {Info1, Ordine1, Impegnativi1})
        a->setEnabled(false);
    Button2->setEnabled(false);
    for (ui::DBGrid *grid : {DBGrid1, DBGrid2, DBGrid3}) {
        // With this policy Qt builds the menu from the grid's own action list, in the order given
        // here.
        grid->setContextMenuPolicy(Qt::ActionsContextMenu);
        grid->addActions({Anagrafica1, Articoli1, Trova1, Info1, Ordine1, Impegnativi1});
    }

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(ui::ButtonRow({Button1, Button2, Button3, Button4}));
    resize(1100, 560);
}

// The order matters: lookup sources are opened and extra fields declared before the tables that
// use them open, and each detail query gets its master before its own Open, because its parameters
// take their values from the master's current row.
void TLFornitori::OpenDatasets()
{
    TDati::OpenShared(Dati->Reparti);
    TDati::OpenShared(Dati->Calendario);
    Table1->AddCalcField(QStringLiteral("IVA"), db::FieldType::Float)
        .SetDisplayFormat(QStringLiteral("#0.##"));
    // The rate is two steps from the article: COD_REP leads to the department, whose cod_iva leads
    // to the rate. Each calculation of a row costs one select. When the join finds nothing the
    // field is left unset, so a missing rate is not turned into 0.
    Table1->OnCalcFields = [](db::Dataset &ds) {
        const QVariant iva = Dati->Database2->SelectValue(
            QStringLiteral(
                "select i.ali_iva from reparti r join iva i on i.cod_iva=r.cod_iva where r.cod_rep=?"),
            {ds[QStringLiteral("COD_REP")].Value()});
        if (!iva.isNull()) ds[QStringLiteral("IVA")].SetValue(iva);
    };
    Table1->SetIndexFieldNames(QStringLiteral("ID_ART"));

    Fornitori->Open();
    for (const char *name : {"PREZZOIE", "PREZZOIC", "SCONTOSOLDIIE", "SCONTOSOLDIIC"})
        Dati->Display(Table2->AddField(QLatin1String(name)));
    // COD_FOR of the purchase row is matched with COD_CLI in Fornitori, and NOMINATIVO becomes the
    // name shown.
    Table2->AddLookupField(QStringLiteral("FORNITORE"), db::FieldType::String, 40, Fornitori,
                           QStringLiteral("COD_FOR"), QStringLiteral("COD_CLI"),
                           QStringLiteral("NOMINATIVO"));
    Table2->AddCalcField(QStringLiteral("GIACENZA"), db::FieldType::Float);
    // Adds up GIACENZA1 to GIACENZA5 of the row: 3, 0, 2, 0 and 1 give 6.
    Table2->OnCalcFields = [](db::Dataset &ds) {
        double giacenza = 0;
        for (int i = 1; i <= 5; ++i)
            giacenza += ds[QStringLiteral("GIACENZA%1").arg(i)].AsFloat();
        ds[QStringLiteral("GIACENZA")].SetAsFloat(giacenza);
    };
    for (const char *name : {"PREZZOIE", "PREZZOIC", "VALOREIE"})
        Dati->Display(Table3->AddField(QLatin1String(name)));
    // The promotion's name, start and end are all found in Calendario through COD_PER, which has
    // the same name on both sides.
    Table3->AddLookupField(QStringLiteral("OFFERTA"), db::FieldType::String, 30, Dati->Calendario,
                           QStringLiteral("COD_PER"), QStringLiteral("COD_PER"),
                           QStringLiteral("PROMOZIONE"));
    Table3->AddLookupField(QStringLiteral("INIZIOOFF"), db::FieldType::DateTime, 0, Dati->Calendario,
                           QStringLiteral("COD_PER"), QStringLiteral("COD_PER"), QStringLiteral("INIZIO"));
    Table3->AddLookupField(QStringLiteral("FINEOFF"), db::FieldType::DateTime, 0, Dati->Calendario,
                           QStringLiteral("COD_PER"), QStringLiteral("COD_PER"), QStringLiteral("FINE"));

    Table1->Open();
    Table2->SetMasterSource(Table1, QStringLiteral("COD_ART"), QStringLiteral("COD_ART"));
    Table2->Open();
    // With advanced lists the sale lists follow the current purchase row (its article and its code
    // row); otherwise the article, so that its prices show even while it has no purchase row.
    if (app::SettingYes(QStringLiteral("GestioneAvanzataListini")))
        Table3->SetMasterSource(Table2, QStringLiteral("COD_ART;COD_ALT"), QStringLiteral("COD_ART;COD_ALT"));
    else
        Table3->SetMasterSource(Table1, QStringLiteral("COD_ART"), QStringLiteral("COD_ART"));
    Table3->Open();
}

TLFornitori::TLFornitori(QWidget *owner) : QDialog(owner)
{
    Table1 = new db::Table(Dati->Database2, QStringLiteral("ARTICOLI"), this);
    Table2 = new db::Query(Dati->Database2, this);
    Table2->SetSQL(QStringList{QStringLiteral("select * from listfor"),
                               QStringLiteral("where cod_art=:cod_art"), QStringLiteral("order by id_for")});
    // This statement and the master source set in OpenDatasets depend on the same setting and must
    // change together: cod_alt gets its value from Table2, and with Table1 as master there is no
    // COD_ALT link to fill it.
    Table3 = new db::Query(Dati->Database2, this);
    // With advanced lists only the sale lists of the current supplier code show.
    Table3->SetSQL(QStringList{QStringLiteral("select * from listcli"),
                               app::SettingYes(QStringLiteral("GestioneAvanzataListini"))
                                   ? QStringLiteral("where cod_art=:cod_art and cod_Alt=:cod_alt")
                                   : QStringLiteral("where cod_art=:cod_art"),
                               QStringLiteral("order by listino")});
    Fornitori =
        new db::Query(Dati->Database2, QStringLiteral("select * from fornitori order by cod_cli"), this);
    OpenDatasets();
    BuildUi();
    RipristinaClick();
    PageControl1->setCurrentIndex(0);
    LFornitori = this;
}

TLFornitori::~TLFornitori()
{
    if (LFornitori == this) LFornitori = nullptr;
}

void TLFornitori::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog gets a show event again when it reappears after being hidden; the flag keeps that
    // from throwing the user back to the starting article.
    if (m_shown) return;
    m_shown = true;
    if (CodArtIniziale > 0) Table1->Locate(QStringLiteral("COD_ART"), CodArtIniziale);
    DBGrid1->setFocus();
}

void TLFornitori::ApplicaClick()
{
    masterdata::ColonneArticoli scelta;
    scelta.perDescrizione = RadioDescrizione->isChecked();
    scelta.ordineColonne = CheckOrdine->isChecked();
    scelta.confezione = CheckConfezione->isChecked();
    scelta.scortaMinima = CheckScorta->isChecked();
    scelta.posizione = CheckPosizione->isChecked();
    scelta.aliquotaIva = CheckIva->isChecked();
    try {
        // The index follows the chosen radio button even when ordineColonne is off, so the list
        // can be sorted by description with the code still in the first column. A failure is shown
        // and ends here: the columns are still applied.
        Table1->SetIndexFieldNames(scelta.perDescrizione ? QStringLiteral("DESCRIZ")
                                                         : QStringLiteral("ID_ART"));
        Table1->Open();
    } catch (const std::exception &error) {
        ui::ShowError(error);
    }
    masterdata::ApplicaColonne(*DBGrid1, scelta);
    PageControl1->setCurrentIndex(0);
}

// Resets the controls and then goes through ApplicaClick, so a reset and a manual choice share one
// path. The constructor relies on this for the starting sort order and columns.
void TLFornitori::RipristinaClick()
{
    RadioCodice->setChecked(true);
    CheckOrdine->setChecked(true);
    for (QCheckBox *box : {CheckScorta, CheckPosizione, CheckConfezione, CheckIva})
        box->setChecked(false);
    ApplicaClick();
}

void TLFornitori::Button1Click()
{
    // The selection form is a child of this one and is destroyed with it at the latest; closed on
    // its own, it frees itself.
    auto *selezione = new TSListini(this, TSListini::Proprietario::LFornitori);
    selezione->setAttribute(Qt::WA_DeleteOnClose);
    selezione->show();
}

// Makes Tab and Shift+Tab circle through the three grids.
bool TLFornitori::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            const QList<ui::DBGrid *> order{DBGrid1, DBGrid2, DBGrid3};
            const int at = int(order.indexOf(static_cast<ui::DBGrid *>(watched)));
            if (at >= 0) {
                // Going back is a step of 2, which modulo 3 equals -1 without the negative
                // remainder C++ would give. Shift+Tab on DBGrid1 gives (0 + 2) % 3 = 2, DBGrid3;
                // Tab on DBGrid3 gives (2 + 1) % 3 = 0, DBGrid1.
                const int step = key->key() == Qt::Key_Backtab ? 2 : 1;
                order.at((at + step) % 3)->setFocus();
                // The key is consumed here, or the grid would handle Tab as well.
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
