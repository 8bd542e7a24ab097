/*
 * Runs the window where the clerk presents customers' due dates to a bank or cancels a batch. Two
 * radio buttons choose between the waiting due dates and the presented batches; a change of mode,
 * kind or account ends in Prepara, which reopens the visible list and its total. The write actions
 * copy the chosen rows first, then pass through Scrivi, which runs the write, reports the outcome
 * and reloads. FPresentazioni points to the window last created, and DistintaCorrente asks it for
 * the batch to print.
 */
#include "bookkeeping/PresentazioniForm.h"

#include "app/Dati.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "bookkeeping/RibaComune.h"
#include "bookkeeping/ScadenzaPresa.h"
#include "platform/core/Italian.h"
#include "platform/core/Mask.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "printing/LookupBox.h"
#include "printing/Periodo.h"
#include "printing/Stampa.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Set by the constructor and null again once that window is destroyed, which DistintaCorrente
// checks.
TFPresentazioni *FPresentazioni = nullptr;

using namespace bookkeeping;

// The initial states of RadioButton1 and Tipo are set before the signals are connected; otherwise
// Modalita and Prepara would run while the window is still being built. The constructor creates
// the queries before this call, since the connected slots use them.
void TFPresentazioni::BuildUi()
{
    setWindowTitle(QStringLiteral("Presentazioni Appunti"));
    Portafoglio = new printing::LookupBox(this);
    RadioButton1 = new QRadioButton(QStringLiteral("Appunti da lavorare"), this);
    RadioButton2 = new QRadioButton(QStringLiteral("Distinte presentate"), this);
    RadioButton1->setChecked(true);
    Distinta = new QLineEdit(this);
    Data = new QLineEdit(this);
    Data->setInputMask(QStringLiteral("99/99/9999;_"));
    Tipo = new QComboBox(this);
    Tipo->addItems(riba::TipiScadenza());
    DBGrid1 = new ui::DBGrid(this);
    DBGrid2 = new ui::DBGrid(this);
    ui::GridOptions multi;
    multi.multiSelect = true;
    DBGrid1->SetOptions(multi);
    TotaleSelezione = new QLabel(this);
    TotaleSelezione->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->hide();
    Registra = new QPushButton(QStringLiteral("&Registra"), this);
    Stampa = new QPushButton(QStringLiteral("&Stampa"), this);
    Esci = new QPushButton(QStringLiteral("&Esci"), this);

    auto *escludi = new QAction(QStringLiteral("Escludi dalla Lista"), DBGrid1);
    DBGrid1->addAction(escludi);
    DBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *cancella = new QAction(QStringLiteral("Cancella Estremi Distinta"), DBGrid2);
    DBGrid2->addAction(cancella);
    DBGrid2->setContextMenuPolicy(Qt::ActionsContextMenu);

    auto *testa = new QGridLayout;
    ui::AddLabelled(testa, 0, 0, QStringLiteral("Portafoglio"), Portafoglio, 3);
    testa->addWidget(RadioButton1, 1, 0, 1, 2);
    testa->addWidget(RadioButton2, 1, 2, 1, 2);
    const QList<QWidget *> primaModalita{
        ui::AddLabelled(testa, 2, 0, QStringLiteral("Distinta"), Distinta), Distinta,
        ui::AddLabelled(testa, 2, 2, QStringLiteral("Data "), Data),        Data,
        ui::AddLabelled(testa, 2, 4, QStringLiteral("Tipo"), Tipo),         Tipo};
    // The second mode hides these: their room stays, so the box above keeps its place and width.
    for (QWidget *w : primaModalita) {
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
    }
    auto *totale = new QHBoxLayout;
    totale->addStretch();
    totale->addWidget(new QLabel(QStringLiteral("Totale Selezione"), this));
    totale->addWidget(TotaleSelezione);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(testa);
    layout->addWidget(DBGrid1);
    layout->addWidget(DBGrid2);
    layout->addLayout(totale);
    layout->addWidget(ProgressBar1);
    layout->addLayout(ui::ButtonRow({Registra, Stampa, Esci}));
    ui::SetCancelButton(this, Esci);

    // The two buttons exclude each other, so RadioButton1 toggles on either choice and one
    // connection covers both directions.
    connect(RadioButton1, &QRadioButton::toggled, this, [this] { Modalita(); });
    connect(Tipo, &QComboBox::currentIndexChanged, this, [this] { Prepara(); });
    // In the first mode the account does not filter the list, but picking one still reloads it and
    // clears the selected rows, so the account is chosen before the rows.
    connect(Portafoglio, &printing::LookupBox::Picked, this, [this] { Prepara(); });
    connect(Portafoglio, &printing::LookupBox::DeletePressed, this, [this] {
        // An empty key reads as 0 in Banca(), which lists the batches of every account.
        Portafoglio->SetKeyValue(QVariant());
        Prepara();
    });
    connect(Registra, &QPushButton::clicked, this, &TFPresentazioni::Button3Click);
    connect(Stampa, &QPushButton::clicked, this, &TFPresentazioni::Button1Click);
    connect(Esci, &QPushButton::clicked, this, &QWidget::close);
    connect(escludi, &QAction::triggered, this, &TFPresentazioni::Escludi1Click);
    connect(cancella, &QAction::triggered, this, &TFPresentazioni::CancellaDistinta1Click);
    resize(820, 560);
}

