/*
 * Edits the pay rates in a code-table form and offers a modal picker for choosing one. The form's
 * fields are bound to the table, except the type combo, which is unbound: MostraTipo copies the
 * type from the row to the combo, and ComboBox1Change copies the user's choice back. The list
 * panel's grid switches between the table itself and a query on the current rate's type, and
 * hiding the panel gives it back to the table. The picker loads the rates once when built and
 * selects the caller's code when shown.
 */
#include "service/Tariffe.h"

#include "app/Dati.h"
#include "app/Settings.h"
#include "masterdata/RecordEditor.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "service/PresenzeDati.h"
#include "service/PresenzeRegole.h"
#include "service/Scelta.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QVBoxLayout>

// Holds the form constructed last, and turns null by itself when that form is destroyed.
QPointer<TFTariffe> FTariffe;

namespace {

// The position is the value stored in TIPO_TAR: choosing "Pagamento" writes 2, and a row holding 3
// shows "Riporto". Reordering these or inserting one in the middle would relabel the rates already
// saved.
const QStringList kTipi{QStringLiteral("Tariffa Intera"), QStringLiteral("Tariffa Oraria"),
                        QStringLiteral("Pagamento"), QStringLiteral("Riporto"), QStringLiteral("Attività")};

} // namespace

void TFTariffe::BuildUi()
{
    db::Table *t = Tariffe;
    t->AddField(QStringLiteral("COD_TAR")).SetRequired(true).SetDisplayLabel(QStringLiteral("Codice"));
    t->AddField(QStringLiteral("DESC_TAR")).SetDisplayLabel(QStringLiteral("Tariffa"));
    service::FormatoImporto(*Dati,
                            t->AddField(QStringLiteral("VAL_TAR")).SetDisplayLabel(QStringLiteral("Valore")));
    // Printed by the rate list: the type in words.
    t->AddCalcField(QStringLiteral("TIPO"), db::FieldType::String, 20);
    // TIPO is calculated for each row and not stored; a null type gives empty text and is not
    // passed to DescrizioneTipo.
    t->OnCalcFields = [](db::Dataset &ds) {
        const db::Field &tipo = ds[QStringLiteral("TIPO_TAR")];
        ds[QStringLiteral("TIPO")].SetAsString(tipo.IsNull() ? QString()
                                                             : service::DescrizioneTipo(tipo.AsInteger()));
    };
    // Gives a new rate a type, a currency, a zero amount and three flags at no, so none of these
    // starts out null; code and description are left to the user.
    t->OnNewRecord = [](db::Dataset &ds) {
        ds[QStringLiteral("TIPO_TAR")].SetAsInteger(service::TariffaIntera);
        ds[QStringLiteral("DIV_TAR")].SetValue(app::SettingValue(QStringLiteral("DIVISA")));
        ds[QStringLiteral("VAL_TAR")].SetAsFloat(0);
        for (const char *flag : {"F_PAGA", "F_COSTO", "F_ATTIVITA"})
            ds[QLatin1String(flag)].SetYes(false);
    };
    TDati::OpenShared(Dati->Divise);

    DBEdit1 = new ui::DBEdit(t, QStringLiteral("COD_TAR"), Panel1);
    DBEdit1->setMaxLength(3);
    // textEdited is emitted for typing and not for setText, so the handler does not call itself.
    // The comparison skips setText when nothing changes, as it would move the cursor to the end.
    connect(DBEdit1, &QLineEdit::textEdited, DBEdit1, [this](const QString &text) {
        if (text != text.toUpper()) DBEdit1->setText(text.toUpper());
    });
    auto *descrizione = new ui::DBEdit(t, QStringLiteral("DESC_TAR"), Panel1);
    descrizione->setMaxLength(30);
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->addItems(kTipi);
    // activated is emitted only when the user picks an entry. With currentIndexChanged,
    // MostraTipo's own setCurrentIndex would come back here and open an edit while merely moving
    // between rates.
    connect(ComboBox1, &QComboBox::activated, this, &TFTariffe::ComboBox1Change);
    // Made in the order they stand, which is the Tab order: an amount typed after "Tipo" lands in
    // "Importo", not in the currency below it.
    auto *importo = new ui::DBEdit(t, QStringLiteral("VAL_TAR"), Panel1);
    auto *divisa = new ui::DBLookupCombo(Panel1);
    divisa->SetField(t, QStringLiteral("DIV_TAR"));
    divisa->SetList(Dati->Divise, QStringLiteral("DIV"), QStringLiteral("DIV"));
    QGridLayout *grid = RecordLayout();
    ui::AddLabelled(grid, 0, 0, QStringLiteral("Codice"), DBEdit1);
    ui::AddLabelled(grid, 1, 0, QStringLiteral("Descrizione tariffa"), descrizione);
    ui::AddLabelled(grid, 2, 0, QStringLiteral("Tipo"), ComboBox1);
    ui::AddLabelled(grid, 3, 0, QStringLiteral("Importo"), importo);
    ui::AddLabelled(grid, 4, 0, QStringLiteral("Divisa"), divisa);
    auto *flags = new QHBoxLayout;
    flags->addWidget(
        new ui::DBCheckBox(QStringLiteral("Usa per competenze"), t, QStringLiteral("F_PAGA"), Panel1));
    flags->addWidget(
        new ui::DBCheckBox(QStringLiteral("Usa per costo"), t, QStringLiteral("F_COSTO"), Panel1));
    flags->addWidget(new ui::DBCheckBox(QStringLiteral("Attività"), t, QStringLiteral("F_ATTIVITA"), Panel1));
    grid->addLayout(flags, 5, 0, 1, 2);
    grid->setRowStretch(6, 1);

    RadioTutte = new QRadioButton(QStringLiteral("tutte le tariffe"), Panel3);
    RadioStessoTipo = new QRadioButton(QStringLiteral("solo tariffe stesso tipo"), Panel3);
    RadioTutte->setChecked(true);
    auto *vista = new QHBoxLayout;
    vista->addWidget(RadioTutte);
    vista->addWidget(RadioStessoTipo);
    ListLayout()->addWidget(ui::Group(QStringLiteral(" Visualizza "), vista, Panel3));
    // One connection serves both buttons: they exclude each other, so choosing either toggles this
    // one. It is made after setChecked(true), so building the form does not run ApplicaVista.
    connect(RadioTutte, &QRadioButton::toggled, this, [this] { ApplicaVista(); });
    DBGrid1->SetColumns({{QStringLiteral("DESC_TAR"), QStringLiteral("Tariffa")}});
}

