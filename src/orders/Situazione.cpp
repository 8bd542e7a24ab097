/*
 * Shows one article's commitments and supplier orders with its stock in a modal dialog, and
 * reports whether the user chose to go on. Mostra builds the form on the stack, Imposta binds the
 * article, and the first showEvent sets the columns and opens the queries through Riapri.
 * Calculated fields are filled by CalcolaImpegnativo and CalcolaOrdine, and the menu entries read
 * their values back from the current row. Cutting or correcting a line ends in another Riapri, so
 * lists, totals and enabled entries are refreshed together. GrigliaOrdini remembers which of the
 * two lists was last in use.
 */
#include "orders/Situazione.h"

#include "app/Dati.h"
#include "app/ReportRegistry.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "orders/Acconti.h"
#include "orders/Icone.h"
#include "orders/Ordinativi.h"
#include "orders/RepRic.h"
#include "orders/Rimborso.h"
#include "orders/StatoOrdine.h"
#include "platform/core/Italian.h"
#include "platform/core/Mask.h"
#include "platform/db/Avanti.h"
#include "platform/db/Claim.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/Engine.h"
#include "platform/report/Preview.h"
#include "platform/report/Printing.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Minimised.h"
#include "platform/ui/Modal.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/NumberFields.h"
#include "printing/RDialog.h"
#include "printing/Stampa.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>

