/*
 * Shows the sale price proposals that AggiornaListino works out for one article and turns the
 * clerk's button into the outputs the caller reads. The grid edits the logic's work table, while
 * the note memo edits the shared article record; a stacked layout shows one of them at a time.
 * Accepting writes first and closes only if that worked, and the other buttons close without
 * writing prices. A failed write is kept in m_errore, and Esegui throws it again after the dialog
 * has closed. Ingressi must be filled before the first show, when the cost labels are computed.
 */
#include "masterdata/Aggiorna.h"
#include "masterdata/Icone.h"

#include "app/Aggancio.h"
#include "app/ApertureArticolo.h"
#include "app/Dati.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "masterdata/AggiornaListino.h"
#include "masterdata/RecordEditorSession.h"
#include "platform/core/Mask.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "platform/ui/TabOrder.h"

#include <QAction>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// The first text of each pair is a field of the work table, the second its heading.
const QList<ui::GridColumn> kColonne{
    {QStringLiteral("Listino"), QStringLiteral("List.")},
    {QStringLiteral("Prezzo"), QStringLiteral("Corr. Iva E.")},
    {QStringLiteral("Prezzo2"), QStringLiteral("Corr. Iva C.")},
    {QStringLiteral("ARic"), QStringLiteral("Ricar.%")},
    {QStringLiteral("Proposto"), QStringLiteral("Prezzo Iva E.")},
    {QStringLiteral("Proposto2"), QStringLiteral("Prezzo Iva C.")},
    {QStringLiteral("NRic"), QStringLiteral("Ricar.%")},
    {QStringLiteral("Sconto"), QStringLiteral("% Off.")},
    {QStringLiteral("Provv"), QStringLiteral("Prv%")},
    {QStringLiteral("UltVar"), QStringLiteral("Data Agg.")},
    {QStringLiteral("Promozione"), QStringLiteral("Promozione")},
    {QStringLiteral("Note"), QStringLiteral("Note")},
};
// Zero-based place of "Promozione" in kColonne: "Listino" is 0 and "Note" is 11. Moving columns
// without changing this makes the Delete key act on another column.
constexpr int kColonnaPromozione = 10;

} // namespace

namespace masterdata {

void AnnullaAggiornamento()
{
    // The roll back comes before the message, so the transaction does not stay open while the
    // clerk reads it.
    EditingSession(*Dati->Database2).Scarta();
    ui::MessageDlg(QStringLiteral("Errore durante la registrazione. Operazione Annullata"),
                   ui::DialogType::Warning, ui::Button::Ok);
}

} // namespace masterdata

