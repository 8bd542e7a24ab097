/*
 * Shows the price history of an article on two tabs: its purchases, and either the supplier's
 * price updates or the till maintenance rows. The constructor prepares three queries and three
 * pages, but nothing is read until the first show, when Apri adds the pages of the chosen mode and
 * opens their queries. Mode, captions, parameters and PrendiRiga must therefore be set before the
 * form is shown. When PrendiRiga is set, choosing a purchase row packs it into a RigaAcquisto,
 * passes it on and closes the form.
 */
#include "masterdata/Variazioni.h"

#include "app/Dati.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/TabOrder.h"

#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Joins the four tables of the purchase query and limits it to one article and one supplier. It
// must stay a single entry of the SQL list, at index 2, because AcquistiArticolo replaces it by
// that number.
const QString kAcquistiWhere =
    QStringLiteral("where m.id_mag=c.id_mag and c.causale='Acquisto' and m.codicearticolo=:prod and "
                   "m.serieprima=r.serieprima and r.codice=f.cod_cli and f.cod_cli=:forn");

// Builds a page holding one grid and returns the grid through the reference. The page has no
// parent here; it gets one when Apri adds it to the tab widget.
QWidget *Pagina(ui::DBGrid *&grid, db::Dataset *dataset, const QList<ui::GridColumn> &columns)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    grid = new ui::DBGrid(page);
    grid->SetDataset(dataset);
    grid->SetColumns(columns);
    layout->addWidget(grid);
    return page;
}

} // namespace