namespace orders {

namespace {

// An empty mask in the session's formats is replaced by a fixed one with two decimals, so amounts
// always have a mask to be written with.
QString FormatoDisplay()
{
    const QString display = app::CurrentSession().formats.display;
    return display.isEmpty() ? QStringLiteral("###,###,##0.00") : display;
}

// Answers false when the preferences are not there, are not open or lack the named field, so a
// missing preference reads the same as one switched off.
bool Preferito(const QString &name)
{
    if (Dati == nullptr || Dati->Preferiti == nullptr || !Dati->Preferiti->Active()) return false;
    db::Field *campo = Dati->Preferiti->FindField(name);
    return campo != nullptr && campo->AsBoolean();
}

// Mask for pieces (stock, minimum stock and list totals); unlike the amount masks it has no
// thousands separators.
const QString kQuantita = QStringLiteral("#####0.00");

} // namespace

// The VAT preferences read here are only defaults: Mostra may replace them until the window is
// first shown. BuildUi has to run before BuildMenu, which connects the menu to both grids.
TFSituazione::TFSituazione(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FSituazione"));
    VenditaIvaCompresa = Preferito(QStringLiteral("VendConIva"));
    AcquistoIvaCompresa = Preferito(QStringLiteral("AcqConIva"));
    BuildUi();
    BuildMenu();
}

void TFSituazione::BuildUi()
{
    setWindowTitle(QStringLiteral("Ordinativi in corso..."));
    // The new flags are added to those the dialog already has, and only the context help button is
    // taken away.
    setWindowFlags((windowFlags() | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint) &
                   ~Qt::WindowContextHelpButtonHint);
    Label1 = new QLabel(this);
    Label2 = new QLabel(this);
    Giacenza = new QLabel(this);
    Giacenza->setObjectName(QStringLiteral("Giacenza"));
    Scorta = new QLabel(this);
    Scorta->setObjectName(QStringLiteral("Scorta"));
    ContaImpegnativi = new QLabel(this);
    TotaleImpegnativi = new QLabel(this);
    ContaOrdini = new QLabel(this);
    TotaleOrdini = new QLabel(this);

    // Both queries are only prepared here. Their "Prodotto" parameter gets its value in Imposta
    // and they are opened by Riapri, so no row is read while the window is being built.
    Query1 = new db::Query(Dati->Database2, this);
    Query1->SetSQL(SqlImpegnativi());
    // Saldo, Prezzo, Icone0 and Icone1 are not in the SQL; CalcolaImpegnativo must set all four,
    // also when an icon is to be blank.
    Query1->AddCalcField(QStringLiteral("Saldo"), db::FieldType::Float);
    TDati::Display3(Query1->AddCalcField(QStringLiteral("Prezzo"), db::FieldType::Float), 4);
    CampoIcone(*Query1, QStringLiteral("Icone0"));
    CampoIcone(*Query1, QStringLiteral("Icone1"));
    Query1->OnCalcFields = [this](db::Dataset &) { CalcolaImpegnativo(); };
    Query2 = new db::Query(Dati->Database2, this);
    Query2->SetSQL(SqlOrdini());
    // The unit cost is calculated both without and with VAT; showEvent then shows the one of the
    // two that AcquistoIvaCompresa asks for.
    TDati::Display3(Query2->AddCalcField(QStringLiteral("UnitarioIE"), db::FieldType::Float), 4);
    TDati::Display3(Query2->AddCalcField(QStringLiteral("UnitarioIC"), db::FieldType::Float), 4);
    Query2->AddCalcField(QStringLiteral("Stato"), db::FieldType::String, 25);
    Query2->OnCalcFields = [this](db::Dataset &) { CalcolaOrdine(); };

    DBGrid1 = new ui::DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataset(Query1);
    DBGrid2 = new ui::DBGrid(this);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->SetDataset(Query2);
    // The delegate is tied to column positions, not to field names: Icone0 and Icone1 must stay
    // the first two columns in showEvent, or the icon codes would be drawn as plain text.
    auto *icone = new DelegatoIcone(this);
    DBGrid1->setItemDelegateForColumn(0, icone);
    DBGrid1->setItemDelegateForColumn(1, icone);

    Edit1 = new QLineEdit(QStringLiteral("1,00"), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // The filter lets eventFilter rewrite the typed quantity in its standard form when the field
    // loses the focus.
    Edit1->installEventFilter(this);
    LabelQuantita = new QLabel(QStringLiteral("Quantità"), this);
    LabelQuantita->setBuddy(Edit1);
    ui::NumberField(Edit1, NumberLimits::Decimal());
    Accetta = new QPushButton(QStringLiteral("&Accetta "), this);
    Continua = new QPushButton(QStringLiteral("&Continua"), this);
    Continua->setDefault(true);
    Rinuncia = new QPushButton(QStringLiteral("&Rinuncia"), this);
    // The correction controls stay out of sight until RettificaClick asks for them.
    NascondiRettifica();

    auto *testa = new QGridLayout;
    testa->addWidget(Label1, 0, 0);
    testa->addWidget(Label2, 0, 1, 1, 3);
    ui::AddLabelled(testa, 1, 0, QStringLiteral("Giacenza"), Giacenza);
    ui::AddLabelled(testa, 1, 2, QStringLiteral("Scorta Minima"), Scorta);
    auto *piedeImpegnativi = new QHBoxLayout;
    piedeImpegnativi->addWidget(ContaImpegnativi);
    piedeImpegnativi->addStretch();
    piedeImpegnativi->addWidget(TotaleImpegnativi);
    auto *piedeOrdini = new QHBoxLayout;
    piedeOrdini->addWidget(ContaOrdini);
    piedeOrdini->addStretch();
    piedeOrdini->addWidget(LabelQuantita);
    piedeOrdini->addWidget(Edit1);
    piedeOrdini->addWidget(Accetta);
    piedeOrdini->addWidget(TotaleOrdini);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(testa);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(piedeImpegnativi);
    layout->addWidget(DBGrid2, 1);
    layout->addLayout(piedeOrdini);
    layout->addLayout(ui::ButtonRow({Continua, Rinuncia}));
    ui::SetCancelButton(this, Rinuncia);
    resize(820, 480);

    // Callers get Prosegui, not the dialog's result code. It starts false, so a window closed
    // without "&Continua" counts as a refusal.
    connect(Continua, &QPushButton::clicked, this, [this] {
        Prosegui = true;
        accept();
    });
    connect(Rinuncia, &QPushButton::clicked, this, [this] {
        Prosegui = false;
        reject();
    });
    connect(Accetta, &QPushButton::clicked, this, &TFSituazione::AccettaClick);
    // Moving to another commitment may change the customer and so the credit, which decides both
    // the tooltip and the receipt entry. Query2 needs no such link, as neither depends on its
    // current row.
    connect(Query1, &db::Dataset::CurrentChanged, this, &TFSituazione::AggiornaSuggerimento);
    connect(Query1, &db::Dataset::CurrentChanged, this, &TFSituazione::AggiornaVoci);
    DBGrid1->installEventFilter(this);
    DBGrid2->installEventFilter(this);
}

// Builds a single menu shared by the window and both grids; which list an entry acts on is settled
// by the focus when it is chosen.
void TFSituazione::BuildMenu()
{
    auto *menu = new QMenu(this);
    // Adding the action to the window as well as to the menu keeps its shortcut working while the
    // menu is closed.
    auto voce = [this, menu](const QString &testo, const QKeySequence &tasto,
                             void (TFSituazione::*azione)()) {
        QAction *a = menu->addAction(testo);
        a->setShortcut(tasto);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        connect(a, &QAction::triggered, this, [this, azione] { ui::Guarded([&] { (this->*azione)(); }); });
        return a;
    };
    Taglia1 = voce(QStringLiteral("Taglia"), QKeySequence(Qt::CTRL | Qt::Key_T), &TFSituazione::TagliaClick);
    StampaRicevuta1 = voce(QStringLiteral("Stampa Ricevuta"), QKeySequence(Qt::CTRL | Qt::Key_R),
                           &TFSituazione::StampaRicevutaClick);
    Rettifica1 = voce(QStringLiteral("Rettifica Quantità"), QKeySequence(), &TFSituazione::RettificaClick);
    Guida1 = voce(QStringLiteral("Guida all'acquisto"), QKeySequence(Qt::CTRL | Qt::Key_C),
                  &TFSituazione::GuidaClick);
    Storia1 = voce(QStringLiteral("Storia Segnalazioni"), QKeySequence(Qt::CTRL | Qt::Key_Z),
                   &TFSituazione::StoriaClick);
    // These two entries are enabled or disabled once, when the window is built; AggiornaVoci does
    // not touch them. Their handlers test the same conditions again before acting.
    Guida1->setEnabled(bool(GuidaAcquisto::Apri));
    Storia1->setEnabled(app::IsRegistered(72));
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this, menu](const QPoint &p) {
        // Refreshed just before the menu opens, so that the entries match the current row and the
        // list in use.
        AggiornaVoci();
        menu->popup(mapToGlobal(p));
    });
    for (ui::DBGrid *grid : {DBGrid1, DBGrid2}) {
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid, &QWidget::customContextMenuRequested, this, [this, menu, grid](const QPoint &p) {
            AggiornaVoci();
            // A scroll area reports the menu position in the coordinates of its viewport, so the
            // viewport must do the mapping; going through the grid would shift the menu by the
            // headers.
            menu->popup(grid->viewport()->mapToGlobal(p));
        });
    }
}

