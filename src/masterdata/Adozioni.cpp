/*
 * Edits the books adopted by one school at a time, as a master and detail pair: the box at the top
 * moves the Istituti cursor, and Adozioni follows it through COD_IST to fill the grid. Callbacks
 * on Adozioni supply title and author, the defaults of a new row and the upper-case class, so they
 * apply to rows typed in the grid and to those added by AggiungiLibro. Changes belong to an
 * editing session on the main connection, begun at the first show and again before a book is
 * added; the buttons then confirm it, cancel it or leave.
 */
#include "masterdata/Adozioni.h"

#include "app/Dati.h"
#include "masterdata/AltreAdo.h"
#include "masterdata/Articoli.h"
#include "masterdata/Classe.h"
#include "masterdata/RArticoli.h"
#include "masterdata/RecordEditor.h"
#include "masterdata/RecordEditorSession.h"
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
#include "printing/LookupBox.h"

#include <QAction>
#include <QGridLayout>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

void TFAdozioni::BuildUi()
{
    setWindowTitle(QStringLiteral("Adozioni Istituti Scolastici"));
    DBLookupComboBox1 = new printing::LookupBox(this);
    DBLookupComboBox1->SetList(Istituti, QStringLiteral("COD_IST"), QStringLiteral("ISTITUTO"));
    connect(DBLookupComboBox1, &printing::LookupBox::Picked, this, [this] {
        ui::Guarded([this] {
            // This comes before Locate so that a row still being edited is settled while its own
            // school is current; moving the master first would change the rows underneath it.
            Adozioni->CheckBrowseMode();
            Istituti->Locate(QStringLiteral("COD_IST"), DBLookupComboBox1->KeyValue());
        });
    });
    auto *top = new QGridLayout;
    ui::AddLabelled(top, 0, 0, QStringLiteral("Istituto"), DBLookupComboBox1);

    DBGrid1 = new ui::DBGrid(this);
    DBGrid1->SetDataset(Adozioni);
    // Nuovo1Click relies on this order: it goes to column 2, which is CLASSE. The first two
    // columns are calculated fields, not columns of ADOZIONI.
    DBGrid1->SetColumns({{QStringLiteral("Titolo"), QStringLiteral("Titolo")},
                         {QStringLiteral("Autore"), QStringLiteral("Autore")},
                         {QStringLiteral("CLASSE"), QStringLiteral("Classi")},
                         {QStringLiteral("PREVISIONE"), QStringLiteral("Prev.")}});
    ui::GridOptions options;
    options.editing = true;
    options.autoEdit = true;
    DBGrid1->SetOptions(options);
    DBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);

    Nuovo1 = new QAction(QStringLiteral("Nuovo"), this);
    Nuovo1->setShortcut(QKeySequence(Qt::Key_Insert));
    Anagrafica1 = new QAction(QStringLiteral("Anagrafica Articolo"), this);
    Anagrafica1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    AltreAdozioni1 = new QAction(QStringLiteral("Altre Adozioni"), this);
    AltreAdozioni1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    connect(Nuovo1, &QAction::triggered, this, &TFAdozioni::Nuovo1Click);
    connect(Anagrafica1, &QAction::triggered, this, [this] {
        if (Adozioni->IsEmpty()) return;
        masterdata::ApriArticolo(this, Adozioni->FieldByName(QStringLiteral("COD_ART")).AsInteger());
    });
    connect(AltreAdozioni1, &QAction::triggered, this, &TFAdozioni::AltreAdozioni1Click);
    // With ActionsContextMenu the grid builds its menu from its own actions, so adding them here
    // provides the menu and also makes their shortcuts work.
    for (QAction *action : {Nuovo1, Anagrafica1, AltreAdozioni1})
        DBGrid1->addAction(action);

    Button1 = new QPushButton(QStringLiteral("&Conferma"), this);
    Button2 = new QPushButton(QStringLiteral("&Annulla"), this);
    Button3 = new QPushButton(QStringLiteral("&Esci"), this);
    Button4 = new QPushButton(QStringLiteral("Cla&sse"), this);
    Button1->setDefault(true);
    // Buttons in a QDialog are auto-default unless told otherwise and take Enter when focused;
    // switching that off leaves Enter to "&Conferma".
    for (QPushButton *button : {Button2, Button3, Button4})
        button->setAutoDefault(false);
    ui::SetCancelButton(this, Button3);
    connect(Button1, &QPushButton::clicked, this, &TFAdozioni::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFAdozioni::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TFAdozioni::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TFAdozioni::Button4Click);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(ui::ButtonRow({Button4, Button1, Button2, Button3}));
    resize(680, 440);
}

