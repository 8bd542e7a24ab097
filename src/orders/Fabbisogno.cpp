/*
 * Builds and drives the requirement window: a settings page, a grid page over the Fabbisogno table
 * of Database3, and the actions on the grid's current row. The options are gathered by Opzioni and
 * handed to the search, which runs with Table1 closed; Table1 is then reopened and Calcola adds
 * price, note and marks to the rows. Row actions start from Codice, where 0 means no row, and
 * those that may change the figures end in Riapri, which reloads the list on the same article.
 * m_listino must be read before Table1 opens, and m_generazioni ties the list to the book order
 * generation it was computed under. The report reaches the window through the pointer Aperta.
 */
#include "orders/Fabbisogno.h"

#include "app/ApertureArticolo.h"
#include "app/Dati.h"
#include "app/ReportRegistry.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "masterdata/Articoli.h"
#include "orders/CarrelloDati.h"
#include "orders/Icone.h"
#include "orders/Look.h"
#include "orders/Situazione.h"
#include "platform/core/Italian.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "platform/ui/ModalResult.h"
#include "printing/CodeBox.h"
#include "printing/Periodo.h"
#include "printing/RDialog.h"
#include "printing/Stampa.h"
#include "warehouse/InfoArticolo.h"
#include "warehouse/RegistraInventario.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace orders {

namespace {

// Bytes are read as UTF-8, anything else goes through QVariant's own conversion, so a null value
// gives an empty string.
QString Testo(const QVariant &v)
{
    if (v.typeId() == QMetaType::QByteArray) return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

// A preference counts as off when the dataset is missing or closed, or when it has no such column,
// so callers need no check of their own.
bool Preferito(const char *nome)
{
    if (Dati->Preferiti == nullptr || !Dati->Preferiti->Active()) return false;
    db::Field *f = Dati->Preferiti->FindField(QLatin1String(nome));
    return f != nullptr && f->AsBoolean();
}

// Gives a null date in the same cases in which Preferito gives false.
QDate DataPreferita(const char *nome)
{
    if (Dati->Preferiti == nullptr || !Dati->Preferiti->Active()) return {};
    db::Field *f = Dati->Preferiti->FindField(QLatin1String(nome));
    return f != nullptr ? f->AsDate() : QDate();
}

// The open requirement window, whose list report 75 prints.
QPointer<TFFabbisogno> Aperta;

} // namespace

// The table belongs to the window, so the pointer is good only while the window lives. Aperta is a
// QPointer and turns null when the window is destroyed; the answer is then nullptr.
db::Dataset *ListaFabbisogno()
{
    return Aperta ? Aperta->Table1 : nullptr;
}

// The two boxes are read at the moment of the call, not when the list was computed, so ticking one
// needs no new search. With no window open the default choice is returned.
SceltaStampaFabbisogno SceltaStampa()
{
    if (!Aperta) return {};
    return {Aperta->PrezzoInStampa->isChecked(), Aperta->StessoColore->isChecked()};
}

// BuildUi must come before BuildMenu, which attaches its context menu to DBGrid1. The window
// deletes itself on closing, so nobody may keep a plain pointer to it.
TFFabbisogno::TFFabbisogno(QWidget *owner) : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FFabbisogno"));
    setAttribute(Qt::WA_DeleteOnClose);
    Aperta = this;
    BuildUi();
    BuildMenu();
    ui::Guarded([&] {
        // The sale price shown is that of the label format's first price list.
        m_listino = Dati->Database2
                        ->SelectValue(QStringLiteral("SELECT LISTINO1 FROM FORMATI WHERE TIPO = ?"),
                                      {app::Setting(QStringLiteral("Etichetta"))})
                        .toInt();
        TDati::OpenShared(Dati->Fornitori);
        TDati::OpenShared(Dati->Clienti);
        // Opened after m_listino is set, because Calcola passes that price list to the query for
        // each row it computes.
        Table1->Open();
        Table1->FieldByName(QStringLiteral("Lavorato"));
    });
}

