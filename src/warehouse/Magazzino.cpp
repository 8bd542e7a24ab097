/*
 * Searches the stock movements and shows them in a resizable window, either one row per movement
 * or one row per article. Two tabs gather the choices, Filtri packs them into one structure, and
 * EseguiQuery hands it to Elenco, which works on Query1 for the movement list and Query2 for the
 * article list. Button1Click then shows the grid of the chosen mode, and the visibility of DBGrid1
 * tells the later actions (details, article card, comparison, print) which query to read. Changing
 * a main filter closes Query1, so that old rows do not stay under new choices. The look-ups read
 * datasets shared through Dati, which have to be open before the window is built.
 */
#include "warehouse/Magazzino.h"

#include "app/Aggancio.h"
#include "app/ApertureArticolo.h"
#include "app/Dati.h"
#include "app/Session.h"
#include "masterdata/Articoli.h"
#include "masterdata/RArticoli.h"
#include "platform/core/Italian.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "platform/ui/ModalResult.h"
#include "printing/CodeBox.h"
#include "printing/LookupBox.h"
#include "printing/Periodo.h"
#include "printing/Stampa.h"
#include "warehouse/ApriDocumento.h"
#include "warehouse/RicercaMagazzino.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

// The window built last: the constructor sets it and the destructor empties it. It does not own
// the window.
TRMagazzino *RMagazzino = nullptr;

namespace {
// Height asked for at the start, when no grid is shown. Button1Click enlarges the window only
// while its height is still the one recorded at the first show.
constexpr int kAltezzaIniziale = 241;

// The movement list, dated by registration or by document.
QList<ui::GridColumn> ColonneMovimenti(const QString &data)
{
    // The first column is bound to the field named by `data`, so the list has to be rebuilt
    // whenever the date choice changes. The headings stay the same in both cases.
    return {{data, QStringLiteral("Data")},
            {QStringLiteral("DES_MAG"), QStringLiteral("Causale")},
            {QStringLiteral("Car"), QStringLiteral("Carico")},
            {QStringLiteral("Sca"), QStringLiteral("Scarico")},
            {QStringLiteral("ID_FOR"), QStringLiteral("Prodotto")},
            {QStringLiteral("DESCRIZIONE"), QStringLiteral("Descrizione Movimento")},
            {QStringLiteral("Nominativo"), QStringLiteral("Ragione Sociale")},
            {QStringLiteral("IMPORTO"), QStringLiteral("Valore")},
            {QStringLiteral("MAGAZZINO"), QStringLiteral("Magazzino")}};
}
} // namespace

TRMagazzino::TRMagazzino(QWidget *owner) : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint)
{
    // The window frees itself when closed, so pointers to it, RMagazzino included, end with the
    // close.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("RMagazzino"));
    RMagazzino = this;
    // Opened before BuildUi, which ties the look-up boxes to these datasets. They belong to Dati
    // and are shared, so this window must not free them.
    for (db::Dataset *shared :
         {static_cast<db::Dataset *>(Dati->Clienti), static_cast<db::Dataset *>(Dati->Fornitori),
          static_cast<db::Dataset *>(Dati->CodMag), static_cast<db::Dataset *>(Dati->Reparti),
          static_cast<db::Dataset *>(Dati->Articoli)})
        TDati::OpenShared(shared);
    // The queries are children of the window and are freed with it. Query1 holds the single
    // movements, Query2 the totals by article, Query3 the sub-families of the department picked.
    Query1 = new db::Query(Dati->Database2, this);
    Query2 = new db::Query(Dati->Database2, this);
    Query3 = new db::Query(
        Dati->Database2,
        QStringLiteral("select * from subfamiglie where cod_rep=:Cod_Rep order by subfamiglia"), this);
    // Built from Query1 and Query2, so both have to exist by now. It prepares and opens them for
    // EseguiQuery.
    Elenco = std::make_unique<warehouse::ElencoMovimenti>(*Dati, *Query1, *Query2);
    CodArt = 0;
    // Creates the date fields filled just below and ties Query3 to its look-up, so it comes after
    // the queries and before the dates.
    BuildUi();
    // The period starts at the date kept in the preferences and ends today. setText does not emit
    // textEdited, so filling the fields does not call ChiudiElenco.
    MaskEdit1->setText(FormatDate(Dati->Preferiti->FieldByName(QStringLiteral("Inizio_Ric")).AsDate()));
    MaskEdit2->setText(FormatDate(QDate::currentDate()));
    // Department 0 stands for no choice, as in DBLookupComboBox3. Picking a department opens the
    // query again with its code.
    ui::Guarded([this] {
        Query3->ParamByName(QStringLiteral("Cod_Rep")).SetAsInteger(0);
        Query3->Open();
    });
}

