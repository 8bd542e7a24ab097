/*
 * Shows the ordered lines of a customer or supplier in a modal grid and, when opened from a
 * document form, turns the chosen ones into lines of that document. The two opening functions
 * collect the query's parameters and pass through Apri, which fills the local Carrello table, then
 * lets Mostra open it and adapt the columns to the first row's model. The grid, the calculated
 * fields and the menu entries then work on the current row of Table1. Delivery takes a copy of the
 * rows first and hands them one at a time to ConsegnaArticolo, with the document's calculation
 * held back until the end. The report reaches the same table through CarrelloAperto while the form
 * exists.
 */
#include "orders/Carrello.h"

#include "app/Dati.h"
#include "app/ReportRegistry.h"
#include "app/Settings.h"
#include "documents/Documenti.h"
#include "documents/Richiamo.h"
#include "masterdata/Articoli.h"
#include "orders/CarrelloDati.h"
#include "orders/Icone.h"
#include "orders/StoriaOrdini.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/TabOrder.h"
#include "printing/RDialog.h"
#include "printing/Stampa.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>

namespace orders {

namespace {

// Rows are chosen only with Ctrl or Shift held, as a multi-select list does: moving through the
// rows or clicking a cell to type the delivered quantity chooses nothing.
class GrigliaCarrello : public ui::DBGrid {
public:
    using ui::DBGrid::DBGrid;

protected:
    // Returning NoUpdate keeps the selection as it is while the current cell still moves. This
    // matters to ConsegnaClick, where a non-empty selection takes precedence over the typed
    // quantities: a plain click that selected its row would hide them.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event) const override
    {
        Qt::KeyboardModifiers tasti = Qt::NoModifier;
        // Modifiers are read from presses alone; a null event or another kind, such as a mouse
        // move, counts as no modifier and so changes nothing. The type test also has to precede
        // the cast, since not every QEvent is a QInputEvent.
        if (event != nullptr &&
            (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress))
            tasti = static_cast<const QInputEvent *>(event)->modifiers();
        if (!(tasti & (Qt::ControlModifier | Qt::ShiftModifier))) return QItemSelectionModel::NoUpdate;
        return ui::DBGrid::selectionCommand(index, event);
    }
};

// Text can arrive as raw bytes, which are read as UTF-8 so that accented names and comparisons
// with literals come out right.
QString Testo(const QVariant &v)
{
    if (v.typeId() == QMetaType::QByteArray) return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

// The cart that CarrelloAperto reports on. The constructor sets it and QPointer resets it to null
// when the form is destroyed, so nothing has to clear it by hand.
QPointer<TFCarrello> Aperto;

// Copies the stored fields of the current row and leaves out the calculated ones. The copy stays
// valid when the cursor moves on, which lets ConsegnaClick finish reading the table before it
// touches the document.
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

// A null `documento` makes the form a view: the grid cannot be edited, the delivery button is
// disabled and the stock column is left out. The table stays closed until Mostra.
TFCarrello::TFCarrello(QWidget *owner, TFDocumenti *documento) : QDialog(owner), m_documento(documento)
{
    setObjectName(QStringLiteral("FCarrello"));
    Aperto = this;
    BuildUi();
    BuildMenu();
}

void TFCarrello::BuildUi()
{
    Table1 = new db::Table(Dati->Database3, QStringLiteral("Carrello"), this);
    Table1->SetIndexFieldNames(QStringLiteral("Riga"));
    Table1->AddCalcField(QStringLiteral("Crediti"), db::FieldType::Float);
    Table1->AddCalcField(QStringLiteral("Giacenza"), db::FieldType::Float)
        .SetDisplayFormat(QStringLiteral("#####0.00"));
    CampoIcone(*Table1, QStringLiteral("Icone0"));
    CampoIcone(*Table1, QStringLiteral("Icone1"));
    // Calcola reads VisualizzaGiacenza, which is created further down, so the table must not be
    // opened before this method has finished.
    Table1->OnCalcFields = [this](db::Dataset &) { Calcola(); };

    DBGrid1 = new GrigliaCarrello(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataset(Table1);
    auto *icone = new DelegatoIcone(this);
    // The icon delegates are bound to positions 0 and 1, not to field names, so Colonne has to
    // keep Icone0 and Icone1 as the first two columns.
    DBGrid1->setItemDelegateForColumn(0, icone);
    DBGrid1->setItemDelegateForColumn(1, icone);
    VisualizzaGiacenza = new QCheckBox(QStringLiteral("Visualizza giacenza"), this);
    RicalcolaCondizioni = new QCheckBox(QStringLiteral("Ricalcola condizioni"), this);
    EditCodice = new QLineEdit(this);
    EditCodice->setObjectName(QStringLiteral("EditCodice"));
    EditDescrizione = new QLineEdit(this);
    EditDescrizione->setObjectName(QStringLiteral("EditDescrizione"));
    EditNumero = new QLineEdit(this);
    EditNumero->setObjectName(QStringLiteral("EditNumero"));
    Progresso = new QLabel(this);
    ProgressoCodice = new QLabel(this);
    Progresso->setVisible(false);
    ProgressoCodice->setVisible(false);
    Consegna = new QPushButton(QStringLiteral("&Consegna"), this);
    Stampa = new QPushButton(QStringLiteral("&Stampa"), this);
    Esci = new QPushButton(QStringLiteral("&Esci"), this);

    auto *ricerca = new QGridLayout;
    ui::AddLabelled(ricerca, 0, 0, QStringLiteral("Codice"), EditCodice);
    ui::AddLabelled(ricerca, 0, 2, QStringLiteral("Descrizione"), EditDescrizione);
    ui::AddLabelled(ricerca, 0, 4, QStringLiteral("Nr. Ordine"), EditNumero);
    auto *opzioni = new QHBoxLayout;
    opzioni->addWidget(VisualizzaGiacenza);
    opzioni->addWidget(RicalcolaCondizioni);
    opzioni->addStretch();
    opzioni->addWidget(ProgressoCodice);
    opzioni->addWidget(Progresso);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ui::Group(QStringLiteral(" &Ricerca e Filtri "), ricerca, this));
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(opzioni);
    layout->addLayout(ui::ButtonRow({Consegna, Stampa, Esci}));
    ui::SetCancelButton(this, Esci);
    resize(900, 500);

    connect(Consegna, &QPushButton::clicked, this, [this] { ui::Guarded([&] { ConsegnaClick(); }); });
    // Choosing a row in the grid delivers just as the button does, but in a partner's view it has
    // no effect.
    connect(DBGrid1, &ui::DBGrid::Chosen, this, [this] {
        if (m_documento != nullptr) ui::Guarded([&] { ConsegnaClick(); });
    });
    connect(Stampa, &QPushButton::clicked, this, [this] { ui::Guarded([&] { StampaClick(); }); });
    connect(Esci, &QPushButton::clicked, this, &QDialog::reject);
    // Stock is a calculated field, so switching it on or off needs the rows read again; Riapri
    // does that and returns to the same row.
    connect(VisualizzaGiacenza, &QCheckBox::toggled, this, [this] { ui::Guarded([&] { Riapri(); }); });
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int colonna) { ui::Guarded([&] { OrdinaPer(colonna); }); });
    connect(Table1, &db::Dataset::CurrentChanged, this, &TFCarrello::AggiornaVoci);
    // The code box searches the code column the model chose (known once the cart is shown).
    const auto cerca = [this](QLineEdit *box, QLineEdit *altra, const QString *campo) {
        // textEdited fires for typing alone, not for clear() or setText(), so emptying the other
        // box does not start a search there. `campo` is a pointer because m_colonnaCodice may
        // still change in Mostra, after this connection is made; the field name is read at each
        // keystroke.
        connect(box, &QLineEdit::textEdited, this, [this, altra, campo](const QString &testo) {
            altra->clear();
            if (!testo.isEmpty() && Table1->Active())
                ui::Guarded([&] {
                    Table1->Locate(*campo, testo,
                                   db::LocateOptions{.caseInsensitive = true, .partialKey = true});
                });
        });
    };
    // Static because the connected lambda keeps a pointer to it long after BuildUi has returned.
    static const QString kDescrizione = QStringLiteral("Descriz");
    cerca(EditCodice, EditDescrizione, &m_colonnaCodice);
    // Leaving the search group empties both boxes.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *prima, QWidget *dopo) {
        const auto ricerca = [this](QWidget *w) {
            return w == EditCodice || w == EditDescrizione || w == EditNumero;
        };
        // Moving between the three boxes keeps what was typed. EditNumero is part of the group but
        // is not emptied, since its number describes the filter that remains in force on the rows.
        if (ricerca(prima) && !ricerca(dopo)) {
            EditCodice->clear();
            EditDescrizione->clear();
        }
    });
    cerca(EditDescrizione, EditCodice, &kDescrizione);
    connect(EditNumero, &QLineEdit::editingFinished, this, [this] {
        ui::Guarded([&] {
            bool ok = false;
            const int numero = EditNumero->text().trimmed().toInt(&ok);
            // An empty box removes the filter. A text that is not a number, such as 12a, leaves
            // `ok` false, and the filter then matches no row instead of being ignored.
            if (EditNumero->text().trimmed().isEmpty()) {
                Table1->SetFiltered(false);
                return;
            }
            Table1->Filter = [numero, ok](db::Dataset &ds) {
                return ok && ds.FieldByName(QStringLiteral("NumDoc")).AsInteger() == numero;
            };
            // Switched off and on again so that a new number takes effect even while the filter
            // for an earlier one is active.
            Table1->SetFiltered(false);
            Table1->SetFiltered(true);
        });
    });
    // Tab goes through the fields as they stand, not in the order they were made.
    ui::TabAsLaidOut(this);
}

