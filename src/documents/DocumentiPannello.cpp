// The document form's side panel beside the lines (stock per deposit, the subject's price
// history), the warning icons of the line grid, the look-ups on the current line's article and
// the recall of lines from orders, deferred documents, stock surveys and adopted books.

#include "app/Dati.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "documents/Documenti.h"
#include "documents/Pannello.h"
#include "documents/Prezzi.h"
#include "documents/RedMov.h"
#include "documents/Richiamo.h"
#include "documents/RigheDocumento.h"
#include "documents/Tabelle.h"
#include "documents/Testata.h"
#include "masterdata/Articoli.h"
#include "masterdata/RLibri.h"
#include "masterdata/Variazioni.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Error.h"
#include "platform/ui/DBCodeField.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Modal.h"

#include <QAction>
#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QSqlQuery>
#include <QStyledItemDelegate>

namespace {

const QString kSoggettoNonDefinito = QStringLiteral("Il soggetto del documento non è stato definito!");

// Reads a yes/no column from the current record of Preferiti. A missing table, a closed or empty
// one and an unknown column all count as "no", so the callers need no checks of their own.
bool ProfiloSi(const char *column)
{
    db::Table *preferiti = Dati->Preferiti;
    if (!preferiti || !preferiti->Active() || preferiti->IsEmpty()) return false;
    const db::Field *field = preferiti->FindField(QLatin1String(column));
    return field && field->AsBoolean();
}

// The numeric twin of ProfiloSi, with 0 for whatever cannot be read.
int ProfiloIntero(const char *column)
{
    db::Table *preferiti = Dati->Preferiti;
    if (!preferiti || !preferiti->Active() || preferiti->IsEmpty()) return 0;
    const db::Field *field = preferiti->FindField(QLatin1String(column));
    return field ? field->AsInteger() : 0;
}

// Gives the dataset field behind a grid column. With no current cell (column -1), a column past
// the end or a model of another kind the result is empty.
QString CampoDi(const ui::DBGrid *grid, int column)
{
    const auto *model = qobject_cast<const db::DatasetModel *>(grid->model());
    return model && column >= 0 && column < model->columnCount() ? model->FieldNameAt(column) : QString();
}

// Returns 0 when the lines are closed or empty; the commands that need an article test for 0
// before going on.
int ArticoloCorrente(TFDocumenti &form)
{
    db::Table *mov = form.Righe();
    if (!mov->Active() || mov->IsEmpty()) return 0;
    return mov->FieldByName(QStringLiteral("CodiceArticolo")).AsInteger();
}

QString Testo(TFDocumenti &form, const char *name)
{
    return form.Righe()->FieldByName(QLatin1String(name)).AsString();
}

// The icon pictures, drawn rather than loaded: an arrow up (red) and down (green), a diamond
// for the official price, a crossed box for no stock and an "i" for notes.
void DisegnaIcona(QPainter &p, const QRect &r, unsigned icona)
{
    // The painter is shared with the cells drawn afterwards, so the changed pen, brush and
    // antialiasing must be undone by the restore at the end.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Two pixels are left free on each side: a 16 by 16 square gives a 12 by 12 picture centred at
    // 8, 8. The shapes below name only their corners, as fillPath closes an open outline by
    // itself.
    const QRectF box(r.adjusted(2, 2, -2, -2));
    const QPointF c = box.center();
    QPainterPath path;
    switch (icona) {
    case documents::IconaAumento:
        path.moveTo(c.x(), box.top());
        path.lineTo(box.right(), box.bottom());
        path.lineTo(box.left(), box.bottom());
        p.fillPath(path, QColor(200, 30, 30));
        break;
    case documents::IconaDiminuzione:
        path.moveTo(box.left(), box.top());
        path.lineTo(box.right(), box.top());
        path.lineTo(c.x(), box.bottom());
        p.fillPath(path, QColor(30, 150, 30));
        break;
    case documents::IconaUfficiale:
        path.moveTo(c.x(), box.top());
        path.lineTo(box.right(), c.y());
        path.lineTo(c.x(), box.bottom());
        path.lineTo(box.left(), c.y());
        p.fillPath(path, QColor(230, 140, 0));
        break;
    case documents::IconaGiacenza:
        p.setPen(QPen(QColor(200, 30, 30), 2));
        p.drawRect(box);
        p.drawLine(box.topLeft(), box.bottomRight());
        break;
    // Any value without a case of its own is drawn as the note sign, so a new icon needs a case
    // above.
    default:
        p.setBrush(QColor(30, 80, 200));
        p.setPen(Qt::NoPen);
        p.drawEllipse(box);
        p.setPen(Qt::white);
        p.drawText(box, Qt::AlignCenter, QStringLiteral("i"));
        break;
    }
    p.restore();
}

// Paints the warning icons over the cells the line grid's own delegate draws; editing goes on
// through that delegate.
class DelegatoIcone : public QStyledItemDelegate {
public:
    // Built on the delegate the grid has at that moment and owned by the grid. The base delegate
    // does the real work and must live as long as this one.
    DelegatoIcone(TFDocumenti &form, QAbstractItemDelegate *base)
        : QStyledItemDelegate(form.DBGrid1), m_form(form), m_base(base)
    {
        // The editors are made by the base delegate, which announces on its own signals that a
        // value is ready or an editor is done. The view listens only to the delegate installed on
        // it, so without forwarding these signals the editing would be neither committed nor
        // closed.
        connect(base, &QAbstractItemDelegate::commitData, this, &QAbstractItemDelegate::commitData);
        connect(base, &QAbstractItemDelegate::closeEditor, this, &QAbstractItemDelegate::closeEditor);
        connect(base, &QAbstractItemDelegate::sizeHintChanged, this, &QAbstractItemDelegate::sizeHintChanged);
    }

