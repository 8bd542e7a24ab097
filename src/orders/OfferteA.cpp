/*
 * Shows the dated supplier code rows in a grid and lets the user remove one or all of them, filter
 * by supplier or open the article. Costruisci is the centre: the radio buttons and the supplier
 * field feed its query, and the filters, the removals and the closing of an article form all lead
 * back to it. Removals go from RigaCorrente, which copies the grid's current record, through
 * Elimina to orders::EliminaOfferta. The list must hold a record before RigaCorrente is called.
 */
#include "orders/OfferteA.h"

#include "app/Dati.h"
#include "masterdata/Articoli.h"
#include "orders/Offerte.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "platform/ui/TabOrder.h"
#include "printing/CodeBox.h"

#include <QAction>
#include <QCheckBox>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

TFOfferteA::TFOfferteA(QWidget *owner) : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint)
{
    // Closing destroys the window, so it has to be created with new and not used after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("FOfferteA"));
    // The supplier dataset is opened first because the calculated field below looks names up in it
    // for the rows of the list.
    TDati::OpenShared(Dati->Fornitori);
    Query1 = new db::Query(Dati->Database2, this);
    // The statement returns only COD_FOR; this field supplies the name that the grid shows in its
    // "Fornitore" column.
    Query1->AddCalcField(QStringLiteral("Fornitori"), db::FieldType::String, 40);
    Query1->OnCalcFields = [](db::Dataset &ds) {
        ds.FieldByName(QStringLiteral("Fornitori"))
            .SetAsString(Dati->Fornitori
                             ->Lookup(QStringLiteral("COD_CLI"),
                                      ds.FieldByName(QStringLiteral("COD_FOR")).AsInteger(),
                                      QStringLiteral("NOMINATIVO"))
                             .toString());
    };
    // Needs Query1 to exist already, since the grid is attached to it there.
    BuildUi();
    // Tab goes through the fields as they stand, not in the order they were made.
    ui::TabAsLaidOut(this);
}

// Qt would drop these connections by itself only in the QObject base destructor, after the members
// that Costruisci works on are gone.
TFOfferteA::~TFOfferteA()
{
    // The article forms still open outlive the list they would rebuild.
    for (const QMetaObject::Connection &c : std::as_const(m_schede))
        disconnect(c);
}