TFPresentazioni::TFPresentazioni(QWidget *owner) : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    FPresentazioni = this;
    db::Database *main = Dati->Database2;
    // Mastro has no value yet; FormShow sets it and opens the query at the first show.
    Query1 = new db::Query(
        main, QStringLiteral("select * from sottoconti where cod_mas=:Mastro order by sottoconto"), this);
    Appunti = new db::Query(main, this);
    Distinte = new db::Query(main, this);
    BuildUi();
    // FormCreate
    TDati::RefreshQuery(Dati->Mastri);
    MastroClienti = riba::MastroClienti(*main);
    Portafoglio->SetList(Query1, QStringLiteral("COD_SUB"), QStringLiteral("SOTTOCONTO"));
    DBGrid1->SetDataset(Appunti);
    DBGrid1->SetColumns({{QStringLiteral("SCADENZA"), QStringLiteral("Scadenza")},
                         {QStringLiteral("NOMINATIVO"), QStringLiteral("Nominativo")},
                         {QStringLiteral("IMPORTO"), QStringLiteral("Importo")},
                         {QStringLiteral("NOTE"), QStringLiteral("Note")}});
    DBGrid2->SetDataset(Distinte);
    DBGrid2->SetColumns({{QStringLiteral("DATAPRESENTAZIONE"), QStringLiteral("Data")},
                         {QStringLiteral("DISTINTA"), QStringLiteral("Numero")},
                         {QStringLiteral("IMPORTO"), QStringLiteral("Importo")},
                         {QStringLiteral("APPUNTI"), QStringLiteral("Appunti")},
                         {QStringLiteral("TIPOSCADENZA"), QStringLiteral("Tipo")},
                         {QStringLiteral("RAPPORTO"), QStringLiteral("Rapporto")}});
    // Prepara reopens the lists again and again, and this hook gives IMPORTO its display format
    // after each opening.
    for (db::Query *lista : {Appunti, Distinte})
        lista->AfterOpen = [](db::Dataset &ds) {
            if (db::Field *importo = ds.FindField(QStringLiteral("IMPORTO"))) Dati->Display(*importo);
        };
}

TFPresentazioni::~TFPresentazioni()
{
    // A newer window may have taken over the pointer, and destroying the older one must not clear
    // it.
    if (FPresentazioni == this) FPresentazioni = nullptr;
}

void TFPresentazioni::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shown) return;
    // Set before loading, so a failing FormShow is reported once and not run again at the next
    // show.
    m_shown = true;
    try {
        FormShow();
    } catch (const std::exception &error) {
        ui::ShowError(error);
    }
}

void TFPresentazioni::FormShow()
{
    Query1->Close();
    Query1->ParamByName(QStringLiteral("Mastro"))
        .SetAsInteger(app::SettingInteger(QStringLiteral("MastroEffetti")));
    Query1->Open();
    Portafoglio->SetKeyValue(QVariant());
    {
        // A change of index would otherwise call Prepara here, although Modalita below loads the
        // list anyway.
        const QSignalBlocker blocker(Tipo);
        Tipo->setCurrentIndex(0);
    }
    Data->setText(FormatDate(QDate::currentDate()));
    Modalita();
}

int TFPresentazioni::Banca() const
{
    // With no account chosen this is 0: ControllaDistinta refuses it for a new batch, while
    // ApriDistinte takes it as every account.
    return Portafoglio->KeyValue().toInt();
}

// Portafoglio serves both modes and stays visible; the other fields, grids and buttons tied to one
// mode are swapped before the list is loaded.
void TFPresentazioni::Modalita()
{
    const bool lavorare = RadioButton1->isChecked();
    for (QWidget *w :
         {static_cast<QWidget *>(Distinta), static_cast<QWidget *>(Data), static_cast<QWidget *>(Tipo),
          static_cast<QWidget *>(DBGrid1), static_cast<QWidget *>(Registra)})
        w->setVisible(lavorare);
    for (QWidget *w : {static_cast<QWidget *>(DBGrid2), static_cast<QWidget *>(Stampa)})
        w->setVisible(!lavorare);
    // The labels of the first mode's fields follow them.
    for (QWidget *w :
         {static_cast<QWidget *>(Distinta), static_cast<QWidget *>(Data), static_cast<QWidget *>(Tipo)})
        for (QLabel *label : findChildren<QLabel *>())
            if (label->buddy() == w) label->setVisible(lavorare);
    Prepara();
}

