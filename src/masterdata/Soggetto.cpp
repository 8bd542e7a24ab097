/*
 * Builds and drives the window in which one partner registry's records are browsed, edited,
 * searched, merged and printed. The constructor lays out the widgets, then gives the record editor
 * callbacks, so that its commands come back here for the list, printing, finding and posting.
 * Confirming passes through PostConControllo(), which can stop it by throwing db::Abort. Actions
 * that take the user off the record first ask the editor's Leave() and give up when it refuses.
 * Merging and the special conditions end by beginning the editing session again. m_exited records
 * that the form is already leaving, so the question about a record being typed is not asked again.
 */
#include "masterdata/Soggetto.h"

#include "masterdata/Eccezioni.h"

#include "app/Aggancio.h"
#include "app/Aperture.h"
#include "app/Dati.h"
#include "app/Settings.h"
#include "app/SubjectReceiver.h"
#include "masterdata/Base.h"
#include "masterdata/Eccezioni.h"
#include "masterdata/RClienti.h"
#include "masterdata/RecordEditor.h"
#include "masterdata/RecordEditorSession.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/ButtonKeys.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "printing/Stampa.h"

#include <QAction>
#include <QCloseEvent>
#include <QCompleter>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStringListModel>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace masterdata {

// Needs m_table and m_editor in place, as it takes the navigator and the pop-up menu from the
// editor and hands the table to the grid. It creates every widget the rest of the constructor
// touches, so it must run first.
void TFSoggetto::BuildUi(const QString &caption)
{
    setWindowTitle(caption);
    // The form deletes itself once closed, so it has to be created with new and no pointer to it
    // may be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setSizeGripEnabled(true);

    DBNavigator1 = m_editor->Navigator();
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    SpeedButton1->setText(QStringLiteral("Stampa"));
    SpeedButton1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Without focus on click, the field being typed in keeps the keyboard.
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    connect(SpeedButton1, &QToolButton::clicked, this, &TFSoggetto::StampaClick);
    auto *trova = new QToolButton(this);
    trova->setText(QStringLiteral("&Trova..."));
    trova->setFocusPolicy(Qt::NoFocus);
    connect(trova, &QToolButton::clicked, this, &TFSoggetto::TrovaClick);
    auto *top = new QHBoxLayout;
    top->addWidget(DBNavigator1);
    top->addStretch();
    top->addWidget(trova);
    top->addWidget(SpeedButton1);

    PageControl1 = new QTabWidget(this);
    // Not added as a tab here. A derived form has to add it to PageControl1, because
    // NascondiAvanzate() selects it there.
    m_recordPage = new QWidget(PageControl1);
    m_recordLayout = new QGridLayout(m_recordPage);
    // Columns 1 and 3 share the spare width, while 0 and 2 keep the size of their contents.
    m_recordLayout->setColumnStretch(1, 1);
    m_recordLayout->setColumnStretch(3, 1);

    Panel3 = new QWidget(this);
    auto *list = new QVBoxLayout(Panel3);
    list->setContentsMargins(0, 0, 0, 0);
    Inserimento = new QRadioButton(QStringLiteral("Inserimento"), Panel3);
    Nominativo = new QRadioButton(QStringLiteral("Nominativo"), Panel3);
    Codice = new QRadioButton(QStringLiteral("Codice"), Panel3);
    auto *order = new QHBoxLayout;
    order->addWidget(Inserimento);
    order->addWidget(Nominativo);
    order->addWidget(Codice);
    order->addStretch();
    list->addWidget(ui::Group(QStringLiteral("Ordina per"), order, Panel3));
    // Each handler copies the value of its own pass, so the buttons send 0, 1 and 2. The order of
    // this list must stay that of the arrays in Ordina().
    int index = 0;
    for (QRadioButton *radio : {Inserimento, Nominativo, Codice}) {
        connect(radio, &QRadioButton::clicked, this, [this, index] { Ordina(index); });
        ++index;
    }
    DBGrid1 = new ui::DBGrid(Panel3);
    DBGrid1->SetDataset(m_table);
    list->addWidget(DBGrid1, 1);
    Ritorna = new QPushButton(QStringLiteral("&Ritorna"), Panel3);
    m_advancedButtons = new QHBoxLayout;
    m_advancedButtons->addWidget(Ritorna);
    list->addLayout(m_advancedButtons);
    connect(Ritorna, &QPushButton::clicked, this, &TFSoggetto::NascondiAvanzate);
    // Choosing a row in the grid goes back to the record pages, just as "&Ritorna" does.
    connect(DBGrid1, &ui::DBGrid::Chosen, this, &TFSoggetto::NascondiAvanzate);
    m_editor->AttachGrid(DBGrid1);

    m_panels = new QStackedWidget(this);
    m_panels->addWidget(PageControl1);
    m_panels->addWidget(Panel3);

    const EditorButtons buttons = BuildEditorButtons(this);
    Avanzate = buttons.avanzate;
    Conferma = buttons.conferma;
    Annulla = buttons.annulla;
    Esci = buttons.esci;
    connect(Conferma, &QPushButton::clicked, this, &TFSoggetto::ConfermaClick);
    connect(Annulla, &QPushButton::clicked, this, &TFSoggetto::AnnullaClick);
    connect(Avanzate, &QPushButton::clicked, this, &TFSoggetto::MostraAvanzate);
    connect(Esci, &QPushButton::clicked, this, &TFSoggetto::CloseBtnClick);
    ui::DefaultWhileShown(Ritorna, Conferma);
    // Seen before the Esc and the close box of "&Esci" (filters run newest first).
    installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_panels, 1);
    layout->addLayout(buttons.row);

    Trasferisci = new QAction(QStringLiteral("Trasferisci"), this);
    Trasferisci->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    // With this context the shortcut works while the focus is anywhere in the form, but only
    // because the action is also added to the form itself below; being in the pop-up menu would
    // not be enough.
    Trasferisci->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_editor->PopupMenu()->addAction(Trasferisci);
    addAction(Trasferisci);
    connect(Trasferisci, &QAction::triggered, this, &TFSoggetto::TrasferisciClick);
}

