// The article form's secondary tabs ("Immagine", "Logistica", "Dati Tecnici", "Codici
// Equivalenti", "Annotazioni") and the commands of its menus.

#include "masterdata/Articoli.h"

#include "app/Dati.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "masterdata/AltreAdo.h"
#include "masterdata/ArticoliAzioni.h"
#include "masterdata/ArticoliListino.h"
#include "masterdata/ArticoliLocandina.h"
#include "masterdata/ArticoliRegole.h"
#include "masterdata/Icone.h"
#include "masterdata/LogMag.h"
#include "masterdata/RArticoli.h"
#include "masterdata/RecordEditor.h"
#include "masterdata/Trasferisci.h"
#include "masterdata/Variazioni.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/Engine.h"
#include "platform/report/Prepared.h"
#include "platform/report/Preview.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Minimised.h"
#include "platform/ui/Modal.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The default context lets a shortcut fire while the focus is in a widget that holds the action,
// or in one of its children. A caller must therefore add the action to such a widget. An empty key
// leaves the action without a shortcut, as for "Adozioni Istituti".
QAction *Voce(QObject *parent, const QString &caption, const QKeySequence &key = {},
              Qt::ShortcutContext context = Qt::WidgetWithChildrenShortcut)
{
    auto *action = new QAction(caption, parent);
    if (!key.isEmpty()) {
        action->setShortcut(key);
        action->setShortcutContext(context);
    }
    return action;
}

// The modifiers are compared for equality, not tested for a bit, so Ctrl+Shift+S does not match.
bool CtrlS(const QKeyEvent *key)
{
    return key->key() == Qt::Key_S && key->modifiers() == Qt::ControlModifier;
}

} // namespace

// --- Tabs -----------------------------------------------------------------------------------------

QWidget *TFArticoli::BuildImmagine()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *form = new QFormLayout;
    auto *foto = new ui::DBEdit(Table1, QStringLiteral("FOTO"), page);
    auto *marca = new ui::DBEdit(Table1, QStringLiteral("MARCA"), page);
    // eventFilter recognises this edit and the one for FOTO by their object names, as no member
    // points to them. Renaming either here ends its special handling of the Delete key.
    foto->setObjectName(QStringLiteral("EditFoto"));
    marca->setObjectName(QStringLiteral("EditMarca"));
    foto->installEventFilter(this);
    marca->installEventFilter(this);
    auto *sfoglia = new QPushButton(QStringLiteral("&Sfoglia..."), page);
    connect(sfoglia, &QPushButton::clicked, this, &TFArticoli::SfogliaClick);
    auto *riga = new QHBoxLayout;
    riga->addWidget(foto, 1);
    riga->addWidget(sfoglia);
    form->addRow(QStringLiteral("Posizione Immagine (max 100 caratteri)"), riga);
    form->addRow(QStringLiteral("Nome Marca"), marca);
    layout->addLayout(form);
    // The label stays hidden until VisualizzaFoto has read a picture for it.
    Immagine = new QLabel(page);
    Immagine->setAlignment(Qt::AlignCenter);
    Immagine->hide();
    layout->addWidget(Immagine, 1);
    return page;
}

