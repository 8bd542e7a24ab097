/*
 * Shows the ledger of one account over a period and, in its place, the account's open due dates.
 * The criteria fields are gathered by Criteri and handed by EseguiQuery to the Partitario object,
 * which fills Query1 and the two balances. Sospesi then has it fill Query2 and swaps the grids.
 * Changing the account, or entering one of its fields or a date, closes both lists through
 * ChiudiViste, while picking a currency or cost centre loads the ledger again. Which view is
 * current is not stored apart: the hidden flag of DBGrid2 tells it, so the grids must be switched
 * together.
 */
#include "bookkeeping/PartitariForm.h"

#include "app/Dati.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "bookkeeping/Partitari.h"
#include "bookkeeping/PrimanotaForm.h"
#include "bookkeeping/RScadenze.h"
#include "bookkeeping/Scadenze.h"
#include "bookkeeping/StatFatt.h"
#include "bookkeeping/StatVend.h"
#include "platform/core/Italian.h"
#include "platform/core/ValueText.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBCodeField.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FieldEntered.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "printing/CodeBox.h"
#include "printing/LookupBox.h"
#include "printing/Periodo.h"
#include "printing/Stampa.h"

#include <QContextMenuEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The window created last, or null once that window is destroyed. Older windows may still be open
// without being reachable from here.
TFPartitari *FPartitari = nullptr;

namespace {

// Amount pattern for the balances. A session without a display format falls back to a grouped
// pattern with two decimals, so the caller gets a non-empty pattern either way.
QString FormatoDisplay()
{
    const QString display = app::CurrentSession().formats.display;
    return display.isEmpty() ? QStringLiteral("###,###,##0.00") : display;
}

} // namespace

// Builds the window in a fixed order: shared lists, queries, Partitario, widgets, then starting
// values. BuildUi binds the lists and connects handlers that use Conto and the queries, so these
// must exist before it runs.
TFPartitari::TFPartitari(QWidget *owner) : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint)
{
    // The window deletes itself when closed, so it must be created with new, and a pointer to it
    // is good only while it is open.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("FPartitari"));
    FPartitari = this;
    for (db::Dataset *shared :
         {static_cast<db::Dataset *>(Dati->Mastri), static_cast<db::Dataset *>(Dati->Divise),
          static_cast<db::Dataset *>(Dati->Depositi), static_cast<db::Dataset *>(Dati->Clienti)})
        TDati::OpenShared(shared);
    Query1 = new db::Query(Dati->Database2, this);
    Query2 = new db::Query(Dati->Database2, this);
    // Conto works on references to the two queries. They are children of the window, which are
    // destroyed after its members, so the references stay valid for as long as Conto lives.
    Conto = std::make_unique<bookkeeping::Partitario>(*Dati, *Query1, *Query2);
    Sottoconti = new db::Query(
        Dati->Database2,
        QStringLiteral("select * from sottoconti where cod_mas=:cod_mas order by sottoconto"), this);
    BuildUi();

    MaskEdit1->setText(FormatDate(Dati->Preferiti->FieldByName(QStringLiteral("Inizio_Ric")).AsDate()));
    MaskEdit2->setText(FormatDate(Dati->Preferiti->FieldByName(QStringLiteral("Fine_Ric")).AsDate()));
    // Starting criteria: no group, no sub-account, cost centre 0, which means every centre, and
    // the currency from the settings.
    DBLookupComboBox3->SetKeyValue(0);
    DBLookupComboBox1->SetValue(QVariant());
    DBLookupComboBox4->SetKeyValue(0);
    DBLookupComboBox2->SetKeyValue(app::Setting(QStringLiteral("Divisa")));
    ui::Guarded([this] {
        // Group 0 is only a starting value that lets the query open. Aggiorna opens it again with
        // the real group when the source is "Sottoconti".
        Sottoconti->ParamByName(QStringLiteral("cod_mas")).SetAsInteger(0);
        Sottoconti->Open();
    });
}