    // The base delegate draws first and the icons go on top, so the cell keeps its normal text and
    // selection colours.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        m_base->paint(painter, option, index);
        unsigned icone = 0;
        try {
            icone = Icone(index);
        } catch (const db::Error &error) {
            // Painting cannot ask the user: the cell shows without icons and the log says why.
            qWarning("Icone della riga %d non disponibili: %s", index.row(), qPrintable(error.Message()));
        }
        const QRect cella = option.rect;
        // The icons are squares of at most 16 pixels that shrink with the row: a row 12 pixels
        // high gets 12-pixel icons.
        const int lato = std::min(16, cella.height());
        // The icons come as bits in one number. The three price signs stand at the left edge;
        // stock and notes stand at the right, starting 17 pixels before the cell's last one. In a
        // cell covering pixels 0 to 99 they start at 82.
        for (unsigned icona :
             {documents::IconaAumento, documents::IconaDiminuzione, documents::IconaUfficiale})
            if (icone & icona) DisegnaIcona(*painter, QRect(cella.left(), cella.top(), lato, lato), icona);
        for (unsigned icona : {documents::IconaGiacenza, documents::IconaInformazioni})
            if (icone & icona)
                DisegnaIcona(*painter, QRect(cella.right() - 17, cella.top(), lato, lato), icona);
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return m_base->sizeHint(option, index);
    }
    // This and the other editor methods must all go to the same base delegate: the editor that one
    // method creates is the one the others fill, read and place.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        return m_base->createEditor(parent, option, index);
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        m_base->setEditorData(editor, index);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        m_base->setModelData(editor, model, index);
    }
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override
    {
        m_base->updateEditorGeometry(editor, option, index);
    }

private:
    // Collects the values of the painted line and of the document, then leaves the choice to
    // IconeCella. It runs at each repaint of a cell, so columns that carry no icons return 0
    // before any field or setting is read.
    unsigned Icone(const QModelIndex &index) const
    {
        const documents::ColonnaIcone colonna =
            documents::TipoColonnaIcone(CampoDi(m_form.DBGrid1, index.column()));
        if (colonna == documents::ColonnaIcone::Altra) return 0;
        db::Table *mov = m_form.Righe();
        // Reads from the row being painted, not from the table's current record, and so never
        // moves the cursor. A column missing from the table gives an empty value, which becomes 0,
        // false or an invalid date below.
        const auto valore = [mov, &index](const char *name) {
            const db::Field *field = mov->FindField(QLatin1String(name));
            return field ? mov->ValueAt(index.row(), field->Index()) : QVariant();
        };
        documents::RigaIcone r;
        r.codiceArticolo = valore("CodiceArticolo").toInt();
        r.totaleQuantita = valore("TotaleQuantita").toDouble();
        r.importoIE = valore("ImportoIE").toDouble();
        r.ultimoPrezzo = valore("UltimoPrezzo").toDouble();
        r.ultimaData = valore("UltimaData").toDate();
        r.ufficiale = valore("Ufficiale").toDouble();
        r.unitarioIE = valore("UnitarioIE").toDouble();
        r.giacenza = valore("Giacenza").toDouble();
        const QVariant info = valore("Info");
        // The note flag may arrive as a boolean, as text or as a number: true, "S", 1 and "1"
        // count as set, while "N", 0 and an empty value do not.
        r.info = info.typeId() == QMetaType::Bool
                     ? info.toBool()
                     : info.toString() == QLatin1String("S") || info.toInt() != 0;
        documents::DocumentoIcone d;
        d.avvisi = m_form.CheckAvvisi->isChecked();
        d.causaleMag = m_form.CausaleMag;
        db::Table *t = m_form.Intestazione();
        d.data = t->FieldByName(QStringLiteral("Data")).AsDate();
        // The test for a value above 0 matters: without a configured group, a document whose
        // subject is still 0 would otherwise match it.
        const int gruppo = app::SettingInteger(QStringLiteral("GRUPPO"));
        d.soggettoGruppo = gruppo > 0 && t->FieldByName(QStringLiteral("Codice")).AsInteger() == gruppo;
        d.tolleranza.valore = app::SettingValue(QStringLiteral("VALORETOLLERANZA")).toDouble();
        // Only the exact word "Assoluta" makes the tolerance absolute; any other text, an empty
        // one included, does not.
        d.tolleranza.assoluta =
            app::Setting(QStringLiteral("TIPOTOLLERANZA")).trimmed() == QLatin1String("Assoluta");
        return documents::IconeCella(d, r, colonna);
    }

    TFDocumenti &m_form;
    // Not owned: replacing a view's delegate does not delete the old one, which goes on serving
    // this class.
    QAbstractItemDelegate *m_base;
};

// Runs a handler for the events of one object.
class Filtro : public QObject {
public:
    // The parent owns the filter and deletes it with itself; Qt then drops it from the watched
    // object.
    Filtro(QObject *parent, std::function<bool(QObject *, QEvent *)> handler)
        : QObject(parent), m_handler(std::move(handler))
    {
    }

protected:
    // The handler's result goes back to Qt: true stops the event, false lets the watched object
    // have it.
    bool eventFilter(QObject *watched, QEvent *event) override { return m_handler(watched, event); }

private:
    std::function<bool(QObject *, QEvent *)> m_handler;
};

} // namespace