void TFPresentazioni::Prepara()
{
    try {
        Money totale;
        if (RadioButton1->isChecked()) {
            // The kind is remembered as the list was opened with it: the rows do not carry it, and
            // the claims compare it with the table.
            m_tipoInLista = Tipo->currentText();
            ApriAppunti(*Appunti, MastroClienti, m_tipoInLista);
            totale = TotaleLista(*Appunti, QStringLiteral("IMPORTO"));
            // A new list starts with nothing selected.
            DBGrid1->clearSelection();
        } else {
            ApriDistinte(*Distinte, Banca());
            totale = TotaleLista(*Distinte, QStringLiteral("IMPORTO"));
        }
        // The total covers every row listed, whatever is selected. Without a display format in the
        // session, a default with two decimals is used.
        TotaleSelezione->setText(FormatFloat(app::CurrentSession().formats.display.isEmpty()
                                                 ? QStringLiteral("###,###,##0.00")
                                                 : app::CurrentSession().formats.display,
                                             totale.ToDouble()));
    } catch (const std::exception &error) {
        ui::ShowError(error);
    }
}

// Runs one write and cleans up the same way whether it succeeds or throws. The cursor is restored
// before the message box, which would otherwise appear under a busy cursor; on an exception, busy
// is destroyed before the handler runs. With conferma false the success message is skipped, but a
// refusal is still shown.
void TFPresentazioni::Scrivi(const std::function<void()> &scrittura, bool conferma)
{
    try {
        ui::BusyCursor busy;
        scrittura();
        ProgressBar1->hide();
        busy.Restore();
        if (conferma) ui::ShowMessage(riba::RegistrazioneCompletata);
    } catch (const std::exception &error) {
        ProgressBar1->hide();
        ui::ShowMessage(MotivoRifiuto(error, riba::ErroreRegistrazione));
    }
    // Reloads after a failure too: a refusal can mean that another workstation changed the rows,
    // and the list still shows the old ones.
    Prepara();
}

// The selected rows are copied before anything is written. Number, account, selection and date are
// then checked in this order, and the first failure stops with its message and leaves the table
// untouched.
void TFPresentazioni::Button3Click()
{
    const int numero = NumeroDistinta(Distinta->text());
    QList<Appunto> scelti;
    if (Appunti->Active() && DBGrid1->selectionModel() != nullptr)
        for (const QModelIndex &index : DBGrid1->selectionModel()->selectedRows())
            scelti << AppuntoInLista(*Appunti, index.row(), m_tipoInLista);
    const QString rifiuto = ControllaDistinta(numero, Banca(), int(scelti.size()));
    if (!rifiuto.isEmpty()) {
        ui::ShowMessage(rifiuto);
        return;
    }
    QDate data;
    try {
        data = printing::DataDelCampo(Data->text());
    } catch (const std::exception &error) {
        ui::ShowError(error);
        return;
    }
    ProgressBar1->setRange(0, Appunti->RecordCount());
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    Scrivi(
        [&] {
            // Kind, count and amount keep their defaults, because RegistraDistinta reads only the
            // number, account and date of the batch.
            RegistraDistinta(*Dati->Database2, {numero, Banca(), data}, scelti,
                             [this](int fatte) { ProgressBar1->setValue(fatte); });
        },
        true);
}

void TFPresentazioni::Escludi1Click()
{
    if (!Appunti->Active() || Appunti->IsEmpty()) return;
    // RecNo counts from 1 and AppuntoInLista from 0, so the first record is row 0. The exclusion
    // takes the current record, not the selected rows.
    const Appunto appunto = AppuntoInLista(*Appunti, Appunti->RecNo() - 1, m_tipoInLista);
    Scrivi([&] { EscludiAppunto(*Dati->Database2, appunto); }, false);
}

bookkeeping::Distinta TFPresentazioni::DistintaSelezionata() const
{
    // Button1Click relies on this throw to stop before printing, and DistintaCorrente lets it
    // through to its caller.
    if (!Distinte->Active() || Distinte->IsEmpty())
        throw db::Error(QStringLiteral("Nessuna distinta selezionata."));
    return DistintaInLista(*Distinte);
}

void TFPresentazioni::CancellaDistinta1Click()
{
    if (!Distinte->Active() || Distinte->IsEmpty()) return;
    // The type needs its namespace because the member Distinta, the number field, hides it here.
    // The copy holds the count and amount as listed, which CancellaDistinta compares with the
    // table.
    const bookkeeping::Distinta distinta = DistintaSelezionata();
    // A batch listed with 12 due dates gives a bar from 0 to 12, moved once after each update.
    ProgressBar1->setRange(0, Distinte->FieldByName(QStringLiteral("APPUNTI")).AsInteger());
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    Scrivi(
        [&] {
            CancellaDistinta(*Dati->Database2, distinta,
                             [this](int fatte) { ProgressBar1->setValue(fatte); });
        },
        true);
}

void TFPresentazioni::Button1Click()
{
    try {
        DistintaSelezionata(); // the print manager opens only for a batch to print
        printing::StampaReport(this, 99);
    } catch (const std::exception &error) {
        ui::ShowError(error);
    }
}

namespace bookkeeping {

// Returns the batch on the current row of the open window, so what is printed depends on where the
// list stands at that moment.
Distinta DistintaCorrente()
{
    if (FPresentazioni == nullptr)
        throw db::Error(QStringLiteral("Aprire \"Presentazioni Appunti\" per stampare."));
    return FPresentazioni->DistintaSelezionata();
}

} // namespace bookkeeping
