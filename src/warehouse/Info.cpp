/*
 * Shows one article's stock per depot, its sales per period, its purchase documents and its sale
 * price lists in four grids, with actions that start from the current row. The constructor
 * prepares the queries, their fields and the widgets but runs none of the article's queries; the
 * caller sets CodArt, and the first show binds it and opens them. The sales query is then
 * rewritten line by line as the period or the depot changes, always closed before and opened
 * after. Members such as the central stock, the first year and the period feed the calculated
 * fields, so they must be set before the query that uses them is opened.
 */
#include "warehouse/Info.h"

#include "app/Dati.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "documents/Documenti.h"
#include "masterdata/Articoli.h"
#include "platform/core/Italian.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "platform/ui/TabOrder.h"
#include "printing/LookupBox.h"
#include "warehouse/ApriDocumento.h"
#include "warehouse/GiacenzeForm.h"
#include "warehouse/Grafico.h"
#include "warehouse/RArticolo.h"
#include "warehouse/RegistraInventario.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Looks up one field of a shared list by key, opening the list first if needed. A missing list, a
// null key or a key not found all give an empty string, so the calculated fields can use the
// result unchecked.
QString Nome(db::Dataset *lista, const QString &chiave, const QVariant &valore, const QString &campo)
{
    if (lista == nullptr || valore.isNull()) return QString();
    TDati::OpenShared(lista);
    const QVariant nome = lista->Lookup(chiave, valore, campo);
    return nome.isNull() ? QString() : nome.toString();
}

} // namespace

TFInfo::TFInfo(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FInfo"));
    // These lists are used by the lookups and by the depot box. Sottoconti is not among them: Nome
    // opens it when a purchase row first needs it.
    for (db::Dataset *shared :
         {static_cast<db::Dataset *>(Dati->Depositi), static_cast<db::Dataset *>(Dati->Articoli),
          static_cast<db::Dataset *>(Dati->Mastri), static_cast<db::Dataset *>(Dati->Clienti),
          static_cast<db::Dataset *>(Dati->Fornitori)})
        TDati::OpenShared(shared);
    Query1 = new db::Query(Dati->Database2, this);
    Query1->SetSQL(QStringList{QStringLiteral("SELECT DISTINCT D.NUM_MAG,D.MAGAZZINO,G.GIA,D.PDV"),
                               QStringLiteral("FROM GIALIS(:Cod) G,DEPOSITI D"),
                               QStringLiteral("WHERE D.NUM_MAG=G.RIF"), QStringLiteral("ORDER BY NUM_MAG")});
    Query2 = new db::Query(Dati->Database2, this);
    Query2->SetSQL(QStringList{QStringLiteral("select * "), QStringLiteral("from docacq(:Cod)"),
                               QStringLiteral("where (riferimentofattura=0 or riferimentofattura is null)"),
                               QStringLiteral("order by datadoc desc")});
    Query3 = new db::Query(Dati->Database2, this);
    Query3->SetSQL(QStringList{
        QStringLiteral("select anno,rif,(sum(quantita)*-1) as qnt,(sum(valore)*-1) as imp,count(*)"),
        QStringLiteral("from settmov(:Cod)"), QStringLiteral("where anno>0"),
        QStringLiteral("group by anno,rif"), QStringLiteral("order by anno desc,rif desc")});
    // Finds the first year with movements, which CalcolaVendite takes as an argument for each
    // sales row.
    Query6 = new db::Query(Dati->Database2, this);
    Query6->SetSQL(QStringList{QStringLiteral("select min(anno)"), QStringLiteral("from settmov(:Cod)"),
                               QStringLiteral("where anno>0")});
    // The scroll handlers set here reach AzzeraGiacenza1 and DBGrid3, which BuildUi creates
    // afterwards; no query may be opened between the two calls.
    DeclareFields();
    BuildUi();
}

TFInfo::~TFInfo() = default;

