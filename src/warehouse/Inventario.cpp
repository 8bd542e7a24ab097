/*
 * Lists articles by stock in the local Carrello table and feeds the chosen ones to an open
 * document. The first show event reads Modalita, empties and opens Carrello and sets up the grid,
 * so the mode must be set before the window is shown and a scan may only run after it. A scan
 * fills Carrello through the warehouse functions and the grid is then refreshed from it. Delivery
 * copies the rows out of the table, appends the chosen ones to the document, has it recomputed and
 * closes the window, which also destroys it.
 */
#include "warehouse/Inventario.h"

#include "app/ApertureArticolo.h"
#include "app/Dati.h"
#include "app/ReportRegistry.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "documents/Documenti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "platform/ui/TabOrder.h"
#include "printing/LookupBox.h"
#include "printing/Stampa.h"
#include "warehouse/RilevazioneGiacenze.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Copies the record under the cursor into a hash keyed by field name. Fields of any kind other
// than Data are left out. The copy stays valid once the cursor has moved on, which ConsegnaClick
// needs: it walks the whole table first and delivers afterwards.
QVariantHash RigaCorrente(db::Dataset &ds)
{
    QVariantHash riga;
    for (int i = 0; i < ds.FieldCount(); ++i) {
        const db::Field &f = ds.FieldAt(i);
        if (f.Kind() == db::FieldKind::Data) riga.insert(f.FieldName(), f.Value());
    }
    return riga;
}

} // namespace

TFInventario::TFInventario(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FInventario"));
    setWindowTitle(QStringLiteral("Rilevazione articoli con giacenza negativa"));
    // Closing destroys the window, so whoever opens it must not delete it or keep a bare pointer
    // to it.
    setAttribute(Qt::WA_DeleteOnClose);
    BuildUi();
    // Tab goes through the fields as they stand, not in the order they were made.
    ui::TabAsLaidOut(this);
}

TFInventario::~TFInventario() = default;

