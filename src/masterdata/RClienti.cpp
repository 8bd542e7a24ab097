/*
 * Lets the user find a customer, supplier, agent or staff member and hands the chosen code back
 * through CodCliScelto. Archivio selects the archive and must be set before the dialog is first
 * shown, because FormShow already opens the list from it. A search either narrows Query1 with a
 * condition or moves to a matching row in the whole list, then unfolds the grid. Choosing a row
 * there, or completing a new staff record, accepts the dialog.
 */
#include "masterdata/RClienti.h"

#include "app/Aggancio.h"
#include "app/Assistenza.h"
#include "app/ReportRegistry.h"

#include "app/Dati.h"
#include "masterdata/Agenti.h"
#include "masterdata/Clienti.h"
#include "masterdata/Fornitori.h"
#include "masterdata/RecordEditor.h"
#include "masterdata/Soggetti.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "printing/Stampa.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

// Points to the dialog created last and returns to null when that one is destroyed.
TRClienti *RClienti = nullptr;

namespace {

// Window heights with the result list folded away and unfolded, applied by Espandi.
constexpr int kAltezzaChiusa = 234;
constexpr int kAltezzaAperta = 374;

// The first two stand in the same order as the entries of ComboBox2, because positions are copied
// between the two boxes.
const QStringList kCampiIndice = {QStringLiteral("Nominativo"), QStringLiteral("Identificativo"),
                                  QStringLiteral("Ricerca Estesa")};

} // namespace

void TRClienti::BuildUi()
{
    setWindowTitle(QStringLiteral("Ricerca Nominativi"));
    PageControl1 = new QTabWidget(this);
    Edit1 = new QLineEdit(this);
    // Shares its row with Edit1. ComboBox1Change shows one of the two, depending on whether the
    // value is typed or picked.
    DBLookupComboBox1 = new QComboBox(this);
    DBLookupComboBox1->hide();
    ComboBox1 = new QComboBox(this);
    auto *valore = new QHBoxLayout;
    valore->addWidget(Edit1);
    valore->addWidget(DBLookupComboBox1);
    auto *informazioni = new QFormLayout;
    informazioni->addRow(QStringLiteral("Valore da cercare"), valore);
    informazioni->addRow(QStringLiteral("Campo di ricerca"), ComboBox1);
    ui::AddPage(PageControl1, QStringLiteral("Informazioni"), informazioni);

    ComboBox3 = new QComboBox(this);
    ComboBox3->addItems({QStringLiteral("Indice"), QStringLiteral("Filtro")});
    ComboBox2 = new QComboBox(this);
    ComboBox2->addItems({QStringLiteral("Nominativo"), QStringLiteral("Identificativo")});
    CheckBox1 = new QCheckBox(QStringLiteral("Trova esatta corrispondenza"), this);
    auto *avanzate = new QFormLayout;
    avanzate->addRow(QStringLiteral("Tipo di ricerca"), ComboBox3);
    avanzate->addRow(QStringLiteral("Mostra risultati ordinati per"), ComboBox2);
    avanzate->addRow(CheckBox1);
    ui::AddPage(PageControl1, QStringLiteral("Avanzate"), avanzate);

    BitBtn1 = new QPushButton(QStringLiteral("&Inizia Ricerca"), this);
    BitBtn2 = new QPushButton(QStringLiteral("&Stampa"), this);
    BitBtn3 = new QPushButton(QStringLiteral("&Chiudi"), this);
    BitBtn4 = new QPushButton(QStringLiteral("&Nuovo"), this);
    BitBtn1->setDefault(true);
    // Buttons in a dialog normally become the default when focused; switching that off keeps Enter
    // on the search button.
    for (QPushButton *button : {BitBtn2, BitBtn3, BitBtn4})
        button->setAutoDefault(false);
    ui::SetCancelButton(this, BitBtn3);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *button : {BitBtn1, BitBtn2, BitBtn3, BitBtn4})
        buttons->addWidget(button);
    buttons->addStretch();
    auto *top = new QHBoxLayout;
    top->addWidget(PageControl1, 1);
    top->addLayout(buttons);

    DBGrid1 = new ui::DBGrid(this);
    // Query1 must already exist here, which the constructor ensures by creating it before BuildUi
    // runs. It has no SQL until ApriLista gives it some.
    DBGrid1->SetDataset(Query1);
    DBGrid1->SetColumns({{QStringLiteral("ID_CLI"), QStringLiteral("Codice")},
                         {QStringLiteral("NOMINATIVO"), QStringLiteral("Nominativo")},
                         {QStringLiteral("AGGIUNTIVA"), QStringLiteral("Aggiuntiva")},
                         {QStringLiteral("INDIRIZZO"), QStringLiteral("Indirizzo")},
                         {QStringLiteral("CAP"), QStringLiteral("Cap")},
                         {QStringLiteral("CITTA"), QStringLiteral("Città")},
                         {QStringLiteral("PROV"), QStringLiteral("Prov")},
                         {QStringLiteral("PART_IVA"), QStringLiteral("Partita Iva")},
                         {QStringLiteral("TELEFONO"), QStringLiteral("Telefono")},
                         {QStringLiteral("FAX"), QStringLiteral("Fax")},
                         {QStringLiteral("CELLULARE"), QStringLiteral("Cellulare")}});
    // Lets eventFilter see the Tab key before the grid handles it.
    DBGrid1->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGrid1, 1);

    auto *nuovo = new QAction(QStringLiteral("Nuovo"), this);
    nuovo->setShortcut(QKeySequence(Qt::Key_Insert));
    nuovo->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(nuovo);
    // The action added above thus appears in the context menu besides answering to the Insert key.
    setContextMenuPolicy(Qt::ActionsContextMenu);

    // The activated signal comes from the user's choice and not from setCurrentIndex, so the boxes
    // can set one another without calling their handlers in a loop. Code that changes a box must
    // call the handler itself, as FormShow does.
    connect(ComboBox3, &QComboBox::activated, this, &TRClienti::ComboBox3Change);
    connect(ComboBox1, &QComboBox::activated, this, &TRClienti::ComboBox1Change);
    connect(ComboBox2, &QComboBox::activated, this, &TRClienti::ComboBox2Change);
    connect(BitBtn1, &QPushButton::clicked, this, &TRClienti::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TRClienti::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TRClienti::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TRClienti::BitBtn4Click);
    connect(nuovo, &QAction::triggered, this, [this] {
        // The key and the menu do not pass through the button, so its disabled state is checked
        // here.
        if (BitBtn4->isEnabled()) BitBtn4Click();
    });
    connect(DBGrid1, &ui::DBGrid::Chosen, this, &TRClienti::DBGrid1Choose);
}

