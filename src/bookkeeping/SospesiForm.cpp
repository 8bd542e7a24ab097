/*
 * Lets the user pick a customer and a currency, lists that customer's due dates and hands the
 * selected one to the collection dialog or the document window. A search opens Query1, whose
 * calculated fields convert each row into the currency given by Divisa(). Opening sets the display
 * formats, and Calcoladebito then adds up the converted amounts. A new currency or a registered
 * collection runs the same search again, so rows and total are rebuilt together. Entering the
 * customer field by key or mouse empties both.
 */
#include "bookkeeping/SospesiForm.h"

#include "app/Dati.h"
#include "app/Settings.h"
#include "bookkeeping/Incassi.h"
#include "bookkeeping/IncassiForm.h"
#include "documents/Documenti.h"
#include "masterdata/RecordEditorSession.h"
#include "platform/core/Mask.h"
#include "platform/core/Money.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "platform/ui/TabOrder.h"
#include "printing/CodeBox.h"
#include "printing/LookupBox.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace bookkeeping;

// Must run before the constructor fills the two lookups and binds the grid, since it creates the
// widgets they use. No search can start from here, because the signals only fire on user action.
void TFSospesi::BuildUi()
{
    setWindowTitle(QStringLiteral("Gestione Sospesi di Cassa"));
    DBLookupComboBox1 = new printing::CodeBox(this);
    DBLookupComboBox2 = new printing::LookupBox(this);
    DBGrid1 = new ui::DBGrid(this);
    // Enter collects the due date; a double click only shows its document.
    ui::GridOptions opzioni;
    opzioni.doubleClickChooses = false;
    DBGrid1->SetOptions(opzioni);
    Debito = new QLabel(QStringLiteral("0,00"), this);
    Debito->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Button2 = new QPushButton(QStringLiteral("&Trova"), this);
    Button2->setDefault(true);
    Button3 = new QPushButton(QStringLiteral("&Incasso"), this);
    Button1 = new QPushButton(QStringLiteral("&Esci"), this);
    PopupMenu1 = new QMenu(this);
    QAction *registra = PopupMenu1->addAction(QStringLiteral("Registra Incasso"));
    QAction *visualizza = PopupMenu1->addAction(QStringLiteral("Visualizza Documento"));

    auto *testa = new QGridLayout;
    ui::AddLabelled(testa, 0, 0, QStringLiteral("Cliente"), DBLookupComboBox1, 3);
    ui::AddLabelled(testa, 1, 0, QStringLiteral("Divisa"), DBLookupComboBox2);
    testa->addWidget(Button2, 0, 4);
    auto *piede = new QHBoxLayout;
    piede->addStretch(1);
    piede->addWidget(new QLabel(QStringLiteral("Totale debito"), this));
    piede->addWidget(Debito);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(testa);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(piede);
    layout->addLayout(ui::ButtonRow({Button3, Button1}));
    ui::SetCancelButton(this, Button1);

    // Both widgets report to the one eventFilter of the window, which tells them apart by the
    // watched pointer.
    DBLookupComboBox1->CodeEdit()->installEventFilter(this);
    DBGrid1->installEventFilter(this);
    // The listed amounts are converted when the rows are calculated, so a new currency needs a new
    // search and not just new formats.
    connect(DBLookupComboBox2, &printing::LookupBox::Picked, this, [this] {
        ImpostaFormati();
        Button2Click();
    });
    connect(Button2, &QPushButton::clicked, this, &TFSospesi::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TFSospesi::Button3Click);
    connect(Button1, &QPushButton::clicked, this, &QWidget::close);
    connect(registra, &QAction::triggered, this, &TFSospesi::Button3Click);
    connect(visualizza, &QAction::triggered, this, &TFSospesi::VisualizzaDocumento1Click);
    // Choosing a row and double-clicking it are wired to different actions. If double clicks also
    // chose the row, one of them would start a collection and open the document as well.
    connect(DBGrid1, &ui::DBGrid::Chosen, this, &TFSospesi::Button3Click);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, &TFSospesi::VisualizzaDocumento1Click);
    resize(760, 520);
}

