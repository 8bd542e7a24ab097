/*
 * Runs the article search and returns the chosen article to whoever opened the picker. A search
 * gathers the controls into a Criteri value, Logica runs it on one of three queries, and the grid
 * bound to that query is brought to the front. Choosing a row, directly or after importing it from
 * the catalogue, leaves the article and code numbers in Logica and closes the dialog. Values set
 * on the public members before the window opens take effect in showEvent. Logica must exist before
 * BuildUi, because the grids are bound to its queries.
 */
#include "masterdata/RArticoli.h"
#include "masterdata/Icone.h"

#include "app/Aggancio.h"
#include "app/ApertureArticolo.h"
#include "app/Dati.h"
#include "masterdata/Articoli.h"
#include "masterdata/ImportaArticolo.h"
#include "masterdata/RArticoliRicerca.h"
#include "masterdata/RicRep.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "platform/ui/WindowPlacement.h"
#include "printing/Stampa.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStackedLayout>
#include <QTabWidget>
#include <QVBoxLayout>

// Set by the constructor to the picker built last, and cleared by that picker's destructor, so it
// can be null and must be tested before use.
TRArticoli *RArticoli = nullptr;

using masterdata::CampoRicerca;

namespace {

// The window is 234 high while only the criteria matter and 374 once a search has run. The 60 is
// the gap kept between its lower edge and the bottom of the usable screen.
constexpr int kAltezza = 234;
constexpr int kAltezzaRisultato = 374;
constexpr int kMargineBasso = 60;

// The position of a name is also its CampoRicerca value, since the combo index is cast straight to
// that enum: a name added or moved here needs the same change there. The text matters too, because
// done stores it in RicercaA and the constructor looks it up again; a renamed entry no longer
// matches a stored one.
const QStringList &CampiRicerca()
{
    static const QStringList campi{QStringLiteral("Codice Articolo"), QStringLiteral("Descrizione"),
                                   QStringLiteral("Codice Prodotto"), QStringLiteral("Descrizione Estesa"),
                                   QStringLiteral("Codice Supporto"), QStringLiteral("Descrizione Supporto"),
                                   QStringLiteral("Ricerca Estesa"),  QStringLiteral("Marca")};
    return campi;
}

// Answers false when the preferences are missing or closed, so callers get the plain behaviour
// without a check of their own. done relies on this too: a true answer proves that Dati->Preferiti
// can be dereferenced.
bool Preferito(const char *colonna)
{
    return Dati->Preferiti != nullptr && Dati->Preferiti->Active() &&
           Dati->Preferiti->FieldByName(QLatin1String(colonna)).AsBoolean();
}

// The catalogue list shows the prices worked out for the workstation (with or without VAT, none
// for a product whose article has locked prices), each price titled with that choice.
QList<ui::GridColumn> ColonneCatalogo(const QString &vendita, const QString &acquisto)
{
    // The suffixes must bring their own leading space: " I.C." gives "Pubblico I.C.". The order
    // counts as well, because the catalogue's CellPicture picks its cells by position, with
    // DESCRIZIONE at 4, LOTTOMIN at 5 and SC2COS at 9.
    return {{QStringLiteral("CODICE"), QStringLiteral("Codice")},
            {QStringLiteral("DIVISA"), QStringLiteral("Divisa")},
            {QStringLiteral("PREZZOP"), QStringLiteral("Pubblico") + vendita},
            {QStringLiteral("PREZZOT"), QStringLiteral("Tecnico") + vendita},
            {QStringLiteral("DESCRIZIONE"), QStringLiteral("Descrizione")},
            {QStringLiteral("LOTTOMIN"), QStringLiteral("Lotto Min.")},
            {QStringLiteral("FORNITRICE"), QStringLiteral("Fornitrice")},
            {QStringLiteral("COSTO"), QStringLiteral("Acquisto") + acquisto},
            {QStringLiteral("SC1COS"), QStringLiteral("Sc.1%")},
            {QStringLiteral("SC2COS"), QStringLiteral("Sc.2%")},
            {QStringLiteral("DATAVAL"), QStringLiteral("Fino al")},
            {QStringLiteral("PREZZOL"), QStringLiteral("Listino") + vendita},
            {QStringLiteral("SC1L"), QStringLiteral("Sc.1%")},
            {QStringLiteral("SC2L"), QStringLiteral("Sc.2%")},
            {QStringLiteral("EAN"), QStringLiteral("EAN")},
            {QStringLiteral("DESC_INTERNA"), QStringLiteral("Desc. Interna")},
            {QStringLiteral("ULT_VAR"), QStringLiteral("Ult. Var.")}};
}

} // namespace