// --- Creation -------------------------------------------------------------------------------------

void TFDocumenti::CreaPannello()
{
    // Builds the panel once and leaves it hidden; from then on ControlloPannello alone shows it,
    // chooses its content and sets its width.
    DatiPannello = new documents::PannelloRighe(*Dati->Database2, this);
    PanelPannello = new QWidget(TabDistinta);
    auto *pannello = new QHBoxLayout(PanelPannello);
    pannello->setContentsMargins(0, 0, 0, 0);
    GridPannello = new ui::DBGrid(PanelPannello);
    pannello->addWidget(GridPannello);
    PanelPannello->setVisible(false);
    // The panel stands at the right of the lines.
    if (QLayout *pagina = TabDistinta->layout()) {
        auto *riga = new QWidget(TabDistinta);
        auto *orizzontale = new QHBoxLayout(riga);
        orizzontale->setContentsMargins(0, 0, 0, 0);
        // replaceWidget hands back the layout item that held the grid, and the caller must delete
        // it. The grid itself is not deleted: it moves into the new row, where stretch 1 gives it
        // the width the panel leaves.
        delete pagina->replaceWidget(DBGrid1, riga);
        orizzontale->addWidget(DBGrid1, 1);
        orizzontale->addWidget(PanelPannello);
        // A service document hides the lines: their row goes with them.
        DBGrid1->installEventFilter(new Filtro(riga, [riga](QObject *, QEvent *event) {
            // These two events report an explicit hide or show of the grid, not a change of page,
            // so switching tabs leaves the row alone. The handler returns false, so the grid still
            // gets the events.
            if (event->type() == QEvent::HideToParent) riga->hide();
            if (event->type() == QEvent::ShowToParent) riga->show();
            return false;
        }));
    }
    // Choosing a row in the panel takes its price. The same signal comes while stock is shown, and
    // the command then does nothing because it tests StoriaVisibile first.
    connect(GridPannello, &ui::DBGrid::Chosen, this,
            [this] { ui::Guarded([this] { UltimoPrezzoPraticato1Click(); }); });
    // Tab leads from the panel back to the lines. Returning true keeps the panel's grid from also
    // using the key to move between its cells.
    GridPannello->installEventFilter(new Filtro(GridPannello, [this](QObject *, QEvent *event) {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(event)->key() != Qt::Key_Tab)
            return false;
        DBGrid1->setFocus();
        return true;
    }));

    // The grid's own delegate is read before it is replaced and becomes the base of the new one.
    DBGrid1->setItemDelegate(new DelegatoIcone(*this, DBGrid1->itemDelegate()));
    // A view makes a new selection model when it is given another model, so this connection holds
    // for the model in place now. Without one, only the moves between records reach the panel.
    if (QItemSelectionModel *selezione = DBGrid1->selectionModel())
        connect(selezione, &QItemSelectionModel::currentChanged, this,
                [this](const QModelIndex &attuale, const QModelIndex &prima) {
                    if (attuale.column() != prima.column() || attuale.row() != prima.row())
                        ui::Guarded([this] { ControlloPannello(); });
                });

    // After every move to another line (queued: a walk over the lines asks once at its end).
    Righe()->AfterScroll.Add([this](db::Dataset &) {
        // However many moves come in a row, one request is waiting: over 50 lines the first move
        // queues the check and the other 49 return here.
        if (m_pannelloInAttesa) return;
        m_pannelloInAttesa = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before the check runs, so a move made during the check can queue a new
                // one.
                m_pannelloInAttesa = false;
                ui::Guarded([this] { ControlloPannello(); });
            },
            Qt::QueuedConnection);
    });

    using documents::Richiami;
    const std::tuple<const char *, void (TFDocumenti::*)(), bool> voci[] = {
        {"Ultimo Prezzo Praticato", &TFDocumenti::UltimoPrezzoPraticato1Click, true},
        {"Anagrafica  Articoli", &TFDocumenti::AnagraficaArticoli1Click, true},
        {"Storia Aggiornamenti", &TFDocumenti::StoriaAggiornamenti1Click, true},
        {"Calcolo Redditività Movimento", &TFDocumenti::CalcoloRedditivita1Click, true},
        {"Ricerca Adozioni", &TFDocumenti::RicercaAdozioni1Click, true},
        // The windows of later layers: enabled once their layer has set the hook.
        {"Info", &TFDocumenti::Info1Click, bool(Richiami::Info)},
        {"Confronta", &TFDocumenti::Confronta1Click, bool(Richiami::Confronta)},
        {"Ordini", &TFDocumenti::Ordini1Click, bool(Richiami::Segnala)},
        {"Impegnativi", &TFDocumenti::Impegnativi1Click, bool(Richiami::Segnala)},
        {"Richiama Negativi", &TFDocumenti::RichiamaNegativi1Click, bool(Richiami::Inventario)},
        {"Importa Giacenze", &TFDocumenti::ImportaGiacenze1Click, bool(Richiami::Inventario)},
        {"Richiama Scontrino", &TFDocumenti::RichiamaScontrino1Click, bool(Richiami::RichiamaScontrino)},
    };
    // The hooks are tested once, while the panel is created: a layer that sets its hook later
    // finds its command neither enabled nor connected by this loop.
    for (const auto &[testo, azione, attiva] : voci) {
        QAction *action = Azione(QString::fromUtf8(testo));
        if (!action || !attiva) continue;
        action->setEnabled(true);
        connect(action, &QAction::triggered, this,
                [this, azione] { ui::Guarded([&] { (this->*azione)(); }); });
    }
    // CollegaOrdinativo also reads this state: with Button3 disabled it offers no link to an
    // order.
    Button3->setEnabled(bool(Richiami::Carrello));
    Button5->setEnabled(bool(Richiami::Differita));
    connect(Button3, &QPushButton::clicked, this, [this] { ui::Guarded([this] { Button3Click(); }); });
    connect(Button5, &QPushButton::clicked, this, [this] { ui::Guarded([this] { Button5Click(); }); });
}