// The initializers run in the order the members are declared, so m_table must stay declared before
// m_editor, which receives it.
TFSoggetto::TFSoggetto(QWidget *owner, Registro registro, const QString &tableName, const QString &caption,
                       int codiceReport)
    : QDialog(owner), m_registro(registro), m_table(new db::Table(Dati->Database2, tableName, this)),
      m_editor(new RecordEditor(this, m_table)), m_codiceReport(codiceReport)
{
    BuildUi(caption);
    // Opened before the rules are installed, because the calculated Stampa looks its classes up in
    // this dataset.
    TDati::OpenShared(Dati->Posizioni);
    // Agents get 0 without any look-up, so code that uses CodMas must accept 0 for them.
    CodMas = registro == Registro::Agenti ? 0 : GruppoSoggetti(*Dati->Database2, NomeArchivio());
    InstallSoggettiRules(*m_table, registro, Dati->Posizioni);
    m_editor->ShowList = [this] { MostraAvanzate(); };
    m_editor->HideList = [this] { NascondiAvanzate(); };
    m_editor->ListVisible = [this] { return m_panels->currentWidget() == Panel3; };
    m_editor->Print = [this] { StampaClick(); };
    m_editor->Find = [this] { TrovaClick(); };
    // Posting goes through the duplicate check, not straight to the table.
    m_editor->PostRecord = [this] { PostConControllo(); };
    m_editor->RefreshShared = [registro] {
        switch (registro) {
        case Registro::Clienti:
            TDati::RefreshQuery(Dati->Clienti);
            break;
        case Registro::Fornitori:
            TDati::RefreshQuery(Dati->Fornitori);
            break;
        case Registro::Agenti:
            TDati::RefreshQuery(Dati->Agenti);
            break;
        }
    };
    // Both signals are needed: one reports a move to another row, the other that the rows were
    // reloaded, which can change the current record without a move.
    connect(m_table, &db::Dataset::CurrentChanged, this, [this] { RecordChanged(); });
    connect(m_table, &db::Dataset::DataReset, this, [this] { RecordChanged(); });
    // "Trasferisci" only where the settings allow merges.
    Trasferisci->setVisible(registro != Registro::Agenti &&
                            app::Setting(QStringLiteral("TRASFERISCI")).trimmed() == QLatin1String("S"));
    // Kept equal to the visibility, so that Ctrl+T is off wherever the menu entry is hidden.
    Trasferisci->setEnabled(Trasferisci->isVisible());
}

