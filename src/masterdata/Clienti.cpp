/*
 * Edits the customer record, its extra information and its delivery addresses on three tabs, with
 * an advanced panel leading to related windows. The constructor prepares the tables first, then
 * BuildUi binds the controls to them, then the key and refresh hooks are attached and FormCreate
 * starts the form. Destinazioni is a detail of Clienti linked by COD_CLI, so its grid follows the
 * current customer and PostPending writes both. The windows for supplier codes and for importing
 * are followed by a new Begin of the editing session. Most saving and searching behaviour comes
 * from TFSoggetto.
 */
#include "masterdata/Clienti.h"

#include "app/Aggancio.h"
#include "app/Aperture.h"
#include "app/Dati.h"
#include "app/NumeroListino.h"
#include "app/Settings.h"
#include "masterdata/Coditte.h"
#include "masterdata/ImpCli.h"
#include "masterdata/RecordEditor.h"
#include "masterdata/RecordEditorSession.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "platform/ui/TabOrder.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

TFClienti *FClienti = nullptr;

namespace {

// Ties a combo to two datasets: the chosen row's key column goes into the field of the edited
// table, and the shown column is what the user reads. For Agente, picking an agent puts that row's
// COD_CLI into the customer's COD_AGE, while the box displays NOMINATIVO.
ui::DBLookupCombo *Lookup(QWidget *parent, db::Dataset *table, const QString &field, db::Dataset *list,
                          const QString &key, const QString &shown)
{
    auto *box = new ui::DBLookupCombo(parent);
    box->SetField(table, field);
    box->SetList(list, key, shown);
    return box;
}

// A maxLength of 0, the default, leaves the box's own limit as it is; only a positive number sets
// one, such as 27 for IBAN.
ui::DBEdit *Edit(QWidget *parent, db::Dataset *table, const QString &field, int maxLength = 0)
{
    auto *edit = new ui::DBEdit(table, field, parent);
    if (maxLength > 0) edit->setMaxLength(maxLength);
    return edit;
}

} // namespace