TRClienti::TRClienti(QWidget *owner)
    : QDialog(owner), CampoRicerca(QStringLiteral("Nominativo")),
      Query1(new db::Query(Dati->Database2, this)),
      Query2(new db::Query(Dati->Database2,
                           QStringLiteral("select cod_pos,posizione from posizioni\norder by posizione"),
                           this))
{
    // Opened before the rule below receives it.
    TDati::OpenShared(Dati->Posizioni);
    masterdata::InstallStampaRule(*Query1, Dati->Posizioni);
    BuildUi();
    RClienti = this;
}

TRClienti::~TRClienti()
{
    if (RClienti == this) RClienti = nullptr;
}

void TRClienti::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The starting state is set at the first showing only; hiding and showing the dialog again
    // keeps the user's search.
    if (m_shown) return;
    m_shown = true;
    FormShow();
}

void TRClienti::FormShow()
{
    // The staff form and their list's report belong to the service folder: offered once it is there.
    const bool personale = Archivio == QLatin1String("Personale");
    BitBtn4->setEnabled(!personale || bool(app::Assistenza::NuovoPersonale));
    BitBtn2->setEnabled(!personale || app::IsRegistered(36));
    // The whole archive is loaded while the grid is still folded, so an index search has rows to
    // move through.
    ApriLista(QStringLiteral("order by nominativo"));
    ui::Guarded([&] { CaricaLookup(); });
    Espandi(false);
    // Set before ComboBox3Change, which copies this position into the field box.
    ComboBox2->setCurrentIndex(0);
    // Position 1 is "Filtro", so the dialog starts by filtering. The handler is called by hand
    // because setting the position does not trigger it.
    ComboBox3->setCurrentIndex(1);
    ComboBox3Change();
    ComboBox1->setCurrentIndex(0);
    SetChiaveLookup(0);
    PageControl1->setCurrentIndex(0);
    Edit1->setFocus();
    CampoRicerca = QStringLiteral("Nominativo");
}