void TFInventario::BuildUi()
{
    Query1 = new db::Table(Dati->Database3, QStringLiteral("Carrello"), this);
    Query1->SetIndexFieldNames(m_ordine);
    DBGrid1 = new ui::DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataset(Query1);

    EditCodice = new QLineEdit(this);
    EditCodice->setObjectName(QStringLiteral("EditCodice"));
    EditDescrizione = new QLineEdit(this);
    EditDescrizione->setObjectName(QStringLiteral("EditDescrizione"));
    auto *ricerca = new QGridLayout;
    ui::AddLabelled(ricerca, 0, 0, QStringLiteral("Codice"), EditCodice);
    ui::AddLabelled(ricerca, 0, 2, QStringLiteral("Descrizione"), EditDescrizione);
    GroupRicerca = ui::Group(QStringLiteral(" &Ricerca "), ricerca, this);

    DBLookupComboBox1 = new printing::LookupBox(this);
    DBLookupComboBox1->SetList(Dati->Depositi, QStringLiteral("NUM_MAG"), QStringLiteral("MAGAZZINO"));
    LabelDeposito = new QLabel(QStringLiteral(" Deposito "), this);
    SpinEdit1 = new QSpinBox(this);
    SpinEdit1->setRange(1, 99999);
    // Starts at the top of its range, so the survey is held to a smaller number only when the user
    // types one.
    SpinEdit1->setValue(99999);
    Avvia = new QPushButton(QStringLiteral("&Avvia"), this);
    // These serve the deposit survey alone; showEvent reveals them in the "Giacenze" mode.
    for (QWidget *w : std::initializer_list<QWidget *>{LabelDeposito, DBLookupComboBox1, Avvia})
        w->setVisible(false);
    auto *deposito = new QHBoxLayout;
    deposito->addWidget(LabelDeposito);
    deposito->addWidget(DBLookupComboBox1, 1);
    deposito->addWidget(new QLabel(QStringLiteral("Max"), this));
    deposito->addWidget(SpinEdit1);
    deposito->addWidget(Avvia);

    Label1 = new QLabel(QStringLiteral("Consultazione archivi  in corso....."), this);
    Gauge1 = new QProgressBar(this);
    LabelArticoli = new QLabel(QStringLiteral("Articoli"), this);
    Contatore = new QLabel(this);
    for (QWidget *w : std::initializer_list<QWidget *>{Label1, Gauge1, LabelArticoli})
        w->setVisible(false);
    auto *stato = new QHBoxLayout;
    stato->addWidget(Label1);
    stato->addWidget(Gauge1, 1);
    stato->addWidget(LabelArticoli);
    stato->addWidget(Contatore);

    Consegna = new QPushButton(QStringLiteral("&Consegna"), this);
    Stampa = new QPushButton(QStringLiteral("&Stampa"), this);
    Esci = new QPushButton(QStringLiteral("&Esci"), this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupRicerca);
    layout->addLayout(deposito);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(stato);
    layout->addLayout(ui::ButtonRow({Consegna, Stampa, Esci}));
    resize(760, 520);

    auto *menu = new QMenu(this);
    Info1 = menu->addAction(QStringLiteral("Info..."));
    Info1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    Stampa1 = menu->addAction(QStringLiteral("Stampa"));
    Stampa1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    // The actions are added to the window as well as to the menu, so that their shortcuts work
    // without the menu having been opened.
    for (QAction *a : {Info1, Stampa1}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint &p) { menu->popup(DBGrid1->viewport()->mapToGlobal(p)); });
    connect(Info1, &QAction::triggered, this, [this] { InfoClick(); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { InfoClick(); });
    connect(Stampa1, &QAction::triggered, this, [this] { StampaClick(); });
    connect(Stampa, &QPushButton::clicked, this, [this] { StampaClick(); });
    connect(Consegna, &QPushButton::clicked, this, [this] { ConsegnaClick(); });
    connect(DBGrid1, &ui::DBGrid::Chosen, this, [this] { ConsegnaClick(); });
    connect(Avvia, &QPushButton::clicked, this, [this] { Analizza2(); });
    connect(Esci, &QPushButton::clicked, this, &QWidget::close);
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int colonna) { OrdinaPer(colonna); });

    // Choosing in one search box moves the list and clears the other; leaving both clears them.
    const auto cerca = [this](QLineEdit *box, QLineEdit *altra, const QString &campo) {
        // textEdited fires for typing only, not for clear(). With textChanged, clearing the other
        // box would run its handler, which would clear the box being typed in.
        connect(box, &QLineEdit::textEdited, this, [this, altra, campo](const QString &testo) {
            altra->clear();
            if (!testo.isEmpty() && Query1->Active())
                ui::Guarded([&] {
                    // Partial and case-insensitive: typing "ab" finds the first value that begins
                    // with "AB".
                    Query1->Locate(campo, testo,
                                   db::LocateOptions{.caseInsensitive = true, .partialKey = true});
                });
        });
    };
    cerca(EditCodice, EditDescrizione, QStringLiteral("Id_Art"));
    cerca(EditDescrizione, EditCodice, QStringLiteral("Descriz"));
    // Passing this as the context ends the connection to the application object when the window is
    // destroyed. Moving from one search box to the other clears nothing here; when the whole
    // application loses the focus, dopo is null and both boxes are cleared.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *prima, QWidget *dopo) {
        const auto ricerca = [this](QWidget *w) { return w == EditCodice || w == EditDescrizione; };
        if (ricerca(prima) && !ricerca(dopo)) {
            EditCodice->clear();
            EditDescrizione->clear();
        }
    });
}

void TFInventario::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window hidden and shown again gets another show event. Without this check that event would
    // empty Carrello and lose the listed articles and the typed counts.
    if (m_mostrata) return;
    m_mostrata = true;
    // The mode is read here and not in the constructor, because the caller assigns Modalita after
    // creating the window.
    const bool documenti = Modalita == QLatin1String("Documenti");
    const bool giacenze = Modalita == QLatin1String("Giacenze");
    if (giacenze) {
        setWindowTitle(QStringLiteral("Rilevazione Giacenze"));
        GroupRicerca->setVisible(false);
        for (QWidget *w : std::initializer_list<QWidget *>{LabelDeposito, DBLookupComboBox1, Avvia})
            w->setVisible(true);
        ui::Guarded([this] {
            TDati::RefreshQuery(Dati->Depositi);
            DBLookupComboBox1->SetKeyValue(app::SettingInteger(QStringLiteral("MagRif")));
        });
    }
    // In the "Giacenze" mode the button stays off until Analizza2 has been started; in "Standard"
    // nothing turns it on.
    Consegna->setEnabled(documenti);
    ui::Guarded([this] {
        // Rows left by an earlier use are removed before the table is opened, so the grid starts
        // empty and a later delivery cannot pick them up.
        Dati->Database3->ExecSQL(QStringLiteral("delete from Carrello"));
        Query1->Open();
        for (int i = 0; i < Query1->FieldCount(); ++i) {
            db::Field &f = Query1->FieldAt(i);
            // compare gives 0 for equal names, so every field but Consegnato becomes read-only.
            // The grid's editing option then lets the user change the count alone, and only in the
            // "Documenti" mode.
            f.SetReadOnly(f.FieldName().compare(QLatin1String("Consegnato"), Qt::CaseInsensitive) != 0);
        }
        Query1->FieldByName(QStringLiteral("Consegnato")).SetDisplayFormat(QStringLiteral("####0.00"));
        Query1->FieldByName(QStringLiteral("Quantita")).SetDisplayFormat(QStringLiteral("####0.00"));
    });
    // Enter runs "&Consegna" also while the counts are typed.
    DBGrid1->SetOptions(
        {.editing = documenti,
         .autoEdit = documenti,
         .multiSelect = true,
         .enterChooses = true,
         .doubleClickChooses = false}); // Enter delivers; a double click shows the article's card
    Colonne();
    DBGrid1->setFocus();
    // Overrides the focus just given to the grid: the survey begins with the choice of a deposit.
    if (giacenze) DBLookupComboBox1->setFocus();
}