// The header line is read-only text about the article and the state of its current code row. Below
// it stand one picking position and three storage positions, all of them columns of the article
// record itself, so they are saved with it.
QWidget *TFArticoli::BuildLogistica()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *testata = new QHBoxLayout;
    for (const char *campo : {"ID_ART", "DESCRIZ", "IMBALLO", "UNITA", "FORMATO"})
        testata->addWidget(new ui::DBText(Table1, QLatin1String(campo), page));
    testata->addWidget(new ui::DBText(Table2, QStringLiteral("STATO"), page));
    layout->addLayout(testata);
    // Adds one position as a row of four edits. The column name is the prefix plus the part: "S2_"
    // with i = 1 gives S2_CAMPO, named "Campo Stoccaggio 2". The edits start at grid column 1,
    // because column 0 holds the number of a storage row.
    const auto posizione = [&](QGridLayout *grid, int row, const QString &prefisso, const QString &gruppo) {
        const char *const campi[] = {"CORRIDOIO", "CAMPO", "SUB", "PIANO"};
        const char *const nomi[] = {"Corridoio", "Campo", "Sub", "Piano"};
        for (int i = 0; i < 4; ++i) {
            auto *edit = new ui::DBEdit(Table1, prefisso + QLatin1String(campi[i]), page);
            // No label of its own stands beside it: a refusal names it by its column and row.
            edit->setAccessibleName(QLatin1String(nomi[i]) + QLatin1Char(' ') + gruppo);
            grid->addWidget(edit, row, i + 1);
            // The part "Sub" alone is turned to capitals while it is typed. The handler listens to
            // textEdited, which setText does not emit, so its own change cannot call it again.
            if (i == 2)
                connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
                    // Text already in capitals is left alone, since setText would move the cursor
                    // to the end on each key typed in the middle.
                    if (text != text.toUpper()) edit->setText(text.toUpper());
                });
        }
    };
    const auto titoli = [](QGridLayout *grid) {
        const char *const titoli[] = {"Corridoio", "Campo", "Sub", "Piano"};
        for (int i = 0; i < 4; ++i)
            grid->addWidget(new QLabel(QLatin1String(titoli[i])), 0, i + 1);
    };
    auto *picking = new QGridLayout;
    titoli(picking);
    posizione(picking, 1, QStringLiteral("P_"), QStringLiteral("Picking"));
    layout->addWidget(ui::Group(QStringLiteral(" Picking "), picking, page));
    auto *stoccaggio = new QGridLayout;
    titoli(stoccaggio);
    // The number serves as grid row, visible label and column prefix at once: n = 3 fills row 3,
    // is labelled "3." and binds S3_CORRIDOIO to S3_PIANO. Row 0 is taken by the titles.
    for (int n = 1; n <= 3; ++n) {
        stoccaggio->addWidget(new QLabel(QStringLiteral("%1.").arg(n)), n, 0);
        posizione(stoccaggio, n, QStringLiteral("S%1_").arg(n), QStringLiteral("Stoccaggio %1").arg(n));
    }
    layout->addWidget(ui::Group(QStringLiteral(" Stoccaggio "), stoccaggio, page));
    layout->addStretch(1);
    return page;
}

QWidget *TFArticoli::BuildTecnici()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    GridTecnici = new ui::DBGrid(page);
    GridTecnici->SetDataset(Board);
    GridTecnici->SetColumns({{QStringLiteral("PRODOTTO"), QStringLiteral("Modello")},
                             {QStringLiteral("POSIZIONE"), QStringLiteral("Posizione")},
                             {QStringLiteral("PCBOARD"), QStringLiteral("Pc-Board")}});
    ui::GridOptions options;
    options.editing = true;
    GridTecnici->SetOptions(options);
    m_editor->AttachGrid(GridTecnici);
    layout->addWidget(GridTecnici);
    return page;
}

QWidget *TFArticoli::BuildEquivalenti()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    GridEquivalenti = new ui::DBGrid(page);
    GridEquivalenti->SetDataset(Equivalenti);
    GridEquivalenti->SetColumns({{.field = QStringLiteral("INTERNO"),
                                  .title = QStringLiteral("Codice Interno"),
                                  .button = true,
                                  .enterPresses = true},
                                 {QStringLiteral("DESCRIZIONE"), QStringLiteral("Descrizione")},
                                 {QStringLiteral("POSIZIONE"), QStringLiteral("Posizione")},
                                 {QStringLiteral("GIACENZA"), QStringLiteral("Giacenza")}});
    m_editor->AttachGrid(GridEquivalenti);
    // The "..." of "Codice Interno", or Enter there, picks the equivalent; a double click on a
    // row opens it. An empty list has no cell to press: Enter on it picks the first equivalent.
    connect(GridEquivalenti, &ui::DBGrid::ButtonClicked, this, [this] { ScegliEquivalente(); });
    connect(GridEquivalenti, &ui::DBGrid::Chosen, this, [this] {
        if (Equivalenti->Active() && Equivalenti->IsEmpty())
            ScegliEquivalente();
        else
            ApriEquivalente();
    });
    auto *scegli = new QToolButton(page);
    scegli->setText(QStringLiteral("..."));
    scegli->setToolTip(QStringLiteral("Codice Interno"));
    connect(scegli, &QToolButton::clicked, this, &TFArticoli::ScegliEquivalente);
    auto *riga = new QHBoxLayout;
    riga->addWidget(scegli);
    riga->addStretch(1);
    layout->addLayout(riga);
    layout->addWidget(GridEquivalenti, 1);
    return page;
}

