/*
 * Edits the levels of one agreement in a grid, inside the main connection's transaction but behind
 * a savepoint. The constructor begins the editing session, sets the savepoint and only then opens
 * the filtered table. From there control ends in one of the two buttons, or in the destructor when
 * the dialog is closed another way. m_finished links the three: once a button has settled the
 * changes, the destructor leaves the transaction alone.
 */
#include "masterdata/Multilivello.h"

#include "app/Dati.h"
#include "masterdata/RecordEditorSession.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Layout.h"

#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The pending levels are kept apart from the rest of the main connection's transaction, so that
// "&Annulla" drops only them.
const QString kSavepoint = QStringLiteral("MULTILIVELLO_IN_CORSO");
} // namespace

TFMultilivello::TFMultilivello(QWidget *owner, const QString &convenzione)
    : QDialog(owner), m_convenzione(convenzione)
{
    setWindowTitle(QStringLiteral("Multilivello Convenzione ") + convenzione);
    db::Database &main = *Dati->Database2;
    masterdata::EditingSession(main).Begin();
    // The savepoint comes after Begin and before the table is opened, so edits made through Table1
    // lie behind it. Rolling back to it undoes them and keeps earlier work of the same
    // transaction.
    main.ExecSQL(QStringLiteral("SAVEPOINT ") + kSavepoint);

    Table1 = new db::Table(Dati->Database2, QStringLiteral("MULTILIVELLO"), this);
    // Hidden because it is the same on all rows shown: the filter below tests it and OnNewRecord
    // fills it in.
    Table1->AddField(QStringLiteral("CONVENZIONE"))
        .SetDisplayLabel(QStringLiteral("Conv."))
        .SetVisible(false);
    Table1->AddField(QStringLiteral("LIVELLO"))
        .SetDisplayLabel(QStringLiteral("Livello"))
        .SetRequired(true)
        .SetRange(1, 99)
        .OnValidate = [](db::Field &field, const QVariant &value) {
        Dati->MultilivelloLivelloValidate(field, value);
    };
    Table1->AddField(QStringLiteral("CONFORMITA"))
        .SetDisplayLabel(QStringLiteral("% Conforme"))
        .SetDisplayFormat(QStringLiteral("##0.00"));
    Table1->AddField(QStringLiteral("PERCEXTRA"))
        .SetDisplayLabel(QStringLiteral("% Extra"))
        .SetDisplayFormat(QStringLiteral("##0.00"));
    Dati->Display(
        Table1->AddField(QStringLiteral("VALOREEXTRA")).SetDisplayLabel(QStringLiteral("Valore Extra")));
    // With a single agreement let through by the filter, the second index field decides the order,
    // so the rows run by level.
    Table1->SetIndexFieldNames(QStringLiteral("CONVENZIONE;LIVELLO"));
    // Captured by value, since the table keeps this function after the constructor's reference
    // parameter is gone. The comparison is exact: "a1" doesn't match "A1".
    Table1->Filter = [convenzione](db::Dataset &ds) {
        return ds[QStringLiteral("CONVENZIONE")].AsString() == convenzione;
    };
    Table1->SetFiltered(true);
    // Without this a new row would carry no agreement and fail the filter above.
    Table1->OnNewRecord = [convenzione](db::Dataset &ds) {
        ds[QStringLiteral("CONVENZIONE")].SetAsString(convenzione);
    };
    Table1->Open();

    DBGrid1 = new ui::DBGrid(this);
    DBGrid1->SetDataset(Table1);
    DBGrid1->SetColumns({{QStringLiteral("LIVELLO"), QStringLiteral("Livello")},
                         {QStringLiteral("CONFORMITA"), QStringLiteral("% Conforme")},
                         {QStringLiteral("PERCEXTRA"), QStringLiteral("% Extra")},
                         {QStringLiteral("VALOREEXTRA"), QStringLiteral("Valore Extra")}});
    ui::GridOptions options;
    options.editing = true;
    options.autoEdit = true;
    options.appending = true;
    DBGrid1->SetOptions(options);
    Button1 = new QPushButton(QStringLiteral("&Conferma"), this);
    Button2 = new QPushButton(QStringLiteral("&Annulla"), this);
    Button1->setDefault(true);
    // Without autoDefault this button doesn't take over as the default when it has the focus.
    Button2->setAutoDefault(false);
    ui::SetCancelButton(this, Button2);
    connect(Button1, &QPushButton::clicked, this, &TFMultilivello::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFMultilivello::Button2Click);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(ui::ButtonRow({Button1, Button2}));
    // Wide enough for the four columns of a level, "Valore Extra" included.
    const QMargins margini = layout->contentsMargins();
    // Adds up the columns, the row header, both frame edges, a scroll bar and the margins: 400 +
    // 20 + 2 + 17 + 22 gives 461. The larger of this and the size hint wins, and the height is at
    // least 260.
    const int colonne = DBGrid1->horizontalHeader()->length() +
                        DBGrid1->verticalHeader()->sizeHint().width() + 2 * DBGrid1->frameWidth() +
                        style()->pixelMetric(QStyle::PM_ScrollBarExtent) + margini.left() + margini.right();
    resize(std::max(sizeHint().width(), colonne), std::max(sizeHint().height(), 260));
    DBGrid1->setFocus();
}

TFMultilivello::~TFMultilivello()
{
    // Closed without a choice: the pending levels go, as with "&Annulla".
    if (!m_finished) {
        // An exception leaving a destructor would end the program, so it is caught here.
        try {
            if (Dati->Database2->InTransaction())
                Dati->Database2->ExecSQL(QStringLiteral("ROLLBACK TO SAVEPOINT ") + kSavepoint);
        } catch (const std::exception &) {
            // The transaction was ended elsewhere; nothing of ours is pending.
        }
    }
}

void TFMultilivello::Button1Click()
{
    try {
        masterdata::EditingSession(*Dati->Database2).Conferma({Table1});
    } catch (const std::exception &error) {
        // After a failure the dialog stays open and m_finished stays false, so the user can
        // correct the row and try again, and closing still drops the changes.
        ui::ShowError(error);
        return;
    }
    m_finished = true;
    accept();
}

void TFMultilivello::Button2Click()
{
    try {
        // A row still being typed isn't posted yet, so the rollback wouldn't reach it; it is
        // cancelled first.
        if (Table1->State() != db::DataSetState::Browse) Table1->Cancel();
        if (Dati->Database2->InTransaction())
            Dati->Database2->ExecSQL(QStringLiteral("ROLLBACK TO SAVEPOINT ") + kSavepoint);
    } catch (const std::exception &error) {
        ui::ShowError(error);
    }
    m_finished = true;
    reject();
}