// Builds the grid's columns for the mode and keeps their field names in m_campi in the same order,
// since OrdinaPer turns a clicked column number back into a field through that list. A column
// added to one must be in the other. In "Documenti" column 1 is Consegnato, in the other modes it
// is Quantita.
void TFInventario::Colonne()
{
    QList<ui::GridColumn> colonne{{QStringLiteral("Id_Art"), QStringLiteral("Codice")}};
    if (Modalita == QLatin1String("Documenti"))
        colonne << ui::GridColumn{QStringLiteral("Consegnato"), QStringLiteral("Inventario")};
    colonne << ui::GridColumn{QStringLiteral("Quantita"), QStringLiteral("Giacenza")}
            << ui::GridColumn{QStringLiteral("Descriz"), QStringLiteral("Descrizione Articolo")};
    DBGrid1->SetColumns(colonne);
    m_campi.clear();
    for (const ui::GridColumn &c : colonne)
        m_campi << c.field;
}

// Shows or hides the progress panel and sets the bar back to 0. The maximum is the number of
// articles when a scan starts and the default 0 when it ends.
void TFInventario::Progresso(bool visibile, int massimo)
{
    Label1->setVisible(visibile);
    Gauge1->setVisible(visibile);
    Gauge1->setMaximum(massimo);
    Gauge1->setValue(0);
}

// Rereads Carrello after a scan, which writes its rows through the database and not through
// Query1, and puts the cursor on the first row.
void TFInventario::Riapri()
{
    Query1->Refresh();
    Query1->First();
}