// Declares the fields with their labels and formats, and attaches the handlers that fill the
// calculated ones and follow the current row.
void TFInfo::DeclareFields()
{
    db::Query &q1 = *Query1;
    q1.AddField(QStringLiteral("NUM_MAG")).SetDisplayLabel(QStringLiteral("Cod."));
    q1.AddField(QStringLiteral("MAGAZZINO")).SetDisplayLabel(QStringLiteral("Deposito")).SetDisplayWidth(10);
    q1.AddField(QStringLiteral("GIA"), db::FieldType::Float).SetDisplayFormat(QStringLiteral("#####0.00"));
    q1.AddField(QStringLiteral("PDV")).SetDisplayWidth(6);
    // The grid shows this value and not GIA. GiacenzaMostrata works it out from the row's GIA and
    // PDV, the article's central stock and the GiacenzaCed setting; AggiornaAzzera still tests the
    // raw GIA.
    q1.AddCalcField(QStringLiteral("Giacenza"), db::FieldType::Float)
        .SetDisplayFormat(QStringLiteral("#####0.00"));
    q1.OnCalcFields = [this](db::Dataset &ds) {
        ds[QStringLiteral("Giacenza")].SetAsFloat(warehouse::GiacenzaMostrata(
            ds[QStringLiteral("GIA")].AsFloat(), ds[QStringLiteral("PDV")].AsString(), m_giacenzaCentrale,
            app::SettingYes(QStringLiteral("GiacenzaCed"))));
    };
    q1.AfterScroll = [this](db::Dataset &) { AggiornaAzzera(); };

    db::Query &q2 = *Query2;
    q2.AddField(QStringLiteral("DATADOC")).SetDisplayLabel(QStringLiteral("Data"));
    q2.AddField(QStringLiteral("DOCUMENTO")).SetDisplayLabel(QStringLiteral("Doc.")).SetDisplayWidth(4);
    q2.AddField(QStringLiteral("QUANTITA"), db::FieldType::Float)
        .SetDisplayLabel(QStringLiteral("Quantità"))
        .SetDisplayFormat(QStringLiteral("####0.00"));
    TDati::Display3(q2.AddField(QStringLiteral("VALORE"), db::FieldType::Float), 4);
    q2.AddCalcField(QStringLiteral("Nominativo"), db::FieldType::String, 30);
    TDati::Display3(q2.AddCalcField(QStringLiteral("Medio"), db::FieldType::Float), 4);
    q2.FieldByName(QStringLiteral("Medio")).SetDisplayLabel(QStringLiteral("Pr.Medio"));
    q2.AddCalcField(QStringLiteral("DEPOSITO"), db::FieldType::String, 25)
        .SetDisplayLabel(QStringLiteral("Deposito"));
    q2.OnCalcFields = [](db::Dataset &ds) {
        const double quantita = ds[QStringLiteral("QUANTITA")].AsFloat();
        // Average price is value over quantity, so 50 for 4 pieces gives 12.5; a row with no
        // quantity gets 0 and avoids the division.
        ds[QStringLiteral("Medio")].SetAsFloat(
            quantita != 0 ? ds[QStringLiteral("VALORE")].AsFloat() / quantita : 0);
        const QVariant mastro = ds[QStringLiteral("COD_MAS")].Value();
        const QVariant sottoconto = ds[QStringLiteral("COD_SUB")].Value();
        // The account's FONTE says which list holds the name, and COD_SUB is then the key into
        // that list. With any other FONTE, or an account not found, the name stays empty.
        const QString fonte =
            Nome(Dati->Mastri, QStringLiteral("COD_MAS"), mastro, QStringLiteral("FONTE")).trimmed();
        QString nominativo;
        if (fonte == QLatin1String("Clienti"))
            nominativo =
                Nome(Dati->Clienti, QStringLiteral("COD_CLI"), sottoconto, QStringLiteral("NOMINATIVO"));
        else if (fonte == QLatin1String("Fornitori"))
            nominativo =
                Nome(Dati->Fornitori, QStringLiteral("COD_CLI"), sottoconto, QStringLiteral("NOMINATIVO"));
        else if (fonte == QLatin1String("Sottoconti"))
            nominativo =
                Nome(Dati->Sottoconti, QStringLiteral("COD_SUB"), sottoconto, QStringLiteral("SOTTOCONTO"));
        // Cut to the 30 characters declared for the field; the depot below is cut to its 25 in the
        // same way.
        ds[QStringLiteral("Nominativo")].SetAsString(nominativo.left(30));
        ds[QStringLiteral("DEPOSITO")].SetAsString(Nome(Dati->Depositi, QStringLiteral("NUM_MAG"),
                                                        ds[QStringLiteral("MAGAZZINO")].Value(),
                                                        QStringLiteral("MAGAZZINO"))
                                                       .left(25));
    };
    q2.AfterScroll = [this](db::Dataset &) { AggiornaSuggerimento(); };

    db::Query &q3 = *Query3;
    q3.AddField(QStringLiteral("QNT"), db::FieldType::Float).SetDisplayFormat(QStringLiteral("#####0.00"));
    Dati->Display(q3.AddField(QStringLiteral("IMP"), db::FieldType::Float));
    Dati->Display(q3.AddCalcField(QStringLiteral("Medio"), db::FieldType::Float));
    q3.AddCalcField(QStringLiteral("NRif"), db::FieldType::Integer);
    q3.AddCalcField(QStringLiteral("Etichetta"), db::FieldType::String, 12);
    q3.AddCalcField(QStringLiteral("AsseX"), db::FieldType::Integer);
    // Depends on m_periodo, m_primoAnno and m_nrWeek as they are when the row is calculated, so
    // they must change only while Query3 is closed. The chart reads AsseX, Etichetta and Medio
    // from here.
    q3.OnCalcFields = [this](db::Dataset &ds) {
        const warehouse::RigaVendite riga = warehouse::CalcolaVendite(
            m_periodo, ds[QStringLiteral("ANNO")].AsInteger(), ds[QStringLiteral("RIF")].AsInteger(),
            ds[QStringLiteral("QNT")].AsFloat(), ds[QStringLiteral("IMP")].AsFloat(), m_primoAnno, m_nrWeek);
        ds[QStringLiteral("Medio")].SetAsFloat(riga.medio);
        ds[QStringLiteral("NRif")].SetAsInteger(riga.nRif);
        ds[QStringLiteral("Etichetta")].SetAsString(riga.etichetta);
        ds[QStringLiteral("AsseX")].SetAsInteger(riga.asseX);
    };
}