QWidget *TFArticoli::BuildAnnotazioni()
{
    auto *page = new QWidget;
    auto *layout = new QHBoxLayout(page);
    layout->addWidget(new ui::DBMemo(Table1, QStringLiteral("NOTE"), page), 1);
    PannelloLocandina = new QWidget(page);
    auto *pannello = new QFormLayout(PannelloLocandina);
    ComboFormato = new QComboBox(PannelloLocandina);
    pannello->addRow(QStringLiteral("Formato Locandina"), ComboFormato);
    CheckPrezzo = new QCheckBox(QStringLiteral("Visualizza prezzo di vendita"), PannelloLocandina);
    // A poster shows the price unless the user clears this box; StampaLocandina reads it at the
    // moment of printing.
    CheckPrezzo->setChecked(true);
    pannello->addRow(CheckPrezzo);
    auto *stampa = new QToolButton(PannelloLocandina);
    stampa->setIcon(masterdata::Icona(masterdata::Figura::Stampa));
    stampa->setToolTip(QStringLiteral("Stampa Locandine Informazioni"));
    connect(stampa, &QToolButton::clicked, this, &TFArticoli::StampaLocandina);
    pannello->addRow(stampa);
    PannelloLocandina->hide();
    layout->addWidget(PannelloLocandina);
    return page;
}

void TFArticoli::BuildSatelliti()
{
    using db::FieldType;
    // The datasets are made before the tabs because BuildTecnici and BuildEquivalenti hand Board
    // and Equivalenti to their grids. Both are tied to Table1 by COD_ART, so their rows are those
    // of the current article.
    Board = new db::Table(Dati->Database2, QStringLiteral("BOARD"), this);
    Board->SetMasterSource(Table1, QStringLiteral("COD_ART"), QStringLiteral("COD_ART"));
    Board->AddLookupField(QStringLiteral("PRODOTTO"), FieldType::String, 12, Dati->ProdFiniti,
                          QStringLiteral("MODELLO"), QStringLiteral("MODELLO"), QStringLiteral("MODELLO"));
    Equivalenti = new db::Table(Dati->Database2, QStringLiteral("EQUIVALENTI"), this);
    Equivalenti->SetMasterSource(Table1, QStringLiteral("COD_ART"), QStringLiteral("COD_ART"));
    Equivalenti->AddCalcField(QStringLiteral("INTERNO"), FieldType::String, 20);
    Equivalenti->AddCalcField(QStringLiteral("DESCRIZIONE"), FieldType::String, 40);
    Equivalenti->AddCalcField(QStringLiteral("POSIZIONE"), FieldType::String, 5);
    Equivalenti->AddCalcField(QStringLiteral("GIACENZA"), FieldType::Float);
    // An equivalent is stored as a mere article code in COD_EQU; what the grid shows is worked out
    // here from that code. The stock is set before the article is looked up, so it is filled even
    // when the article is not found.
    Equivalenti->OnCalcFields = [](db::Dataset &ds) {
        const int equivalente = ds.FieldByName(QStringLiteral("COD_EQU")).AsInteger();
        ds.FieldByName(QStringLiteral("GIACENZA")).SetValue(Dati->Giacenza(equivalente));
        // The values are taken by position below, so the order of these columns must stay ID_ART,
        // DESCRIZ, POSIZIONE.
        QSqlQuery articolo = Dati->Database2->Run(
            QStringLiteral("SELECT ID_ART, DESCRIZ, POSIZIONE FROM ARTICOLI WHERE COD_ART = ?"),
            {equivalente});
        // With no article under that code the three text columns are left unset and the row still
        // shows its stock.
        if (!db::Avanti(articolo)) return;
        ds.FieldByName(QStringLiteral("INTERNO")).SetValue(articolo.value(0));
        ds.FieldByName(QStringLiteral("DESCRIZIONE")).SetValue(articolo.value(1));
        ds.FieldByName(QStringLiteral("POSIZIONE")).SetValue(articolo.value(2));
    };
    Formati = new db::Query(Dati->Database2, this);
    Formati->SetSQL(
        QStringList{QStringLiteral("select * from formati"), QStringLiteral("where famiglia='Note'")});

    TabImmagine = BuildImmagine();
    TabLogistica = BuildLogistica();
    PageControl1->addTab(TabImmagine, QStringLiteral("Immagine"));
    PageControl1->addTab(TabLogistica, QStringLiteral("Logistica"));
    // Without this setting the two tabs and their grids are not built, though Board and
    // Equivalenti exist in both cases. Code that touches GridTecnici, GridEquivalenti or their
    // tabs has to allow for that.
    if (app::SettingYes(QStringLiteral("GestioneAssistenza"))) {
        TabTecnici = BuildTecnici();
        TabEquivalenti = BuildEquivalenti();
        PageControl1->addTab(TabTecnici, QStringLiteral("Dati Tecnici"));
        PageControl1->addTab(TabEquivalenti, QStringLiteral("Codici Equivalenti"));
    }
    TabAnnotazioni = BuildAnnotazioni();
    PageControl1->addTab(TabAnnotazioni, QStringLiteral("Annotazioni"));
    connect(ImageFoto, &QLabel::linkActivated, this, [this] { PageControl1->setCurrentWidget(TabImmagine); });
    // A label has no click signal of its own, so eventFilter turns a mouse release on either icon
    // into a change of tab.
    ImageFoto->installEventFilter(this);
    ImageNote->installEventFilter(this);
}