void TFCarrello::BuildMenu()
{
    auto *menu = new QMenu(this);
    // Each entry is added to the dialog as well as to the menu: a shortcut works only through a
    // widget that holds the action, and the popup menu is hidden most of the time. An empty key
    // sequence gives an entry without a shortcut.
    auto voce = [this, menu](const QString &testo, const QKeySequence &tasto) {
        QAction *a = menu->addAction(testo);
        a->setShortcut(tasto);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        return a;
    };
    Taglia1 = voce(QStringLiteral("Taglia"), QKeySequence(Qt::CTRL | Qt::Key_T));
    Taglia1->setEnabled(false); // lines are cut from the document search
    Eliminato1 = voce(QStringLiteral("Segnala come 'Eliminato'"), QKeySequence());
    Catalogo1 = voce(QStringLiteral("Ripristina in Catalogo"), QKeySequence());
    Ordine1 = voce(QStringLiteral("Ripristina in Ordine"), QKeySequence());
    Storia1 = voce(QStringLiteral("Storia Ordine"), QKeySequence(Qt::CTRL | Qt::Key_S));
    Anagrafica1 = voce(QStringLiteral("Anagrafica Articolo"), QKeySequence(Qt::CTRL | Qt::Key_A));
    // These three slots catch their own exceptions and show a message of their own, so they are
    // connected directly; the entries below rely on Guarded instead.
    connect(Eliminato1, &QAction::triggered, this, &TFCarrello::EliminatoClick);
    connect(Catalogo1, &QAction::triggered, this, &TFCarrello::CatalogoClick);
    connect(Ordine1, &QAction::triggered, this, &TFCarrello::OrdineClick);
    connect(Storia1, &QAction::triggered, this, [this] { ui::Guarded([&] { StoriaClick(); }); });
    connect(Anagrafica1, &QAction::triggered, this, [this] {
        if (!Table1->Active() || Table1->IsEmpty()) return;
        const int codArt = Table1->FieldByName(QStringLiteral("CodiceArticolo")).AsInteger();
        ui::Guarded([&] { masterdata::ApriArticolo(this, codArt); });
    });
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The entries are brought up to date just before the menu appears, so they match the row and
    // its marks at that moment. The position is relative to the viewport, hence the mapping
    // through it and not through the grid.
    connect(DBGrid1, &QWidget::customContextMenuRequested, this, [this, menu](const QPoint &p) {
        AggiornaVoci();
        menu->popup(DBGrid1->viewport()->mapToGlobal(p));
    });
}

