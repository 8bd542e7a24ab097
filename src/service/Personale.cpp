/*
 * Edits the personnel records and serves as the place to find, sort, filter and print them.
 * BuildUi declares the fields, then the controls and the filter predicate; the constructor adds
 * the editor settings around FormCreate. Sorting goes through Ordina, while the qualification and
 * tariff filters share one predicate and are switched by Filtra. COD_CLI identifies a worker
 * throughout: searches, the attendance form and the Scelto callback all exchange it. Actions that
 * move to another record or filter the table first ask the editor to leave the current one.
 */
#include "service/Personale.h"

#include "app/Dati.h"
#include "app/Liste.h"
#include "masterdata/RClienti.h"
#include "masterdata/RecordEditor.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "printing/LookupBox.h"
#include "printing/Stampa.h"
#include "service/PresenzeDati.h"
#include "service/RPresenze.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

QPointer<TFPersonale> FPersonale;

void TFPersonale::BuildUi()
{
    db::Table *p = Personale;
    // COD_CLI is the key used to find a record again; ID_CLI, below, is the number the user types
    // and sees as "Matricola".
    p->AddField(QStringLiteral("COD_CLI")).SetDisplayLabel(QStringLiteral("Codice"));
    p->AddField(QStringLiteral("ID_CLI")).SetRequired(true).SetDisplayLabel(QStringLiteral("Matricola"));
    p->AddField(QStringLiteral("NOMINATIVO")).SetRequired(true).SetDisplayLabel(QStringLiteral("Nominativo"));
    p->AddField(QStringLiteral("CITTA")).SetDisplayLabel(QStringLiteral("Città"));
    p->AddField(QStringLiteral("DATA_N"))
        .SetDisplayLabel(QStringLiteral("Nato il"))
        .SetDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    p->AddField(QStringLiteral("COD_FISC")).SetDisplayLabel(QStringLiteral("Codice Fiscale"));
    p->AddField(QStringLiteral("ANNO_DIS"))
        .SetDisplayLabel(QStringLiteral("Anno disoccup."))
        .SetRange(0, 9999);
    // Two formats, so that 1234.5 is shown with a thousands separator but edited without one.
    p->AddField(QStringLiteral("PAGABASE"))
        .SetDisplayFormat(QStringLiteral("###,###,##0.00"))
        .SetEditFormat(QStringLiteral("########0.00"));
    // These lists feed the lookup field and the combos below, so they are read before anything is
    // tied to them.
    app::RileggiListe({Dati->Tariffe, Dati->Reparti, Dati->Lavori});
    // Qualifications have no table of their own: QUALIFICA holds an ID_LAV of the jobs, and
    // DESCQUAL shows its description.
    p->AddLookupField(QStringLiteral("DESCQUAL"), db::FieldType::String, 30, Dati->Lavori,
                      QStringLiteral("QUALIFICA"), QStringLiteral("ID_LAV"), QStringLiteral("LAVORO"));

    // A length of 0 sets no limit; it is used for the date and the base pay.
    auto edit = [this, p](const char *field, int length) {
        auto *box = new ui::DBEdit(p, QLatin1String(field), Panel1);
        if (length > 0) box->setMaxLength(length);
        return box;
    };
    // The combo stores the key in the worker's record and shows the description from the list.
    auto lookup = [this, p](const char *field, db::Dataset *list, const char *key, const char *shown) {
        auto *box = new ui::DBLookupCombo(Panel1);
        box->SetField(p, QLatin1String(field));
        box->SetList(list, QLatin1String(key), QLatin1String(shown));
        return box;
    };
    // The fields are made in the order they stand, which is the Tab order: the address typed
    // after Tab from the name lands in "Indirizzo", not in "Matricola" left of the name.
    QGridLayout *grid = RecordLayout();
    ui::AddLabelled(grid, 0, 0, QStringLiteral("Matricola"), edit("ID_CLI", 10));
    DBEdit2 = edit("NOMINATIVO", 30);
    ui::AddLabelled(grid, 0, 2, QStringLiteral("Nominativo"), DBEdit2);
    ui::AddLabelled(grid, 1, 0, QStringLiteral("Indirizzo"), edit("INDIRIZZO", 30), 3);
    ui::AddLabelled(grid, 2, 0, QStringLiteral("Cap"), edit("CAP", 5));
    ui::AddLabelled(grid, 2, 2, QStringLiteral("Città"), edit("CITTA", 20));
    ui::AddLabelled(grid, 3, 0, QStringLiteral("Prov"), edit("PROV", 2));
    ui::AddLabelled(grid, 3, 2, QStringLiteral("Data di Nascita"), edit("DATA_N", 0));
    ui::AddLabelled(grid, 4, 0, QStringLiteral("Codice Fiscale"), edit("COD_FISC", 16));
    ui::AddLabelled(grid, 4, 2, QStringLiteral("Anno disoccup."), edit("ANNO_DIS", 4));
    ui::AddLabelled(grid, 5, 0, QStringLiteral("Telefono"), edit("TELEFONO", 15));
    ui::AddLabelled(grid, 5, 2, QStringLiteral("Cellulare"), edit("CELLULARE", 15));
    ui::AddLabelled(grid, 6, 0, QStringLiteral("Tariffa Standard"),
                    lookup("COD_TAR", Dati->Tariffe, "COD_TAR", "DESC_TAR"), 3);
    ui::AddLabelled(grid, 7, 0, QStringLiteral("Reparto Standard"),
                    lookup("COD_REP", Dati->Reparti, "COD_REP", "DES_REP"), 3);
    auto *qualifica = lookup("QUALIFICA", Dati->Lavori, "ID_LAV", "LAVORO");
    ui::AddLabelled(grid, 8, 0, QStringLiteral("Qualifica"), qualifica, 3);
    // The Delete key on this combo empties QUALIFICA, so a worker can go back to having none.
    Editor()->ClearOnDelete(qualifica, {QStringLiteral("QUALIFICA")});
    ui::AddLabelled(grid, 9, 0, QStringLiteral("Paga Base"), edit("PAGABASE", 0));
    ui::AddLabelled(grid, 9, 2, QStringLiteral("Coordinate Bancarie"), edit("IBAN", 27));
    BitBtnTrova = new QPushButton(QStringLiteral("&Trova..."), Panel1);
    // Qt makes buttons in a dialog auto-default; without this, Enter in a field could start the
    // search.
    BitBtnTrova->setAutoDefault(false);
    connect(BitBtnTrova, &QPushButton::clicked, this, &TFPersonale::Trova);
    grid->addLayout(ui::ButtonRow({BitBtnTrova}), 10, 0, 1, 4);
    grid->setRowStretch(11, 1);

    RadioInserimento = new QRadioButton(QStringLiteral("Inserimento"), Panel3);
    RadioNominativo = new QRadioButton(QStringLiteral("Nominativo"), Panel3);
    RadioMatricola = new QRadioButton(QStringLiteral("Matricola"), Panel3);
    // Checked before the signals are connected, so Ordina does not run while the form is still
    // being built. The constructor sets the matching index itself.
    RadioNominativo->setChecked(true);
    for (QRadioButton *r : {RadioInserimento, RadioNominativo, RadioMatricola})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            // A change of order toggles two buttons, one off and one on; acting only on the second
            // sorts once.
            if (on) Ordina();
        });
    LookupQualifica = new printing::LookupBox(Panel3);
    LookupQualifica->SetList(Dati->Lavori, QStringLiteral("ID_LAV"), QStringLiteral("LAVORO"));
    connect(LookupQualifica, &printing::LookupBox::Picked, this, &TFPersonale::FiltraQualifica);
    connect(LookupQualifica, &printing::LookupBox::DeletePressed, this, [this] {
        // An empty key becomes an empty m_qualifica, which takes the qualification filter off.
        LookupQualifica->SetKeyValue(QVariant());
        FiltraQualifica();
    });
    BitBtnScheda = new QPushButton(QStringLiteral("&Scheda..."), Panel3);
    BitBtnScheda->setAutoDefault(false);
    connect(BitBtnScheda, &QPushButton::clicked, this, &TFPersonale::Scheda);
    auto *opzioni = new QHBoxLayout;
    opzioni->addWidget(RadioInserimento);
    opzioni->addWidget(RadioNominativo);
    opzioni->addWidget(RadioMatricola);
    opzioni->addStretch();
    auto *filtro = new QGridLayout;
    filtro->addWidget(ui::Group(QStringLiteral(" Ordina per "), opzioni, Panel3), 0, 0, 1, 3);
    ui::AddLabelled(filtro, 1, 0, QStringLiteral("Qualifica"), LookupQualifica);
    filtro->addWidget(BitBtnScheda, 1, 2);
    ListLayout()->addLayout(filtro);
    DBGrid1->SetColumns({{QStringLiteral("ID_CLI"), QStringLiteral("Matricola")},
                         {QStringLiteral("NOMINATIVO"), QStringLiteral("Nominativo")},
                         {QStringLiteral("INDIRIZZO"), QStringLiteral("Indirizzo")},
                         {QStringLiteral("CAP"), QStringLiteral("Cap")},
                         {QStringLiteral("CITTA"), QStringLiteral("Città")},
                         {QStringLiteral("PROV"), QStringLiteral("Prov")},
                         {QStringLiteral("TELEFONO"), QStringLiteral("Telefono")},
                         {QStringLiteral("CELLULARE"), QStringLiteral("Cellulare")},
                         {QStringLiteral("DATA_N"), QStringLiteral("Nato il")},
                         {QStringLiteral("COD_FISC"), QStringLiteral("Codice Fiscale")},
                         {QStringLiteral("ANNO_DIS"), QStringLiteral("Anno disoccup.")}});

    // The worker filters are predicates on the stored codes.
    p->Filter = [this](db::Dataset &ds) {
        // Both conditions must hold when both are on. An empty m_qualifica means no filter, but
        // the tariff needs its own flag: an empty COD_TAR is a value to match, so starting from a
        // worker without a tariff lists the others without one.
        if (!m_qualifica.isEmpty() && ds[QStringLiteral("QUALIFICA")].AsString() != m_qualifica) return false;
        if (m_filtroTariffa && ds[QStringLiteral("COD_TAR")].AsString() != m_tariffa) return false;
        return true;
    };
}