// --- Menus ----------------------------------------------------------------------------------------

void TFArticoli::BuildComandi()
{
    QMenu *menu = m_editor->PopupMenu();
    menu->addSeparator();
    // ActionOrdini, ActionConfronta, ActionEtichette and others used in the menus below are not
    // made in this method. They must exist once this call returns, so it has to stay ahead of
    // them.
    BuildAperture();
    QMenu *segnala = menu->addMenu(QStringLiteral("Segnala..."));
    segnala->addActions({ActionOrdini, ActionImpegnativi});
    ActionImporta = Voce(this, QStringLiteral("Importa"), QKeySequence(Qt::CTRL | Qt::Key_I));
    menu->addActions({ActionImporta, ActionConfronta, ActionInformazioni, ActionStoriaSegnalazioni});
    ActionBlocca =
        Voce(this, QStringLiteral("Blocca/Sblocca  Listino Vendita"), QKeySequence(Qt::CTRL | Qt::Key_B));
    ActionDuplica = Voce(this, QStringLiteral("Duplica"), QKeySequence(Qt::CTRL | Qt::Key_D));
    menu->addAction(ActionBlocca);
    menu->addAction(ActionDuplica);
    QMenu *invia = menu->addMenu(QStringLiteral("Invia a"));
    invia->addAction(ActionEtichette);
    ActionManutenzione = Voce(this, QStringLiteral("Manutenzione"), QKeySequence(Qt::Key_F4));
    invia->addAction(ActionManutenzione);
    menu->addAction(ActionCauzione);
    QAction *adozioni = Voce(this, QStringLiteral("Adozioni Istituti"), {});
    menu->addAction(adozioni);
    // The item is hidden rather than left out when books are not managed. It has no shortcut,
    // which is why it is missing from the list added to the form below.
    adozioni->setVisible(app::SettingYes(QStringLiteral("GestioneLibri")));
    connect(adozioni, &QAction::triggered, this, [this] {
        if (Table1->IsEmpty()) return;
        masterdata::ApriAltreAdozioni(this, Table1->FieldByName(QStringLiteral("COD_ART")).AsInteger());
    });
    ActionImpostaListino = Voce(this, QStringLiteral("Imposta Listino Vendita"), QKeySequence(Qt::Key_F6));
    menu->addAction(ActionImpostaListino);
    // Being in the popup menu is not enough for the shortcuts: the actions are added to the form
    // too, so that their keys work wherever the focus is inside it.
    addActions({ActionImporta, ActionBlocca, ActionDuplica, ActionManutenzione, ActionImpostaListino,
                ActionOrdini, ActionImpegnativi, ActionConfronta, ActionInformazioni,
                ActionStoriaSegnalazioni, ActionEtichette, ActionCauzione});

    // The purchase grid's own items.
    ActionTrasferisci =
        Voce(DBGrid1, QStringLiteral("Trasferisci"), QKeySequence(Qt::Key_F7), Qt::WidgetShortcut);
    ActionEliminato = Voce(DBGrid1, QStringLiteral("Segnala come 'Eliminato'"),
                           QKeySequence(Qt::CTRL | Qt::Key_E), Qt::WidgetShortcut);
    ActionRipristina = Voce(DBGrid1, QStringLiteral("Ripristina in Catalogo"),
                            QKeySequence(Qt::CTRL | Qt::Key_R), Qt::WidgetShortcut);
    ActionStoriaAcquisto = Voce(DBGrid1, QStringLiteral("Storia Aggiornamenti"),
                                QKeySequence(Qt::CTRL | Qt::Key_S), Qt::WidgetShortcut);
    DBGrid1->addActions(
        {ActionImpostaListino, ActionTrasferisci, ActionEliminato, ActionRipristina, ActionStoriaAcquisto});
    // Both grids use Ctrl+S for their own history. There is no clash, because WidgetShortcut
    // limits each action to the grid that has the focus.
    ActionStoriaVendita = Voce(DBGrid2, QStringLiteral("Storia Aggiornamenti"),
                               QKeySequence(Qt::CTRL | Qt::Key_S), Qt::WidgetShortcut);
    DBGrid2->addActions({ActionImpostaListino, ActionStoriaVendita});
    // Ctrl+S is also the editor's "Successivo": in the grids it is the history.
    for (ui::DBGrid *grid : {DBGrid1, DBGrid2})
        grid->installEventFilter(this);

    connect(ActionImporta, &QAction::triggered, this, &TFArticoli::ImportaClick);
    connect(ActionBlocca, &QAction::triggered, this, &TFArticoli::BloccaClick);
    connect(ActionDuplica, &QAction::triggered, this, &TFArticoli::DuplicaClick);
    connect(ActionImpostaListino, &QAction::triggered, this, &TFArticoli::ImpostaListinoClick);
    connect(ActionTrasferisci, &QAction::triggered, this, &TFArticoli::TrasferisciClick);
    // One method serves both items; the flag tells whether the row is to be marked or restored.
    connect(ActionEliminato, &QAction::triggered, this, [this] { EliminatoClick(true); });
    connect(ActionRipristina, &QAction::triggered, this, [this] { EliminatoClick(false); });
    connect(ActionStoriaAcquisto, &QAction::triggered, this, &TFArticoli::StoriaAcquistoClick);
    connect(ActionStoriaVendita, &QAction::triggered, this, &TFArticoli::StoriaVenditaClick);
    connect(Table2, &db::Dataset::CurrentChanged, this, &TFArticoli::AggiornaMenuAcquisto);
    connect(Table2, &db::Dataset::StateChanged, this, &TFArticoli::AggiornaMenuAcquisto);
    // Moving to another article reads its code rows afresh, which moves no row of its own.
    connect(Table2, &db::Dataset::DataReset, this, &TFArticoli::AggiornaMenuAcquisto);
    // Sets the first state of the items before any signal arrives. It must come after the purchase
    // grid's actions are created, since it uses three of them.
    AggiornaMenuAcquisto();
}