// Builds the grids first, then the criteria, buttons, connections and menus, because each later
// step takes pointers to widgets made earlier. The constructor must have filled Query1, Query2 and
// Query3 by then.
void TRArticoli::BuildUi()
{
    setWindowTitle(QStringLiteral("Ricerca Articoli"));
    auto *layout = new QVBoxLayout(this);

    // The message label and the three grids share one place, and only one of them is visible at a
    // time; MostraRisultato decides which.
    m_griglie = new QStackedLayout;
    DBGrid1 = new ui::DBGrid(this);
    DBGrid1->SetDataset(Query1);
    DBGrid1->SetColumns({{QStringLiteral("ID_ART"), QStringLiteral("Codice Articolo")},
                         {QStringLiteral("DESCRIZ"), QStringLiteral("Descrizione ")},
                         {QStringLiteral("FORNITORE"), QStringLiteral("Fornitore")},
                         {QStringLiteral("ID_FOR"), QStringLiteral("Codice Prodotto")},
                         {QStringLiteral("GIACENZA"), QStringLiteral("Giacenza")},
                         {QStringLiteral("POSIZIONE"), QStringLiteral("Posizione")},
                         {QStringLiteral("DESCRIZ2"), QStringLiteral("Descrizione Interna")}});
    DBGrid2 = new ui::DBGrid(this);
    DBGrid2->SetDataset(Query2);
    // These titles carry no VAT mark yet. TitoliCatalogo sets the columns again at each show, when
    // the preferences are read.
    DBGrid2->SetColumns(ColonneCatalogo(QString(), QString()));
    DBGrid3 = new ui::DBGrid(this);
    DBGrid3->SetDataset(Query3);
    DBGrid3->SetColumns({{QStringLiteral("ID_ART"), QStringLiteral("Codice")},
                         {QStringLiteral("DESCRIZ"), QStringLiteral("Descrizione")},
                         {QStringLiteral("DESCRIZ2"), QStringLiteral("Descrizione Interna")},
                         {QStringLiteral("GIACENZA"), QStringLiteral("Giacenza")},
                         {QStringLiteral("POSIZIONE"), QStringLiteral("Posizione")}});
    // Must follow the creation of all three grids, as it assigns a callback to each.
    ImpostaFigure();
    m_nessuna = new QLabel(this);
    m_nessuna->setAlignment(Qt::AlignCenter);
    m_nessuna->setWordWrap(true);
    for (QWidget *grid : {static_cast<QWidget *>(m_nessuna), static_cast<QWidget *>(DBGrid1),
                          static_cast<QWidget *>(DBGrid2), static_cast<QWidget *>(DBGrid3)})
        m_griglie->addWidget(grid);
    layout->addLayout(m_griglie, 1);
    connect(DBGrid1, &ui::DBGrid::Chosen, this, &TRArticoli::DBGrid1DblClick);
    connect(DBGrid2, &ui::DBGrid::Chosen, this, &TRArticoli::DBGrid2DblClick);
    connect(DBGrid3, &ui::DBGrid::Chosen, this, &TRArticoli::DBGrid3DblClick);

    PageControl1 = new QTabWidget(this);
    auto *informazioni = new QFormLayout;
    Edit1 = new QLineEdit(this);
    // Shares the row with Edit1. TipoRicercaChange keeps exactly one of the two visible, so the
    // label "Valore da cercare" serves both modes.
    ComboReparto = new QComboBox(this);
    ComboReparto->hide();
    auto *valore = new QHBoxLayout;
    valore->addWidget(Edit1);
    valore->addWidget(ComboReparto);
    informazioni->addRow(QStringLiteral("Valore da cercare"), valore);
    ComboBox1 = new QComboBox(this);
    ComboBox1->addItems(CampiRicerca());
    informazioni->addRow(QStringLiteral("Campo di ricerca"), ComboBox1);
    ui::AddPage(PageControl1, QStringLiteral("Informazioni"), informazioni);
    auto *avanzate = new QFormLayout;
    ComboTipo = new QComboBox(this);
    ComboTipo->addItems({QStringLiteral("Intero Archivio"), QStringLiteral("Estrazione Dati")});
    avanzate->addRow(QStringLiteral("Tipo di ricerca"), ComboTipo);
    ComboBox2 = new QComboBox(this);
    ComboBox2->addItems(CampiRicerca());
    avanzate->addRow(QStringLiteral("Mostra risultati ordinati per"), ComboBox2);
    ui::AddPage(PageControl1, QStringLiteral("Avanzate"), avanzate);

    BitBtnInizia = new QPushButton(QStringLiteral("&Inizia "), this);
    BitBtnInizia->setDefault(true);
    BitBtnStampa = new QPushButton(QStringLiteral("&Stampa"), this);
    BitBtnChiudi = new QPushButton(QStringLiteral("&Chiudi"), this);
    BitBtnImporta = new QPushButton(QStringLiteral("Importa Tutti"), this);
    // Stays disabled until showEvent finds ModoImportazione set.
    BitBtnImporta->setEnabled(false);
    BitBtnNuovo = new QPushButton(QStringLiteral("&Nuovo"), this);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(PageControl1, 1);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *button : {BitBtnInizia, BitBtnStampa, BitBtnChiudi, BitBtnImporta, BitBtnNuovo})
        buttons->addWidget(button);
    bottom->addLayout(buttons);
    layout->addLayout(bottom);
    ui::SetCancelButton(this, BitBtnChiudi);

    connect(BitBtnInizia, &QPushButton::clicked, this, &TRArticoli::IniziaClick);
    connect(BitBtnStampa, &QPushButton::clicked, this, &TRArticoli::StampaClick);
    connect(BitBtnChiudi, &QPushButton::clicked, this, &TRArticoli::ChiudiClick);
    connect(BitBtnNuovo, &QPushButton::clicked, this, &TRArticoli::NuovoClick);
    connect(BitBtnImporta, &QPushButton::clicked, this, &TRArticoli::ImportaArticolo);
    // The sort field follows the search field only when the user picks it, since activated is not
    // emitted by setCurrentIndex. Choosing "Marca" by hand moves both combos to index 7, while
    // ContinuaRicerca changes the search field and leaves the order alone.
    connect(ComboBox1, &QComboBox::activated, this, [this](int index) {
        if (ComboTipo->currentIndex() == 0) ComboBox2->setCurrentIndex(index);
    });
    connect(ComboTipo, &QComboBox::activated, this, &TRArticoli::TipoRicercaChange);
    // Tab leaves a result list for the criterion in view: the kind of search on "Avanzate", else
    // what is looked for (the department when extracting, the text otherwise).
    const auto uscitaTab = [this] {
        // The page is tested before the kind of search. With "Avanzate" in view Tab goes to
        // ComboTipo even when extracting; on "Informazioni" it goes to ComboReparto or Edit1,
        // whichever of the two is visible.
        QWidget *next = PageControl1->currentIndex() == 1 ? static_cast<QWidget *>(ComboTipo)
                        : ComboTipo->currentIndex() == 1  ? static_cast<QWidget *>(ComboReparto)
                                                          : static_cast<QWidget *>(Edit1);
        for (ui::DBGrid *grid : {DBGrid1, DBGrid2, DBGrid3}) {
            ui::GridOptions options = grid->Options();
            options.tab = ui::GridOptions::Tab::Leave;
            grid->SetOptions(options);
            grid->SetTabNeighbours(nullptr, next);
        }
    };
    connect(PageControl1, &QTabWidget::currentChanged, this, uscitaTab);
    connect(ComboTipo, &QComboBox::currentIndexChanged, this, uscitaTab);
    // The signals report changes only, so the first state has to be applied by hand.
    uscitaTab();

    // Pop-up menus. "Informazioni Interne" and "Ordini in Corso" open the information box of the
    // orders folder, enabled while its hooks are set.
    using app::ApertureArticolo;
    // Both article lists get the same entries, and each handler captures its own grid so that it
    // reads the row of the list it was called from. Only DBGrid3 binds Ins to "Nuovo"; in DBGrid1
    // that entry has no key.
    for (ui::DBGrid *grid : {DBGrid1, DBGrid3}) {
        app::Aggancia(MenuItem(grid, QStringLiteral("Informazioni Interne"), QKeySequence(Qt::Key_F2)),
                      bool(ApertureArticolo::InformazioniInterne), this,
                      [this, grid] { InformazioniInterne(grid); });
        connect(MenuItem(grid, QStringLiteral("Continua Ricerca"), QKeySequence(Qt::Key_F5)),
                &QAction::triggered, this, &TRArticoli::ContinuaRicerca);
        app::Aggancia(MenuItem(grid, QStringLiteral("Ordini in Corso"), QKeySequence(Qt::Key_F8)),
                      bool(ApertureArticolo::OrdiniInCorso), this, [this, grid] { OrdiniInCorso(grid); });
        connect(MenuItem(grid, QStringLiteral("Nuovo"),
                         grid == DBGrid3 ? QKeySequence(Qt::Key_Insert) : QKeySequence()),
                &QAction::triggered, this, &TRArticoli::NuovoClick);
        connect(MenuItem(grid, QStringLiteral("Anagrafica"), QKeySequence(Qt::CTRL | Qt::Key_A)),
                &QAction::triggered, this, &TRArticoli::AnagraficaClick);
    }
    app::Aggancia(MenuItem(DBGrid2, QStringLiteral("Informazioni Interne"), QKeySequence(Qt::Key_F2)),
                  bool(ApertureArticolo::InformazioniInterne), this,
                  [this] { InformazioniInterne(DBGrid2); });
    QAction *prezzi =
        MenuItem(DBGrid2, QStringLiteral("Visualizza Prezzi"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P));
    prezzi->setVisible(false);
    // A hidden entry takes no key of its own: the grid's shortcut presses it.
    auto *tastoPrezzi = new QShortcut(prezzi->shortcut(), DBGrid2, nullptr, nullptr, Qt::WidgetShortcut);
    connect(tastoPrezzi, &QShortcut::activated, prezzi, &QAction::trigger);
    connect(prezzi, &QAction::triggered, this, [this] {
        // Both flags are needed: Logica's is the one in use now, and the form's is copied over it
        // at the next show, which would otherwise hide the prices again.
        MostraPrezzi = Logica->MostraPrezzi = true;
        // The prices are worked out as the rows are read: read them again, on the same row.
        if (!Query2->Active()) return;
        ui::Guarded([this] {
            // The row number is taken before Refresh and restored only when positive, so a query
            // without a current row is left where Refresh puts it.
            const int riga = Query2->RecNo();
            Query2->Refresh();
            if (riga > 0) Query2->SetRecNo(riga);
        });
    });
    connect(MenuItem(DBGrid2, QStringLiteral("Nuovo"), QKeySequence(Qt::Key_Insert)), &QAction::triggered,
            this, &TRArticoli::NuovoClick);
}