TFVariazioni::TFVariazioni(QWidget *owner) : QDialog(owner)
{
    using db::FieldType;
    setObjectName(QStringLiteral("FVariazioni"));
    setWindowTitle(QStringLiteral("Storia Variazioni Prezzo"));
    // This query and QueryManutenzione both read a table called variazioni, but in different
    // databases and with different columns, so their SQL can't be exchanged.
    QueryAggiornamenti = new db::Query(Dati->Database4, this);
    QueryAggiornamenti->SetSQL(QStringList{QStringLiteral("select * from variazioni"),
                                           QStringLiteral("where codice=:Prod and Fornitore=:Forn"),
                                           QStringLiteral("order by datavalidita desc")});
    QueryAcquisti = new db::Query(Dati->Database2, this);
    // The four discounts apply one after the other, then the value discount is subtracted. With 2
    // packages of 12 at 1.50, sc1 10, sc2 5, the others 0 and valoreomaggioie 0.78: 36 becomes
    // 32.40, then 30.78, then 30.00. One free package of 12 brings quantita to 36, while qntpag is
    // 24 and qntoma 12. Each result is also multiplied by moltiplicatore, which may turn its sign.
    QueryAcquisti->SetSQL(QStringList{
        QStringLiteral(
            "select "
            "r.datadoc,r.tipodoc,((m.colli*m.confezione+m.colliomaggio*m.confezioneomaggio)*c.moltiplicatore)"
            " "
            "as "
            "quantita,(((((((m.colli*m.confezione*m.unitarioie)*(1-m.sc1/100))*(1-m.sc2/100))*(1-m.sc3/100))*"
            "(1-m.sc4/100))-valoreomaggioie)*c.moltiplicatore) as "
            "valore,m.divisa,m.unitarioie,m.sc1,m.sc2,m.sc3,"
            "m.sc4,m.valoreomaggioie,m.valoreomaggioic,m.unitarioic,((m.colli*m.confezione)*c.moltiplicatore)"
            " as "
            "qntpag,((m.colliomaggio*m.confezioneomaggio)*c.moltiplicatore) as qntoma"),
        QStringLiteral("from magazzino m,codmag c,fatture r,fornitori f"), kAcquistiWhere,
        QStringLiteral("order by datadoc desc")});
    QueryAcquisti->AddCalcField(QStringLiteral("ACQUISTO"), FieldType::Float);
    QueryAcquisti->AddCalcField(QStringLiteral("PAGATI"), FieldType::Float);
    QueryAcquisti->AddCalcField(QStringLiteral("GRATIS"), FieldType::Float);
    QueryAcquisti->AddCalcField(QStringLiteral("PEZZI"), FieldType::Float);
    QueryAcquisti->OnCalcFields = [](db::Dataset &ds) {
        const double quantita = ds.FieldByName(QStringLiteral("QUANTITA")).AsFloat();
        // Without a quantity there is no unit price: returning here avoids a division by zero and
        // leaves all four calculated fields unset.
        if (quantita == 0) return;
        // The final unit price spreads the discounted value over paid and free pieces alike: 30.00
        // over 36 pieces gives about 0.83, not 30.00 over the 24 paid. The absolute value makes
        // rows with a negative multiplier show positive figures.
        ds.FieldByName(QStringLiteral("ACQUISTO"))
            .SetValue(std::abs(ds.FieldByName(QStringLiteral("VALORE")).AsFloat() / quantita));
        ds.FieldByName(QStringLiteral("PEZZI")).SetValue(std::abs(quantita));
        ds.FieldByName(QStringLiteral("PAGATI"))
            .SetValue(std::abs(ds.FieldByName(QStringLiteral("QNTPAG")).AsFloat()));
        ds.FieldByName(QStringLiteral("GRATIS"))
            .SetValue(std::abs(ds.FieldByName(QStringLiteral("QNTOMA")).AsFloat()));
    };
    QueryManutenzione = new db::Query(Dati->Database2, this);
    QueryManutenzione->SetSQL(
        QStringList{QStringLiteral("select datatx,oratx,divisa,prezzo,azione,promozione"),
                    QStringLiteral("from variazioni"), QStringLiteral("where cod_art=:prod"),
                    QStringLiteral("order by datatx desc,oratx desc")});
    QueryManutenzione->AddCalcField(QStringLiteral("TIPO"), FieldType::String, 15);
    QueryManutenzione->OnCalcFields = [](db::Dataset &ds) {
        const QString azione = ds.FieldByName(QStringLiteral("AZIONE")).AsString();
        // A code other than these three gives an empty text, so the row still appears, without an
        // action.
        ds.FieldByName(QStringLiteral("TIPO"))
            .SetValue(azione == QStringLiteral("I")   ? QStringLiteral("Inserimento")
                      : azione == QStringLiteral("V") ? QStringLiteral("Variazione")
                      : azione == QStringLiteral("C") ? QStringLiteral("Cancellazione")
                                                      : QString());
    };

    auto *layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    TabAggiornamenti = Pagina(GridAggiornamenti, QueryAggiornamenti,
                              {{QStringLiteral("DATAVALIDITA"), QStringLiteral("Inizio Validità")},
                               {QStringLiteral("DIVISA"), QStringLiteral("Divisa")},
                               {QStringLiteral("ACQUISTO"), QStringLiteral("Prezzo Iva E.")},
                               {QStringLiteral("NOMEFILE"), QStringLiteral("File Variazione")}});
    // The query also selects UNITARIOIC and VALOREOMAGGIOIC, which have no column here;
    // GridAcquistiChosen reads them, so they must stay in the select.
    TabAcquisti = Pagina(GridAcquisti, QueryAcquisti,
                         {{QStringLiteral("DATADOC"), QStringLiteral("DATADOC")},
                          {QStringLiteral("TIPODOC"), QStringLiteral("TIPODOC")},
                          {QStringLiteral("DIVISA"), QStringLiteral("DIVISA")},
                          {QStringLiteral("ACQUISTO"), QStringLiteral("Finito Iva E.")},
                          {QStringLiteral("PAGATI"), QStringLiteral("Quantità")},
                          {QStringLiteral("GRATIS"), QStringLiteral("Omaggio")},
                          {QStringLiteral("PEZZI"), QStringLiteral("Totale Qnt.")},
                          {QStringLiteral("UNITARIOIE"), QStringLiteral("Unitario Iva E.")},
                          {QStringLiteral("SC1"), QStringLiteral("Sc1%")},
                          {QStringLiteral("SC2"), QStringLiteral("Sc2%")},
                          {QStringLiteral("SC3"), QStringLiteral("Sc3%")},
                          {QStringLiteral("SC4"), QStringLiteral("Sc4%")},
                          {QStringLiteral("VALOREOMAGGIOIE"), QStringLiteral("Sc.Valore")}});
    TabManutenzione = Pagina(GridManutenzione, QueryManutenzione,
                             {{QStringLiteral("DATATX"), QStringLiteral("Inizio Validità")},
                              {QStringLiteral("ORATX"), QStringLiteral("Orario")},
                              {QStringLiteral("DIVISA"), QStringLiteral("Divisa")},
                              {QStringLiteral("PREZZO"), QStringLiteral("Vendita Iva C.")},
                              {QStringLiteral("PROMOZIONE"), QStringLiteral("Off.")},
                              {QStringLiteral("TIPO"), QStringLiteral("Azione")}});
    connect(GridAcquisti, &ui::DBGrid::Chosen, this, &TFVariazioni::GridAcquistiChosen);
    layout->addWidget(PageControl1, 1);
    BitBtnChiudi = new QPushButton(QStringLiteral("&Chiudi"), this);
    BitBtnChiudi->setDefault(true);
    connect(BitBtnChiudi, &QPushButton::clicked, this, &QDialog::accept);
    ui::SetCancelButton(this, BitBtnChiudi);
    layout->addLayout(ui::ButtonRow({BitBtnChiudi}));
    resize(820, 420);
}