bool TFArticoli::eventFilter(QObject *watched, QEvent *event)
{
    // Ctrl+S reaches the grid in two steps. Accepting the ShortcutOverride tells Qt that the key
    // is wanted here, so it comes back as a plain KeyPress instead of firing a shortcut. That
    // KeyPress then opens the history of the grid it was typed in.
    if ((watched == DBGrid1 || watched == DBGrid2) &&
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
        CtrlS(static_cast<QKeyEvent *>(event))) {
        event->accept();
        if (event->type() == QEvent::KeyPress)
            (watched == DBGrid1 ? ActionStoriaAcquisto : ActionStoriaVendita)->trigger();
        // Only the key press is consumed. The override is accepted but passed on, as it has done
        // nothing yet but claim the key.
        return event->type() == QEvent::KeyPress;
    }
    if (watched == DBGrid1 && event->type() == QEvent::ContextMenu) AggiornaMenuAcquisto();
    if ((watched == ImageFoto || watched == ImageNote) && event->type() == QEvent::MouseButtonRelease) {
        PageControl1->setCurrentWidget(watched == ImageFoto ? TabImmagine : TabAnnotazioni);
        return true;
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete &&
        (watched->objectName() == QStringLiteral("EditFoto") ||
         watched->objectName() == QStringLiteral("EditMarca"))) {
        CancellaFoto();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Runs whenever the code rows or their state change, and again before a mark or a restore.
// Transfer is shown or hidden, while the other two items are enabled or disabled.
void TFArticoli::AggiornaMenuAcquisto()
{
    // A row still being inserted does not count as a row: transfer, mark and restore wait until it
    // has been posted.
    const bool riga = Table2->Active() && !Table2->IsEmpty() && Table2->State() != db::DataSetState::Insert;
    ActionTrasferisci->setVisible(riga && !app::CurrentSession().flags.bloccoListiniArticoli &&
                                  app::SettingYes(QStringLiteral("Trasferisci")));
    // The column is read only when there is a row, thanks to the short circuit. With a row exactly
    // one of the two items is enabled: an ELIMINATO of yes gives restore, anything else gives
    // mark. Without a row both are disabled.
    const bool eliminato = riga && Table2->FieldByName(QStringLiteral("ELIMINATO")).IsYes();
    ActionRipristina->setEnabled(riga && eliminato);
    ActionEliminato->setEnabled(riga && !eliminato);
}

// --- Picture --------------------------------------------------------------------------------------

void TFArticoli::VisualizzaFoto()
{
    // The old picture goes first, so that each early return below leaves the label empty instead
    // of showing the picture of the article seen before.
    Immagine->hide();
    Immagine->clear();
    if (Table1->IsEmpty()) return;
    const QString percorso = Table1->FieldByName(QStringLiteral("FOTO")).AsString().trimmed();
    if (percorso.isEmpty()) return;
    // Formats without a reader here (EMF, WMF) fail like any unreadable file.
    QImageReader reader(percorso);
    const QImage immagine = reader.read();
    if (immagine.isNull()) {
        ui::MessageDlg(masterdata::kErroreImmagine, ui::DialogType::Error, ui::mbOk);
        return;
    }
    // The size returned is taken as final. The scaling ignores the aspect ratio so that the pixmap
    // has exactly this size, the same one the label is fixed to; a picture already of that size is
    // not resampled.
    const QSize dimensione = masterdata::DimensioneImmagine(immagine.size());
    Immagine->setPixmap(QPixmap::fromImage(
        dimensione == immagine.size()
            ? immagine
            : immagine.scaled(dimensione, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    Immagine->setFixedSize(dimensione);
    Immagine->show();
}

void TFArticoli::SfogliaClick()
{
    if (Table1->IsEmpty()) return;
    QString percorso;
    if (!ui::OpenFileName(QString(),
                          QStringLiteral("File Grafici (*.jpg *.jpeg *.bmp *.ico *.emf *.wmf);;Tutti (*.*)"),
                          percorso))
        return;
    ui::Guarded([&] {
        // A table in insert or edit already takes values; Edit is needed only from browse. The
        // path stays a pending change of the article and is not posted here.
        if (Table1->State() == db::DataSetState::Browse) Table1->Edit();
        Table1->FieldByName(QStringLiteral("FOTO")).SetValue(percorso);
    });
    // Runs also when the edit was refused, so the picture follows what the FOTO field really holds
    // and not the path just chosen.
    VisualizzaFoto();
    AggiornaIcone();
}

void TFArticoli::CancellaFoto()
{
    if (Table1->IsEmpty()) return;
    ui::Guarded([this] {
        if (Table1->State() == db::DataSetState::Browse) Table1->Edit();
        Table1->FieldByName(QStringLiteral("FOTO")).Clear();
    });
    VisualizzaFoto();
}

void TFArticoli::ApriLogistica()
{
    // Besides showing the tab, this puts an article being browsed into edit at once, ready for its
    // positions to be typed. One being inserted or edited keeps its state.
    PageControl1->setCurrentWidget(TabLogistica);
    if (!Table1->IsEmpty() && Table1->State() == db::DataSetState::Browse)
        ui::Guarded([this] { Table1->Edit(); });
}

// --- Commands -------------------------------------------------------------------------------------

bool TFArticoli::SistemaPendenti()
{
    // Returns true when the caller may go on. The first dataset found in edit settles the matter,
    // because the answer is carried out for the whole form and not for that dataset: with both a
    // code row and the article in edit, the user is asked once.
    for (db::Dataset *ds : {static_cast<db::Dataset *>(Table3), static_cast<db::Dataset *>(Table2),
                            static_cast<db::Dataset *>(Table1)}) {
        if (!masterdata::RecordEditor::Editing(*ds)) continue;
        switch (ui::MessageDlg(masterdata::kConfermaVariazioni, ui::DialogType::Warning, ui::mbYesNoCancel)) {
        case ui::mrYes:
            // Yes lets the caller go on only if the confirmation succeeds; a refused one stops the
            // command as Cancel does.
            return ConfermaClick();
        case ui::mrNo:
            AnnullaClick();
            return true;
        default:
            return false;
        }
    }
    return true;
}

void TFArticoli::ImportaClick()
{
    int codArt = 0;
    {
        // The picker opens on the current article and code row. Its block ends before the reload,
        // so the dialog is destroyed by the time the tables are read again. A choice of 0 makes
        // Ricarica stay on the present article.
        TRArticoli picker(this);
        picker.ModoImportazione = true;
        if (!Table1->IsEmpty())
            picker.SetCodArtScelto(Table1->FieldByName(QStringLiteral("COD_ART")).AsInteger());
        if (!Table2->IsEmpty())
            picker.SetCodAltScelto(Table2->FieldByName(QStringLiteral("COD_ALT")).AsInteger());
        ui::ShowModal(&picker);
        codArt = picker.CodArtScelto();
    }
    // Also after a failure: the tables again, in a new transaction.
    ui::Guarded([&] { Archivio->Ricarica(codArt); });
    AggiornaIcone();
}

void TFArticoli::BloccaClick()
{
    if (Table1->IsEmpty()) return;
    ui::Guarded([this] { masterdata::InvertiBlocco(*Table1); });
    AggiornaIcone();
}

void TFArticoli::DuplicaClick()
{
    if (Table1->IsEmpty()) return;
    // The key is copied before Nuovo, which moves Table1 off the source article.
    const QVariant codArt = Table1->FieldByName(QStringLiteral("COD_ART")).Value();
    bool trovato = false;
    ui::Guarded([&] {
        // The source is read through the shared articles dataset, as Table1 itself will be on the
        // new row during the copy. The refresh lets the search see rows changed since that dataset
        // was last read.
        TDati::OpenShared(Dati->Articoli);
        Dati->Articoli->Refresh();
        trovato = Dati->Articoli->Locate(QStringLiteral("COD_ART"), codArt);
    });
    if (!trovato) return;
    Nuovo();
    // If Nuovo did not leave a new row in insert, copying now would overwrite the article that is
    // current.
    if (Table1->State() != db::DataSetState::Insert) return;
    if (!ui::Guarded([this] { masterdata::CopiaArticolo(*Dati->Articoli, *Table1); })) return;
    // Without a code of the counter's the copy waits in insert for the code to be typed.
    if (Table1->FieldByName(QStringLiteral("ID_ART")).AsString().trimmed().isEmpty()) {
        if (QWidget *codice = ui::BoundControl(*this, *Table1, QStringLiteral("ID_ART")))
            codice->setFocus(Qt::OtherFocusReason);
        return;
    }
    // With a code already in place there is nothing for the user to type, so the copy is confirmed
    // straight away.
    ConfermaClick();
}

void TFArticoli::ImpostaListinoClick()
{
    if (app::CurrentSession().flags.bloccoListiniArticoli) return;
    if (Table1->IsEmpty() || Table1->FieldByName(QStringLiteral("COD_ART")).AsInteger() <= 0) return;
    if (!SistemaPendenti()) return;
    // Read after SistemaPendenti, because confirming or cancelling may change the current row.
    const int codArt = Table1->FieldByName(QStringLiteral("COD_ART")).AsInteger();
    masterdata::RichiestaListino r;
    r.codArt = codArt;
    r.idArt = Table1->FieldByName(QStringLiteral("ID_ART")).AsString();
    r.descrizione = Table1->FieldByName(QStringLiteral("DESCRIZ")).AsString();
    double giacenza = 0;
    if (!ui::Guarded([&] { giacenza = Dati->Giacenza(codArt); })) return;
    const masterdata::CostoListino costo = masterdata::CostoPerListino(giacenza, Archivio->UltimoCosto);
    r.quantita = costo.quantita;
    r.ultimoCosto = costo.ultimoCosto;
    r.valore = costo.valore;
    r.percSpese = Table1->FieldByName(QStringLiteral("SPESE")).AsFloat();
    // A code row is not required: without one the request keeps its own defaults for the code, the
    // currency and the price format.
    if (!Table2->IsEmpty()) {
        r.codAlt = Table2->FieldByName(QStringLiteral("COD_ALT")).AsInteger();
        r.divisa = Table2->FieldByName(QStringLiteral("DIVISA")).AsString();
        r.formatoPrezzo = Table2->FieldByName(QStringLiteral("PREZZOIC")).DisplayFormat();
    }
    r.nascondiUltimo = true;
    r.etichettaCosto = QStringLiteral("Ultimo Costo");
    masterdata::ImpostaListinoVendita(this, r);
    // Earlier edits were settled by SistemaPendenti, so this drops none of them.
    AnnullaClick();
}

void TFArticoli::TrasferisciClick()
{
    // The visibility of the item stands for the permission: AggiornaMenuAcquisto hides it when the
    // price lists are locked or the setting is off. Changing how it is hidden changes who can
    // transfer.
    if (Table2->IsEmpty() || !ActionTrasferisci->isVisible()) return;
    const int codArt = Table1->FieldByName(QStringLiteral("COD_ART")).AsInteger();
    {
        TFTrasferisci form(this);
        form.CodArt = codArt;
        form.CodAlt = Table2->FieldByName(QStringLiteral("COD_ALT")).AsInteger();
        form.LabelCodice->setText(Table2->FieldByName(QStringLiteral("ID_FOR")).AsString());
        form.LabelDescrizione->setText(Table1->FieldByName(QStringLiteral("DESCRIZ")).AsString());
        ui::ShowModal(&form);
    }
    // The code saved before the dialog brings the form back to the same article, whatever the
    // dialog did to its rows.
    ui::Guarded([&] { Archivio->Ricarica(codArt); });
    AggiornaIcone();
}

void TFArticoli::EliminatoClick(bool eliminato)
{
    // The state is worked out again first, so the check below does not rest on an outdated item.
    AggiornaMenuAcquisto();
    if (!(eliminato ? ActionEliminato : ActionRipristina)->isEnabled()) return;
    ui::Guarded([&] {
        if (Table2->State() == db::DataSetState::Browse) Table2->Edit();
        db::Field &campo = Table2->FieldByName(QStringLiteral("ELIMINATO"));
        // A marked row holds "S" and a restored one holds null, not "N". The row is left in edit,
        // so the mark is saved or dropped with the user's other changes.
        eliminato ? campo.SetValue(QStringLiteral("S")) : campo.Clear();
    });
}

void TFArticoli::StoriaAcquistoClick()
{
    if (Table2->IsEmpty()) return;
    const QString idFor = Table2->FieldByName(QStringLiteral("ID_FOR")).AsString();
    TFVariazioni form(this);
    // The purchase history is looked up by the supplier's code for the goods and the supplier, so
    // it needs a code row. The sale history clears this flag and goes by the article's own
    // COD_ART.
    form.AggiornamentiRicevuti = true;
    form.setWindowTitle(QStringLiteral("Storia Aggiornamenti ") + idFor);
    ui::Guarded([&] {
        form.QueryAggiornamenti->ParamByName(QStringLiteral("Prod")).SetValue(idFor);
        form.QueryAggiornamenti->ParamByName(QStringLiteral("Forn"))
            .SetValue(Table2->FieldByName(QStringLiteral("COD_FOR")).Value());
        form.AcquistiArticolo(Table1->FieldByName(QStringLiteral("COD_ART")).AsInteger());
    });
    ui::ShowModal(&form);
}

void TFArticoli::StoriaVenditaClick()
{
    if (Table1->IsEmpty()) return;
    const int codArt = Table1->FieldByName(QStringLiteral("COD_ART")).AsInteger();
    TFVariazioni form(this);
    form.AggiornamentiRicevuti = false;
    form.setWindowTitle(QStringLiteral("Storia Aggiornamenti ") +
                        Table1->FieldByName(QStringLiteral("ID_ART")).AsString());
    // The dialog opens even if setting up its data fails, since the result of Guarded is not
    // tested.
    ui::Guarded([&] {
        form.QueryManutenzione->ParamByName(QStringLiteral("prod")).SetAsInteger(codArt);
        form.AcquistiArticolo(codArt);
    });
    ui::ShowModal(&form);
}

void TFArticoli::ScegliEquivalente()
{
    if (Table1->IsEmpty()) return;
    int codArt = 0;
    {
        TRArticoli picker(this);
        ui::ShowModal(&picker);
        codArt = picker.CodArtScelto();
    }
    if (codArt <= 0) return;
    ui::Guarded([&] {
        // An empty list gets a new row; otherwise the choice replaces the equivalent on the
        // current row. The row is posted at once, so no edit of it stays open.
        if (Equivalenti->IsEmpty())
            Equivalenti->Append();
        else
            Equivalenti->Edit();
        Equivalenti->FieldByName(QStringLiteral("COD_ART"))
            .SetValue(Table1->FieldByName(QStringLiteral("COD_ART")).Value());
        Equivalenti->FieldByName(QStringLiteral("COD_EQU")).SetAsInteger(codArt);
        Equivalenti->Post();
    });
}

void TFArticoli::ApriEquivalente()
{
    if (Equivalenti->IsEmpty()) return;
    masterdata::ApriArticolo(this, Equivalenti->FieldByName(QStringLiteral("COD_EQU")).AsInteger());
}

void TFArticoli::StampaLocandina()
{
    if (Table1->IsEmpty()) return;
    masterdata::Locandina locandina;
    locandina.marca = Table1->FieldByName(QStringLiteral("MARCA")).AsString();
    locandina.idArt = Table1->FieldByName(QStringLiteral("ID_ART")).AsString();
    locandina.descrizione = Table1->FieldByName(QStringLiteral("DESCRIZ")).AsString();
    locandina.note = Table1->FieldByName(QStringLiteral("NOTE")).AsString();
    // The price with VAT comes from the current sale row. An article without sale rows prints with
    // 0.
    locandina.prezzo = Table3->IsEmpty() ? 0.0 : Table3->FieldByName(QStringLiteral("PREZZOIC")).AsFloat();
    locandina.mostraPrezzo = CheckPrezzo->isChecked();
    ui::Minimised via(this);
    ui::Guarded([&] {
        // The chosen format is read into the poster's data before the report is built from them.
        masterdata::LeggiFormato(ComboFormato->currentText(), locandina);
        // The poster lives as long as the form.
        auto *poster = new masterdata::TRepInf2(this, locandina);
        const rep::PreparedReport prepared = rep::Prepare(poster->QuickRep1);
        rep::ShowPreview(prepared, this,
                         Dati->Preferiti != nullptr && Dati->Preferiti->Active() &&
                             Dati->Preferiti->FieldByName(QStringLiteral("MenuDx")).AsBoolean());
    });
}