// Needs Destinazioni, Query4 and the declared fields to exist already, and creates the boxes that
// the constructor hooks up afterwards, so its place between the two is fixed. The tabs appear in
// the order of the addTab calls.
void TFClienti::BuildUi()
{
    QWidget *page = RecordPage();
    QGridLayout *grid = RecordLayout();
    PageControl1->addTab(page, QStringLiteral(" Anagrafica "));

    DBEdit1 = Edit(page, Clienti, QStringLiteral("ID_CLI"));
    DBEdit2 = Edit(page, Clienti, QStringLiteral("NOMINATIVO"), 30);
    Citta = Edit(page, Clienti, QStringLiteral("CITTA"));
    Cap = Edit(page, Clienti, QStringLiteral("CAP"));
    Prov = Edit(page, Clienti, QStringLiteral("PROV"));
    PartitaIva = Edit(page, Clienti, QStringLiteral("PART_IVA"));
    Categoria = Lookup(page, Clienti, QStringLiteral("COD_POS"), Dati->Posizioni, QStringLiteral("COD_POS"),
                       QStringLiteral("POSIZIONE"));
    Agente = Lookup(page, Clienti, QStringLiteral("COD_AGE"), Dati->Agenti, QStringLiteral("COD_CLI"),
                    QStringLiteral("NOMINATIVO"));
    Pagamento = Lookup(page, Clienti, QStringLiteral("COD_PAG"), Dati->Pagamenti, QStringLiteral("COD_PAG"),
                       QStringLiteral("PAGAMENTO"));
    Magazzino = Lookup(page, Clienti, QStringLiteral("COD_MAG"), Dati->Depositi, QStringLiteral("NUM_MAG"),
                       QStringLiteral("MAGAZZINO"));
    // Circolarita and Vettore choose from the same supplier list but write to different fields, so
    // one supplier may stand in both.
    Circolarita = Lookup(page, Clienti, QStringLiteral("CIRCOLARITA"), Dati->Fornitori,
                         QStringLiteral("COD_CLI"), QStringLiteral("NOMINATIVO"));
    Vettore = Lookup(page, Clienti, QStringLiteral("VETTORE"), Dati->Fornitori, QStringLiteral("COD_CLI"),
                     QStringLiteral("NOMINATIVO"));
    // Key and shown column are the same here: the currency code is both what is stored and what is
    // read.
    Divisa = Lookup(page, Clienti, QStringLiteral("DIVISA"), Dati->Divise, QStringLiteral("DIV"),
                    QStringLiteral("DIV"));
    AliquotaIva = Lookup(page, Clienti, QStringLiteral("COD_IVA"), Dati->Iva, QStringLiteral("COD_IVA"),
                         QStringLiteral("DES_IVA"));
    Validita = Edit(page, Clienti, QStringLiteral("VALIDITA"));
    DataReg = Edit(page, Clienti, QStringLiteral("DATAREGESE"));
    auto *chiusura = new ui::DBComboBox(page);
    chiusura->SetField(Clienti, QStringLiteral("CHIUSURA"));
    chiusura->SetItems({QStringLiteral("Lunedi"), QStringLiteral("Martedi"), QStringLiteral("Mercoledi"),
                        QStringLiteral("Giovedi"), QStringLiteral("Venerdi"), QStringLiteral("Sabato"),
                        QStringLiteral("Domenica")});
    auto *dataIns = Edit(page, Clienti, QStringLiteral("DATA_INS"));
    auto *dataVar = Edit(page, Clienti, QStringLiteral("DATA_VAR"));
    // Insertion and last-change dates are for display only, so the user cannot type into them.
    dataIns->setEnabled(false);
    dataVar->setEnabled(false);
    // Visible only while the current customer has text under "Informazioni"; RecordChanged
    // switches it.
    Note = new QToolButton(page);
    Note->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    Note->setToolTip(QStringLiteral("Informazioni"));
    Note->setAutoRaise(true);
    connect(Note, &QToolButton::clicked, this, &TFClienti::NoteClick);

    int row = 0;
    // Each call fills one grid row, the left label in column 0 and the right one in column 2, and
    // moves the counter on, so the order of the calls is the order on the page. A null right field
    // would leave that half empty. The 17 calls below use rows 0 to 16, which puts the flags in
    // row 17, the two long check boxes in 18 and 19, and the stretch in 20. A line inserted among
    // them shifts the rest by itself.
    auto pair = [&](const QString &left, QWidget *leftField, const QString &right, QWidget *rightField) {
        ui::AddLabelled(grid, row, 0, left, leftField);
        if (rightField != nullptr) ui::AddLabelled(grid, row, 2, right, rightField);
        ++row;
    };
    pair(QStringLiteral("Codice"), DBEdit1, QString(), Note);
    pair(QStringLiteral("Nominativo"), DBEdit2, QStringLiteral("Aggiuntiva"),
         Edit(page, Clienti, QStringLiteral("AGGIUNTIVA")));
    pair(QStringLiteral("Indirizzo"), Edit(page, Clienti, QStringLiteral("INDIRIZZO"), 40),
         QStringLiteral("Cap"), Cap);
    pair(QStringLiteral("Città"), Citta, QStringLiteral("Prov"), Prov);
    pair(QStringLiteral("Codice Fiscale"), Edit(page, Clienti, QStringLiteral("COD_FISC")),
         QStringLiteral("Partita Iva"), PartitaIva);
    pair(QStringLiteral("Categoria"), Categoria, QStringLiteral("Agente"), Agente);
    pair(QStringLiteral("Data Ins."), dataIns, QStringLiteral("Ultima Mod."), dataVar);
    pair(QStringLiteral("Causale Pagamento"), Pagamento, QStringLiteral("Posta Elettronica"),
         Edit(page, Clienti, QStringLiteral("ESTREMI")));
    pair(QStringLiteral("Listino"), Edit(page, Clienti, QStringLiteral("LISTINO")),
         QStringLiteral("Affiliato"), Edit(page, Clienti, QStringLiteral("AFFILIATO")));
    pair(QStringLiteral("Telefono"), Edit(page, Clienti, QStringLiteral("TELEFONO")),
         QStringLiteral("Cellulare"), Edit(page, Clienti, QStringLiteral("CELLULARE")));
    pair(QStringLiteral("Fax"), Edit(page, Clienti, QStringLiteral("FAX")),
         QStringLiteral("Magazzino Riferimento"), Magazzino);
    pair(QStringLiteral("Circolarità"), Circolarita, QStringLiteral("Vettore predefinito"), Vettore);
    pair(QStringLiteral("Divisa"), Divisa, QStringLiteral("Fido"),
         Edit(page, Clienti, QStringLiteral("DARE")));
    pair(QStringLiteral("Giorno Chiusura"), chiusura, QStringLiteral("Aliquota Iva"), AliquotaIva);
    pair(QStringLiteral("Lettera d'intenti"), Edit(page, Clienti, QStringLiteral("INTENTO")),
         QStringLiteral("Data Validità"), Validita);
    pair(QStringLiteral("Data Reg."), DataReg, QStringLiteral("N.Reg."),
         Edit(page, Clienti, QStringLiteral("NUMREGESE")));
    pair(QStringLiteral("Coordinate Bancarie"), Edit(page, Clienti, QStringLiteral("IBAN"), 27),
         QStringLiteral("Zona"), Edit(page, Clienti, QStringLiteral("ZONA")));
    // These flags share one row across all four columns; the stretch after them keeps them
    // together on the left.
    auto *flags = new QHBoxLayout;
    for (const auto &[caption, field] :
         {std::pair{"Operatore", "INTERNO"}, std::pair{"Porto Franco", "PORTOFRANCO"},
          std::pair{"Mattina", "MATTINA"}, std::pair{"Pomeriggio", "POMERIGGIO"}})
        flags->addWidget(new ui::DBCheckBox(QString::fromUtf8(caption), Clienti, QLatin1String(field), page));
    flags->addStretch();
    grid->addLayout(flags, row++, 0, 1, 4);
    grid->addWidget(new ui::DBCheckBox(QStringLiteral("Proponi ultimo prezzo praticato nei documenti"),
                                       Clienti, QStringLiteral("VENDIULTIMO"), page),
                    row++, 0, 1, 4);
    grid->addWidget(new ui::DBCheckBox(QStringLiteral("Stampa prezzi nei documenti di trasporto"), Clienti,
                                       QStringLiteral("STAMPAPREZZI"), page),
                    row++, 0, 1, 4);
    grid->setRowStretch(row, 1);

    // "Informazioni"
    PaginaInformazioni = new QWidget(PageControl1);
    auto *info = new QGridLayout(PaginaInformazioni);
    Informazioni = new ui::DBMemo(Clienti, QStringLiteral("INFORMAZIONI"), PaginaInformazioni);
    // Query4 is bound here while still closed; the constructor opens it after BuildUi, and that is
    // when the list gets its schools.
    Istituto = Lookup(PaginaInformazioni, Clienti, QStringLiteral("COD_IST"), Query4,
                      QStringLiteral("COD_IST"), QStringLiteral("ISTITUTO"));
    Salva = new QPushButton(QStringLiteral("Salva"), PaginaInformazioni);
    // In a dialog Qt would otherwise let this button answer the Enter key, so typing Enter in a
    // field could start a save.
    Salva->setAutoDefault(false);
    connect(Salva, &QPushButton::clicked, this, &TFClienti::SalvaClick);
    info->addWidget(Informazioni, 0, 0, 1, 4);
    ui::AddLabelled(info, 1, 0, QStringLiteral("Fidelity Card "),
                    Edit(PaginaInformazioni, Clienti, QStringLiteral("FIDELITYCARD")));
    ui::AddLabelled(info, 1, 2, QStringLiteral("Validità"),
                    Edit(PaginaInformazioni, Clienti, QStringLiteral("DATA_VAL")));
    // The label is kept in a member because the constructor shows or hides it together with the
    // box.
    IstitutoLabel = ui::AddLabelled(info, 2, 0, QStringLiteral("Istituto Scolastico"), Istituto);
    ui::AddLabelled(info, 2, 2, QStringLiteral("Classe"),
                    Edit(PaginaInformazioni, Clienti, QStringLiteral("CLASSE"), 2));
    ui::AddLabelled(info, 3, 0, QStringLiteral("Ragione Sociale Estesa"),
                    new ui::DBMemo(Clienti, QStringLiteral("RAGIONESOCIALE"), PaginaInformazioni), 3);
    info->addWidget(
        new ui::DBCheckBox(QStringLiteral("Informativa ai sensi Art.10 Legge 675/96 - Consenso al "
                                          "trattamento dei dati personali  "),
                           Clienti, QStringLiteral("CONSENSO"), PaginaInformazioni),
        4, 0, 1, 4);
    info->addLayout(ui::ButtonRow({Salva}), 5, 0, 1, 4);
    PageControl1->addTab(PaginaInformazioni, QStringLiteral("Informazioni"));

    // " Destinazioni "
    PaginaDestinazioni = new QWidget(PageControl1);
    auto *dest = new QVBoxLayout(PaginaDestinazioni);
    DBGrid2 = new ui::DBGrid(PaginaDestinazioni);
    DBGrid2->SetDataset(Destinazioni);
    // Agente is not a column of the table but the lookup field declared in the constructor, which
    // is why that declaration has to precede BuildUi.
    DBGrid2->SetColumns({{QStringLiteral("ID_CLI"), QString()},
                         {QStringLiteral("NOMINATIVO"), QString()},
                         {QStringLiteral("INDIRIZZO"), QString()},
                         {QStringLiteral("CAP"), QString()},
                         {QStringLiteral("CITTA"), QString()},
                         {QStringLiteral("PROV"), QString()},
                         {QStringLiteral("TELEFONO"), QString()},
                         {QStringLiteral("FAX"), QString()},
                         {QStringLiteral("Agente"), QString()},
                         {QStringLiteral("ZONA"), QString()},
                         {QStringLiteral("EURITMO_CONS"), QStringLiteral("Euritmo Cons.")},
                         {QStringLiteral("EURITMO_FATT"), QStringLiteral("Euritmo Fatt.")}});
    ui::GridOptions options;
    // Addresses have no boxes of their own: they are changed and added right in the grid. A row
    // appended here gets its customer code from OnNewRecord, as COD_CLI is not among the columns.
    options.editing = true;
    options.autoEdit = true;
    options.appending = true;
    DBGrid2->SetOptions(options);
    dest->addWidget(DBGrid2, 1);
    auto *ritorna = new QPushButton(QStringLiteral("&Ritorna"), PaginaDestinazioni);
    ritorna->setAutoDefault(false);
    connect(ritorna, &QPushButton::clicked, this, &TFClienti::NascondiAvanzate);
    auto *below = new QHBoxLayout;
    // Repeats the customer's name under the grid, since the addresses alone do not tell whose they
    // are.
    below->addWidget(new ui::DBText(Clienti, QStringLiteral("NOMINATIVO"), PaginaDestinazioni), 1);
    below->addWidget(ritorna);
    dest->addLayout(below);
    PageControl1->addTab(PaginaDestinazioni, QStringLiteral(" Destinazioni "));
    auto *menu = new QMenu(DBGrid2);
    EliminaDestinazione = menu->addAction(QStringLiteral("Elimina"));
    EliminaDestinazione->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    CodiciFornitori = menu->addAction(QStringLiteral("Codici Fornitori "));
    CodiciFornitori->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    for (QAction *action : {EliminaDestinazione, CodiciFornitori}) {
        // The actions belong to the grid as well as to the menu, so their keys work while the
        // focus is in the grid and the menu is closed, and do nothing while it is elsewhere in the
        // form.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        DBGrid2->addAction(action);
    }
    DBGrid2->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scrolling view Qt reports the position in viewport coordinates, so the viewport does
    // the mapping; mapping from the grid itself would shift the menu by the height of the header.
    connect(DBGrid2, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint &at) { menu->popup(DBGrid2->viewport()->mapToGlobal(at)); });
    connect(EliminaDestinazione, &QAction::triggered, this, &TFClienti::EliminaDestinazioneClick);
    connect(CodiciFornitori, &QAction::triggered, this, &TFClienti::CodiciFornitoriClick);

    // The advanced panel.
    DBGrid1->SetColumns({{QStringLiteral("ID_CLI"), QStringLiteral("Codice")},
                         {QStringLiteral("NOMINATIVO"), QStringLiteral("Ragione Sociale")},
                         {QStringLiteral("AGGIUNTIVA"), QStringLiteral("Ragione Aggiuntiva")},
                         {QStringLiteral("INDIRIZZO"), QString()},
                         {QStringLiteral("CAP"), QString()},
                         {QStringLiteral("CITTA"), QString()},
                         {QStringLiteral("PROV"), QString()}});
    // The ledger, due dates, documents and commitments are windows of later folders.
    connect(AddAdvancedButton(QStringLiteral("&Condizioni"), true), &QPushButton::clicked, this,
            &TFClienti::CondizioniClick);
    AddSubjectWindowButtons(QStringLiteral("Clienti"), QStringLiteral("&Impegnativi"));
    Importa = AddAdvancedButton(QStringLiteral("I&mporta"), true);
    connect(Importa, &QPushButton::clicked, this, &TFClienti::ImportaClick);
    QPushButton *destinazioni = AddAdvancedButton(QStringLiteral("Destina&zioni"), true);
    // Leaves the advanced panel before choosing the tab; "&Ritorna" on that tab calls
    // NascondiAvanzate as well.
    connect(destinazioni, &QPushButton::clicked, this, [this] {
        NascondiAvanzate();
        PageControl1->setCurrentWidget(PaginaDestinazioni);
    });
}

