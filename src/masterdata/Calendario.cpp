/*
 * Edits the promotion periods in CALENDARI, prints their articles and clears what is attached to
 * them. The constructor takes the table from the base form; BuildUi then declares its fields,
 * hangs the date checks on them and lays out boxes, button and menu entries. Both print entries
 * end in StampaPromozioni, which hands one code to report 122. Clearing goes from Button6Click to
 * EliminaAgganciPromozione, and the inherited Button2Click follows only when the deletes went
 * through.
 */
#include "masterdata/Calendario.h"

#include "app/Aggancio.h"
#include "app/Dati.h"
#include "app/ReportRegistry.h"
#include "masterdata/RecordEditor.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ModalResult.h"
#include "printing/RDialog.h"
#include "printing/Stampa.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>

// Set at the end of the constructor and cleared by the destructor; it does not own the form.
TFCalendario *FCalendario = nullptr;

namespace masterdata {

// A const at namespace level would be private to this source; the extern declaration in the header
// gives it external linkage.
const QString kDataNonCorretta = QStringLiteral("Data non corretta");

// Runs both deletes under one transaction and reaches Commit only if neither throws. A promotion
// without rows in either table is no error, since a delete that matches nothing succeeds. The
// period's own row in CALENDARI is left alone, and no question is asked here: the caller does
// that.
void EliminaAgganciPromozione(int codPer)
{
    db::Database &main = *Dati->Database2;
    db::Transaction transaction(main);
    main.ExecSQL(QStringLiteral("delete from listcli where cod_per=?"), {codPer});
    main.ExecSQL(QStringLiteral("delete from promoter where cod_per=?"), {codPer});
    transaction.Commit();
}

} // namespace masterdata

namespace {

// A start that is not after its end: each date of a pair is checked against the other one
// when it is assigned.
void CheckPair(db::Dataset &calendario, const QString &inizio, const QString &fine)
{
    // With FINE at 5 March, an INIZIO of 10 March is refused, while 5 March itself passes. A null
    // on either side passes too, so the dates can be filled in one by one. To move 1-10 March to
    // 20-30 March the end goes first: a start of 20 would meet the old end of 10. The other
    // field's name is captured by copy because the handler outlives this call.
    calendario.FieldByName(inizio).OnValidate = [&calendario, fine](db::Field &, const QVariant &value) {
        const QVariant other = calendario.FieldByName(fine).Value();
        if (!value.isNull() && !other.isNull() && other.toDate() < value.toDate())
            throw db::Error(masterdata::kDataNonCorretta);
    };
    calendario.FieldByName(fine).OnValidate = [&calendario, inizio](db::Field &, const QVariant &value) {
        const QVariant other = calendario.FieldByName(inizio).Value();
        if (!value.isNull() && !other.isNull() && other.toDate() > value.toDate())
            throw db::Error(masterdata::kDataNonCorretta);
    };
}

} // namespace