void TFInventario::Analizza()
{
    ui::Guarded([this] {
        ui::BusyCursor attesa;
        Progresso(true,
                  Dati->Database2->SelectValue(QStringLiteral("select count(*) from articoli")).toInt());
        warehouse::RilevaNegativi(*Dati, [this](int esaminati, int) {
            Gauge1->setValue(esaminati);
            // Lets the bar repaint during the scan, while clicks and keys stay queued, so the user
            // cannot close the window or start another command halfway through.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
        Riapri();
    });
    // Stands after the guarded block, so that the panel is also hidden when the scan breaks off
    // with an error.
    Progresso(false);
}

void TFInventario::Analizza2()
{
    // The button is switched off below and not on again, so one window makes one survey.
    if (!Avvia->isEnabled()) return;
    LabelArticoli->setVisible(true);
    Avvia->setEnabled(false);
    Consegna->setEnabled(true);
    // Kept for ConsegnaClick, which must deliver from the surveyed deposit even if the user has
    // since chosen another one in the box.
    m_deposito = DBLookupComboBox1->KeyValue().toInt();
    ui::Guarded([&] {
        ui::BusyCursor attesa;
        Progresso(true,
                  Dati->Database2->SelectValue(QStringLiteral("select count(*) from articoli")).toInt());
        warehouse::RilevaDeposito(*Dati, m_deposito, SpinEdit1->value(), [this](int esaminati, int elencati) {
            Gauge1->setValue(esaminati);
            Contatore->setText(QString::number(elencati));
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
        Riapri();
    });
    Progresso(false);
}

void TFInventario::ConsegnaClick()
{
    // A window already closed by an earlier delivery (Enter, then a click queued behind it) is on
    // its way out: it delivers nothing more.
    if (!isVisible()) return;
    // Documento is a QPointer and becomes null by itself when the document window is destroyed, so
    // a delivery never reaches a document that is gone.
    if (Modalita == QLatin1String("Standard") || !Consegna->isEnabled() || Documento.isNull()) return;
    if (!Query1->Active()) return;
    // A count still being typed is posted first, so that the walk below reads it. If the post
    // fails, nothing is delivered and the window stays open.
    if (Query1->State() != db::DataSetState::Browse && !ui::Guarded([this] { Query1->Post(); })) return;
    TFDocumenti &doc = *Documento;
    // Stays unticked while the lines are appended and is ticked again before the single CalcDoc at
    // the end.
    doc.CheckCalcolo->setChecked(false);
    {
        ui::BusyCursor attesa;
        QList<int> selezionate;
        if (DBGrid1->selectionModel() != nullptr)
            for (const QModelIndex &i : DBGrid1->selectionModel()->selectedRows())
                selezionate << i.row();
        // selectedRows promises no order; sorting puts the selected rows in the order of the grid.
        std::sort(selezionate.begin(), selezionate.end());
        QList<QVariantHash> righe;
        QList<double> consegnato;
        try {
            // Lasts until the try block ends, so it covers the appending as well as the walk
            // through the table.
            db::DisabledControls quieto(*Query1);
            // righe and consegnato grow together, one entry per record, so the same index means
            // the same article in both. The walk follows the table's current order, the one the
            // grid's row numbers refer to.
            for (Query1->First(); !Query1->Eof(); Query1->Next()) {
                righe << RigaCorrente(*Query1);
                consegnato << Query1->FieldByName(QStringLiteral("Consegnato")).AsFloat();
            }
            // The result holds indexes into righe, not article codes. Selection and counts are
            // both handed over, and the choice between them is made there.
            const QList<int> scelte = warehouse::RigheDaConsegnare(selezionate, consegnato);
            for (int n = 0; n < scelte.size(); ++n) {
                // Reads "1/12" for the first of twelve articles.
                Contatore->setText(QString::number(n + 1) + QLatin1Char('/') +
                                   QString::number(scelte.size()));
                // Clicks and keys are held back, not dropped: they arrive once the delivery is
                // over, when the visibility check at the top stops a second one.
                QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                warehouse::ConsegnaArticolo(doc, righe.at(scelte.at(n)), Modalita, m_deposito);
            }
        } catch (const std::exception &) {
            ui::MessageDlg(QStringLiteral("Errore durante la creazione del documento. Operazione Annullata"),
                           ui::DialogType::Warning, ui::mbOk);
        }
    }
    // The lines appended so far stay; the document is recomputed and left to the user.
    if (doc.PageControl1 != nullptr && doc.TabDistinta != nullptr)
        doc.PageControl1->setCurrentWidget(doc.TabDistinta);
    doc.CheckCalcolo->setChecked(true);
    ui::Guarded([&] { doc.CalcDoc(); });
    close();
}

void TFInventario::StampaClick()
{
    if (!app::IsRegistered(69)) return;
    ui::Guarded([this] {
        // A count still being edited is posted first, so that the report finds it in the table.
        if (Query1->State() != db::DataSetState::Browse) Query1->Post();
        printing::StampaReport(this, 69);
    });
}

void TFInventario::InfoClick()
{
    // InfoArticolo is a replaceable callable and may be unset; the command then does nothing, as
    // it does on an empty list.
    if (!Query1->Active() || Query1->IsEmpty() || !app::ApertureArticolo::InfoArticolo) return;
    const int codArt = Query1->FieldByName(QStringLiteral("CodiceArticolo")).AsInteger();
    // Code 0 names no article to open, and a session with bloccoMag set is kept out of the article
    // window.
    if (codArt == 0 || app::CurrentSession().flags.bloccoMag) return;
    ui::Guarded([&] {
        app::ApertureArticolo::InfoArticolo(this, codArt,
                                            Query1->FieldByName(QStringLiteral("Descriz")).AsString());
    });
}

// Sorts the list by the clicked column. The column number is looked up in m_campi, where a number
// out of range gives an empty name, and OrdinabileCarrello decides whether Carrello can be ordered
// by that field. Otherwise the user is told and the order stays as it was.
void TFInventario::OrdinaPer(int colonna)
{
    const QString nome = m_campi.value(colonna);
    if (nome.isEmpty() || !warehouse::OrdinabileCarrello(*Dati->Database3, nome)) {
        ui::MessageDlg(QStringLiteral("Funzione non supportata sul campo selezionato."),
                       ui::DialogType::Warning, ui::mbOk);
        return;
    }
    ui::Guarded([&] {
        // A pending edit is posted before the order changes, so that the typed count is kept.
        if (Query1->State() != db::DataSetState::Browse) Query1->Post();
        m_ordine = nome;
        Query1->SetIndexFieldNames(nome);
        Query1->Open();
        Query1->First();
    });
}

namespace warehouse {

// Creates the window as a child of the document form, so it is destroyed with the document if it
// is still open then. Mode and document are assigned before show(), whose show event reads the
// mode and prepares Carrello; the negative-stock scan must come after that, or its rows would be
// deleted by the preparation.
void ApriInventario(TFDocumenti &documento, const QString &modalita)
{
    auto *form = new TFInventario(&documento);
    form->Modalita = modalita;
    form->Documento = &documento;
    form->show();
    if (modalita == QLatin1String("Documenti")) form->Analizza();
}

} // namespace warehouse