void TFFabbisogno::BuildUi()
{
    setWindowTitle(QStringLiteral("Fabbisogno aziendale"));
    // The period and the reporting subject are two choices: each has a group of its own, or
    // checking one's default would uncheck the other's.
    auto *periodi = new QButtonGroup(this);
    TuttiMovimenti = new QRadioButton(QStringLiteral("Tutti i movimenti"), this);
    SoloPeriodo = new QRadioButton(QStringLiteral("Solo periodo"), this);
    periodi->addButton(TuttiMovimenti);
    periodi->addButton(SoloPeriodo);
    TuttiMovimenti->setChecked(true);
    Dal = printing::CampoData(this);
    Al = printing::CampoData(this);
    Dal->setText(FormatDate(DataPreferita("Inizio_Ric")));
    Al->setText(FormatDate(DataPreferita("Fine_Ric")));
    // Set by hand, since the handler that enables the dates is connected further down and
    // SoloPeriodo starts unchecked, so no toggle would do it.
    Dal->setEnabled(false);
    Al->setEnabled(false);
    printing::ControllaOrdineInUscita(Dal, Al);
    auto *soggetti = new QButtonGroup(this);
    Tutti = new QRadioButton(QStringLiteral("Tutti"), this);
    Clienti = new QRadioButton(QStringLiteral("Clienti"), this);
    Dipendenti = new QRadioButton(QStringLiteral("Dipendenti"), this);
    for (QRadioButton *r : {Tutti, Clienti, Dipendenti})
        soggetti->addButton(r);
    Tutti->setChecked(true);
    Cliente = new printing::CodeBox(this);
    Cliente->SetList(Dati->Clienti, QStringLiteral("COD_CLI"), QStringLiteral("NOMINATIVO"));
    // Enabled only while Clienti is the chosen subject; the click handler below keeps this up.
    Cliente->setEnabled(false);
    Inevasi = new QCheckBox(QStringLiteral("Includi articoli inevasi"), this);
    Inevasi->setChecked(true);
    Ritardo = new QCheckBox(QStringLiteral("Includi articoli in ritardo"), this);
    Ritardo->setChecked(true);
    Sottoscorta = new QCheckBox(QStringLiteral("Includi articoli sottoscorta"), this);
    Disponibili = new QCheckBox(QStringLiteral("Includi articoli disponibili"), this);
    Disponibili->setChecked(app::SettingYes(QStringLiteral("DisponiFabb")));
    Canale = new QComboBox(this);
    Canale->addItems(
        {QStringLiteral("Tradizionale"), QStringLiteral("Internet"), QStringLiteral("Qualsiasi")});
    // Index 2 is "Qualsiasi". It is also what the search receives when the box is hidden, so the
    // order of the items and this number go together.
    Canale->setCurrentIndex(2);
    Fornitore = new printing::CodeBox(this);
    Fornitore->SetList(Dati->Fornitori, QStringLiteral("COD_CLI"), QStringLiteral("NOMINATIVO"));
    const bool libri = app::SettingYes(QStringLiteral("GestioneLibri"));
    Adozioni = new QCheckBox(QStringLiteral("Includi previsione adozioni libri testo"), this);
    Distributore =
        new QCheckBox(QStringLiteral("Considera come fornitore il distributore della casa editrice"), this);
    // Checked only under book management, which also makes the box visible. Without it the box
    // stays hidden and unchecked, and Opzioni reads it as false.
    Distributore->setChecked(libri);
    SoloDisponibili = new QCheckBox(QStringLiteral("Visualizza solamente articoli disponibili"), this);
    PrezzoInStampa = new QCheckBox(QStringLiteral("Visualizza prezzo di vendita in stampa"), this);
    StessoColore =
        new QCheckBox(QStringLiteral("Non differenziare il colore degli articoli disponibili"), this);

    auto *periodo = new QFormLayout;
    periodo->addRow(TuttiMovimenti);
    periodo->addRow(SoloPeriodo);
    ui::AddLabelled(periodo, QStringLiteral("dal"), Dal);
    ui::AddLabelled(periodo, QStringLiteral("al"), Al);
    auto *soggetto = new QVBoxLayout;
    soggetto->addWidget(Tutti);
    soggetto->addWidget(Clienti);
    soggetto->addWidget(Cliente);
    soggetto->addWidget(Dipendenti);
    auto *selezione = new QFormLayout;
    for (QCheckBox *c : {Inevasi, Ritardo, Sottoscorta, Disponibili})
        selezione->addRow(c);
    QLabel *etichettaCanale = ui::AddLabelled(selezione, QStringLiteral("Canale"), Canale);
    ui::AddLabelled(selezione, QStringLiteral("Fornitore"), Fornitore);
    selezione->addRow(Adozioni);
    selezione->addRow(Distributore);
    const bool commercio = app::SettingYes(QStringLiteral("GestioneCommercio"));
    // The label is hidden together with its box, otherwise it would stay alone in the form.
    etichettaCanale->setVisible(commercio);
    Canale->setVisible(commercio);
    Adozioni->setVisible(libri);
    Distributore->setVisible(libri);
    auto *avanzate = new QVBoxLayout;
    for (QCheckBox *c : {SoloDisponibili, PrezzoInStampa, StessoColore})
        avanzate->addWidget(c);
    auto *impostazioni = new QVBoxLayout;
    impostazioni->addWidget(ui::Group(QStringLiteral(" Periodo "), periodo));
    impostazioni->addWidget(ui::Group(QStringLiteral("Soggetto segnalante "), soggetto));
    impostazioni->addWidget(ui::Group(QStringLiteral(" Selezione "), selezione));
    impostazioni->addWidget(ui::Group(QStringLiteral("Avanzate "), avanzate));

    Table1 = new db::Table(Dati->Database3, QStringLiteral("Fabbisogno"), this);
    // The starting order; a click on a column header replaces it through OrdinaPer.
    Table1->SetIndexFieldNames(QStringLiteral("Codice"));
    for (const char *quantita : {"Richiesta", "Giacenza", "Ordinato", "Fabbisogno", "Ritardo", "Scorta"})
        Table1->AddField(QLatin1String(quantita)).SetDisplayFormat(QStringLiteral("####0.00"));
    // Prezzo and Note are not read from the table: Calcola fills them row by row from the price
    // list query on Database2.
    Table1->AddCalcField(QStringLiteral("Prezzo"), db::FieldType::Float)
        .SetDisplayFormat(QStringLiteral("###,##0.00"));
    Table1->AddCalcField(QStringLiteral("Note"), db::FieldType::String, 1);
    CampoIcone(*Table1, QStringLiteral("Icone0"));
    Table1->OnCalcFields = [this](db::Dataset &) { Calcola(); };
    DBGrid1 = new ui::DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataset(Table1);
    const QList<ui::GridColumn> colonne{{QStringLiteral("Icone0"), QStringLiteral(" ")},
                                        {QStringLiteral("Id_Art"), QStringLiteral("Codice")},
                                        {QStringLiteral("Descrizione"), QStringLiteral("Descrizione")},
                                        {QStringLiteral("Giacenza"), QStringLiteral("Giacenza")},
                                        {QStringLiteral("Scorta"), QStringLiteral("s/Scorta")},
                                        {QStringLiteral("Richiesta"), QStringLiteral("Richiesta")},
                                        {QStringLiteral("Ordinato"), QStringLiteral("Ordinato")},
                                        {QStringLiteral("Ritardo"), QStringLiteral("Rit./N.D.")},
                                        {QStringLiteral("Fabbisogno"), QStringLiteral("Esigenza")},
                                        {QStringLiteral("Prezzo"), QStringLiteral("Prezzo")},
                                        {QStringLiteral("Note"), QStringLiteral("N")}};
    DBGrid1->SetColumns(colonne);
    // Column 0 must remain Icone0: the delegate is bound to the position, not to the field name.
    DBGrid1->setItemDelegateForColumn(0, new DelegatoIcone(this));
    // Kept in the same order as the grid's columns, so that a header section number is directly an
    // index here: section 2 gives Descrizione. OrdinaPer relies on it.
    for (const ui::GridColumn &c : colonne)
        m_campi << c.field;
    CercaCodice = new QLineEdit(this);
    CercaDescrizione = new QLineEdit(this);
    auto *ricerca = new QHBoxLayout;
    ricerca->addWidget(new QLabel(QStringLiteral("Codice"), this));
    ricerca->addWidget(CercaCodice);
    ricerca->addWidget(new QLabel(QStringLiteral("Descrizione"), this));
    ricerca->addWidget(CercaDescrizione, 1);
    Pannello = new QLabel(QStringLiteral("Consultazione archivi  in corso....."), this);
    Gauge = new QProgressBar(this);
    Pannello->setVisible(false);
    Gauge->setVisible(false);
    auto *dettagli = new QVBoxLayout;
    dettagli->addWidget(ui::Group(QStringLiteral(" &Ricerca "), ricerca));
    dettagli->addWidget(DBGrid1, 1);
    dettagli->addWidget(Pannello);
    dettagli->addWidget(Gauge);

    PageControl1 = new QTabWidget(this);
    ui::AddPage(PageControl1, QStringLiteral("Impostazioni"), impostazioni);
    ui::AddPage(PageControl1, QStringLiteral(" Dettagli "), dettagli);
    Aggiorna = new QPushButton(QStringLiteral("&Aggiorna"), this);
    Aggiorna->setDefault(true);
    Stampa = new QPushButton(QStringLiteral("&Stampa"), this);
    Esci = new QPushButton(QStringLiteral("&Esci"), this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(ui::ButtonRow({Aggiorna, Stampa, Esci}));
    resize(860, 560);

    connect(Aggiorna, &QPushButton::clicked, this, [this] { ui::Guarded([&] { Button1Click(); }); });
    connect(Stampa, &QPushButton::clicked, this, [this] { ui::Guarded([&] { StampaClick(); }); });
    connect(Esci, &QPushButton::clicked, this, &QWidget::close);
    connect(SoloPeriodo, &QRadioButton::toggled, this, [this](bool on) {
        Dal->setEnabled(on);
        Al->setEnabled(on);
    });
    // The signal is clicked, not toggled, so it answers the user only, and it comes even when the
    // button was already checked. The client code is therefore emptied at each click, and the box
    // is open only for Clienti.
    for (QRadioButton *r : {Tutti, Clienti, Dipendenti})
        connect(r, &QRadioButton::clicked, this, [this] {
            Cliente->SetKeyValue(QVariant());
            Cliente->setEnabled(Clienti->isChecked());
        });
    // Emptying either code clears both, as Delete in either list always has.
    for (printing::CodeBox *box : {Cliente, Fornitore})
        connect(box, &ui::DBCodeField::ValueChanged, this, [this](const QVariant &codice) {
            // Choosing a code stops here and leaves the other box as it is; only an emptied code
            // goes on to clear both.
            if (!codice.isNull()) return;
            Cliente->SetKeyValue(QVariant());
            Fornitore->SetKeyValue(QVariant());
        });
    connect(SoloDisponibili, &QCheckBox::toggled, this, [this](bool on) {
        ui::Guarded([&] {
            // Keeps the rows whose requirement is zero. The function is set at each toggle, and
            // SetFiltered decides whether it applies, so unticking the box brings the whole list
            // back.
            Table1->Filter = [](db::Dataset &ds) {
                return ds.FieldByName(QStringLiteral("Fabbisogno")).AsFloat() == 0;
            };
            Table1->SetFiltered(on);
        });
    });
    connect(DBGrid1, &ui::DBGrid::Chosen, this, [this] { ui::Guarded([&] { DettagliClick(); }); });
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int colonna) { ui::Guarded([&] { OrdinaPer(colonna); }); });
    // The items' state depends on the current row, so it is worked out again whenever the row
    // changes.
    connect(Table1, &db::Dataset::CurrentChanged, this, &TFFabbisogno::AggiornaVoci);
    // Ties a search box to its field and to the other box. The signal is textEdited, which only
    // typing raises, so clearing the other box from code does not start that box's own search.
    const auto cerca = [this](QLineEdit *box, QLineEdit *altra, const QString &campo) {
        connect(box, &QLineEdit::textEdited, this, [this, altra, campo](const QString &testo) {
            altra->clear();
            if (!testo.isEmpty())
                ui::Guarded([&] {
                    // Matches from the start of the field, ignoring case: typing "ab" can land on
                    // "AB120". Emptying the box starts no search, so the current row stays.
                    Table1->Locate(campo, testo,
                                   db::LocateOptions{.caseInsensitive = true, .partialKey = true});
                });
        });
    };
    cerca(CercaCodice, CercaDescrizione, QStringLiteral("Id_Art"));
    cerca(CercaDescrizione, CercaCodice, QStringLiteral("Descrizione"));
}