void TFOfferteA::BuildUi()
{
    setWindowTitle(QStringLiteral("Offerte Listino Acquisto"));
    RadioButton1 = new QRadioButton(QStringLiteral("Tutte le offerte"), this);
    RadioButton2 = new QRadioButton(QStringLiteral("Offerte scadute"), this);
    RadioButton2->setChecked(true);
    DBLookupComboBox1 = new printing::CodeBox(this);
    // COD_CLI is the key that KeyValue returns, and Costruisci passes it on as the supplier to
    // filter by.
    DBLookupComboBox1->SetList(Dati->Fornitori, QStringLiteral("COD_CLI"), QStringLiteral("NOMINATIVO"));
    CheckBox1 = new QCheckBox(QStringLiteral("Codice Esatto"), this);
    CheckBox1->setChecked(true);
    Label2 = new QLabel(QStringLiteral("0"), this);
    DBGrid1 = new ui::DBGrid(this);
    DBGrid1->SetDataset(Query1);
    DBGrid1->SetColumns({{QStringLiteral("ID_ART"), QStringLiteral("Codice Articolo")},
                         {QStringLiteral("ID_FOR"), QStringLiteral("Codice Prodotto")},
                         {QStringLiteral("TIPOCODICE"), QStringLiteral("Tipo Codice")},
                         {QStringLiteral("DESCRIZ"), QStringLiteral("Descrizione")},
                         {QStringLiteral("DATAVAL"), QStringLiteral("Scadenza")},
                         {QStringLiteral("Fornitori"), QStringLiteral("Fornitore")},
                         {QStringLiteral("LOTTOMIN"), QStringLiteral("Ord.Min.")},
                         {QStringLiteral("QNTOMAGGIO"), QStringLiteral("Qt.Omag.")},
                         {QStringLiteral("DIVISA"), QStringLiteral("Divisa")},
                         {QStringLiteral("PREZZOIE"), QStringLiteral("Costo Iva E.")},
                         {QStringLiteral("SCONTO1"), QStringLiteral("Sc.1%")},
                         {QStringLiteral("SCONTO2"), QStringLiteral("Sc.2%")},
                         {QStringLiteral("SCONTOSOLDIIE"), QStringLiteral("Sc.Val. I.E.")}});
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setValue(0);
    BitBtn1 = new QPushButton(QStringLiteral("&Esci"), this);
    ui::SetCancelButton(this, BitBtn1);

    auto *selezioni = new QGridLayout;
    selezioni->addWidget(RadioButton1, 0, 0);
    selezioni->addWidget(RadioButton2, 1, 0);
    ui::AddLabelled(selezioni, 0, 1, QStringLiteral("Fornitore"), DBLookupComboBox1);
    selezioni->addWidget(CheckBox1, 1, 2);
    ui::AddLabelled(selezioni, 0, 3, QStringLiteral("Offerte trovate"), Label2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(selezioni);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(ProgressBar1);
    layout->addLayout(ui::ButtonRow({BitBtn1}));
    resize(900, 450);

    PopupMenu1 = new QMenu(this);
    // Each action belongs to both the popup menu and the grid. Being added to the grid is what
    // lets its shortcut work without opening the menu, and the context limits it to when the grid
    // or a child of it has the focus.
    auto voce = [this](const QString &testo, const QKeySequence &tasto, void (TFOfferteA::*azione)()) {
        QAction *a = PopupMenu1->addAction(testo);
        a->setShortcut(tasto);
        // The grid's keys: Del in the supplier list clears the supplier instead.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        DBGrid1->addAction(a);
        connect(a, &QAction::triggered, this, azione);
        return a;
    };
    AnagraficaArticolo1 = voce(QStringLiteral("Anagrafica Articolo"), QKeySequence(Qt::CTRL | Qt::Key_A),
                               &TFOfferteA::AnagraficaArticolo1Click);
    EliminaSingola1 = voce(QStringLiteral("Elimina Singola Offerta"), QKeySequence(Qt::Key_Delete),
                           &TFOfferteA::EliminaSingola1Click);
    EliminaLista1 = voce(QStringLiteral("Elimina Lista"), QKeySequence(Qt::CTRL | Qt::Key_L),
                         &TFOfferteA::EliminaLista1Click);
    OfferteFornitore1 = voce(QStringLiteral("Visualizza Offerte Fornitore"),
                             QKeySequence(Qt::CTRL | Qt::Key_F), &TFOfferteA::OfferteFornitore1Click);
    ListaGenerale1 = voce(QStringLiteral("Lista Generale"), QKeySequence(Qt::CTRL | Qt::Key_G),
                          &TFOfferteA::ListaGenerale1Click);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in viewport coordinates, so it is mapped from the viewport; mapping
    // from the grid itself would shift the menu by the size of the headers.
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(pos)); });

    // `clicked` comes from the user and not from setChecked, so the initial choice runs no query,
    // and a switch between the two buttons rebuilds once, where `toggled` would fire for both.
    connect(RadioButton1, &QRadioButton::clicked, this, &TFOfferteA::Costruisci);
    connect(RadioButton2, &QRadioButton::clicked, this, &TFOfferteA::Costruisci);
    connect(DBLookupComboBox1, &ui::DBCodeField::ValueChanged, this, &TFOfferteA::Costruisci);
    // Deleting the supplier's code lists every supplier's offers at once, as Delete always has.
    connect(DBLookupComboBox1->CodeEdit(), &QLineEdit::textEdited, this, [this](const QString &testo) {
        // Only an emptied field is committed here. A partly typed code is left alone, so the list
        // isn't rebuilt at every keystroke.
        if (testo.trimmed().isEmpty()) DBLookupComboBox1->Commit();
    });
    connect(DBGrid1, &ui::DBGrid::Chosen, this, &TFOfferteA::AnagraficaArticolo1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &QWidget::close);
    // The filter sits on the inner edit because that is the widget which receives the focus.
    DBLookupComboBox1->CodeEdit()->installEventFilter(this);
}

bool TFOfferteA::eventFilter(QObject *watched, QEvent *event)
{
    // Entering the supplier list shows the suppliers as they are now.
    if (watched == DBLookupComboBox1->CodeEdit() && event->type() == QEvent::FocusIn)
        ui::Guarded([] { TDati::RefreshQuery(Dati->Fornitori); });
    // The event is passed on after the refresh, so the field still takes the focus normally.
    return QWidget::eventFilter(watched, event);
}

// The first list is built when the window is shown, not in the constructor.
void TFOfferteA::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    Costruisci();
}

// Rebuilds the list from the current state of the controls. The query is closed before its text is
// replaced, then the parameters are bound, and only then is it opened. An empty supplier key
// converts to 0, which ComponiOfferte takes as no supplier filter. Closing loses the current
// record, so callers read what they need from it beforehand.
void TFOfferteA::Costruisci()
{
    ui::Guarded([this] {
        Query1->Close();
        const orders::ComandoOfferte comando = orders::ComponiOfferte(
            RadioButton2->isChecked(), DBLookupComboBox1->KeyValue().toInt(), QDate::currentDate());
        Query1->SetSQL(comando.sql);
        for (const auto &[nome, valore] : comando.parametri)
            Query1->ParamByName(nome).SetValue(valore);
        Query1->Open();
        // The display formats are applied after each opening, once the fields of the new result
        // are there.
        for (const char *prezzo : {"PREZZOIE", "SCONTOSOLDIIE"})
            Dati->Display(Query1->FieldByName(QLatin1String(prezzo)));
        for (const char *numero : {"LOTTOMIN", "QNTOMAGGIO", "SCONTO1", "SCONTO2"})
            Query1->FieldByName(QLatin1String(numero)).SetDisplayFormat(QStringLiteral("#####0.00"));
        Label2->setText(QString::number(Query1->RecordCount()));
    });
}

