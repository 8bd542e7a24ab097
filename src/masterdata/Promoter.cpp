/*
 * Edits the articles that take part in a promotion period. Query1 lists the periods and Promoter
 * is its detail table, so moving Query1 to another period changes the rows in the grid. New rows
 * come from the article selection through AggiungiArticolo. Changes belong to an editing session
 * on the main connection, begun when the dialog is first shown and again before a row is added.
 * The buttons confirm them, undo them or leave.
 */
#include "masterdata/Promoter.h"

#include "app/Dati.h"
#include "masterdata/Articoli.h"
#include "masterdata/RArticoli.h"
#include "masterdata/RecordEditor.h"
#include "masterdata/RecordEditorSession.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ModalResult.h"
#include "printing/LookupBox.h"

#include <QAction>
#include <QGridLayout>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

void TFPromoter::BuildUi()
{
    setWindowTitle(QStringLiteral("Attività Promozionali Vendita"));
    DBLookupComboBox1 = new printing::LookupBox(this);
    DBLookupComboBox1->SetList(Query1, QStringLiteral("COD_PER"), QStringLiteral("PROMOZIONE"));
    connect(DBLookupComboBox1, &printing::LookupBox::Picked, this, [this] {
        // Locate does the work by moving Query1: the two dates show its current record, and the
        // grid follows through the master link.
        if (!Query1->Locate(QStringLiteral("COD_PER"), DBLookupComboBox1->KeyValue())) return;
    });
    auto *dal = new ui::DBText(Query1, QStringLiteral("INIZIO"), this);
    auto *al = new ui::DBText(Query1, QStringLiteral("FINE"), this);
    dal->setEnabled(false);
    al->setEnabled(false);
    auto *top = new QGridLayout;
    ui::AddLabelled(top, 0, 0, QStringLiteral("Periodo "), DBLookupComboBox1, 3);
    ui::AddLabelled(top, 1, 0, QStringLiteral("dal"), dal);
    ui::AddLabelled(top, 1, 2, QStringLiteral("al"), al);

    DBGrid1 = new ui::DBGrid(this);
    DBGrid1->SetDataset(Promoter);
    // Nuovo1 relies on this order: it puts the cursor in column 2, counted from 0, which is
    // MAGAZZINO.
    DBGrid1->SetColumns({{QStringLiteral("CODICE"), QStringLiteral("Codice")},
                         {QStringLiteral("DESCRIZIONE"), QStringLiteral("Descrizione")},
                         {QStringLiteral("MAGAZZINO"), QStringLiteral("Punto Vendita")}});
    ui::GridOptions options;
    options.editing = true;
    options.autoEdit = true;
    DBGrid1->SetOptions(options);
    // With this policy the actions added to the grid make up its context menu.
    DBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);

    Nuovo1 = new QAction(QStringLiteral("Nuovo"), this);
    Nuovo1->setShortcut(QKeySequence(Qt::Key_Insert));
    Anagrafica1 = new QAction(QStringLiteral("Anagrafica Articolo"), this);
    Anagrafica1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    connect(Nuovo1, &QAction::triggered, this, [this] {
        // Stays 0 when the selection throws before giving an article, and then nothing is added.
        int codArt = 0;
        ui::Guarded([&] { codArt = masterdata::ScegliArticolo(this); });
        if (codArt > 0) ui::Guarded([&] { AggiungiArticolo(codArt); });
        // The shop is what the user types next.
        DBGrid1->setCurrentIndex(DBGrid1->model()->index(DBGrid1->currentIndex().row(), 2));
        DBGrid1->setFocus();
    });
    connect(Anagrafica1, &QAction::triggered, this, [this] {
        // With no row there is no COD_ART to open.
        if (Promoter->IsEmpty()) return;
        masterdata::ApriArticolo(this, Promoter->FieldByName(QStringLiteral("COD_ART")).AsInteger());
    });
    DBGrid1->addAction(Nuovo1);
    DBGrid1->addAction(Anagrafica1);

    Button1 = new QPushButton(QStringLiteral("&Conferma"), this);
    Button2 = new QPushButton(QStringLiteral("&Annulla"), this);
    Button3 = new QPushButton(QStringLiteral("&Esci"), this);
    Button1->setDefault(true);
    Button2->setAutoDefault(false);
    Button3->setAutoDefault(false);
    ui::SetCancelButton(this, Button3);
    connect(Button1, &QPushButton::clicked, this, &TFPromoter::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFPromoter::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TFPromoter::Button3Click);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(ui::ButtonRow({Button1, Button2, Button3}));
    resize(640, 420);
}