// --- Side panel -----------------------------------------------------------------------------------

void TFDocumenti::ControlloPannello()
{
    const QString colonna = CampoDi(DBGrid1, DBGrid1->currentIndex().column());
    // On the Rif column the list of deposits is read again, so that it is up to date when the user
    // picks one.
    if (colonna.compare(QLatin1String("Rif"), Qt::CaseInsensitive) == 0) TDati::RefreshQuery(Dati->Depositi);
    // ScegliFaccia sees only this snapshot: the session's lock, automatic calculation, the two
    // panel switches, the article and the column. It returns one face, and the rest of the method
    // carries it out.
    documents::StatoPannello stato;
    stato.bloccaDistinta = app::CurrentSession().flags.bloccaDistinta;
    stato.calcoloAutomatico = CheckCalcolo->isChecked();
    stato.pannelloGiacenze = PannelloGiacenze;
    stato.pannelloPrezzi = PannelloPrezzi;
    stato.codiceArticolo = ArticoloCorrente(*this);
    stato.colonna = colonna;
    const documents::FacciaPannello faccia = documents::ScegliFaccia(stato);
    bool mostra = false;
    if (faccia == documents::FacciaPannello::Giacenze) {
        // The grid is tied to the stock dataset before the query runs for the article; titles and
        // widths come after that, and column 1 is the quantity.
        GridPannello->SetDataset(DatiPannello->Giacenze());
        DatiPannello->ApriGiacenze(stato.codiceArticolo);
        GridPannello->SetColumns({{QStringLiteral("MAGAZZINO"), QStringLiteral("Deposito")},
                                  {QStringLiteral("GIA"), QStringLiteral("Giacenza")}});
        GridPannello->setColumnWidth(1, 65);
        PanelPannello->setFixedWidth(180);
        mostra = true;
    } else if (faccia == documents::FacciaPannello::Prezzi) {
        db::Table *t = Intestazione();
        const bool ivaCompresa = CheckIvaCompresa->isChecked();
        // The suffix picks the columns with or without VAT: with the box ticked "Netto" and
        // "Acquisto" become NettoIC and AcquistoIC, otherwise NettoIE and AcquistoIE.
        const QString s = ivaCompresa ? QStringLiteral("IC") : QStringLiteral("IE");
        // The currency and the two edit formats belong to this document, so they are set again
        // before each opening of the history.
        DatiPannello->divisaDocumento = t->FieldByName(QStringLiteral("Divisa")).AsString().trimmed();
        DatiPannello->formatoIE = Righe()->FieldByName(QStringLiteral("UnitarioIE")).EditFormat();
        DatiPannello->formatoIC = Righe()->FieldByName(QStringLiteral("UnitarioIC")).EditFormat();
        db::Query *storia = DatiPannello->Storia();
        // The prices show the model's price decimals.
        const QString formato = Righe()->FieldByName(QStringLiteral("UnitarioIE")).DisplayFormat();
        for (const char *name : {"AcquistoIE", "AcquistoIC", "NettoIE", "NettoIC", "OmaggioIE", "OmaggioIC"})
            storia->FieldByName(QLatin1String(name)).SetDisplayFormat(formato);
        // The kind of movement to look for depends on the document's stock reason and on its
        // model, compared with the models set for orders and commitments.
        const QString causale = documents::CausaleStoria(
            CausaleMag, t->FieldByName(QStringLiteral("Documento")).AsString(),
            app::Setting(QStringLiteral("MODELLOORD")), app::Setting(QStringLiteral("MODELLOIMP")));
        GridPannello->SetDataset(storia);
        // The answer of ApriStoria decides whether the panel appears: on false it stays hidden
        // although the price face was chosen. The first argument separates customers from the
        // other subjects.
        mostra = DatiPannello->ApriStoria(ArkRif == QLatin1String("Clienti"), MaxMovimenti, causale,
                                          stato.codiceArticolo,
                                          t->FieldByName(QStringLiteral("Codice")).AsInteger());
        GridPannello->SetColumns({{QStringLiteral("DATADOC"), QStringLiteral("Data")},
                                  {QStringLiteral("QtaVenduta"), QStringLiteral("Qnt.")},
                                  {QStringLiteral("Netto") + s, QStringLiteral("P.Netto")},
                                  {QStringLiteral("Acquisto") + s, QStringLiteral("P.Base")},
                                  {QStringLiteral("SC1"), QStringLiteral("Sc1")},
                                  {QStringLiteral("SC2"), QStringLiteral("Sc2")},
                                  {QStringLiteral("SC3"), QStringLiteral("Sc3")},
                                  {QStringLiteral("SC4"), QStringLiteral("Sc4")},
                                  {QStringLiteral("Omaggio") + s, QStringLiteral("Sc.Val.")},
                                  {QStringLiteral("OMAGGIO"), QStringLiteral("Omag.")}});
        GridPannello->setColumnWidth(2, 45);
        const QScreen *screen = QGuiApplication::primaryScreen();
        // A screen at least 820 pixels wide gets the 310-pixel panel; one of 800 pixels, or no
        // known screen, gets 205.
        PanelPannello->setFixedWidth(screen && screen->geometry().width() >= 820 ? 310 : 205);
    }
    // When the line grid itself is hidden the panel hides too, whatever face was chosen.
    PanelPannello->setVisible(mostra && !DBGrid1->isHidden());
    // Keeps the face actually filled, not the one wished for: a history that did not open is
    // stored as Nascosta, so its command does nothing.
    m_faccia = mostra ? faccia : documents::FacciaPannello::Nascosta;
    // Ctrl+U works while the history shows.
    if (QAction *prendi = Azione(QStringLiteral("Ultimo Prezzo Praticato")))
        prendi->setVisible(StoriaVisibile());
}

