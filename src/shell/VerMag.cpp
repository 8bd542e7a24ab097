/*
 * A window lists stock movements without an article and lets the user give them one or open the
 * document they come from. The query is prepared in the constructor and first run when the window
 * is shown. Esegui is the one place that runs it, again after a change of the check box or an
 * attempt to attach an article. The popup menu works on the current record of the query, and
 * reaches the other subsystems through three static hooks.
 */
#include "shell/VerMag.h"

#include "app/Dati.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Layout.h"
#include "shell/MovementCheck.h"

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

// The hooks are shared by every window of this class and start out empty. Calling an empty
// std::function throws std::bad_function_call, so each use below is tested first.
std::function<TVMovimenti::ArticleChoice(QWidget *, const QString &)> TVMovimenti::CercaArticolo;
std::function<void(QWidget *, int, int)> TVMovimenti::ApriDocumento;
std::function<void(QWidget *, int)> TVMovimenti::ApriScheda;

// The window deletes itself on closing, so it must be created with new, and a pointer kept by the
// caller is no longer valid after that.
TVMovimenti::TVMovimenti(QWidget *owner) : QWidget(owner, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    Query1 = new db::Query(Dati->Database2, this);
    // False matches the check box, which starts unticked. The statement is only set here, and the
    // window can be built without running it.
    Query1->SetSQL(shell::MovimentiSenzaArticoloSql(false));
    Query1->AddField(QStringLiteral("DATADOC")).SetDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    BuildUi();
}

void TVMovimenti::BuildUi()
{
    setWindowTitle(QStringLiteral("Verifica Movimenti Magazzino "));
    DBGrid1 = new ui::DBGrid(this);
    DBGrid1->SetDataset(Query1);
    DBGrid1->SetColumns({{QStringLiteral("DOCUMENTO"), QStringLiteral("Doc.")},
                         {QStringLiteral("TIPODOC"), QStringLiteral("Tipo")},
                         {QStringLiteral("DATADOC"), QStringLiteral("Data")},
                         {QStringLiteral("NUMDOC"), QStringLiteral("Numero")},
                         {QStringLiteral("ID_MAG"), QStringLiteral("Caus.")},
                         {QStringLiteral("RIGOLIBERO"), QStringLiteral("Descrizione Prodotto")},
                         {QStringLiteral("QUANTITA"), QString::fromUtf8("Quantità")},
                         {QStringLiteral("UNITARIOIE"), QStringLiteral("Prezzo Iva E.")}});
    Numero = new QLabel(this);
    CheckBox1 = new QCheckBox(QStringLiteral("Non considerare i movimenti di ordini e similari"), this);
    BitBtn1 = new QPushButton(QStringLiteral("&Esci"), this);

    PopupMenu1 = new QMenu(this);
    TrovaArticolo1 = PopupMenu1->addAction(QStringLiteral("Trova Articolo"));
    VisualizzaDocumento1 = PopupMenu1->addAction(QStringLiteral("Visualizza Documento"));
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // The hooks are tested each time the menu opens and not once in the constructor, so a hook
        // set after the window was built still turns its item on.
        TrovaArticolo1->setEnabled(bool(CercaArticolo));
        VisualizzaDocumento1->setEnabled(bool(ApriDocumento));
        // A scroll area gives the position of the request in the coordinates of its viewport, so
        // it is the viewport that must map it. Mapping from the grid itself would shift the menu
        // by the header and the frame.
        PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(at));
    });
    connect(TrovaArticolo1, &QAction::triggered, this, &TVMovimenti::TrovaArticolo1Click);
    connect(VisualizzaDocumento1, &QAction::triggered, this, &TVMovimenti::VisualizzaDocumento1Click);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Numero Movimenti"), this));
    bottom->addWidget(Numero);
    bottom->addStretch();
    bottom->addWidget(CheckBox1);
    bottom->addWidget(BitBtn1);
    layout->addLayout(bottom);
    // Every column in sight, the price included.
    resize(980, 460);
    // The signal's boolean is dropped, since Esegui reads the state from the check box itself.
    connect(CheckBox1, &QCheckBox::toggled, this, &TVMovimenti::Esegui);
    connect(BitBtn1, &QPushButton::clicked, this, &QWidget::close);
}