TFPartitari::~TFPartitari()
{
    // A newer window may have taken over the pointer, and closing an older one must not clear it.
    if (FPartitari == this) FPartitari = nullptr;
}

void TFPartitari::BuildUi()
{
    setWindowTitle(QStringLiteral("Partitari"));
    DBLookupComboBox3 = new printing::CodeBox(this);
    DBLookupComboBox3->SetList(Dati->Mastri, QStringLiteral("COD_MAS"), QStringLiteral("DES_MAS"));
    DBLookupComboBox1 = new ui::DBCodeField(this);
    DBLookupComboBox1->SetLookup(Dati->Clienti, QStringLiteral("CLIENTI"), QStringLiteral("COD_CLI"),
                                 QStringLiteral("NOMINATIVO"));
    MaskEdit1 = new QLineEdit(this);
    MaskEdit1->setInputMask(QStringLiteral("99/99/9999;_"));
    MaskEdit2 = new QLineEdit(this);
    MaskEdit2->setInputMask(QStringLiteral("99/99/9999;_"));
    printing::ControllaOrdineInUscita(MaskEdit1, MaskEdit2);
    DBLookupComboBox2 = new printing::LookupBox(this);
    DBLookupComboBox2->SetList(Dati->Divise, QStringLiteral("DIV"), QStringLiteral("DESCRIZIONE"));
    DBLookupComboBox4 = new printing::LookupBox(this);
    DBLookupComboBox4->SetList(Dati->Depositi, QStringLiteral("NUM_MAG"), QStringLiteral("MAGAZZINO"));

    auto *criteri = new QGridLayout;
    ui::AddLabelled(criteri, 0, 0, QStringLiteral("Conto"), DBLookupComboBox3);
    ui::AddLabelled(criteri, 0, 2, QStringLiteral("Partita"), DBLookupComboBox1);
    ui::AddLabelled(criteri, 1, 0, QStringLiteral("Dal"), MaskEdit1);
    ui::AddLabelled(criteri, 1, 2, QStringLiteral("al"), MaskEdit2);
    ui::AddLabelled(criteri, 2, 0, QStringLiteral("Divisa"), DBLookupComboBox2);
    ui::AddLabelled(criteri, 2, 2, QStringLiteral("Centro di Costo"), DBLookupComboBox4);
    // Entering any of these four fields closes the loaded ledger, through eventFilter. The
    // currency and cost centre boxes are left out because picking a value there runs the query at
    // once.
    for (QWidget *field : {static_cast<QWidget *>(DBLookupComboBox3->CodeEdit()),
                           static_cast<QWidget *>(DBLookupComboBox1->CodeEdit()),
                           static_cast<QWidget *>(MaskEdit1), static_cast<QWidget *>(MaskEdit2)})
        field->installEventFilter(this);

    DBGrid1 = new ui::DBGrid(this);
    DBGrid1->SetDataset(Query1);
    // NDare and NAvere are the calculated amounts in the chosen currency, not stored columns. The
    // names must match the fields that Partitario gives the query.
    DBGrid1->SetColumns({{QStringLiteral("DATAREG"), QStringLiteral("Data")},
                         {QStringLiteral("DESCRIZIONE"), QStringLiteral("Descrizione")},
                         {QStringLiteral("NDare"), QStringLiteral("Dare")},
                         {QStringLiteral("NAvere"), QStringLiteral("Avere")},
                         {QStringLiteral("GENERALE"), QStringLiteral("Prot.")},
                         {QStringLiteral("REG"), QStringLiteral("Nr.Reg.")},
                         {QStringLiteral("MESE"), QStringLiteral("M")},
                         {QStringLiteral("CENTRO"), QStringLiteral("Centro")}});
    DBGrid2 = new ui::DBGrid(this);
    DBGrid2->SetDataset(Query2);
    DBGrid2->SetColumns({{QStringLiteral("SCADENZA"), QStringLiteral("Scadenza")},
                         {QStringLiteral("NDare"), QStringLiteral("Dare")},
                         {QStringLiteral("NAvere"), QStringLiteral("Avere")},
                         {QStringLiteral("APPUNTO"), QStringLiteral("Appunto")},
                         {QStringLiteral("NomeMov"), QStringLiteral("Partita")},
                         {QStringLiteral("TIPODOC"), QStringLiteral("Tipo Documento")},
                         {QStringLiteral("NUMDOC"), QStringLiteral("Numero")},
                         {QStringLiteral("DATADOC"), QStringLiteral("Data")},
                         {QStringLiteral("NOTE"), QStringLiteral("Note")}});
    // The window starts in the ledger view. VistaSospesi reads this flag, so hiding the grid here
    // also sets the initial state.
    DBGrid2->setVisible(false);

    // The advanced panel: the two balances, the Post-it and its buttons.
    Panel3 = new QWidget(this);
    auto *pannello = new QVBoxLayout(Panel3);
    Label5 = new QLabel(bookkeeping::testi::SaldoZero, Panel3);
    Label6 = new QLabel(bookkeeping::testi::SaldoZero, Panel3);
    for (QLabel *label : {Label5, Label6})
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *box1 = new QVBoxLayout;
    box1->addWidget(Label5);
    GroupBox1 = ui::Group(QStringLiteral(" Saldo iniziale "), box1, Panel3);
    auto *box3 = new QVBoxLayout;
    box3->addWidget(Label6);
    GroupBox3 = ui::Group(QStringLiteral(" Saldo finale "), box3, Panel3);
    Label7 = new QLabel(QStringLiteral("Post-it®"), Panel3);
    DBMemo1 = new QPlainTextEdit(Panel3);
    DBMemo1->setReadOnly(true);
    Label7->setVisible(false);
    DBMemo1->setVisible(false);
    ButtonScadenze = new QPushButton(QStringLiteral("S&cadenze"), Panel3);
    ButtonDettagli = new QPushButton(QStringLiteral("&Dettagli"), Panel3);
    ButtonSospesi = new QPushButton(QStringLiteral("S&ospesi"), Panel3);
    ButtonPostIt = new QPushButton(QStringLiteral("&Post-it®"), Panel3);
    pannello->addWidget(GroupBox1);
    pannello->addWidget(GroupBox3);
    pannello->addWidget(Label7);
    pannello->addWidget(DBMemo1, 1);
    pannello->addWidget(ButtonScadenze);
    pannello->addWidget(ButtonDettagli);
    pannello->addWidget(ButtonSospesi);
    pannello->addWidget(ButtonPostIt);
    Panel3->setFixedWidth(230);
    // The panel starts collapsed. Its balance labels are still updated while hidden, so opening it
    // needs no new load.
    Panel3->setVisible(false);

    Label10 = new QLabel(bookkeeping::testi::SaldoZero, this);
    Label10->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *box2 = new QVBoxLayout;
    box2->addWidget(Label10);
    GroupBox2 = ui::Group(QStringLiteral(" Saldo periodo  "), box2, this);
    Trova = new QPushButton(QStringLiteral("&Trova"), this);
    Trova->setDefault(true);
    ButtonStampa = new QPushButton(QStringLiteral("&Stampa"), this);
    ButtonAvanzate = new QPushButton(QStringLiteral("A&vanzate"), this);
    ButtonInfo = new QPushButton(QStringLiteral("&Info"), this);
    Esci = new QPushButton(QStringLiteral("&Esci"), this);
    ui::SetCancelButton(this, Esci);

    auto *centro = new QHBoxLayout;
    centro->addWidget(DBGrid1, 1);
    centro->addWidget(DBGrid2, 1);
    centro->addWidget(Panel3);
    auto *fondo = new QHBoxLayout;
    fondo->addWidget(GroupBox2);
    fondo->addStretch(1);
    fondo->addLayout(ui::ButtonRow({Trova, ButtonStampa, ButtonAvanzate, ButtonInfo, Esci}));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(criteri);
    layout->addLayout(centro, 1);
    layout->addLayout(fondo);
    resize(900, 520);

    PopupMenu1 = new QMenu(this);
    connect(PopupMenu1->addAction(QStringLiteral("Avanzate")), &QAction::triggered, this,
            &TFPartitari::Avanzate);
    connect(PopupMenu1->addAction(QStringLiteral("Dettagli")), &QAction::triggered, this,
            &TFPartitari::Dettagli);
    connect(PopupMenu1->addAction(QStringLiteral("Stampa")), &QAction::triggered, this, &TFPartitari::Stampa);
    connect(PopupMenu1->addAction(QStringLiteral("Scadenze")), &QAction::triggered, this,
            &TFPartitari::Scadenze);
    connect(PopupMenu1->addAction(QStringLiteral("Sospesi")), &QAction::triggered, this,
            &TFPartitari::Sospesi);
    NumReg1 = PopupMenu1->addAction(QStringLiteral("N° Reg."));
    connect(NumReg1, &QAction::triggered, this, &TFPartitari::Dettagli);
    // The entry shows the registration number of the current line, so its text is rebuilt each
    // time the menu is about to open.
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { NumReg1->setText(TestoNumReg()); });
    for (ui::DBGrid *grid : {DBGrid1, DBGrid2}) {
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        // The requested point is relative to the viewport of the grid, not to its frame, so it is
        // mapped from there to the screen.
        connect(grid, &QWidget::customContextMenuRequested, this,
                [this, grid](const QPoint &at) { PopupMenu1->popup(grid->viewport()->mapToGlobal(at)); });
        connect(grid, &ui::DBGrid::Chosen, this, &TFPartitari::Dettagli);
    }

    // The old ledger is closed before Aggiorna replaces the list of sub-accounts, since its lines
    // belong to the group just left.
    connect(DBLookupComboBox3, &ui::DBCodeField::ValueChanged, this, [this] {
        ChiudiViste();
        Aggiorna();
    });
    connect(DBLookupComboBox1, &ui::DBCodeField::ValueChanged, this, &TFPartitari::ChiudiViste);
    connect(DBLookupComboBox2, &printing::LookupBox::Picked, this, &TFPartitari::EseguiQuery);
    connect(DBLookupComboBox4, &printing::LookupBox::Picked, this, &TFPartitari::EseguiQuery);
    // Delete goes back to 0, every cost centre, and reloads the ledger just as picking a centre
    // does.
    connect(DBLookupComboBox4, &printing::LookupBox::DeletePressed, this, [this] {
        DBLookupComboBox4->SetKeyValue(0);
        EseguiQuery();
    });
    // Keeps the note in step with the selected due date. A closed or empty list has no row to read
    // POSTIT from, so the memo is blanked instead of keeping the text of an earlier row.
    connect(Query2, &db::Dataset::CurrentChanged, this, [this] {
        const bool riga = Query2->Active() && !Query2->IsEmpty();
        DBMemo1->setPlainText(riga ? ValueText(Query2->FieldByName(QStringLiteral("POSTIT")).Value())
                                   : QString());
    });

    connect(Trova, &QPushButton::clicked, this, &TFPartitari::EseguiQuery);
    connect(ButtonStampa, &QPushButton::clicked, this, &TFPartitari::Stampa);
    connect(ButtonAvanzate, &QPushButton::clicked, this, &TFPartitari::Avanzate);
    connect(ButtonInfo, &QPushButton::clicked, this, &TFPartitari::Info);
    connect(Esci, &QPushButton::clicked, this, &QWidget::close);
    connect(ButtonScadenze, &QPushButton::clicked, this, &TFPartitari::Scadenze);
    connect(ButtonDettagli, &QPushButton::clicked, this, &TFPartitari::Dettagli);
    connect(ButtonSospesi, &QPushButton::clicked, this, &TFPartitari::Sospesi);
    connect(ButtonPostIt, &QPushButton::clicked, this, &TFPartitari::PostIt);
}