// Runs for a row whenever its calculated fields are needed, so it should stay cheap. The credit is
// the one figure Mostra read beforehand and is the same on each row; it must be known before the
// table is opened.
void TFCarrello::Calcola()
{
    db::Table &t = *Table1;
    t.FieldByName(QStringLiteral("Crediti")).SetAsFloat(CreditoSoggetto);
    const int articolo = t.FieldByName(QStringLiteral("CodiceArticolo")).AsInteger();
    double giacenza = 0;
    // The stock lookup is made per row, so it is skipped unless the box is ticked. Without it the
    // field is left unset and the icons are worked out with a stock of 0.
    if (VisualizzaGiacenza->isChecked()) {
        giacenza = Dati->Giacenza(articolo);
        t.FieldByName(QStringLiteral("Giacenza")).SetAsFloat(giacenza);
    }
    // A row counts as a commitment when its document model equals the ModelloImp setting; this
    // decides whether Disponibile is passed on to the icons.
    const bool impegno =
        t.FieldByName(QStringLiteral("Documento")).AsString() == app::Setting(QStringLiteral("ModelloImp"));
    for (int colonna : {0, 1}) {
        // An order row shows only the withdrawn code of the commitment's marks.
        QList<Icona> icone =
            IconeRiga(colonna, impegno, giacenza, articolo,
                      impegno ? t.FieldByName(QStringLiteral("Disponibile")).AsString() : QString(),
                      t.FieldByName(QStringLiteral("Note")).AsString(),
                      t.FieldByName(QStringLiteral("Eliminato")).AsString());
        // The list of icons is packed into a single field value, which the delegate set in BuildUi
        // draws for that column.
        t.FieldByName(colonna == 0 ? QStringLiteral("Icone0") : QStringLiteral("Icone1"))
            .SetValue(CodiceIcone(icone));
    }
}

