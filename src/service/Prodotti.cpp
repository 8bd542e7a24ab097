/*
 * Shows and edits one product model at a time, with a grid of fees below it for the model's
 * intervention types. The base form supplies the list, the record editor and the table; BuildUi
 * adds the fields and the detail table, which is linked to the current model. Moving through the
 * list runs Scorri, which resets the picture and decides whether the grid shows. Focus in the grid
 * hands the editor to the detail table, and leaving it hands the editor back. The models can be
 * searched through the picker, which can also be the window's parent and then receives the model
 * on exit.
 */
#include "service/Prodotti.h"

#include "app/Dati.h"
#include "app/Settings.h"
#include "masterdata/RecordEditor.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "service/CodiciAssistenza.h"
#include "service/RProdotti.h"
#include "service/Schede.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

TFProdotti *FProdotti = nullptr;

namespace service {

// The currency is read from the settings as each row begins, so a changed setting applies from the
// next new row. The handler captures nothing and so depends on no window.
void InstallDettProdRules(db::Table &dettProd)
{
    dettProd.OnNewRecord = [](db::Dataset &ds) {
        ds.FieldByName(QStringLiteral("DIVISA")).SetAsString(app::Setting(QStringLiteral("Divisa")));
        ds.FieldByName(QStringLiteral("COMPENSO")).SetAsFloat(0);
    };
}

} // namespace service

TFProdotti::TFProdotti(QWidget *owner)
    : TFCodeTable(owner, QStringLiteral("PRODFINITI"), QStringLiteral("Prodotti Finiti"), 92),
      ProdFiniti(Tabella())
{
    // Both tables must be open before BuildUi, which walks Divise to fill the grid's currency
    // choices and binds Reparti to the category box.
    TDati::OpenShared(Dati->Reparti);
    TDati::OpenShared(Dati->Divise);
    BuildUi();
    masterdata::RecordEditor *editor = Editor();
    editor->AddDetail(DettProd);
    editor->SetFocusField(DBEdit1);
    editor->Find = [this] { TrovaClick(); };
    FormCreate();
    service::InstallDettProdRules(*DettProd);
    // Attached after FormCreate, so the Scorri call at the end of the constructor sets the
    // starting state of grid, icon and picture.
    ProdFiniti->AfterScroll.Add([this](db::Dataset &) { Scorri(); });
    // The first model of an empty list never scrolls: its detail shows as it is inserted and posted.
    for (auto *evento : {&ProdFiniti->AfterInsert, &ProdFiniti->AfterPost, &ProdFiniti->AfterCancel,
                         &ProdFiniti->AfterDelete})
        evento->Add([this](db::Dataset &) { MostraDettaglio(); });
    DBGrid2->installEventFilter(this);
    Icona->installEventFilter(this);
    // Qt emits pressed before clicked, so the model is noted before anything tied to the click can
    // close the window. closeEvent reads both members.
    connect(Button5, &QPushButton::pressed, this, [this] {
        m_esci = true;
        m_uscita = ProdFiniti->FieldByName(QStringLiteral("MODELLO")).AsString();
    });
    Scorri();
    FProdotti = this;
}

TFProdotti::~TFProdotti()
{
    // A newer window may have taken over the pointer; only the window it still names may clear it.
    if (FProdotti == this) FProdotti = nullptr;
}