// Opens a window already set to an account, without loading its lines. Aggiorna is called before
// the code is set so that the sub-account field already has the list of that group. A codSub of 0
// leaves the field empty. The fields are filled before show because showEvent looks at them to
// choose where the focus goes.
TFPartitari *TFPartitari::ApriPerConto(QWidget *owner, int codMas, int codSub)
{
    auto *form = new TFPartitari(owner);
    form->DBLookupComboBox3->SetKeyValue(codMas);
    form->Aggiorna();
    form->DBLookupComboBox1->SetValue(codSub != 0 ? QVariant(codSub) : QVariant());
    form->show();
    return form;
}

// Opens the ledger of a customer, supplier or agent known by source and code. The group is looked
// up from the source; a result that is not a number becomes 0, and the window then opens without a
// usable group.
TFPartitari *TFPartitari::ApriPerSoggetto(QWidget *owner, const QString &fonte, int codice)
{
    // The first group of the source in the shared list's order (by description).
    TDati::OpenShared(Dati->Mastri);
    const int mastro =
        Dati->Mastri->Lookup(QStringLiteral("FONTE"), fonte, QStringLiteral("COD_MAS")).toInt();
    return ApriPerConto(owner, mastro, codice);
}

void TFPartitari::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The refresh and the choice of focus belong to the first show only. Later shows, such as
    // after minimising, must leave the user's lists and focus alone.
    if (m_mostrato) return;
    m_mostrato = true;
    ui::Guarded([] {
        for (db::Query *shared : {Dati->Mastri, Dati->Clienti, Dati->Fornitori, Dati->Agenti})
            TDati::RefreshQuery(shared);
    });
    Panel3->setVisible(false);
    // With an account already given the user goes on to the start date, otherwise to the group.
    if (DBLookupComboBox1->Value().toInt() != 0)
        printing::EntraInData(MaskEdit1);
    else
        DBLookupComboBox3->setFocus();
}

