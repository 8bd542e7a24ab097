/*
 * Shows kits in one grid and the components of the current kit in another, with the kit's cost and
 * theoretical availability below. ArchivioDistinta holds both datasets and does the data work; the
 * form passes commands to it, mostly through ui::Guarded, and then redraws the totals with
 * CalcDis. A RecordEditor on the component table supplies the navigator, the menu and the handling
 * of a pending edit. Dataset signals also trigger CalcDis, so moving to another kit or changing a
 * component row refreshes the labels without a command.
 */
#include "masterdata/Distinta.h"

#include "app/Commands.h"
#include "app/Dati.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "masterdata/Articoli.h"
#include "masterdata/ArticoliListino.h"
#include "masterdata/DistintaCalcolo.h"
#include "masterdata/Icone.h"
#include "masterdata/RArticoli.h"
#include "masterdata/RecordEditor.h"
#include "masterdata/RepDist.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/MissingField.h"
#include "platform/ui/Modal.h"
#include "printing/Stampa.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using masterdata::ArchivioDistinta;

namespace {
// Must match the position of CODICE in the SetColumns call of BuildComponenti, because the button
// handler compares against it.
constexpr int kColonnaCodice = 0; // "Codice" of the component grid

// Creates a menu command whose shortcut also works while the menu is closed: adding the action to
// the form is what activates the key. The context limits it to focus inside this form, so the same
// key in another open window is left alone. The form owns the action.
QAction *Comando(QWidget *form, QMenu *menu, const QString &caption, const QKeySequence &key)
{
    auto *action = new QAction(caption, form);
    action->setShortcut(key);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    form->addAction(action);
    menu->addAction(action);
    return action;
}
} // namespace

// --- Layout ---------------------------------------------------------------------------------------

QWidget *TFDistinta::BuildComponenti()
{
    // The page has no parent here; it gets one when BuildUi adds it to the tab widget.
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    DBGrid2 = new ui::DBGrid(page);
    DBGrid2->SetDataset(Archivio->Table2);
    DBGrid2->SetColumns({{.field = QStringLiteral("CODICE"),
                          .title = QStringLiteral("Codice"),
                          .button = true,
                          .enterPresses = true},
                         {QStringLiteral("DESCRIZIONE"), QStringLiteral("Descrizione")},
                         {QStringLiteral("PEZZI"), QStringLiteral("Quantità")},
                         {QStringLiteral("COSTO"), QStringLiteral("Costo")}});
    // Options are set after the columns.
    ui::GridOptions options;
    options.editing = true;
    options.autoEdit = true; // typing a quantity edits the component, as the grid always did
    DBGrid2->SetOptions(options);
    // "Codice" shows the component's code row (COD_ALT), which a component requires.
    ui::ColumnStandsFor(*DBGrid2, QStringLiteral("CODICE"), QStringLiteral("COD_ALT"));
    m_editor->AttachGrid(DBGrid2);
    // The form's eventFilter needs this to see Tab before the grid does.
    DBGrid2->installEventFilter(this);
    connect(DBGrid2, &ui::DBGrid::ButtonClicked, this, [this](int, int column, const QString &) {
        if (column == kColonnaCodice) ScegliComponente();
    });
    layout->addWidget(DBGrid2, 1);

    auto *totali = new QFormLayout;
    LabelDescrizione = new QLabel(page);
    LabelCosto = new QLabel(page);
    LabelDisponibilita = new QLabel(page);
    totali->addRow(LabelDescrizione);
    totali->addRow(QStringLiteral("Costo Distinta"), LabelCosto);
    totali->addRow(QStringLiteral("Disponibilità teorica"), LabelDisponibilita);
    layout->addLayout(totali);

    auto *barra = new QHBoxLayout;
    auto *stampa = new QToolButton(page);
    stampa->setIcon(masterdata::Icona(masterdata::Figura::Stampa));
    stampa->setToolTip(QStringLiteral("Stampa"));
    connect(stampa, &QToolButton::clicked, this, &TFDistinta::StampaClick);
    barra->addWidget(stampa);
    // There are no confirm or cancel buttons on the navigator; the form's own Conferma and Annulla
    // buttons do that work.
    m_editor->Navigator()->SetVisibleButtons(ui::NavButton::First | ui::NavButton::Prior |
                                             ui::NavButton::Next | ui::NavButton::Last |
                                             ui::NavButton::Insert | ui::NavButton::Delete);
    barra->addWidget(m_editor->Navigator());
    barra->addStretch(1);
    layout->addLayout(barra);
    return page;
}