// The grid owns the action and shows it in its context menu, in the order of the calls.
QAction *TRArticoli::MenuItem(QWidget *grid, const QString &caption, const QKeySequence &key)
{
    auto *action = new QAction(caption, grid);
    action->setShortcut(key);
    // The key works only while its own grid has the focus. With the default window-wide context,
    // F2 would be claimed by three actions at once and Qt would treat it as ambiguous.
    action->setShortcutContext(Qt::WidgetShortcut);
    grid->addAction(action);
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    return action;
}

TRArticoli::TRArticoli(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("RArticoli"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // The search state and the three queries live in Logica; Query1, Query2 and Query3 here are
    // only shortcuts to them.
    Logica = new masterdata::RicercaArticoli(this);
    Query1 = Logica->Query1;
    Query2 = Logica->Query2;
    Query3 = Logica->Query3;
    BuildUi();
    // The workstation's last field, when it names one of the list.
    if (Dati->Preferiti != nullptr && Dati->Preferiti->Active()) {
        // A stored "Marca" gives 7. A name that is not in the list gives -1, which leaves both
        // combos without a selection; IniziaClick catches that case. When the preferences are
        // closed, both keep the first field.
        const int campo =
            CampiRicerca().indexOf(Dati->Preferiti->FieldByName(QStringLiteral("RicercaA")).AsString());
        ComboBox1->setCurrentIndex(campo);
        ComboBox2->setCurrentIndex(campo);
    }
    Posiziona(kAltezza);
    RArticoli = this;
}

TRArticoli::~TRArticoli()
{
    // A picker built later may have taken the pointer over. Clearing it only when it still names
    // this one keeps the later picker reachable.
    if (RArticoli == this) RArticoli = nullptr;
}

// The choice is kept in Logica alone. This accessor and the ones after it hold no copy, so a value
// set by the search, an import or a caller is seen by all of them at once.
int TRArticoli::CodArtScelto() const
{
    return Logica->CodArtScelto;
}

int TRArticoli::CodAltScelto() const
{
    return Logica->CodAltScelto;
}

void TRArticoli::SetCodArtScelto(int codArt)
{
    Logica->CodArtScelto = codArt;
}

void TRArticoli::SetCodAltScelto(int codAlt)
{
    Logica->CodAltScelto = codAlt;
}

bool TRArticoli::SceltaManuale() const
{
    return Logica->SceltaManuale;
}

int TRArticoli::GrigliaRisultato() const
{
    return Logica->GrigliaRisultato;
}

// Anchors the window to the bottom of the screen, so that it grows upwards. On a usable area of
// 1920 by 1040 at the origin, bottom() is 1039: a height of 234 puts the top at 745, and 374 puts
// it at 605.
void TRArticoli::Posiziona(int altezza)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // With EspandiRicerca the window takes the whole usable width. Otherwise it keeps its present
    // width, but not less than 640.
    const int larghezza = Preferito("EspandiRicerca") ? area.width() : std::max(width(), 640);
    resize(larghezza, altezza);
    move(area.left(), area.bottom() - kMargineBasso - altezza);
    // Its frame too stays inside the screen, whatever border the window manager gives it.
    ui::KeepInsideScreen(*this);
}

