/*
 * Two dialogs over the VARIAZIONI table: one lists waiting or already sent changes and hands them
 * to pos::Trasmetti, the other lists the sent batches and opens the first dialog on one of them.
 * In the first, a single query serves both tabs: its middle SQL line chooses between waiting rows
 * and a batch, and a filter on TIPO follows the current tab. That query is opened by the first
 * show, so MostraLotto has to be called before the dialog appears. Reloads go through Riapri,
 * which in the first dialog also brings the send button into line with the rows found.
 */
#include "pos/Trasmetti.h"

#include "app/Dati.h"
#include "app/Settings.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Posting.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Modal.h"
#include "pos/Battenti.h"
#include "pos/IntervalloCasse.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QVBoxLayout>

namespace pos {

namespace {

// Builds the fraction part of a number format: 2 gives ".00", while 0 or a negative count gives an
// empty text, without a point.
QString Decimali(int decimali)
{
    return decimali > 0 ? QStringLiteral(".") + QString(decimali, QLatin1Char('0')) : QString();
}

} // namespace

TFTrasmetti::TFTrasmetti(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FTrasmetti"));
    setWindowTitle(QStringLiteral("Trasmissione Manutenzione Articoli"));
    auto *layout = new QVBoxLayout(this);
    PageControl1 = new QTabBar(this);
    PageControl1->addTab(QStringLiteral("Barriera Casse"));
    PageControl1->addTab(QStringLiteral("Rete Bilance"));
    layout->addWidget(PageControl1);

    // The SQL is held as separate lines because MostraLotto replaces the middle one by its index,
    // 1. Adding or moving a line here has to be matched there.
    Query1 = new db::Query(Dati->Database2, this);
    Query1->SetSQL(QStringList{QStringLiteral("select * from variazioni"),
                               QStringLiteral("where statotx='N' "), QStringLiteral("order by codice")});
    // Prices take the decimals of the currency in the settings. When the look-up gives null, two
    // are used, which makes the display format "###,###,##0.00"; a currency with 0 decimals gives
    // "###,###,##0".
    const QVariant decimali =
        Dati->Database2->SelectValue(QStringLiteral("SELECT DECIMALI FROM DIVISE WHERE DIV = ?"),
                                     {app::Setting(QStringLiteral("Divisa"))});
    const QString dec = Decimali(decimali.isNull() ? 2 : decimali.toInt());
    Query1->AddField(QStringLiteral("PREZZO"))
        .SetDisplayFormat(QStringLiteral("###,###,##0") + dec)
        .SetEditFormat(QStringLiteral("########0") + dec);
    // The tab is read at each evaluation instead of a stored kind, so reopening the query is
    // enough to switch between tills and scales. TIPO is trimmed so that a value padded with
    // blanks still matches.
    Query1->Filter = [this](db::Dataset &ds) {
        return ds.FieldByName(QStringLiteral("TIPO")).AsString().trimmed() ==
               (Bilance() ? QLatin1String("PLU") : QLatin1String("EAN"));
    };
    Query1->SetFiltered(true);

    DBGrid1 = new ui::DBGrid(this);
    DBGrid1->SetDataset(Query1);
    DBGrid1->SetColumns({{QStringLiteral("AZIONE"), QStringLiteral("Tipo")},
                         {QStringLiteral("CODICE"), QStringLiteral("Codice")},
                         {QStringLiteral("DESCRIZIONE"), QStringLiteral("Descrizione")},
                         {QStringLiteral("UM"), QStringLiteral("U.M.")},
                         {QStringLiteral("PREZZO"), QStringLiteral("Prezzo")},
                         {QStringLiteral("IVA"), QStringLiteral("Iva")},
                         {QStringLiteral("REPARTO"), QStringLiteral("Rep.")},
                         {QStringLiteral("TABELLA"), QStringLiteral("Tab.")},
                         {QStringLiteral("NXM"), QStringLiteral("NxM")},
                         {QStringLiteral("SCONTRINO"), QStringLiteral("Scontrino")},
                         {QStringLiteral("CAT"), QStringLiteral("Cat.M.")}});
    layout->addWidget(DBGrid1, 1);

    auto *basso = new QHBoxLayout;
    // The two boxes are passed on at each transmission, but they count only for a till set to
    // batch mode whose layout takes a till mask; the scales ignore them.
    const pos::IntervalloCasse casse = pos::AggiungiIntervalloCasse(
        this, basso, QStringLiteral("dalla cassa"), QStringLiteral("alla cassa"));
    SpinDalla = casse.dalla;
    SpinAlla = casse.alla;
    basso->addStretch();
    Button1 = new QPushButton(QStringLiteral("&Trasmetti"), this);
    Button2 = new QPushButton(QStringLiteral("&Esci"), this);
    basso->addWidget(Button1);
    basso->addWidget(Button2);
    layout->addLayout(basso);

    PopupMenu1 = new QMenu(this);
    Elimina1 = PopupMenu1->addAction(QStringLiteral("Elimina"));
    Elimina1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    QMenu *invia = PopupMenu1->addMenu(QStringLiteral("Invia "));
    Frontalini1 = invia->addAction(QStringLiteral("Stampa Frontalini ed Etichette"));
    Frontalini1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    // The actions are added to the dialog as well as to the menu, so their shortcuts work without
    // the menu ever being opened. EliminaClick and FrontaliniClick therefore repeat their own
    // checks on the current row.
    for (QAction *a : {Elimina1, Frontalini1}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        // The empty test comes first, because without a current row there is no STATOTX to read. A
        // row of a sent batch leaves the action greyed.
        Elimina1->setEnabled(!Query1->IsEmpty() &&
                             Query1->FieldByName(QStringLiteral("STATOTX")).AsString() == QLatin1String("N"));
        // The requested position is relative to the grid's viewport, not to the grid itself, so it
        // is mapped from there; otherwise the header would shift the menu.
        PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(p));
    });

    // Connected after both tabs exist: adding the first one already changes the current index, and
    // an earlier connection would open the query while the dialog is still being built.
    connect(PageControl1, &QTabBar::currentChanged, this, [this] { ui::Guarded([this] { Riapri(); }); });
    connect(Button1, &QPushButton::clicked, this, &TFTrasmetti::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Elimina1, &QAction::triggered, this, &TFTrasmetti::EliminaClick);
    connect(Frontalini1, &QAction::triggered, this, &TFTrasmetti::FrontaliniClick);
    resize(760, 420);
}

