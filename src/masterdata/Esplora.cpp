#include "masterdata/Esplora.h"
#include "masterdata/Icone.h"

#include "app/Dati.h"
#include "app/NumeroListino.h"
#include "app/Settings.h"
#include "masterdata/Articoli.h"
#include "masterdata/EsploraCatalogo.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/FieldRules.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kAltezzaScheda = 61;

// One card per article: descriptions, codes, price and stock of the row, painted from the
// query's values so that only the rows shown are read and computed.
class Scheda : public QStyledItemDelegate {
public:
    Scheda(db::Query *articoli, bool conIva, QObject *parent)
        : QStyledItemDelegate(parent), m_articoli(articoli), m_prezzo(conIva ? "PREZZO" : "PREZZO2")
    {
    }

    // The card's picture `Image1`: a click on it starts a document with the card.
    std::function<void()> ImmagineClick;

    // Where the picture sits on a card: the right end of its middle line.
    static QRect Immagine(const QRect &scheda)
    {
        const QRect r = scheda.adjusted(2, 2, -2, -2);
        const int riga = r.height() / 3;
        return QRect(r.right() - 22, r.top() + riga + (riga - 16) / 2, 16, 16);
    }

    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        const bool mouse = event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseMove;
        if (mouse) {
            const auto *click = static_cast<QMouseEvent *>(event);
            const bool sopra = Immagine(option.rect).contains(click->position().toPoint());
            // The hand over the picture, as over a link.
            if (auto *area = const_cast<QWidget *>(option.widget))
                area->setCursor(sopra ? Qt::PointingHandCursor : Qt::ArrowCursor);
            if (event->type() == QEvent::MouseButtonRelease && sopra && click->button() == Qt::LeftButton &&
                ImmagineClick) {
                ImmagineClick();
                return true;
            }
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int row = index.row();
        auto testo = [&](const char *field) {
            const db::Field *f = m_articoli->FindField(QLatin1String(field));
            return f == nullptr ? QString() : m_articoli->DisplayTextAt(row, f->Index());
        };
        painter->save();
        const QRect r = option.rect.adjusted(2, 2, -2, -2);
        painter->fillRect(option.rect,
                          (option.state & QStyle::State_Selected) ? QColor(0xC0, 0xDC, 0xC0) : Qt::white);
        painter->setPen(Qt::gray);
        painter->drawRect(r);
        painter->setPen(Qt::black);
        QFont grassetto = painter->font();
        grassetto.setBold(true);
        const int riga = r.height() / 3;
        const QRect r1(r.left() + 4, r.top(), r.width() * 3 / 5, riga);
        painter->setFont(grassetto);
        painter->drawText(r1, Qt::AlignVCenter | Qt::AlignLeft, testo("DESCRIZ"));
        painter->setFont(option.font);
        painter->drawText(r1.translated(0, riga), Qt::AlignVCenter | Qt::AlignLeft,
                          testo("MARCA") + QStringLiteral("  ") + testo("DESCRIZ2"));
        painter->drawText(r1.translated(0, 2 * riga), Qt::AlignVCenter | Qt::AlignLeft,
                          testo("ID_ART") + QStringLiteral("   ") + testo("ID_FOR"));
        const QRect r2(r.left() + r.width() * 3 / 5, r.top(), r.width() * 2 / 5 - 6, riga);
        painter->setFont(grassetto);
        painter->drawText(r2, Qt::AlignVCenter | Qt::AlignRight, testo(m_prezzo));
        painter->setFont(option.font);
        painter->drawText(r2.translated(0, 2 * riga), Qt::AlignVCenter | Qt::AlignRight,
                          QStringLiteral("Disponibilità: ") + testo("GIACENZA"));
        masterdata::Icona(masterdata::Figura::Documento).paint(painter, Immagine(option.rect));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), kAltezzaScheda);
    }

private:
    db::Query *m_articoli;
    const char *m_prezzo;
};

} // namespace