// Creates the widgets first, then the layouts, and sets the tab order last, since that follows the
// finished layout.
void TFInfo::BuildUi()
{
    setWindowTitle(QStringLiteral("Informazioni su articoli"));
    LabelCodice = new QLabel(this);
    LabelCodice->setObjectName(QStringLiteral("LabelCodice"));

    DBGrid1 = new ui::DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataset(Query1);
    DBGrid1->SetColumns({{QStringLiteral("NUM_MAG"), QStringLiteral("Cod.")},
                         {QStringLiteral("MAGAZZINO"), QStringLiteral("Deposito")},
                         {QStringLiteral("Giacenza"), QStringLiteral("Giacenza")}});
    AzzeraGiacenza1 = new QAction(QStringLiteral("Azzera Giacenza"), DBGrid1);
    AzzeraGiacenza1->setShortcut(QKeySequence(Qt::Key_F10));
    // F10 works only while the focus is in the stock grid, so it cannot act on a depot row when
    // the user is in another grid.
    AzzeraGiacenza1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    AzzeraGiacenza1->setEnabled(false);
    DBGrid1->addAction(AzzeraGiacenza1);
    DBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(AzzeraGiacenza1, &QAction::triggered, this, [this] { AzzeraGiacenzaClick(); });

    Settimanale = new QRadioButton(QStringLiteral("Settimanale"), this);
    Settimanale->setChecked(true);
    Mensile = new QRadioButton(QStringLiteral("Mensile"), this);
    Annuale = new QRadioButton(QStringLiteral("Annuale"), this);
    connect(Settimanale, &QRadioButton::clicked, this,
            [this] { CambiaPeriodo(warehouse::Periodo::Settimanale); });
    connect(Mensile, &QRadioButton::clicked, this, [this] { CambiaPeriodo(warehouse::Periodo::Mensile); });
    connect(Annuale, &QRadioButton::clicked, this, [this] { CambiaPeriodo(warehouse::Periodo::Annuale); });
    DBLookupComboBox1 = new printing::LookupBox(this);
    DBLookupComboBox1->SetList(Dati->Depositi, QStringLiteral("NUM_MAG"), QStringLiteral("MAGAZZINO"));
    // Key 0 stands for no depot chosen: CambiaDeposito then leaves the filter out and the sales of
    // all depots are summed. Delete in the box goes back to it.
    DBLookupComboBox1->SetKeyValue(0);
    connect(DBLookupComboBox1, &printing::LookupBox::Picked, this, [this] { CambiaDeposito(); });
    connect(DBLookupComboBox1, &printing::LookupBox::DeletePressed, this, [this] {
        DBLookupComboBox1->SetKeyValue(0);
        CambiaDeposito();
    });

    DBGrid2 = new ui::DBGrid(this);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->SetDataset(Query3);
    // Reads m_periodo, whose starting value has to agree with the radio button checked above and
    // with the settmov procedure in the first SQL.
    ColonnaPeriodo();
    VisualizzaGrafico1 = new QAction(QStringLiteral("Visualizza Grafico"), DBGrid2);
    DBGrid2->addAction(VisualizzaGrafico1);
    DBGrid2->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(VisualizzaGrafico1, &QAction::triggered, this, [this] { GraficoClick(); });
    connect(DBGrid2, &QAbstractItemView::doubleClicked, this, [this] { GraficoClick(); });

    DBGrid3 = new ui::DBGrid(this);
    DBGrid3->setObjectName(QStringLiteral("DBGrid3"));
    DBGrid3->SetDataset(Query2);
    DBGrid3->SetColumns({{QStringLiteral("DATADOC"), QStringLiteral("Data")},
                         {QStringLiteral("DOCUMENTO"), QStringLiteral("Doc.")},
                         {QStringLiteral("Nominativo"), QStringLiteral("Nominativo")},
                         {QStringLiteral("QUANTITA"), QStringLiteral("Quantità")},
                         {QStringLiteral("Medio"), QStringLiteral("Pr.Medio")},
                         {QStringLiteral("DEPOSITO"), QStringLiteral("Deposito")}});
    connect(DBGrid3, &QAbstractItemView::doubleClicked, this, [this] { AcquistoClick(); });

    DBGrid4 = new ui::DBGrid(this);
    DBGrid4->setObjectName(QStringLiteral("DBGrid4"));
    // The article form's sale price lists, while that form exists; this window never opens them.
    if (FArticoli != nullptr) {
        DBGrid4->SetDataset(FArticoli->Table3);
        DBGrid4->SetColumns({{QStringLiteral("LISTINO"), QStringLiteral("List.")},
                             {QStringLiteral("LIFO"), QStringLiteral("Scorte")},
                             {QStringLiteral("GRUPPO"), QStringLiteral("Gruppo")},
                             {QStringLiteral("ULTIMO"), QStringLiteral("Ultimo")},
                             {QStringLiteral("OFFERTA"), QStringLiteral("Offerta")}});
        // Detaches the grid when the article form goes away, so it keeps no pointer to that form's
        // table. With DBGrid4 as the context object, the connection also ends if this window is
        // closed first.
        connect(FArticoli, &QObject::destroyed, DBGrid4, [this] { DBGrid4->SetDataset(nullptr); });
    }

    for (ui::DBGrid *grid : {DBGrid1, DBGrid2, DBGrid3, DBGrid4})
        grid->installEventFilter(this);

    Esci = new QPushButton(QStringLiteral("&Esci"), this);
    Avanzate = new QPushButton(QStringLiteral("&Avanzate"), this);
    Redditivita = new QPushButton(QStringLiteral("Redditività"), this);
    // In a QDialog, push buttons are auto-default and would react to Enter; that key is needed in
    // the stock grid, where eventFilter uses it to open the stock window.
    for (QPushButton *b : {Esci, Avanzate, Redditivita})
        b->setAutoDefault(false);
    connect(Esci, &QPushButton::clicked, this, &QDialog::reject);
    connect(Avanzate, &QPushButton::clicked, this, [this] { AvanzateClick(); });
    connect(Redditivita, &QPushButton::clicked, this, [this] { RedditivitaClick(); });

    auto *giacenze = new QVBoxLayout;
    giacenze->addWidget(DBGrid1);
    auto *vendite = new QGridLayout;
    vendite->addWidget(Settimanale, 0, 0);
    vendite->addWidget(Mensile, 0, 1);
    vendite->addWidget(Annuale, 0, 2);
    ui::AddLabelled(vendite, 1, 0, QStringLiteral("P.V."), DBLookupComboBox1);
    vendite->addWidget(DBGrid2, 2, 0, 1, 3);
    auto *acquisti = new QVBoxLayout;
    acquisti->addWidget(DBGrid3);
    auto *ricariche = new QVBoxLayout;
    ricariche->addWidget(DBGrid4);

    auto *griglie = new QGridLayout;
    griglie->addWidget(ui::Group(QStringLiteral(" Giacenze "), giacenze, this), 0, 0);
    griglie->addWidget(ui::Group(QStringLiteral(" Vendite "), vendite, this), 0, 1);
    griglie->addWidget(ui::Group(QStringLiteral(" Acquisti "), acquisti, this), 1, 0);
    griglie->addWidget(ui::Group(QStringLiteral(" Ricariche "), ricariche, this), 1, 1);
    auto *testa = new QHBoxLayout;
    testa->addWidget(new QLabel(QStringLiteral("Codice articolo"), this));
    testa->addWidget(LabelCodice, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(testa);
    layout->addLayout(griglie, 1);
    layout->addLayout(ui::ButtonRow({Avanzate, Redditivita, Esci}));
    resize(820, 560);
    // Tab goes through the fields as they stand, not in the order they were made.
    ui::TabAsLaidOut(this);
}

// Loading waits for the first show because CodArt is assigned after construction. The flag is set
// before the load, so hiding and showing the window again does not repeat it, even when the first
// attempt failed.
void TFInfo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_mostrata) return;
    m_mostrata = true;
    ui::Guarded([this] { FormShow(); });
}