// The base class builds the table first, which is why Tariffe can take Tabella() in the
// initialiser list. The signals that refresh the type combo are connected after FormCreate, so
// MostraTipo is called once by hand at the end to show the starting row.
TFTariffe::TFTariffe(QWidget *owner)
    : TFCodeTable(owner, QStringLiteral("TARIFFE"), QStringLiteral("Tariffe"), 35), Tariffe(Tabella())
{
    setObjectName(QStringLiteral("FTariffe"));
    Query1 = new db::Query(Dati->Database2, this);
    Query1->SetSQL(QStringList{QStringLiteral("SELECT desc_tar FROM Tariffe"),
                               QStringLiteral("WHERE Tipo_Tar=:Tipo_Tar"),
                               QStringLiteral("ORDER BY Desc_Tar")});
    BuildUi();
    DBNavigator1->SetVisibleButtons(ui::NavButton::First | ui::NavButton::Prior | ui::NavButton::Next |
                                    ui::NavButton::Last | ui::NavButton::Insert | ui::NavButton::Delete);
    Editor()->Action(masterdata::RecordEditor::MenuItem::Modifica)->setVisible(false);
    Editor()->Print = {}; // the pop-up "Stampa" does nothing here; the print button prints
    Editor()->SetFocusField(DBEdit1);
    FormCreate();
    Editor()->SetEditOnTyping(true);
    // "Tipo" follows the rate shown.
    connect(Tariffe, &db::Dataset::CurrentChanged, this, [this] { MostraTipo(); });
    connect(Tariffe, &db::Dataset::DataReset, this, [this] { MostraTipo(); });
    connect(Tariffe, &db::Dataset::StateChanged, this, [this] { MostraTipo(); });
    // A navigator click may land on a rate of another type, so the list of the same type has to be
    // run again; with the panel hidden there is no list to refresh.
    connect(DBNavigator1, &ui::DBNavigator::Clicked, this, [this] {
        MostraTipo();
        if (ListPanelVisible()) ApplicaVista();
    });
    MostraTipo();
    FTariffe = this;
}