// Clienti is the table owned by the base form under a second name, whereas Destinazioni and Query4
// are created here as children of this form and go with it. The body keeps a strict order: shared
// tables, fields and links, controls, hooks, FormCreate, and last the steps that need the finished
// form.
TFClienti::TFClienti(QWidget *owner)
    : TFSoggetto(owner, masterdata::Registro::Clienti, QStringLiteral("CLIENTI"),
                 QStringLiteral("Anagrafica Clienti"), 11),
      Clienti(Tabella()), Destinazioni(new db::Table(Dati->Database2, QStringLiteral("DESTINAZIONI"), this)),
      Query4(new db::Query(Dati->Database2, QStringLiteral("select * from istituti order by istituto"), this))
{
    // The lookups read these shared tables, so they are opened before anything is bound to them.
    // The casts give the list a single element type, which the loop needs.
    for (db::Dataset *shared :
         {static_cast<db::Dataset *>(Dati->Agenti), static_cast<db::Dataset *>(Dati->Pagamenti),
          static_cast<db::Dataset *>(Dati->Depositi), static_cast<db::Dataset *>(Dati->Fornitori),
          static_cast<db::Dataset *>(Dati->Divise), static_cast<db::Dataset *>(Dati->Iva),
          static_cast<db::Dataset *>(Dati->Mastri)})
        TDati::OpenShared(shared);
    Clienti->SetIndexFieldNames(QStringLiteral("NOMINATIVO"));
    // The index begins with COD_CLI, the field of the master link below, so one customer's
    // addresses stand together, sorted by ID_CLI.
    Destinazioni->SetIndexFieldNames(QStringLiteral("COD_CLI;ID_CLI"));
    Destinazioni->SetMasterFields(Clienti, QStringLiteral("COD_CLI"));
    Destinazioni->AddField(QStringLiteral("ID_CLI")).SetRequired(true);
    // Takes the address's own COD_AGE, finds the agent whose COD_CLI equals it and shows that
    // agent's NOMINATIVO. An address can thus have a different agent from its customer.
    Destinazioni->AddLookupField(QStringLiteral("Agente"), db::FieldType::String, 30, Dati->Agenti,
                                 QStringLiteral("COD_AGE"), QStringLiteral("COD_CLI"),
                                 QStringLiteral("NOMINATIVO"));
    // Without this copy a new address would carry no customer code and would drop out of the
    // master link, vanishing from the grid.
    Destinazioni->OnNewRecord = [this](db::Dataset &record) {
        record.FieldByName(QStringLiteral("COD_CLI"))
            .SetValue(Clienti->FieldByName(QStringLiteral("COD_CLI")).Value());
    };
    Clienti->AddField(QStringLiteral("NOMINATIVO")).SetRequired(true);
    Clienti->AddField(QStringLiteral("VALIDITA")).SetEditMask(QStringLiteral("!99/99/0000;1;_"));
    // Empty: the document model's list.
    app::RegolaListino(Clienti->AddField(QStringLiteral("LISTINO")));
    BuildUi();
    masterdata::RecordEditor *editor = Editor();
    // Makes the addresses known to the editor as a detail of the customer it edits.
    editor->AddDetail(Destinazioni);
    editor->SetFocusField(DBEdit2);
    // These hooks take boxes that BuildUi has created, so they cannot be moved above it.
    ZeroOnDelete(Categoria, QStringLiteral("COD_POS"));
    ZeroOnDelete(Agente, QStringLiteral("COD_AGE"));
    ZeroOnDelete(Circolarita, QStringLiteral("CIRCOLARITA"));
    ZeroOnDelete(Vettore, QStringLiteral("VETTORE"));
    NullOnDelete(AliquotaIva, QStringLiteral("COD_IVA"));
    NullOnDelete(Divisa, QStringLiteral("DIVISA"));
    NullOnDelete(Validita, QStringLiteral("VALIDITA"));
    NullOnDelete(DataReg, QStringLiteral("DATAREGESE"));
    AttachTown(Citta);
    RefreshOnEnter(Pagamento, Dati->Pagamenti);

    // Blanks around the setting are ignored but the letter must be a capital S: " S " shows the
    // school box, while "s", "N" or an empty value hides it. The class box stays visible in either
    // case.
    const bool libri = app::Setting(QStringLiteral("GESTIONELIBRI")).trimmed() == QLatin1String("S");
    Istituto->setVisible(libri);
    IstitutoLabel->setVisible(libri);
    // Guarded, so that a failure to read the schools leaves that list closed without stopping the
    // form from being built.
    ui::Guarded([&] { Query4->Open(); });
    // Before the table opens, so that the customer shown first has the format too.
    Dati->Display(Clienti->AddField(QStringLiteral("DARE")));
    FormCreate();
    if (app::Setting(QStringLiteral("BLOCCACODICE")).trimmed() == QLatin1String("S")) {
        // The field and the box are locked separately: if locking the field fails, the box still
        // refuses typing.
        ui::Guarded([&] { Clienti->FieldByName(QStringLiteral("ID_CLI")).SetReadOnly(true); });
        DBEdit1->setReadOnly(true);
    }
    CodCliIniziale = 0;
    FClienti = this;
    // Tab goes through the fields as they stand, not in the order they were made.
    ui::TabAsLaidOut(this);
}