TFSoggetto::~TFSoggetto() = default;

// The constructor does not call this; it is left to the derived form. It ends on the first record
// page whatever the editor's own creation step showed.
void TFSoggetto::FormCreate()
{
    m_editor->FormCreate();
    m_panels->setCurrentWidget(PageControl1);
    PageControl1->setCurrentIndex(0);
}

// The enabled state is worked out once, when the buttons are made. The click handler holds a
// reference to its hook, not a copy, so the hook must outlive the button; it is tested again at
// the click, and an empty table opens nothing.
void TFSoggetto::AddSubjectWindowButtons(const QString &fonte, const QString &carrello)
{
    const auto soggetto = [this, fonte](const std::function<void(QWidget *, const QString &, int)> &hook) {
        return [this, fonte, &hook] {
            if (m_table->IsEmpty() || !hook) return;
            hook(this, fonte, m_table->FieldByName(QStringLiteral("COD_CLI")).AsInteger());
        };
    };
    using app::Aperture;
    app::Aggancia(AddAdvancedButton(QStringLiteral("&Partitario")), bool(Aperture::PartitarioSoggetto), this,
                  soggetto(Aperture::PartitarioSoggetto));
    app::Aggancia(AddAdvancedButton(QStringLiteral("&Scadenze")), bool(Aperture::ScadenzeSoggetto), this,
                  soggetto(Aperture::ScadenzeSoggetto));
    app::Aggancia(AddAdvancedButton(QStringLiteral("&Documenti")), bool(Aperture::DocumentiSoggetto), this,
                  soggetto(Aperture::DocumentiSoggetto));
    app::Aggancia(AddAdvancedButton(carrello), bool(Aperture::CarrelloSoggetto), this,
                  soggetto(Aperture::CarrelloSoggetto));
}

QPushButton *TFSoggetto::AddAdvancedButton(const QString &caption, bool enabled)
{
    auto *button = new QPushButton(caption, Panel3);
    // Push buttons in a dialog are auto-default, so without this Enter could press one of these
    // while it has the focus.
    button->setAutoDefault(false);
    button->setEnabled(enabled);
    m_advancedButtons->addWidget(button);
    return button;
}

// Everything after the first test runs on the first show only; hiding and showing the form again
// neither moves it nor changes the record.
void TFSoggetto::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown) return;
    m_shown = true;
    // Takes half the form's size from the middle of the free screen area. On a free area of 1920 x
    // 1080 at the origin, a form of 800 x 600 goes to 959 - 399 = 560 and 539 - 299 = 240.
    if (QScreen *screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
    // The towns are read once and shared by the boxes attached so far, so AttachTown() must be
    // called before the first show for a box to get its drop-down.
    ui::Guarded([&] {
        const QStringList towns = ElencoComuni(*Dati->Database3);
        for (ui::DBEdit *citta : std::as_const(m_towns)) {
            auto *completer = new QCompleter(towns, citta);
            completer->setCaseSensitivity(Qt::CaseInsensitive);
            citta->setCompleter(completer);
            connect(completer, qOverload<const QString &>(&QCompleter::activated), this,
                    [this, citta](const QString &town) { ScegliCitta(citta, town); });
        }
    });
    if (CodCliIniziale > 0) ui::Guarded([&] { m_table->Locate(QStringLiteral("COD_CLI"), CodCliIniziale); });
    // setChecked() does not emit clicked, so Ordina() is not called: this only marks the button
    // and leaves the table's order alone.
    if (m_registro != Registro::Agenti) {
        Nominativo->setChecked(true);
    } else {
        Inserimento->setChecked(true);
    }
    // The derived form draws the record now, since locating nothing may have emitted no signal.
    RecordChanged();
    m_editor->FormShow();
}