void TFFabbisogno::BuildMenu()
{
    auto *menu = new QMenu(this);
    // Creates a menu item with its shortcut. A null action leaves the item unconnected: Info,
    // Anagrafica and Storia are given their own handlers below, as they need more than a plain
    // method call.
    auto voce = [this, menu](const QString &testo, const QKeySequence &tasto,
                             void (TFFabbisogno::*azione)()) {
        QAction *a = menu->addAction(testo);
        a->setShortcut(tasto);
        a->setShortcutContext(Qt::WindowShortcut);
        // The action is added to the window as well as to the menu, since the shortcut has to work
        // while the popup menu is closed.
        addAction(a);
        if (azione != nullptr)
            connect(a, &QAction::triggered, this,
                    [this, azione] { ui::Guarded([&] { (this->*azione)(); }); });
        return a;
    };
    Confronta1 =
        voce(QStringLiteral("Confronta"), QKeySequence(Qt::CTRL | Qt::Key_C), &TFFabbisogno::ConfrontaClick);
    Info1 = voce(QStringLiteral("Info"), QKeySequence(Qt::Key_F12), nullptr);
    Dettagli1 =
        voce(QStringLiteral("Dettagli"), QKeySequence(Qt::CTRL | Qt::Key_D), &TFFabbisogno::DettagliClick);
    Anagrafica1 = voce(QStringLiteral("Anagrafica Articoli"), QKeySequence(Qt::CTRL | Qt::Key_A), nullptr);
    Ordini1 = voce(QStringLiteral("Ordini in Corso"), QKeySequence(Qt::Key_F8), &TFFabbisogno::OrdiniClick);
    Azzera1 = voce(QStringLiteral("Azzera Giacenza"), QKeySequence(Qt::Key_F10), &TFFabbisogno::AzzeraClick);
    Genera1 = voce(QStringLiteral("Genera Ordini Libri"), QKeySequence(Qt::CTRL | Qt::Key_L),
                   &TFFabbisogno::GeneraOrdiniLibri1Click);
    Storia1 = voce(QStringLiteral("Storia Segnalazioni"), QKeySequence(Qt::CTRL | Qt::Key_Z), nullptr);
    Genera1->setVisible(app::SettingYes(QStringLiteral("GestioneLibri")));
    connect(Info1, &QAction::triggered, this, [this] {
        // The warehouse block is tested here because AggiornaVoci does not look at it, so the item
        // can be enabled while the block is on. The opener is a function that may not be set, and
        // calling it empty would throw.
        if (Codice() <= 0 || app::CurrentSession().flags.bloccoMag || !app::ApertureArticolo::InfoArticolo)
            return;
        ui::BusyCursor attesa;
        ui::Guarded([&] {
            app::ApertureArticolo::InfoArticolo(
                this, Codice(), Table1->FieldByName(QStringLiteral("Descrizione")).AsString());
        });
    });
    connect(Anagrafica1, &QAction::triggered, this, [this] {
        if (Codice() > 0) ui::Guarded([&] { masterdata::ApriArticolo(this, Codice()); });
    });
    connect(Storia1, &QAction::triggered, this, [this] {
        if (!app::IsRegistered(72)) return;
        const int codArt = Codice();
        ui::Guarded([&] {
            // The article is captured by value before the report starts, so the dialog receives
            // the row chosen at the click even if the current row changes afterwards.
            printing::StampaReport(
                this, 72, [codArt](TQRDialog &dialogo) { dialogo.CodiceArticoloSegnalazioni = codArt; });
        });
    });
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this, [this, menu](const QPoint &p) {
        AggiornaVoci();
        // A scroll area reports the menu position in viewport coordinates, so the viewport does
        // the mapping; the grid itself would be off by the height of the header.
        menu->popup(DBGrid1->viewport()->mapToGlobal(p));
    });
}