// Expects Sogg and Nome to be set and the Carrello table to be filled already, as Apri does. The
// credit is read before Open because Calcola copies it into the rows, and the columns are laid out
// last because the first row's model decides which code they show.
void TFCarrello::Mostra()
{
    // Several ledgers can share the same FONTE; the lowest COD_MAS is taken, so the result does
    // not depend on the order the server returns them in.
    CodMas =
        Dati->Database2
            ->SelectValue(
                QStringLiteral("SELECT FIRST 1 COD_MAS FROM MASTRI WHERE FONTE = ? ORDER BY COD_MAS"), {Sogg})
            .toInt();
    CreditoSoggetto = Dati->Credito(CodMas, Nome, SegnoSoggetto).ToDouble();
    Consegna->setEnabled(m_documento != nullptr);
    DBGrid1->SetOptions({m_documento != nullptr, m_documento != nullptr, false, true});
    Table1->Open();
    for (int i = 0; i < Table1->FieldCount(); ++i) {
        db::Field &f = Table1->FieldAt(i);
        // Consegnato is the one field the user may type in, and only when there is a document to
        // deliver to; all the others are locked so that the cart keeps what the order says.
        f.SetReadOnly(m_documento == nullptr ||
                      f.FieldName().compare(QLatin1String("Consegnato"), Qt::CaseInsensitive) != 0);
    }
    Table1->FieldByName(QStringLiteral("Consegnato")).SetDisplayFormat(QStringLiteral("#####0.00"));
    Table1->FieldByName(QStringLiteral("Quantita")).SetDisplayFormat(QStringLiteral("#####0.00"));
    // The setting is the fallback for the price's decimals and a value in the model replaces it.
    // With 2 in the setting, a model holding 3 shows three decimals, while a null in the model, or
    // an empty cart, leaves two.
    int decimali = app::SettingInteger(QStringLiteral("DecimaliPrezzo"));
    if (!Table1->IsEmpty()) {
        QSqlQuery m = Dati->Database2->Run(
            QStringLiteral("SELECT COLONNACODICE, CIFREDECIMALI FROM MODELLI WHERE CODICE = ?"),
            {Table1->FieldByName(QStringLiteral("Documento")).AsString()});
        if (db::Avanti(m)) {
            // The model of the first row speaks for the whole cart. With this value both the code
            // column and the code search use Id_For; otherwise they stay on Id_Art.
            if (Testo(m.value(0)) == QLatin1String("Codice Prodotto"))
                m_colonnaCodice = QStringLiteral("Id_For");
            if (!m.value(1).isNull()) decimali = m.value(1).toInt();
        }
    }
    TDati::Display3(Table1->FieldByName(QStringLiteral("UnitarioIE")), decimali);
    Colonne();
    AggiornaVoci();
    DBGrid1->setFocus();
}