TFTrasmetti::~TFTrasmetti() = default;

// Swaps the condition on waiting rows for one on the batch and keeps the batch in m_lotto, which
// later tells Trasmetti to write without marking. The parameters exist only in the new line, so it
// is set before they are filled. Nothing is opened here; the first show does that.
void TFTrasmetti::MostraLotto(const Lotto &lotto)
{
    m_lotto = lotto;
    Query1->SetSQLLine(1, QStringLiteral("where statotx='S' and datatx=:data and oratx=:ora"));
    Query1->ParamByName(QStringLiteral("data")).SetValue(lotto.data);
    Query1->ParamByName(QStringLiteral("ora")).SetValue(lotto.ora);
}

bool TFTrasmetti::Bilance() const
{
    return PageControl1->currentIndex() == 1;
}

// Opens the query on the first show only. Later show events, such as a restore after minimising,
// leave the list and its current row as they are.
void TFTrasmetti::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_aperto) return;
    m_aperto = true;
    ui::Guarded([this] { Riapri(); });
}

// Closing first makes Open run the select again, so rows sent, deleted or queued since the last
// load are taken into account.
void TFTrasmetti::Riapri()
{
    Query1->Close();
    Query1->Open();
    Abilita();
}

void TFTrasmetti::Abilita()
{
    Button1->setEnabled(Query1->Active() && !Query1->IsEmpty());
}

