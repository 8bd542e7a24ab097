/*
 * Builds a modal purchase guide for one article: its suppliers on top, and below them its past
 * purchases with weekly sales, plus an optional supplier catalogue tab. ApriGuida creates the
 * dialog, Imposta binds the article to the queries, and the first showEvent opens them, so Imposta
 * has to run before the dialog is shown. Moving through the supplier rows makes Catalogo reload
 * the catalogue for the current one, while the OnCalcFields handlers fill the derived columns.
 * GrigliaAttiva ties focus to ordering: eventFilter and the key handling record which grid was
 * last entered, and OrdinaClick reads the order's supplier, quantity and price from that grid.
 */
#include "orders/Look.h"

#include "app/ApertureArticolo.h"
#include "app/Dati.h"
#include "app/ReportRegistry.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "orders/GuidaDati.h"
#include "orders/Icone.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "printing/RDialog.h"
#include "printing/Stampa.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QVBoxLayout>

namespace orders {

namespace {

// Byte array values are decoded as UTF-8 and anything else goes through the variant's own
// conversion. A null value gives an empty string.
QString Testo(const QVariant &v)
{
    if (v.typeId() == QMetaType::QByteArray) return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

// Reads a yes/no preference by field name. A missing dataset, a closed one or an unknown field all
// count as false, so callers need no checks of their own.
bool Preferito(const char *nome)
{
    if (Dati->Preferiti == nullptr || !Dati->Preferiti->Active()) return false;
    db::Field *f = Dati->Preferiti->FindField(QLatin1String(nome));
    return f != nullptr && f->AsBoolean();
}

// The catalogue lives on a connection of its own that may be absent. BuildUi uses this to choose
// the database for Query2, and Catalogo asks again before opening it.
bool CatalogoDisponibile()
{
    return Dati->Database4 != nullptr && Dati->Database4->Connected();
}

} // namespace

// With ordinabile false the guide only informs. The two order commands are switched off after
// BuildUi because BuildUi sets their enabled state itself and would overwrite an earlier choice.
TFLook::TFLook(QWidget *owner, bool situazione, bool ordinabile) : QDialog(owner), m_situazione(situazione)
{
    setObjectName(QStringLiteral("FLook"));
    BuildUi();
    if (!ordinabile) {
        Ordina->setEnabled(false);
        Segnala1->setEnabled(false);
    }
}

// Creates the queries first, then the grids bound to them, the layout, the menu and finally the
// connections. No grid query is opened here, since the article is not known until Imposta.
void TFLook::BuildUi()
{
    setWindowTitle(QStringLiteral("Guida all'acquisto"));
    Label1 = new QLabel(this);
    Label2 = new QLabel(this);
    db::Database *main = Dati->Database2;
    QSqlQuery m = main->Run(QStringLiteral("SELECT CIFREDECIMALI FROM MODELLI WHERE CODICE = ?"),
                            {app::Setting(QStringLiteral("ModelloOrd"))});
    // The value is copied out before finish() releases the statement. With no matching model row
    // an invalid variant goes on to DecimaliGuida together with the DecimaliPrezzo setting.
    const QVariant cifre = db::Avanti(m) ? m.value(0) : QVariant();
    m.finish();
    const int decimali = DecimaliGuida(cifre, app::Setting(QStringLiteral("DecimaliPrezzo")));

    Query1 = new db::Query(main, this);
    Query1->SetSQL(SqlFornitoriGuida());
    TDati::Display3(Query1->AddField(QStringLiteral("FINITO")), decimali);
    Query1->AddCalcField(QStringLiteral("Div"), db::FieldType::String, 4);
    CampoIcone(*Query1, QStringLiteral("Icone0"));
    Query1->AddCalcField(QStringLiteral("Offerta"), db::FieldType::String, 1);
    Query1->OnCalcFields = [this](db::Dataset &) { CalcolaFornitore(); };
    Query3 = new db::Query(main, this);
    Query3->SetSQL(SqlAcquistiGuida());
    // Medio is worked out from the row's VALORE and QUANTITA. OrdinaClick later reads the same
    // field as the price to propose when ordering from a past purchase.
    TDati::Display3(Query3->AddCalcField(QStringLiteral("Medio"), db::FieldType::Float), decimali);
    Query3->OnCalcFields = [this](db::Dataset &ds) {
        ds.FieldByName(QStringLiteral("Medio"))
            .SetAsFloat(Medio(ds.FieldByName(QStringLiteral("VALORE")).AsFloat(),
                              ds.FieldByName(QStringLiteral("QUANTITA")).AsFloat()));
    };
    Query4 = new db::Query(main, this);
    Query4->SetSQL(SqlVenditeGuida());
    // Without the catalogue connection Query2 is still built, on the main database, so that its
    // grid, fields and parameter exist for the rest of the code. Catalogo does not open it while
    // the connection is down.
    Query2 = new db::Query(CatalogoDisponibile() ? Dati->Database4 : main, this);
    Query2->SetSQL(SqlCatalogoGuida());
    for (const char *nome : {"PrezzoA", "PrezzoO", "Costo", "Sc1Cos", "Sc2Cos"})
        Query2->AddCalcField(QLatin1String(nome), db::FieldType::Float);
    Query2->AddCalcField(QStringLiteral("Fornitrice"), db::FieldType::String, 40);
    Query2->AddCalcField(QStringLiteral("Ult_List"), db::FieldType::Date);
    CampoIcone(*Query2, QStringLiteral("Icone0"));
    Query2->AddCalcField(QStringLiteral("Offerta"), db::FieldType::String, 1);
    Query2->OnCalcFields = [this](db::Dataset &) { CalcolaCatalogo(); };
    // The standard VAT rate is read once as a whole percentage and reused for each catalogue row.
    // If the preference or the rate has no value, toInt gives 0 and the VAT-inclusive prices equal
    // the net ones.
    m_aliquota =
        main->SelectValue(QStringLiteral("SELECT ALI_IVA FROM IVA WHERE COD_IVA = ?"),
                          {Dati->Preferiti != nullptr && Dati->Preferiti->Active() &&
                                   Dati->Preferiti->FindField(QStringLiteral("AliquotaIvaStandard"))
                               ? Dati->Preferiti->FieldByName(QStringLiteral("AliquotaIvaStandard")).Value()
                               : QVariant()})
            .toInt();

    // Each grid gets this dialog as event filter; without it eventFilter would see neither the
    // focus changes that keep GrigliaAttiva current nor the Tab and Enter keys.
    auto griglia = [this](db::Query *q, const char *nome) {
        auto *g = new ui::DBGrid(this);
        g->setObjectName(QLatin1String(nome));
        g->SetDataset(q);
        g->installEventFilter(this);
        return g;
    };
    DBGrid1 = griglia(Query1, "DBGrid1");
    DBGrid1->SetColumns({{QStringLiteral("Icone0"), QStringLiteral(" ")},
                         {QStringLiteral("ID_FOR"), QStringLiteral("Codice")},
                         {QStringLiteral("Div"), QStringLiteral("Divisa")},
                         {QStringLiteral("FINITO"), QStringLiteral("Finito Iva E.")},
                         {QStringLiteral("Offerta"), QStringLiteral(" ")},
                         {QStringLiteral("SPESE"), QStringLiteral("% Spese")},
                         {QStringLiteral("LOTTOMIN"), QStringLiteral("Ordine Min.")},
                         {QStringLiteral("NOMINATIVO"), QStringLiteral("Fornitore")},
                         {QStringLiteral("DATAVAL"), QStringLiteral("Fino al")},
                         {QStringLiteral("ULTVAR"), QStringLiteral("Data Var.")}});
    // The delegate is tied to a position, not to a field: column 0 is Icone0 in the list above.
    // Moving that column means changing this index too.
    DBGrid1->setItemDelegateForColumn(0, new DelegatoIcone(this));
    DBGrid2 = griglia(Query2, "DBGrid2");
    DBGrid2->SetColumns({{QStringLiteral("CODICE"), QStringLiteral("Codice")},
                         {QStringLiteral("DIVISA"), QStringLiteral("Divisa")},
                         {QStringLiteral("Icone0"), QStringLiteral(" ")},
                         {QStringLiteral("Offerta"), QStringLiteral(" ")},
                         {QStringLiteral("Fornitrice"), QStringLiteral("Ditta Fornitrice")},
                         {QStringLiteral("LOTTOMIN"), QStringLiteral("Lotto Min.")},
                         {QStringLiteral("Costo"), QStringLiteral("Acquisto")},
                         {QStringLiteral("Sc1Cos"), QStringLiteral("Sc.1%")},
                         {QStringLiteral("Sc2Cos"), QStringLiteral("Sc.2%")},
                         {QStringLiteral("DESCRIZIONE"), QStringLiteral("Descrizione")},
                         {QStringLiteral("DATAVAL"), QStringLiteral("Fino al")},
                         {QStringLiteral("ULT_VAR"), QStringLiteral("Data Var.")}});
    DBGrid3 = griglia(Query3, "DBGrid3");
    DBGrid3->SetColumns({{QStringLiteral("DATADOC"), QStringLiteral("Data")},
                         {QStringLiteral("TIPODOC"), QStringLiteral("Tipo Documento")},
                         {QStringLiteral("NOMINATIVO"), QStringLiteral("Nominativo")},
                         {QStringLiteral("QUANTITA"), QStringLiteral("Quantità")},
                         {QStringLiteral("Medio"), QStringLiteral("Prezzo")},
                         {QStringLiteral("ID_FOR"), QStringLiteral("Codice Prodotto")},
                         {QStringLiteral("NUMDOC"), QStringLiteral("Nr. Doc.")}});
    DBGrid4 = griglia(Query4, "DBGrid4");
    DBGrid4->SetColumns({{QStringLiteral("ANNO"), QStringLiteral("Anno")},
                         {QStringLiteral("RIF"), QStringLiteral("Sett.")},
                         {QStringLiteral("QNT"), QStringLiteral("Quantità")}});

    CheckBox1 = new QCheckBox(QStringLiteral("&Attiva ricerca listini ufficiali"), this);
    // Set before the toggled signal is connected further down, so the stored preference does not
    // run MostraCatalogo while the dialog is being built. showEvent applies it to the tab instead.
    CheckBox1->setChecked(app::SettingYes(QStringLiteral("RicercaListini")));
    PageControl1 = new QTabWidget(this);
    auto *storico = new QHBoxLayout;
    storico->addWidget(DBGrid3, 3);
    storico->addWidget(DBGrid4, 1);
    TabStorico = ui::AddPage(PageControl1, QStringLiteral("Storico Acquisti"), storico);
    auto *catalogo = new QVBoxLayout;
    catalogo->addWidget(DBGrid2);
    TabCatalogo = ui::AddPage(PageControl1, QStringLiteral("Listino Fornitori Ufficiale"), catalogo);
    Ordina = new QPushButton(QStringLiteral("&Ordina"), this);
    Ordina->setDefault(true);
    Info = new QPushButton(QStringLiteral("&Info..."), this);
    Esci = new QPushButton(QStringLiteral("&Esci"), this);
    auto *testa = new QHBoxLayout;
    testa->addWidget(Label1);
    testa->addWidget(Label2, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(testa);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(CheckBox1);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(ui::ButtonRow({Ordina, Info, Esci}));
    ui::SetCancelButton(this, Esci);
    resize(900, 560);

    auto *menu = new QMenu(this);
    // Adds a menu entry whose key also works while the menu is closed. That needs addAction on the
    // dialog itself, because the shortcut of an action held only by a popup menu does not fire for
    // the window.
    auto voce = [this, menu](const QString &testo, const QKeySequence &tasto) {
        QAction *a = menu->addAction(testo);
        a->setShortcut(tasto);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        return a;
    };
    Segnala1 = voce(QStringLiteral("Segnala Ordine"), QKeySequence(Qt::Key_F8));
    Info1 = voce(QStringLiteral("Info..."), QKeySequence(Qt::Key_F12));
    Storia1 = voce(QStringLiteral("Storia Segnalazioni"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    // A view-only orders window has no request behind it: its guide does not order.
    const bool ordina = bool(RichiestaGuida::Apri) && !app::CurrentSession().flags.bloccoMag;
    // Ordering needs both a registered request opener and a session without bloccoMag. The
    // constructor may still turn it off afterwards, but nothing turns it back on.
    Ordina->setEnabled(ordina);
    Segnala1->setEnabled(ordina);
    Storia1->setEnabled(app::IsRegistered(72));
    const bool info = bool(app::ApertureArticolo::InfoArticolo);
    Info->setEnabled(info);
    Info1->setEnabled(info);
    for (ui::DBGrid *g : {DBGrid1, DBGrid3, DBGrid4, DBGrid2}) {
        g->setContextMenuPolicy(Qt::CustomContextMenu);
        // The requested position is relative to the grid's viewport, so it is mapped from there
        // and not from the grid, which would shift the menu by the height of the header.
        connect(g, &QWidget::customContextMenuRequested, this,
                [menu, g](const QPoint &p) { menu->popup(g->viewport()->mapToGlobal(p)); });
    }
    connect(Ordina, &QPushButton::clicked, this, [this] { ui::Guarded([&] { OrdinaClick(); }); });
    connect(Segnala1, &QAction::triggered, this, [this] { ui::Guarded([&] { OrdinaClick(); }); });
    // Choosing a row bypasses the button, so the handler checks the button's state itself;
    // otherwise a guide that may not order could still do so from the grid. The catalogue and
    // weekly sales grids are left out, as their rows name no order to place.
    for (ui::DBGrid *g : {DBGrid1, DBGrid3})
        connect(g, &ui::DBGrid::Chosen, this, [this] {
            if (Ordina->isEnabled()) ui::Guarded([&] { OrdinaClick(); });
        });
    connect(Info, &QPushButton::clicked, this, &TFLook::InfoClick);
    connect(Info1, &QAction::triggered, this, &TFLook::InfoClick);
    connect(Storia1, &QAction::triggered, this, [this] { ui::Guarded([&] { StoriaClick(); }); });
    connect(Esci, &QPushButton::clicked, this, &QDialog::reject);
    // toggled is emitted after the box has changed, so Catalogo, called through MostraCatalogo,
    // already reads the new state from isChecked.
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) {
        ui::Guarded([&] { MostraCatalogo(on); });
        DBGrid1->setFocus();
    });
    // Keeps the catalogue in step with the supplier row, as the search prefix is that row's
    // ID_FOR.
    connect(Query1, &db::Dataset::CurrentChanged, this, [this] { ui::Guarded([&] { Catalogo(); }); });
}

// Only stores the article and fills the parameters. The three queries take it up when showEvent
// opens them; calling this on a guide already shown would change the labels but not reopen the
// grids.
void TFLook::Imposta(int codArt, const QString &codice, const QString &descrizione)
{
    m_codArt = codArt;
    Label1->setText(codice);
    Label2->setText(descrizione);
    Query1->ParamByName(QStringLiteral("Articolo")).SetAsInteger(codArt);
    Query3->ParamByName(QStringLiteral("Cod")).SetAsInteger(codArt);
    Query4->ParamByName(QStringLiteral("Cod")).SetAsInteger(codArt);
}

void TFLook::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog can receive several show events. The flag is raised before the queries open, so a
    // later show neither repeats the loading nor retries one that failed.
    if (m_aperta) return;
    m_aperta = true;
    ui::Guarded([&] {
        TDati::OpenShared(Dati->Fornitori);
        PageControl1->setCurrentWidget(TabStorico);
        PageControl1->setTabVisible(PageControl1->indexOf(TabCatalogo), CheckBox1->isChecked());
        Query1->Open();
        Query3->Open();
        Query4->Open();
        // The weekly sales are narrow beside the past purchases: their columns must show whole, as
        // a quantity set to the right in a column cut at the grid's edge shows its first digits.
        DBGrid4->setMinimumWidth(DBGrid4->WidthForColumns());
        // Called directly so that the first supplier's catalogue rows are loaded without relying
        // on a row change signal during opening.
        Catalogo();
    });
    DBGrid1->setFocus();
    // Set by hand because the focus event may come only once the window becomes active, and an
    // order given before that needs a valid grid.
    GrigliaAttiva = 1;
}

// Runs for the supplier row being calculated. The currency comes from the Divisa setting, not from
// the row, so it is the same on every line; the bin icon marks rows whose ELIMINATO is "S", and
// the asterisk an offer that OffertaValida accepts today.
void TFLook::CalcolaFornitore()
{
    db::Query &q = *Query1;
    q.FieldByName(QStringLiteral("Div")).SetValue(app::Setting(QStringLiteral("Divisa")));
    q.FieldByName(QStringLiteral("Icone0"))
        .SetValue(q.FieldByName(QStringLiteral("ELIMINATO")).AsString() == QLatin1String("S")
                      ? CodiceIcone({Icona::Cestino})
                      : QString());
    q.FieldByName(QStringLiteral("Offerta"))
        .SetValue(OffertaValida(q.FieldByName(QStringLiteral("DATAVAL")).Value(), QDate::currentDate())
                      ? QStringLiteral("*")
                      : QString());
}

void TFLook::CalcolaCatalogo()
{
    db::Query &q = *Query2;
    // With no article code there is nothing to price, so the calculated fields stay unset and the
    // supplier lookup below is spared.
    if (q.FieldByName(QStringLiteral("CODICE")).IsNull()) return;
    const bool conIva = Preferito("AcqConIva");
    const auto v = [&q](const char *nome) { return q.FieldByName(QLatin1String(nome)).Value(); };
    const CostoCatalogo c = Costo(v("LISTINO"), v("OFFERTA"), v("SC1ACQ"), v("SC2ACQ"), v("SC1OFF"),
                                  v("SC2OFF"), v("DATAVAL"), QDate::currentDate(), conIva, m_aliquota);
    // Adds VAT only when AcqConIva is on: 10.00 at a rate of 22 becomes 10.00 + 10.00 * 22 / 100 =
    // 12.20. A null price stays null, so a missing offer shows as blank and not as zero.
    const auto prezzo = [&](const QVariant &p) -> QVariant {
        return p.isNull() || !conIva ? p : QVariant(p.toDouble() + p.toDouble() * m_aliquota / 100.0);
    };
    q.FieldByName(QStringLiteral("PrezzoA")).SetValue(prezzo(v("LISTINO")));
    q.FieldByName(QStringLiteral("PrezzoO")).SetValue(prezzo(v("OFFERTA")));
    q.FieldByName(QStringLiteral("Costo")).SetValue(c.costo);
    q.FieldByName(QStringLiteral("Sc1Cos")).SetValue(c.sc1);
    q.FieldByName(QStringLiteral("Sc2Cos")).SetValue(c.sc2);
    q.FieldByName(QStringLiteral("Offerta"))
        .SetValue(OffertaValida(v("DATAVAL"), QDate::currentDate()) ? QStringLiteral("*") : QString());
    // The supplier's name is looked up on the main database because Query2 may be running on the
    // catalogue connection, where a join with FORNITORI could not reach it. This costs one query
    // for each row calculated.
    QSqlQuery f =
        Dati->Database2->Run(QStringLiteral("SELECT NOMINATIVO, ULT_LIST FROM FORNITORI WHERE ID_CLI = ?"),
                             {Testo(v("IDVENDOR"))});
    if (db::Avanti(f)) {
        q.FieldByName(QStringLiteral("Fornitrice")).SetValue(Testo(f.value(0)));
        const QVariant ultimo = f.value(1);
        if (app::Setting(QStringLiteral("VisualizzaObsoleti")) == QLatin1String("S") && !ultimo.isNull()) {
            q.FieldByName(QStringLiteral("Ult_List")).SetValue(ultimo.toDate());
            const QVariant ultVar = v("ULT_VAR");
            // The icon marks rows last changed before the supplier's latest price list. The
            // comparison is strict: a row changed the day before that list is marked, one changed
            // on the same day is not. A row without ULT_VAR is never marked.
            if (!ultVar.isNull() && ultimo.toDate() > ultVar.toDate())
                q.FieldByName(QStringLiteral("Icone0")).SetValue(CodiceIcone({Icona::Annullato}));
        }
    }
}

// Reloads the catalogue for the current supplier row. It returns without touching Query2 when
// there is no such row or its COD_ART is not positive.
void TFLook::Catalogo()
{
    if (!Query1->Active() || Query1->IsEmpty()) return;
    if (Query1->FieldByName(QStringLiteral("COD_ART")).AsInteger() <= 0) return;
    // Closed before the parameter changes so that the next Open runs with the new prefix. If the
    // box is unticked or the connection is down it simply stays closed, with the prefix ready.
    Query2->Close();
    Query2->ParamByName(QStringLiteral("Prefisso"))
        .SetAsString(Query1->FieldByName(QStringLiteral("ID_FOR")).AsString());
    if (CheckBox1->isChecked() && CatalogoDisponibile()) Query2->Open();
}

// Switching on shows the tab, brings it to the front and loads it; switching off hides it and
// closes Query2, so no catalogue rows are held while nobody can see them.
void TFLook::MostraCatalogo(bool attiva)
{
    PageControl1->setTabVisible(PageControl1->indexOf(TabCatalogo), attiva);
    if (attiva) PageControl1->setCurrentWidget(TabCatalogo);
    if (attiva)
        Catalogo();
    else
        Query2->Close();
}

// Tracks the last grid entered and handles Enter and Tab inside the grids. Returning true consumes
// the key, so neither the grid nor Qt's own focus chain acts on it as well.
bool TFLook::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == DBGrid1) GrigliaAttiva = 1;
        if (watched == DBGrid3) GrigliaAttiva = 3;
        // The weekly sales keep the grid last entered: Enter there orders from it.
        if (watched == DBGrid2) GrigliaAttiva = 0;
    }
    if (event->type() == QEvent::KeyPress && watched == DBGrid4) {
        const int tasto = static_cast<QKeyEvent *>(event)->key();
        if (tasto == Qt::Key_Return || tasto == Qt::Key_Enter) {
            if (Ordina->isEnabled()) ui::Guarded([&] { OrdinaClick(); });
            return true;
        }
    }
    // Tab goes round the grids: suppliers, past purchases, catalogue, suppliers again, leaving out
    // the catalogue while its tab is hidden. Shift+Tab arrives as Key_Backtab and keeps Qt's usual
    // behaviour.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Tab) {
        const bool catalogo = PageControl1->isTabVisible(PageControl1->indexOf(TabCatalogo));
        if (watched == DBGrid1) {
            // The page has to be brought forward before its grid takes the focus, as a widget on a
            // hidden tab cannot hold it.
            PageControl1->setCurrentWidget(TabStorico);
            DBGrid3->setFocus();
            GrigliaAttiva = 3;
            return true;
        }
        if (watched == DBGrid3 || watched == DBGrid4) {
            if (catalogo) {
                PageControl1->setCurrentWidget(TabCatalogo);
                DBGrid2->setFocus();
                GrigliaAttiva = 0;
            } else {
                DBGrid1->setFocus();
                GrigliaAttiva = 1;
            }
            return true;
        }
        if (watched == DBGrid2) {
            DBGrid1->setFocus();
            GrigliaAttiva = 1;
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Turns the current row of the last grid entered into a request and hands it to
// RichiestaGuida::Apri. From the catalogue, where GrigliaAttiva is 0, it does nothing, and it does
// nothing when the chosen grid is empty.
void TFLook::OrdinaClick()
{
    if (!RichiestaGuida::Apri || (GrigliaAttiva != 1 && GrigliaAttiva != 3)) return;
    OrdineGuida o;
    o.descrizione = Label2->text();
    if (GrigliaAttiva == 1) {
        if (!Query1->Active() || Query1->IsEmpty()) return;
        o.codArt = Query1->FieldByName(QStringLiteral("COD_ART")).AsInteger();
        o.codAlt = Query1->FieldByName(QStringLiteral("COD_ALT")).AsInteger();
        o.fornitore = Query1->FieldByName(QStringLiteral("COD_FOR")).AsInteger();
        // A supplier row offers its minimum lot as the basis for the quantity and sets no price of
        // its own. A past purchase, in the other branch, offers the quantity bought then and also
        // passes its Medio as the price.
        o.quantita = QuantitaProposta(true, QuantitaRichiesta,
                                      Query1->FieldByName(QStringLiteral("LOTTOMIN")).AsFloat(), 0);
    } else {
        if (!Query3->Active() || Query3->IsEmpty()) return;
        o.codArt = Query3->FieldByName(QStringLiteral("CODICEARTICOLO")).AsInteger();
        o.codAlt = Query3->FieldByName(QStringLiteral("CODICEPRODOTTO")).AsInteger();
        o.fornitore = Query3->FieldByName(QStringLiteral("COD_SUB")).AsInteger();
        o.quantita = QuantitaProposta(false, QuantitaRichiesta, 0,
                                      Query3->FieldByName(QStringLiteral("QUANTITA")).AsFloat());
        o.prezzo = Query3->FieldByName(QStringLiteral("Medio")).AsFloat();
    }
    {
        ui::BusyCursor attesa;
        ui::SuspendBusyCursor libero;
        // The request's outcome is not looked at: once this returns normally, the guide goes on to
        // close as accepted.
        RichiestaGuida::Apri(this, o, m_situazione);
    }
    // The opener expects an editing transaction left open, fresh.
    db::EditingTransaction modifica(*Dati->Database2);
    // Discard comes first so that Begin starts a new transaction instead of carrying on with one
    // already open.
    modifica.Discard();
    modifica.Begin();
    accept();
}

// Repeats the conditions behind the enabled state and adds the article check, so a call without an
// article set, or in a session with bloccoMag, ends quietly.
void TFLook::InfoClick()
{
    if (m_codArt <= 0 || app::CurrentSession().flags.bloccoMag || !app::ApertureArticolo::InfoArticolo)
        return;
    ui::BusyCursor attesa;
    ui::Guarded([&] { app::ApertureArticolo::InfoArticolo(this, m_codArt, Label2->text()); });
}

void TFLook::StoriaClick()
{
    if (!app::IsRegistered(72)) return;
    // The callback captures a copy of the code rather than this dialog, so it stays valid whenever
    // the report dialog calls it.
    const int codArt = m_codArt;
    printing::StampaReport(this, 72,
                           [codArt](TQRDialog &dialogo) { dialogo.CodiceArticoloSegnalazioni = codArt; });
}

// Entry point for openers. It returns at once, showing nothing, when the session has bloccoMag.
// The dialog lives on the stack, so it is destroyed on return and the opener has nothing to free.
void ApriGuida(QWidget *owner, int codArt, const QString &codice, const QString &descrizione, double quantita,
               bool situazione, bool ordinabile)
{
    if (app::CurrentSession().flags.bloccoMag) return;
    TFLook form(owner, situazione, ordinabile);
    {
        // The wait cursor covers only the preparation. Its block ends before ShowModal, otherwise
        // it would stay on for as long as the guide is open.
        ui::BusyCursor attesa;
        form.Imposta(codArt, codice, descrizione);
        form.QuantitaRichiesta = quantita;
    }
    ui::ShowModal(&form);
}

} // namespace orders