// Builds the columns and, from the same list, m_campi, which OrdinaPer uses to turn a clicked
// position into a field. The two must stay in step because positions vary: Descriz is column 6
// with a document and column 5 without one, where Giacenza is missing.
void TFCarrello::Colonne()
{
    QList<ui::GridColumn> colonne{{QStringLiteral("Icone0"), QStringLiteral(" ")},
                                  {QStringLiteral("Icone1"), QStringLiteral(" ")},
                                  {m_colonnaCodice, QStringLiteral("Codice")},
                                  {QStringLiteral("Quantita"), QStringLiteral("In Ordine")},
                                  {QStringLiteral("Consegnato"), QStringLiteral("Consegnato")}};
    if (m_documento != nullptr)
        colonne << ui::GridColumn{QStringLiteral("Giacenza"), QStringLiteral("Giacenza")};
    colonne << ui::GridColumn{QStringLiteral("Descriz"), QStringLiteral("Descrizione")}
            << ui::GridColumn{QStringLiteral("Divisa"), QStringLiteral("Divisa")}
            << ui::GridColumn{QStringLiteral("UnitarioIE"), QStringLiteral("Prezzo I.E.")}
            << ui::GridColumn{QStringLiteral("Sc1"), QStringLiteral("Sc.1%")}
            << ui::GridColumn{QStringLiteral("Sc2"), QStringLiteral("Sc.2%")}
            << ui::GridColumn{QStringLiteral("Sc3"), QStringLiteral("Sc.3%")}
            << ui::GridColumn{QStringLiteral("Sc4"), QStringLiteral("Sc.4%")}
            << ui::GridColumn{QStringLiteral("NumDoc"), QStringLiteral("Rif.Ord.")}
            << ui::GridColumn{QStringLiteral("DataDoc"), QStringLiteral("Del")}
            << ui::GridColumn{QStringLiteral("Note"), QStringLiteral("Annotazioni")};
    DBGrid1->SetColumns(colonne);
    m_campi.clear();
    for (const ui::GridColumn &c : colonne)
        m_campi << c.field;
}

void TFCarrello::Riapri()
{
    if (!Table1->Active()) return;
    // The place is taken before the refresh, which may move the cursor, and is restored only if
    // rows are left to stand on.
    const db::Bookmark posto = Table1->GetBookmark();
    Table1->Refresh();
    if (posto.IsValid() && !Table1->IsEmpty()) Table1->GotoBookmark(posto);
}

// Called on each change of row and after each change of marks. The fields are read only behind
// `riga`, so a closed or empty table simply disables the entries. The two catalogue entries
// exclude each other: a row marked S can only be restored, any other can only be marked.
void TFCarrello::AggiornaVoci()
{
    const bool riga = Table1->Active() && !Table1->IsEmpty();
    const bool articolo = riga && Table1->FieldByName(QStringLiteral("CodiceArticolo")).AsInteger() > 0;
    const bool eliminato =
        riga && Table1->FieldByName(QStringLiteral("Eliminato")).AsString() == QLatin1String("S");
    Eliminato1->setEnabled(articolo && !eliminato);
    Catalogo1->setEnabled(articolo && eliminato);
    Ordine1->setEnabled(riga &&
                        Table1->FieldByName(QStringLiteral("Disponibile")).AsString() == QLatin1String("N"));
    // The history window is a replaceable callable and may be unset; the entry is then disabled,
    // and StoriaClick makes the same test because it can be called directly.
    Storia1->setEnabled(riga && bool(FinestraStoria::Mostra));
    Anagrafica1->setEnabled(articolo);
}

