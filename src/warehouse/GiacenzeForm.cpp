/*
 * Shows one article's stock, its details and its movements by causale on three pages, each with a
 * grid over its own query. ApriGiacenze must set CodArt before the window is shown, because the
 * first show binds it and opens the queries. The stock query opens first: under advanced codes its
 * current row supplies the supplier code that restricts the other two. Movement rows are completed
 * from m_costi, which is therefore read before their query opens. Changing page, refreshing the
 * period or closing the movement list reloads the data through the same two methods.
 */
#include "warehouse/GiacenzeForm.h"

#include "app/Dati.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "platform/core/Italian.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "printing/Periodo.h"
#include "printing/Stampa.h"
#include "warehouse/Movimenti.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QVBoxLayout>

using db::FieldType;
namespace giacenze = warehouse::giacenze;

// Builds queries, fields, widgets and connections without reading the article's data, since CodArt
// isn't set yet when the constructor calls this. The SQL and the grid columns follow in FormShow,
// when the settings that shape them are read.
void TFGiacenze::BuildUi()
{
    setWindowTitle(QStringLiteral("Giacenza Articolo"));
    Query1 = new db::Query(Dati->Database2, this);
    Query2 = new db::Query(Dati->Database2, this);
    Query3 = new db::Query(Dati->Database2, this);
    Query1->AddField(QStringLiteral("QUANTITA")).SetDisplayFormat(QStringLiteral("#####0.00"));
    Query3->AddField(QStringLiteral("GIACENZA")).SetDisplayFormat(QStringLiteral("#####0.00"));
    Query3->AddCalcField(QStringLiteral("Scadenza"), FieldType::Date);
    // Runs one lookup for each row calculated, with the row's DETTAGLIO as the batch number.
    // Without TRACCIABILITA it returns at once, and FormShow leaves the column out under the same
    // setting.
    Query3->OnCalcFields = [this](db::Dataset &d) {
        if (!app::SettingYes(QStringLiteral("TRACCIABILITA"))) return;
        // The batch of this article: another article's batch may share the number.
        d.FieldByName(QStringLiteral("Scadenza"))
            .SetValue(Dati->Database2->SelectValue(
                QStringLiteral(
                    "SELECT CAST(SCADENZA AS DATE) FROM LOTTI WHERE NUMEROLOTTO = ? AND CODICEARTICOLO = ?"),
                {d.FieldByName(QStringLiteral("DETTAGLIO")).AsString(), CodArt}));
    };
    Query2->AddField(QStringLiteral("QUANTITA")).SetDisplayFormat(QStringLiteral("#####0.00"));
    // The session's own number format applies to the value and price columns; the fixed one is
    // used when the session has none.
    const QString formato = [] {
        const QString f = app::CurrentSession().formats.display;
        return f.isEmpty() ? QStringLiteral("###,###,##0.00") : f;
    }();
    Query2->AddField(QStringLiteral("VALORE")).SetDisplayFormat(formato);
    Query2->AddCalcField(QStringLiteral("Media"), FieldType::Float)
        .SetDisplayFormat(formato)
        .SetDisplayLabel(QStringLiteral("Prezzo Medio"));
    Query2->AddCalcField(QStringLiteral("Lifo"), FieldType::Float)
        .SetDisplayFormat(formato)
        .SetDisplayLabel(QStringLiteral("Prezzo LIFO"));
    Query2->AddCalcField(QStringLiteral("Ultimo"), FieldType::Float)
        .SetDisplayFormat(formato)
        .SetDisplayLabel(QStringLiteral("Prezzo Ultimo"));
    Query2->AddCalcField(QStringLiteral("Data"), FieldType::Date)
        .SetDisplayLabel(QStringLiteral("Data Ultimo"));
    // Uses the m_costi held at the moment of calculation, so new costs must be in place before
    // Query2 is opened.
    Query2->OnCalcFields = [this](db::Dataset &d) {
        const giacenze::Prezzi p =
            giacenze::CalcolaPrezzi(d.FieldByName(QStringLiteral("CAUSALE")).AsString(),
                                    d.FieldByName(QStringLiteral("VALORE")).AsFloat(),
                                    d.FieldByName(QStringLiteral("QUANTITA")).AsFloat(), m_costi);
        // An empty optional is written as null, so the cell stays blank instead of showing a price
        // or markup of 0.
        auto metti = [&d](const char *campo, const std::optional<double> &v) {
            d.FieldByName(QLatin1String(campo)).SetValue(v ? QVariant(*v) : QVariant());
        };
        metti("Media", p.media);
        metti("Lifo", p.lifo);
        metti("Ultimo", p.ultimo);
        d.FieldByName(QStringLiteral("Data")).SetValue(p.data.isValid() ? QVariant(p.data) : QVariant());
    };

    PageControl1 = new QTabWidget(this);
    TabGiacenze = new QWidget;
    TabDettagli = new QWidget;
    TabMovimenti = new QWidget;
    DBGrid1 = new ui::DBGrid(TabGiacenze);
    DBGrid1->SetDataset(Query1);
    DBGrid3 = new ui::DBGrid(TabDettagli);
    DBGrid3->SetDataset(Query3);
    DBGrid2 = new ui::DBGrid(TabMovimenti);
    DBGrid2->SetDataset(Query2);
    for (auto [pagina, griglia] :
         {std::pair{TabGiacenze, DBGrid1}, {TabDettagli, DBGrid3}, {TabMovimenti, DBGrid2}})
        (new QVBoxLayout(pagina))->addWidget(griglia);
    PageControl1->addTab(TabGiacenze, QStringLiteral("&Giacenze"));
    PageControl1->addTab(TabDettagli, QStringLiteral(" &Dettagli "));
    PageControl1->addTab(TabMovimenti, QStringLiteral(" &Movimenti "));

    Periodo = new QGroupBox(this);
    RadioButton1 = new QRadioButton(QStringLiteral("Tutti i movimenti"), Periodo);
    RadioButton2 = new QRadioButton(QStringLiteral("Solo Periodo"), Periodo);
    RadioButton1->setChecked(true);
    MaskEdit1 = new QLineEdit(Periodo);
    MaskEdit2 = new QLineEdit(Periodo);
    // The fields start disabled to match RadioButton1 being checked. The toggled handler reacts
    // only to a later change, so it wouldn't set this first state.
    for (QLineEdit *e : {MaskEdit1, MaskEdit2}) {
        e->setInputMask(QStringLiteral("99/99/9999;_"));
        e->setEnabled(false);
    }
    Aggiorna = new QPushButton(QStringLiteral("&Aggiorna"), Periodo);
    auto *periodo = new QGridLayout(Periodo);
    periodo->addWidget(RadioButton1, 0, 0);
    periodo->addWidget(RadioButton2, 1, 0);
    ui::AddLabelled(periodo, 0, 1, QStringLiteral("dal"), MaskEdit1);
    ui::AddLabelled(periodo, 1, 1, QStringLiteral("al"), MaskEdit2);
    periodo->addWidget(Aggiorna, 0, 3, 2, 1);
    Periodo->setVisible(false);

    Stampa = new QPushButton(QStringLiteral("&Stampa"), this);
    Esci = new QPushButton(QStringLiteral("&Esci"), this);
    // Push buttons in a QDialog are auto-default, so without this Enter in a date field could
    // press one of them.
    for (QPushButton *b : {Aggiorna, Stampa, Esci})
        b->setAutoDefault(false);
    ui::SetCancelButton(this, Esci);
    connect(Esci, &QPushButton::clicked, this, &QDialog::reject);
    connect(Stampa, &QPushButton::clicked, this, &TFGiacenze::StampaClick);
    connect(Aggiorna, &QPushButton::clicked, this, &TFGiacenze::AggiornaClick);
    // The two radio buttons exclude each other, so this one signal covers both directions:
    // choosing "Tutti i movimenti" unchecks RadioButton2 and disables the dates.
    connect(RadioButton2, &QRadioButton::toggled, this, [this](bool on) {
        MaskEdit1->setEnabled(on);
        MaskEdit2->setEnabled(on);
    });
    // Connected after the tabs are added, because inserting the first tab already emits
    // currentChanged. Each page change reloads the details for the current stock row, and the
    // period box shows only on the movements page.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        ui::Guarded([&] { SeguiCodice(); });
        Periodo->setVisible(PageControl1->currentWidget() == TabMovimenti);
    });
    connect(DBGrid1, &ui::DBGrid::Chosen, this, &TFGiacenze::ScegliGiacenza);
    connect(DBGrid2, &ui::DBGrid::Chosen, this, &TFGiacenze::ApriMovimenti);
    connect(DBGrid2, &ui::DBGrid::ButtonClicked, this, [this] { ApriMovimenti(); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addWidget(Periodo);
    layout->addLayout(ui::ButtonRow({Stampa, Esci}));
    resize(820, 420);
}

// The period fields start from the search dates in the preferences, but no period applies until
// "Solo Periodo" is chosen.
TFGiacenze::TFGiacenze(QWidget *owner) : QDialog(owner)
{
    BuildUi();
    ui::Guarded([&] {
        MaskEdit1->setText(FormatDate(Dati->Preferiti->FieldByName(QStringLiteral("Inizio_Ric")).AsDate()));
        MaskEdit2->setText(FormatDate(Dati->Preferiti->FieldByName(QStringLiteral("Fine_Ric")).AsDate()));
    });
}

TFGiacenze::~TFGiacenze() = default;

void TFGiacenze::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window can receive further show events, for example when restored after being minimised.
    // The flag is set before loading, so FormShow runs once even if it fails.
    if (m_shown) return;
    m_shown = true;
    ui::Guarded([&] { FormShow(); });
}