// CloseBtnClick() sets m_exited before calling close(), so that path goes straight to the base
// class. Ignoring the event keeps the form open with its record untouched.
void TFSoggetto::closeEvent(QCloseEvent *event)
{
    // Closed otherwise than by "&Esci": asks about a record being typed, as the navigator does,
    // before it drops what is pending as "&Esci" does.
    if (!m_exited) {
        if (!m_editor->Leave()) {
            event->ignore();
            return;
        }
        m_exited = true;
        m_editor->Esci();
    }
    QDialog::closeEvent(event);
}

// --- Confirm -------------------------------------------------------------------------------------

void TFSoggetto::PostPending()
{
    if (RecordEditor::Editing(*m_table)) m_table->Post();
}

// Runs as the editor's PostRecord step. Returning lets the confirm go on, and throwing db::Abort
// stops it. The record is posted before the check, so the values compared are those the table
// holds after its own rules have run.
void TFSoggetto::PostConControllo()
{
    PostPending();
    const QString domanda = DomandaDuplicato();
    if (domanda.isEmpty() || m_table->IsEmpty()) return;
    const QString partitaIva = m_table->FieldByName(QStringLiteral("PART_IVA")).AsString().trimmed();
    const QString codiceFiscale = m_table->FieldByName(QStringLiteral("COD_FISC")).AsString().trimmed();
    // Blank numbers match nothing, so with both empty there is no need to query.
    if (partitaIva.isEmpty() && codiceFiscale.isEmpty()) return;
    // The record's own row is read back with its key on post, and the "System" connection sees
    // committed rows only: a new subject's match is always another subject.
    const int codCli = m_table->FieldByName(QStringLiteral("COD_CLI")).AsInteger();
    if (!DuplicatoPartitaIva(*Dati->Database1, m_table->TableName(), partitaIva, codiceFiscale, codCli))
        return;
    // Yes accepts the duplicate and returns normally. No cancels the edit, including the post made
    // above, before aborting. Cancel, or closing the question, only aborts.
    switch (ui::MessageDlg(domanda, ui::DialogType::Warning, ui::mbYesNoCancel)) {
    case ui::mrYes:
        return;
    case ui::mrNo:
        m_editor->Annulla();
        throw db::Abort();
    default:
        // The posted rows stay in the open transaction; the user goes on editing.
        throw db::Abort();
    }
}

void TFSoggetto::ConfermaClick()
{
    m_editor->Conferma();
    RecordChanged();
}

void TFSoggetto::AnnullaClick()
{
    m_editor->Annulla();
    RecordChanged();
}

// --- Leaving --------------------------------------------------------------------------------------

void TFSoggetto::CloseBtnClick()
{
    // Set first, so that the close() below does not ask about the record again. Esci() then drops
    // what is pending before the code is read.
    m_exited = true;
    m_editor->Esci();
    int codCli = 0;
    ui::Guarded([&] {
        if (m_table->Active() && !m_table->IsEmpty())
            codCli = m_table->FieldByName(QStringLiteral("COD_CLI")).AsInteger();
    });
    // Read before closing. A name search that opened this form receives the code and ends with OK;
    // another owner receives it only if it is a SubjectReceiver and the registry is not the
    // agents. The code is 0 when the table is closed or empty.
    QWidget *owner = parentWidget();
    // Deletion on close is deferred to the event loop, so the members used below are still valid.
    close();
    if (auto *search = qobject_cast<TRClienti *>(owner)) {
        search->CodCliScelto = codCli;
        search->done(ui::mrOk);
    } else if (m_registro != Registro::Agenti) {
        if (auto *receiver = dynamic_cast<app::SubjectReceiver *>(owner))
            ui::Guarded([&] { receiver->RiceviSoggetto(NomeArchivio(), codCli); });
    }
}