// The controls here are not connected to anything themselves. Their state is read when Applica is
// pressed, so ticking a box changes nothing until then.
QWidget *TFDistinta::BuildAvanzate()
{
    auto *page = new QWidget;
    auto *layout = new QFormLayout(page);
    ComboOrdinamento = new QComboBox(page);
    ComboOrdinamento->addItems({QStringLiteral("Codice"), QStringLiteral("Descrizione")});
    layout->addRow(QStringLiteral("Ordinamento Articoli"), ComboOrdinamento);
    CheckOrdineColonne = new QCheckBox(QStringLiteral("Cambia ordine visualizzazione colonne"), page);
    // This starting state is repeated in RipristinaClick; change both together.
    CheckOrdineColonne->setChecked(true);
    layout->addRow(CheckOrdineColonne);
    CheckScorta = new QCheckBox(QStringLiteral("Scorta Minima"), page);
    CheckPosizione = new QCheckBox(QStringLiteral("Posizione"), page);
    CheckConfezione = new QCheckBox(QStringLiteral("Confezione"), page);
    CheckDistinta = new QCheckBox(QStringLiteral("Distinta Base"), page);
    for (QCheckBox *box : {CheckScorta, CheckPosizione, CheckConfezione, CheckDistinta})
        layout->addRow(box);
    auto *applica = new QPushButton(QStringLiteral("A&pplica"), page);
    auto *ripristina = new QPushButton(QStringLiteral("&Ripristina"), page);
    connect(applica, &QPushButton::clicked, this, &TFDistinta::ApplicaClick);
    connect(ripristina, &QPushButton::clicked, this, &TFDistinta::RipristinaClick);
    layout->addRow(ui::ButtonRow({applica, ripristina}, Qt::AlignLeft));
    return page;
}

// Needs Archivio and m_editor to exist already, since the grids, the navigator and the menu are
// taken from them. The constructor calls it before opening the data.
void TFDistinta::BuildUi()
{
    setWindowTitle(QStringLiteral("Distinta Base"));
    auto *layout = new QVBoxLayout(this);
    auto *splitter = new QSplitter(this);
    DBGrid1 = new ui::DBGrid(splitter);
    DBGrid1->SetDataset(Archivio->Query1);
    DBGrid1->SetColumns({{QStringLiteral("ID_ART"), QStringLiteral("Codice Articolo")},
                         {QStringLiteral("DESCRIZ"), QStringLiteral("Descrizione")}});
    DBGrid1->installEventFilter(this);
    // Moving to another kit leaves the component being edited first.
    DBGrid1->BeforeMove = [this] { return m_editor->Leave(Archivio->Table2); };
    PageControl1 = new QTabWidget(splitter);
    TabComponenti = BuildComponenti();
    TabAvanzate = BuildAvanzate();
    PageControl1->addTab(TabComponenti, QStringLiteral("Elenco Componenti"));
    PageControl1->addTab(TabAvanzate, QStringLiteral("Proprietà Avanzate"));
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);

    BitBtnConferma = new QPushButton(QStringLiteral("&Conferma"), this);
    BitBtnAnnulla = new QPushButton(QStringLiteral("&Annulla"), this);
    BitBtnTrova = new QPushButton(QStringLiteral("&Trova..."), this);
    BitBtnEsci = new QPushButton(QStringLiteral("&Esci"), this);
    layout->addLayout(ui::ButtonRow({BitBtnConferma, BitBtnAnnulla, BitBtnTrova, BitBtnEsci}));
    connect(BitBtnConferma, &QPushButton::clicked, this, &TFDistinta::ConfermaClick);
    connect(BitBtnAnnulla, &QPushButton::clicked, this, &TFDistinta::AnnullaClick);
    connect(BitBtnTrova, &QPushButton::clicked, this, &TFDistinta::TrovaClick);
    connect(BitBtnEsci, &QPushButton::clicked, this, &TFDistinta::EsciClick);
    ui::SetCancelButton(this, BitBtnEsci);

    QMenu *menu = m_editor->PopupMenu();
    // Editing starts by typing in the grid and searching has its own button, so these two menu
    // entries are hidden.
    m_editor->Action(masterdata::RecordEditor::MenuItem::Modifica)->setVisible(false);
    m_editor->Action(masterdata::RecordEditor::MenuItem::Trova)->setVisible(false);
    QAction *stampa = m_editor->Action(masterdata::RecordEditor::MenuItem::Stampa);
    stampa->setShortcut(QKeySequence(Qt::Key_F4));
    connect(Comando(this, menu, QStringLiteral("Articoli"), QKeySequence(Qt::Key_F2)), &QAction::triggered,
            this, [this] { DBGrid1->setFocus(); });
    connect(Comando(this, menu, QStringLiteral("Anagrafica"), QKeySequence(Qt::CTRL | Qt::Key_A)),
            &QAction::triggered, this, &TFDistinta::AnagraficaClick);
    connect(Comando(this, menu, QStringLiteral("Imposta Listino Vendita"), QKeySequence(Qt::Key_F6)),
            &QAction::triggered, this, &TFDistinta::ImpostaListinoClick);
}