// The order matters: the mode is read first because it shapes the SQL of all three queries, and
// Query1 is opened before the calls that take COD_ALT from its current row.
void TFGiacenze::FormShow()
{
    m_modo.avanzata = app::SettingYes(QStringLiteral("GestioneAvanzataCodici"));
    m_modo.media = app::SettingYes(QStringLiteral("MEDIA"));
    Query1->SetSQL(giacenze::SqlGiacenza(m_modo));
    Query1->ParamByName(QStringLiteral("Articolo")).SetValue(CodArt);
    Query1->Open();
    DBGrid1->SetColumns(
        {{m_modo.avanzata ? QStringLiteral("ID_FOR") : QStringLiteral("ID_ART"), QStringLiteral("Codice")},
         {QStringLiteral("QUANTITA"), QString::fromUtf8("Giacenza")},
         {QStringLiteral("CONFEZIONE"), QStringLiteral("Confezione")}});
    // Only the text is set here; SeguiCodice binds the parameters and opens the query.
    Query3->SetSQL(giacenze::SqlDettagli(m_modo));
    // SeguiCodice reloads the movements only under advanced codes, so without this call the
    // movements page would be empty in the plain mode.
    ApriMovimentiCausali();
    SeguiCodice();
    // An article whose DETTAGLI isn't "S" gets neither the details page nor the print button.
    const bool dettagli =
        Dati->Database2
            ->SelectValue(QStringLiteral("SELECT DETTAGLI FROM ARTICOLI WHERE COD_ART = ?"), {CodArt})
            .toString() == QLatin1String("S");
    PageControl1->setTabVisible(PageControl1->indexOf(TabDettagli), dettagli);
    Stampa->setVisible(dettagli);
    QList<ui::GridColumn> colonne{{QStringLiteral("DETTAGLIO"), QStringLiteral("Dettaglio")},
                                  {QStringLiteral("GIACENZA"), QStringLiteral("Giacenza")}};
    if (app::SettingYes(QStringLiteral("TRACCIABILITA")))
        colonne << ui::GridColumn{QStringLiteral("Scadenza"), QStringLiteral("Scadenza")};
    DBGrid3->SetColumns(colonne);
    DBGrid2->SetColumns({{QStringLiteral("DES_MAG"), QStringLiteral("Causale")},
                         {QStringLiteral("QUANTITA"), QString::fromUtf8("Quantità")},
                         {QStringLiteral("VALORE"), QStringLiteral("Valore Scambi")},
                         {.field = QStringLiteral("NUMERO"), .title = QStringLiteral("Mov."), .button = true},
                         {QStringLiteral("Media"), QStringLiteral("Medio")},
                         {QStringLiteral("Lifo"), QStringLiteral("Scorte -  %")},
                         {QStringLiteral("Ultimo"), QStringLiteral("Ultimo -  %")},
                         {QStringLiteral("Data"), QStringLiteral("Data")}});
    PageControl1->setCurrentWidget(TabGiacenze);
    DBGrid1->setFocus();
}