// --- Panels, order, search, merge, print ----------------------------------------------------------

void TFSoggetto::MostraAvanzate()
{
    m_panels->setCurrentWidget(Panel3);
    DBGrid1->setFocus();
}

// The record page must be current before the focus is set, because a hidden field cannot show it.
void TFSoggetto::NascondiAvanzate()
{
    m_panels->setCurrentWidget(PageControl1);
    PageControl1->setCurrentWidget(m_recordPage);
    if (QWidget *focus = m_editor->FocusField()) focus->setFocus();
}

// An index outside 0 to 2 is brought to the nearest end: 5 becomes 2, which checks "Codice" and
// sorts by ID_CLI. Checking the button from code does not emit clicked, so this does not call
// itself.
void TFSoggetto::Ordina(int scelta)
{
    static const char *const kOrdini[] = {"", "NOMINATIVO", "ID_CLI"};
    QRadioButton *radios[] = {Inserimento, Nominativo, Codice};
    radios[qBound(0, scelta, 2)]->setChecked(true);
    ui::Guarded([&] { m_table->SetIndexFieldNames(QLatin1String(kOrdini[qBound(0, scelta, 2)])); });
}

void TFSoggetto::TrovaClick()
{
    if (!m_editor->Leave()) return;
    // Remembered before the search and applied again at the end, even after an error, so the table
    // and the radio buttons agree when the user returns.
    const int ordine = Inserimento->isChecked() ? 0 : Codice->isChecked() ? 2 : 1;
    try {
        TRClienti search(this);
        search.Archivio = NomeArchivio();
        ui::ShowModal(&search);
        // 0 means nothing was chosen, and the current record stays.
        if (search.CodCliScelto != 0) m_table->Locate(QStringLiteral("COD_CLI"), search.CodCliScelto);
    } catch (const std::exception &error) {
        ui::ShowError(error);
    }
    Ordina(ordine);
}

// The merge works in its own transaction on the form's table, rolling back an open one first.
// Hence the table is reopened if needed and read again afterwards, the surviving subject is made
// current, and a new editing session begins.
void TFSoggetto::TrasferisciClick()
{
    if (!Trasferisci->isVisible() || m_table->IsEmpty() || !m_editor->Leave()) return;
    TFBase merge(this);
    merge.Archivio = NomeArchivio();
    merge.CodCliVecchio = m_table->FieldByName(QStringLiteral("COD_CLI")).AsInteger();
    merge.Tabella = m_table;
    ui::ShowModal(&merge);
    ui::Guarded([&] {
        if (!m_table->Active()) m_table->Open();
        m_table->Refresh();
        if (merge.CodCliBase > 0) m_table->Locate(QStringLiteral("COD_CLI"), merge.CodCliBase);
    });
    ui::Guarded([&] { masterdata::EditingSession(*Dati->Database2).Begin(); });
}

void TFSoggetto::CondizioniClick()
{
    if (m_table->IsEmpty()) return;
    // The conditions window works on a stored subject, so the record is posted and the session
    // confirmed first. If a step fails, pronto is false and the window does not open.
    const bool pronto = ui::Guarded([&] {
        PostPending();
        masterdata::EditingSession(*Dati->Database2).Conferma();
        TDati::RefreshQuery(Dati->Fornitori);
    });
    if (pronto) {
        ui::Guarded([&] {
            masterdata::ApriCondizioniParticolari(
                this, NomeArchivio(), m_table->FieldByName(QStringLiteral("COD_CLI")).AsInteger(),
                m_table->FieldByName(QStringLiteral("NOMINATIVO")).AsString());
        });
    }
    // Outside the test on pronto, so the form has an editing session again whether or not the
    // window opened.
    ui::Guarded([&] { masterdata::EditingSession(*Dati->Database2).Begin(); });
}