// Trasmetti reads the rows from the database again and does not take them from the grid, so a
// change queued after the list was loaded goes out too. When it returns false, no file was written
// and the list stays as it is; after a success the reload drops the rows just marked, unless a
// batch is shown, whose rows keep their state.
void TFTrasmetti::Button1Click()
{
    if (Query1->IsEmpty()) return;
    ui::Guarded([this] {
        ui::BusyCursor attesa;
        if (!Trasmetti(*Dati, this, Bilance(), SpinDalla->value(), SpinAlla->value(), m_lotto)) return;
        Riapri();
    });
}

// Refuses rows already sent, whatever the state of the menu action, so a batch opened from the
// register cannot lose rows here.
void TFTrasmetti::EliminaClick()
{
    if (Query1->IsEmpty() || Query1->FieldByName(QStringLiteral("STATOTX")).AsString() != QLatin1String("N"))
        return;
    ui::Guarded([this] {
        // The first row of that code in the queue, as the register of changes always did.
        const QVariant id = Dati->Database2->SelectValue(
            QStringLiteral("SELECT FIRST 1 ID FROM VARIAZIONI WHERE STATOTX = ? AND CODICE = ? ORDER BY ID"),
            {Query1->FieldByName(QStringLiteral("STATOTX")).Value(),
             Query1->FieldByName(QStringLiteral("CODICE")).Value()});
        // Null means that no waiting row of this code is left, for instance because another
        // workstation sent it after the list was loaded. Nothing is deleted then, and the reload
        // shows the present state.
        if (!id.isNull()) {
            db::OwnTransaction transazione(*Dati->Database2);
            Dati->Database2->ExecSQL(QStringLiteral("DELETE FROM VARIAZIONI WHERE ID = ?"), {id});
            transazione.Commit();
        }
        Riapri();
    });
}

// Passes the articles of the listed rows to the label dialog, each article once: rows with COD_ART
// 7, 7, 0, 9 give two calls, for 7 and for 9.
void TFTrasmetti::FrontaliniClick()
{
    if (Query1->IsEmpty()) return;
    ui::Guarded([this] {
        // Created on the heap because show() returns at once: a local object would be destroyed
        // when this lambda ends.
        auto *etichette = new TFBattenti(this);
        QList<int> presenti;
        // The loop moves the same cursor the grid displays, so the user's row is remembered here
        // and restored afterwards.
        const db::Bookmark dove = Query1->GetBookmark();
        for (Query1->First(); !Query1->Eof(); Query1->Next()) {
            const int articolo = Query1->FieldByName(QStringLiteral("COD_ART")).AsInteger();
            if (articolo == 0 || presenti.contains(articolo)) continue;
            presenti << articolo;
            etichette->Elabora(articolo, 1);
        }
        Query1->GotoBookmark(dove);
        etichette->show();
    });
}

// ---------------------------------------------------------------------------------------------

TFRManut::TFRManut(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FRManut"));
    setWindowTitle(QStringLiteral("Registro Trasmissioni"));
    auto *layout = new QVBoxLayout(this);
    Query1 = new db::Query(Dati->Database2, this);
    // Grouping by kind as well as by date and time gives a separate row, with its own count, to
    // tills and scales sent at the same moment. The grid finds the count under the column name
    // COUNT.
    Query1->SetSQL(QStringList{QStringLiteral("select count(*),tipo,datatx,oratx"),
                               QStringLiteral("from variazioni"), QStringLiteral("where statotx='S'"),
                               QStringLiteral("group by datatx,oratx,tipo"),
                               QStringLiteral("order by datatx,oratx")});
    Query1->AddCalcField(QStringLiteral("PERIFERICA"), db::FieldType::String, 10);
    // Any kind other than EAN is shown as "Bilance".
    Query1->OnCalcFields = [](db::Dataset &ds) {
        ds.FieldByName(QStringLiteral("PERIFERICA"))
            .SetValue(ds.FieldByName(QStringLiteral("TIPO")).AsString().trimmed() == QLatin1String("EAN")
                          ? QStringLiteral("Casse")
                          : QStringLiteral("Bilance"));
    };
    DBGrid1 = new ui::DBGrid(this);
    DBGrid1->SetDataset(Query1);
    DBGrid1->SetColumns({{QStringLiteral("DATATX"), QStringLiteral("Data")},
                         {QStringLiteral("ORATX"), QStringLiteral("Orario")},
                         {QStringLiteral("PERIFERICA"), QStringLiteral("Periferica")},
                         {QStringLiteral("COUNT"), QStringLiteral("Variazioni")}});
    ui::GridOptions opzioni;
    opzioni.multiSelect = true;
    DBGrid1->SetOptions(opzioni);
    layout->addWidget(DBGrid1, 1);
    auto *basso = new QHBoxLayout;
    basso->addStretch();
    ButtonDettagli = new QPushButton(QStringLiteral("&Dettagli"), this);
    ButtonCancella = new QPushButton(QStringLiteral("&Cancella"), this);
    ButtonEsci = new QPushButton(QStringLiteral("&Esci"), this);
    for (QPushButton *b : {ButtonDettagli, ButtonCancella, ButtonEsci})
        basso->addWidget(b);
    layout->addLayout(basso);
    connect(ButtonDettagli, &QPushButton::clicked, this, &TFRManut::DettagliClick);
    connect(DBGrid1, &ui::DBGrid::Chosen, this, &TFRManut::DettagliClick);
    connect(ButtonCancella, &QPushButton::clicked, this, &TFRManut::CancellaClick);
    connect(ButtonEsci, &QPushButton::clicked, this, &QDialog::reject);
    resize(520, 360);
}