TFTariffe::~TFTariffe()
{
    // Destructors are noexcept by default, so an exception from Annulla leaving this one would end
    // the program.
    try {
        Editor()->Annulla();
    } catch (const std::exception &) {
        // Closing goes on; the next editing form starts its own transaction.
    }
}

void TFTariffe::MostraTipo()
{
    // An empty table counts as nothing to show only while browsing. During the insertion of the
    // very first rate the row being typed already has a type, and the combo must show it. Index -1
    // leaves the combo blank.
    if (!Tariffe->Active() || (Tariffe->IsEmpty() && Tariffe->State() == db::DataSetState::Browse)) {
        ComboBox1->setCurrentIndex(-1);
        return;
    }
    const db::Field &tipo = Tariffe->FieldByName(QStringLiteral("TIPO_TAR"));
    ComboBox1->setCurrentIndex(tipo.IsNull() ? -1 : tipo.AsInteger());
}

void TFTariffe::ComboBox1Change(int index)
{
    ui::Guarded([&] {
        // Edit() is called only from Browse; a row being inserted or edited already takes the new
        // value.
        if (Tariffe->State() == db::DataSetState::Browse) Tariffe->Edit();
        Tariffe->FieldByName(QStringLiteral("TIPO_TAR")).SetAsInteger(index);
    });
}

void TFTariffe::ApplicaVista()
{
    ui::Guarded([&] {
        if (RadioTutte->isChecked()) {
            Query1->Close();
            DBGrid1->SetDataset(Tariffe);
            return;
        }
        ui::BusyCursor busy;
        // Closed before the parameter changes, then opened again, so the rows are read afresh for
        // the type of the rate now current.
        Query1->Close();
        Query1->ParamByName(QStringLiteral("Tipo_Tar"))
            .SetValue(Tariffe->FieldByName(QStringLiteral("TIPO_TAR")).Value());
        Query1->Open();
        DBGrid1->SetDataset(Query1);
        DBGrid1->SetColumns({{QStringLiteral("DESC_TAR"), QStringLiteral("Tariffa")}});
    });
}

void TFTariffe::ShowListPanel()
{
    // setChecked emits toggled only when the state changes. If the button was already checked
    // nothing would fire, hence the explicit ApplicaVista, which puts the grid on the whole table
    // each time the panel opens.
    RadioTutte->setChecked(true);
    ApplicaVista();
    TFCodeTable::ShowListPanel();
    RadioTutte->setFocus();
}

void TFTariffe::HideListPanel()
{
    // The grid goes back to the table whichever view was chosen, so the query does not stay open
    // behind a hidden panel.
    Query1->Close();
    DBGrid1->SetDataset(Tariffe);
    TFCodeTable::HideListPanel();
    MostraTipo();
    DBEdit1->setFocus();
}

// --- The rate picker -----------------------------------------------------------------------------------

TRicTar::TRicTar(QWidget *owner) : QDialog(owner)
{
    const service::ControlliScelta c =
        service::CostruisciScelta(*this, QStringLiteral("RicTar"), QStringLiteral("Ricerca Tariffe"),
                                  QStringLiteral("Tipo Prestazione"), CodTarScelto);
    DBLookupComboBox1 = c.lista;
    BitBtn1 = c.ok;
    BitBtn2 = c.annulla;
    ui::Guarded([this] {
        QSqlQuery q =
            Dati->Database2->Run(QStringLiteral("select cod_tar, desc_tar from tariffe order by desc_tar"));
        while (db::Avanti(q))
            DBLookupComboBox1->addItem(q.value(1).toString(), q.value(0).toString());
    });
    // Qt selects the first item added to an empty combo; this clears it, so no rate looks chosen
    // by default.
    DBLookupComboBox1->setCurrentIndex(-1);
}

void TRicTar::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Done here because the caller sets CodTarScelto after the constructor has run. findData
    // returns -1 for a code not in the list, which leaves the combo blank.
    DBLookupComboBox1->setCurrentIndex(DBLookupComboBox1->findData(CodTarScelto));
    DBLookupComboBox1->setFocus();
}

namespace service {

QString ScegliTariffa(QWidget *owner, const QString &codice)
{
    TRicTar picker(owner);
    picker.CodTarScelto = codice;
    // Cancelling does not give the preset back: called with "A01" and dismissed, it returns an
    // empty string, so a caller wanting to keep its old code must test for that.
    return ui::ShowModal(&picker) == QDialog::Accepted ? picker.CodTarScelto : QString();
}

} // namespace service