// Returns the current row's article, or 0 when the table is closed or empty. The table is closed
// during a search, so whatever asks for the article then finds no row and stops.
int TFFabbisogno::Codice() const
{
    if (!Table1->Active() || Table1->IsEmpty()) return 0;
    return Table1->FieldByName(QStringLiteral("Codice")).AsInteger();
}

// Computes the calculated fields of the current row: first the marks, then price and note. It runs
// one query on Database2 for each computed row, so anything added here is paid once per row.
void TFFabbisogno::Calcola()
{
    db::Table &t = *Table1;
    // The row's marks, each drawn over the one before.
    QList<Icona> segni;
    // Rounded to four decimals, so that the residue of floating point sums still counts as zero:
    // 0.00004 becomes 0.4 and rounds to 0, while 0.00006 becomes 0.6 and rounds to 1.
    if (std::round(t.FieldByName(QStringLiteral("Fabbisogno")).AsFloat() * 10000.0) == 0)
        segni << Icona::Disponibile;
    // Needs the option as well as a positive figure, and the box is read as it stands when the row
    // is computed.
    if (t.FieldByName(QStringLiteral("Scorta")).AsFloat() > 0 && Sottoscorta->isChecked())
        segni << Icona::Sottoscorta;
    if (t.FieldByName(QStringLiteral("Ritardo")).AsFloat() > 0) segni << Icona::InRitardo;
    // Added last so that it lies on top: a late article already worked shows the available mark
    // over the late one.
    if (t.FieldByName(QStringLiteral("Lavorato")).AsBoolean()) segni << Icona::Disponibile;
    t.FieldByName(QStringLiteral("Icone0")).SetValue(CodiceIcone(segni));
    const int articolo = t.FieldByName(QStringLiteral("Codice")).AsInteger();
    static const QString sql =
        QStringLiteral("select * from trovalistino( ? , ? , ? ) where pre1 is not null");
    QSqlQuery q =
        Dati->Database2->Run(sql, {articolo, m_listino, QDateTime(QDate::currentDate(), QTime(0, 0))});
    // When the query gives no row, Prezzo and Note are not set.
    if (db::Avanti(q)) {
        const double prezzo = q.value(Preferito("VendConIva") ? 0 : 1).toDouble();
        // Kept to four decimals: 12.34567 becomes 123456.7, rounds to 123457 and is stored as
        // 12.3457.
        t.FieldByName(QStringLiteral("Prezzo")).SetAsFloat(std::round(prezzo * 10000.0) / 10000.0);
        t.FieldByName(QStringLiteral("Note")).SetValue(Testo(q.value(2)));
    }
}