// Reads the controls at the moment of the search, so a department picked after TipoRicercaChange
// ran still counts. A combo without a selection (-1) is taken as field 0, because Ricerca can be
// called without the checks of IniziaClick.
masterdata::Criteri TRArticoli::CriteriCorrenti() const
{
    masterdata::Criteri criteri;
    criteri.testo = Edit1->text();
    criteri.estrazione = ComboTipo->currentIndex() == 1;
    criteri.reparto = ComboReparto->currentData().toInt();
    // In extraction mode the one item "Reparto" stands at the place of "Codice Articolo".
    criteri.campo = CampoRicerca(std::max(ComboBox1->currentIndex(), 0));
    // Only the article form's own search shows obsolete articles.
    criteri.obsoleti = parent() != nullptr && parent()->objectName() == QStringLiteral("FArticoli");
    // Although ComboBox2 lists every field, only whether it stands on "Descrizione" reaches the
    // search.
    criteri.ordinePerDescrizione = ComboBox2->currentIndex() == int(CampoRicerca::Descrizione);
    return criteri;
}

void TRArticoli::Ricerca()
{
    // Set before the search runs, so that a failed one also counts as done and MostraRisultato
    // does not go back to the blank starting list.
    m_cercato = true;
    Posiziona(kAltezzaRisultato);
    {
        ui::BusyCursor busy;
        ui::Guarded([this] { Logica->Ricerca(CriteriCorrenti()); });
    }
    Posiziona(kAltezzaRisultato);
}