void TFInfo::FormShow()
{
    // Two result fields come back as a list, code first and central stock second. If the article
    // is not found the list is empty, and the label stays blank with a central stock of 0.
    const QVariant articolo =
        Dati->Articoli->Lookup(QStringLiteral("COD_ART"), CodArt, QStringLiteral("ID_ART;GIACENZA"));
    const QVariantList valori = articolo.toList();
    LabelCodice->setText(valori.size() > 0 ? valori.at(0).toString() : QString());
    m_giacenzaCentrale = valori.size() > 1 ? valori.at(1).toDouble() : 0;
    m_nrWeek = warehouse::NrWeek(app::Setting(QStringLiteral("NrWeek")));
    for (db::Query *q : {Query1, Query2, Query3, Query6})
        q->ParamByName(QStringLiteral("Cod")).SetAsInteger(CodArt);
    // Must come before Query3 is opened, as the calculated fields of the sales rows use the first
    // year. Likewise the central stock above has to be known before Query1 opens.
    Query6->Open();
    m_primoAnno = Query6->FieldAt(0).AsInteger();
    Query1->Open();
    Query2->Open();
    Query3->Open();
    // Called directly as well as from AfterScroll, so the action and the tooltip are right even
    // when a query has no rows.
    AggiornaAzzera();
    AggiornaSuggerimento();
    DBGrid1->setFocus();
}