// Closes the loaded ledger as soon as a criteria field is entered, so the grid does not keep lines
// of an account or period being edited. Before the first show nothing is closed. The event itself
// is passed on, so the field still handles it.
bool TFPartitari::eventFilter(QObject *watched, QEvent *event)
{
    if (ui::FieldEntered(event) && m_mostrato) ChiudiViste();
    return QWidget::eventFilter(watched, event);
}

// Fits the sub-account field to the group's source: a shared list for customers, suppliers and
// agents, or the group's own rows for "Sottoconti". With no group chosen the previous list stays;
// an unknown source leaves the field without a list.
void TFPartitari::Aggiorna()
{
    MostraRighe(true);
    DBGrid1->setVisible(true);
    const int mastro = DBLookupComboBox3->KeyValue().toInt();
    if (mastro <= 0) return;
    ui::Guarded([this, mastro] {
        // The old list is detached first, because it may be the Sottoconti query that is closed
        // and reopened below.
        DBLookupComboBox1->SetLookup(nullptr, QString(), QString(), QString());
        const QString fonte = bookkeeping::FonteMastro(*Dati, mastro);
        db::Dataset *lista = nullptr;
        QString tabella;
        if (fonte == QLatin1String("Clienti")) {
            lista = Dati->Clienti;
            tabella = QStringLiteral("CLIENTI");
        } else if (fonte == QLatin1String("Fornitori")) {
            lista = Dati->Fornitori;
            tabella = QStringLiteral("FORNITORI");
        } else if (fonte == QLatin1String("Agenti")) {
            lista = Dati->Agenti;
            tabella = QStringLiteral("AGENTI");
        }
        // Drops the group restriction left by an earlier "Sottoconti" group. The shared lists are
        // not restricted by COD_MAS.
        DBLookupComboBox1->SetFilter(QString());
        if (lista != nullptr) {
            TDati::OpenShared(lista);
            DBLookupComboBox1->SetLookup(lista, tabella, QStringLiteral("COD_CLI"),
                                         QStringLiteral("NOMINATIVO"));
        } else if (fonte == QLatin1String("Sottoconti")) {
            // The query is closed before its parameter changes and then reopened, so the rows are
            // those of the new group.
            Sottoconti->Close();
            Sottoconti->ParamByName(QStringLiteral("cod_mas")).SetAsInteger(mastro);
            Sottoconti->Open();
            // Typed codes and names are searched among the group's sub-accounts only, as listed.
            DBLookupComboBox1->SetFilter(QStringLiteral("COD_MAS = ?"),
                                         [mastro] { return QVariantList{mastro}; });
            DBLookupComboBox1->SetLookup(Sottoconti, QStringLiteral("SOTTOCONTI"), QStringLiteral("COD_SUB"),
                                         QStringLiteral("SOTTOCONTO"));
        }
    });
}