bool TRClienti::Espansa() const
{
    // Asks whether the grid was hidden on purpose; isVisible would also be false while the dialog
    // itself is not on screen.
    return !DBGrid1->isHidden();
}

void TRClienti::Espandi(bool on)
{
    DBGrid1->setVisible(on);
    resize(width(), on ? kAltezzaAperta : kAltezzaChiusa);
    if (on) DBGrid1->setFocus();
}

void TRClienti::ApriLista(const QString &secondLine, const QVariantList &values)
{
    Query1->Close();
    ui::Guarded([&] {
        // The statement has two lines: the selection for the archive, then the condition and
        // order, or the order alone, that the caller supplies.
        Query1->SetSQL(QStringList{masterdata::SelectRicerca(*Dati->Database2, Archivio), secondLine});
        // Values are bound by position to parameters named v0, v1 and so on, so a condition with
        // two values must use :v0 and :v1.
        for (int i = 0; i < values.size(); ++i)
            Query1->ParamByName(QStringLiteral("v%1").arg(i)).SetValue(values.at(i));
        Query1->Open();
    });
}

// --- The look-up of classes and agents ----------------------------------------------------------

void TRClienti::CaricaLookup()
{
    DBLookupComboBox1->clear();
    // The blank first entry carries key 0, which the search reads as nothing chosen.
    DBLookupComboBox1->addItem(QString(), 0);
    Query2->Close();
    Query2->Open();
    // Columns are taken by position, key first and text second, so the same loop serves classes
    // and agents.
    for (Query2->First(); !Query2->Eof(); Query2->Next())
        DBLookupComboBox1->addItem(Query2->FieldAt(1).AsString(), Query2->FieldAt(0).AsInteger());
}

int TRClienti::ChiaveLookup() const
{
    // With no current entry the data is invalid and converts to 0, the same as the blank entry.
    return DBLookupComboBox1->currentData().toInt();
}

void TRClienti::SetChiaveLookup(int key)
{
    const int index = DBLookupComboBox1->findData(key);
    // A key that is not in the list selects the blank entry.
    DBLookupComboBox1->setCurrentIndex(index < 0 ? 0 : index);
}

// --- Mode, field and ordering -------------------------------------------------------------------

void TRClienti::ComboBox3Change()
{
    const bool indice = ComboBox3->currentIndex() == 0;
    ComboBox1->clear();
    ComboBox1->addItems(indice ? kCampiIndice : masterdata::kCampiFiltro);
    // Exact matching matters only when moving through the list; the filter does not read this box.
    CheckBox1->setEnabled(indice);
    ComboBox1->setCurrentIndex(ComboBox2->currentIndex());
}

void TRClienti::ComboBox1Change()
{
    const bool indice = ComboBox3->currentIndex() == 0;
    const QString campo = ComboBox1->currentText();
    // In index mode the field and the order go together, because the search uses CampoRicerca,
    // which is taken from the order box just below.
    if (indice) ComboBox2->setCurrentIndex(campo == QLatin1String("Identificativo") ? 1 : 0);
    Query1->Close();
    CampoRicerca = ComboBox2->currentIndex() == 1 ? QStringLiteral("Id_Cli") : QStringLiteral("Nominativo");
    const bool categoria = campo == QLatin1String("Categoria");
    const bool agente = campo == QLatin1String("Agente");
    // Classes and agents are picked from a list, the other fields are typed.
    Edit1->setVisible(!categoria && !agente);
    DBLookupComboBox1->setVisible(categoria || agente);
    if (categoria || agente) {
        // Both statements must return key then text, the order CaricaLookup expects.
        Query2->SetSQL(categoria
                           ? QStringLiteral("select cod_pos,posizione from posizioni\norder by posizione")
                           : QStringLiteral("select cod_cli,nominativo from agenti\norder by nominativo"));
        ui::Guarded([&] { CaricaLookup(); });
    }
    // Reopens the list without a condition, so the previous filter is dropped when the field
    // changes.
    ApriLista(QStringLiteral("order by ") + CampoRicerca);
}

void TRClienti::ComboBox2Change()
{
    if (ComboBox3->currentIndex() == 0) ComboBox1->setCurrentIndex(ComboBox2->currentIndex());
}

