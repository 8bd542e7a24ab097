/*
 * Shows a VAT summary for a period, by register and VAT code, and opens the documents or stock
 * movements behind a chosen row. The two date fields feed Query1 through Button2Click; the context
 * menu passes the same dates and the current row's keys to Query3 or Query2, whose rows appear in
 * a modal dialog. Entering a date field closes Query1, and the details need it open, so they
 * cannot run on dates other than those of the summary shown. The window owns the queries; the
 * dialogs only borrow them.
 */
#include "bookkeeping/Prospetto.h"

#include "app/Dati.h"
#include "bookkeeping/RegistriIva.h"
#include "platform/core/Italian.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/FieldEntered.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "platform/ui/TabOrder.h"
#include "printing/Periodo.h"
#include "printing/Stampa.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

// The window created last, or null; the constructor sets it and the destructor clears it.
TFProspetto *FProspetto = nullptr;

namespace bookkeeping {

// Tax lines are stored as the document computes them; like the registers, the summary signs them
// by the side of the document's partner line, so that a credit note lowers its register.
QStringList SqlProspetto()
{
    // The sign factor is an SQL expression; arg() puts it in place of %1 in both sums, so taxable
    // amount and tax always share the same sign.
    const QString segno = SegnoRegistro();
    return {
        QStringLiteral("select (f.soggetto) as registro,i.id_iva,i.cod_iva,i.des_iva,sum(e.imponibile*%1) as "
                       "imponibile,sum(e.imposta*%1) as imposta,count(*) as num")
            .arg(segno),
        QStringLiteral("from erario e,iva i,fatture f,primanota p,segni s"),
        QStringLiteral("where e.cod_iva=i.cod_iva and f.serieprima=e.serieprima and f.datadoc>=:Inizio and "
                       "f.datadoc<=:Fine and p.serieprima=f.serieprima and p.segno=s.segno"),
        QStringLiteral("group by soggetto,id_iva,des_iva,cod_iva")};
}

// Uses the summary's period and adds the two keys of the chosen row, :CIva for the VAT code and
// :Sogg for the register. A document gives one row for each of its tax lines with that code.
QStringList SqlDocumentiProspetto()
{
    return {
        QStringLiteral("select f.datadoc,f.numdoc,f.tipodoc"),
        QStringLiteral("from erario e,iva i,fatture f"),
        QStringLiteral("where e.cod_iva=i.cod_iva and f.serieprima=e.serieprima and f.datadoc>=:Inizio and "
                       "f.datadoc<=:Fine and e.cod_iva=:CIva and f.soggetto=:Sogg"),
        QStringLiteral("order by datadoc,numdoc,tipodoc")};
}

// Takes the stock lines of the same documents, limited to those with the chosen VAT code. The four
// discounts apply in turn, each on what the previous one left: 10 packs of 6 at 2.00 make 120, 10
// percent off gives 108, a further 5 percent 102.60. CODICEARTICOLO is selected for the calculated
// ID_ART, not for the grid.
QStringList SqlMovimentiProspetto()
{
    return {QStringLiteral(
                "select "
                "f.datadoc,f.numdoc,f.tipodoc,m.rigolibero,(m.colli*m.confezione) as "
                "quantita,(m.colliomaggio*m.confezioneomaggio) as "
                "omaggio,m.unitarioie,m.sc1,m.sc2,m.sc3,m.sc4,m.valoreomaggioie,((((((m.colli*m."
                "confezione)*m.unitarioie)*((100-m.sc1)/100))*((100-m.sc2)/100))*((100-m.sc3)/100))*((100-"
                "m.sc4)/100)) as importo,i.id_iva,m.codicearticolo"),
            QStringLiteral("from erario e,iva i,fatture f,magazzino m"),
            QStringLiteral(
                "where e.cod_iva=i.cod_iva and f.serieprima=e.serieprima and m.serieprima=f.serieprima "
                "and f.datadoc>=:Inizio and f.datadoc<=:Fine and e.cod_iva=:CIva and f.soggetto=:Sogg and "
                "e.cod_iva=m.cod_iva"),
            QStringLiteral("order by datadoc,numdoc,tipodoc")};
}

} // namespace bookkeeping