// Enables the items that act on a row. Genera1 is left alone, since it works on the whole list and
// its visibility depends on the settings.
void TFFabbisogno::AggiornaVoci()
{
    const bool riga = Codice() != 0;
    // The same condition AzzeraClick tests: only a negative stock can be reset.
    Azzera1->setEnabled(riga && Table1->FieldByName(QStringLiteral("Giacenza")).AsFloat() < 0);
    Confronta1->setEnabled(riga);
    Info1->setEnabled(riga && bool(app::ApertureArticolo::InfoArticolo));
    Storia1->setEnabled(riga && app::IsRegistered(72));
    for (QAction *a : {Dettagli1, Anagrafica1, Ordini1})
        a->setEnabled(riga);
}

// Turns the controls into the options of a search. ConfrontaClick and DettagliClick call it too,
// for the subject alone, so they follow the buttons as they stand now and not as they were at the
// last search.
OpzioniFabbisogno TFFabbisogno::Opzioni() const
{
    OpzioniFabbisogno o;
    o.soloPeriodo = SoloPeriodo->isChecked();
    // The dates are converted even when the period is not in use; soloPeriodo tells whether they
    // count, and Button1Click has them checked in that case before searching.
    o.dal = ParseDate(Dal->text());
    o.al = ParseDate(Al->text());
    o.soggetto = Clienti->isChecked()      ? OpzioniFabbisogno::Soggetto::Clienti
                 : Dipendenti->isChecked() ? OpzioniFabbisogno::Soggetto::Dipendenti
                                           : OpzioniFabbisogno::Soggetto::Tutti;
    // An empty box has a null key, which converts to 0; the supplier below follows the same rule.
    o.cliente = Cliente->KeyValue().toInt();
    o.inevasi = Inevasi->isChecked();
    o.ritardo = Ritardo->isChecked();
    o.sottoscorta = Sottoscorta->isChecked();
    o.disponibili = Disponibili->isChecked();
    // Options are read as they stand: "&Aggiorna" shows the list's page first, where none of them
    // is visible; those the company's settings hide keep their neutral values.
    o.canale = Canale->currentText();
    o.fornitore = Fornitore->KeyValue().toInt();
    o.adozioni = Adozioni->isChecked();
    o.distributore = Distributore->isChecked();
    o.ordineScaduto = app::SettingInteger(QStringLiteral("OrdineScaduto"));
    return o;
}

