/*
 * Lists the articles of one department with one of four sets of location columns. The constructor
 * only prepares the queries; the first showEvent fills the department box and calls Aggiorna,
 * which then runs again on each user choice of department or set. Choosing a row remembers its
 * article in CodArt and opens the article form, whose confirm callback refreshes the list and
 * returns to that row.
 */
#include "masterdata/LogMag.h"

#include "app/Commands.h"
#include "app/Dati.h"
#include "masterdata/Articoli.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/TabOrder.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

TFLogMag::TFLogMag(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FLogMag"));
    setWindowTitle(QStringLiteral("Logistica Magazzino"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setModal(false);
    QueryReparti = new db::Query(Dati->Database2, this);
    QueryReparti->SetSQL(QStringList{QStringLiteral("select des_rep,cod_rep"), QStringLiteral("from reparti"),
                                     QStringLiteral("order by des_rep")});
    Query1 = new db::Query(Dati->Database2, this);
    Query1->SetSQL(QStringList{
        QStringLiteral(
            "select cod_art,id_sub,id_art,descriz,s1_corridoio,s1_campo,s1_sub,s1_piano,s2_corridoio,"
            "s2_campo,s2_sub,s2_piano,s3_corridoio,s3_campo,s3_sub,s3_piano,p_corridoio,p_campo,p_sub,"
            "p_piano"),
        QStringLiteral("from articoli"), QStringLiteral("where cod_rep=:Rep"),
        QStringLiteral("order by id_sub,descriz")});

    auto *layout = new QVBoxLayout(this);
    auto *testata = new QHBoxLayout;
    auto *form = new QFormLayout;
    ComboReparto = new QComboBox(this);
    form->addRow(QStringLiteral("Reparto"), ComboReparto);
    testata->addLayout(form, 1);
    RadioPicking = new QRadioButton(QStringLiteral("Picking"), this);
    RadioPicking->setChecked(true);
    testata->addWidget(RadioPicking);
    for (int i = 0; i < 3; ++i) {
        RadioStoccaggio[i] = new QRadioButton(QStringLiteral("Stoccaggio %1").arg(i + 1), this);
        testata->addWidget(RadioStoccaggio[i]);
        // clicked and activated come from user actions, once per choice. toggled would fire for
        // both the button left and the one taken, and run the query twice; an index signal sent
        // from code would run it while showEvent is still filling the box.
        connect(RadioStoccaggio[i], &QRadioButton::clicked, this, &TFLogMag::Aggiorna);
    }
    connect(RadioPicking, &QRadioButton::clicked, this, &TFLogMag::Aggiorna);
    connect(ComboReparto, &QComboBox::activated, this, &TFLogMag::Aggiorna);
    layout->addLayout(testata);
    DBGrid1 = new ui::DBGrid(this);
    DBGrid1->SetDataset(Query1);
    connect(DBGrid1, &ui::DBGrid::Chosen, this, &TFLogMag::ApriArticolo);
    layout->addWidget(DBGrid1, 1);
    BitBtnEsci = new QPushButton(QStringLiteral("&Esci"), this);
    BitBtnStampa = new QPushButton(QStringLiteral("&Stampa"), this);
    connect(BitBtnEsci, &QPushButton::clicked, this, &QDialog::close);
    ui::SetCancelButton(this, BitBtnEsci);
    layout->addLayout(ui::ButtonRow({BitBtnStampa, BitBtnEsci}));
    // The size is set before the move because rect() is used for centring. On a free area of 1920
    // by 1080 at the origin the centres are (959, 539) and (379, 239), so the window goes to (580,
    // 300).
    resize(760, 480);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Tab goes through the fields as they stand, not in the order they were made.
    ui::TabAsLaidOut(this);
}

TFLogMag::~TFLogMag() = default;

void TFLogMag::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown) return;
    // Set before loading, so that a later showing does not add the departments a second time.
    m_shown = true;
    ui::Guarded([this] {
        QueryReparti->Open();
        for (QueryReparti->First(); !QueryReparti->Eof(); QueryReparti->Next())
            ComboReparto->addItem(QueryReparti->FieldByName(QStringLiteral("DES_REP")).AsString(),
                                  QueryReparti->FieldByName(QStringLiteral("COD_REP")).Value());
    });
    if (ComboReparto->count() > 0) ComboReparto->setCurrentIndex(0);
    // Setting the index from code sends no activated signal, so the first load has to be asked for
    // here.
    Aggiorna();
}

QString TFLogMag::Prefisso() const
{
    for (int i = 0; i < 3; ++i)
        if (RadioStoccaggio[i]->isChecked()) return QStringLiteral("s%1_").arg(i + 1);
    return QStringLiteral("p_");
}

void TFLogMag::Aggiorna()
{
    // Stoccaggio 2 gives s2_, hence the field S2_CORRIDOIO. The query selects all four sets, so a
    // change of set needs other columns, not another statement.
    const QString p = Prefisso().toUpper();
    DBGrid1->SetColumns({{QStringLiteral("ID_SUB"), QStringLiteral("SubFam")},
                         {QStringLiteral("ID_ART"), QStringLiteral("Codice Articolo")},
                         {QStringLiteral("DESCRIZ"), QStringLiteral("Descrizione Articolo")},
                         {p + QStringLiteral("CORRIDOIO"), QStringLiteral("Corr.")},
                         {p + QStringLiteral("CAMPO"), QStringLiteral("Camp.")},
                         {p + QStringLiteral("SUB"), QStringLiteral("Sub")},
                         {p + QStringLiteral("PIANO"), QStringLiteral("Piano")}});
    ui::Guarded([this] {
        Query1->Close();
        Query1->ParamByName(QStringLiteral("Rep")).SetValue(ComboReparto->currentData());
        Query1->Open();
    });
}

void TFLogMag::ApriArticolo()
{
    if (!Query1->Active() || Query1->IsEmpty()) return;
    CodArt = Query1->FieldByName(QStringLiteral("COD_ART")).AsInteger();
    auto *form = new TFArticoli(this);
    form->Posiziona(CodArt);
    // Set before the form is shown, so that a confirmation finds it in place. The form is a child
    // of this list, so the captured this outlives it.
    form->DopoConferma = [this, form] {
        ArticoloConfermato();
        form->close();
    };
    form->show();
    form->ApriLogistica();
}

void TFLogMag::ArticoloConfermato()
{
    ui::Guarded([this] {
        TDati::RefreshQuery(Query1);
        // The list is sorted by id_sub and descriz, which may just have been edited, so the row is
        // found again by key. An article moved to another department is no longer among the rows.
        Query1->Locate(QStringLiteral("COD_ART"), CodArt);
    });
}

namespace masterdata {

void RegisterLogMagForms()
{
    app::FormCommand logistica;
    // The registry holds a factory: a form is made each time the command calls it, not at
    // registration.
    logistica.create = [](QWidget *owner) -> QWidget * { return new TFLogMag(owner); };
    app::CommandRegistry::Instance().Register(app::Command::LogisticaMagazzino, logistica);
}

} // namespace masterdata