namespace {

const QString kImporti = QStringLiteral("###,###,##0.00");

// Sets display masks by field name; a name the dataset does not have is skipped.
void Formati(db::Dataset &rows, const QList<std::pair<const char *, QString>> &formats)
{
    for (const auto &[field, mask] : formats)
        if (db::Field *found = rows.FindField(QLatin1String(field))) found->SetDisplayFormat(mask);
}

QDateTime Giorno(const QDate &date)
{
    return QDateTime(date, QTime(0, 0));
}

// Binds both ends of the period from the text of the fields at the time of the call. The query
// must declare :Inizio and :Fine, as the three statements above do.
void ImpostaPeriodo(db::Query &query, const QLineEdit *inizio, const QLineEdit *fine)
{
    query.ParamByName(QStringLiteral("Inizio"))
        .SetAsDateTime(Giorno(bookkeeping::DataDigitata(inizio->text())));
    query.ParamByName(QStringLiteral("Fine")).SetAsDateTime(Giorno(bookkeeping::DataDigitata(fine->text())));
}

} // namespace

TFProspetto::TFProspetto(QWidget *owner) : QWidget(owner, Qt::Window)
{
    // Closing deletes the window, so it must be created with new and not used after close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Prospetto Periodico Iva"));
    Query1 = new db::Query(Dati->Database2, this);
    Query1->SetSQL(bookkeeping::SqlProspetto());
    // The masks are set in AfterOpen, when the opened dataset has its fields.
    Query1->AfterOpen = [](db::Dataset &rows) {
        Formati(rows, {{"IMPONIBILE", QStringLiteral("###,###,###,##0.00")},
                       {"IMPOSTA", QStringLiteral("###,###,###,##0.00")}});
    };
    Query3 = new db::Query(Dati->Database2, this);
    Query3->SetSQL(bookkeeping::SqlDocumentiProspetto());
    Query2 = new db::Query(Dati->Database2, this);
    Query2->SetSQL(bookkeeping::SqlMovimentiProspetto());
    // ID_ART does not come from the SQL: OnCalcFields looks it up among the articles by
    // CODICEARTICOLO. It stays unset for a movement without an article code or with one that is
    // not found.
    Query2->AddCalcField(QStringLiteral("ID_ART"), db::FieldType::String, 20);
    Query2->OnCalcFields = [](db::Dataset &rows) {
        const QVariant codice = rows.FieldByName(QStringLiteral("CODICEARTICOLO")).Value();
        if (codice.isNull()) return;
        TDati::OpenShared(Dati->Articoli);
        const QVariant id =
            Dati->Articoli->Lookup(QStringLiteral("COD_ART"), codice, QStringLiteral("ID_ART"));
        if (!id.isNull()) rows.FieldByName(QStringLiteral("ID_ART")).SetValue(id);
    };
    Query2->AfterOpen = [](db::Dataset &rows) {
        Formati(rows, {{"QUANTITA", QStringLiteral("#####0.00")},
                       {"OMAGGIO", QStringLiteral("#####0.00")},
                       {"UNITARIOIE", kImporti},
                       {"VALOREOMAGGIOIE", kImporti},
                       {"IMPORTO", kImporti},
                       {"SC1", QStringLiteral("##0.00")},
                       {"SC2", QStringLiteral("##0.00")},
                       {"SC3", QStringLiteral("##0.00")},
                       {"SC4", QStringLiteral("##0.00")}});
    };
    BuildUi();
    FProspetto = this;
    // Tab goes through the fields as they stand, not in the order they were made.
    ui::TabAsLaidOut(this);
}

TFProspetto::~TFProspetto()
{
    // If a newer window has taken the pointer, closing this one must leave it alone.
    if (FProspetto == this) FProspetto = nullptr;
}