TFPersonale::TFPersonale(QWidget *owner)
    : TFCodeTable(owner, QStringLiteral("PERSONALE"), QStringLiteral("Anagrafica Personale"), 40),
      Personale(Tabella())
{
    setObjectName(QStringLiteral("FPersonale"));
    BuildUi();
    DBNavigator1->SetVisibleButtons(ui::NavButton::First | ui::NavButton::Prior | ui::NavButton::Next |
                                    ui::NavButton::Last | ui::NavButton::Insert | ui::NavButton::Delete);
    Editor()->Action(masterdata::RecordEditor::MenuItem::Modifica)->setVisible(false);
    Editor()->Find = [this] { Trova(); };
    Editor()->SetFocusField(DBEdit2);
    // The same order as the radio button checked in BuildUi; the two have to be changed together.
    Personale->SetIndexFieldNames(QStringLiteral("NOMINATIVO"));
    FormCreate();
    Editor()->SetEditOnTyping(true);
    auto *risorse = new QAction(QStringLiteral("Risorse Tariffa corrente"), this);
    risorse->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    risorse->setShortcutContext(Qt::WindowShortcut);
    // Added to the window as well as to the menu, so that Ctrl+F works while the menu is closed.
    addAction(risorse);
    Editor()->PopupMenu()->addAction(risorse);
    connect(risorse, &QAction::triggered, this, &TFPersonale::RisorseTariffaCorrente);
    // "&Esci" hands the worker to the name search that opened the form.
    disconnect(Button5, &QPushButton::clicked, this, &TFCodeTable::Button5Click);
    // Esci calls Button5Click itself. If the base connection stayed, the form would be closed
    // before the worker's code was read.
    connect(Button5, &QPushButton::clicked, this, &TFPersonale::Esci);
    FPersonale = this;
}