void TFCarrello::ConsegnaClick()
{
    if (m_documento == nullptr || !Table1->Active() || Table1->IsEmpty()) return;
    // A quantity still being typed is posted first, otherwise the loop below would read the old
    // value.
    if (Table1->State() != db::DataSetState::Browse) Table1->Post();
    TFDocumenti &doc = *m_documento;
    // The document's calculation is switched off while lines are added, so that it runs once at
    // the end and not for each line. The user's own choice is kept here and put back before
    // CalcDoc.
    const bool calcolo = doc.CheckCalcolo->isChecked();
    doc.CheckCalcolo->setChecked(false);
    db::Table &righe = *doc.Righe();
    righe.DisableControls();
    ui::BusyCursor attesa;
    DBGrid1->setEnabled(false);
    Progresso->setVisible(true);
    ProgressoCodice->setVisible(true);

    // The rows in list order, with what the user chose.
    QList<int> selezionate;
    if (DBGrid1->selectionModel() != nullptr)
        for (const QModelIndex &i : DBGrid1->selectionModel()->selectedRows())
            selezionate << i.row();
    // Qt does not promise an order for selectedRows, and the document's lines should follow the
    // list. The row numbers then serve as indexes into `tutte`, which is read in the table's
    // current order.
    std::sort(selezionate.begin(), selezionate.end());
    QList<QVariantHash> tutte;
    QList<double> consegnato;
    Table1->DisableControls();
    const db::Bookmark posto = Table1->GetBookmark();
    // All rows are copied before any is delivered. `tutte` and `consegnato` grow together, so
    // index n means the same row in both, which is what RigheDaConsegnare relies on when it
    // returns positions.
    for (Table1->First(); !Table1->Eof(); Table1->Next()) {
        tutte << RigaCorrente(*Table1);
        consegnato << Table1->FieldByName(QStringLiteral("Consegnato")).AsFloat();
    }
    Table1->GotoBookmark(posto);
    Table1->EnableControls();
    // The user's selection wins, then the typed quantities, then the whole cart; a delivery with
    // nothing chosen therefore takes each row.
    const QList<int> scelte = RigheDaConsegnare(selezionate, consegnato);
    const bool ricalcola = RicalcolaCondizioni->isChecked();
    try {
        for (int n = 0; n < scelte.size(); ++n) {
            const double percentuale =
                !selezionate.isEmpty() ? 100.0 * n / scelte.size() : 100.0 * n / tutte.size();
            Progresso->setText(QString::number(std::lround(percentuale)) + QLatin1Char('%'));
            const QVariantHash &riga = tutte.at(scelte.at(n));
            ProgressoCodice->setText(Testo(riga.value(QStringLiteral("Id_Art"))));
            ConsegnaArticolo(doc, riga, ricalcola);
        }
    } catch (const std::exception &) {
        // The failure may have come in the middle of an appended line. Cancelling it takes the
        // rows back to browse state, so that the steps below do not work on a half-filled line.
        if (righe.State() != db::DataSetState::Browse) righe.Cancel();
        ui::MessageDlg(QStringLiteral("Errore durante la creazione del documento. Operazione Annullata"),
                       ui::DialogType::Warning, ui::mbOk);
    }
    // From here on the steps run after a failure as well as after a success: grid, controls and
    // calculation flag have to be given back in both cases before the dialog closes.
    Progresso->setVisible(false);
    ProgressoCodice->setVisible(false);
    DBGrid1->setEnabled(true);
    righe.EnableControls();
    if (doc.PageControl1 != nullptr && doc.TabDistinta != nullptr)
        doc.PageControl1->setCurrentWidget(doc.TabDistinta);
    doc.CheckCalcolo->setChecked(calcolo);
    ui::Guarded([&] { doc.CalcDoc(); });
    accept();
}