// Reads the criteria from the fields at the moment of loading, so a changed preference for hiding
// zero lines counts from the next load. An empty sub-account or centre becomes 0, and for the
// centre 0 means every one.
bookkeeping::CriteriPartitario TFPartitari::Criteri() const
{
    bookkeeping::CriteriPartitario criteri;
    criteri.codMas = DBLookupComboBox3->KeyValue().toInt();
    criteri.codSub = DBLookupComboBox1->Value().toInt();
    criteri.dal = bookkeeping::LeggiData(MaskEdit1->text());
    criteri.al = bookkeeping::LeggiData(MaskEdit2->text());
    criteri.centro = DBLookupComboBox4->KeyValue().toInt();
    criteri.soloImporti = Dati->Preferiti->FieldByName(QStringLiteral("DocumentiSospesi")).AsBoolean();
    criteri.divisa = DBLookupComboBox2->KeyValue().toString();
    return criteri;
}

// Switches the two grids as a pair, so that exactly one is shown, and names the button after the
// view it leads to. It loads nothing and leaves the balances alone: callers pair it with CalcScad
// or CalcDisp.
void TFPartitari::MostraRighe(bool righe)
{
    DBGrid1->setVisible(righe);
    DBGrid2->setVisible(!righe);
    // "&Post-it®" keeps Alt+P in both views, so the way back to the ledger takes Alt+A.
    ButtonSospesi->setText(righe ? QStringLiteral("S&ospesi") : QStringLiteral("P&artitario"));
}