void TFAggiorna::BuildUi()
{
    setWindowTitle(QStringLiteral("Variazione listino vendita"));
    Label1 = new QLabel(QStringLiteral("Ultimo Acquisto"), this);
    Label2 = new QLabel(QStringLiteral("Nuovo Acquisto"), this);
    Label3 = new QLabel(this);
    Label4 = new QLabel(this);
    Label5 = new QLabel(this);
    Label6 = new QLabel(this);
    Label8 = new QLabel(this);
    Image4 = new QLabel(this);
    Image4->setPixmap(masterdata::Icona(masterdata::Figura::Note).pixmap(20, 20));
    Image4->setToolTip(QStringLiteral("Annotazioni"));
    Image4->setCursor(Qt::PointingHandCursor);
    // A QLabel has no click signal, so the click is caught in eventFilter.
    Image4->installEventFilter(this);
    // Stays hidden until Prepara has read whether the article has a note.
    Image4->setVisible(false);
    for (QLabel *value : {Label3, Label4, Label8})
        value->setStyleSheet(QStringLiteral("font-weight: bold"));
    auto *head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("Interno"), this), 0, 0);
    head->addWidget(Label5, 0, 1);
    head->addWidget(Label6, 0, 2, 1, 3);
    head->addWidget(Label1, 1, 0);
    head->addWidget(Label3, 1, 1);
    head->addWidget(Label2, 1, 2);
    head->addWidget(Label4, 1, 3);
    head->addWidget(new QLabel(QStringLiteral("% Spese accessorie"), this), 2, 0);
    head->addWidget(Label8, 2, 1);
    head->addWidget(Image4, 2, 3);

    DBGrid1 = new ui::DBGrid(this);
    DBGrid1->SetDataset(&m_logica->Table1());
    DBGrid1->SetColumns(kColonne);
    // The markers, in the list's own column: an eliminated row, the head office's sale list.
    DBGrid1->CellPicture = [this](int row, int column) {
        if (column != 0) return QIcon();
        // Tested before the head office's list, so an eliminated row of that list shows the
        // eliminated marker.
        if (DBGrid1->ValueAt(row, QStringLiteral("Eliminato")).toString() == QLatin1String("S"))
            return masterdata::Icona(masterdata::Figura::Eliminato);
        if (DBGrid1->ValueAt(row, QStringLiteral("Affiliato")).toString() == QLatin1String("V"))
            return masterdata::Icona(masterdata::Figura::Affiliato);
        return QIcon();
    };
    ui::GridOptions options;
    options.editing = true;
    options.autoEdit = true;
    options.appending = true;
    DBGrid1->SetOptions(options);
    // The filter sees Delete before the grid does, which lets it clear a promotion instead of
    // editing the cell.
    DBGrid1->installEventFilter(this);
    DBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);

    OpenShared();
    DBMemo1 = new ui::DBMemo(Dati->Articoli, QStringLiteral("NOTE"), this);
    auto *stack = new QStackedLayout;
    // The first widget added to a QStackedLayout is the one shown, so the form opens on the grid.
    stack->addWidget(DBGrid1);
    stack->addWidget(DBMemo1);

    Button1 = new QPushButton(QStringLiteral("&Accetta"), this);
    Button2 = new QPushButton(QStringLiteral("&Ignora"), this);
    Button3 = new QPushButton(QStringLiteral("Accetta &Tutti"), this);
    Button4 = new QPushButton(QStringLiteral("Ignora T&utti"), this);
    Button5 = new QPushButton(QStringLiteral("Interro&mpi"), this);
    Button6 = new QPushButton(QStringLiteral("&Precedente"), this);
    // Enter accepts. The other buttons give up autoDefault, otherwise one of them would take over
    // Enter while it has the focus.
    Button1->setDefault(true);
    for (QPushButton *b : {Button2, Button3, Button4, Button5, Button6})
        b->setAutoDefault(false);
    ui::SetCancelButton(this, Button2);
    connect(Button1, &QPushButton::clicked, this, &TFAggiorna::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFAggiorna::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TFAggiorna::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TFAggiorna::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TFAggiorna::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &TFAggiorna::Button6Click);
    const bool pulsanti = app::SettingYes(QStringLiteral("PULSANTIAGGIORNA"));
    Button3->setVisible(pulsanti);
    Button4->setVisible(pulsanti);

    // The window context keeps the shortcut working while the note has the focus. Adding the
    // action to the grid as well puts it in the grid's context menu. A null slot leaves the
    // trigger unconnected here, for Aggancia to attach a handler below.
    auto action = [this](const QString &text, const QKeySequence &key, void (TFAggiorna::*slot)()) {
        auto *a = new QAction(text, this);
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        if (slot) connect(a, &QAction::triggered, this, slot);
        addAction(a);
        DBGrid1->addAction(a);
        return a;
    };
    auto *accetta = action(QStringLiteral("&Accetta"), QKeySequence(Qt::Key_F10), &TFAggiorna::Button1Click);
    Q_UNUSED(accetta);
    Elimina1 = action(QStringLiteral("Elimina"), QKeySequence(Qt::CTRL | Qt::Key_Delete),
                      &TFAggiorna::Elimina1Click);
    Ordiniincorso1 = action(QStringLiteral("Ordini in corso"), QKeySequence(Qt::Key_F8), nullptr);
    Annotazioni1 =
        action(QStringLiteral("Annotazioni"), QKeySequence(Qt::Key_F1), &TFAggiorna::Annotazioni1Click);
    Info1 = action(QStringLiteral("Informazioni"), QKeySequence(Qt::Key_F12), nullptr);
    // The open orders and the article information are windows of later folders.
    app::Aggancia(Ordiniincorso1, bool(app::ApertureArticolo::SituazioneOrdini), this, [this] {
        const int codArt = Ingressi().codArt;
        if (codArt > 0) app::ApertureArticolo::SituazioneOrdini(this, codArt, Label5->text(), Label6->text());
    });
    app::Aggancia(Info1, bool(app::ApertureArticolo::InfoArticolo), this, [this] {
        const int codArt = Ingressi().codArt;
        if (codArt <= 0 || app::CurrentSession().flags.bloccoMag) return;
        app::ApertureArticolo::InfoArticolo(this, codArt, Label6->text());
        // The rows are read again once the information window returns; without an open table there
        // is nothing to refresh.
        if (m_logica->Table1().Active()) m_logica->Table1().Refresh();
    });

    auto *main = new QVBoxLayout(this);
    main->addLayout(head);
    // The stack must remain the second item of this layout: Annotazioni1Click fetches it by index
    // 1 and casts it without a check.
    main->addLayout(stack, 1);
    main->addLayout(ui::ButtonRow({Button6, Button5, Button4, Button3, Button2, Button1}));
    resize(900, 420);
    // The buttons stand in the reverse of the order they were made in.
    ui::TabAsLaidOut(this);
}