TRMagazzino::~TRMagazzino()
{
    // A window opened later may have taken the pointer over; closing the older one must not empty
    // it.
    if (RMagazzino == this) RMagazzino = nullptr;
}

void TRMagazzino::BuildUi()
{
    setWindowTitle(QStringLiteral("Ricerca Magazzino"));
    Schede = new QTabWidget(this);
    auto *impostazioni = new QWidget(Schede);
    auto *avanzate = new QWidget(Schede);
    Schede->addTab(impostazioni, QStringLiteral("Impostazioni"));
    Schede->addTab(avanzate, QStringLiteral("Avanzate"));

    Edit1 = new QLineEdit(impostazioni);
    Edit1->setReadOnly(true);
    Rubrica = new QPushButton(QStringLiteral("Rubrica"), impostazioni);
    Edit2 = new QLineEdit(impostazioni);
    Edit3 = new QLineEdit(impostazioni);
    Label2 = new QLabel(QStringLiteral("Dettaglio"), impostazioni);
    Label3 = new QLabel(QStringLiteral("Riferimento"), impostazioni);
    ComboBox1 = new QComboBox(impostazioni);
    ComboBox1->addItems({QStringLiteral("Clienti"), QStringLiteral("Fornitori")});
    // Index -1 means no kind of party chosen; Filtri turns it into an empty string.
    ComboBox1->setCurrentIndex(-1);
    DBLookupComboBox1 = new printing::CodeBox(impostazioni);
    DBLookupComboBox1->SetList(Dati->Clienti, QStringLiteral("COD_CLI"), QStringLiteral("NOMINATIVO"));
    // Key 0 means no name chosen. The boxes for the cause and the sub-family use an empty string
    // for this instead, since Filtri reads their keys as text.
    DBLookupComboBox1->SetKeyValue(0);
    DBLookupComboBox2 = new printing::LookupBox(impostazioni);
    DBLookupComboBox2->SetList(Dati->CodMag, QStringLiteral("ID_MAG"), QStringLiteral("DES_MAG"));
    DBLookupComboBox2->SetKeyValue(QString());
    // These are the only two radio buttons on this page, so Qt makes them exclusive through their
    // common parent and no button group is needed.
    RadioButton1 = new QRadioButton(QStringLiteral("Tutti i movimenti"), impostazioni);
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("Solo periodo selezionato"), impostazioni);
    MaskEdit1 = new QLineEdit(impostazioni);
    // The mask accepts digits only and shows "_" for a missing one. text() leaves the blanks out
    // but keeps the separators, so an empty field reads "//", not an empty string.
    MaskEdit1->setInputMask(QStringLiteral("99/99/9999;_"));
    MaskEdit2 = new QLineEdit(impostazioni);
    MaskEdit2->setInputMask(QStringLiteral("99/99/9999;_"));
    printing::ControllaOrdineInUscita(MaskEdit1, MaskEdit2);
    // Batch and reference show only for an article kept by batches.
    for (QWidget *w : {static_cast<QWidget *>(Edit2), static_cast<QWidget *>(Label2),
                       static_cast<QWidget *>(Edit3), static_cast<QWidget *>(Label3)})
        w->setVisible(false);
    auto *g1 = new QGridLayout(impostazioni);
    ui::AddLabelled(g1, 0, 0, QStringLiteral("Articolo"), Edit1);
    g1->addWidget(Rubrica, 0, 2);
    g1->addWidget(Label2, 1, 0);
    g1->addWidget(Edit2, 1, 1);
    g1->addWidget(Label3, 1, 2);
    g1->addWidget(Edit3, 1, 3);
    ui::AddLabelled(g1, 2, 0, QStringLiteral("Soggetto"), ComboBox1);
    ui::AddLabelled(g1, 2, 2, QStringLiteral("Ragione Sociale"), DBLookupComboBox1);
    ui::AddLabelled(g1, 3, 0, QStringLiteral("Causale"), DBLookupComboBox2);
    g1->addWidget(RadioButton1, 4, 0);
    g1->addWidget(RadioButton2, 4, 1);
    ui::AddLabelled(g1, 5, 0, QStringLiteral("dal"), MaskEdit1);
    ui::AddLabelled(g1, 5, 2, QStringLiteral("al"), MaskEdit2);

    Analitica = new QRadioButton(QStringLiteral("&Analitica"), avanzate);
    Analitica->setChecked(true);
    Sintetica = new QRadioButton(QStringLiteral("&Sintetica"), avanzate);
    CheckBox1 = new QCheckBox(QStringLiteral("Escludi i movimenti di trasferimento"), avanzate);
    CheckBox1->setChecked(true);
    DBLookupComboBox3 = new printing::LookupBox(avanzate);
    DBLookupComboBox3->SetList(Dati->Reparti, QStringLiteral("COD_REP"), QStringLiteral("DES_REP"));
    DBLookupComboBox3->SetKeyValue(0);
    // The sub-family and its label sit in one container, as do description and promotion below, so
    // that CambiaModo can show or hide each pair with one call.
    SubFamiglia = new QWidget(avanzate);
    DBLookupComboBox4 = new printing::LookupBox(SubFamiglia);
    DBLookupComboBox4->SetList(Query3, QStringLiteral("ID_SUB"), QStringLiteral("SUBFAMIGLIA"));
    auto *sub = new QGridLayout(SubFamiglia);
    sub->setContentsMargins(0, 0, 0, 0);
    ui::AddLabelled(sub, 0, 0, QStringLiteral("Sub-Famiglia"), DBLookupComboBox4);
    DescrizionePromozione = new QWidget(avanzate);
    Edit4 = new QLineEdit(DescrizionePromozione);
    DBLookupComboBox5 = new printing::LookupBox(DescrizionePromozione);
    // Not kept in a field: the handler of DBLookupComboBox5 gets it back through ListSource. It is
    // a child of the window and is freed with it.
    auto *calendari =
        new db::Query(Dati->Database2, QStringLiteral("select * from calendari order by inizio"), this);
    ui::Guarded([calendari] { calendari->Open(); });
    DBLookupComboBox5->SetList(calendari, QStringLiteral("COD_PER"), QStringLiteral("PROMOZIONE"));
    DBLookupComboBox5->SetKeyValue(0);
    auto *dp = new QGridLayout(DescrizionePromozione);
    dp->setContentsMargins(0, 0, 0, 0);
    ui::AddLabelled(dp, 0, 0, QStringLiteral("Descrizione"), Edit4);
    ui::AddLabelled(dp, 1, 0, QStringLiteral("Attività Promozionali in Punto Vendita"), DBLookupComboBox5);
    DataRegistrazione = new QRadioButton(QStringLiteral("Data Registrazione"), avanzate);
    DataRegistrazione->setChecked(true);
    DataFattura = new QRadioButton(QStringLiteral("Data Fattura"), avanzate);
    // The mode and the date choice are two separate choices on one page.
    auto *modo = new QButtonGroup(avanzate);
    modo->addButton(Analitica);
    modo->addButton(Sintetica);
    auto *data = new QButtonGroup(avanzate);
    data->addButton(DataRegistrazione);
    data->addButton(DataFattura);
    // Checked again on purpose. Before the groups existed the four buttons were exclusive among
    // themselves through their parent, so checking DataRegistrazione had unchecked Analitica.
    // Without this line the window would open with no mode chosen.
    Analitica->setChecked(true);
    DataRegistrazione->setChecked(true);
    auto *g2 = new QGridLayout(avanzate);
    g2->addWidget(Analitica, 0, 0);
    g2->addWidget(Sintetica, 0, 1);
    g2->addWidget(CheckBox1, 0, 2, 1, 2);
    ui::AddLabelled(g2, 1, 0, QStringLiteral("Reparto"), DBLookupComboBox3);
    g2->addWidget(SubFamiglia, 1, 2, 1, 2);
    g2->addWidget(DescrizionePromozione, 2, 0, 1, 4);
    g2->addWidget(new QLabel(QStringLiteral("Considera i movimenti per:"), avanzate), 3, 0);
    auto *perData = new QHBoxLayout;
    perData->addWidget(DataRegistrazione);
    perData->addWidget(DataFattura);
    g2->addLayout(perData, 3, 1, 1, 3);

    DBGrid1 = new ui::DBGrid(this);
    DBGrid1->SetDataset(Query1);
    DBGrid1->SetColumns(ColonneMovimenti(QStringLiteral("DATAREG")));
    // Both grids stay hidden until the first search. From then on the handlers take a visible
    // DBGrid1 to mean the movement list, so hiding it for another reason would send them to
    // Query2.
    DBGrid1->setVisible(false);
    DBGrid2 = new ui::DBGrid(this);
    DBGrid2->SetDataset(Query2);
    DBGrid2->SetColumns({{QStringLiteral("ID_ART"), QStringLiteral("Codice Articolo")},
                         {QStringLiteral("DESCRIZ"), QStringLiteral("Descrizione")},
                         {QStringLiteral("Car"), QStringLiteral("Carico")},
                         {QStringLiteral("Sca"), QStringLiteral("Scarico")},
                         {QStringLiteral("IMPORTO"), QStringLiteral("Valore")},
                         {QStringLiteral("COUNT"), QStringLiteral("Mov.")}});
    DBGrid2->setVisible(false);

    Button1 = new QPushButton(QStringLiteral("&Trova"), this);
    Button1->setDefault(true);
    Dettagli = new QPushButton(QStringLiteral("&Dettagli"), this);
    Stampa = new QPushButton(QStringLiteral("&Stampa"), this);
    Esci = new QPushButton(QStringLiteral("&Esci"), this);
    ui::SetCancelButton(this, Esci);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Schede);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(DBGrid2, 1);
    layout->addLayout(ui::ButtonRow({Button1, Dettagli, Stampa, Esci}));
    resize(640, kAltezzaIniziale);

    auto *ricerca = new QAction(QStringLiteral("Ricerca Articoli"), this);
    ricerca->setShortcut(QKeySequence(Qt::Key_F5));
    // With this context the shortcut works wherever the focus is inside the window, but not in
    // other windows. It needs the action added to the window itself, besides the grids.
    ricerca->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(ricerca);
    auto *dettagli = new QAction(QStringLiteral("Dettagli Movimento"), this);
    auto *stampa = new QAction(QStringLiteral("Stampa"), this);
    Anagrafica1 = new QAction(QStringLiteral("Anagrafica Articoli"), this);
    Anagrafica1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    Anagrafica1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(Anagrafica1);
    // The purchase guide belongs to the orders folder, reached through its hook.
    Confronta1 = new QAction(QStringLiteral("Confronta"), this);
    Confronta1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    Confronta1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(Confronta1);
    // Whether the hook is filled is read here once, while the window is built; ConfrontaClick
    // tests it again before the call.
    app::Aggancia(Confronta1, bool(app::ApertureArticolo::Confronta), this, [this] { ConfrontaClick(); });
    // Both grids share the same QAction objects, so a change to one action, such as disabling it,
    // shows in both menus.
    for (ui::DBGrid *grid : {DBGrid1, DBGrid2}) {
        grid->setContextMenuPolicy(Qt::ActionsContextMenu);
        grid->addActions({ricerca, dettagli, stampa, Anagrafica1, Confronta1});
    }

    connect(ricerca, &QAction::triggered, this, &TRMagazzino::RubricaClick);
    connect(Rubrica, &QPushButton::clicked, this, &TRMagazzino::RubricaClick);
    connect(dettagli, &QAction::triggered, this, &TRMagazzino::DettagliClick);
    connect(Dettagli, &QPushButton::clicked, this, &TRMagazzino::DettagliClick);
    // Connected for the movement grid alone, because a row of DBGrid2 is an article total with no
    // single document to open.
    connect(DBGrid1, &ui::DBGrid::Chosen, this, &TRMagazzino::DettagliClick);
    connect(stampa, &QAction::triggered, this, &TRMagazzino::StampaClick);
    connect(Stampa, &QPushButton::clicked, this, &TRMagazzino::StampaClick);
    connect(Anagrafica1, &QAction::triggered, this, &TRMagazzino::AnagraficaClick);
    connect(Button1, &QPushButton::clicked, this, &TRMagazzino::Button1Click);
    connect(Esci, &QPushButton::clicked, this, &QWidget::close);
    connect(Analitica, &QRadioButton::toggled, this, &TRMagazzino::CambiaModo);
    connect(DBLookupComboBox2, &printing::LookupBox::Picked, this, [this] {
        // Read from the current row of CodMag before ChiudiElenco, which refreshes that dataset.
        const QString archivio = Dati->CodMag->FieldByName(QStringLiteral("ARK_RIF")).AsString();
        if (archivio == QLatin1String("Clienti") || archivio == QLatin1String("Fornitori")) {
            // setCurrentText does not emit activated, so the handler of ComboBox1 does not run and
            // the list of names has to be switched here as well.
            ComboBox1->setCurrentText(archivio);
            DBLookupComboBox1->SetListSource(archivio == QLatin1String("Fornitori")
                                                 ? static_cast<db::Dataset *>(Dati->Fornitori)
                                                 : static_cast<db::Dataset *>(Dati->Clienti));
        }
        ChiudiElenco();
    });
    connect(ComboBox1, &QComboBox::activated, this, [this] {
        DBLookupComboBox1->SetListSource(ComboBox1->currentText() == QLatin1String("Fornitori")
                                             ? static_cast<db::Dataset *>(Dati->Fornitori)
                                             : static_cast<db::Dataset *>(Dati->Clienti));
        // A code belongs to one archive: customer 15 and supplier 15 are different parties, so the
        // key goes back to 0 when the list changes.
        DBLookupComboBox1->SetKeyValue(0);
        ChiudiElenco();
    });
    // A name chosen, changed or emptied closes the list that no longer matches it.
    connect(DBLookupComboBox1, &ui::DBCodeField::ValueChanged, this, &TRMagazzino::ChiudiElenco);
    connect(DBLookupComboBox3, &printing::LookupBox::Picked, this, [this] {
        ui::Guarded([this] {
            // The query is closed before its parameter changes and opened again, so that the
            // sub-families are those of the department just picked.
            Query3->Close();
            Query3->ParamByName(QStringLiteral("Cod_Rep")).SetValue(DBLookupComboBox3->KeyValue());
            Query3->Open();
        });
        // The sub-family chosen before belongs to the former department and may be missing from
        // the new list.
        DBLookupComboBox4->SetKeyValue(QString());
    });
    connect(DBLookupComboBox5, &printing::LookupBox::Picked, this, [this] {
        db::Dataset *promozioni = DBLookupComboBox5->ListSource();
        MaskEdit1->setText(FormatDate(promozioni->FieldByName(QStringLiteral("INIZIO")).AsDate()));
        MaskEdit2->setText(FormatDate(promozioni->FieldByName(QStringLiteral("FINE")).AsDate()));
        // setChecked does not emit clicked, so the handler that enables the date fields does not
        // run; the two lines below do it by hand.
        RadioButton2->setChecked(true);
        MaskEdit1->setEnabled(true);
        MaskEdit2->setEnabled(true);
        ComboBox1->setCurrentText(QStringLiteral("Clienti"));
    });
    // Delete empties the look-up it is pressed in (the name's code is emptied as any text).
    connect(DBLookupComboBox2, &printing::LookupBox::DeletePressed, this,
            [this] { DBLookupComboBox2->SetKeyValue(QString()); });
    connect(DBLookupComboBox3, &printing::LookupBox::DeletePressed, this,
            [this] { DBLookupComboBox3->SetKeyValue(0); });
    connect(DBLookupComboBox4, &printing::LookupBox::DeletePressed, this,
            [this] { DBLookupComboBox4->SetKeyValue(QString()); });
    connect(DBLookupComboBox5, &printing::LookupBox::DeletePressed, this,
            [this] { DBLookupComboBox5->SetKeyValue(0); });
    // Neither widget empties itself on Delete: the combo box is not editable and Edit1 is
    // read-only. eventFilter handles the key for both.
    ComboBox1->installEventFilter(this);
    Edit1->installEventFilter(this);
    for (QRadioButton *periodo : {RadioButton1, RadioButton2})
        connect(periodo, &QRadioButton::clicked, this, [this] {
            MaskEdit1->setEnabled(RadioButton2->isChecked());
            MaskEdit2->setEnabled(RadioButton2->isChecked());
            ChiudiElenco();
        });
    connect(MaskEdit1, &QLineEdit::textEdited, this, &TRMagazzino::ChiudiElenco);
    connect(MaskEdit2, &QLineEdit::textEdited, this, &TRMagazzino::ChiudiElenco);
    // The date column stays bound to the former field until EseguiQuery sets the columns again, so
    // the list is closed at once.
    connect(DataRegistrazione, &QRadioButton::clicked, Query1, &db::Query::Close);
    connect(DataFattura, &QRadioButton::clicked, Query1, &db::Query::Close);
}