// Checks the period only when it is in use, then moves to the list page before searching, so that
// the progress bar is in view. A refused period returns with the settings page in front and the
// previous list untouched.
void TFFabbisogno::Button1Click()
{
    if (SoloPeriodo->isChecked()) {
        // A period that does not read, or runs backwards, would leave every commitment out.
        PageControl1->setCurrentIndex(0);
        if (!printing::ControllaPeriodo(Dal, Al)) return;
    }
    PageControl1->setCurrentIndex(1);
    Ricerca();
}

void TFFabbisogno::Ricerca()
{
    ui::BusyCursor attesa;
    // Closed for the whole search, so the grid does not show rows while the list is being worked
    // out; Fine opens it again.
    Table1->Close();
    DBGrid1->setEnabled(false);
    Pannello->setText(QStringLiteral("Consultazione archivi  in corso....."));
    Pannello->setVisible(true);
    Gauge->setVisible(true);
    Gauge->setValue(0);
    // Restores the window on every way out, a failed search included. It is declared after the
    // busy cursor and so is destroyed first, which keeps the cursor busy while the table reopens.
    // The reopening is guarded because an exception leaving a destructor would end the program.
    struct Fine {
        TFFabbisogno *f;
        ~Fine()
        {
            f->Pannello->setVisible(false);
            f->Gauge->setVisible(false);
            f->DBGrid1->setEnabled(true);
            ui::Guarded([&] {
                f->Table1->Open();
                f->Table1->First();
            });
            f->AggiornaVoci();
        }
    } fine{this};
    // Read before the list: a generation committed meanwhile makes the list stale, never fresh.
    m_generazioni.reset();
    const int generazioni = GenerazioniLibri(*Dati->Database2);
    // The qualified name is needed: inside the class, plain Ricerca means this method.
    orders::Ricerca(*Dati, Opzioni(), [this](int fatti, int totale) {
        // Never 0, because a progress bar whose minimum and maximum are both 0 shows an endless
        // busy animation instead of a value.
        Gauge->setMaximum(std::max(totale, 1));
        Gauge->setValue(fatti);
    });
    // Stored only once the search has succeeded. After a failure it stays empty, so a partial list
    // is not tied to any generation.
    m_generazioni = generazioni;
}