void TFEsplora::BuildUi()
{
    setWindowTitle(QStringLiteral("Esplora Catalogo"));
    Edit1 = new QLineEdit(this);
    Button1 = new QPushButton(QStringLiteral("Trova"), this);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &TFEsplora::EseguiQuery);
    TreeView1 = new QTreeWidget(this);
    TreeView1->setHeaderHidden(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(TreeView1, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { ScegliNodo(item->data(0, Qt::UserRole).toInt()); });
    SpinEdit1 = new QSpinBox(this);
    SpinEdit1->setRange(1, 99999);
    ComboBox1 = new QComboBox(this);
    ComboBox1->addItems({QStringLiteral("Codice"), QStringLiteral("Descrizione")});
    ComboBox1->setCurrentIndex(1);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TFEsplora::EseguiQuery);

    Label1 = new QLabel(this);
    Label2 = new QLabel(this);
    Label3 = new QLabel(this);
    DBCtrlGrid1 = new ui::DBGrid(this);
    DBCtrlGrid1->SetDataset(Query2);
    DBCtrlGrid1->SetColumns({{QStringLiteral("DESCRIZ"), QString()}});
    DBCtrlGrid1->horizontalHeader()->hide();
    DBCtrlGrid1->horizontalHeader()->setStretchLastSection(true);
    DBCtrlGrid1->verticalHeader()->hide();
    DBCtrlGrid1->verticalHeader()->setDefaultSectionSize(kAltezzaScheda);
    DBCtrlGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    DBCtrlGrid1->setShowGrid(false);
    const bool conIva = Dati->Preferiti->FieldByName(QStringLiteral("VendConIva")).AsBoolean();
    auto *scheda = new Scheda(Query2, conIva, DBCtrlGrid1);
    // A disabled "Gestione..." (no document form to start) leaves the picture without effect.
    scheda->ImmagineClick = [this] { Gestione1->trigger(); };
    DBCtrlGrid1->setItemDelegate(scheda);
    DBCtrlGrid1->setMouseTracking(true);

    Anagrafica1 = new QAction(QStringLiteral("Anagrafica Articolo"), this);
    Anagrafica1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    connect(Anagrafica1, &QAction::triggered, this, [this] {
        if (!Query2->Active() || Query2->IsEmpty()) return;
        masterdata::ApriArticolo(this, Query2->FieldByName(QStringLiteral("COD_ART")).AsInteger());
    });
    Informazioni1 = new QAction(QStringLiteral("Informazioni..."), this);
    Informazioni1->setShortcut(QKeySequence(Qt::Key_F12));
    Redditivita1 = new QAction(QStringLiteral("Calcolo Redditività"), this);
    Redditivita1->setShortcut(QKeySequence(Qt::Key_F1));
    Ordini1 = new QAction(QStringLiteral("Ordini"), this);
    Ordini1->setShortcut(QKeySequence(Qt::Key_F8));
    Impegnativi1 = new QAction(QStringLiteral("Impegnativi"), this);
    Impegnativi1->setShortcut(QKeySequence(Qt::Key_F9));
    Gestione1 = new QAction(QStringLiteral("Gestione..."), this);
    Gestione1->setShortcut(QKeySequence(Qt::Key_F10));
    BuildAperture();
    auto *segnala = new QMenu(QStringLiteral("Segnala..."), this);
    segnala->addActions({Ordini1, Impegnativi1});
    DBCtrlGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBCtrlGrid1, &QWidget::customContextMenuRequested, this, [this, segnala](const QPoint &pos) {
        QMenu menu(this);
        menu.addActions({Anagrafica1, Informazioni1, Redditivita1});
        menu.addMenu(segnala);
        menu.addAction(Gestione1);
        menu.exec(DBCtrlGrid1->viewport()->mapToGlobal(pos));
    });
    for (QAction *action : {Anagrafica1, Informazioni1, Redditivita1, Ordini1, Impegnativi1, Gestione1}) {
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }

    Button2 = new QPushButton(QStringLiteral("&Esci"), this);
    Button2->setAutoDefault(false);
    ui::SetCancelButton(this, Button2);
    connect(Button2, &QPushButton::clicked, this, &QDialog::close);

    auto *sinistra = new QVBoxLayout;
    auto *testo = new QGridLayout;
    ui::AddLabelled(testo, 0, 0, QStringLiteral("Testo"), Edit1);
    testo->addWidget(Button1, 0, 2);
    sinistra->addLayout(testo);
    sinistra->addWidget(new QLabel(QStringLiteral("Categorie Merceologiche"), this));
    sinistra->addWidget(TreeView1, 1);
    auto *opzioni = new QFormLayout;
    opzioni->addRow(QStringLiteral("Listino"), SpinEdit1);
    opzioni->addRow(QStringLiteral("Ordina per"), ComboBox1);
    sinistra->addLayout(opzioni);
    auto *destra = new QVBoxLayout;
    auto *didascalie = new QGridLayout;
    ui::AddLabelled(didascalie, 0, 0, QStringLiteral("Reparto"), Label1);
    ui::AddLabelled(didascalie, 1, 0, QStringLiteral("SubFamiglia"), Label2);
    ui::AddLabelled(didascalie, 2, 0, QStringLiteral("Items"), Label3);
    destra->addLayout(didascalie);
    destra->addWidget(DBCtrlGrid1, 1);
    auto *corpo = new QHBoxLayout;
    corpo->addLayout(sinistra, 2);
    corpo->addLayout(destra, 3);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(corpo, 1);
    layout->addLayout(ui::ButtonRow({Button2}));
    resize(900, 620);
}