// Uses isHidden, not isVisible, so the answer does not depend on whether the page or the window is
// on screen at that moment. The pointer test covers calls made before the panel exists.
bool TFDocumenti::StoriaVisibile() const
{
    return m_faccia == documents::FacciaPannello::Prezzi && PanelPannello && !PanelPannello->isHidden();
}

void TFDocumenti::UltimoPrezzoPraticato1Click()
{
    if (!StoriaVisibile()) return;
    // When nothing was taken from the history, the cursor and the focus stay where they are.
    if (!DatiPannello->PrendiStoria(*Righe())) return;
    const QModelIndex corrente = DBGrid1->currentIndex();
    // After a price is taken the cursor goes one column to the right on the same line. From the
    // last column there is no next one and it stays: with 10 columns, column 8 leads to 9 and 9
    // stays.
    if (DBGrid1->model() && corrente.isValid() && corrente.column() + 1 < DBGrid1->model()->columnCount())
        DBGrid1->setCurrentIndex(DBGrid1->model()->index(corrente.row(), corrente.column() + 1));
    DBGrid1->setFocus();
}

// --- Look-ups on the line's article ---------------------------------------------------------------

void TFDocumenti::AnagraficaArticoli1Click()
{
    // Without an article the form opens on the record its own opening selects.
    masterdata::ApriArticolo(this, ArticoloCorrente(*this));
}

void TFDocumenti::Info1Click()
{
    // Opens only with an article on the line, stock not blocked for this session and a hook in
    // place; otherwise the command ends silently.
    const int articolo = ArticoloCorrente(*this);
    if (articolo == 0 || app::CurrentSession().flags.bloccoMag || !documents::Richiami::Info) return;
    documents::Richiami::Info(*this, articolo, Testo(*this, "Descrizione"));
}

void TFDocumenti::Confronta1Click()
{
    // Unlike Info1Click this does not ask for an article: on an empty document the hook receives
    // 0.
    if (app::CurrentSession().flags.bloccoMag || !documents::Richiami::Confronta) return;
    documents::Richiami::Confronta(*this, ArticoloCorrente(*this), Testo(*this, "Interno"),
                                   Testo(*this, "Descrizione"));
}

void TFDocumenti::StoriaAggiornamenti1Click()
{
    db::Table *mov = Righe();
    if (!mov->Active() || mov->IsEmpty()) return;
    const int articolo = ArticoloCorrente(*this);
    const int soggetto = Intestazione()->FieldByName(QStringLiteral("Codice")).AsInteger();
    const QString prodotto = Testo(*this, "Prodotto");
    // Any archive other than "Clienti" is treated as the purchase side.
    const bool acquisto = ArkRif != QLatin1String("Clienti");
    TFVariazioni form(this);
    form.setWindowTitle(QStringLiteral("Storia Prezzi ") + prodotto);
    form.AggiornamentiRicevuti = acquisto;
    if (acquisto) {
        // On the purchase side the updates are searched by the product code as text and by
        // supplier, while the purchase query further down takes the numeric article code.
        form.QueryAggiornamenti->ParamByName(QStringLiteral("Prod")).SetValue(prodotto);
        form.QueryAggiornamenti->ParamByName(QStringLiteral("Forn")).SetAsInteger(soggetto);
    } else {
        // For a customer the purchase query is turned into a sales query by replacing its from and
        // where lines. The parameters keep the names prod and forn, so the assignments below serve
        // both cases; forn then holds the customer's code. The aliases m, c, r and f must stay, as
        // the rest of the statement is not rewritten.
        form.QueryAcquisti->SetSQLLine(1, QStringLiteral("from magazzino m,codmag c,fatture r,clienti f"));
        form.QueryAcquisti->SetSQLLine(
            2,
            QStringLiteral("where m.id_mag=c.id_mag and c.causale='Vendita' and m.codicearticolo=:prod and "
                           "m.serieprima=r.serieprima and r.codice=f.cod_cli and f.cod_cli=:forn"));
        form.QueryManutenzione->ParamByName(QStringLiteral("prod")).SetAsInteger(articolo);
        form.TitoloRegistro = QStringLiteral("Registro Vendite");
    }
    form.QueryAcquisti->ParamByName(QStringLiteral("prod")).SetAsInteger(articolo);
    form.QueryAcquisti->ParamByName(QStringLiteral("forn")).SetAsInteger(soggetto);
    // A row picked in the window goes straight into the current document line through
    // PrendiAcquisto. The window is local and modal, so it does not outlive this form.
    form.PrendiRiga = [this](const RigaAcquisto &riga) { PrendiAcquisto(riga); };
    ui::ShowModal(&form);
}