TFClienti::~TFClienti()
{
    if (FClienti == this) FClienti = nullptr;
}

// Supplies only the customer wording of the question; this form does not ask it itself.
QString TFClienti::DomandaDuplicato() const
{
    return QStringLiteral(
        "Partita Iva e/o Codice Fiscale Cliente già esistente.Confermi inserimento anagrafica "
        "corrente?");
}

// An address row still being typed in the grid is posted first, and only if there is one. Should
// that post throw, for instance over a missing ID_CLI, which is required, the base's part is not
// reached and the customer is not posted either.
void TFClienti::PostPending()
{
    if (masterdata::RecordEditor::Editing(*Destinazioni)) Destinazioni->Post();
    TFSoggetto::PostPending();
}

void TFClienti::RecordChanged()
{
    // Starts from false, so a closed or empty table, or a read that fails, hides the button
    // instead of leaving it as the previous customer had it. Text made up only of blanks or line
    // breaks counts as none.
    bool note = false;
    ui::Guarded([&] {
        if (Clienti->Active() && !Clienti->IsEmpty())
            note = !Clienti->FieldByName(QStringLiteral("INFORMAZIONI")).AsString().trimmed().isEmpty();
    });
    Note->setVisible(note);
}

void TFClienti::NoteClick()
{
    PageControl1->setCurrentWidget(PaginaInformazioni);
}