// Runs the query again with the same SQL and parameters. The current row is not restored here; a
// caller that needs it must locate it afterwards, as AzzeraGiacenzaClick does.
void TFInfo::Riapri(db::Query *query)
{
    query->Close();
    query->Open();
}

// Sets the sales columns for the current period. Week and month share the field NRif under
// different headings, while the yearly view leaves it out because the year alone names the row.
void TFInfo::ColonnaPeriodo()
{
    QList<ui::GridColumn> colonne{{QStringLiteral("ANNO"), QStringLiteral("Anno")}};
    if (m_periodo == warehouse::Periodo::Settimanale)
        colonne << ui::GridColumn{QStringLiteral("NRif"), QStringLiteral("Sett.")};
    if (m_periodo == warehouse::Periodo::Mensile)
        colonne << ui::GridColumn{QStringLiteral("NRif"), QStringLiteral("Mese")};
    colonne << ui::GridColumn{QStringLiteral("QNT"), QStringLiteral("Quantità")}
            << ui::GridColumn{QStringLiteral("IMP"), QStringLiteral("Valore")}
            << ui::GridColumn{QStringLiteral("Medio"), QStringLiteral("Pr.Medio")};
    DBGrid2->SetColumns(colonne);
}

// Switches the sales to another period by changing the procedure in the FROM line. Query3 is
// closed first, so no row of the old period is calculated with the new m_periodo; CambiaDeposito
// then applies the chosen depot and opens the query.
void TFInfo::CambiaPeriodo(warehouse::Periodo periodo)
{
    ui::Guarded([&] {
        Query3->Close();
        m_periodo = periodo;
        ColonnaPeriodo();
        Query3->SetSQLLine(1, QStringLiteral("from %1(:Cod)").arg(warehouse::ProceduraPeriodo(periodo)));
        Query3->ParamByName(QStringLiteral("Cod")).SetAsInteger(CodArt);
        CambiaDeposito();
    });
}