TFVariazioni::~TFVariazioni() = default;

void TFVariazioni::AcquistiArticolo(int codArt)
{
    // The new condition has no :forn, so only prod is left to set. The parameter is set after the
    // SQL it belongs to, and both must be in place before Apri opens the query.
    QueryAcquisti->SetSQLLine(2, QStringLiteral("where m.id_mag=c.id_mag and c.causale='Acquisto' and "
                                                "m.codicearticolo=:prod and m.serieprima=r.serieprima and "
                                                "r.codice=f.cod_cli"));
    QueryAcquisti->ParamByName(QStringLiteral("prod")).SetAsInteger(codArt);
}

void TFVariazioni::Apri()
{
    // QTabWidget::clear takes the pages out without deleting them, so the page pointers stay valid
    // and can be added again.
    PageControl1->clear();
    if (AggiornamentiRicevuti)
        PageControl1->addTab(TabAggiornamenti, QStringLiteral("Aggiornamenti Ricevuti"));
    PageControl1->addTab(TabAcquisti, TitoloRegistro);
    if (!AggiornamentiRicevuti) PageControl1->addTab(TabManutenzione, QStringLiteral("Manutenzione POS"));
    QueryAcquisti->Open();
    (AggiornamentiRicevuti ? QueryAggiornamenti : QueryManutenzione)->Open();
    // The pages join the window only now, and a widget that joins a window is chained after
    // everything it already holds: Tab would go from the tabs to "&Chiudi" past the grid.
    ui::TabAsLaidOut(this);
    // Runs after the queries are opened, since formats are given only to fields of active
    // datasets. One of the three queries stays closed in either mode, and not every query has all
    // four names, hence both tests.
    for (db::Dataset *ds :
         {static_cast<db::Dataset *>(QueryAggiornamenti), static_cast<db::Dataset *>(QueryAcquisti),
          static_cast<db::Dataset *>(QueryManutenzione)})
        for (const char *campo : {"ACQUISTO", "PREZZO", "UNITARIOIE", "VALOREOMAGGIOIE"})
            if (db::Field *f = ds->FindField(QLatin1String(campo)); f != nullptr && ds->Active())
                Dati->Display(*f);
    if (PrendiRiga) {
        PageControl1->setCurrentWidget(TabAcquisti);
        GridAcquisti->setFocus();
    } else {
        // Index 0 depends on the mode: the received updates when they are shown, otherwise the
        // purchases, with the till rows on the second tab.
        PageControl1->setCurrentIndex(0);
    }
}

void TFVariazioni::GridAcquistiChosen()
{
    // Without PrendiRiga the history is for reading only, and choosing a row does nothing.
    if (!PrendiRiga || !QueryAcquisti->Active() || QueryAcquisti->IsEmpty()) return;
    const auto valore = [this](const char *name) {
        return QueryAcquisti->FieldByName(QLatin1String(name)).AsFloat();
    };
    RigaAcquisto riga;
    riga.divisa = QueryAcquisti->FieldByName(QStringLiteral("DIVISA")).AsString().trimmed();
    // The row carries the undiscounted unit prices and the separate discounts, not the calculated
    // ACQUISTO, so the receiver can apply them itself.
    riga.unitarioIE = valore("UNITARIOIE");
    riga.unitarioIC = valore("UNITARIOIC");
    riga.sc1 = valore("SC1");
    riga.sc2 = valore("SC2");
    riga.sc3 = valore("SC3");
    riga.sc4 = valore("SC4");
    riga.valoreOmaggioIE = valore("VALOREOMAGGIOIE");
    riga.valoreOmaggioIC = valore("VALOREOMAGGIOIC");
    // The form closes only when the handler has run through; if it fails, the history stays open
    // on the same row.
    if (ui::Guarded([&] { PrendiRiga(riga); })) accept();
}

void TFVariazioni::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown) return;
    // A form can be shown more than once, but tabs and queries are set up once. The flag is set
    // before Apri, so a failed opening is not tried again at the next show.
    m_shown = true;
    ui::Guarded([this] { Apri(); });
}