void TFSoggetto::StampaClick()
{
    if (!m_editor->Leave()) return;
    try {
        printing::StampaReport(this, m_codiceReport);
    } catch (const std::exception &error) {
        ui::ShowError(error);
    }
}

// --- Towns and the Delete key ---------------------------------------------------------------------

void TFSoggetto::AttachTown(ui::DBEdit *citta, const QString &campoCap, const QString &campoProv)
{
    m_towns << citta;
    m_townFields.insert(citta, {campoCap, campoProv});
    // textEdited fires for typing only, not when the box is filled from the record, so moving
    // between records marks nothing.
    connect(citta, &QLineEdit::textEdited, this, [this, citta] { m_townTyped.insert(citta); });
    connect(citta, &QLineEdit::editingFinished, this, [this, citta] {
        // editingFinished also fires when the user merely tabs through. Without this test, a Cap
        // corrected by hand would be overwritten from COMUNI on the next pass through the town
        // box.
        if (!m_townTyped.remove(citta)) return;
        // The typing may have been cancelled meanwhile; a record no longer in edit is not put back
        // into it.
        if (RecordEditor::Editing(*m_table)) ScegliCitta(citta, citta->text());
    });
}

// The box must have been registered with AttachTown(), which supplies the names of its Cap and
// Prov fields. A choice from the drop-down can come while the record is only being browsed, so it
// is put in edit first.
void TFSoggetto::ScegliCitta(ui::DBEdit *citta, const QString &town)
{
    const auto fields = m_townFields.value(citta);
    ui::Guarded([&] {
        if (!RecordEditor::Editing(*m_table)) m_table->Edit();
        m_table->FieldByName(citta->GetField()->FieldName()).SetValue(town.trimmed());
        ApplicaComune(*m_table, *Dati->Database3, town, fields.first, fields.second);
    });
}

// Passes its own clearing step to write 0, where NullOnDelete() leaves the editor's default. The
// field name is copied because the step runs later, at the key press.
void TFSoggetto::ZeroOnDelete(QWidget *box, const QString &field)
{
    m_editor->ClearOnDelete(box, {field},
                            [field](db::Dataset &record) { record.FieldByName(field).SetValue(0); });
}

// The filter is what brings the box's focus events to eventFilter(). A second call for the same
// box replaces its list.
void TFSoggetto::RefreshOnEnter(QWidget *box, db::Query *list)
{
    m_refreshOnEnter.insert(box, list);
    box->installEventFilter(this);
}

bool TFSoggetto::eventFilter(QObject *watched, QEvent *event)
{
    // An object without a registered list yields null and is skipped. The event is not consumed,
    // so the box still takes the focus normally.
    if (event->type() == QEvent::FocusIn) {
        if (db::Query *list = m_refreshOnEnter.value(watched))
            ui::Guarded([list] { TDati::RefreshQuery(list); });
    }
    // Esc that reaches the form (an open list takes its own) asks about a record being typed
    // before "&Esci" drops it: a key pressed to close a list must not lose the typing.
    if (watched == this && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The key is swallowed only when Leave() refuses; otherwise it travels on and closes the
        // form in the usual way.
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && !m_exited &&
            !m_editor->Leave())
            return true;
    }
    // The close box (Alt+F4) asks as Esc does, before it leaves as "&Esci" does.
    if (watched == this && event->type() == QEvent::Close && event->spontaneous() && !m_exited &&
        !m_editor->Leave()) {
        // Returning true only stops the delivery. A close event starts out accepted, so it must
        // also be ignored or the window would close.
        event->ignore();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFSoggetto::NullOnDelete(QWidget *box, const QString &field)
{
    m_editor->ClearOnDelete(box, {field});
}

} // namespace masterdata