void TFProdotti::BuildUi()
{
    DettProd = new db::Table(Dati->Database2, QStringLiteral("DETTPROD"), this);
    DettProd->SetIndexFieldNames(QStringLiteral("MODELLO;TIPO"));
    // The detail rows follow the current model through MODELLO, the first field of the index; TIPO
    // then orders them within the model.
    DettProd->SetMasterFields(ProdFiniti, QStringLiteral("MODELLO"));
    DettProd->AddField(QStringLiteral("MODELLO")).SetRequired(true).SetVisible(false);
    DettProd->AddField(QStringLiteral("TIPO"))
        .SetRequired(true)
        .SetDisplayLabel(QStringLiteral("Tipo Intervento"));
    DettProd->AddField(QStringLiteral("DIVISA")).SetDisplayLabel(QStringLiteral("Divisa"));
    Dati->Display(DettProd->AddField(QStringLiteral("COMPENSO")).SetDisplayLabel(QStringLiteral("Compenso")));

    QGridLayout *g = RecordLayout();
    DBEdit1 = new ui::DBEdit(ProdFiniti, QStringLiteral("MODELLO"), Panel1);
    DBEdit1->setMaxLength(12);
    ui::AddLabelled(g, 0, 0, QStringLiteral("Modello"), DBEdit1);
    auto *marca = new ui::DBEdit(ProdFiniti, QStringLiteral("MARCA"), Panel1);
    marca->setMaxLength(20);
    ui::AddLabelled(g, 1, 0, QStringLiteral("Marca"), marca);
    auto *categoria = new ui::DBLookupCombo(Panel1);
    categoria->SetField(ProdFiniti, QStringLiteral("CATEGORIA"));
    categoria->SetList(Dati->Reparti, QStringLiteral("COD_REP"), QStringLiteral("DES_REP"));
    ui::AddLabelled(g, 2, 0, QStringLiteral("Categoria Merceologica"), categoria);
    auto *posizione = new ui::DBEdit(ProdFiniti, QStringLiteral("POSIZIONE"), Panel1);
    posizione->setMaxLength(6);
    ui::AddLabelled(g, 3, 0, QStringLiteral("Pos.Schema"), posizione);
    auto *telaio = new ui::DBEdit(ProdFiniti, QStringLiteral("TELAIO"), Panel1);
    telaio->setMaxLength(6);
    ui::AddLabelled(g, 4, 0, QStringLiteral("Telaio"), telaio);
    auto *immagine = new ui::DBEdit(ProdFiniti, QStringLiteral("IMMAGINE"), Panel1);
    immagine->setMaxLength(100);
    ui::AddLabelled(g, 5, 0, QStringLiteral("Posizione Immagine (max 100 caratteri)"), immagine);
    Sfoglia = new QPushButton(QStringLiteral("&Sfoglia..."), Panel1);
    g->addWidget(Sfoglia, 5, 2);
    Trova = new QPushButton(QStringLiteral("&Trova"), Panel1);
    g->addWidget(Trova, 0, 2);
    Icona = new QLabel(QStringLiteral("[img]"), Panel1);
    g->addWidget(Icona, 1, 2);
    Image1 = new QLabel(Panel1);
    Image1->setVisible(false);
    g->addWidget(Image1, 0, 3, 6, 1);
    connect(Sfoglia, &QPushButton::clicked, this, &TFProdotti::SfogliaClick);
    connect(Trova, &QPushButton::clicked, this, &TFProdotti::TrovaClick);

    // Both choice lists are copied into the grid's columns here, so a type or currency added later
    // shows only in a newly opened window. Reading the currencies leaves the cursor of the shared
    // Divise table at its end.
    QStringList tipi;
    for (const service::Codice &c :
         service::LeggiCodici(service::CartellaCodiciPronta(*Dati), QStringLiteral("TIPOINT")))
        tipi << c.cod;
    QStringList divise;
    ui::Guarded([&divise] {
        for (Dati->Divise->First(); !Dati->Divise->Eof(); Dati->Divise->Next())
            divise << Dati->Divise->FieldByName(QStringLiteral("DIV")).AsString();
    });
    DBGrid2 = new ui::DBGrid(Panel1);
    DBGrid2->SetDataset(DettProd);
    ui::GridOptions opzioni;
    opzioni.editing = true;
    opzioni.autoEdit = true;
    opzioni.appending = true;
    DBGrid2->SetOptions(opzioni);
    DBGrid2->SetColumns({{QStringLiteral("TIPO"), QStringLiteral("Tipo Intervento"), tipi},
                         {QStringLiteral("DIVISA"), QStringLiteral("Divisa"), divise},
                         {QStringLiteral("COMPENSO"), QStringLiteral("Compenso")}});
    g->addWidget(DBGrid2, 6, 0, 1, 4);
    g->setRowStretch(6, 1);

    DBGrid1->SetColumns({{QStringLiteral("MODELLO"), QStringLiteral("Modello")},
                         {QStringLiteral("MARCA"), QStringLiteral("Marca")}});
}