// Reloads the rows and returns to the article that was current, since a refresh need not keep the
// position. With no row before, there is nothing to look for.
void TFFabbisogno::Riapri()
{
    const int codice = Codice();
    Table1->Refresh();
    if (codice != 0) Table1->Locate(QStringLiteral("Codice"), codice);
    AggiornaVoci();
}

void TFFabbisogno::ConfrontaClick()
{
    if (app::CurrentSession().flags.bloccoMag || Codice() == 0) return;
    // Article and ordered quantity are taken before the guide opens, because they are the terms of
    // comparison once it returns.
    const int codArt = Codice();
    const double ordinato = Table1->FieldByName(QStringLiteral("Ordinato")).AsFloat();
    ApriGuida(this, codArt, Table1->FieldByName(QStringLiteral("Id_Art")).AsString(),
              Table1->FieldByName(QStringLiteral("Descrizione")).AsString(),
              Table1->FieldByName(QStringLiteral("Fabbisogno")).AsFloat());
    // Goes on only if the ordered quantity has grown beyond the list's figure: with 5 in the list,
    // 8 now marks the row as worked, while 5 or less leaves everything as it was.
    if (!(Dati->Ordinato(codArt) > ordinato)) return;
    // Only the list's row is marked; after the reload Calcola reads Lavorato and adds the mark.
    Dati->Database3->ExecSQL(QStringLiteral("UPDATE Fabbisogno SET Lavorato = 1 WHERE Codice = ?"), {codArt});
    PulisciSegnalazioni(
        *Dati, codArt, CondizioneDettagli(Opzioni().soggetto), QDate::currentDate(),
        [](const QString &messaggio) { ui::MessageDlg(messaggio, ui::DialogType::Warning, ui::mbOk); });
    Riapri();
}