TFPromoter::TFPromoter(QWidget *owner) : QDialog(owner)
{
    Query1 =
        new db::Query(Dati->Database2, QStringLiteral("select * from calendari order by promozione"), this);
    Promoter = new db::Table(Dati->Database2, QStringLiteral("PROMOTER"), this);
    // The MAGAZZINO look-up below reads from Depositi, so it is opened first.
    TDati::OpenShared(Dati->Depositi);
    // CODICE and DESCRIZIONE aren't columns of PROMOTER: OnCalcFields fills them from the article,
    // for display.
    Promoter->AddCalcField(QStringLiteral("CODICE"), db::FieldType::String, 20);
    Promoter->AddCalcField(QStringLiteral("DESCRIZIONE"), db::FieldType::String, 40);
    Promoter->AddLookupField(QStringLiteral("MAGAZZINO"), db::FieldType::String, 30, Dati->Depositi,
                             QStringLiteral("NUM_MAG"), QStringLiteral("NUM_MAG"),
                             QStringLiteral("MAGAZZINO"));
    Promoter->OnCalcFields = [](db::Dataset &ds) {
        QSqlQuery articolo =
            Dati->Database2->Run(QStringLiteral("select id_art, descriz from articoli where cod_art=?"),
                                 {ds[QStringLiteral("COD_ART")].Value()});
        // When COD_ART matches no article, both fields are left unset and the row still shows.
        if (!db::Avanti(articolo)) return;
        ds[QStringLiteral("CODICE")].SetValue(articolo.value(0));
        ds[QStringLiteral("DESCRIZIONE")].SetValue(articolo.value(1));
    };
    // A new row starts with shop 0 and the period Query1 stands on. AggiungiArticolo counts on
    // this and sets only the article.
    Promoter->OnNewRecord = [this](db::Dataset &ds) {
        ds[QStringLiteral("NUM_MAG")].SetAsInteger(0);
        ds[QStringLiteral("COD_PER")].SetValue(Query1->FieldByName(QStringLiteral("COD_PER")).Value());
    };
    // The master is opened before its detail, so there is a current period to link to. BuildUi
    // comes after both, as its widgets are bound to them.
    Query1->Open();
    Promoter->SetMasterFields(Query1, QStringLiteral("COD_PER"));
    Promoter->Open();
    BuildUi();
    Query1->First();
    // The box doesn't follow Query1 by itself, so it is given the first period's key. Without
    // periods it stays empty.
    if (!Query1->IsEmpty())
        DBLookupComboBox1->SetKeyValue(Query1->FieldByName(QStringLiteral("COD_PER")).Value());
}

TFPromoter::~TFPromoter() = default;

// Called on the first show and again before a row is added, so Begin can find a session already
// running. The second call covers rows added after "&Conferma" or "&Annulla".
void TFPromoter::StartTransaction()
{
    masterdata::EditingSession(*Dati->Database2).Begin();
}

void TFPromoter::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog gets a show event each time it is shown again, so the flag keeps the start to the
    // first one.
    if (m_shown) return;
    m_shown = true;
    StartTransaction();
    DBLookupComboBox1->setFocus();
}

// Returns true only when a row was added; a code of 0 or less, no period or an article already
// listed gives false.
bool TFPromoter::AggiungiArticolo(int codArt)
{
    if (codArt <= 0 || Query1->IsEmpty()) return false;
    // Looks by article alone, so one already listed for another shop is refused too. The cursor is
    // then on the row found, where Nuovo1 goes on to the shop.
    if (Promoter->Locate(QStringLiteral("COD_ART"), codArt)) return false;
    StartTransaction();
    Promoter->Append();
    Promoter->FieldByName(QStringLiteral("COD_ART")).SetAsInteger(codArt);
    Promoter->Post();
    return true;
}

bool TFPromoter::Button1Click()
{
    // The result matters to Button3Click, which passes this method on as its way to save.
    return masterdata::ConfermaRighe(*Promoter);
}

void TFPromoter::Button2Click()
{
    try {
        // The dialog stays open after undoing, whether it worked or not.
        masterdata::EditingSession(*Dati->Database2).Annulla({Promoter});
    } catch (const std::exception &error) {
        ui::ShowError(error);
    }
}

void TFPromoter::Button3Click()
{
    // LasciaRighe decides whether the dialog may close and can call Button1Click to save first.
    // reject() only closes and undoes nothing itself, so rows already confirmed are kept.
    if (masterdata::LasciaRighe(*Promoter, [this] { return Button1Click(); })) reject();
}