// --- Creation -------------------------------------------------------------------------------------

TFDistinta::TFDistinta(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FDistinta"));
    // Closing the window deletes the form, so callers create it with new and must not keep using
    // it after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    Archivio = new ArchivioDistinta(this);
    m_editor = new masterdata::RecordEditor(this, Archivio->Table2);
    m_editor->Print = [this] { StampaClick(); };
    // The editor's own confirm and cancel are routed to the same methods as the buttons, so both
    // ways also refresh the totals.
    m_editor->OwnConferma = [this] { return ConfermaClick(); };
    m_editor->OwnAnnulla = [this] { AnnullaClick(); };
    // Before an insert, the component page is brought forward and its grid focused, so typing goes
    // to the new row. Returning true lets the action go on.
    m_editor->BeforeAction = [this](ui::NavButton button) {
        if (button == ui::NavButton::Insert) {
            PageControl1->setCurrentWidget(TabComponenti);
            DBGrid2->setFocus();
        }
        return true;
    };
    BuildUi();
    ui::Guarded([this] { Archivio->Apri(); });
    connect(Archivio->Query1, &db::Dataset::CurrentChanged, this, [this] { CalcDis(); });
    // A quantity typed in the grid counts in the totals at once, before its row is posted.
    connect(Archivio->Table2, &db::Dataset::RowChanged, this, [this] { CalcDis(); });
    resize(900, 520);
}

TFDistinta::~TFDistinta() = default;

void TFDistinta::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window can be shown more than once, for example after being hidden. Positioning happens
    // the first time, so later shows keep the user's current kit.
    if (m_shown) return;
    m_shown = true;
    ui::Guarded([this] {
        // A positive article code selects that kit; zero or less starts at the first row.
        if (CodArtIniziale > 0)
            Archivio->Query1->Locate(QStringLiteral("COD_ART"), CodArtIniziale);
        else
            Archivio->Query1->First();
    });
    // Called directly so that the labels are filled even when the positioning leaves the current
    // row where it was.
    CalcDis();
}

void TFDistinta::closeEvent(QCloseEvent *event)
{
    // Archivio->Esci must run once per form. Closing from the window frame reaches it here, while
    // EsciClick has already set the flag and called it.
    if (!m_exited) {
        m_exited = true;
        ui::Guarded([this] { Archivio->Esci(); });
    }
    QDialog::closeEvent(event);
}