void TFProspetto::BuildUi()
{
    MaskEdit1 = new QLineEdit(this);
    MaskEdit2 = new QLineEdit(this);
    for (QLineEdit *edit : {MaskEdit1, MaskEdit2}) {
        edit->setInputMask(QStringLiteral("99/99/9999;_"));
        // Entering and leaving the two fields is handled in eventFilter, since QLineEdit has no
        // signal for gaining focus.
        edit->installEventFilter(this);
    }
    Button2 = new QPushButton(QStringLiteral("&Trova"), this);
    Button1 = new QPushButton(QStringLiteral("&Chiudi"), this);
    DBGrid1 = new ui::DBGrid(this);
    DBGrid1->SetDataset(Query1);
    // The names are the aliases of SqlProspetto. COD_IVA is in the query but not shown;
    // ApriDettaglio reads it from the current row.
    DBGrid1->SetColumns({{QStringLiteral("REGISTRO"), QStringLiteral("Registro")},
                         {QStringLiteral("ID_IVA"), QStringLiteral("Iva")},
                         {QStringLiteral("DES_IVA"), QStringLiteral("Descrizione")},
                         {QStringLiteral("IMPONIBILE"), QStringLiteral("Imponibile")},
                         {QStringLiteral("IMPOSTA"), QStringLiteral("Imposta")},
                         {QStringLiteral("NUM"), QStringLiteral("Num")}});
    PopupMenu1 = new QMenu(this);
    RiepilogoDocumenti1 = PopupMenu1->addAction(QStringLiteral("Riepilogo Documenti"));
    RiepilogoMovimenti1 = PopupMenu1->addAction(QStringLiteral("Riepilogo Movimenti"));
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in viewport coordinates, because the grid is a scroll area, so the
    // viewport does the mapping.
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(at)); });
    connect(RiepilogoDocumenti1, &QAction::triggered, this,
            [this] { ui::Guarded([this] { RiepilogoDocumenti1Click(); }); });
    connect(RiepilogoMovimenti1, &QAction::triggered, this,
            [this] { ui::Guarded([this] { RiepilogoMovimenti1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { ui::Guarded([this] { Button2Click(); }); });
    connect(Button1, &QPushButton::clicked, this, &QWidget::close);

    auto *dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("Dal"), this));
    dates->addWidget(MaskEdit1);
    dates->addWidget(new QLabel(QStringLiteral("Al"), this));
    dates->addWidget(MaskEdit2);
    dates->addWidget(Button2);
    dates->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(dates);
    layout->addWidget(DBGrid1);
    layout->addLayout(ui::ButtonRow({Button1}));
    resize(640, 420);
}

void TFProspetto::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Today's date is filled in at the first show only; hiding and showing the window again keeps
    // the dates typed.
    if (m_shown) return;
    m_shown = true;
    const QString oggi = FormatDate(QDate::currentDate());
    MaskEdit1->setText(oggi);
    MaskEdit2->setText(oggi);
    printing::EntraInData(MaskEdit1);
}

// Watches the events without consuming them: the base call lets them go on to the field. Both
// fields share the enter handler, while each has its own exit handler.
bool TFProspetto::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == MaskEdit1 || watched == MaskEdit2) {
        if (ui::FieldEntered(event)) MaskEdit1Enter();
        if (event->type() == QEvent::FocusOut) watched == MaskEdit1 ? MaskEdit1Exit() : MaskEdit2Exit();
    }
    return QWidget::eventFilter(watched, event);
}

// Drops the summary as soon as either date may change, which also disables the two detail commands
// until the next search.
void TFProspetto::MaskEdit1Enter()
{
    Query1->Close();
}

// Keeps the period in order, with the field just left prevailing: leaving "Dal" on the 20th while
// "Al" holds the 10th moves "Al" to the 20th. A date that does not parse changes nothing.
void TFProspetto::MaskEdit1Exit()
{
    const QDate inizio = ParseDate(MaskEdit1->text()), fine = ParseDate(MaskEdit2->text());
    if (inizio.isValid() && fine.isValid() && fine < inizio) MaskEdit2->setText(MaskEdit1->text());
}

// The mirror case: leaving "Al" on the 10th while "Dal" holds the 20th moves "Dal" back to the
// 10th.
void TFProspetto::MaskEdit2Exit()
{
    const QDate inizio = ParseDate(MaskEdit1->text()), fine = ParseDate(MaskEdit2->text());
    if (inizio.isValid() && fine.isValid() && fine < inizio) MaskEdit1->setText(MaskEdit2->text());
}