// Applies the depot filter and reopens the sales; it is also the last step of CambiaPeriodo. Depot
// 3 gives "where anno>0 and magazzino=:Dep" with Dep at 3, while 0 or an empty key gives "where
// anno>0".
void TFInfo::CambiaDeposito()
{
    ui::Guarded([&] {
        Query3->Close();
        const int deposito = DBLookupComboBox1->KeyValue().toInt();
        Query3->SetSQLLine(2, deposito > 0 ? QStringLiteral("where anno>0 and magazzino=:Dep")
                                           : QStringLiteral("where anno>0"));
        Query3->ParamByName(QStringLiteral("Cod")).SetAsInteger(CodArt);
        // The Dep parameter exists only in the filtered text, so it is set only in that case.
        if (deposito > 0) Query3->ParamByName(QStringLiteral("Dep")).SetAsInteger(deposito);
        Query3->Open();
    });
}

// Opens the chart only if there are at least two sales rows, since a line needs two points. A
// closed or empty query, a single row and an error during the check all end in the same warning.
void TFInfo::GraficoClick()
{
    bool piuRighe = false;
    ui::Guarded([&] {
        if (!Query3->Active() || Query3->IsEmpty()) return;
        // Rows are fetched in steps, so the count may be low just because no more were asked for;
        // up to two are requested before deciding.
        if (Query3->FetchedCount() < 2 && Query3->CanFetchMore()) Query3->FetchMore(2);
        piuRighe = Query3->FetchedCount() > 1;
    });
    if (!piuRighe) {
        ui::MessageDlg(QStringLiteral("Impossibile visualizzare il grafico richiesto."),
                       ui::DialogType::Warning, ui::mbOk);
        return;
    }
    // The chart walks Query3 itself, the dataset behind DBGrid2, and puts it back on its row. It
    // follows the period and depot in force, and the caption names the depot.
    auto *grafico = new TFGrafico(this, Query3);
    grafico->setWindowTitle(QStringLiteral("Grafico Vendite ") + windowTitle() + QLatin1Char(' ') +
                            DBLookupComboBox1->Text());
    ui::ShowModal(grafico);
    delete grafico;
}