// Must be called before the window is shown, since the first showEvent reads m_codArt and opens
// the queries with these parameters. The two labels are more than display: StampaRicevutaClick and
// GuidaClick take the code and description back from them.
void TFSituazione::Imposta(int codArt, const QString &codice, const QString &descrizione)
{
    m_codArt = codArt;
    Label1->setText(codice);
    Label2->setText(descrizione);
    Query1->ParamByName(QStringLiteral("Prodotto")).SetAsInteger(codArt);
    Query2->ParamByName(QStringLiteral("Prodotto")).SetAsInteger(codArt);
}

// Columns and data are set up on the first showing instead of in the constructor, because the VAT
// switches may still be changed in between.
void TFSituazione::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window can receive further show events, for example when restored after being minimised;
    // without this test the columns and lists would be set up again.
    if (m_aperta) return;
    m_aperta = true;
    // The heading is fixed here, while CalcolaImpegnativo reads the same switch for each row.
    // Changing VenditaIvaCompresa after this point would leave a heading that contradicts the
    // prices.
    const bool ic = VenditaIvaCompresa;
    TDati::Display3(Query1->FieldByName(QStringLiteral("Prezzo")), 4);
    DBGrid1->SetColumns(
        {{QStringLiteral("Icone0"), QStringLiteral(" ")},
         {QStringLiteral("Icone1"), QStringLiteral(" ")},
         {QStringLiteral("NOMINATIVO"), QStringLiteral("Nominativo")},
         {QStringLiteral("NUMDOC"), QStringLiteral("Numero")},
         {QStringLiteral("DATADOC"), QStringLiteral("Del")},
         {QStringLiteral("PEZZI"), QStringLiteral("Quantità")},
         {QStringLiteral("Prezzo"), ic ? QStringLiteral("Prezzo Iva C.") : QStringLiteral("Prezzo Iva E.")},
         {QStringLiteral("OMAGGIO"), QStringLiteral("Omaggio")},
         {QStringLiteral("NOTE"), QStringLiteral("Note")},
         {QStringLiteral("DIVISA"), QStringLiteral("Divisa")}});
    // For orders the switch picks between two calculated fields, whereas for commitments it
    // changes the content of the single field Prezzo.
    const bool acq = AcquistoIvaCompresa;
    DBGrid2->SetColumns({{QStringLiteral("NOMINATIVO"), QStringLiteral("Fornitore")},
                         {QStringLiteral("PEZZI"), QStringLiteral("Quantità")},
                         {QStringLiteral("OMAGGIO"), QStringLiteral("Omaggio")},
                         {acq ? QStringLiteral("UnitarioIC") : QStringLiteral("UnitarioIE"),
                          acq ? QStringLiteral("Finito I.C.") : QStringLiteral("Finito I.E.")},
                         {QStringLiteral("Stato"), QStringLiteral("Stato Ordine")},
                         {QStringLiteral("NUMDOC"), QStringLiteral("Numero")},
                         {QStringLiteral("DATADOC"), QStringLiteral("Del")}});
    ui::Guarded([&] {
        // Stock and minimum stock are read on this first showing; Riapri refreshes the lists and
        // their totals but not these two labels.
        Giacenza->setText(FormatFloat(kQuantita, Dati->Giacenza(m_codArt)));
        Scorta->setText(FormatFloat(
            kQuantita, ScortaMostrata(Dati->Database2->SelectValue(
                           QStringLiteral("SELECT SCORTAMIN FROM ARTICOLI WHERE COD_ART = ?"), {m_codArt}))));
        Riapri();
    });
    // Starting in the commitments list gives the menu entries a definite list to act on.
    DBGrid1->setFocus();
}