void TFCalendario::BuildUi()
{
    const QString mask = QStringLiteral("!99/99/0000;1;_");
    Calendario->AddField(QStringLiteral("COD_PER")).SetVisible(false);
    Calendario->AddField(QStringLiteral("PROMOZIONE"))
        .SetDisplayLabel(QStringLiteral("Descrizione Promozione"));
    for (const char *name : {"INIZIO", "FINE", "SELLINIZIO", "SELLFINE"})
        Calendario->AddField(QLatin1String(name), db::FieldType::Date).SetEditMask(mask);
    Calendario->FieldByName(QStringLiteral("INIZIO")).SetDisplayLabel(QStringLiteral("Inizio"));
    Calendario->FieldByName(QStringLiteral("FINE")).SetDisplayLabel(QStringLiteral("Fine"));
    Calendario->AddField(QStringLiteral("MOTTO")).SetDisplayLabel(QStringLiteral("Motto"));
    // CheckPair looks the date fields up by name, so the loop that adds them has to come first.
    CheckPair(*Calendario, QStringLiteral("INIZIO"), QStringLiteral("FINE"));
    CheckPair(*Calendario, QStringLiteral("SELLINIZIO"), QStringLiteral("SELLFINE"));
    // A deleted period takes its price-list rows and activities along, as the deletion map says
    // (the data layer applies it to every deletion): an agreement naming it refuses it.

    DBEdit1 = new ui::DBEdit(Calendario, QStringLiteral("PROMOZIONE"), Panel1);
    auto dateEdit = [this](const char *field) {
        auto *edit = new ui::DBEdit(Calendario, QLatin1String(field), Panel1);
        edit->setMaximumWidth(100);
        return edit;
    };
    auto *sellOut = new QGridLayout;
    ui::AddLabelled(sellOut, 0, 0, QStringLiteral("Inizio Periodo"), dateEdit("INIZIO"));
    ui::AddLabelled(sellOut, 1, 0, QStringLiteral("Fine Periodo"), dateEdit("FINE"));
    auto *sellIn = new QGridLayout;
    ui::AddLabelled(sellIn, 0, 0, QStringLiteral("Inizio Periodo"), dateEdit("SELLINIZIO"));
    ui::AddLabelled(sellIn, 1, 0, QStringLiteral("Fine Periodo"), dateEdit("SELLFINE"));
    auto *motto = new ui::DBEdit(Calendario, QStringLiteral("MOTTO"), Panel1);
    auto *avviso =
        new ui::DBCheckBox(QStringLiteral("Non mostrare messaggio di avviso all'avvio del programma"),
                           Calendario, QStringLiteral("AVVISO"), Panel1);
    QGridLayout *grid = RecordLayout();
    ui::AddLabelled(grid, 0, 0, QStringLiteral("Descrizione Promozione"), DBEdit1);
    grid->addWidget(ui::Group(QStringLiteral(" Sell Out "), sellOut, Panel1), 1, 0, 1, 2);
    grid->addWidget(ui::Group(QStringLiteral(" Sell In "), sellIn, Panel1), 2, 0, 1, 2);
    ui::AddLabelled(grid, 3, 0, QStringLiteral("Motto"), motto);
    grid->addWidget(avviso, 4, 1);
    grid->setRowStretch(5, 1);

    Button6 = new QPushButton(QStringLiteral("&Pulisci"), this);
    Button6->setAutoDefault(false);
    connect(Button6, &QPushButton::clicked, this, &TFCalendario::Button6Click);
    // "&Pulisci" stands first in the row of buttons under the panels.
    for (QHBoxLayout *row : layout()->findChildren<QHBoxLayout *>())
        if (row->indexOf(Button4) >= 0) {
            // indexOf gives -1 for a row without Button4, so only the row that holds it takes the
            // new button, at position 0.
            row->insertWidget(0, Button6);
            break;
        }

    // Report 122 belongs to the warehouse printouts: offered once it is registered. The form holds
    // the entries too, so that their shortcuts work without the menu.
    QMenu *menu = Editor()->PopupMenu();
    ListaArticoli1 = menu->addAction(QStringLiteral("Lista Articoli in Promozione"));
    ListaArticoli1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    ArticoliPromozione1 = menu->addAction(QStringLiteral("Articoli della Promozione"));
    ArticoliPromozione1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    for (QAction *action : {ListaArticoli1, ArticoliPromozione1}) {
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
    }
    const bool promozioni = app::IsRegistered(122);
    app::Aggancia(ListaArticoli1, promozioni, this, [this] { StampaPromozioni(0); });
    // The code is read when the entry is chosen, not when the menu is built, so it is that of the
    // current period. An empty table gives 0, the same as the entry above.
    app::Aggancia(ArticoliPromozione1, promozioni, this, [this] {
        StampaPromozioni(
            Calendario->IsEmpty() ? 0 : Calendario->FieldByName(QStringLiteral("COD_PER")).AsInteger());
    });

    DBGrid1->SetColumns({{QStringLiteral("PROMOZIONE"), QStringLiteral("Promozione")},
                         {QStringLiteral("INIZIO"), {}},
                         {QStringLiteral("FINE"), {}},
                         {QStringLiteral("MOTTO"), QStringLiteral("Motto")}});
}

TFCalendario::TFCalendario(QWidget *owner)
    : TFCodeTable(owner, QStringLiteral("CALENDARI"), QStringLiteral("Calendario Promozioni"), 47),
      Calendario(Tabella())
{
    BuildUi();
    Editor()->SetFocusField(DBEdit1);
    // Rereads the shared table in Dati, which is a different object from the table this form
    // edits.
    Editor()->RefreshShared = [] { masterdata::RileggiTabella(Dati->Calendario); };
    FormCreate();
    FCalendario = this;
}

TFCalendario::~TFCalendario()
{
    if (FCalendario == this) FCalendario = nullptr;
}

// The code reaches the report through its dialog: StampaReport gets a function that sets
// CodicePromozione. That function holds the parameter by reference, so it is valid only while this
// call runs.
void TFCalendario::StampaPromozioni(int codicePromozione)
{
    // The print manager minimises the form while it is shown.
    printing::StampaReport(this, 122,
                           [&](TQRDialog &dialogo) { dialogo.CodicePromozione = codicePromozione; });
}

void TFCalendario::Button6Click()
{
    if (Calendario->IsEmpty()) return;
    const int codPer = Calendario->FieldByName(QStringLiteral("COD_PER")).AsInteger();
    // A code of 0 or below stops here, before the question, so the deletes never run with it.
    if (codPer <= 0) return;
    if (ui::MessageDlg(QStringLiteral("Tutti i listini e le attività agganciate a questa promozione verranno "
                                      "eliminate. Sei sicuro di voler continuare?"),
                       ui::DialogType::Warning, ui::Button::Yes | ui::Button::No) != ui::mrYes)
        return;
    // A failed delete is shown and ends the click, so Button2Click below is not reached.
    try {
        masterdata::EliminaAgganciPromozione(codPer);
    } catch (const std::exception &error) {
        ui::ShowError(error);
        return;
    }
    Button2Click();
}