// Resets a negative stock after asking for confirmation. The warehouse registration comes first
// and the list is corrected only if it succeeds; a missing supplier code or an inventory error
// gives a message and leaves the row alone.
void TFFabbisogno::AzzeraClick()
{
    if (Codice() == 0) return;
    const double giacenza = Table1->FieldByName(QStringLiteral("Giacenza")).AsFloat();
    if (!(giacenza < 0)) return;
    if (ui::MessageDlg(QStringLiteral("Vuoi realmente azzerare la giacenza di questo articolo?"),
                       ui::DialogType::Confirmation, ui::mbYesNo) != ui::mrYes)
        return;
    const int codArt = Codice();
    try {
        const warehouse::EsitoAzzeramento esito =
            // The window's figure is the article's whole stock unless the stock is kept per
            // workstation deposit (TDati::Giacenza).
            warehouse::AzzeraGiacenza(*Dati, codArt, app::SettingInteger(QStringLiteral("MagRif")), giacenza,
                                      !app::SettingYes(QStringLiteral("GiacenzaUnita")));
        if (esito == warehouse::EsitoAzzeramento::SenzaCodice) {
            ui::MessageDlg(warehouse::SenzaCodiceFornitore, ui::DialogType::Warning, ui::mbOk);
            return;
        }
    } catch (const warehouse::ErroreInventario &errore) {
        ui::MessageDlg(errore.Numero() ? warehouse::ProgressivoNonAggiornato
                                       : warehouse::RegistrazioneAnnullata,
                       ui::DialogType::Error, ui::mbOk);
        return;
    }
    // Corrects the list's copy without a new search. Only Giacenza is written here, so the
    // requirement and the other figures remain those of the last search.
    Dati->Database3->ExecSQL(QStringLiteral("UPDATE Fabbisogno SET Giacenza = 0 WHERE Codice = ?"), {codArt});
    Riapri();
}

// Generates the book orders from the list. m_generazioni goes along so that the generation can
// tell which count the list was read under; it is empty if no search has succeeded.
void TFFabbisogno::GeneraOrdiniLibri1Click()
{
    ui::BusyCursor attesa;
    Pannello->setText(QStringLiteral("Creazione ordini in corso......"));
    Pannello->setVisible(true);
    // Its destructor runs after the message of whichever outcome, so the panel stays until the
    // message is closed, and the list is reloaded after a refusal or an error too.
    struct Fine {
        TFFabbisogno *f;
        ~Fine()
        {
            f->Pannello->setVisible(false);
            ui::Guarded([&] { f->Riapri(); });
        }
    } fine{this};
    try {
        orders::GeneraOrdiniLibri(*Dati, QDate::currentDate(), m_generazioni);
    } catch (const ListaGenerata &) {
        ui::MessageDlg(ListaGiaGenerata, ui::DialogType::Warning, ui::mbOk);
        return;
    } catch (const std::exception &) {
        ui::MessageDlg(QStringLiteral("Errore durante la creazione degli ordini. Operazione Annullata"),
                       ui::DialogType::Warning, ui::mbOk);
        return;
    }
    ui::MessageDlg(QStringLiteral("Procedura terminata correttamente."), ui::DialogType::Information,
                   ui::mbOk);
}

void TFFabbisogno::DettagliClick()
{
    if (Codice() == 0) return;
    // The condition follows the subject chosen now. The list is reloaded afterwards in any case,
    // without asking whether anything was changed.
    ApriDettagli(this, Codice(), Table1->FieldByName(QStringLiteral("Id_Art")).AsString(),
                 CondizioneDettagli(Opzioni().soggetto));
    Riapri();
}

void TFFabbisogno::OrdiniClick()
{
    if (Codice() == 0) return;
    ApriOrdini(this, Codice());
    Riapri();
}

void TFFabbisogno::StampaClick()
{
    if (!app::IsRegistered(75)) return;
    printing::StampaReport(this, 75);
}

void TFFabbisogno::OrdinaPer(int colonna)
{
    // A section outside the list gives an empty name, which is refused below like a field that
    // cannot be sorted.
    const QString nome = colonna >= 0 && colonna < m_campi.size() ? m_campi.at(colonna) : QString();
    // The question is put to the stored table, not to Table1, where Prezzo and Note exist only as
    // calculated fields. A refused column leaves the current order in place.
    if (nome.isEmpty() || !Ordinabile(*Dati->Database3, QStringLiteral("Fabbisogno"), nome)) {
        ui::MessageDlg(QStringLiteral("Funzione non supportata sul campo selezionato."),
                       ui::DialogType::Warning, ui::mbOk);
        return;
    }
    Table1->SetIndexFieldNames(nome);
    // The new order starts from its first row instead of following the article that was current.
    Table1->First();
}

} // namespace orders
