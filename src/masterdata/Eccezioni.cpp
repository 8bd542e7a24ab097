/*
 * Runs the modal grid in which one subject's conditions are edited, copied and pasted. The first
 * show opens the query from Archivio and CodSoggetto, binds the grid and starts the transaction,
 * so both fields must be set before the form is shown. Registra commits and closes, Annulla undoes
 * and leaves the form open, and Esci closes without ending the transaction. The clipboard handlers
 * leave the rules and the row copying to the functions of EccezioniRegole.
 */
#include "masterdata/Eccezioni.h"

#include "app/Dati.h"
#include "masterdata/EccezioniRegole.h"
#include "masterdata/RecordEditorSession.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The order matters: kColonnaFornitore and kColonnaReparto are positions in this list, and the
// Delete key handling relies on them. Those two columns are lookups that show a name, while the
// row stores COD_RIF and COD_REP.
const QList<ui::GridColumn> kColonne{
    {QStringLiteral("FORNITORE"), QStringLiteral("Fornitore")},
    {QStringLiteral("REPARTO"), QStringLiteral("Reparto")},
    {QStringLiteral("LISTINO"), QStringLiteral("List.")},
    {QStringLiteral("SC1"), QStringLiteral("Sc.1%")},
    {QStringLiteral("SC2"), QStringLiteral("Sc.2%")},
    {QStringLiteral("SC3"), QStringLiteral("Sc.3%")},
    {QStringLiteral("SC4"), QStringLiteral("Sc.4%")},
    {QStringLiteral("PROVV"), QStringLiteral("% Prov.")},
    {QStringLiteral("VALIDITA"), QStringLiteral("sino al")},
};
constexpr int kColonnaFornitore = 0;
constexpr int kColonnaReparto = 1;

} // namespace

namespace masterdata {

void ApriCondizioniParticolari(QWidget *owner, const QString &archivio, int codSoggetto, const QString &nome)
{
    auto *form = new TFEccezioni(owner);
    form->Archivio = archivio;
    form->CodSoggetto = codSoggetto;
    form->Label1->setText(nome);
    ui::ShowModal(form);
    delete form;
}

} // namespace masterdata

void TFEccezioni::BuildUi()
{
    setWindowTitle(QStringLiteral("Condizioni particolari di vendita"));
    Label1 = new QLabel(this);
    Label1->setStyleSheet(QStringLiteral("font-weight: bold"));
    DBGrid1 = new ui::DBGrid(this);
    DBGrid1->installEventFilter(this);
    Button1 = new QPushButton(QStringLiteral("&Registra"), this);
    Button2 = new QPushButton(QStringLiteral("&Annulla"), this);
    Button3 = new QPushButton(QStringLiteral("&Esci"), this);
    Button1->setDefault(true);
    // Left on, autoDefault would let a focused Annulla or Esci take Enter away from Registra.
    Button2->setAutoDefault(false);
    Button3->setAutoDefault(false);
    ui::SetCancelButton(this, Button3);
    connect(Button1, &QPushButton::clicked, this, &TFEccezioni::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFEccezioni::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);

    auto *menu = new QMenu(this);
    Copia1 = menu->addAction(QStringLiteral("Copia"));
    Copia1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
    Incolla1 = menu->addAction(QStringLiteral("Incolla"));
    Incolla1->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Insert));
    for (QAction *action : {Copia1, Incolla1}) {
        // With the actions added to the form as well, Ctrl+Ins and Shift+Ins work without the menu
        // being opened.
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
    connect(Copia1, &QAction::triggered, this, &TFEccezioni::Copia1Click);
    connect(Incolla1, &QAction::triggered, this, &TFEccezioni::Incolla1Click);
    connect(menu, &QMenu::aboutToShow, this, &TFEccezioni::PopupMenu1Popup);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in viewport coordinates, so it is mapped from the viewport; mapping
    // from the grid would shift the menu by the size of the headers.
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint &pos) { menu->exec(DBGrid1->viewport()->mapToGlobal(pos)); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(ui::ButtonRow({Button1, Button2, Button3}));
    resize(820, 360);
}

TFEccezioni::TFEccezioni(QWidget *owner) : QDialog(owner)
{
    BuildUi();
}

TFEccezioni::~TFEccezioni() = default;

void TFEccezioni::StartTransaction()
{
    masterdata::EditingSession(*Dati->Database2).Begin();
}

