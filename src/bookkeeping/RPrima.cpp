/*
 * Runs the journal search dialog. The constructor prepares Query1 and its calculated names, then
 * BuildUi binds the grid to it. IniziaRicerca passes the combo positions and the typed text to
 * CostruisciRicerca, adds the returned condition to the base SQL and reopens Query1. Scegli hands
 * the chosen row's registration number to the journal window that owns the dialog, and
 * StampaRicerca prints the same rows. The global RPrima is how the report reaches Query1, so it
 * has to point at a live window while printing.
 */
#include "bookkeeping/RPrima.h"

#include "app/Dati.h"
#include "app/Session.h"
#include "bookkeeping/PrimanotaForm.h"
#include "bookkeeping/RPrimaCerca.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/NumericKeys.h"
#include "platform/ui/TabOrder.h"
#include "printing/Stampa.h"

#include <QComboBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TRPrima *RPrima = nullptr;

using bookkeeping::CampoRicerca;
using bookkeeping::CondizioneRicerca;

void TRPrima::BuildUi()
{
    setWindowTitle(QStringLiteral("Ricerca Primanota"));
    // One list fills both the search field and the ordering combo. IniziaRicerca casts their
    // indexes to CampoRicerca, so the order here must stay that of the enum: "Protocollo" is index
    // 1 in both.
    const QStringList campi = {QStringLiteral("Data Registrazione"), QStringLiteral("Protocollo"),
                               QStringLiteral("Importo")};
    ComboBox1 = new QComboBox(this);
    ComboBox1->addItems(campi);
    ComboBox2 = new QComboBox(this);
    // Only the position counts, cast to CondizioneRicerca; the texts are not read back, so the
    // trailing space in "Minore " does not affect the search.
    ComboBox2->addItems({QStringLiteral("Uguale"), QStringLiteral("Minore "), QStringLiteral("Maggiore"),
                         QStringLiteral("Diverso")});
    ComboBox3 = new QComboBox(this);
    ComboBox3->addItems(campi);
    Edit1 = new QLineEdit(this);
    ui::InstallDecimalKey(Edit1);
    // textEdited fires for typing but not for setText, so the handler does not call itself.
    // setText sends the cursor to the end, hence the saved position: without it, typing in the
    // middle of a value would jump.
    connect(Edit1, &QLineEdit::textEdited, this, [this](const QString &text) {
        const int cursor = Edit1->cursorPosition();
        Edit1->setText(text.toUpper());
        Edit1->setCursorPosition(cursor);
    });
    auto *form = new QFormLayout;
    ui::AddLabelled(form, QStringLiteral("Campo di ricerca"), ComboBox1);
    ui::AddLabelled(form, QStringLiteral("Condizione"), ComboBox2);
    ui::AddLabelled(form, QStringLiteral("Valore da cercare"), Edit1);
    ui::AddLabelled(form, QStringLiteral("Mostra risultati ordinati per"), ComboBox3);

    DBGrid1 = new ui::DBGrid(this);
    DBGrid1->SetDataset(Query1);
    DBGrid1->SetColumns({{QStringLiteral("DATAREG"), QStringLiteral("Data Reg.")},
                         {QStringLiteral("tiporeg"), QStringLiteral("Tipo")},
                         {QStringLiteral("divisa"), QStringLiteral("Div")},
                         {QStringLiteral("importo"), QStringLiteral("Importo")},
                         {QStringLiteral("segno"), QStringLiteral("AD")},
                         {QStringLiteral("Conto"), QStringLiteral("Conto")},
                         {QStringLiteral("Partita"), QStringLiteral("Partita")},
                         {QStringLiteral("descrizione"), QStringLiteral("Descrizione")},
                         {QStringLiteral("generale"), QStringLiteral("Prot.")}});
    DBGrid1->installEventFilter(this);

    Cerca = new QPushButton(QStringLiteral("&Inizia Ricerca"), this);
    Chiudi = new QPushButton(QStringLiteral("&Chiudi"), this);
    Stampa = new QPushButton(QStringLiteral("&Stampa"), this);
    Cerca->setDefault(true);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(ui::ButtonRow({Cerca, Stampa, Chiudi}));
    layout->addWidget(DBGrid1, 1);
    connect(Cerca, &QPushButton::clicked, this, &TRPrima::IniziaRicerca);
    connect(Chiudi, &QPushButton::clicked, this, [this] {
        DBGrid1->setVisible(false);
        reject();
    });
    connect(Stampa, &QPushButton::clicked, this, &TRPrima::StampaRicerca);
    connect(DBGrid1, &ui::DBGrid::Chosen, this, &TRPrima::Scegli);
    // "Mostra risultati ordinati per" and "&Chiudi" were made before a field and a button that
    // stand ahead of them: Tab goes as they stand.
    ui::TabAsLaidOut(this);
}