// Fills the calculated fields of the current commitment. The customer's credit is looked up by
// COD_MAS and COD_SUB and kept in Saldo, from which the coin icon, the tooltip, the receipt and
// the refund offer all follow. A Saldo of 50 brings all of them into play; zero or a negative one,
// none.
void TFSituazione::CalcolaImpegnativo()
{
    db::Query &q = *Query1;
    const double saldo =
        Dati->Credito(q.FieldByName(QStringLiteral("COD_MAS")).AsInteger(),
                      q.FieldByName(QStringLiteral("COD_SUB")).AsInteger(), QStringLiteral("A"))
            .ToDouble();
    q.FieldByName(QStringLiteral("Saldo")).SetAsFloat(saldo);
    q.FieldByName(QStringLiteral("Prezzo"))
        .SetAsFloat(
            q.FieldByName(VenditaIvaCompresa ? QStringLiteral("UNITARIOIC") : QStringLiteral("UNITARIOIE"))
                .AsFloat());
    q.FieldByName(QStringLiteral("Icone0")).SetValue(saldo > 0 ? CodiceIcone({Icona::Moneta}) : QString());
    // Only an exact capital "S" in INTERNET gives the globe; any other value, or none, leaves the
    // cell blank.
    q.FieldByName(QStringLiteral("Icone1"))
        .SetValue(q.FieldByName(QStringLiteral("INTERNET")).AsString() == QLatin1String("S")
                      ? CodiceIcone({Icona::Mondo})
                      : QString());
}

