/*
 * Lets the user pick, edit or create journal templates and copies them to or from the entry of the
 * journal window that opened it. The data work is done by ModelliPrimanota; the code here binds
 * its two tables to the controls and decides when typed text is stored or dropped. Applying stores
 * what is being typed, appends the template's lines to the entry and closes; importing goes the
 * other way and stays open for naming the new template. Both ways out raise m_lasciata before the
 * window hides, which keeps the name box from posting as it loses the focus.
 */
#include "bookkeeping/ModPrima.h"

#include "app/Dati.h"
#include "bookkeeping/ModPrimaDati.h"
#include "bookkeeping/PrimanotaForm.h"
#include "bookkeeping/RicSot.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"

#include <QApplication>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

void TFModPrima::BuildUi()
{
    setWindowTitle(QStringLiteral("Modelli Primanota"));
    PageControl1 = new QTabWidget(this);

    Ricerca = new QLineEdit(this);
    DBGrid1 = new ui::DBGrid(this);
    DBGrid1->SetDataset(Modelli->ModPrima);
    DBGrid1->SetColumns({{QStringLiteral("Des_Schema"), QStringLiteral("Descrizione Modello")}});
    auto *modelli = new QVBoxLayout;
    auto *cerca = new QFormLayout;
    ui::AddLabelled(cerca, QStringLiteral("Ricerca"), Ricerca);
    modelli->addLayout(cerca);
    modelli->addWidget(DBGrid1, 1);
    TabModelli = ui::AddPage(PageControl1, QStringLiteral("Modelli"), modelli);

    DBEdit1 = new ui::DBEdit(Modelli->ModPrima, QStringLiteral("Des_Schema"), this);
    DBEdit1->setMaxLength(30);
    // Typing the name of the template shown (a new one after "&Importa" included) edits it;
    // with no template there is nothing to name until "Inserisci" or "&Importa" makes one.
    const auto modelloMostrato = [this] {
        db::Table &modelli = *Modelli->ModPrima;
        return modelli.Active() && !modelli.IsEmpty();
    };
    DBEdit1->SetStartEdit(
        [this, modelloMostrato] {
            if (!modelloMostrato()) return false;
            // Only a template at rest needs Edit(). A new one is already in insert state and goes
            // on taking the text.
            if (Modelli->ModPrima->State() == db::DataSetState::Browse) Modelli->ModPrima->Edit();
            return true;
        },
        modelloMostrato);
    // None of the buttons listed starts an edit: typing in DBEdit1 does that for the name.
    DBNavigator1 = new ui::DBNavigator(
        Modelli->ModPrima,
        ui::NavButton::First | ui::NavButton::Prior | ui::NavButton::Next | ui::NavButton::Last |
            ui::NavButton::Insert | ui::NavButton::Delete | ui::NavButton::Post | ui::NavButton::Cancel,
        this);
    DBGrid2 = new ui::DBGrid(this);
    DBGrid2->SetDataset(Modelli->DettPrima);
    // Conto and Partita are calculated from the line's codes. The account is therefore chosen
    // through the button in the Conto column, which leads to ScegliConto, and that method writes
    // Cod_Mas and Cod_Sub.
    DBGrid2->SetColumns({{.field = QStringLiteral("Conto"),
                          .title = QStringLiteral("Conto"),
                          .button = true,
                          .enterPresses = true},
                         {QStringLiteral("Partita"), QStringLiteral("Partita")},
                         {QStringLiteral("Descrizione"), QStringLiteral("Descrizione")},
                         {QStringLiteral("Segno"), QStringLiteral("AD")}});
    DBGrid2->SetOptions({true, true, true, false});
    auto *avanzate = new QVBoxLayout;
    auto *descrizione = new QFormLayout;
    ui::AddLabelled(descrizione, QStringLiteral("Descrizione Modello"), DBEdit1);
    avanzate->addWidget(DBNavigator1);
    avanzate->addLayout(descrizione);
    avanzate->addWidget(DBGrid2, 1);
    TabAvanzate = ui::AddPage(PageControl1, QStringLiteral("Avanzate"), avanzate);

    Applica = new QPushButton(QStringLiteral("A&pplica"), this);
    Importa = new QPushButton(QStringLiteral("&Importa"), this);
    Annulla = new QPushButton(QStringLiteral("&Annulla"), this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(ui::ButtonRow({Applica, Importa, Annulla}));
    ui::SetCancelButton(this, Annulla);

    connect(Applica, &QPushButton::clicked, this, &TFModPrima::ApplicaModello);
    connect(Importa, &QPushButton::clicked, this, &TFModPrima::ImportaMovimento);
    connect(Annulla, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGrid1, &ui::DBGrid::Chosen, this, &TFModPrima::ApplicaModello);
    // textEdited fires for typing only, not for text set by code. Each keystroke moves the current
    // template, which is the one "A&pplica" and Return then use.
    connect(Ricerca, &QLineEdit::textEdited, this, [this](const QString &text) {
        ui::Guarded([this, &text] {
            Modelli->ModPrima->Locate(QStringLiteral("Des_Schema"), text, {true, true});
        });
    });
    connect(Ricerca, &QLineEdit::returnPressed, this, &TFModPrima::ApplicaModello);
    connect(DBGrid2, &ui::DBGrid::ButtonClicked, this, [this](int, int column, const QString &) {
        if (column == 0) ScegliConto();
    });
    // The description is posted when it is left for another control of this window. A message
    // box taking the focus (the refusal of a post, say) is no leaving: posting again there would
    // refuse the same name a second time, from inside the first refusal.
    connect(DBEdit1, &QLineEdit::editingFinished, this, [this] {
        if (m_lasciata || QApplication::activeWindow() != this) return;
        ui::Guarded([this] {
            // Posting needs both a successful Commit() and a template in edit or insert, so
            // leaving the box without having changed anything stores nothing.
            if (DBEdit1->Commit() && Modelli->ModPrima->State() != db::DataSetState::Browse)
                Modelli->ModPrima->Post();
        });
    });
    // "Registra" stores the line being typed with its template.
    DBNavigator1->BeforeAction = [this](ui::NavButton button) {
        // True lets the navigator carry out its own action. Post is answered with false because
        // Registra has by then stored both the line and the name.
        if (button != ui::NavButton::Post) return true;
        Modelli->Registra();
        return false;
    };
    resize(640, 440);
}

// The tables are created and opened before BuildUi, which hands their pointers to the grids and
// controls. The journal window is also the Qt parent, so it is the one that destroys this dialog,
// and m_journal stays usable for the dialog's lifetime.
TFModPrima::TFModPrima(TFPrimanota *journal)
    : QDialog(journal, Qt::Dialog | Qt::WindowStaysOnTopHint), m_journal(journal)
{
    Modelli = new bookkeeping::ModelliPrimanota(*Dati, this);
    Modelli->Apri();
    BuildUi();
}

TFModPrima::~TFModPrima() = default;

// Each showing starts on the list of templates with the focus in the search box, whatever page was
// open last.
void TFModPrima::showEvent(QShowEvent *event)
{
    PageControl1->setCurrentWidget(TabModelli);
    Ricerca->setFocus();
    QDialog::showEvent(event);
}

void TFModPrima::ApplicaModello()
{
    // The line being typed belongs to the template applied: stored first, or nothing is applied.
    if (!ui::Guarded([this] { Modelli->Registra(); })) return;
    {
        // The inner block ends the busy cursor before the window closes. A failure in here does
        // not stop the closing, unlike a failure of Registra above, which keeps the window open
        // with the line still there to correct.
        ui::BusyCursor busy;
        ui::Guarded([this] { Modelli->Applica(*m_journal->Movimento); });
    }
    m_lasciata = true;
    accept();
}

void TFModPrima::reject()
{
    // Raised before Abbandona so that no change of focus from here on can post the name that is
    // being dropped.
    m_lasciata = true;
    ui::Guarded([this] { Modelli->Abbandona(); });
    QDialog::reject();
}

void TFModPrima::ImportaMovimento()
{
    ui::BusyCursor busy;
    ui::Guarded([this] {
        Modelli->Importa(*m_journal->Movimento);
        // Reached only if the import succeeded, since an exception leaves the whole guarded block.
        // The focus goes to the name because the new template carries a standard one that the user
        // will want to replace.
        PageControl1->setCurrentWidget(TabAvanzate);
        DBEdit1->setFocus();
    });
}

void TFModPrima::ScegliConto()
{
    ui::Guarded([this] {
        db::Table &lines = *Modelli->DettPrima;
        TRSot ricerca(this);
        // MastroScelto works both ways: it gives the search the current line's ledger, or 0 when
        // the template has no lines, and brings back the ledger chosen. With 0 or less after the
        // search nothing is written.
        ricerca.MastroScelto = lines.IsEmpty() ? 0 : lines.FieldByName(QStringLiteral("Cod_Mas")).AsInteger();
        ui::ShowModal(&ricerca);
        if (ricerca.MastroScelto <= 0) return;
        // Column 2 is Descrizione, counting Conto as 0 and Partita as 1, so typing carries on
        // there after the choice.
        DBGrid2->setCurrentIndex(DBGrid2->model()->index(DBGrid2->currentIndex().row(), 2));
        // A line already being typed takes the account as it is. Otherwise the current line is
        // edited, or a first one is appended to an empty template.
        if (lines.State() == db::DataSetState::Browse) {
            if (lines.IsEmpty())
                lines.Append();
            else
                lines.Edit();
        }
        lines.FieldByName(QStringLiteral("Cod_Mas")).SetAsInteger(ricerca.MastroScelto);
        lines.FieldByName(QStringLiteral("Cod_Sub")).SetAsInteger(ricerca.SottocontoScelto);
    });
}