// With an empty list MODELLO is empty and the state is Browse, so the grid hides. Starting a new
// record shows it through the Insert state, even before a code is typed; cancelling that record
// hides it again.
void TFProdotti::MostraDettaglio()
{
    DBGrid2->setVisible(!ProdFiniti->FieldByName(QStringLiteral("MODELLO")).AsString().isEmpty() ||
                        ProdFiniti->State() == db::DataSetState::Insert);
}

void TFProdotti::Scorri()
{
    MostraDettaglio();
    Icona->setVisible(!ProdFiniti->FieldByName(QStringLiteral("IMMAGINE")).AsString().isEmpty());
    // The previous model's picture must not stay beside the new one. The file is loaded only on
    // request, so scrolling never waits for it.
    Image1->setVisible(false);
}

void TFProdotti::VisualizzaFoto()
{
    const QImage foto = QImageReader(ProdFiniti->FieldByName(QStringLiteral("IMMAGINE")).AsString()).read();
    // A missing, unreadable or unsupported file gives a null image rather than an exception, hence
    // this test.
    if (foto.isNull()) {
        Image1->setVisible(false);
        ui::MessageDlg(QStringLiteral("Errore durante il caricamento dell'immagine."),
                       ui::DialogType::Warning, ui::mbOk);
        return;
    }
    // scaled() ignores the aspect ratio by default, so the proportions depend entirely on the size
    // computed here.
    const QSize misura = service::DimensioneFoto(foto.size(), 430, 215);
    Image1->setFixedSize(misura);
    Image1->setPixmap(QPixmap::fromImage(foto.scaled(misura)));
    Image1->setVisible(true);
}

void TFProdotti::SfogliaClick()
{
    QString path;
    if (!ui::OpenFileName(QStringLiteral("Apri"),
                          QStringLiteral("File Grafici (*.jpg *.jpeg *.bmp *.ico *.emf *.wmf);;Tutti (*.*)"),
                          path))
        return;
    // Only a record at rest needs Edit; one already being inserted or changed keeps its state and
    // the values typed so far.
    if (ProdFiniti->State() == db::DataSetState::Browse) ProdFiniti->Edit();
    ProdFiniti->FieldByName(QStringLiteral("IMMAGINE")).SetAsString(path);
    // No scroll happens here, so the icon must be shown by hand. The path stays in the field even
    // if the picture then fails to load, and posting is left to the user.
    Icona->setVisible(true);
    VisualizzaFoto();
}

void TFProdotti::TrovaClick()
{
    auto *picker = new TRicProd(this);
    ui::ShowModal(picker);
    // The choice is copied before the picker is deleted. An empty one means nothing was picked,
    // and the current model stays.
    const QString modello = picker->ModelloScelto;
    delete picker;
    if (!modello.isEmpty()) ProdFiniti->Locate(QStringLiteral("MODELLO"), modello);
}

bool TFProdotti::eventFilter(QObject *watched, QEvent *event)
{
    // The editor acts on the detail rows while the grid has the focus and on the models otherwise.
    // No event is consumed here: each goes on to the base class.
    if (watched == DBGrid2 && event->type() == QEvent::FocusIn) Editor()->FollowDataset(DettProd);
    if (watched == DBGrid2 && event->type() == QEvent::FocusOut) Editor()->FollowDataset(ProdFiniti);
    if (watched == Icona && event->type() == QEvent::MouseButtonPress) VisualizzaFoto();
    return TFCodeTable::eventFilter(watched, event);
}

void TFProdotti::closeEvent(QCloseEvent *event)
{
    // The base class decides first, as it may refuse to close; nothing is handed over then, nor
    // when the window is left by other means than Button5.
    TFCodeTable::closeEvent(event);
    if (!event->isAccepted() || !m_esci) return;
    // Opened by the picker's "&Nuovo": the model shown becomes the picker's choice.
    if (auto *picker = qobject_cast<TRicProd *>(parentWidget()); picker && !m_uscita.isEmpty()) {
        QPointer<TRicProd> scelta(picker);
        const QString modello = m_uscita;
        // Queued, so the picker acts only after this close event has ended. The model is copied
        // because this window may be gone by then, and the guarded pointer covers a picker
        // destroyed in the meantime.
        QMetaObject::invokeMethod(
            picker,
            [scelta, modello] {
                if (scelta) scelta->Scegli(modello);
            },
            Qt::QueuedConnection);
    }
}