void TRArticoli::MostraRisultato()
{
    // A search that found nothing, not even in the catalogue, says what it looked for and where.
    db::Query *lista = Logica->Risultato();
    // A result that is missing, closed or without rows is treated the same way: there is nothing
    // to show.
    const bool vuota = lista == nullptr || !lista->Active() || lista->IsEmpty();
    m_nessuna->setText(m_cercato && vuota
                           ? QStringLiteral("Nessun articolo trovato cercando \"%1\" in \"%2\".")
                                 .arg(Edit1->text(), ComboBox1->currentIndex() >= 0 ? ComboBox1->currentText()
                                                                                    : CampiRicerca().value(0))
                           : QString());
    // The index is the value of GrigliaRisultato: 1, 2 and 3 name the grids and 0 the message
    // label. The clamp keeps any other value inside the array.
    QWidget *grids[] = {m_nessuna, DBGrid1, DBGrid2, DBGrid3};
    // Before the first search the articles' list stands empty, with its titles, where the rows
    // will come (not a blank band).
    QWidget *grid = !m_cercato ? DBGrid1 : vuota ? m_nessuna : grids[std::clamp(GrigliaRisultato(), 0, 3)];
    m_griglie->setCurrentWidget(grid);
    // The focus moves only to a grid with a result. Before the first search it stays in Edit1,
    // where showEvent has just put it.
    if (grid != m_nessuna && GrigliaRisultato() > 0) grid->setFocus();
}

// The callbacks select cells by fixed position in the SetColumns lists, so a column inserted or
// moved there shifts the pictures. The values are read by field name, and may come from fields
// that have no column, such as BLINDATO. They run long after this method returns, which is why the
// two helper lambdas are captured by copy.
void TRArticoli::ImpostaFigure()
{
    using masterdata::Figura;
    using masterdata::Icona;
    // Accepts a true boolean or the text "S", with spaces around it ignored. Anything else, null
    // included, counts as no.
    const auto si = [](const QVariant &v) {
        return v.typeId() == QMetaType::Bool ? v.toBool() : v.toString().trimmed() == QLatin1String("S");
    };
    // An offer that ends today is still valid, and a row without a date has none.
    const auto valida = [](const QVariant &v) {
        const QDate data = v.toDate();
        return data.isValid() && data >= QDate::currentDate();
    };
    // Articles with their codes: an eliminated code, locked prices, an offer still valid.
    DBGrid1->CellPicture = [=, this](int row, int column) {
        // The tests run from top to bottom and each looks at a different column, so a cell gets at
        // most one picture and one row can show several.
        if (column == 0 && si(DBGrid1->ValueAt(row, QStringLiteral("ELIMINATO"))))
            return Icona(Figura::Eliminato);
        if (column == 1 && si(DBGrid1->ValueAt(row, QStringLiteral("BLINDATO"))))
            return Icona(Figura::Bloccato);
        if (column == 5 && valida(DBGrid1->ValueAt(row, QStringLiteral("DATAVAL"))))
            return Icona(Figura::Offerta);
        return QIcon();
    };
    // The supplier catalogue: a price older than the supplier's last list, locked prices, an offer.
    DBGrid2->CellPicture = [=, this](int row, int column) {
        const QDateTime ultimoListino = DBGrid2->ValueAt(row, QStringLiteral("ULT_LIST")).toDateTime();
        const QDateTime variato = DBGrid2->ValueAt(row, QStringLiteral("ULT_VAR")).toDateTime();
        // A row that has no change date counts as old as soon as the supplier has a list date.
        // Equal times do not: the list must be strictly later.
        if (column == 4 && ultimoListino.isValid() && (!variato.isValid() || ultimoListino > variato))
            return Icona(Figura::PrezzoVecchio);
        if (column == 5 && si(DBGrid2->ValueAt(row, QStringLiteral("BLINDATO"))))
            return Icona(Figura::Bloccato);
        if (column == 9 && valida(DBGrid2->ValueAt(row, QStringLiteral("DATAVAL"))))
            return Icona(Figura::Offerta);
        return QIcon();
    };
    DBGrid3->CellPicture = [=, this](int row, int column) {
        if (column == 0 && si(DBGrid3->ValueAt(row, QStringLiteral("BLINDATO"))))
            return Icona(Figura::Bloccato);
        return QIcon();
    };
}