TFAdozioni::TFAdozioni(QWidget *owner) : QDialog(owner)
{
    // Both datasets must exist before BuildUi, which hands the pointers to the box and the grid.
    // Their parent is the dialog, which frees them.
    Istituti =
        new db::Query(Dati->Database2, QStringLiteral("select * from istituti order by istituto"), this);
    Adozioni = new db::Table(Dati->Database2, QStringLiteral("ADOZIONI"), this);
    Adozioni->AddCalcField(QStringLiteral("Titolo"), db::FieldType::String, 40);
    Adozioni->AddCalcField(QStringLiteral("Autore"), db::FieldType::String, 40);
    Adozioni->OnCalcFields = [](db::Dataset &ds) {
        // One query for each row calculated. When the article is not found, both fields are left
        // unset and the row still shows.
        QSqlQuery libro =
            Dati->Database2->Run(QStringLiteral("select descriz, descriz2 from articoli where cod_art=?"),
                                 {ds[QStringLiteral("COD_ART")].Value()});
        if (!db::Avanti(libro)) return;
        ds[QStringLiteral("Titolo")].SetValue(libro.value(0));
        ds[QStringLiteral("Autore")].SetValue(libro.value(1));
    };
    Adozioni->OnNewRecord = [this](db::Dataset &ds) {
        // The new row takes the key of the current school, without which it would not belong to
        // the rows the master link selects.
        ds[QStringLiteral("COD_IST")].SetValue(Istituti->FieldByName(QStringLiteral("COD_IST")).Value());
        ds[QStringLiteral("PREVISIONE")].SetAsInteger(0);
    };
    // Classes are kept in upper case, however they were typed.
    Adozioni->BeforePost = [](db::Dataset &ds) {
        db::Field &classe = ds[QStringLiteral("CLASSE")];
        // PreparaClasse upper-cases the text it searches for, so a typed "1a" has to be stored as
        // "1A" for a case-sensitive match. A null class stays null, as in a row AggiungiLibro has
        // just added.
        if (!classe.IsNull()) classe.SetValue(classe.AsString().toUpper());
    };
    Istituti->Open();
    Adozioni->SetMasterSource(Istituti, QStringLiteral("COD_IST"), QStringLiteral("COD_IST"));
    Adozioni->Open();
    BuildUi();
    // Puts the cursor on the first school and gives the box the same key, so box and grid start
    // out in agreement; with no schools the box gets no key.
    Istituti->First();
    if (!Istituti->IsEmpty())
        DBLookupComboBox1->SetKeyValue(Istituti->FieldByName(QStringLiteral("COD_IST")).Value());
    // Tab goes through the fields as they stand, not in the order they were made.
    ui::TabAsLaidOut(this);
}

TFAdozioni::~TFAdozioni() = default;

void TFAdozioni::StartTransaction()
{
    // The session object is a temporary and the dialog keeps no transaction state of its own,
    // which is why each use builds a new one on the same connection.
    masterdata::EditingSession(*Dati->Database2).Begin();
}

void TFAdozioni::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown) return;
    m_shown = true;
    ui::Guarded([] { StartTransaction(); });
    DBLookupComboBox1->setFocus();
}

bool TFAdozioni::AggiungiLibro(int codArt)
{
    if (codArt <= 0 || Istituti->IsEmpty()) return false;
    Adozioni->CheckBrowseMode();
    // Adozioni holds just the current school's rows, so this finds duplicates within that school;
    // the same book may still be adopted by others.
    if (Adozioni->Locate(QStringLiteral("COD_ART"), codArt)) return false;
    // Begun again here because a confirm or a cancel since the first show may have ended the
    // earlier transaction.
    StartTransaction();
    Adozioni->Append();
    // Append has already run OnNewRecord, which set COD_IST and PREVISIONE, so the article code is
    // the one value left to fill in before Post.
    Adozioni->FieldByName(QStringLiteral("COD_ART")).SetAsInteger(codArt);
    Adozioni->Post();
    return true;
}

void TFAdozioni::Nuovo1Click()
{
    int codArt = 0;
    ui::Guarded([&] { codArt = masterdata::ScegliArticolo(this); });
    if (codArt > 0) ui::Guarded([&] { AggiungiLibro(codArt); });
    // Moves to the CLASSE column of the current row so that the classes can be typed next; this
    // also happens when no article was picked or the book was already there.
    DBGrid1->setCurrentIndex(DBGrid1->model()->index(DBGrid1->currentIndex().row(), 2));
    DBGrid1->setFocus();
}

void TFAdozioni::AltreAdozioni1Click()
{
    if (Adozioni->IsEmpty()) return;
    ui::Guarded([this] {
        masterdata::ApriAltreAdozioni(this, Adozioni->FieldByName(QStringLiteral("COD_ART")).AsInteger());
    });
}

bool TFAdozioni::Button1Click()
{
    return masterdata::ConfermaRighe(*Adozioni);
}

void TFAdozioni::Button2Click()
{
    ui::Guarded([this] { masterdata::EditingSession(*Dati->Database2).Annulla({Adozioni}); });
}

void TFAdozioni::Button3Click()
{
    // Button1Click is passed as the confirming step, and its result tells LasciaRighe whether the
    // rows were confirmed. The dialog closes only on a true answer.
    if (masterdata::LasciaRighe(*Adozioni, [this] { return Button1Click(); })) reject();
}

void TFAdozioni::Button4Click()
{
    if (Istituti->IsEmpty()) return;
    ui::Guarded([this] {
        Adozioni->CheckBrowseMode();
        auto *classe = new TFClasse(this);
        classe->setWindowTitle(Istituti->FieldByName(QStringLiteral("ISTITUTO")).AsString());
        classe->CodIstituto = Istituti->FieldByName(QStringLiteral("COD_IST")).AsString();
        ui::ShowModal(classe);
        // Deleted at once, since otherwise its parent would keep one more dialog after each click;
        // if ShowModal throws, the parent still frees it.
        delete classe;
    });
}