// --- Search -------------------------------------------------------------------------------------

void TRClienti::BitBtn1Click()
{
    // Text left in a hidden box belongs to an earlier field and is ignored.
    const QString testo = Edit1->isHidden() ? QString() : Edit1->text();
    if (testo.isEmpty() && ChiaveLookup() == 0) {
        ui::MessageDlg(QStringLiteral("Non è stato immesso nessun valore da cercare!"),
                       ui::DialogType::Warning, ui::mbOk);
        return;
    }
    if (ComboBox3->currentIndex() == 1) {
        ui::BusyCursor busy;
        const masterdata::Condizione condizione =
            masterdata::CondizioneFiltro(ComboBox1->currentText(), testo, ChiaveLookup());
        const QString ordine = ComboBox2->currentIndex() == 1 ? QStringLiteral(" ORDER BY Id_Cli")
                                                              : QStringLiteral(" ORDER BY Nominativo");
        // An empty condition lists the whole archive in the chosen order; otherwise the order
        // follows the condition, and its leading space separates the two.
        ApriLista(condizione.sql.isEmpty() ? ordine.trimmed()
                                           : QStringLiteral(" where ") + condizione.sql + ordine,
                  condizione.params);
    } else if (Query1->Active()) {
        // Index mode leaves the list whole and only moves the cursor. With the box checked the
        // complete value is sought, ignoring case; without it a beginning is enough, as "ROS" for
        // "ROSSI".
        db::LocateOptions options;
        if (CheckBox1->isChecked())
            options.caseInsensitive = true;
        else
            options.partialKey = true;
        ui::Guarded([&] { Query1->Locate(CampoRicerca, testo, options); });
    }
    // Unfolded even when nothing matched, so the user sees the empty or unmoved list.
    Espandi(true);
}

void TRClienti::BitBtn2Click()
{
    // Report numbers by archive. 36 is also the number FormShow checks before enabling the button
    // for staff.
    static const QHash<QString, int> kCodici = {{QStringLiteral("Clienti"), 16},
                                                {QStringLiteral("Fornitori"), 17},
                                                {QStringLiteral("Agenti"), 18},
                                                {QStringLiteral("Personale"), 36}};
    // Errors are shown here because an exception must not leave a slot and travel through Qt's
    // event loop.
    try {
        printing::StampaReport(this, kCodici.value(Archivio));
    } catch (const std::exception &error) {
        ui::ShowError(error);
    }
}

void TRClienti::BitBtn3Click()
{
    Espandi(false);
    reject();
}

void TRClienti::BitBtn4Click()
{
    masterdata::TFSoggetto *form = nullptr;
    if (Archivio == QLatin1String("Clienti"))
        form = new TFClienti(this);
    else if (Archivio == QLatin1String("Fornitori"))
        form = new TFFornitori(this);
    else if (Archivio == QLatin1String("Agenti"))
        form = new TFAgenti(this);
    else if (Archivio == QLatin1String("Personale") && app::Assistenza::NuovoPersonale)
        app::ChiamaSeAperto(this, [this] {
            // The staff form hands its member back when it is left; by then this search may be gone.
            app::Assistenza::NuovoPersonale(this, [search = QPointer<TRClienti>(this)](int codCli) {
                // The pointer turns null if the dialog was destroyed. A dialog that still exists
                // but was closed must not be accepted either.
                if (!search || !search->isVisible()) return;
                search->CodCliScelto = codCli;
                search->accept();
            });
        });
    if (form == nullptr) return;
    form->show();
    // The editor opens on a new record, as if the user had pressed Insert on its navigator.
    form->Editor()->Navigator()->BtnClick(ui::NavButton::Insert);
}

void TRClienti::DBGrid1Choose()
{
    // Without this check, a choice on an empty grid would accept the dialog with no row behind it.
    if (!Query1->Active() || Query1->IsEmpty()) return;
    CodCliScelto = Query1->FieldByName(QStringLiteral("COD_CLI")).AsInteger();
    accept();
}

bool TRClienti::eventFilter(QObject *watched, QEvent *event)
{
    // Tab in the list goes back to the text to search.
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Tab) {
        Edit1->setFocus();
        // Stops the key here; otherwise the grid would also act on it and could move the focus
        // again.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