void TRArticoli::TitoliCatalogo()
{
    // Sales and purchase prices have separate choices. With VendConIva set and AcqConIva not, the
    // titles read "Pubblico I.C." and "Acquisto I.E.".
    const QString vendita = Preferito("VendConIva") ? QStringLiteral("I.C.") : QStringLiteral("I.E.");
    const QString acquisto = Preferito("AcqConIva") ? QStringLiteral("I.C.") : QStringLiteral("I.E.");
    DBGrid2->SetColumns(ColonneCatalogo(QLatin1Char(' ') + vendita, QLatin1Char(' ') + acquisto));
}

// Runs at every show, so values given to MostraPrezzi and ModoImportazione after construction take
// effect here. If the preferences are closed, AliquotaStandard keeps the value it had.
void TRArticoli::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui::Guarded([this] {
        TDati::OpenShared(Dati->Iva);
        if (Dati->Preferiti != nullptr && Dati->Preferiti->Active())
            AliquotaStandard =
                Dati->Iva
                    ->Lookup(QStringLiteral("COD_IVA"),
                             Dati->Preferiti->FieldByName(QStringLiteral("AliquotaIvaStandard")).Value(),
                             QStringLiteral("ALI_IVA"))
                    .toInt();
    });
    Logica->AliquotaStandard = AliquotaStandard;
    Logica->MostraPrezzi = MostraPrezzi;
    // Opened by the article form for an import: several catalogue rows may be imported at once.
    BitBtnImporta->setEnabled(ModoImportazione);
    ui::GridOptions options = DBGrid2->Options();
    options.multiSelect = ModoImportazione;
    DBGrid2->SetOptions(options);
    TitoliCatalogo();
    // Comes before MostraRisultato on purpose: when a search has already run, as in
    // CercaDescrizioneEstesa, that call moves the focus on to the result grid.
    Edit1->setFocus();
    MostraRisultato();
}

// Checks the input, searches, shows the list and, when no manual choice is needed, takes the row
// at once through the same handler as a double click. For the catalogue this can raise the import
// question straight after the search.
void TRArticoli::IniziaClick()
{
    const bool estrazione = ComboTipo->currentIndex() == 1;
    // Each mode has its own required value: a text for the whole archive, a department for an
    // extraction. The blank first item of ComboReparto carries 0, which is how "none chosen" is
    // recognised.
    if ((!estrazione && Edit1->text().isEmpty()) ||
        (estrazione && ComboReparto->currentData().toInt() == 0)) {
        ui::MessageDlg(masterdata::kNessunValore, ui::DialogType::Warning, ui::mbOk);
        return;
    }
    // A workstation whose last field is none of the list starts with no field: searching then
    // would find nothing without saying why.
    if (!estrazione && ComboBox1->currentIndex() < 0) {
        ui::MessageDlg(masterdata::kNessunCampo, ui::DialogType::Warning, ui::mbOk);
        ComboBox1->setFocus();
        return;
    }
    Ricerca();
    MostraRisultato();
    if (SceltaManuale()) return;
    switch (GrigliaRisultato()) {
    case 1:
        DBGrid1DblClick();
        break;
    case 2:
        DBGrid2DblClick();
        break;
    case 3:
        DBGrid3DblClick();
        break;
    default:
        break;
    }
}

// Also usable on a picker that is not on screen: accept only sets the result, and done still runs.
void TRArticoli::DBGrid1DblClick()
{
    ui::Guarded([this] { Logica->Scegli1(); });
    accept();
}

void TRArticoli::DBGrid3DblClick()
{
    ui::Guarded([this] { Logica->Scegli3(); });
    accept();
}