// Derives both unit costs from the line's values and the same QUANTITA. Stato holds the label made
// from INOLTRATO for display, while TagliaClick passes on the raw code.
void TFSituazione::CalcolaOrdine()
{
    db::Query &q = *Query2;
    const double quantita = q.FieldByName(QStringLiteral("QUANTITA")).AsFloat();
    q.FieldByName(QStringLiteral("UnitarioIE"))
        .SetAsFloat(NettoUnitario(q.FieldByName(QStringLiteral("VALOREIE")).AsFloat(), quantita));
    q.FieldByName(QStringLiteral("UnitarioIC"))
        .SetAsFloat(NettoUnitario(q.FieldByName(QStringLiteral("VALOREIC")).AsFloat(), quantita));
    q.FieldByName(QStringLiteral("Stato"))
        .SetValue(EtichettaStoria(q.FieldByName(QStringLiteral("INOLTRATO")).AsString()));
}

// Counts and adds up in the database, without walking the open lists. Entries 1 and 2 of each SQL
// list are placed after a new select clause, so SqlImpegnativi and SqlOrdini must keep their
// source and conditions there, with the article as the single parameter. Free pieces are included:
// 3 packs of 12 plus 1 free pack of 6 make 42.
void TFSituazione::Totali()
{
    db::Database &main = *Dati->Database2;
    // The first pass handles the commitments, the second the orders.
    for (bool ordini : {false, true}) {
        const QStringList sql = ordini ? SqlOrdini() : SqlImpegnativi();
        QSqlQuery q = main.Run(QStringLiteral("select count(*), sum(m.colli*m.confezione+m.colliomaggio*"
                                              "m.confezioneomaggio) ") +
                                   sql[1] + QLatin1Char(' ') + sql[2],
                               {m_codArt});
        const int quante = db::Avanti(q) ? q.value(0).toInt() : 0;
        // SQL gives NULL, not zero, for a sum over no rows, so the sum is read only when something
        // was counted.
        const double somma = quante > 0 ? q.value(1).toDouble() : 0;
        (ordini ? ContaOrdini : ContaImpegnativi)->setText(TestoConteggio(quante, ordini));
        (ordini ? TotaleOrdini : TotaleImpegnativi)->setText(FormatFloat(kQuantita, somma));
    }
}

// Closing before opening makes both queries read their rows anew. The last two calls look at the
// current row of Query1 and therefore have to follow its opening.
void TFSituazione::Riapri()
{
    Query1->Close();
    Query2->Close();
    Totali();
    Query1->Open();
    Query2->Open();
    AggiornaVoci();
    AggiornaSuggerimento();
}

// When the focus is in neither grid, as on a button or in the quantity field, GrigliaOrdini keeps
// its last value, so a correction under way still refers to the orders.
void TFSituazione::AggiornaVoci()
{
    if (focusWidget() == DBGrid2) GrigliaOrdini = true;
    if (focusWidget() == DBGrid1) GrigliaOrdini = false;
    // The query must be open and have a row before Saldo can be read; the && on the next line
    // relies on this test.
    const bool impegnativo = Query1->Active() && !Query1->IsEmpty();
    StampaRicevuta1->setEnabled(impegnativo && Query1->FieldByName(QStringLiteral("Saldo")).AsFloat() > 0);
    Rettifica1->setEnabled(GrigliaOrdini);
}

void TFSituazione::AggiornaSuggerimento()
{
    // Cleared first, so that a customer without credit, or an empty list, does not keep the note
    // of the customer shown before.
    DBGrid1->setToolTip(QString());
    if (!Query1->Active() || Query1->IsEmpty()) return;
    const double saldo = Query1->FieldByName(QStringLiteral("Saldo")).AsFloat();
    if (saldo > 0)
        DBGrid1->setToolTip(Query1->FieldByName(QStringLiteral("NOMINATIVO")).AsString() +
                            QStringLiteral(": crediti da conteggiare ") +
                            app::Setting(QStringLiteral("Divisa")) + QLatin1Char(' ') +
                            FormatFloat(FormatoDisplay(), saldo));
}