bool TFDistinta::eventFilter(QObject *watched, QEvent *event)
{
    // Tab moves between the two grids.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Tab) {
        // The tab page is switched first because a grid on a hidden page cannot take the focus.
        // Returning true stops the grid from also using the key. Shift+Tab arrives as a different
        // key and keeps its normal behaviour.
        if (watched == DBGrid1) {
            PageControl1->setCurrentWidget(TabComponenti);
            DBGrid2->setFocus();
            return true;
        }
        if (watched == DBGrid2) {
            DBGrid1->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// --- Commands -------------------------------------------------------------------------------------

void TFDistinta::CalcDis()
{
    masterdata::TotaliKit totali;
    if (!ui::Guarded([&] { totali = Archivio->CalcDis(); })) return;
    LabelCosto->setText(totali.costo.ToString(2));
    LabelDisponibilita->setText(masterdata::TestoDisponibilita(totali));
    // The query may be closed or have no rows, and then there is no description to read, so the
    // label is emptied.
    LabelDescrizione->setText(Archivio->Query1->Active() && !Archivio->Query1->IsEmpty()
                                  ? Archivio->Query1->FieldByName(QStringLiteral("DESCRIZ")).AsString()
                                  : QString());
}

// Returns whether the confirmation went through, which the editor receives through OwnConferma.
// The totals are recalculated after a failure too, so they follow whatever the archive then holds.
bool TFDistinta::ConfermaClick()
{
    const bool fatto = ui::Guarded([this] { Archivio->Conferma(); });
    CalcDis();
    return fatto;
}

void TFDistinta::AnnullaClick()
{
    ui::Guarded([this] { Archivio->Annulla(); });
    CalcDis();
}

void TFDistinta::TrovaClick()
{
    const int codArt = masterdata::ScegliArticolo(this);
    // Zero or less means no article was chosen, and the kit stays as it is. When the search moves
    // the current row, the CurrentChanged connection updates the totals.
    if (codArt > 0) ui::Guarded([&] { Archivio->Query1->Locate(QStringLiteral("COD_ART"), codArt); });
}

void TFDistinta::EsciClick()
{
    // Set before close(), which leads to closeEvent; otherwise Esci would run a second time there.
    m_exited = true;
    ui::Guarded([this] { Archivio->Esci(); });
    close();
}

void TFDistinta::StampaClick()
{
    ui::Guarded([this] { printing::StampaReport(this, 49); });
}

void TFDistinta::AnagraficaClick()
{
    // With the focus in the component grid and at least one row there, the command opens the
    // component's article. In other cases it opens the current kit, and with no valid code it does
    // nothing.
    const bool componente = DBGrid2->hasFocus() && !Archivio->Table2->IsEmpty();
    const int codArt = componente ? Archivio->Table2->FieldByName(QStringLiteral("COMPONENTE")).AsInteger()
                                  : Archivio->KitCorrente();
    if (codArt > 0) masterdata::ApriArticolo(this, codArt);
}

// Lets the user pick an article for the component row. The inner block destroys the picker before
// the row is changed, so the two codes are copied out first. A code of zero or less leaves the row
// untouched.
void TFDistinta::ScegliComponente()
{
    int codArt = 0, codAlt = 0;
    {
        TRArticoli picker(this);
        ui::ShowModal(&picker);
        codArt = picker.CodArtScelto();
        codAlt = picker.CodAltScelto();
    }
    if (codArt <= 0) return;
    if (!ui::Guarded([&] { Archivio->ImpostaComponente(codArt, codAlt); })) return;
    // Column 2 is PEZZI, counting from CODICE as 0, so the user can type the quantity straight
    // after choosing the article.
    DBGrid2->setCurrentIndex(DBGrid2->model()->index(DBGrid2->currentIndex().row(), 2));
}

// Offers the kit's cost as the basis for its sale price list. It does nothing when the session
// blocks price lists, when no kit is current, or when the edited component cannot be left.
void TFDistinta::ImpostaListinoClick()
{
    if (app::CurrentSession().flags.bloccoListiniArticoli) return;
    const int kit = Archivio->KitCorrente();
    if (kit <= 0) return;
    // The command ends the transaction: a component being edited is settled first.
    if (!m_editor->Leave(Archivio->Table2)) return;
    // Calculated after Leave, so the cost includes the component that was just settled.
    const masterdata::TotaliKit totali = Archivio->CalcDis();
    masterdata::RichiestaListino richiesta;
    richiesta.codArt = kit;
    richiesta.idArt = Archivio->Query1->FieldByName(QStringLiteral("ID_ART")).AsString();
    richiesta.descrizione = Archivio->Query1->FieldByName(QStringLiteral("DESCRIZ")).AsString();
    // The sign is dropped: a total of -12.50 is passed on as 12.50, both as the last cost and as
    // the starting value.
    richiesta.ultimoCosto = std::abs(totali.costo.ToDouble());
    richiesta.valore = richiesta.ultimoCosto;
    richiesta.quantita = 1;
    richiesta.etichettaCosto = QStringLiteral("Costo Scorte");
    richiesta.bloccaPrezzi = true;
    masterdata::ImpostaListinoVendita(this, richiesta);
    CalcDis();
}

// Applies the advanced options to the kit grid, rebuilding the column list from scratch each time.
// For example, with Descrizione as the order, the column box ticked and Scorta Minima ticked, the
// list starts as ID_ART, DESCRIZ, SCORTAMIN and ends as DESCRIZ, ID_ART, SCORTAMIN.
void TFDistinta::ApplicaClick()
{
    // Index 1 is Descrizione in the combo, so the order of its entries matters here and in the
    // column swap below.
    ui::Guarded([this] { Archivio->Ordina(ComboOrdinamento->currentIndex() == 1); });
    QList<ui::GridColumn> columns{{QStringLiteral("ID_ART"), QStringLiteral("Codice Articolo")},
                                  {QStringLiteral("DESCRIZ"), QStringLiteral("Descrizione")}};
    // Ticked columns are added in the order of this table, which differs from the order of the
    // boxes on the page: Confezione comes before Scorta Minima.
    const struct {
        QCheckBox *box;
        const char *field;
        const char *title;
    } optional[] = {{CheckConfezione, "CONFEZIONE", "Confez."},
                    {CheckScorta, "SCORTAMIN", "Scorta Minima"},
                    {CheckPosizione, "POSIZIONE", "Posizione"},
                    {CheckDistinta, "DISTINTA", "Distinta"}};
    for (const auto &o : optional)
        if (o.box->isChecked()) columns << ui::GridColumn{QLatin1String(o.field), QLatin1String(o.title)};
    // The sort column first, when asked.
    if (CheckOrdineColonne->isChecked() && ComboOrdinamento->currentIndex() == 1)
        std::swap(columns[0], columns[1]);
    DBGrid1->SetColumns(columns);
    PageControl1->setCurrentWidget(TabComponenti);
}

// Puts the controls back to their starting state, then runs ApplicaClick, because setting them
// alone does not touch the grid. The result is order by code and the two basic columns.
void TFDistinta::RipristinaClick()
{
    ComboOrdinamento->setCurrentIndex(0);
    CheckOrdineColonne->setChecked(true);
    for (QCheckBox *box : {CheckScorta, CheckPosizione, CheckConfezione, CheckDistinta})
        box->setChecked(false);
    ApplicaClick();
}

// --- Registration ---------------------------------------------------------------------------------

namespace masterdata {

void ApriDistinta(QWidget *owner, int codArt)
{
    auto *form = new TFDistinta(owner);
    // Must be set before show(), since showEvent reads it the first time the form appears.
    form->CodArtIniziale = codArt;
    form->show();
}

void RegisterDistintaForms()
{
    app::FormCommand distinta;
    // The command just creates the form and hands it back without showing it or setting a starting
    // kit.
    distinta.create = [](QWidget *owner) -> QWidget * { return new TFDistinta(owner); };
    app::CommandRegistry::Instance().Register(app::Command::DistintaBase, distinta);
    RegisterDistintaReport();
}

} // namespace masterdata