// Ends in one of three ways: closed with an article, closed with no choice, or still open. An
// error, or Cancel at the question, leaves the window open on the same row.
void TRArticoli::DBGrid2DblClick()
{
    // A catalogue product already in the master data is chosen; the others may be imported.
    if (!Query2->Active() || Query2->IsEmpty() ||
        Query2->FieldByName(QStringLiteral("CODICE")).AsString().isEmpty())
        return;
    bool scelto = false;
    if (!ui::Guarded([&] {
            masterdata::AggiornaFornitori();
            scelto = Logica->Scegli2();
        }))
        return;
    if (scelto) {
        accept();
        return;
    }
    const QString fornitore = Query2->FieldByName(QStringLiteral("FORNITRICE")).AsString();
    switch (ui::MessageDlg(QStringLiteral("Vuoi importare l'anagrafica dal catalogo ") + fornitore +
                               QLatin1Char('?'),
                           ui::DialogType::Confirmation, ui::mbYesNoCancel)) {
    case ui::mrYes:
        ImportaArticolo();
        break;
    case ui::mrNo:
        // "No" clears the choice before closing, so that a number left from earlier is not taken
        // for the answer.
        SetCodArtScelto(0);
        SetCodAltScelto(0);
        reject();
        break;
    default:
        break;
    }
}

// Copies the products out of the query first and imports afterwards, so Importa works on plain
// values and not on the grid's position. The two callbacks let it put its questions to the user
// through this window.
void TRArticoli::ImportaArticolo()
{
    if (!Query2->Active() || Query2->IsEmpty()) return;
    masterdata::ImportazioneArticolo importazione;
    importazione.daArticolo = ModoImportazione;
    importazione.codArtScelto = CodArtScelto();
    importazione.codAltScelto = CodAltScelto();
    importazione.chiediAggancio = [] {
        return ui::MessageDlg(masterdata::kAgganciaBaseEsistente, ui::DialogType::Information,
                              ui::mbYesNoCancel);
    };
    importazione.scegliReparto = [this] { return masterdata::ScegliReparto(this); };
    masterdata::ProdottoCatalogo corrente;
    QList<masterdata::ProdottoCatalogo> selezionati;
    const bool letti = ui::Guarded([&] {
        corrente = masterdata::LeggiProdotto(*Query2);
        // Visiting the selected rows moves the query's cursor. The current product is therefore
        // read before the loop, and the bookmark brings the cursor back after it.
        const db::Bookmark posto = Query2->GetBookmark();
        for (const db::Bookmark &riga : DBGrid2->SelectedBookmarks()) {
            Query2->GotoBookmark(riga);
            selezionati << masterdata::LeggiProdotto(*Query2);
        }
        Query2->GotoBookmark(posto);
    });
    bool importato = false;
    // The import starts only if every row could be read, so a partial selection is not imported.
    if (letti) {
        ui::BusyCursor busy;
        importato = importazione.Importa(corrente, selezionati);
    }
    if (letti && !importato) {
        // A specific error is shown first, then the general notice. When there is no error text,
        // the notice appears alone.
        if (!importazione.errore.isEmpty())
            ui::MessageDlg(importazione.errore, ui::DialogType::Warning, ui::mbOk);
        ui::MessageDlg(masterdata::kImportazioneAnnullata, ui::DialogType::Warning, ui::mbOk);
    }
    SetCodArtScelto(importazione.codArtScelto);
    SetCodAltScelto(importazione.codAltScelto);
    AliquotaStandard = int(importazione.aliquota);
    accept();
}

void TRArticoli::StampaClick()
{
    // What decides the report is whether Query2 is open, not which grid is in view.
    ui::Guarded([this] { printing::StampaReport(this, Query2->Active() ? 65 : 15); });
}

void TRArticoli::ChiudiClick()
{
    // Closing only hides the dialog, so a picker that is kept and shown again starts at the low
    // height.
    Posiziona(kAltezza);
    reject();
}

// accept, reject and the window's close button all end here, so one place is enough to store the
// field. Extraction mode is left out because ComboBox1 then holds "Reparto", which is not in
// CampiRicerca and would leave the next picker with no field selected.
void TRArticoli::done(int result)
{
    // The next picker starts on the field used last, when the workstation asks for it.
    if (Preferito("ProponiUltimo") && ComboTipo->currentIndex() == 0) {
        ui::Guarded([this] {
            db::Dataset &profilo = *Dati->Preferiti;
            profilo.Edit();
            profilo.FieldByName(QStringLiteral("RicercaA")).SetAsString(ComboBox1->currentText());
            profilo.Post();
        });
    }
    QDialog::done(result);
}