// Returns true, which stops the event, only for an Enter turned into "&Continua"; everything else
// goes on to QDialog.
bool TFSituazione::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == DBGrid2) GrigliaOrdini = true;
        if (watched == DBGrid1) GrigliaOrdini = false;
        if (watched == DBGrid1 || watched == DBGrid2) AggiornaVoci();
    }
    // The lists choose nothing: Enter in them is the window's "&Continua", as everywhere in it.
    if ((watched == DBGrid1 || watched == DBGrid2) && event->type() == QEvent::KeyPress) {
        const auto &key = static_cast<const QKeyEvent &>(*event);
        // Enter on the numeric keypad arrives with KeypadModifier set, so that bit is masked out.
        // Combinations with Ctrl, Shift or Alt are left to the grid.
        if ((key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) &&
            (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && Continua->isEnabled()) {
            Continua->click();
            return true;
        }
    }
    // Leaving the field rewrites an accepted number with two decimals; empty text is left alone.
    if (watched == Edit1 && event->type() == QEvent::FocusOut) {
        // A refused text stays as typed: the field's rule names it.
        const TypedNumber letto = ReadTypedNumber(Edit1->text(), NumberLimits::Decimal(), QString());
        if (!letto.empty && !letto.Refused())
            Edit1->setText(FormatFloat(QStringLiteral("###,###,##0.00"), letto.value));
    }
    return QDialog::eventFilter(watched, event);
}

// Removes the current line of the focused list after confirmation. What the later steps need is
// copied from the row beforehand, then come the cut, the possible refund and at last the rereading
// of the lists.
void TFSituazione::TagliaClick()
{
    // The grid the user is in, whether or not the window is the active one.
    QWidget *attivo = focusWidget();
    if (attivo != DBGrid1 && attivo != DBGrid2) return;
    const bool ordine = attivo == DBGrid2;
    db::Query &q = ordine ? *Query2 : *Query1;
    // A row without SERIEMAG has no key by which the cut could find it, so nothing is asked or
    // done.
    if (!q.Active() || q.IsEmpty() || q.FieldByName(QStringLiteral("SERIEMAG")).IsNull()) return;
    if (ui::MessageDlg(QStringLiteral("Sei sicuro di voler tagliare questa segnalazione ?"),
                       ui::DialogType::Confirmation, ui::mbYesNo) != ui::mrYes)
        return;
    TaglioSegnalazione t;
    t.seriemag = q.FieldByName(QStringLiteral("SERIEMAG")).AsInteger();
    t.serieprima = q.FieldByName(QStringLiteral("SERIEPRIMA")).AsInteger();
    t.ordine = ordine;
    t.dataDocumento = q.FieldByName(QStringLiteral("DATADOC")).AsDate();
    t.oggi = QDate::currentDate();
    // These stay at zero and empty for a supplier order, which therefore never reaches the refund
    // question.
    double saldo = 0;
    int codMas = 0;
    QString nome;
    if (ordine) {
        t.fornitore = q.FieldByName(QStringLiteral("COD_CLI")).AsInteger();
        t.stato = q.FieldByName(QStringLiteral("INOLTRATO")).AsString();
    } else {
        t.segnalante = q.FieldByName(QStringLiteral("COD_SUB")).AsInteger();
        codMas = q.FieldByName(QStringLiteral("COD_MAS")).AsInteger();
        saldo = q.FieldByName(QStringLiteral("Saldo")).AsFloat();
        nome = q.FieldByName(QStringLiteral("NOMINATIVO")).AsString();
    }
    // ItemTaken has an answer of its own: its message is shown and the lists are read again. Any
    // other failure gets a fixed text and leaves the lists as they are. Both return before the
    // refund is offered.
    try {
        TagliaSegnalazione(*Dati, t);
    } catch (const db::ItemTaken &presa) {
        ui::MessageDlg(presa.Message(), ui::DialogType::Warning, ui::mbOk);
        Riapri();
        return;
    } catch (const std::exception &) {
        ui::MessageDlg(QStringLiteral("Errore durante la registrazione. Operazione Annullata."),
                       ui::DialogType::Warning, ui::mbOk);
        return;
    }
    // The question is asked only once the cut has succeeded, and only for a commitment whose
    // customer has credit while the setting is on; the order of the && tests keeps it from
    // appearing otherwise.
    if (!ordine && saldo > 0 && app::SettingYes(QStringLiteral("ControllaAcconti")) &&
        ui::MessageDlg(
            QStringLiteral("Sono presenti dei crediti a nome del cliente. Vuoi procedere al rimborso?"),
            ui::DialogType::Warning, ui::mbYesNo) == ui::mrYes)
        ApriRimborso(this, nome, saldo, codMas, t.segnalante);
    Riapri();
}