void TFDocumenti::PrendiAcquisto(const RigaAcquisto &riga)
{
    db::Table *mov = Righe();
    // Tested again here because the call comes from another window, and without a line there is
    // nothing to write on.
    if (!mov->Active() || mov->IsEmpty()) return;
    const QString divisa = Intestazione()->FieldByName(QStringLiteral("Divisa")).AsString().trimmed();
    // The edit format of UnitarioIE serves for both unit prices, with and without VAT.
    const QString formato = mov->FieldByName(QStringLiteral("UnitarioIE")).EditFormat();
    // Only a line at rest is put into editing; one already being edited or inserted keeps its
    // pending values and is posted with them.
    if (mov->State() == db::DataSetState::Browse) mov->Edit();
    // Unit prices are converted from the row's currency to the document's with the edit format,
    // gift values without it; the four discounts are copied as they are.
    const auto set = [mov](const char *name, double value) {
        mov->FieldByName(QLatin1String(name)).SetAsFloat(value);
    };
    set("UnitarioIE", Dati->Cambia2(riga.divisa, divisa, riga.unitarioIE, formato));
    set("UnitarioIC", Dati->Cambia2(riga.divisa, divisa, riga.unitarioIC, formato));
    set("Sc1", riga.sc1);
    set("Sc2", riga.sc2);
    set("Sc3", riga.sc3);
    set("Sc4", riga.sc4);
    set("ValoreOmaggioIE", Dati->Cambia(riga.divisa, divisa, riga.valoreOmaggioIE));
    set("ValoreOmaggioIC", Dati->Cambia(riga.divisa, divisa, riga.valoreOmaggioIC));
    // One post closes all eight values together, so the line is never saved with a new price and
    // old discounts.
    mov->Post();
}

void TFDocumenti::CalcoloRedditivita1Click()
{
    const int articolo = ArticoloCorrente(*this);
    // The margin makes sense only for a sale, so documents of other subjects and lines without an
    // article are left out.
    if (ArkRif != QLatin1String("Clienti") || articolo == 0) return;
    db::Table *mov = Righe();
    db::Table *t = Intestazione();
    TRedMov form(this);
    const QString formato = mov->FieldByName(QStringLiteral("UnitarioIC")).DisplayFormat();
    // Without a display format on the field, the window keeps the one it was created with.
    if (!formato.isEmpty()) form.FormatoPrezzo = formato;
    // The code is taken from the first grid column of the current row, as displayed, so the window
    // shows the same code the user sees there.
    form.LabelCodice->setText(
        DBGrid1->model() ? DBGrid1->model()->index(DBGrid1->currentIndex().row(), 0).data().toString()
                         : QString());
    form.LabelDescrizione->setText(Testo(*this, "Descrizione"));
    form.CodArt = articolo;
    const double quantita = mov->FieldByName(QStringLiteral("TotaleQuantita")).AsFloat();
    // The selling price starts from the line's amount and quantity and also takes the header's
    // first two discounts, which the line's amount alone would not show.
    form.PrezzoVendita = documents::PrezzoVenditaNetto(
        mov->FieldByName(QStringLiteral("ImportoIE")).AsFloat(), quantita,
        t->FieldByName(QStringLiteral("Sc1")).AsFloat(), t->FieldByName(QStringLiteral("Sc2")).AsFloat());
    documents::Redditivita costi;
    // Fills both costs for this article and quantity in the structure passed by reference; they
    // are then copied to the window before it opens.
    documents::CostiAcquisto(*Dati->Database2, articolo, quantita, costi);
    form.CostoUltimo = costi.costoUltimo;
    form.CostoScorte = costi.costoScorte;
    ui::ShowModal(&form);
}

// --- Recall of lines ------------------------------------------------------------------------------

namespace {

// The common body of the two commands below; ordine is the only thing that tells them apart.
// Without an article or a hook nothing is prepared, so no query runs in vain.
void Segnala(TFDocumenti &form, bool ordine)
{
    const int articolo = ArticoloCorrente(form);
    if (articolo == 0 || !documents::Richiami::Segnala) return;
    ui::BusyCursor busy;
    const documents::Segnalazione segnalazione = documents::PreparaSegnalazione(
        *Dati->Database2, ordine, articolo,
        form.Righe()->FieldByName(QStringLiteral("CodiceProdotto")).AsInteger(), Testo(form, "Interno"),
        Testo(form, "Descrizione"), ProfiloIntero("ClienteInterno"), form.CheckIvaCompresa->isChecked());
    documents::Richiami::Segnala(form, segnalazione);
}

} // namespace

void TFDocumenti::Ordini1Click()
{
    Segnala(*this, true);
}

void TFDocumenti::Impegnativi1Click()
{
    Segnala(*this, false);
}