void TFEccezioni::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A later show event must not open a second query over edits in progress. The flag is set
    // before the attempt, so a failed opening is not repeated and Eccezioni can stay null, which
    // the handlers test for.
    if (m_shown) return;
    m_shown = true;
    try {
        Eccezioni = masterdata::ApriEccezioni(Archivio, CodSoggetto, this);
        DBGrid1->SetDataset(Eccezioni);
        DBGrid1->SetColumns(kColonne);
        ui::GridOptions options;
        options.editing = true;
        options.autoEdit = true;
        options.appending = true;
        options.multiSelect = true;
        DBGrid1->SetOptions(options);
        TDati::RefreshQuery(Dati->Reparti);
        DBGrid1->setFocus();
        StartTransaction();
    } catch (const std::exception &error) {
        ui::ShowError(error);
    }
}

void TFEccezioni::Button1Click()
{
    try {
        masterdata::EditingSession sessione(*Dati->Database2);
        if (Eccezioni)
            sessione.Conferma({Eccezioni});
        else
            sessione.Conferma();
    } catch (const std::exception &error) {
        ui::ShowError(error);
        // The form stays open on failure, so the user can correct the row and try again; accept is
        // reached only after the commit.
        return;
    }
    accept();
}

void TFEccezioni::Button2Click()
{
    try {
        masterdata::EditingSession sessione(*Dati->Database2);
        if (Eccezioni)
            sessione.Annulla({Eccezioni});
        else
            sessione.Annulla({});
    } catch (const std::exception &error) {
        ui::ShowError(error);
    }
}

int TFEccezioni::SelectedRows()
{
    return int(DBGrid1->SelectedBookmarks().size());
}

// Runs on aboutToShow, so the choice follows the selection and the clipboard at the moment of
// opening. When it succeeds, exactly one of the two items is visible.
void TFEccezioni::PopupMenu1Popup()
{
    try {
        const masterdata::VociAppunti voci =
            masterdata::VociMenuAppunti(masterdata::PrimoNumDocCarrello(), SelectedRows());
        Copia1->setVisible(voci.copia);
        Incolla1->setVisible(voci.incolla);
    } catch (const std::exception &error) {
        ui::ShowError(error);
    }
}

void TFEccezioni::Copia1Click()
{
    if (!Eccezioni) return;
    try {
        // Posting first puts the pending edit into what is copied. If the row is refused, the
        // exception comes before CopiaEccezioni and the old clipboard remains.
        if (Eccezioni->State() != db::DataSetState::Browse) Eccezioni->Post();
        QList<int> righe;
        for (const db::Bookmark &bookmark : DBGrid1->SelectedBookmarks())
            righe << bookmark.row;
        masterdata::CopiaEccezioni(*Eccezioni, righe);
    } catch (const std::exception &error) {
        ui::ShowError(error);
    }
}

void TFEccezioni::Incolla1Click()
{
    if (!Eccezioni) return;
    try {
        // The shortcut can arrive without the menu having opened, so the rule is checked again;
        // with two or more rows selected nothing is pasted.
        const masterdata::VociAppunti voci =
            masterdata::VociMenuAppunti(masterdata::PrimoNumDocCarrello(), SelectedRows());
        if (!voci.incolla) return;
        if (Eccezioni->State() != db::DataSetState::Browse) Eccezioni->Post();
        masterdata::IncollaEccezioni(*Eccezioni);
    } catch (const std::exception &error) {
        ui::ShowError(error);
    }
}

// Delete on the supplier or department cell writes 0 to the stored code, which ScegliEccezione
// treats as the general case. The code field is written because the lookup column only displays
// the name found through it. The row is left in edit, not posted.
bool TFEccezioni::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBGrid1 && Eccezioni && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const int column = DBGrid1->currentIndex().column();
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier &&
            (column == kColonnaFornitore || column == kColonnaReparto)) {
            try {
                if (Eccezioni->State() == db::DataSetState::Browse) Eccezioni->Edit();
                Eccezioni
                    ->FieldByName(column == kColonnaReparto ? QStringLiteral("COD_REP")
                                                            : QStringLiteral("COD_RIF"))
                    .SetAsInteger(0);
            } catch (const std::exception &error) {
                ui::ShowError(error);
            }
            // Consumed even after an error, so the grid does not act on the same key as well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