TFEsplora::TFEsplora(QWidget *owner) : QDialog(owner)
{
    setAttribute(Qt::WA_DeleteOnClose);
    Query2 = new db::Query(Dati->Database2, this);
    Query2->SetSQL(masterdata::SqlCatalogo());
    masterdata::AggiungiCampiScheda(*Query2, [this] { return SpinEdit1->value(); });
    BuildUi();
    NodoScelto = false;
    // The list of the standard label format.
    QSqlQuery formato = Dati->Database2->Run(QStringLiteral("select listino1 from formati where tipo=?"),
                                             {app::Setting(QStringLiteral("Etichetta"))});
    // Only the lists the company holds, refused by the field's caption as it is left.
    ui::SetLeaveRule(SpinEdit1, [this] {
        return app::ListinoAccettato(QString::number(SpinEdit1->value()), QStringLiteral("Listino"));
    });
    if (db::Avanti(formato) && formato.value(0).toInt() > 0) SpinEdit1->setValue(formato.value(0).toInt());
    connect(SpinEdit1, &QSpinBox::valueChanged, this, &TFEsplora::SpinEdit1Change);
    CostruisciAlbero();
    Label1->clear();
    Label2->clear();
    Label3->setText(QStringLiteral("0"));
}

TFEsplora::~TFEsplora() = default;

void TFEsplora::CostruisciAlbero()
{
    TreeView1->clear();
    Dati->Reparti->Close();
    Dati->Reparti->Open();
    const QList<masterdata::NodoCatalogo> nodi =
        masterdata::CostruisciNodi(*Dati->Reparti, *Dati->Database2, *Dati->Database3);
    QTreeWidgetItem *reparto = nullptr;
    for (const masterdata::NodoCatalogo &nodo : nodi) {
        QTreeWidgetItem *item =
            nodo.idSub.isEmpty() ? new QTreeWidgetItem(TreeView1) : new QTreeWidgetItem(reparto);
        if (nodo.idSub.isEmpty()) reparto = item;
        item->setText(0, nodo.testo);
        item->setIcon(0, masterdata::Icona(nodo.idSub.isEmpty() ? masterdata::Figura::Reparto
                                                                : masterdata::Figura::SottoFamiglia));
        item->setData(0, Qt::UserRole, nodo.ref);
    }
    TreeView1->expandAll();
}

void TFEsplora::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Edit1->setFocus();
}

void TFEsplora::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // As many cards as fit the grid, rounded.
    const int schede =
        std::max(1, int(std::lround(DBCtrlGrid1->viewport()->height() / double(kAltezzaScheda))));
    DBCtrlGrid1->verticalHeader()->setDefaultSectionSize(
        std::max(kAltezzaScheda, DBCtrlGrid1->viewport()->height() / schede));
}

void TFEsplora::ScegliNodo(int ref)
{
    NodoScelto = true;
    m_ref = ref;
    EseguiQuery();
}

void TFEsplora::EseguiQuery()
{
    ui::Guarded([this] {
        Query2->Close();
        Label3->setText(QStringLiteral("0"));
        const masterdata::EsitoRicerca esito = masterdata::PreparaRicerca(
            *Query2, *Dati->Database3, {NodoScelto, m_ref, Edit1->text(), ComboBox1->currentIndex() == 0});
        if (esito.cambiaReparto) Label1->setText(esito.reparto);
        if (NodoScelto) Label2->setText(esito.subFamiglia);
        Query2->Open();
        Label3->setText(QString::number(masterdata::ContaArticoli(*Query2)));
    });
    DBCtrlGrid1->setFocus();
}

void TFEsplora::SpinEdit1Change()
{
    if (!Query2->Active()) return;
    ui::Guarded([this] {
        Query2->Close();
        Query2->Open();
    });
}