TRPrima::TRPrima(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint),
      m_nomi(std::make_unique<bookkeeping::NomiConti>(*Dati->Database2))
{
    // Must exist before BuildUi, which gives it to the grid. The dialog is its parent and deletes
    // it.
    Query1 = new db::Query(Dati->Database2, this);
    Query1->SetSQL(bookkeeping::SqlRicercaPrimanota());
    Query1->AddCalcField(QStringLiteral("Conto"), db::FieldType::String, 30);
    Query1->AddCalcField(QStringLiteral("Partita"), db::FieldType::String, 40);
    // Fills the two calculated fields of a row through m_nomi, whose cache lasts as long as this
    // window: a ledger renamed meanwhile keeps its old name here.
    Query1->OnCalcFields = [this](db::Dataset &ds) { m_nomi->Calcola(ds); };
    Dati->Display(Query1->AddField(QStringLiteral("importo")));
    BuildUi();
    RPrima = this;
}

TRPrima::~TRPrima()
{
    // A newer search window may have taken the pointer over; clearing it unconditionally would cut
    // that window off from its report.
    if (RPrima == this) RPrima = nullptr;
}

void TRPrima::showEvent(QShowEvent *event)
{
    // Only the first showing sets the search up: the window shows again when it comes back from
    // being minimised for a print, and keeps what the user searched and found.
    if (m_mostrato) {
        QDialog::showEvent(event);
        return;
    }
    m_mostrato = true;
    // The starting search is protocol equal to a value, ordered by registration date: indexes 1, 0
    // and 0 in the three combos.
    ComboBox1->setCurrentIndex(int(CampoRicerca::Protocollo));
    ComboBox3->setCurrentIndex(int(CampoRicerca::DataRegistrazione));
    ComboBox2->setCurrentIndex(int(CondizioneRicerca::Uguale));
    Compatta(true);
    Edit1->setFocus();
    QDialog::showEvent(event);
}

void TRPrima::Compatta(bool compatta)
{
    DBGrid1->setVisible(!compatta);
    // A height of 0 asks for the least the layout allows, so without the grid the window shrinks
    // to the fields and buttons.
    if (compatta)
        resize(420, 0);
    else
        resize(900, 520);
}

bool TRPrima::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Tab) {
        // Tab leaves the grid for the value field instead of moving inside it; returning true
        // stops the key there. Shift+Tab arrives as Key_Backtab and passes through.
        Edit1->setFocus();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TRPrima::IniziaRicerca()
{
    bookkeeping::RicercaPrimanota ricerca;
    try {
        // The value is converted before Query1 is touched, which is why a refused value leaves the
        // earlier rows in place. The casts need a selected item in each combo.
        ricerca = bookkeeping::CostruisciRicerca(CampoRicerca(ComboBox1->currentIndex()),
                                                 CondizioneRicerca(ComboBox2->currentIndex()),
                                                 CampoRicerca(ComboBox3->currentIndex()), Edit1->text());
    } catch (const bookkeeping::ValoreRicercaError &) {
        ui::MessageDlg(bookkeeping::ValoreNonValido, ui::DialogType::Error, ui::mbOk);
        return;
    }
    ui::Guarded([this, &ricerca] {
        QStringList sql = bookkeeping::SqlRicercaPrimanota();
        // Element 2 is the where line, the last one, and the condition ends with the ordering, so
        // nothing may follow it. Protocol equal to 12 by date gives "where
        // p.protocollo=r.protocollo and r.generale=:valore ORDER BY datareg".
        sql[2] += ricerca.condizione;
        Query1->Close();
        Query1->SetSQL(sql);
        // A blank search adds no condition, so the SQL has no :valore to bind and the query lists
        // every joined line.
        if (!ricerca.valore.isNull()) Query1->ParamByName(QStringLiteral("valore")).SetValue(ricerca.valore);
        Query1->Open();
        // Reached only when Open succeeds; an exception there leaves the window at its present
        // size.
        Compatta(false);
        DBGrid1->setFocus();
    });
}

void TRPrima::Scegli()
{
    // With no rows, or with an owner that is not a TFPrimanota, the dialog still closes as
    // accepted but the journal's current registration stays unchanged.
    if (Query1->Active() && !Query1->IsEmpty())
        if (auto *journal = qobject_cast<TFPrimanota *>(parentWidget()))
            journal->Movimento->MovimentoCorrente =
                Query1->FieldByName(QStringLiteral("generale")).AsInteger();
    accept();
}

void TRPrima::StampaRicerca()
{
    ui::Guarded([this] { printing::StampaReport(this, 55); });
}