// Composes a receipt for the customer's credit from the current commitment and the two article
// labels, then hands it to Ricevute::Uscita, to the preview or to the printer.
void TFSituazione::StampaRicevutaClick()
{
    if (!Query1->Active() || Query1->IsEmpty()) return;
    db::Query &q = *Query1;
    const double saldo = q.FieldByName(QStringLiteral("Saldo")).AsFloat();
    // Written as a negation so that a value that is not a number is turned away together with zero
    // and negative ones.
    if (!(saldo > 0)) return;
    // The busy cursor and the minimised state belong to local objects, so they end however the
    // method is left. The window stays on top of others and would otherwise lie over the preview.
    ui::BusyCursor attesa;
    ui::Minimised via(this);
    TRepRic ricevuta(nullptr);
    const QString data = FormatDate(q.FieldByName(QStringLiteral("DATADOC")).AsDate());
    ricevuta.Compila(
        {QStringLiteral("Si riceve la somma di ") + app::Setting(QStringLiteral("Divisa")) +
             QLatin1Char(' ') + FormatFloat(FormatoDisplay(), saldo) + QStringLiteral(" dal Sig. ") +
             q.FieldByName(QStringLiteral("NOMINATIVO")).AsString() +
             QStringLiteral(" per l'acquisto di nr. ") + q.FieldByName(QStringLiteral("PEZZI")).AsString() +
             QStringLiteral("   ") + Label2->text() + QStringLiteral(" (Codice Prodotto: ") + Label1->text() +
             QStringLiteral(")."),
         QStringLiteral("Ns. riferimento ") + q.FieldByName(QStringLiteral("TIPODOC")).AsString() +
             QStringLiteral(" nr.") + q.FieldByName(QStringLiteral("NUMDOC")).AsString() +
             QStringLiteral(" del ") + data},
        q.FieldByName(QStringLiteral("NOTE")).AsString(), q.FieldByName(QStringLiteral("DATADOC")).AsDate());
    const bool anteprima = app::SettingYes(QStringLiteral("AnteprimaAcconti"));
    // When an output function is set it takes over the receipt completely, and nothing is prepared
    // or printed here.
    if (Ricevute::Uscita) {
        Ricevute::Uscita(ricevuta, anteprima);
        return;
    }
    const rep::PreparedReport pagine = rep::Prepare(ricevuta.QuickRep1);
    if (anteprima) {
        // The user works in the preview, so the busy cursor is lifted for as long as it is shown.
        ui::SuspendBusyCursor libero;
        rep::ShowPreview(pagine, nullptr, false);
    } else {
        rep::PrintReport(pagine, rep::PrintOptions{});
    }
}

// Only brings up the quantity field and its button, starting from 1,00 each time; the order line
// is changed later, in AccettaClick.
void TFSituazione::RettificaClick()
{
    AggiornaVoci();
    if (!GrigliaOrdini) return;
    Edit1->setText(QStringLiteral("1,00"));
    LabelQuantita->setVisible(true);
    Edit1->setVisible(true);
    Accetta->setVisible(true);
    Edit1->setFocus();
    // With the text selected, the first key typed replaces the suggested quantity.
    Edit1->selectAll();
}

// Must hide the same three controls that RettificaClick shows.
void TFSituazione::NascondiRettifica()
{
    LabelQuantita->setVisible(false);
    Edit1->setVisible(false);
    Accetta->setVisible(false);
}