void TFAggiorna::OpenShared()
{
    TDati::OpenShared(Dati->Articoli);
}

TFAggiorna::TFAggiorna(QWidget *owner) : QDialog(owner)
{
    // Comes before BuildUi, which binds the grid to the logic's table.
    m_logica = new masterdata::AggiornaListino(this);
    BuildUi();
}

TFAggiorna::~TFAggiorna() = default;

masterdata::AggiornaIngressi &TFAggiorna::Ingressi()
{
    return m_logica->ingressi;
}

void TFAggiorna::FiltraArticolo()
{
    m_logica->FiltraArticolo();
}

void TFAggiorna::Prepara()
{
    m_logica->Prepara();
    // Nota is filled by Prepara, so the picture can be decided only after that call.
    Image4->setVisible(!m_logica->Nota().isEmpty());
}

void TFAggiorna::EseguiVariazione()
{
    m_logica->EseguiVariazione();
}

int TFAggiorna::Esegui()
{
    const int result = ui::ShowModal(this);
    if (m_errore) {
        // Moved to a local and cleared before the throw, so that a second Esegui on the same form
        // does not report the old error again.
        std::exception_ptr errore = m_errore;
        m_errore = nullptr;
        std::rethrow_exception(errore);
    }
    return result;
}

void TFAggiorna::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A form can be shown more than once, and a second pass would append " Iva E." to the captions
    // again. The work waits for the first show because the caller sets the inputs after
    // construction.
    if (m_shown) return;
    m_shown = true;
    const masterdata::AggiornaIngressi &in = m_logica->ingressi;
    Label8->setText(FormatFloat(QStringLiteral("###0.00"), in.percSpese.ToDouble()));
    const QString formato = FormatoPrezzo.isEmpty() ? QStringLiteral("###,###,##0.00") : FormatoPrezzo;
    Label3->setText(FormatFloat(formato, in.ultimoCosto.ToDouble()));
    // The purchase value is a total: 120 for a quantity of 10 shows 12.00. The quantity must not
    // be zero. Accessory costs are not added here, although the proposals may include them.
    Label4->setText(FormatFloat(formato, in.valoreAcquisto.ToDouble() / in.quantitaAcquisto));
    Label1->setText(Label1->text() + QStringLiteral(" Iva E."));
    Label2->setText(Label2->text() + QStringLiteral(" Iva E."));
    DBGrid1->setFocus();
}

bool TFAggiorna::Scrivi()
{
    // The error is stored rather than thrown, because an exception must not travel through Qt's
    // event loop, which is running the modal dialog at this point. Callers of Scrivi have to stop
    // on false, since reject has already been called.
    try {
        m_logica->EseguiVariazione();
        return true;
    } catch (...) {
        m_errore = std::current_exception();
        reject();
        return false;
    }
}