// Has no saving of its own: it leaves the advanced panel and goes through ConfermaClick.
void TFClienti::SalvaClick()
{
    NascondiAvanzate();
    ConfermaClick();
}

void TFClienti::EliminaDestinazioneClick()
{
    ui::Guarded([&] {
        // The shortcut can be pressed on an empty grid, where there is no row to delete.
        if (!Destinazioni->IsEmpty()) Destinazioni->Delete();
    });
}

// Pending work on the addresses is confirmed first; if that fails, the supplier-code window does
// not open and the click ends there. After that point the closing Begin is reached in every case,
// whether the grid was empty, the window closed normally or it threw.
void TFClienti::CodiciFornitoriClick()
{
    masterdata::EditingSession sessione(*Dati->Database2);
    if (!ui::Guarded([&] { sessione.Conferma({Destinazioni}); })) return;
    if (!Destinazioni->IsEmpty()) {
        TFCoditte coditte(this);
        // Customer code and address code together identify the address; ID_CLI alone may repeat
        // between customers, as the index on both fields suggests. They are read after Conferma,
        // from the row as it then stands.
        coditte.CodCli = Destinazioni->FieldByName(QStringLiteral("COD_CLI")).AsInteger();
        coditte.IdCli = Destinazioni->FieldByName(QStringLiteral("ID_CLI")).AsString();
        coditte.Label1->setText(Destinazioni->FieldByName(QStringLiteral("NOMINATIVO")).AsString());
        coditte.Label2->setText(Destinazioni->FieldByName(QStringLiteral("INDIRIZZO")).AsString());
        // Caught here so that an error in the window cannot skip the Begin below.
        try {
            ui::ShowModal(&coditte);
        } catch (const std::exception &error) {
            ui::ShowError(error);
        }
    }
    ui::Guarded([&] { sessione.Begin(); });
}

void TFClienti::ImportaClick()
{
    {
        TFImpCli import(this);
        try {
            ui::ShowModal(&import);
        } catch (const std::exception &error) {
            ui::ShowError(error);
        }
    }
    // Runs after an error as well as after a normal close, so the form is back in an editing
    // session either way.
    ui::Guarded([&] { masterdata::EditingSession(*Dati->Database2).Begin(); });
}