void TFOfferteA::AnagraficaArticolo1Click()
{
    if (!Query1->Active() || Query1->IsEmpty()) return;
    // The code is copied before the form opens, and the lambda holds it by value, so it doesn't
    // depend on where the list stands later.
    const int codArt = Query1->FieldByName(QStringLiteral("COD_ART")).AsInteger();
    ui::BusyCursor busy;
    ui::Guarded([this, codArt] {
        // What the clerk changes there (an offer renewed) is listed as it stands once it closes,
        // so that no removal acts on the row as it was.
        QWidget *scheda = masterdata::ApriArticolo(this, codArt);
        // The connection is kept so that the destructor can cut it if this window goes first.
        m_schede << connect(scheda, &QObject::destroyed, this, &TFOfferteA::Costruisci);
    });
}

// Copies the current record into a plain value that stays valid once the query is closed or moved.
// Date and price are kept as variants, not converted, because the claim in EliminaOfferta compares
// them with the table and has to tell null from zero.
orders::RigaOfferta TFOfferteA::RigaCorrente() const
{
    orders::RigaOfferta riga;
    riga.codArt = Query1->FieldByName(QStringLiteral("COD_ART")).AsInteger();
    riga.codAlt = Query1->FieldByName(QStringLiteral("COD_ALT")).AsInteger();
    riga.codFor = Query1->FieldByName(QStringLiteral("COD_FOR")).AsInteger();
    riga.idFor = Query1->FieldByName(QStringLiteral("ID_FOR")).AsString();
    riga.tipoCodice = Query1->FieldByName(QStringLiteral("TIPOCODICE")).AsString();
    riga.dataval = Query1->FieldByName(QStringLiteral("DATAVAL")).Value();
    riga.prezzoie = Query1->FieldByName(QStringLiteral("PREZZOIE")).Value();
    riga.idArt = Query1->FieldByName(QStringLiteral("ID_ART")).AsString();
    return riga;
}

bool TFOfferteA::Elimina(const orders::RigaOfferta &riga)
{
    // When ticked, only a row with the same supplier code counts as a sibling. Take two ordinary
    // rows of one article and supplier, coded A1 and B2: ticked, removing A1 clears it; unticked,
    // A1 is folded into B2.
    const bool esatto = CheckBox1->isChecked();
    // A failed removal is rolled back and reported; its row stays listed.
    return ui::Guarded([&] { orders::EliminaOfferta(*Dati->Database2, riga, esatto); });
}

void TFOfferteA::EliminaSingola1Click()
{
    if (!Query1->Active() || Query1->IsEmpty()) return;
    if (ui::MessageDlg(QStringLiteral("Si desidera eliminare i riferimenti della promozione selezionata?"),
                       ui::DialogType::Confirmation, ui::mbYesNo) != ui::mrYes)
        return;
    // The position is noted before the rebuild loses it, then limited to the new count: after
    // removing row 5 of 5 the selection goes to row 4, after row 2 of 5 it stays at 2, now the
    // following row.
    const int posizione = Query1->RecNo();
    Elimina(RigaCorrente());
    Costruisci();
    if (Query1->Active() && !Query1->IsEmpty()) Query1->SetRecNo(std::min(posizione, Query1->RecordCount()));
}

void TFOfferteA::EliminaLista1Click()
{
    if (!Query1->Active() || Query1->IsEmpty()) return;
    if (ui::MessageDlg(QStringLiteral("Si desidera eliminare i riferimenti della lista visualizzata?"),
                       ui::DialogType::Confirmation, ui::mbYesNo) != ui::mrYes)
        return;
    // The rows are read first: each removal commits, which the open list must not straddle.
    QList<orders::RigaOfferta> righe;
    {
        // The inner block ends this guard as soon as the rows are copied, before the first
        // removal.
        db::DisabledControls ferma(*Query1);
        for (Query1->First(); !Query1->Eof(); Query1->Next())
            righe << RigaCorrente();
    }
    // The list isn't empty here, so the maximum is at least 1; a range of 0 to 0 would turn the
    // bar into a busy indicator.
    ProgressBar1->setMaximum(int(righe.size()));
    // Each row is removed in its own transaction. If the third of ten is refused, the two before
    // it stay removed, the other seven are still tried, and the bar still reaches ten.
    for (const orders::RigaOfferta &riga : righe) {
        Elimina(riga);
        ProgressBar1->setValue(ProgressBar1->value() + 1);
    }
    ProgressBar1->setValue(0);
    Costruisci();
}

void TFOfferteA::OfferteFornitore1Click()
{
    if (!Query1->Active() || Query1->IsEmpty()) return;
    // The supplier comes from the selected row and is read before Costruisci closes the query. The
    // choice between all and expired offers is left as it is.
    DBLookupComboBox1->SetKeyValue(Query1->FieldByName(QStringLiteral("COD_FOR")).AsInteger());
    Costruisci();
}

// Needs no current record, so it also works from an empty list. Key 0 lifts the supplier filter
// only: with "Offerte scadute" chosen, the list still holds just the expired offers.
void TFOfferteA::ListaGenerale1Click()
{
    DBLookupComboBox1->SetKeyValue(0);
    Costruisci();
}