TFRManut::~TFRManut() = default;

// Reloads at every show and goes to the last row, which is the latest batch given the order by
// date and time. The times sort correctly as text because they are written as hh:mm:ss with
// leading zeros.
void TFRManut::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui::Guarded([this] {
        Riapri();
        Query1->Last();
    });
}

void TFRManut::Riapri()
{
    Query1->Close();
    Query1->Open();
}

// Serves both the button and the grid's Chosen signal. The register is not reloaded afterwards,
// since a re-send marks nothing and sent rows cannot be deleted in that dialog.
void TFRManut::DettagliClick()
{
    if (!Query1->Active() || Query1->IsEmpty()) return;
    ui::Guarded([this] {
        TFTrasmetti form(this);
        // Has to precede ShowModal, whose first show opens the query. The kind is not passed on:
        // the dialog starts on the tills' tab, and a scales batch is found on the other one.
        form.MostraLotto({Query1->FieldByName(QStringLiteral("DATATX")).Value().toDateTime(),
                          Query1->FieldByName(QStringLiteral("ORATX")).AsString()});
        ui::ShowModal(&form);
    });
}

void TFRManut::CancellaClick()
{
    if (!Query1->Active() || Query1->IsEmpty()) return;
    if (ui::MessageDlg(QStringLiteral("Sei sicuro di voler procedere nella cancellazione delle trasmissioni "
                                      "selezionate?"),
                       ui::DialogType::Confirmation, ui::mbYesNo) != ui::mrYes)
        return;
    ui::Guarded([this] {
        ui::BusyCursor attesa;
        const QList<db::Bookmark> scelti = DBGrid1->SelectedBookmarks();
        // The keys of all selected rows are copied before anything is deleted, so the deletions do
        // not depend on the cursor or on bookmarks. Their order, date, time, kind, is that of the
        // procedure's arguments.
        QList<QVariantList> lotti;
        for (const db::Bookmark &b : scelti) {
            Query1->GotoBookmark(b);
            lotti << QVariantList{Query1->FieldByName(QStringLiteral("DATATX")).Value(),
                                  Query1->FieldByName(QStringLiteral("ORATX")).Value(),
                                  Query1->FieldByName(QStringLiteral("TIPO")).Value()};
        }
        // Each batch has its own transaction: if the third of three fails, the first two have
        // already been committed.
        for (const QVariantList &lotto : lotti) {
            db::OwnTransaction transazione(*Dati->Database2);
            Dati->Database2->ExecSQL(QStringLiteral("EXECUTE PROCEDURE PULISCIMANUT(?, ?, ?)"), lotto);
            transazione.Commit();
        }
        Riapri();
    });
}

} // namespace pos