// The two dates are written only when the result is true. On false they keep the caller's values,
// so they may be used only together with the flag.
bool TFGiacenze::PeriodoScelto(QDate &dal, QDate &al) const
{
    if (!RadioButton2->isChecked()) return false;
    dal = ParseDate(MaskEdit1->text());
    al = ParseDate(MaskEdit2->text());
    return true;
}

void TFGiacenze::ApriMovimentiCausali()
{
    QDate dal, al;
    const bool periodo = PeriodoScelto(dal, al);
    // The costs every row is compared with, read once per opening.
    m_costi = giacenze::LeggiCosti(*Dati->Database2, CodArt, Dati->Giacenza(CodArt), QDate::currentDate());
    // The text depends on the mode and the period, and with it the parameters that exist. That is
    // why the query is closed and given its SQL before anything is bound, and why each optional
    // parameter is bound under the condition that put it in the text.
    Query2->Close();
    Query2->SetSQL(giacenze::SqlMovimenti(m_modo, periodo));
    Query2->ParamByName(QStringLiteral("Articolo")).SetValue(CodArt);
    if (periodo) {
        Query2->ParamByName(QStringLiteral("Inizio")).SetValue(QDateTime(dal, QTime(0, 0)));
        Query2->ParamByName(QStringLiteral("Fine")).SetValue(giacenze::FineGiornata(al));
    }
    // Without a stock row there is no current COD_ALT to read, so 0 is bound.
    if (m_modo.avanzata)
        Query2->ParamByName(QStringLiteral("Prodotto"))
            .SetValue(Query1->IsEmpty() ? 0 : Query1->FieldByName(QStringLiteral("COD_ALT")).AsInteger());
    Query2->Open();
}