// Marks the article as withdrawn through SegnaCatalogo, which needs Riga for the local row and the
// article and product codes for the catalogue row. The rows are read again afterwards because the
// update goes through SQL and Table1 does not see it by itself.
void TFCarrello::EliminatoClick()
{
    if (!Table1->Active() || Table1->IsEmpty()) return;
    try {
        SegnaCatalogo(*Dati, Table1->FieldByName(QStringLiteral("Riga")).AsInteger(),
                      Table1->FieldByName(QStringLiteral("CodiceArticolo")).AsInteger(),
                      Table1->FieldByName(QStringLiteral("CodiceProdotto")).AsInteger(), true);
    } catch (const std::exception &) {
        ui::MessageDlg(QStringLiteral("Errore durante la registrazione. Operazione Annullata"),
                       ui::DialogType::Warning, ui::mbOk);
    }
    ui::Guarded([&] { Riapri(); });
    AggiornaVoci();
}

// The reverse of EliminatoClick: the same keys with `false`, which removes the mark.
void TFCarrello::CatalogoClick()
{
    if (!Table1->Active() || Table1->IsEmpty()) return;
    try {
        SegnaCatalogo(*Dati, Table1->FieldByName(QStringLiteral("Riga")).AsInteger(),
                      Table1->FieldByName(QStringLiteral("CodiceArticolo")).AsInteger(),
                      Table1->FieldByName(QStringLiteral("CodiceProdotto")).AsInteger(), false);
    } catch (const std::exception &) {
        ui::MessageDlg(QStringLiteral("Errore durante la registrazione. Operazione Annullata"),
                       ui::DialogType::Warning, ui::mbOk);
    }
    ui::Guarded([&] { Riapri(); });
    AggiornaVoci();
}

// Works on a single order line, found by SerieMag, and not on the article. RipristinaOrdine throws
// when that line no longer exists, which ends in the warning here.
void TFCarrello::OrdineClick()
{
    if (!Table1->Active() || Table1->IsEmpty()) return;
    try {
        RipristinaOrdine(*Dati, Table1->FieldByName(QStringLiteral("Riga")).AsInteger(),
                         Table1->FieldByName(QStringLiteral("SerieMag")).AsInteger());
    } catch (const std::exception &) {
        ui::MessageDlg(QStringLiteral("Errore durante la registrazione. Operazione Annullata"),
                       ui::DialogType::Warning, ui::mbOk);
    }
    ui::Guarded([&] { Riapri(); });
    AggiornaVoci();
}

void TFCarrello::StoriaClick()
{
    if (!FinestraStoria::Mostra || !Table1->Active() || Table1->IsEmpty()) return;
    const QStringList righe =
        orders::StoriaCarrello(*Dati, Table1->FieldByName(QStringLiteral("CodiceArticolo")).AsInteger(),
                               Table1->FieldByName(QStringLiteral("Id_Art")).AsString(),
                               Table1->FieldByName(QStringLiteral("Descriz")).AsString());
    // "&Riproponi" re-dates the row's own order.
    FinestraStoria::Mostra(this, righe, Table1->FieldByName(QStringLiteral("Serieprima")).AsInteger());
}

// The report finds its rows through CarrelloAperto, so a pending edit is posted first to appear on
// paper. When report 73 is not registered the click does nothing.
void TFCarrello::StampaClick()
{
    if (!app::IsRegistered(73)) return;
    if (Table1->State() != db::DataSetState::Browse) Table1->Post();
    ui::BusyCursor attesa;
    printing::StampaReport(this, 73);
}