TFPersonale::~TFPersonale()
{
    // Caught here because an exception that leaves a destructor ends the program.
    try {
        Editor()->Annulla();
    } catch (const std::exception &) {
        // Closing goes on; the next editing form starts its own transaction.
    }
}

void TFPersonale::Esci()
{
    int codCli = 0;
    // Only a record at rest counts. During an insert or an edit the code stays 0, and the caller
    // is not told of any worker.
    if (Personale->Active() && !Personale->IsEmpty() && Personale->State() == db::DataSetState::Browse)
        codCli = Personale->FieldByName(QStringLiteral("COD_CLI")).AsInteger();
    // Code and callback are copied to locals before closing, since the form may not be usable
    // afterwards. The callback runs last, when the form has already been asked to close.
    const auto scelto = Scelto;
    Button5Click();
    if (scelto && codCli > 0) scelto(codCli);
}

void TFPersonale::Trova()
{
    // If the current record cannot be left, the search does not open, so Locate never moves away
    // from an unfinished edit.
    if (!Editor()->Leave()) return;
    int codice = 0;
    {
        // The block ends the search form and the busy cursor before the table moves to the worker
        // found.
        ui::BusyCursor busy;
        TRClienti search(this);
        search.Archivio = QStringLiteral("Personale");
        if (ui::ShowModal(&search) == QDialog::Accepted) codice = search.CodCliScelto;
    }
    // 0 means the search was cancelled or gave no worker; the current record then stays.
    if (codice != 0) ui::Guarded([&] { Personale->Locate(QStringLiteral("COD_CLI"), codice); });
}