void TFAggiorna::AnnullaArticolo()
{
    // Drops note text that was typed but not posted; Cancel is needed only while the shared
    // article record is being edited or inserted.
    if (Dati->Articoli->State() != db::DataSetState::Browse) Dati->Articoli->Cancel();
}

void TFAggiorna::Button1Click()
{
    if (!Scrivi()) return;
    // Set only after the write succeeded, so a failed one leaves it false.
    Accettato = true;
    accept();
}

void TFAggiorna::Button2Click()
{
    AnnullaArticolo();
    // Esito keeps its starting value "Aggiorna", which tells the caller that only this article was
    // ignored.
    Accettato = false;
    reject();
}

void TFAggiorna::Button3Click()
{
    if (!Scrivi()) return;
    // Here the acceptance is told by Esito; Accettato is left as it was.
    Esito = QStringLiteral("Tutti");
    accept();
}

void TFAggiorna::Button4Click()
{
    Esito = QStringLiteral("Ignora");
    reject();
}

void TFAggiorna::Button5Click()
{
    AnnullaArticolo();
    // Tells a batch caller to stop, where Button2 only passes over this article.
    Esito = QStringLiteral("Stop");
    reject();
}

void TFAggiorna::Button6Click()
{
    Precedente = true;
    reject();
}

void TFAggiorna::Elimina1Click()
{
    // A row goes only once the clerk says so, as Ctrl+Del asks in every grid.
    db::Table &righe = m_logica->Table1();
    if (!righe.Active() || righe.IsEmpty()) return;
    const bool elimina = ui::MessageDlg(QStringLiteral("Eliminare il record?"), ui::DialogType::Confirmation,
                                        ui::mbYesNo) == ui::mrYes;
    // Focus goes back before the answer is looked at, so both answers leave the clerk in the grid.
    DBGrid1->setFocus();
    if (!elimina) return;
    // An error here is shown and the form stays open, unlike one in Scrivi, which closes it.
    try {
        m_logica->Elimina();
    } catch (const std::exception &error) {
        ui::ShowError(error);
    }
}

void TFAggiorna::Annotazioni1Click()
{
    auto *stack = static_cast<QStackedLayout *>(layout()->itemAt(1)->layout());
    try {
        if (stack->currentWidget() == DBGrid1) {
            db::Table &t = m_logica->Table1();
            // With no rows in the grid the article comes from the caller's input instead.
            const int codArt =
                t.IsEmpty() ? m_logica->ingressi.codArt : t[QStringLiteral("Cod_Art")].AsInteger();
            if (!Dati->Articoli->Locate(QStringLiteral("COD_ART"), codArt)) return;
            // The record is put in edit state before the memo appears, ready for typing.
            Dati->Articoli->Edit();
            stack->setCurrentWidget(DBMemo1);
            DBMemo1->setFocus();
        } else {
            // Leaving the note saves it. If Post throws, the lines that switch back are skipped,
            // so the text stays in front of the clerk.
            if (Dati->Articoli->State() != db::DataSetState::Browse) Dati->Articoli->Post();
            Image4->setVisible(
                !Dati->Articoli->FieldByName(QStringLiteral("NOTE")).AsString().trimmed().isEmpty());
            stack->setCurrentWidget(DBGrid1);
            DBGrid1->setFocus();
        }
    } catch (const std::exception &error) {
        ui::ShowError(error);
    }
}

bool TFAggiorna::eventFilter(QObject *watched, QEvent *event)
{
    // The note's picture toggles the note, as "Annotazioni" (F1) does.
    if (watched == Image4 && event->type() == QEvent::MouseButtonRelease) {
        Annotazioni1Click();
        return true;
    }
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Only Delete without modifiers is taken, because Ctrl+Delete belongs to "Elimina". In
        // other columns the key goes on to the grid.
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier &&
            DBGrid1->currentIndex().column() == kColonnaPromozione) {
            try {
                m_logica->TogliPromozione();
            } catch (const std::exception &error) {
                ui::ShowError(error);
            }
            // The key is used up even after an error, so the grid does not act on it too.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