TFSospesi::TFSospesi(QWidget *owner) : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint)
{
    // Closing deletes the window and with it Query1, its child, so a pointer to the window must
    // not be kept beyond that.
    setAttribute(Qt::WA_DeleteOnClose);
    Query1 = new db::Query(Dati->Database2, this);
    Query1->AddCalcField(QStringLiteral("NTotale"), db::FieldType::Float);
    Query1->AddCalcField(QStringLiteral("NRata"), db::FieldType::Float);
    // Converts both amounts from the row's own DIVISA into the currency of Divisa(). That reads
    // DBLookupComboBox2, so Query1 may be opened only after BuildUi has created the box; the first
    // opening comes with Button2Click.
    Query1->OnCalcFields = [this](db::Dataset &ds) {
        const QString da = ds.FieldByName(QStringLiteral("DIVISA")).AsString();
        ds.FieldByName(QStringLiteral("NTotale"))
            .SetValue(Dati->Cambia(da, Divisa(), ds.FieldByName(QStringLiteral("TOTALE")).AsFloat()));
        ds.FieldByName(QStringLiteral("NRata"))
            .SetValue(Dati->Cambia(da, Divisa(), ds.FieldByName(QStringLiteral("RATA")).AsFloat()));
    };
    // Runs on each opening, so NRata already carries the format of the chosen currency when
    // Calcoladebito borrows it for the total.
    Query1->AfterOpen = [this](db::Dataset &) { ImpostaFormati(); };
    BuildUi();
    TDati::OpenShared(Dati->Clienti);
    TDati::OpenShared(Dati->Divise);
    DBLookupComboBox1->SetList(Dati->Clienti, QStringLiteral("COD_CLI"), QStringLiteral("NOMINATIVO"));
    DBLookupComboBox2->SetList(Dati->Divise, QStringLiteral("DIV"), QStringLiteral("DESCRIZIONE"));
    DBGrid1->SetDataset(Query1);
    DBGrid1->SetColumns({{QStringLiteral("DOCUMENTO"), QStringLiteral("Doc.")},
                         {QStringLiteral("NUMDOC"), QStringLiteral("Numero")},
                         {QStringLiteral("DATADOC"), QStringLiteral("Data")},
                         {QStringLiteral("OPERATORE"), QStringLiteral("Op.")},
                         {QStringLiteral("NTotale"), QStringLiteral("Totale Doc.")},
                         {QStringLiteral("NRata"), QStringLiteral("Imp.Sospeso")}});
    // Tab goes through the fields as they stand, not in the order they were made.
    ui::TabAsLaidOut(this);
}

TFSospesi::~TFSospesi() = default;

// Falls back to the company setting while no currency is picked, so the conversion and the formats
// have a currency to work with.
QString TFSospesi::Divisa() const
{
    const QString divisa = DBLookupComboBox2->KeyValue().toString();
    return divisa.isEmpty() ? app::Setting(QStringLiteral("Divisa")) : divisa;
}

void TFSospesi::ImpostaFormati()
{
    // A currency can be picked before the first search or after ChiudiLista, when there is no open
    // list to format.
    if (!Query1->Active()) return;
    Dati->Display2(Query1->FieldByName(QStringLiteral("NRata")), Divisa());
    Dati->Display2(Query1->FieldByName(QStringLiteral("NTotale")), Divisa());
}

void TFSospesi::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. They must not wipe the customer and currency already chosen.
    if (event->spontaneous()) return;
    DBLookupComboBox1->SetKeyValue(0);
    DBLookupComboBox2->SetKeyValue(app::Setting(QStringLiteral("Divisa")));
    DBLookupComboBox1->setFocus();
}