void TFProspetto::Button2Click()
{
    // Closed before the parameters change, so that Open runs the statement again with the new
    // period.
    Query1->Close();
    ImpostaPeriodo(*Query1, MaskEdit1, MaskEdit2);
    Query1->Open();
    DBGrid1->setFocus();
}

// Opens a detail query for the summary's current row: its period, VAT code and register. Without
// an open summary with rows it returns and leaves the query as it was, so callers make the same
// check before showing a dialog. The query must have :CIva and :Sogg, and the caller closes it.
void TFProspetto::ApriDettaglio(db::Query &query)
{
    if (!Query1->Active() || Query1->IsEmpty()) return;
    query.Close();
    ImpostaPeriodo(query, MaskEdit1, MaskEdit2);
    query.ParamByName(QStringLiteral("CIva"))
        .SetValue(Query1->FieldByName(QStringLiteral("COD_IVA")).Value());
    query.ParamByName(QStringLiteral("Sogg"))
        .SetValue(Query1->FieldByName(QStringLiteral("REGISTRO")).Value());
    query.Open();
}

void TFProspetto::RiepilogoDocumenti1Click()
{
    if (!Query1->Active() || Query1->IsEmpty()) return;
    ApriDettaglio(*Query3);
    {
        // The inner block destroys the dialog, and with it the grid bound to Query3, before the
        // query is closed.
        TFDettDoc dettaglio(Query3, this);
        ui::ShowModal(&dettaglio);
    }
    Query3->Close();
}

void TFProspetto::RiepilogoMovimenti1Click()
{
    if (!Query1->Active() || Query1->IsEmpty()) return;
    ApriDettaglio(*Query2);
    {
        // As for the documents, the dialog must be gone before Query2 closes.
        TFDettIva dettaglio(Query2, this);
        ui::ShowModal(&dettaglio);
    }
    Query2->Close();
}

// --- Detail windows ---------------------------------------------------------------------------------

TFDettDoc::TFDettDoc(db::Query *documenti, QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Documenti Periodo"));
    DBGrid1 = new ui::DBGrid(this);
    DBGrid1->SetDataset(documenti);
    DBGrid1->SetColumns({{QStringLiteral("DATADOC"), QStringLiteral("Data")},
                         {QStringLiteral("TIPODOC"), QStringLiteral("Tipo Documento")},
                         {QStringLiteral("NUMDOC"), QStringLiteral("Numero")}});
    Button1 = new QPushButton(QStringLiteral("&Esci"), this);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1);
    layout->addLayout(ui::ButtonRow({Button1}));
    resize(420, 360);
}

TFDettIva::TFDettIva(db::Query *movimenti, QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Riepilogo Movimenti Periodo"));
    DBGrid1 = new ui::DBGrid(this);
    DBGrid1->SetDataset(movimenti);
    QList<ui::GridColumn> columns;
    // These are the fields of SqlMovimentiProspetto except CODICEARTICOLO, in place of which the
    // calculated ID_ART is shown.
    for (const char *field :
         {"DATADOC", "NUMDOC", "TIPODOC", "ID_ART", "RIGOLIBERO", "QUANTITA", "OMAGGIO", "UNITARIOIE", "SC1",
          "SC2", "SC3", "SC4", "VALOREOMAGGIOIE", "IMPORTO", "ID_IVA"})
        columns << ui::GridColumn{QLatin1String(field), QString()};
    DBGrid1->SetColumns(columns);
    Button1 = new QPushButton(QStringLiteral("&Esci"), this);
    Button2 = new QPushButton(QStringLiteral("&Stampa"), this);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, [this] { ui::Guarded([this] { Button2Click(); }); });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1);
    layout->addLayout(ui::ButtonRow({Button2, Button1}));
    resize(900, 420);
    // "&Stampa" stands before "&Esci", which was made first.
    ui::TabAsLaidOut(this);
}

void TFDettIva::Button2Click()
{
    // Runs while the dialog is still modal, so the movements query is open; the caller closes it
    // only after the dialog has ended.
    printing::StampaReport(this, 161);
}