// Sorting goes through an index of the local table, so a column that does not lead one is refused
// with a message. That includes calculated columns such as Giacenza, which are not stored in the
// table.
void TFCarrello::OrdinaPer(int colonna)
{
    const QString nome = colonna >= 0 && colonna < m_campi.size() ? m_campi.at(colonna) : QString();
    if (nome.isEmpty() || !Ordinabile(*Dati->Database3, QStringLiteral("Carrello"), nome)) {
        ui::MessageDlg(QStringLiteral("Funzione non supportata sul campo selezionato."),
                       ui::DialogType::Warning, ui::mbOk);
        return;
    }
    // The pending edit is posted before the index changes, because the new order can put the row
    // elsewhere.
    if (Table1->State() != db::DataSetState::Browse) Table1->Post();
    Table1->SetIndexFieldNames(nome);
    Table1->Open();
    Table1->First();
}

void TFCarrello::closeEvent(QCloseEvent *event)
{
    // A quantity typed but not yet confirmed would otherwise be lost with the window.
    if (Table1->Active() && Table1->State() != db::DataSetState::Browse) ui::Guarded([&] { Table1->Post(); });
    QDialog::closeEvent(event);
}

namespace {

// The order matters: the subject's data come first because Mostra queries with them, then the cart
// is filled, and only then does Mostra open the table and look at its first row. The box's signals
// are blocked so that setting it does not start a refresh; Calcola reads its final state once the
// table opens. The call returns when the dialog closes.
void Apri(TFCarrello &form, const documents::ConsegnaCarrello &c, bool giacenza)
{
    form.Sogg = c.sogg;
    form.Nome = c.nome;
    form.NomeSoggetto = c.nomeSoggetto;
    form.SegnoSoggetto = c.segnoSoggetto;
    form.setWindowTitle(c.didascalia);
    form.VisualizzaGiacenza->blockSignals(true);
    form.VisualizzaGiacenza->setChecked(false);
    form.VisualizzaGiacenza->blockSignals(false);
    RiempiCarrello(*Dati, c);
    form.VisualizzaGiacenza->blockSignals(true);
    form.VisualizzaGiacenza->setChecked(giacenza);
    form.VisualizzaGiacenza->blockSignals(false);
    form.Mostra();
    ui::ShowModal(&form);
}

} // namespace

// The returned table belongs to the form and lives no longer than it does, so callers must not
// keep the pointer. With no cart open the two output arguments are left untouched.
db::Table *CarrelloAperto(QString *didascalia, double *crediti)
{
    if (!Aperto) return nullptr;
    if (didascalia != nullptr) *didascalia = Aperto->windowTitle();
    if (crediti != nullptr) *crediti = Aperto->CreditoSoggetto;
    return Aperto->Table1;
}

void ApriCarrelloDocumento(TFDocumenti &documento, const documents::ConsegnaCarrello &carrello)
{
    // The document form is both the parent window and the receiver of the lines. The dialog lives
    // on the stack, so the cart stops being reported as open as soon as this function returns.
    TFCarrello form(&documento, &documento);
    Apri(form, carrello, true);
}

void ApriCarrelloSoggetto(QWidget *owner, const QString &fonte, int codice)
{
    // Any source other than Clienti is looked up among the suppliers; in both tables the key
    // column is COD_CLI.
    const bool clienti = fonte == QLatin1String("Clienti");
    const QString nome = Testo(Dati->Database2->SelectValue(
        clienti ? QStringLiteral("SELECT NOMINATIVO FROM CLIENTI WHERE COD_CLI = ?")
                : QStringLiteral("SELECT NOMINATIVO FROM FORNITORI WHERE COD_CLI = ?"),
        {codice}));
    documents::ConsegnaCarrello c = documents::PreparaCarrello(
        fonte, codice, nome, app::Setting(QStringLiteral("ModelloImp")),
        app::Setting(QStringLiteral("ModelloOrd")), app::Setting(QStringLiteral("ModelloPreventivo")));
    c.condizione.clear(); // the partner's view lists every order, whatever its state
    TFCarrello form(owner, nullptr);
    // A view has no stock column, so the box that fills it is hidden and the last argument below
    // keeps it unticked.
    form.VisualizzaGiacenza->setVisible(false);
    Apri(form, c, false);
}

} // namespace orders