// Stock and sales are read again once the modal stock window closes, so that changes made
// meanwhile show up. The purchases are not reloaded.
void TFInfo::AvanzateClick()
{
    ui::Guarded([&] {
        warehouse::ApriGiacenze(this, CodArt, windowTitle());
        Riapri(Query1);
        Riapri(Query3);
    });
}

// CodArt and the title are set before the window is shown. It is deleted by hand at the end,
// otherwise each click would leave one more child alive until this window closes.
void TFInfo::RedditivitaClick()
{
    auto *redditivita = new TReddArt(this);
    redditivita->CodArt = CodArt;
    redditivita->Label28->setText(windowTitle());
    ui::ShowModal(redditivita);
    delete redditivita;
}

// Opens the document behind the current purchase row and moves to this article's line in it.
// Nothing happens when there is no row.
void TFInfo::AcquistoClick()
{
    ui::Guarded([&] {
        if (!Query2->Active() || Query2->IsEmpty()) return;
        const app::PermissionFlags &flags = app::CurrentSession().flags;
        // With bloccoTx, a row whose INOLTRATO is "T" is refused with a message; bloccoChiusura
        // refuses any row, silently.
        if (flags.bloccoTx &&
            Query2->FieldByName(QStringLiteral("INOLTRATO")).AsString().trimmed() == QLatin1String("T")) {
            ui::MessageDlg(
                QStringLiteral(
                    "Non si dispone delle necessarie autorizzazioni per effettuare questa operazione."),
                ui::DialogType::Warning, ui::mbOk);
            return;
        }
        if (flags.bloccoChiusura) return;
        const warehouse::DocumentoRegistrato documento = warehouse::DocumentoDellaRiga(*Query2);
        // ApriDocumento returns only an outcome and not the form, so the document forms already
        // under this window are noted first; whichever is absent from this list afterwards is the
        // new one.
        const QList<TFDocumenti *> prima = findChildren<TFDocumenti *>();
        if (warehouse::ApriDocumento(this, *Dati, documento, false) != warehouse::EsitoApertura::Aperto)
            return;
        // The document form opens on its lines, at the article's line.
        for (TFDocumenti *form : findChildren<TFDocumenti *>()) {
            if (prima.contains(form)) continue;
            form->PageControl1->setCurrentWidget(form->TabDistinta);
            if (form->Righe() && form->Righe()->Locate(QStringLiteral("CodiceArticolo"), CodArt)) {
                // Keeps the row the grid is on after Locate and moves to column 1; if the grid has
                // no current cell, row 0 is taken. When the article is not among the lines, only
                // the page and the focus change.
                const QModelIndex riga = form->DBGrid1->currentIndex();
                if (form->DBGrid1->model())
                    form->DBGrid1->setCurrentIndex(
                        form->DBGrid1->model()->index(riga.isValid() ? riga.row() : 0, 1));
            }
            form->DBGrid1->setFocus();
        }
    });
}