void TFDocumenti::Button3Click()
{
    const int soggetto = Intestazione()->FieldByName(QStringLiteral("Codice")).AsInteger();
    // The subject is tested before the hook, so the user gets the message about the missing
    // subject in either case.
    if (soggetto <= 0) {
        ui::MessageDlg(kSoggettoNonDefinito, ui::DialogType::Warning, ui::mbOk);
        return;
    }
    if (!documents::Richiami::Carrello) return;
    ui::BusyCursor busy;
    // The archive, the subject and the three models for commitments, orders and quotations are
    // gathered here, so the hook receives a complete request.
    const documents::ConsegnaCarrello carrello = documents::PreparaCarrello(
        ArkRif, soggetto, ComboSoggetto->currentText(), app::Setting(QStringLiteral("MODELLOIMP")).trimmed(),
        app::Setting(QStringLiteral("MODELLOORD")).trimmed(),
        app::Setting(QStringLiteral("MODELLOPREVENTIVO")).trimmed());
    documents::Richiami::Carrello(*this, carrello);
}

void TFDocumenti::Button5Click()
{
    if (Intestazione()->FieldByName(QStringLiteral("Codice")).AsInteger() <= 0) {
        ui::MessageDlg(kSoggettoNonDefinito, ui::DialogType::Warning, ui::mbOk);
        return;
    }
    // Leaves before the guard below is created: the subject is taken again only when the recall
    // has really been started.
    if (!documents::Richiami::Differita) return;
    // The header takes the subject again afterwards, also after an error.
    struct Dopo {
        TFDocumenti &form;
        ~Dopo()
        {
            // Guarded is needed because this is a destructor, where an escaping exception would
            // end the program. The busy cursor is declared after the guard and so goes first: the
            // subject is taken again with the normal cursor.
            ui::Guarded([this] { form.DBLookupComboBox7Click(); });
        }
    } dopo{*this};
    ui::BusyCursor busy;
    documents::Richiami::Differita(*this, ArkRif);
}

void TFDocumenti::RichiamaNegativi1Click()
{
    // This command and ImportaGiacenze1Click use the same hook; only the word passed tells it
    // which recall is wanted.
    if (documents::Richiami::Inventario) documents::Richiami::Inventario(*this, QStringLiteral("Documenti"));
}

void TFDocumenti::ImportaGiacenze1Click()
{
    if (documents::Richiami::Inventario) documents::Richiami::Inventario(*this, QStringLiteral("Giacenze"));
}

void TFDocumenti::RichiamaScontrino1Click()
{
    if (documents::Richiami::RichiamaScontrino) documents::Richiami::RichiamaScontrino(*this);
}

void TFDocumenti::ControllaMerce()
{
    // The question belongs to customer documents of the main owner, with the profile option on and
    // the check still pending. These tests are cheap and come before the stock search.
    if (!ProfiloSi("MostraFinestraOrdine") || ArkRif != QLatin1String("Clienti") ||
        TipoProprietario() != Proprietario::Principale || !MerceDaControllare)
        return;
    const int cliente = Intestazione()->FieldByName(QStringLiteral("Codice")).AsInteger();
    if (cliente <= 0) return;
    // The search asks for stock through the function passed here and returns the first ordered
    // article that is available, or 0 for none.
    const int articolo = documents::PrimoOrdinatoDisponibile(
        *Dati->Database2, ArkRif, app::Setting(QStringLiteral("MODELLOIMP")).trimmed(), cliente,
        [](int codice) { return Dati->Giacenza(codice); });
    if (articolo == 0) return;
    // Cleared before the question, so that another call while the message is open does not ask
    // again. It is cleared only once an article was found: with none, the next call searches
    // again.
    MerceDaControllare = false;
    // Left for "&Ordini": the clerk is opening the cart already (its click may even have opened it
    // before this runs), and a "Sì" would show it a second time.
    if (focusWidget() == Button3) return;
    // A "Sì" does the same as pressing the cart button, with its own tests of subject and hook.
    if (ui::MessageDlg(QStringLiteral("Sono disponibili alcuni articoli ordinati da ") +
                           ComboSoggetto->currentText() + QStringLiteral(". Vuoi vedere la lista ora ?"),
                       ui::DialogType::Confirmation, ui::mbYesNo) == ui::mrYes)
        Button3Click();
}