// Qt also sends a show event when a minimised window is restored. The test on Active keeps the
// list and the current line from being reset then, while a query that is not open gets another
// try.
void TVMovimenti::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!Query1->Active()) Esegui();
}

void TVMovimenti::Esegui()
{
    try {
        // The query is closed before its text changes and is then opened on the new text. If that
        // fails, the error is shown and Numero keeps the count of the last successful run.
        Query1->Close();
        // Only entry 3 of the statement, counted from zero, is replaced. Whatever depends on the
        // check box must therefore stay within that entry of MovimentiSenzaArticoloSql, or ticking
        // the box would have no effect on it.
        Query1->SetSQLLine(3, shell::MovimentiSenzaArticoloSql(CheckBox1->isChecked()).at(3));
        Query1->Open();
        Numero->setText(QString::number(Query1->RecordCount()));
    } catch (const std::exception &error) {
        ui::ShowError(error);
    }
}

void TVMovimenti::TrovaArticolo1Click()
{
    if (!CercaArticolo || !Query1->Active() || Query1->IsEmpty()) return;
    // The movement is read from the current record before the search opens, so the attribution
    // below concerns the line chosen at the click and does not depend on where the query stands
    // afterwards.
    const shell::MovimentoElencato movimento = shell::MovimentoInLista(*Query1);
    ArticleChoice choice;
    try {
        choice = CercaArticolo(this, Query1->FieldByName(QStringLiteral("RIGOLIBERO")).AsString());
    } catch (const std::exception &error) {
        // A search that fails is told and leaves the line as it was; the window stays open.
        ui::ShowError(error);
        return;
    }
    // Both codes must be above zero before the question is asked. A closed search gives 0 and 0,
    // so it changes nothing and asks nothing.
    if (choice.codArt > 0 && choice.codAlt > 0 &&
        ui::MessageDlg(QStringLiteral("Vuoi realmente attribuire questo movimento all'articolo selezionato?"),
                       ui::DialogType::Confirmation, ui::mbYesNo) == ui::mrYes) {
        try {
            shell::AttribuisciMovimento(*Dati, movimento, choice.codArt, choice.codAlt);
        } catch (const db::Error &error) {
            ui::ShowMessage(error.Message());
        }
    }
    // The list is read again after a successful attribution, and also after an empty choice, a
    // refused question or a db::Error. Only a search that throws leaves without it.
    Esegui();
}

void TVMovimenti::VisualizzaDocumento1Click()
{
    // The order of the tests matters: the fields are read only once the query is known to be open
    // and to have a record. A line whose SERIEPRIMA is 0 has no registered document to show.
    if (!Query1->Active() || Query1->IsEmpty() ||
        Query1->FieldByName(QStringLiteral("SERIEPRIMA")).AsInteger() == 0) {
        ui::ShowMessage(QStringLiteral("Nessun documento da visualizzare in questa posizione!"));
        return;
    }
    try {
        // SCHEDA decides the key as well as the form: a document is found by SERIEPRIMA and
        // PROTOCOLLO, a service card by RIFERIMENTOFATTURA. When the hook needed is empty, nothing
        // opens.
        if (!Query1->FieldByName(QStringLiteral("SCHEDA")).IsYes()) {
            if (ApriDocumento)
                ApriDocumento(this, Query1->FieldByName(QStringLiteral("SERIEPRIMA")).AsInteger(),
                              Query1->FieldByName(QStringLiteral("PROTOCOLLO")).AsInteger());
        } else if (ApriScheda) {
            ApriScheda(this, Query1->FieldByName(QStringLiteral("RIFERIMENTOFATTURA")).AsInteger());
        }
    } catch (const std::exception &error) {
        ui::ShowError(error);
    }
}