// Loads the ledger for the current criteria and returns to the ledger view, even from the due
// dates. If either code cannot be committed, nothing changes and the lists already loaded stay.
void TFPartitari::EseguiQuery()
{
    // "&Trova" pressed by its key leaves the focus, and a code still being typed, in its field:
    // the ledger loaded is the account typed.
    if (!DBLookupComboBox3->Commit() || !DBLookupComboBox1->Commit()) return;
    {
        // The inner block ends the busy cursor and reconnects the grids before the focus moves.
        // While it lasts the grids do not follow the queries through closing and reopening.
        ui::BusyCursor busy;
        db::DisabledControls quiet1(*Query1), quiet2(*Query2);
        MostraRighe(true);
        ui::Guarded([this] {
            Conto->Chiudi();
            // Criteria are read inside the guard, after the old lists are closed. If loading
            // throws, CalcScad is skipped.
            Conto->Carica(Criteri());
            CalcScad();
        });
    }
    DBGrid1->setFocus();
}

// Writes a balance with its letter in the colour the group gives that letter: -120.50 ends in "D",
// while 120.50 and 0 end in "A". The group comes from the field, so it must still be that of the
// loaded account.
void TFPartitari::MostraSaldo(QLabel *label, Money valore)
{
    const bookkeeping::TestoSaldo saldo =
        bookkeeping::FormattaSaldo(*Dati, DBLookupComboBox3->KeyValue().toInt(), valore, FormatoDisplay());
    label->setText(saldo.testo);
    label->setStyleSheet(QStringLiteral("color: %1").arg(saldo.colore.name()));
}