void TFDocumenti::CollegaOrdinativo(int rigo, int codiceArticolo)
{
    db::Table *t = Intestazione();
    const int soggetto = t->FieldByName(QStringLiteral("Codice")).AsInteger();
    // Four conditions, all needed: the cart is available, the document has a subject, the line has
    // an article and the profile wants the order window.
    if (!Button3->isEnabled() || soggetto <= 0 || codiceArticolo <= 0 || !ProfiloSi("MostraFinestraOrdine"))
        return;
    // An empty result means that no open order matches, and the line is left as it is.
    const std::optional<documents::OrdinativoAperto> ordinativo = documents::CercaOrdinativoAperto(
        *Dati->Database2, CausaleMag == QLatin1String("Acquisto"), codiceArticolo, ArkRif, soggetto);
    if (!ordinativo) return;
    db::Table *mov = Righe();
    // A kit leaves the cursor on its closing line.
    if (mov->FieldByName(QStringLiteral("Rigo")).AsInteger() != rigo) m_righe->VaiARigo(rigo);
    QString nome = ComboSoggetto->currentText();
    // The order may be with a supplier other than the document's subject. The question below must
    // then name that supplier, and the situation window, when its hook is set, is opened first.
    if (ordinativo->altriFornitori) {
        nome = Dati->Database2
                   ->SelectValue(QStringLiteral("SELECT NOMINATIVO FROM FORNITORI WHERE COD_CLI = ?"),
                                 {ordinativo->codice})
                   .toString()
                   .trimmed();
        if (documents::Richiami::Situazione)
            documents::Richiami::Situazione(
                *this, codiceArticolo, mov->FieldByName(QStringLiteral("Interno")).AsString(),
                mov->FieldByName(QStringLiteral("Descrizione")).AsString(), CheckIvaCompresa->isChecked());
    }
    // Without an order line to point to there is nothing to link: the user has at most seen the
    // situation window.
    if (ordinativo->serieMag <= 0) return;
    if (ui::MessageDlg(QStringLiteral("Questo articolo è presente nel carrello ordini di ") + nome +
                           QStringLiteral(". Vuoi mantenere questo collegamento?"),
                       ui::DialogType::Confirmation, ui::mbYesNo) != ui::mrYes)
        return;
    // The order line's open quantity now: the registration delivers it only while it holds.
    QSqlQuery aperto = Dati->Database2->Run(
        QStringLiteral("SELECT COALESCE(Colli, 0) * COALESCE(Confezione, 0), COALESCE(ColliOmaggio, 0) * "
                       "COALESCE(ConfezioneOmaggio, 0) FROM MAGAZZINO WHERE Seriemag = ?"),
        {ordinativo->serieMag});
    // If the order line is not found, both quantities are 0 and RichiamaOrdine is not called at
    // the end.
    const bool trovato = db::Avanti(aperto);
    const documents::TabelleDocumento::OrdineRichiamato richiamato{
        trovato ? aperto.value(0).toDouble() : 0, trovato ? aperto.value(1).toDouble() : 0, false};
    // Frees the statement's result before the document line is edited and posted.
    aperto.finish();
    if (mov->State() == db::DataSetState::Browse) mov->Edit();
    mov->FieldByName(QStringLiteral("SerieOrd")).SetAsInteger(ordinativo->serieMag);
    mov->Post();
    // Comes after the post, so an error while saving the line leaves no recalled order behind.
    if (trovato) m_tabelle->RichiamaOrdine(ordinativo->serieMag, richiamato);
}

void TFDocumenti::RicercaAdozioni1Click()
{
    TRLibri libri(this);
    ui::ShowModal(&libri);
    // The window sets Importa when the books are to be taken. It is closed but still exists here,
    // which LetturaLibri needs because it reads the window's query and its chosen school and
    // class.
    if (libri.Importa) LetturaLibri(libri);
}

void TFDocumenti::LetturaLibri(TRLibri &libri)
{
    TDati::RefreshQuery(Dati->Modelli);
    // The field the user was in, kept by the form while the school choice was in front: the recall
    // runs before the window manager has given the form the keyboard back.
    const QWidget *fuoco = focusWidget();
    // While a cell is being edited the focus is on the editor inside the grid, so children of the
    // grid count as well. This must be worked out before the grid is disabled, since that moves
    // the focus away.
    const bool griglia = fuoco != nullptr && (fuoco == DBGrid1 || DBGrid1->isAncestorOf(fuoco));
    CheckCalcolo->setChecked(false);
    DBGrid1->setEnabled(false);
    // The grid and the automatic totals come back also when the recall stops half-way; the lines
    // appended so far stay. The grid takes the keyboard back when it had it, which its disabling
    // had handed on to the "Registra" button, as after the other readers of lines; any other field
    // keeps it (a grid on a page not shown would hand it to "Registra" as the form is activated).
    struct Ripristino {
        TFDocumenti &form;
        bool griglia;
        ~Ripristino()
        {
            form.DBGrid1->setEnabled(true);
            form.CheckCalcolo->setChecked(true);
            if (griglia) form.DBGrid1->setFocus();
        }
    } ripristino{*this, griglia};
    QList<int> elenco;
    db::Query &libriScelti = *libri.Query1;
    // The article codes are copied into a list first, so adding the lines does not depend on the
    // cursor of the window's query. A closed query gives an empty list.
    if (libriScelti.Active())
        for (libriScelti.First(); !libriScelti.Eof(); libriScelti.Next())
            elenco << libriScelti.FieldByName(QStringLiteral("COD_ART")).AsInteger();
    // Brings the rules up to date before their document data and standard VAT rate are passed on
    // in the next call.
    ContestoRegole();
    documents::AccodaLibri(*Tabelle(), *Dati->Database2, elenco, RegolePrezzi()->documento,
                           !app::SettingYes(QStringLiteral("PENNAVALORIZZA")),
                           RegoleRighe()->opzioni.aliquotaStandard);
    db::Table *t = Intestazione();
    const int cliente = t->FieldByName(QStringLiteral("Codice")).AsInteger();
    // School and class belong to a customer: for other subjects, or with no customer chosen, the
    // work ends with the lines added.
    if (ArkRif != QLatin1String("Clienti") || cliente <= 0) return;
    // The choice is first recorded for the customer by its codes; the header then receives the
    // school's name, which is looked up from the code.
    documents::SegnaClasse(*Dati->Database2, cliente, libri.IstitutoScelto, libri.ClasseScelta);
    const QString istituto =
        libri.Istituti->Lookup(QStringLiteral("COD_IST"), libri.IstitutoScelto, QStringLiteral("ISTITUTO"))
            .toString();
    RegoleTestata()->ClasseScelta(istituto, libri.ClasseScelta);
    // The header is posted while the guard still keeps automatic calculation off; the calculation
    // comes back when the method ends.
    t->Post();
}