void TRMagazzino::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Recorded at the first show only, when the layout has settled the real height. Zero means not
    // shown yet and -1 already enlarged, so later shows leave both the height and the mark alone.
    if (m_altezzaMostrata == 0) m_altezzaMostrata = height();
    // Analitica was checked before its signal was connected, so the panels have not been matched
    // to the mode yet.
    CambiaModo();
    if (!RadioButton2->isChecked()) {
        MaskEdit1->setEnabled(false);
        MaskEdit2->setEnabled(false);
    }
    if (CodArt == 0) {
        Label2->setVisible(false);
        Edit2->setVisible(false);
        Label3->setVisible(false);
        Edit3->setVisible(false);
    }
}

bool TRMagazzino::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        if (watched == ComboBox1) {
            ComboBox1->setCurrentIndex(-1);
            // Returning true stops the key here, so the widget does not handle it as well.
            return true;
        }
        if (watched == Edit1) {
            // "Riferimento" keeps its text and visibility.
            Edit1->clear();
            Edit2->clear();
            Edit2->setVisible(false);
            Label2->setVisible(false);
            CodArt = 0;
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TRMagazzino::CambiaModo()
{
    // Analytic mode offers description and promotion, synthetic mode the sub-family. Only the
    // visibility changes: the values stay in the hidden fields and Filtri still reads them.
    const bool analitica = Analitica->isChecked();
    DescrizionePromozione->setVisible(analitica);
    SubFamiglia->setVisible(!analitica);
}

void TRMagazzino::ChiudiElenco()
{
    // The rows no longer match the filters, so the list stays empty until the next "Trova". The
    // look-up datasets are refreshed at the same time.
    Query1->Close();
    ui::Guarded([] {
        TDati::RefreshQuery(Dati->CodMag);
        TDati::RefreshQuery(Dati->Clienti);
        TDati::RefreshQuery(Dati->Fornitori);
    });
}

void TRMagazzino::SvuotaArticolo()
{
    // Empties what is shown of the article and hides batch and reference. CodArt is not touched;
    // the caller sets it.
    Edit1->clear();
    Edit2->clear();
    Edit3->clear();
    for (QWidget *w : {static_cast<QWidget *>(Edit2), static_cast<QWidget *>(Label2),
                       static_cast<QWidget *>(Edit3), static_cast<QWidget *>(Label3)})
        w->setVisible(false);
}

void TRMagazzino::RubricaClick()
{
    // Done before the article list opens, so leaving it without a choice also drops the former
    // article and its movements.
    SvuotaArticolo();
    Query1->Close();
    ui::Guarded([this] {
        CodArt = masterdata::ScegliArticolo(this);
        // Locate moves the shared dataset to the article, and the fields below are read from that
        // row. If the code is not positive or not found, the fields stay empty.
        if (CodArt > 0 && Dati->Articoli->Locate(QStringLiteral("COD_ART"), CodArt)) {
            Edit1->setText(Dati->Articoli->FieldByName(QStringLiteral("DESCRIZ")).AsString());
            // Only an article kept by batches can be narrowed by batch and reference, so the focus
            // goes straight to the batch.
            if (Dati->Articoli->FieldByName(QStringLiteral("DETTAGLI")).IsYes()) {
                for (QWidget *w : {static_cast<QWidget *>(Edit2), static_cast<QWidget *>(Label2),
                                   static_cast<QWidget *>(Edit3), static_cast<QWidget *>(Label3)})
                    w->setVisible(true);
                Edit2->setFocus();
            }
        }
    });
}

warehouse::FiltriMagazzino TRMagazzino::Filtri() const
{
    warehouse::FiltriMagazzino f;
    f.sintetica = Sintetica->isChecked();
    f.codArt = CodArt;
    f.dettaglio = Edit2->text();
    f.riferimento = Edit3->text();
    // Empty when nothing is chosen, that is at index -1.
    f.soggetto = ComboBox1->currentIndex() >= 0 ? ComboBox1->currentText() : QString();
    f.causale = DBLookupComboBox2->KeyValue().toString();
    // toInt gives 0 for a key that is empty or not a number, the same value as no choice. The
    // department and the promotion follow the same rule.
    f.partner = DBLookupComboBox1->KeyValue().toInt();
    f.escludiTrasferimenti = CheckBox1->isChecked();
    f.reparto = DBLookupComboBox3->KeyValue().toInt();
    f.subFamiglia = DBLookupComboBox4->KeyValue().toString();
    f.promozione = DBLookupComboBox5->KeyValue().toInt();
    f.periodo = RadioButton2->isChecked();
    // The dates are passed even when all movements are wanted; `periodo` carries that choice
    // separately.
    f.dal = ParseDate(MaskEdit1->text());
    f.al = ParseDate(MaskEdit2->text());
    f.dataFattura = DataFattura->isChecked();
    f.descrizione = Edit4->text();
    return f;
}

bool TRMagazzino::EseguiQuery()
{
    // Becomes true only after Apri has returned, so answering "No" or an error on the way leaves
    // it false. The return inside the lambda leaves the lambda alone, not the method.
    bool aperto = false;
    ui::Guarded([this, &aperto] {
        const warehouse::FiltriMagazzino filtri = Filtri();
        const QString data = filtri.dataFattura ? QStringLiteral("DATADOC") : QStringLiteral("DATAREG");
        DBGrid1->SetColumns(ColonneMovimenti(data));
        // Prepara runs in every case, and the question appears only when it returns false.
        // Swapping the two tests would ask each time and could skip the preparation.
        if (!Elenco->Prepara(filtri) &&
            ui::MessageDlg(
                QStringLiteral("Non è stata fatta alcuna selezione. Si è sicuri di voler continuare?"),
                ui::DialogType::Warning, ui::mbYesNo) != ui::mrYes)
            return;
        // Created after the question, so the user answers it with the normal cursor.
        ui::BusyCursor busy;
        Elenco->Apri();
        aperto = true;
    });
    return aperto;
}

void TRMagazzino::Button1Click()
{
    EseguiQuery();
    // Read before a list is shown: showing it grows the window to the list's least height.
    const bool iniziale = m_altezzaMostrata == 0 || height() == m_altezzaMostrata;
    const bool analitica = Analitica->isChecked();
    DBGrid1->setVisible(analitica);
    DBGrid2->setVisible(!analitica);
    // A window resized by hand before the first search no longer has the recorded height and keeps
    // the size the user gave it.
    if (iniziale) {
        // The whole width of the screen and nearly its height, with the frame inside it.
        const QRect schermo = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
        // setGeometry places the area inside the frame, so the frame's thickness is taken off the
        // target. With borders of 8 at the sides and bottom and 31 at the top, a free area of 1920
        // x 1040 at 0,0 gives a frame of 1920 x 1010 at 0,10 and an inner area of 1904 x 971 at
        // 8,41.
        const QRect cornice = frameGeometry();
        const QRect cliente = geometry();
        const QMargins bordi(cliente.left() - cornice.left(), cliente.top() - cornice.top(),
                             cornice.right() - cliente.right(), cornice.bottom() - cliente.bottom());
        setGeometry(QRect(schermo.left(), schermo.top() + 10, schermo.width(), schermo.height() - 30) -
                    bordi);
        // No height equals -1, so later searches keep whatever size the window has.
        m_altezzaMostrata = -1; // enlarged once
    }
}

void TRMagazzino::DettagliClick()
{
    // Only the movement list has a document behind each row; in synthetic mode, or before the
    // first search, nothing happens.
    if (!DBGrid1->isVisible()) return;
    ui::Guarded([this] { warehouse::ApriDocumento(this, *Dati, warehouse::DocumentoDellaRiga(*Query1)); });
}

void TRMagazzino::AnagraficaClick()
{
    // Before the first search both grids are hidden, so Query2 is taken, and the test on Active
    // stops there.
    db::Query *query = DBGrid1->isVisible() ? Query1 : Query2;
    if (!query->Active() || query->IsEmpty()) return;
    const int codArt =
        query->FieldByName(query == Query1 ? QStringLiteral("CODICEARTICOLO") : QStringLiteral("COD_ART"))
            .AsInteger();
    ui::Guarded([this, codArt] { masterdata::ApriArticolo(this, codArt); });
}

void TRMagazzino::ConfrontaClick()
{
    // The hook may be empty, and calling it then would fail; the session flag closes this way in
    // for users blocked from it.
    if (app::CurrentSession().flags.bloccoMag || !app::ApertureArticolo::Confronta) return;
    db::Query *query = DBGrid1->isVisible() ? Query1 : Query2;
    if (!query->Active() || query->IsEmpty()) return;
    const int codArt =
        query->FieldByName(query == Query1 ? QStringLiteral("CODICEARTICOLO") : QStringLiteral("COD_ART"))
            .AsInteger();
    // The quantity of the movement, or of the article over the period.
    const double quantita = query->FieldByName(QStringLiteral("Car")).AsFloat() +
                            query->FieldByName(QStringLiteral("Sca")).AsFloat();
    app::ApertureArticolo::Confronta(this, codArt, query->FieldByName(QStringLiteral("ID_ART")).AsString(),
                                     query->FieldByName(QStringLiteral("DESCRIZ")).AsString(), quantita);
}

void TRMagazzino::StampaClick()
{
    // Each list has its own report: 77 for the movements, 87 for the totals by article.
    const int codice = DBGrid1->isVisible() ? 77 : 87;
    ui::Guarded([this, codice] { printing::StampaReport(this, codice); });
}