// Shows the balances of the ledger view from the values held by Conto, without a query, so it can
// also be called when coming back from the due dates.
void TFPartitari::CalcScad()
{
    MostraSaldo(Label5, Conto->SaldoInizioPeriodo());
    MostraSaldo(Label6, Conto->SaldoFinePeriodo());
    // The period balance outside the panel repeats the final one, text and colour, so it can be
    // read with the panel collapsed.
    Label10->setText(Label6->text());
    Label10->setStyleSheet(Label6->styleSheet());
    const QDate dal = ParseDate(MaskEdit1->text());
    // The initial balance counts the lines dated before the period, so its title carries the day
    // before: a period from 1 March of a common year is titled 28 February.
    GroupBox1->setTitle(bookkeeping::testi::SaldoAl(FormatDate(dal.addDays(-1))));
    GroupBox3->setTitle(bookkeeping::testi::SaldoAl(printing::DataStampata(*MaskEdit2)));
}

// Gives the same two labels another meaning in the due date view: the net of the due dates, then
// the final balance once they are settled. With a final balance of -500, debits of 200 and credits
// of 300, the net is 300 - 200 = 100 and the second label shows -400 with "D". Label10 is not
// touched and keeps the final balance of the ledger.
void TFPartitari::CalcDisp()
{
    const bookkeeping::TotaliSospesi t = Conto->CalcDisp();
    GroupBox1->setTitle(bookkeeping::testi::SospesiPeriodo);
    GroupBox3->setTitle(bookkeeping::testi::SaldoAl(printing::DataStampata(*MaskEdit2)));
    MostraSaldo(Label5, t.Differenza());
    MostraSaldo(Label6, Conto->SaldoFinePeriodo() + t.Differenza());
}

bool TFPartitari::VistaSospesi() const
{
    // isHidden tells whether the grid itself was hidden, whereas isVisible would also be false
    // while the whole window is not shown.
    return !DBGrid2->isHidden();
}

// This and the next method give the ledger's own balances whichever view is shown, even when the
// labels hold due date figures. Both are 0 until a ledger is loaded.
Money TFPartitari::SaldoInizioPeriodo() const
{
    return Conto->SaldoInizioPeriodo();
}

Money TFPartitari::SaldoFinePeriodo() const
{
    return Conto->SaldoFinePeriodo();
}

// Toggles between the ledger and its due dates, and does nothing without a loaded ledger, whose
// account and period the due dates use.
void TFPartitari::Sospesi()
{
    if (!VistaSospesi()) {
        if (!Conto->Caricato()) return;
        ui::BusyCursor busy;
        ui::Guarded([this] {
            // The view switches last, so if loading the due dates throws, the ledger stays on
            // screen with its balances.
            Conto->CaricaSospesi();
            CalcDisp();
            MostraRighe(false);
        });
    } else if (Conto->Caricato()) {
        // The lines in Query1 were left open, so going back only rewrites the balances and titles.
        CalcScad();
        MostraRighe(true);
    }
}

// Returns the window to its unloaded state: both lists closed, zero balances without colour,
// ledger grid in front. The criteria fields are not changed, so Trova loads the same account
// again.
void TFPartitari::ChiudiViste()
{
    Conto->Chiudi();
    for (QLabel *label : {Label5, Label6, Label10}) {
        label->setText(bookkeeping::testi::SaldoZero);
        label->setStyleSheet(QString());
    }
    DBGrid2->setVisible(false);
    DBGrid1->setVisible(true);
    ButtonSospesi->setText(QStringLiteral("S&ospesi"));
}

// Leaves the ledger closed rather than reloading it, so lines read before the journal was opened
// are not shown as current. The user is placed on the sub-account, ready for the next search.
void TFPartitari::RitornoDalGiornale()
{
    DBLookupComboBox1->setFocus();
    ChiudiViste();
}

// Opens the journal registration behind the current row of whichever list is shown. Both queries
// must therefore provide GENERALE.
void TFPartitari::Dettagli()
{
    db::Query *righe = VistaSospesi() ? Query2 : Query1;
    if (!righe->Active() || righe->IsEmpty()) return;
    ui::Guarded([this, righe] {
        // The number is read before the lists are closed, because closing them drops the row it
        // comes from.
        const int generale = righe->FieldByName(QStringLiteral("GENERALE")).AsInteger();
        Conto->Chiudi();
        FPrimanota = bookkeeping::ApriRegistrazione(this, generale);
        FPrimanota->ChiudiDopoRegistrazione = true;
    });
}

