/*
 * Builds the dialog that the code-table editors share and passes its buttons and window events on
 * to a RecordEditor, which does the work on the records. The constructor makes the table, then the
 * editor, then the controls, and gives the editor callbacks through which it shows or hides the
 * list and prints. A derived form adds its own controls and then calls FormCreate; the first show
 * event runs the editor's FormShow, and leaving runs its Esci once, whichever way the window is
 * closed.
 */
#include "masterdata/CodeTableForm.h"

#include "app/Dati.h"
#include "masterdata/RecordEditor.h"
#include "platform/db/Dataset.h"
#include "platform/ui/ButtonKeys.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Layout.h"
#include "printing/Stampa.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace masterdata {

// Runs inside the base constructor, when the derived form's controls don't exist yet. Derived
// forms fill RecordLayout() and ListLayout() afterwards.
void TFCodeTable::BuildUi(const QString &caption)
{
    setWindowTitle(caption);
    // Qt deletes the form once it is closed, so it must be created with new and no pointer to it
    // may be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setSizeGripEnabled(true);

    DBNavigator1 = m_editor->Navigator();
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    SpeedButton1->setText(QStringLiteral("Stampa"));
    SpeedButton1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    SpeedButton1->setToolTip(QStringLiteral("Stampa"));
    // Without focus the button leaves the cursor in the field being edited when it is clicked.
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    connect(SpeedButton1, &QToolButton::clicked, this, &TFCodeTable::SpeedButton1Click);
    auto *top = new QHBoxLayout;
    top->addWidget(DBNavigator1);
    top->addStretch();
    top->addWidget(SpeedButton1);

    Panel1 = new QWidget(this);
    m_recordLayout = new QGridLayout(Panel1);
    m_recordLayout->setColumnStretch(1, 1);

    Panel3 = new QWidget(this);
    auto *list = new QVBoxLayout(Panel3);
    list->setContentsMargins(0, 0, 0, 0);
    // Left empty above the grid for derived forms, as TFCodMag does with its view choice and
    // TFCondizioni with its search fields.
    m_listLayout = new QVBoxLayout;
    list->addLayout(m_listLayout);
    DBGrid1 = new ui::DBGrid(Panel3);
    DBGrid1->SetDataset(m_editor->Table());
    list->addWidget(DBGrid1, 1);
    Button1 = new QPushButton(QStringLiteral("&Ritorna"), Panel3);
    Button1->setAutoDefault(false);
    list->addLayout(ui::ButtonRow({Button1}));
    connect(Button1, &QPushButton::clicked, this, &TFCodeTable::Button1Click);
    // Choosing a row in the grid and pressing "&Ritorna" take the same path back to the record.
    connect(DBGrid1, &ui::DBGrid::Chosen, this, &TFCodeTable::Button1Click);
    m_editor->AttachGrid(DBGrid1);

    m_panels = new QStackedWidget(this);
    m_panels->addWidget(Panel1);
    m_panels->addWidget(Panel3);

    const EditorButtons buttons = BuildEditorButtons(this);
    Button4 = buttons.avanzate;
    Button2 = buttons.conferma;
    Button3 = buttons.annulla;
    Button5 = buttons.esci;
    connect(Button2, &QPushButton::clicked, this, &TFCodeTable::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TFCodeTable::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TFCodeTable::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TFCodeTable::Button5Click);
    ui::DefaultWhileShown(Button1, Button2);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_panels, 1);
    layout->addLayout(buttons.row);
}

// Members are initialised in the order the header declares them: m_table has to stay before
// m_editor, which receives it.
TFCodeTable::TFCodeTable(QWidget *owner, const QString &tableName, const QString &caption, int codiceReport)
    : QDialog(owner), m_table(new db::Table(Dati->Database2, tableName, this)),
      m_editor(new RecordEditor(this, m_table)), m_codiceReport(codiceReport)
{
    BuildUi(caption);
    // The callbacks call virtual functions when they are run, not now, so a derived form's own
    // ShowListPanel or HideListPanel is the one the editor reaches.
    m_editor->ShowList = [this] { ShowListPanel(); };
    m_editor->HideList = [this] { HideListPanel(); };
    m_editor->ListVisible = [this] { return ListPanelVisible(); };
    m_editor->Print = [this] { SpeedButton1Click(); };
}

TFCodeTable::~TFCodeTable() = default;

// Left to the derived constructor because the fields and rules it adds must be in place before the
// editor opens the table.
void TFCodeTable::FormCreate()
{
    setMinimumWidth(460); // room for the lists' columns
    m_editor->FormCreate();
}

void TFCodeTable::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Qt sends a show event each time the window is shown again, while FormShow must run for the
    // first one alone.
    if (m_shown) return;
    m_shown = true;
    m_editor->FormShow();
}

void TFCodeTable::closeEvent(QCloseEvent *event)
{
    // Closing the window ends the editor as "&Esci" does: what it left pending is undone.
    if (!m_exited) {
        // Set before Esci, so that a close requested while it runs doesn't start it a second time.
        m_exited = true;
        m_editor->Esci();
    }
    QDialog::closeEvent(event);
}

void TFCodeTable::Button2Click()
{
    m_editor->Conferma();
}

void TFCodeTable::Button3Click()
{
    m_editor->Annulla();
}

void TFCodeTable::Button4Click()
{
    m_editor->Avanzate();
}

void TFCodeTable::Button5Click()
{
    // close() below leads to closeEvent; with the flag already set, Esci is not run again there.
    m_exited = true;
    m_editor->Esci();
    close();
}

void TFCodeTable::Button1Click()
{
    m_editor->Ritorna();
}

void TFCodeTable::ShowListPanel()
{
    m_panels->setCurrentWidget(Panel3);
    Button1->setFocus();
}

void TFCodeTable::HideListPanel()
{
    m_panels->setCurrentWidget(Panel1);
}

bool TFCodeTable::ListPanelVisible() const
{
    return m_panels->currentWidget() == Panel3;
}

// When Leave() refuses, the method ends before BeforePrint, so AfterPrint isn't run either: the
// two go in pairs for the forms that override them.
void TFCodeTable::SpeedButton1Click()
{
    // The list reads the table from its first row: an edited record is settled first.
    if (!m_editor->Leave()) return;
    BeforePrint();
    // The table goes back to the form however the print ends.
    struct Dopo {
        TFCodeTable *form;
        ~Dopo() { form->AfterPrint(); }
    } dopo{this};
    // The guard stands outside the try block, so AfterPrint runs after a failed print's message
    // has been shown, and also after a normal end.
    try {
        printing::StampaReport(this, m_codiceReport);
    } catch (const std::exception &error) {
        ui::ShowError(error);
    }
}

// Leaves the table open in both cases; a table not yet opened gets its current rows from Open
// itself.
void RileggiTabella(db::Table *table)
{
    if (table->Active())
        table->Refresh();
    else
        table->Open();
}

} // namespace masterdata