// Applies the typed quantity to the current order line. Empty text gets an error message and a
// refused number returns silently, both leaving the field open. A valid number is applied if there
// is a line; then, whether or not that worked, the controls are hidden and the lists reread.
void TFSituazione::AccettaClick()
{
    // A refused number is named by the field's rule, which keeps the keys in it.
    const bool vuoto = Edit1->text().trimmed().isEmpty();
    const auto v = vuoto ? std::nullopt : ui::NumberOf(Edit1);
    if (!vuoto && !v) return;
    if (v && Query2->Active() && !Query2->IsEmpty()) {
        try {
            // Compared with the quantity the list shows: a line changed elsewhere since is refused.
            RettificaQuantita(*Dati, Query2->FieldByName(QStringLiteral("SERIEMAG")).AsInteger(),
                              Query2->FieldByName(QStringLiteral("QUANTITA")).AsFloat(), *v);
        } catch (const std::exception &errore) {
            // Only a db::Error brings a text of its own to add; other exceptions show the fixed
            // sentence alone.
            const auto *motivo = dynamic_cast<const db::Error *>(&errore);
            ui::MessageDlg(
                QStringLiteral("Errore durante la cancellazione della segnalazione. Operazione Annullata") +
                    (motivo ? QLatin1Char('\n') + motivo->Message() : QString()),
                ui::DialogType::Warning, ui::mbOk);
        }
    } else if (!v) {
        ui::MessageDlg(QStringLiteral("'") + Edit1->text() +
                           QStringLiteral("' non è un valore numerico valido"),
                       ui::DialogType::Error, ui::mbOk);
        return;
    }
    NascondiRettifica();
    ui::Guarded([&] { Riapri(); });
    // The controls just hidden can no longer hold the focus, so it goes back to the list that was
    // being corrected.
    DBGrid2->setFocus();
}

// Opens the purchase guide for this article with a quantity of 1, unless the session blocks it
// through bloccoMag or no guide has been set.
void TFSituazione::GuidaClick()
{
    if (app::CurrentSession().flags.bloccoMag || !GuidaAcquisto::Apri) return;
    // The destructor rereads the orders both when the guide returns and when it throws. The work
    // goes through ui::Guarded because an exception leaving a destructor during unwinding would
    // end the program.
    struct Riapertura {
        TFSituazione *form;
        ~Riapertura()
        {
            ui::Guarded([&] {
                form->Query2->Close();
                form->Query2->Open();
            });
        }
    } riapri{this};
    GuidaAcquisto::Apri(this, m_codArt, Label1->text(), Label2->text(), 1);
}

// Prints report 72, the same number BuildMenu tests to enable the entry. The callback hands the
// article to the print dialog.
void TFSituazione::StoriaClick()
{
    if (!app::IsRegistered(72)) return;
    ui::BusyCursor attesa;
    printing::StampaReport(this, 72,
                           [&](TQRDialog &dialogo) { dialogo.CodiceArticoloSegnalazioni = m_codArt; });
}

namespace {

// The form lives on the stack and is gone when this returns; only the answer is passed on. The
// switches have to be set before ShowModal, and an empty one leaves the preference read by the
// constructor in force.
bool Mostra(QWidget *owner, int codArt, const QString &codice, const QString &descrizione,
            std::optional<bool> venditaIvaCompresa, std::optional<bool> acquistoIvaCompresa, bool cancello)
{
    TFSituazione form(owner);
    form.Cancello = cancello;
    form.Imposta(codArt, codice, descrizione);
    if (venditaIvaCompresa) form.VenditaIvaCompresa = *venditaIvaCompresa;
    if (acquistoIvaCompresa) form.AcquistoIvaCompresa = *acquistoIvaCompresa;
    ui::ShowModal(&form);
    return form.Prosegui;
}

} // namespace

bool MostraSituazione(QWidget *owner, int codArt, const QString &codice, const QString &descrizione,
                      std::optional<bool> venditaIvaCompresa, std::optional<bool> acquistoIvaCompresa)
{
    return Mostra(owner, codArt, codice, descrizione, venditaIvaCompresa, acquistoIvaCompresa, false);
}

bool CancelloRichiesta(QWidget *owner, int codArt, const QString &codice, const QString &descrizione,
                       const std::function<void()> &richiesta, std::optional<bool> venditaIvaCompresa,
                       std::optional<bool> acquistoIvaCompresa)
{
    // The window is built only if HaOrdinativi finds something. By the time the request runs, the
    // window has already been destroyed, so the two are never open together.
    if (HaOrdinativi(*Dati, codArt) &&
        !Mostra(owner, codArt, codice, descrizione, venditaIvaCompresa, acquistoIvaCompresa, true))
        return false;
    richiesta();
    return true;
}

} // namespace orders