// Allows the reset only on a row whose raw stock is below zero and for a user not barred from
// editing articles: -2 enables it, 0 does not. It must run again whenever Query1 moves or is
// reopened.
void TFInfo::AggiornaAzzera()
{
    AzzeraGiacenza1->setEnabled(Query1->Active() && !Query1->IsEmpty() &&
                                Query1->FieldByName(QStringLiteral("GIA")).AsFloat() < 0 &&
                                !app::CurrentSession().flags.bloccoAnagraficaArticoli);
}

// Describes the current purchase document in the grid's tooltip as type, number and date, and
// clears it when there is no row, so no old text remains.
void TFInfo::AggiornaSuggerimento()
{
    if (!Query2->Active() || Query2->IsEmpty()) {
        DBGrid3->setToolTip(QString());
        return;
    }
    DBGrid3->setToolTip(Query2->FieldByName(QStringLiteral("TIPODOC")).AsString() + QStringLiteral(" n. ") +
                        Query2->FieldByName(QStringLiteral("NUMDOC")).AsString() + QStringLiteral(" del ") +
                        FormatDate(Query2->FieldByName(QStringLiteral("DATADOC")).AsDate()));
}

// Resets the negative stock of the current depot after a confirmation. The conditions are checked
// again first, so the decision rests on the row as it is now and not on the last scroll.
void TFInfo::AzzeraGiacenzaClick()
{
    AggiornaAzzera();
    if (!AzzeraGiacenza1->isEnabled()) return;
    if (ui::MessageDlg(QStringLiteral("Vuoi realmente azzerare la giacenza di questo articolo?"),
                       ui::DialogType::Confirmation, ui::mbYesNo) != ui::ResultOf(ui::Button::Yes))
        return;
    // Depot and quantity are copied before the write, because Query1 is reopened later and its
    // current row is lost.
    const int deposito = Query1->FieldByName(QStringLiteral("NUM_MAG")).AsInteger();
    const double gia = Query1->FieldByName(QStringLiteral("GIA")).AsFloat();
    try {
        if (warehouse::AzzeraGiacenza(*Dati, CodArt, deposito, gia) ==
            warehouse::EsitoAzzeramento::SenzaCodice)
            ui::MessageDlg(warehouse::SenzaCodiceFornitore, ui::DialogType::Warning, ui::mbOk);
    } catch (const warehouse::ErroreInventario &errore) {
        // An exception with a nonzero number is shown as an error, one without as a warning.
        ui::MessageDlg(errore.Message(), errore.Numero() ? ui::DialogType::Error : ui::DialogType::Warning,
                       ui::mbOk);
    }
    // Runs after a failure too, so the grid shows what the database really holds. Locate goes back
    // to the depot the user was on, and the action is then set for its new quantity.
    ui::Guarded([&] {
        Riapri(Query1);
        Query1->Locate(QStringLiteral("NUM_MAG"), deposito);
        AggiornaAzzera();
    });
}

// Handles keys for the four grids on which BuildUi installed it: Tab and Backtab go from grid to
// grid instead of from cell to cell, and Enter in the stock grid does the same as Avanzate.
bool TFInfo::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QList<ui::DBGrid *> ciclo{DBGrid1, DBGrid2, DBGrid3, DBGrid4};
        // The cast serves only to compare addresses; a watched object that is not one of the grids
        // gives -1 and is passed on.
        const int i = int(ciclo.indexOf(static_cast<ui::DBGrid *>(watched)));
        if (i >= 0 && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
            // Going back is adding 3 modulo 4, which avoids a negative index: from DBGrid1, (0 +
            // 3) % 4 is 3, DBGrid4. Tab from DBGrid4 gives (3 + 1) % 4, so DBGrid1 again.
            const int passo = key->key() == Qt::Key_Backtab ? 3 : 1;
            ciclo.at((i + passo) % 4)
                ->setFocus(key->key() == Qt::Key_Backtab ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            // Returning true stops the event here; otherwise the grid would handle the same key as
            // well.
            return true;
        }
        if (watched == DBGrid1 && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            AvanzateClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
