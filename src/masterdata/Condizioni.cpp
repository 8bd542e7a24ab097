/*
 * Edits the sales agreements in CONDIZIONI and searches them on the list panel. The record panel
 * works on the table; the list grid shows either that table or Query1, whose SQL is built from the
 * search fields. Elenco tells which of the two is in use, and ShowListPanel copies the current
 * row's values into the search fields. On the way back HideListPanel finds the chosen row in the
 * table by its code, then closes the query. "&Multilivello" opens a further dialog for the row in
 * hand if ControlloMultilivello raises no objection.
 */
#include "masterdata/Condizioni.h"

#include "app/Dati.h"
#include "app/NumeroListino.h"
#include "app/Settings.h"
#include "masterdata/Multilivello.h"
#include "masterdata/RecordEditor.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "platform/ui/TabOrder.h"
#include "printing/LookupBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// Set at the end of the constructor and cleared by the destructor of the form it points to; null
// when no such form is open.
TFCondizioni *FCondizioni = nullptr;

namespace {

// These words are also data: they are compared with the SOGGETTO and APPLICA columns in the
// search, and ControlloMultilivello tests for "Agenti" and "Articoli" literally. Rewording one
// here means changing the stored rows and those tests too.
const QStringList kSoggetti{QStringLiteral("Agenti"), QStringLiteral("Clienti"), QStringLiteral("Fornitori")};
const QStringList kApplica{QStringLiteral("Articoli"), QStringLiteral("Documenti"),
                           QStringLiteral("Fatturato")};
// Parallel to kOrdineColonne below: the position of the caption gives the column to sort by. "Tipo
// Cliente" is at index 4 and sorts by Status, "Riferimento" at index 3 sorts by Applica. Both
// lists must change together.
const QStringList kOrdina{QStringLiteral("Convenzione"),  QStringLiteral("Descrizione"),
                          QStringLiteral("Soggetto"),     QStringLiteral("Riferimento"),
                          QStringLiteral("Tipo Cliente"), QStringLiteral("Fornitore"),
                          QStringLiteral("Reparto")};
const QStringList kOrdineColonne{QStringLiteral("Convenzione"), QStringLiteral("Descrizione"),
                                 QStringLiteral("Soggetto"),    QStringLiteral("Applica"),
                                 QStringLiteral("Status"),      QStringLiteral("Cod_For"),
                                 QStringLiteral("Cod_Rep")};

// The formats of an agreement's amounts and the names shown beside its keys, in the table and in
// the filter query alike.
void AggiungiNomi(db::Dataset &c)
{
    c.AddField(QStringLiteral("PERC1"))
        .SetDisplayLabel(QStringLiteral("% 1"))
        .SetDisplayFormat(QStringLiteral("##0.00"));
    c.AddField(QStringLiteral("PERC2"))
        .SetDisplayLabel(QStringLiteral("% 2"))
        .SetDisplayFormat(QStringLiteral("##0.00"));
    Dati->Display(c.AddField(QStringLiteral("PREMIO")).SetDisplayLabel(QStringLiteral("Valore Premio")));
    Dati->Display(
        c.AddField(QStringLiteral("VALOREMINIMO")).SetDisplayLabel(QStringLiteral("Valore Minimo % 1")));
    // Read the arguments as: the agreement's STATUS is looked up in COD_POS of Dati->Posizioni,
    // and the POSIZIONE found there is shown. The other look-up fields follow the same pattern.
    c.AddLookupField(QStringLiteral("POSIZIONE"), db::FieldType::String, 30, Dati->Posizioni,
                     QStringLiteral("STATUS"), QStringLiteral("COD_POS"), QStringLiteral("POSIZIONE"));
    c.AddLookupField(QStringLiteral("INIZIO"), db::FieldType::DateTime, 0, Dati->Calendario,
                     QStringLiteral("COD_PER"), QStringLiteral("COD_PER"), QStringLiteral("INIZIO"));
    c.AddLookupField(QStringLiteral("FINE"), db::FieldType::DateTime, 0, Dati->Calendario,
                     QStringLiteral("COD_PER"), QStringLiteral("COD_PER"), QStringLiteral("FINE"));
    // The key has different names on the two sides: COD_FOR in the agreement matches COD_CLI in
    // the suppliers' table.
    c.AddLookupField(QStringLiteral("FORNITORE"), db::FieldType::String, 40, Dati->Fornitori,
                     QStringLiteral("COD_FOR"), QStringLiteral("COD_CLI"), QStringLiteral("NOMINATIVO"));
    c.AddLookupField(QStringLiteral("REPARTO"), db::FieldType::String, 30, Dati->Reparti,
                     QStringLiteral("COD_REP"), QStringLiteral("COD_REP"), QStringLiteral("DES_REP"));
    c.AddLookupField(QStringLiteral("PAGAMENTO"), db::FieldType::String, 30, Dati->Pagamenti,
                     QStringLiteral("TIPOPAGAMENTO"), QStringLiteral("COD_PAG"), QStringLiteral("PAGAMENTO"));
}

// Shows the wait cursor for as long as the object lives. Qt keeps override cursors on a stack, so
// each set needs its restore; the destructor sees to it on an early return or an exception too.
struct BusyCursor {
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

namespace masterdata {

// Returns the reason why levels can't be used, or an empty string when they can. The first test
// that fails decides the message: with the option on, "Clienti" gets the second message and
// "Agenti" with "Articoli" the third, while "Agenti" with "Documenti" passes.
QString ControlloMultilivello(bool multilivelloAbilitato, const QString &soggetto, const QString &applica)
{
    if (!multilivelloAbilitato)
        return QStringLiteral(
            "Gestione multilivello non abilitata. Per implementare questa funzionalità modificate le "
            "impostazioni del programma in Configurazione Sistema.");
    if (soggetto != QLatin1String("Agenti"))
        return QStringLiteral(
            "Funzione multilivello non abilitata per condizioni non riferite ad Agenti. Inserire le "
            "impostazioni in eventuali convenzioni per Agenti.");
    if (applica == QLatin1String("Articoli"))
        return QStringLiteral(
            "Funzione multilivello non abilitata per condizioni Agenti riferite ad Articoli. Inserire "
            "le impostazioni in eventuali convenzioni per Documenti o Fatturato.");
    return QString();
}

// Returns the query as three lines, select, where and order, and adds to parametri one value for
// each placeholder it writes. The map is not emptied first, so the caller passes a new one. With
// "Clienti", "Articoli", supplier 7 and the other keys 0, the where line gains just "And
// Cod_For=:cod_for" and the map holds soggetto, applica and cod_for.
QStringList RigheFiltroCondizioni(const FiltroCondizioni &f, QVariantMap &parametri)
{
    QString where = QStringLiteral("Where Soggetto=:soggetto And Applica=:applica");
    parametri.insert(QStringLiteral("soggetto"), f.soggetto);
    parametri.insert(QStringLiteral("applica"), f.applica);
    // A key of 0 stands for no choice and adds neither a condition nor a parameter. Fornitore and
    // reparto below work the same way.
    if (f.categoria > 0) {
        where += QStringLiteral(" And Status=:status");
        parametri.insert(QStringLiteral("status"), f.categoria);
    }
    if (f.fornitore > 0) {
        where += QStringLiteral(" And Cod_For=:cod_for");
        parametri.insert(QStringLiteral("cod_for"), f.fornitore);
    }
    if (f.reparto > 0) {
        where += QStringLiteral(" And Cod_Rep=:cod_rep");
        parametri.insert(QStringLiteral("cod_rep"), f.reparto);
    }
    // indexOf gives -1 for a caption not in the list; max turns that into 0, so the rows are
    // sorted by Convenzione. The column name is taken from the fixed list and not from the caption
    // itself.
    const int ordine = std::max(0, int(kOrdina.indexOf(f.ordina)));
    return {QStringLiteral("Select * from Condizioni"), where,
            QStringLiteral("Order by ") + kOrdineColonne.at(ordine)};
}

// The form is shown first, so that the editor's FormShow has run before the list is asked for. The
// pointer isn't kept, because the form deletes itself when closed.
void ApriCondizioniVendita(QWidget *owner)
{
    auto *form = new TFCondizioni(owner);
    form->show();
    form->Trova();
}

} // namespace masterdata

// Declares the fields, then builds the record panel, and ends with the search panel. It has to run
// before FormCreate, which opens the table.
void TFCondizioni::BuildUi()
{
    db::Table *c = Condizioni;
    c->AddField(QStringLiteral("CONVENZIONE")).SetRequired(true).SetDisplayLabel(QStringLiteral("Codice"));
    c->AddField(QStringLiteral("DESCRIZIONE")).SetDisplayLabel(QStringLiteral("Descrizione"));
    c->AddField(QStringLiteral("SOGGETTO")).SetRequired(true).SetDisplayLabel(QStringLiteral("Riservata a"));
    c->AddField(QStringLiteral("APPLICA")).SetRequired(true).SetDisplayLabel(QStringLiteral("Applica"));
    c->AddField(QStringLiteral("STATUS"))
        .SetRequired(true)
        .SetDisplayLabel(QStringLiteral("Categoria Soggetto"));
    app::RegolaListino(c->AddField(QStringLiteral("LISTINO")));
    // The look-up fields and the combos below read these lists of the data module, so they are
    // opened before either is made.
    for (db::Dataset *list :
         std::initializer_list<db::Dataset *>{Dati->Posizioni, Dati->Calendario, Dati->Fornitori,
                                              Dati->Reparti, Dati->Pagamenti, Dati->Divise})
        TDati::OpenShared(list);
    AggiungiNomi(*c);
    // Gives a new agreement its starting values. CONVENZIONE and STATUS are required but get no
    // value here, so the user has to enter them before the record can be posted.
    c->OnNewRecord = [](db::Dataset &ds) {
        ds[QStringLiteral("SOGGETTO")].SetAsString(QStringLiteral("Clienti"));
        ds[QStringLiteral("APPLICA")].SetAsString(QStringLiteral("Articoli"));
        ds[QStringLiteral("DIVISA")].SetValue(app::SettingValue(QStringLiteral("DIVISA")));
        ds[QStringLiteral("LISTINO")].SetAsInteger(1);
        ds[QStringLiteral("CUMULA")].SetAsString(QStringLiteral("S"));
        for (const char *name : {"PERC1", "PERC2", "PREMIO", "VALOREMINIMO"})
            ds[QLatin1String(name)].SetAsFloat(0);
        // Zero in these keys means that the agreement isn't tied to a promotion, a supplier or a
        // department.
        for (const char *name : {"COD_PER", "COD_FOR", "COD_REP"})
            ds[QLatin1String(name)].SetAsInteger(0);
    };

    // The three helpers below create a control on Panel1 and bind it to the field named. Only the
    // controls needed later are kept in a variable; the code field goes in DBEdit1 because the
    // focus returns to it.
    auto edit = [this, c](const char *field) { return new ui::DBEdit(c, QLatin1String(field), Panel1); };
    auto combo = [this, c](const char *field, const QStringList &items) {
        auto *box = new ui::DBComboBox(Panel1);
        box->SetField(c, QLatin1String(field));
        box->SetItems(items);
        return box;
    };
    // field is the agreement's column that receives the key; key and shown are columns of the
    // list. For the supplier these are COD_FOR, COD_CLI and NOMINATIVO.
    auto lookup = [this, c](const char *field, db::Dataset *list, const char *key, const char *shown) {
        auto *box = new ui::DBLookupCombo(Panel1);
        box->SetField(c, QLatin1String(field));
        box->SetList(list, QLatin1String(key), QLatin1String(shown));
        return box;
    };
    DBEdit1 = edit("CONVENZIONE");
    auto *convenzione = new QGridLayout;
    ui::AddLabelled(convenzione, 0, 0, QStringLiteral("Codice"), DBEdit1);
    ui::AddLabelled(convenzione, 0, 2, QStringLiteral("Descrizione"), edit("DESCRIZIONE"));
    ui::AddLabelled(convenzione, 1, 0, QStringLiteral("Riservata a"), combo("SOGGETTO", kSoggetti));
    ui::AddLabelled(convenzione, 1, 2, QStringLiteral("Applica"), combo("APPLICA", kApplica));
    auto *categoria = lookup("STATUS", Dati->Posizioni, "COD_POS", "POSIZIONE");
    ui::AddLabelled(convenzione, 2, 0, QStringLiteral("Categoria Soggetto"), categoria, 3);

    auto *generali = new QGridLayout;
    ui::AddLabelled(generali, 0, 0, QStringLiteral("Divisa"),
                    lookup("DIVISA", Dati->Divise, "DIV", "DESCRIZIONE"));
    ui::AddLabelled(generali, 0, 2, QStringLiteral("Listino"), edit("LISTINO"));
    auto *cumula = new ui::DBCheckBox(QStringLiteral("Cumula"), c, QStringLiteral("CUMULA"), Panel1);
    generali->addWidget(cumula, 0, 4);
    ui::AddLabelled(generali, 1, 0, QStringLiteral("% 1"), edit("PERC1"));
    ui::AddLabelled(generali, 1, 2, QStringLiteral("% 2"), edit("PERC2"));
    ui::AddLabelled(generali, 1, 4, QStringLiteral("Valore Premio"), edit("PREMIO"));
    auto *promozione = lookup("COD_PER", Dati->Calendario, "COD_PER", "PROMOZIONE");
    ui::AddLabelled(generali, 2, 0, QStringLiteral("Promozione"), promozione, 3);
    // INIZIO and FINE are look-up fields taken from Dati->Calendario through COD_PER, so they are
    // shown as text and change with the promotion chosen above.
    ui::AddLabelled(generali, 3, 0, QStringLiteral("Inizio"),
                    new ui::DBText(c, QStringLiteral("INIZIO"), Panel1));
    ui::AddLabelled(generali, 3, 2, QStringLiteral("Fine"),
                    new ui::DBText(c, QStringLiteral("FINE"), Panel1));

    auto *particolari = new QGridLayout;
    auto *fornitore = lookup("COD_FOR", Dati->Fornitori, "COD_CLI", "NOMINATIVO");
    auto *reparto = lookup("COD_REP", Dati->Reparti, "COD_REP", "DES_REP");
    auto *pagamento = lookup("TIPOPAGAMENTO", Dati->Pagamenti, "COD_PAG", "PAGAMENTO");
    ui::AddLabelled(particolari, 0, 0, QStringLiteral("Fornitore"), fornitore, 3);
    ui::AddLabelled(particolari, 1, 0, QStringLiteral("Categoria Merceologica"), reparto, 3);
    ui::AddLabelled(particolari, 2, 0, QStringLiteral("Valore Minimo % 1"), edit("VALOREMINIMO"));
    ui::AddLabelled(particolari, 3, 0, QStringLiteral("Causale Pagamento % 2"), pagamento, 3);

    // Delete in the supplier and the department puts the agreement in edit and sets "any" (0);
    // in the promotion, payment terms and category it resets the choice to 0.
    auto zero = [](const char *field) {
        // The handler outlives this call. It keeps a QLatin1String, which points to the characters
        // without copying them, so zero must be given string literals and not a temporary buffer.
        return [name = QLatin1String(field)](db::Dataset &ds) { ds[name].SetAsInteger(0); };
    };
    Editor()->ClearOnDelete(fornitore, {QStringLiteral("COD_FOR")}, zero("COD_FOR"));
    Editor()->ClearOnDelete(reparto, {QStringLiteral("COD_REP")}, zero("COD_REP"));
    Editor()->ClearOnDelete(promozione, {QStringLiteral("COD_PER")}, zero("COD_PER"));
    Editor()->ClearOnDelete(pagamento, {QStringLiteral("TIPOPAGAMENTO")}, zero("TIPOPAGAMENTO"));
    Editor()->ClearOnDelete(categoria, {QStringLiteral("STATUS")}, zero("STATUS"));

    QGridLayout *grid = RecordLayout();
    grid->addWidget(ui::Group(QStringLiteral(" Convenzione "), convenzione, Panel1), 0, 0, 1, 2);
    grid->addWidget(ui::Group(QStringLiteral(" Condizioni Generali "), generali, Panel1), 1, 0, 1, 2);
    grid->addWidget(ui::Group(QStringLiteral(" Condizioni Particolari "), particolari, Panel1), 2, 0, 1, 2);
    grid->setRowStretch(3, 1);

    // The base form's "A&vanzate..." button gets a new caption but keeps its connection, so it
    // calls the editor's Avanzate just as Trova() does.
    Button4->setText(QStringLiteral("&Trova"));
    BuildSearch();
}

// Builds the part of the list panel above the grid. The search boxes are not bound to a dataset:
// they hold values that ApplicaClick reads when the user asks for the search.
void TFCondizioni::BuildSearch()
{
    ComboSoggetto = new QComboBox(Panel3);
    ComboSoggetto->addItems(kSoggetti);
    ComboApplica = new QComboBox(Panel3);
    ComboApplica->addItems(kApplica);
    auto lookup = [this](db::Dataset *list, const char *key, const char *shown) {
        auto *box = new printing::LookupBox(Panel3);
        box->SetList(list, QLatin1String(key), QLatin1String(shown));
        // Starts at 0, which RigheFiltroCondizioni takes as no condition; the Delete key brings a
        // box back to that state.
        box->SetKeyValue(0);
        connect(box, &printing::LookupBox::DeletePressed, this, [box] { box->SetKeyValue(0); });
        return box;
    };
    LookupCategoria = lookup(Dati->Posizioni, "COD_POS", "POSIZIONE");
    LookupFornitore = lookup(Dati->Fornitori, "COD_CLI", "NOMINATIVO");
    LookupReparto = lookup(Dati->Reparti, "COD_REP", "DES_REP");
    ComboOrdina = new QComboBox(Panel3);
    ComboOrdina->addItems(kOrdina);
    CheckTutto = new QCheckBox(QStringLiteral("Visualizza tutto"), Panel3);
    ButtonApplica = new QPushButton(QStringLiteral("A&pplica"), Panel3);
    ButtonMultilivello = new QPushButton(QStringLiteral("&Multilivello"), Panel3);
    // Push buttons in a dialog are auto-default unless told otherwise, and would then answer Enter
    // when they have the focus.
    for (QPushButton *b : {ButtonApplica, ButtonMultilivello})
        b->setAutoDefault(false);
    connect(ButtonApplica, &QPushButton::clicked, this, &TFCondizioni::ApplicaClick);
    connect(ButtonMultilivello, &QPushButton::clicked, this, &TFCondizioni::MultilivelloClick);
    auto *search = new QGridLayout;
    ui::AddLabelled(search, 0, 0, QStringLiteral("Soggetto"), ComboSoggetto);
    ui::AddLabelled(search, 0, 2, QStringLiteral("Applica"), ComboApplica);
    ui::AddLabelled(search, 1, 0, QStringLiteral("Categoria Soggetto"), LookupCategoria, 3);
    ui::AddLabelled(search, 2, 0, QStringLiteral("Fornitore"), LookupFornitore, 3);
    ui::AddLabelled(search, 3, 0, QStringLiteral("Reparto"), LookupReparto, 3);
    ui::AddLabelled(search, 4, 0, QStringLiteral("Ordina per"), ComboOrdina);
    search->addWidget(CheckTutto, 4, 2);
    search->addLayout(ui::ButtonRow({ButtonApplica, ButtonMultilivello}), 5, 0, 1, 4);
    ListLayout()->addWidget(ui::Group(QStringLiteral(" Ricerca Condizioni "), search, Panel3));

    // POSIZIONE is a look-up field and not a column of the select, so the grid can show it for
    // Query1 only after AggiungiNomi has added it there.
    DBGrid1->SetColumns({{QStringLiteral("CONVENZIONE"), QStringLiteral("Convenzione")},
                         {QStringLiteral("DESCRIZIONE"), QStringLiteral("Descrizione")},
                         {QStringLiteral("SOGGETTO"), QStringLiteral("Soggetto")},
                         {QStringLiteral("APPLICA"), QStringLiteral("Applica")},
                         {QStringLiteral("POSIZIONE"), QStringLiteral("Categoria Soggetto")}});
    // The search fields follow the agreement in hand.
    connect(DBGrid1, &QAbstractItemView::clicked, this, [this] { Trova(); });
    // The click above covers the mouse; moving through the rows with the keyboard is caught in
    // eventFilter.
    DBGrid1->installEventFilter(this);
}

// The 20 is the report code that the base form uses for printing the list.
TFCondizioni::TFCondizioni(QWidget *owner)
    : TFCodeTable(owner, QStringLiteral("CONDIZIONI"), QStringLiteral("Condizioni di Vendita"), 20),
      Condizioni(Tabella())
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // Has no SQL yet: ApplicaClick writes it for each search. Until then Elenco answers with the
    // table.
    Query1 = new db::Query(Dati->Database2, this);
    BuildUi();
    // An agreement takes its levels along, as the deletion map says (the data layer applies it to
    // every deletion): a new agreement under the same code would otherwise inherit them.
    Editor()->SetFocusField(DBEdit1);
    FormCreate();
    Editor()->SetEditOnTyping(true);
    // Set after FormCreate, so a form whose opening throws is never reachable through the pointer.
    FCondizioni = this;
    // Tab goes through the fields as they stand, not in the order they were made.
    ui::TabAsLaidOut(this);
}

TFCondizioni::~TFCondizioni()
{
    // Editing forms expect a transaction on the main connection: one is left open.
    try {
        // An exception that left a destructor would end the program, so a failure here is caught.
        // The editor belongs to the base class and still exists at this point.
        Editor()->Annulla();
    } catch (const std::exception &) {
        // Closing goes on; the next editing form starts its own transaction.
    }
    if (FCondizioni == this) FCondizioni = nullptr;
}

// Answers Query1 only if the grid is on it and it is open. The second test matters after a search
// that failed: the grid may still be on the query while it is closed, and the table is then used
// instead.
db::Dataset *TFCondizioni::Elenco() const
{
    return DBGrid1->DataSet() == Query1 && Query1->Active() ? static_cast<db::Dataset *>(Query1)
                                                            : static_cast<db::Dataset *>(Condizioni);
}

// Goes through the editor instead of calling ShowListPanel directly, so that it takes the same
// path as the "&Trova" button.
void TFCondizioni::Trova()
{
    Editor()->Avanzate();
}

// May run while the list is already in front, since a click or a key in the grid calls Trova. It
// then renews the search fields from the current row and leaves the chosen order alone.
void TFCondizioni::ShowListPanel()
{
    db::Dataset *current = Elenco();
    // With no row to copy from, for instance after a search that found nothing, the fields keep
    // what the user typed, ready to be changed.
    if (!current->IsEmpty()) {
        ComboSoggetto->setCurrentText(current->FieldByName(QStringLiteral("SOGGETTO")).AsString());
        ComboApplica->setCurrentText(current->FieldByName(QStringLiteral("APPLICA")).AsString());
        LookupCategoria->SetKeyValue(current->FieldByName(QStringLiteral("STATUS")).AsInteger());
        LookupFornitore->SetKeyValue(current->FieldByName(QStringLiteral("COD_FOR")).AsInteger());
        LookupReparto->SetKeyValue(current->FieldByName(QStringLiteral("COD_REP")).AsInteger());
    }
    // Done just when the list is being opened: the order goes back to "Convenzione" and the panel
    // is switched. The pointer is tested first because ListPanelVisible uses it.
    if (!Panels() || !ListPanelVisible()) {
        ComboOrdina->setCurrentIndex(0);
        TFCodeTable::ShowListPanel();
    }
    // Moves the focus from "&Ritorna", where the base form puts it, to the grid, so that the arrow
    // keys move through the rows at once.
    DBGrid1->setFocus();
}

// Brings the row chosen in the search over to the table that the record panel shows. The code has
// to be read and located before the query is closed, and the grid is then put back on the table,
// so the next opening starts from there.
void TFCondizioni::HideListPanel()
{
    if (DBGrid1->DataSet() == Query1 && Query1->Active()) {
        // A search without rows gives an empty code; Locate is then skipped and the table stays on
        // the record it had.
        const QString convenzione =
            Query1->IsEmpty() ? QString() : Query1->FieldByName(QStringLiteral("CONVENZIONE")).AsString();
        if (!convenzione.isEmpty()) Condizioni->Locate(QStringLiteral("CONVENZIONE"), convenzione);
        Query1->Close();
        DBGrid1->SetDataset(Condizioni);
    }
    TFCodeTable::HideListPanel();
    DBEdit1->setFocus();
}

bool TFCondizioni::eventFilter(QObject *watched, QEvent *event)
{
    // Waits for the key's release: the grid has handled the press by then and the current row is
    // the new one. Without this the search fields would still describe the row just left.
    if (watched == DBGrid1 && event->type() == QEvent::KeyRelease && ListPanelVisible()) Trova();
    return TFCodeTable::eventFilter(watched, event);
}

// Runs the search with the values on the panel, or shows the whole table when "Visualizza tutto"
// is checked, in which case the search fields are ignored.
void TFCondizioni::ApplicaClick()
{
    try {
        if (CheckTutto->isChecked()) {
            Query1->Close();
            DBGrid1->SetDataset(Condizioni);
            return;
        }
        // Lives inside the try block, so on an exception the normal cursor is back before the
        // handler shows the message.
        BusyCursor busy;
        masterdata::FiltroCondizioni filtro;
        filtro.soggetto = ComboSoggetto->currentText();
        filtro.applica = ComboApplica->currentText();
        // toInt gives 0 for an empty value, which again means no condition on that key.
        filtro.categoria = LookupCategoria->KeyValue().toInt();
        filtro.fornitore = LookupFornitore->KeyValue().toInt();
        filtro.reparto = LookupReparto->KeyValue().toInt();
        filtro.ordina = ComboOrdina->currentText();
        QVariantMap parametri;
        // The query is closed before its SQL and its fields change, and opened again after both
        // are settled.
        Query1->Close();
        Query1->SetSQL(masterdata::RigheFiltroCondizioni(filtro, parametri));
        // The map holds a value for exactly the placeholders written into the SQL, so none is left
        // unset and none is looked for in vain.
        for (auto it = parametri.constBegin(); it != parametri.constEnd(); ++it)
            Query1->ParamByName(it.key()).SetValue(it.value());
        // The extra fields are added once, while the query is closed: POSIZIONE serves as the mark
        // that an earlier search has already done so. Adding them again would declare the same
        // names twice.
        if (!Query1->FindField(QStringLiteral("POSIZIONE"))) AggiungiNomi(*Query1);
        Query1->Open();
        DBGrid1->SetDataset(Query1);
    } catch (const std::exception &error) {
        ui::ShowError(error);
    }
}

// Works on the row shown in the list, which may come from the search and not be the table's
// current record; that is why it asks Elenco.
void TFCondizioni::MultilivelloClick()
{
    db::Dataset *current = Elenco();
    // Without an agreement there is no code to open the levels for.
    if (current->IsEmpty()) return;
    const QString avviso =
        masterdata::ControlloMultilivello(app::SettingYes(QStringLiteral("MULTILIVELLO")),
                                          current->FieldByName(QStringLiteral("SOGGETTO")).AsString(),
                                          current->FieldByName(QStringLiteral("APPLICA")).AsString());
    if (!avviso.isEmpty()) {
        ui::MessageDlg(avviso, ui::DialogType::Warning, ui::Button::Ok);
        return;
    }
    try {
        // Frees the dialog when the block ends, also after an exception. Deleting it first takes
        // it off its parent's list of children, so the form doesn't delete it again.
        std::unique_ptr<TFMultilivello> form;
        {
            // The inner block limits the wait cursor to building the dialog; it has to be gone
            // before ShowModal, or it would stay on while the user works there.
            BusyCursor busy;
            form = std::make_unique<TFMultilivello>(
                this, current->FieldByName(QStringLiteral("CONVENZIONE")).AsString());
        }
        ui::ShowModal(form.get());
    } catch (const std::exception &error) {
        ui::ShowError(error);
    }
}