void TFPartitari::Scadenze()
{
    ui::Guarded([this] {
        TRScadenze::ApriPerConto(this, DBLookupComboBox3->KeyValue().toInt(),
                                 DBLookupComboBox1->Value().toInt());
    });
}

// In the ledger view it first switches to the due dates, since the note belongs to a due date, and
// then shows it. In the due date view it shows or hides the note.
void TFPartitari::PostIt()
{
    if (!VistaSospesi()) {
        Sospesi();
        // The switch may not have happened, because no ledger is loaded or the due dates failed to
        // load; there is then no note to show.
        if (!VistaSospesi()) return;
        Label7->setVisible(true);
        DBMemo1->setVisible(true);
        return;
    }
    const bool aperto = DBMemo1->isHidden();
    Label7->setVisible(aperto);
    DBMemo1->setVisible(aperto);
}

void TFPartitari::Stampa()
{
    // The report follows the view on screen: 42 for the due dates, 25 for the ledger.
    ui::Guarded([this] { printing::StampaReport(this, VistaSospesi() ? 42 : 25); });
}

void TFPartitari::Avanzate()
{
    const bool aperto = Panel3->isHidden();
    Panel3->setVisible(aperto);
    ButtonAvanzate->setText(aperto ? QStringLiteral("&Nascondi") : QStringLiteral("A&vanzate"));
}

// Text of the menu entry with the REG of the current ledger line. Only the label remains when the
// ledger is closed or empty.
QString TFPartitari::TestoNumReg()
{
    QString numero;
    if (Query1->Active() && !Query1->IsEmpty())
        numero = Query1->FieldByName(QStringLiteral("REG")).AsString();
    return QStringLiteral("N°.Reg. ") + numero;
}

// Opens the statistics that the group's STATISTICHE value asks for, over the period in the date
// fields. "Nessuna" gives a message, and a value other than the three handled here opens nothing.
void TFPartitari::Info()
{
    ui::Guarded([this] {
        TDati::OpenShared(Dati->Mastri);
        const QString statistiche =
            Dati->Mastri
                ->Lookup(QStringLiteral("COD_MAS"), DBLookupComboBox3->KeyValue().toInt(),
                         QStringLiteral("STATISTICHE"))
                .toString()
                .trimmed();
        if (statistiche == QLatin1String("Nessuna")) {
            ui::MessageDlg(bookkeeping::testi::NessunaInformazione, ui::DialogType::Warning, ui::mbOk);
            return;
        }
        const QString periodo = printing::DataStampata(*MaskEdit1) + QStringLiteral("  al  ") +
                                printing::DataStampata(*MaskEdit2);
        if (statistiche == QLatin1String("Venduto")) {
            // The sales statistics need the ledger lines open, so they are loaded if necessary. If
            // the query is still closed afterwards, the statistics are not opened.
            if (!Query1->Active()) EseguiQuery();
            if (!Query1->Active()) return;
            // The form works on this window by reference. It is shown modally and destroyed at the
            // end of this block.
            auto form = std::make_unique<TStatVend>(*this);
            form->setWindowTitle(QStringLiteral("Venduto dal  ") + periodo);
            form->Label1->setText(DBLookupComboBox3->Text());
            form->Label2->setText(DBLookupComboBox1->currentText());
            ui::ShowModal(form.get());
        } else if (statistiche == QLatin1String("Fatturato")) {
            auto form = std::make_unique<TStatFatt>(*this);
            form->setWindowTitle(QStringLiteral("Fatturato dal  ") + periodo);
            form->Label1->setText(DBLookupComboBox3->Text());
            form->Label2->setText(DBLookupComboBox1->currentText());
            ui::ShowModal(form.get());
        }
    });
}