void TFPersonale::Scheda()
{
    if (Personale->IsEmpty()) return;
    ui::Guarded([&] {
        auto *form = new TRPresenze(this);
        // The worker is set before the form is shown. It is modeless, so this form stays usable
        // beside it.
        form->SetDipendente(Personale->FieldByName(QStringLiteral("COD_CLI")).AsInteger());
        form->show();
    });
}

void TFPersonale::RisorseTariffaCorrente()
{
    if (Personale->IsEmpty() || !Editor()->Leave()) return;
    // The tariff is copied first, because filtering can move the table to another record and the
    // predicate needs a fixed value to compare with.
    m_tariffa = Personale->FieldByName(QStringLiteral("COD_TAR")).AsString();
    m_filtroTariffa = true;
    // The filter comes off however the print ends.
    struct Ripristina {
        // Its destructor runs on every way out of the function. It clears only the tariff flag and
        // then calls Filtra, so a qualification filter chosen earlier stays on. Guarded keeps an
        // exception from leaving the destructor.
        TFPersonale *form;
        ~Ripristina()
        {
            form->m_filtroTariffa = false;
            ui::Guarded([this] { form->Filtra(); });
        }
    } ripristina{this};
    ui::Guarded([&] {
        // The report prints the table as filtered. With a qualification also chosen, only workers
        // who match both are listed.
        Filtra();
        printing::StampaReport(this, 40);
    });
}

void TFPersonale::Ordina()
{
    // "Inserimento" gives an empty index, which leaves the table in its own order.
    const QString campi = RadioMatricola->isChecked()    ? QStringLiteral("ID_CLI")
                          : RadioNominativo->isChecked() ? QStringLiteral("NOMINATIVO")
                                                         : QString();
    ui::Guarded([&] {
        // The current worker is noted by code, because a new index changes the position of the
        // records; Locate then returns to the same one. On an empty table the value stays invalid
        // and Locate is skipped.
        const QVariant codice =
            Personale->IsEmpty() ? QVariant() : Personale->FieldByName(QStringLiteral("COD_CLI")).Value();
        Personale->SetIndexFieldNames(campi);
        if (!Personale->Active()) Personale->Open();
        if (codice.isValid()) Personale->Locate(QStringLiteral("COD_CLI"), codice);
    });
}

void TFPersonale::FiltraQualifica()
{
    // With no choice the key converts to an empty string, which Filtra reads as no qualification
    // filter.
    m_qualifica = LookupQualifica->KeyValue().toString();
    ui::Guarded([&] { Filtra(); });
}

void TFPersonale::Filtra()
{
    // The predicate reads the codes: it is applied again even when it stays on.
    Personale->SetFiltered(false);
    // The filter stays on while either condition needs it: clearing the qualification during a
    // tariff print does not switch it off.
    Personale->SetFiltered(!m_qualifica.isEmpty() || m_filtroTariffa);
}

void TFPersonale::ShowListPanel()
{
    // The base form switches the panels first, since a control that is still hidden cannot take
    // the focus at once.
    TFCodeTable::ShowListPanel();
    DBGrid1->setFocus();
}

void TFPersonale::HideListPanel()
{
    TFCodeTable::HideListPanel();
    DBEdit2->setFocus();
}