// Refills ComboBox1 for the kind of search and swaps the two input widgets. It runs on the user's
// choice only; code that sets ComboTipo has to call it as well.
void TRArticoli::TipoRicercaChange()
{
    const bool estrazione = ComboTipo->currentIndex() == 1;
    ComboBox1->clear();
    if (estrazione) {
        ComboBox1->addItem(QStringLiteral("Reparto"));
        ComboReparto->clear();
        // Added first, so that the combo starts with no department and the user has to pick one.
        ComboReparto->addItem(QString(), 0);
        ui::Guarded([this] {
            TDati::OpenShared(Dati->Reparti);
            // Dati->Reparti is shared with other users of the data module. The loop therefore runs
            // with the bound controls disabled, and the bookmark puts the cursor back where they
            // left it.
            db::DisabledControls quiet(*Dati->Reparti);
            const db::Bookmark mark = Dati->Reparti->GetBookmark();
            for (Dati->Reparti->First(); !Dati->Reparti->Eof(); Dati->Reparti->Next())
                ComboReparto->addItem(Dati->Reparti->FieldByName(QStringLiteral("DES_REP")).AsString(),
                                      Dati->Reparti->FieldByName(QStringLiteral("COD_REP")).AsInteger());
            if (mark.IsValid()) Dati->Reparti->GotoBookmark(mark);
        });
    } else {
        ComboBox1->addItems(CampiRicerca());
        // clear has lost the earlier search field, so it is taken from the sort field: with
        // "Descrizione" in ComboBox2, ComboBox1 returns to "Descrizione".
        ComboBox1->setCurrentIndex(ComboBox2->currentIndex());
    }
    Edit1->setVisible(!estrazione);
    ComboReparto->setVisible(estrazione);
    // Comes last because it reads the department from the list just refilled, which on entering
    // extraction mode stands on the blank item, 0.
    Logica->ImpostaReparto(estrazione, ComboReparto->currentData().toInt());
}

// Repeats the search for the same text by "Codice Supporto", with all the checks and the automatic
// choice of IniziaClick.
void TRArticoli::ContinuaRicerca()
{
    ComboBox1->setCurrentIndex(int(CampoRicerca::CodiceSupporto));
    IniziaClick();
}

void TRArticoli::NuovoClick()
{
    NuovoArticolo = true;
    auto *form = new TFArticoli(this);
    form->show();
    form->Nuovo();
}

void TRArticoli::AnagraficaClick()
{
    // An open Query3 takes precedence over Query1. The catalogue is not considered, because
    // DBGrid2's menu has no "Anagrafica" entry.
    db::Query *lista = Query3->Active() ? Query3 : Query1;
    if (!lista->Active() || lista->IsEmpty()) return;
    const int codArt = lista->FieldByName(QStringLiteral("COD_ART")).AsInteger();
    auto *form = new TFArticoli(this);
    form->Posiziona(codArt);
    form->show();
}

namespace masterdata {

// The picker lives on the stack, and the choice is read after the dialog closes but before it is
// destroyed.
int ScegliArticolo(QWidget *owner)
{
    TRArticoli picker(owner);
    ui::ShowModal(&picker);
    return picker.CodArtScelto();
}

// Calls Ricerca directly and not IniziaClick, so an empty text raises no warning and a single
// match is not taken by itself: the user always sees the list. The result appears when showEvent
// calls MostraRisultato.
std::pair<int, int> CercaDescrizioneEstesa(QWidget *owner, const QString &testo)
{
    TRArticoli picker(owner);
    picker.ComboBox1->setCurrentIndex(int(CampoRicerca::DescrizioneEstesa));
    picker.Edit1->setText(testo);
    picker.Ricerca();
    ui::ShowModal(&picker);
    return {picker.CodArtScelto(), picker.CodAltScelto()};
}

} // namespace masterdata

// A catalogue row is identified by its product code and supplier, so 0 is passed as the article
// number. The article lists pass COD_ART instead and leave the supplier blank.
void TRArticoli::InformazioniInterne(ui::DBGrid *grid)
{
    db::Dataset *ds = grid == DBGrid2 ? static_cast<db::Dataset *>(Query2)
                                      : static_cast<db::Dataset *>(grid == DBGrid1 ? Query1 : Query3);
    if (!ds->Active() || ds->IsEmpty() || !app::ApertureArticolo::InformazioniInterne) return;
    const auto testo = [ds](const char *name) { return ds->FieldByName(QLatin1String(name)).AsString(); };
    if (grid == DBGrid2)
        app::ApertureArticolo::InformazioniInterne(this, 0, testo("CODICE"), testo("DESCRIZIONE"),
                                                   testo("FORNITRICE"));
    else
        app::ApertureArticolo::InformazioniInterne(this,
                                                   ds->FieldByName(QStringLiteral("COD_ART")).AsInteger(),
                                                   testo("ID_ART"), testo("DESCRIZ"), QString());
}

void TRArticoli::OrdiniInCorso(ui::DBGrid *grid)
{
    db::Dataset *ds =
        grid == DBGrid1 ? static_cast<db::Dataset *>(Query1) : static_cast<db::Dataset *>(Query3);
    // The hook is tested again here because calling an empty std::function would throw.
    if (!ds->Active() || ds->IsEmpty() || !app::ApertureArticolo::OrdiniInCorso) return;
    app::ApertureArticolo::OrdiniInCorso(this, ds->FieldByName(QStringLiteral("COD_ART")).AsInteger(),
                                         ds->FieldByName(QStringLiteral("DESCRIZ")).AsString());
}