// Brings the dependent queries in line with the stock row now selected. It does nothing while
// Query1 is closed, as with a page change before the stock has been loaded. Under advanced codes
// the movements are reloaded too, because they are restricted to the same supplier code.
void TFGiacenze::SeguiCodice()
{
    if (!Query1->Active()) return;
    Query3->Close();
    Query3->ParamByName(QStringLiteral("prodotto")).SetValue(CodArt);
    if (m_modo.avanzata) {
        Query3->ParamByName(QStringLiteral("codalt"))
            .SetValue(Query1->IsEmpty() ? 0 : Query1->FieldByName(QStringLiteral("COD_ALT")).AsInteger());
        ApriMovimentiCausali();
    }
    Query3->Open();
}

// Moving to the movements page also fires currentChanged, which makes the period box visible.
void TFGiacenze::ScegliGiacenza()
{
    ui::Guarded([&] { SeguiCodice(); });
    PageControl1->setCurrentWidget(TabMovimenti);
}

// The dates are checked only when they will be used; if they are refused, the grid keeps the
// movements it had.
void TFGiacenze::AggiornaClick()
{
    if (RadioButton2->isChecked() && !printing::ControllaPeriodo(MaskEdit1, MaskEdit2)) return;
    ui::Guarded([&] { ApriMovimentiCausali(); });
}

// Opens the movement list of the causale on the current row, handing on the same price setting and
// period so that it selects by the same rules as the row's totals.
void TFGiacenze::ApriMovimenti()
{
    if (!Query2->Active() || Query2->IsEmpty()) return;
    ui::Guarded([&] {
        // The pointer is declared outside the inner block so that the window outlives it, while
        // the BusyCursor ends with the block, before the user starts working in the list.
        std::unique_ptr<TFMovimenti> movimenti;
        {
            ui::BusyCursor busy;
            movimenti = std::make_unique<TFMovimenti>(this);
            QDate dal, al;
            const bool periodo = PeriodoScelto(dal, al);
            movimenti->Prepara(CodArt, Query2->FieldByName(QStringLiteral("ID_MAG")).AsString(), m_modo.media,
                               periodo, dal, al);
            movimenti->setWindowTitle(Query2->FieldByName(QStringLiteral("DES_MAG")).AsString() +
                                      QStringLiteral(" ") + windowTitle());
        }
        ui::ShowModal(movimenti.get());
    });
    // The movements may have been corrected meanwhile.
    ui::Guarded([&] {
        // This reads the costs again as well as the movements, since a corrected quantity changes
        // the stock passed to ACQUISTI. Query1 is refreshed for the same reason.
        ApriMovimentiCausali();
        Query1->Refresh();
    });
}

void TFGiacenze::StampaClick()
{
    printing::StampaReport(this, 86);
}

namespace warehouse {

// CodArt is set between construction and ShowModal because FormShow needs it. The title replaces
// the one from BuildUi and also ends up in the caption of the movement list. The call returns when
// the window is closed, and the form is destroyed with it.
void ApriGiacenze(QWidget *owner, int codArt, const QString &titolo)
{
    TFGiacenze form(owner);
    form.setWindowTitle(titolo);
    form.CodArt = codArt;
    ui::ShowModal(&form);
}

} // namespace warehouse