bool TFSospesi::eventFilter(QObject *watched, QEvent *event)
{
    // Entering the customer's code field starts a new search; coming back to it from its list,
    // a message or another window is no entering.
    const auto entra = [event] {
        // The cast is valid for focus events only. The condition below tests the event type before
        // it calls this lambda, and && stops there for other events.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
               reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason;
    };
    if (watched == DBLookupComboBox1->CodeEdit() && event->type() == QEvent::FocusIn && entra()) {
        // The plain setFocus() calls in showEvent and Button2Click carry Qt::OtherFocusReason, so
        // they do not get here and an unsuccessful search keeps its customer.
        ChiudiLista();
        DBLookupComboBox1->SetKeyValue(0);
    }
    if (watched == DBGrid1 && event->type() == QEvent::ContextMenu) {
        PopupMenu1->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
        // Returning true ends the event here, so the grid does not handle the click too. The focus
        // event above is passed on instead, as the field still has to take the focus.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Resets the total together with the rows; otherwise the debt of the previous customer would stand
// beside an empty list.
void TFSospesi::ChiudiLista()
{
    Query1->Close();
    Debito->setText(QStringLiteral("0,00"));
}

void TFSospesi::Button2Click()
{
    // "&Trova" pressed by its key leaves the focus, and a code still being typed, in the field.
    if (!DBLookupComboBox1->Commit()) return;
    // The old rows are closed first, so if the new search cannot be opened the test below finds
    // Query1 inactive and sends the user back to the customer field.
    ui::Guarded([this] {
        Query1->Close();
        ApriSospesi(*Query1, DBLookupComboBox1->KeyValue().toInt());
        Calcoladebito();
    });
    if (Query1->Active() && !Query1->IsEmpty())
        DBGrid1->setFocus();
    else
        DBLookupComboBox1->setFocus();
}

// Needs Query1 open. It walks the query's own cursor, so the row selected before is lost: the grid
// is frozen during the walk and the cursor ends on the first row. Each amount becomes Money before
// it is added, so the sum is not kept in floating point. Rows of 100,00 and 50,50 show 150,50; an
// empty list shows zero in the format of NRata.
void TFSospesi::Calcoladebito()
{
    Money debito;
    DBGrid1->setUpdatesEnabled(false);
    for (Query1->First(); !Query1->Eof(); Query1->Next())
        debito += Money::FromDouble(Query1->FieldByName(QStringLiteral("NRata")).AsFloat());
    Query1->First();
    DBGrid1->setUpdatesEnabled(true);
    Debito->setText(
        FormatFloat(Query1->FieldByName(QStringLiteral("NRata")).DisplayFormat(), debito.ToDouble()));
}

void TFSospesi::Button3Click()
{
    // The order matters: the field is read only once the query is known to be open and to have a
    // row. A SERIEPRIMA of 0 means there is nothing to collect against.
    if (!Query1->Active() || Query1->IsEmpty() ||
        Query1->FieldByName(QStringLiteral("SERIEPRIMA")).AsInteger() == 0) {
        ui::MessageDlg(incassi::NessunaOperazione, ui::DialogType::Information, ui::mbOk);
        return;
    }
    auto *incassi = new TFIncassi(this);
    // NRata is already converted, so it belongs with the Divisa passed further down, while
    // DivisaDocumento carries the currency of the document itself. Everything is copied from the
    // current row before the dialog runs.
    incassi->ImportoSospeso = Money::FromDouble(Query1->FieldByName(QStringLiteral("NRata")).AsFloat());
    incassi->SeriescadSospeso = Query1->FieldByName(QStringLiteral("SERIESCAD")).AsInteger();
    incassi->DistintaSospeso = Query1->FieldByName(QStringLiteral("DISTINTA")).AsInteger();
    incassi->BancaSospeso = Query1->FieldByName(QStringLiteral("BANCA")).AsInteger();
    incassi->DivisaDocumento = Query1->FieldByName(QStringLiteral("DIVISA")).AsString();
    incassi->RiferimentoDocumento =
        RiferimentoDocumento(Query1->FieldByName(QStringLiteral("TIPODOC")).AsString(),
                             Query1->FieldByName(QStringLiteral("NUMDOC")).AsString(),
                             Query1->FieldByName(QStringLiteral("DATADOC")).AsDate());
    incassi->Cliente = DBLookupComboBox1->KeyValue().toInt();
    incassi->Divisa = Divisa();
    ui::ShowModal(incassi);
    // The result is read before the dialog is deleted. The search is then repeated only if
    // something was registered, which also moves the selection back to the first row.
    const bool registrato = incassi->Registrato;
    delete incassi;
    if (registrato) Button2Click();
}

void TFSospesi::VisualizzaDocumento1Click()
{
    if (!Query1->Active() || Query1->IsEmpty()) {
        ui::MessageDlg(incassi::NessunDocumento, ui::DialogType::Information, ui::mbOk);
        return;
    }
    ui::Guarded([this] {
        // Holds the reason for refusing to open the document; an empty text lets it go on.
        const QString rifiuto =
            ControllaApertura(*Dati, Query1->FieldByName(QStringLiteral("DOCUMENTO")).AsString(),
                              Query1->FieldByName(QStringLiteral("DATADOC")).AsDate(),
                              Query1->FieldByName(QStringLiteral("INOLTRATO")).AsString());
        if (!rifiuto.isEmpty()) {
            ui::MessageDlg(rifiuto, ui::DialogType::Warning, ui::mbOk);
            return;
        }
        ui::BusyCursor busy;
        if (Query1->FieldByName(QStringLiteral("SERIEPRIMA")).IsNull()) {
            // Gives the normal cursor back before the message waits for the user; the guard would
            // otherwise hold the busy cursor until the end of the block.
            busy.Restore();
            ui::MessageDlg(incassi::NessunDocumento, ui::DialogType::Information, ui::mbOk);
            return;
        }
        masterdata::EditingSession(*Dati->Database2).Scarta();
        auto *documento = new TFDocumenti(this);
        // Having a parent, the document would be drawn inside this window without the window flag.
        // It deletes itself on closing, as nothing here keeps the pointer.
        documento->setWindowFlag(Qt::Window);
        documento->setAttribute(Qt::WA_DeleteOnClose);
        // The keys are handed over before show(), so they are in place when the document window
        // appears.
        documento->SerieprimaDocumento = Query1->FieldByName(QStringLiteral("SERIEPRIMA")).AsInteger();
        documento->ProtocolloDocumento = Query1->FieldByName(QStringLiteral("PROTOCOLLO")).AsInteger();
        documento->show();
    });
}
