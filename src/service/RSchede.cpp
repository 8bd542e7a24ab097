/*
 * Searches the service cards and starts work on the rows found: opening, printing, deleting and
 * exporting. Filtri gathers the fields into a FiltriSchede, Button1Click passes it to CercaSchede,
 * and Mostra draws the resulting Risultato in the grid. A grid row number is used directly as an
 * index into Risultato, so the two must be emptied and filled together and the grid must not be
 * sorted on its own. Actions on a single card take the current row, while report printing and the
 * export take the marked rows. Deleting and report printing end by running the search again.
 */
#include "service/RSchede.h"

#include "app/Dati.h"
#include "app/ReportRegistry.h"
#include "app/Settings.h"
#include "masterdata/RClienti.h"
#include "platform/core/Italian.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/io/FixedWidth.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FieldEntered.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Minimised.h"
#include "platform/ui/Modal.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/TabOrder.h"
#include "printing/Periodo.h"
#include "printing/RDialog.h"
#include "printing/Stampa.h"
#include "service/CodiciAssistenza.h"
#include "service/FSchede.h"
#include "service/Referti.h"
#include "service/Schede.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

// The window built last, or null when that one is gone. The constructor sets it and the destructor
// clears it.
TRicSche *RicSche = nullptr;

namespace {

// Key in the result row, then column title. The order here is the order of the grid, and both
// BuildUi and Mostra take the count from the array, so a column is added in this one place. Titles
// are read as UTF-8 because of "Città"; the keys are plain Latin-1 and case-sensitive.
const char *const kColonne[][2] = {
    {"ENTRATA", "Entrata"},    {"NUMERO", "Numero"},         {"NOME", "Assistenza"},
    {"TIPO_INT", "Tipo"},      {"COD_ART", "Modello"},       {"MATRICOLA", "Matricola"},
    {"NOMINATIVO", "Cliente"}, {"INTERVENTO", "Intervento"}, {"STATO_LAV", "St."},
    {"USCITA", "Uscita"},      {"TECNICO", "Tecnico"},       {"CITTA", "Città"}};

// Fills a box whose entries show type and code but carry the code alone: type "A" with code "01"
// is shown as "A 01" and Filtri reads "01".
QComboBox *Codici(const QList<service::Codice> &codici, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    // The blank entry must stay at index 0: it stands for no choice, and the Delete key in
    // eventFilter returns to it.
    box->addItem(QString(), QString());
    for (const service::Codice &c : codici)
        box->addItem(c.tipo + QStringLiteral(" ") + c.cod, c.cod);
    return box;
}

} // namespace

TRicSche::TRicSche(QWidget *owner) : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint)
{
    // Closing deletes the window, so it has to be created with new and pointers to it must not be
    // kept past the close, unless they are guarded like the QPointer in Button4Click.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("RicSche"));
    RicSche = this;
    BuildUi();
    // Set after BuildUi, which creates the fields and their masks. Without a Preferiti dataset a
    // null date is formatted. Both dates are just a proposal: Filtri ignores them until the period
    // option is chosen.
    MaskEdit1->setText(FormatDate(
        Dati->Preferiti ? Dati->Preferiti->FieldByName(QStringLiteral("Inizio_Ric")).AsDate() : QDate()));
    MaskEdit2->setText(FormatDate(QDate::currentDate()));
    resize(786, 442);
    // Tab goes through the fields as they stand, not in the order they were made.
    ui::TabAsLaidOut(this);
}

TRicSche::~TRicSche()
{
    // A second window may have taken over the global pointer in the meantime; closing the first
    // must not clear it.
    if (RicSche == this) RicSche = nullptr;
}

// Widgets get their starting values first and their signals are connected afterwards, so that
// filling the boxes and checking the first radio button runs no search and no query.
void TRicSche::BuildUi()
{
    setWindowTitle(QStringLiteral("Ricerca Schede"));
    const QString cartella = service::CartellaCodiciPronta(*Dati);
    QStringList avvisi;
    // Reads one code table and puts its notice aside, so that problems with both tables appear in
    // a single message once the window is built.
    auto codici = [&](const char *tabella) {
        QString avviso;
        QList<service::Codice> c = service::LeggiCodici(cartella, QString::fromLatin1(tabella), &avviso);
        if (!avviso.isEmpty()) avvisi << avviso;
        return c;
    };
    auto *pannello = new QWidget(this);
    Edit1 = new QLineEdit(pannello);
    Edit2 = new QLineEdit(pannello);
    DBLookupComboBox1 = new QComboBox(pannello);
    DBLookupComboBox1->addItem(QString(), QString());
    ui::Guarded([this] {
        QSqlQuery q =
            Dati->Database2->Run(QStringLiteral("SELECT CODICE, NOME FROM ASSISTENZE ORDER BY NOME"));
        // The name is shown and the code is kept as item data; Filtri and the two lookups in
        // ASSISTENZE use the code.
        while (db::Avanti(q))
            DBLookupComboBox1->addItem(q.value(1).toString(), q.value(0).toString());
    });
    DBLookupComboBox2 = Codici(codici("TIPOINT"), pannello);
    DBLookupComboBox3 = Codici(codici("STATOLAV"), pannello);
    Edit3 = new QLineEdit(pannello);
    Edit4 = new QLineEdit(pannello);
    Edit5 = new QLineEdit(pannello);
    Edit6 = new QLineEdit(pannello);
    Edit7 = new QLineEdit(pannello);
    Edit8 = new QLineEdit(pannello);
    // Display only. The customer filter itself is CodiceCliente, and the two are set and cleared
    // together, in SpeedButton5Click and eventFilter.
    Edit8->setReadOnly(true);
    SpeedButton5 = new QPushButton(QStringLiteral("Rubrica"), pannello);
    RadioButton1 = new QRadioButton(QStringLiteral("Tutti i movimenti"), pannello);
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("Solo periodo selezionato"), pannello);
    MaskEdit1 = new QLineEdit(pannello);
    // The mask fixes the shape of the date, not its validity: 31/02/2024 can still be typed, so
    // Filtri checks it.
    MaskEdit1->setInputMask(QStringLiteral("99/99/9999;_"));
    MaskEdit2 = new QLineEdit(pannello);
    MaskEdit2->setInputMask(QStringLiteral("99/99/9999;_"));
    printing::ControllaOrdineInUscita(MaskEdit1, MaskEdit2);
    ComboBox1 = new QComboBox(pannello);
    // Filtri passes on the index, 0 to 2, and not the text, so changing the order of these entries
    // changes which date the period applies to.
    ComboBox1->addItems({QStringLiteral("Entratra"), QStringLiteral("Intervento"), QStringLiteral("Uscita")});
    CheckBox1 = new QCheckBox(QStringLiteral("Fuori Sede"), pannello);
    CheckBox2 = new QCheckBox(QStringLiteral("Schede da refertare"), pannello);
    CheckBox3 = new QCheckBox(QStringLiteral("Schede refertate"), pannello);
    // Matches the "all movements" option checked above; the period handler below switches these on
    // and off from then on.
    for (QWidget *w : {static_cast<QWidget *>(MaskEdit1), static_cast<QWidget *>(MaskEdit2),
                       static_cast<QWidget *>(ComboBox1)})
        w->setEnabled(false);

    auto *g = new QGridLayout(pannello);
    ui::AddLabelled(g, 0, 0, QStringLiteral("Numero"), Edit1);
    ui::AddLabelled(g, 0, 2, QStringLiteral("Anno"), Edit2);
    ui::AddLabelled(g, 0, 4, QStringLiteral("Assistenza"), DBLookupComboBox1);
    ui::AddLabelled(g, 1, 0, QStringLiteral("Tipo Intervento"), DBLookupComboBox2);
    ui::AddLabelled(g, 1, 2, QStringLiteral("Stato Lavorazione"), DBLookupComboBox3);
    ui::AddLabelled(g, 1, 4, QStringLiteral("Modello"), Edit3);
    ui::AddLabelled(g, 2, 0, QStringLiteral("Nominativo"), Edit8);
    g->addWidget(SpeedButton5, 2, 2);
    ui::AddLabelled(g, 2, 4, QStringLiteral("Telefono/Cellulare"), Edit4);
    ui::AddLabelled(g, 3, 0, QStringLiteral("Matricola"), Edit5);
    ui::AddLabelled(g, 3, 2, QStringLiteral("Tecnico"), Edit6);
    ui::AddLabelled(g, 3, 4, QStringLiteral("Nr. RMA"), Edit7);
    g->addWidget(RadioButton1, 4, 0);
    g->addWidget(RadioButton2, 4, 1);
    ui::AddLabelled(g, 4, 2, QStringLiteral("dal"), MaskEdit1);
    ui::AddLabelled(g, 4, 4, QStringLiteral("al"), MaskEdit2);
    ui::AddLabelled(g, 5, 0, QStringLiteral("Data Riferimento"), ComboBox1);
    g->addWidget(CheckBox1, 5, 2);
    g->addWidget(CheckBox2, 5, 3);
    g->addWidget(CheckBox3, 5, 4);

    DBGrid1 = new QTableWidget(0, int(std::size(kColonne)), this);
    QStringList titoli;
    for (const auto &c : kColonne)
        titoli << QString::fromUtf8(c[1]);
    DBGrid1->setHorizontalHeaderLabels(titoli);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows can be marked for printing and export, while one of them remains the current
    // row for the card, the deletion and Sposta.
    DBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->installEventFilter(this);

    Button1 = new QPushButton(QStringLiteral("&Trova"), this);
    Button1->setDefault(true);
    Button3 = new QPushButton(QStringLiteral("&Stampa"), this);
    Button4 = new QPushButton(QStringLiteral("&Dettagli"), this);
    Button2 = new QPushButton(QStringLiteral("&Esci"), this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pannello);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(ui::ButtonRow({Button1, Button3, Button4, Button2}));

    connect(Button1, &QPushButton::clicked, this, &TRicSche::Button1Click);
    connect(Button4, &QPushButton::clicked, this, &TRicSche::Button4Click);
    connect(Button2, &QPushButton::clicked, this, &QWidget::close);
    connect(Button3, &QPushButton::clicked, this,
            [this] { ui::Guarded([this] { printing::StampaReport(this, 96); }); });
    // Reports are known by number. The button stays off when none is registered under 96; 97 and
    // 114 are treated the same way in the menu.
    Button3->setEnabled(app::IsRegistered(96));
    connect(SpeedButton5, &QPushButton::clicked, this, &TRicSche::SpeedButton5Click);
    connect(DBGrid1, &QTableWidget::cellDoubleClicked, this, [this] { Button4Click(); });
    connect(CheckBox1, &QCheckBox::clicked, this, &TRicSche::Button1Click);
    // clicked comes from the user's action and not from setChecked, so unchecking the other box
    // here does not start a second search. The two boxes exclude each other, yet both may be off.
    connect(CheckBox2, &QCheckBox::clicked, this, [this](bool on) {
        if (on) CheckBox3->setChecked(false);
        Button1Click();
    });
    connect(CheckBox3, &QCheckBox::clicked, this, [this](bool on) {
        if (on) CheckBox2->setChecked(false);
        Button1Click();
    });
    // toggled arrives in both directions, so going back to all movements disables the dates again.
    // The rows are dropped either way, since they no longer answer the chosen filter.
    auto periodo = [this](bool on) {
        for (QWidget *w : {static_cast<QWidget *>(MaskEdit1), static_cast<QWidget *>(MaskEdit2),
                           static_cast<QWidget *>(ComboBox1)})
            w->setEnabled(on);
        if (on) printing::EntraInData(MaskEdit1);
        ChiudiRisultato();
    };
    connect(RadioButton2, &QRadioButton::toggled, this, periodo);
    connect(Edit1, &QLineEdit::editingFinished, this, [this] {
        bool ok = false;
        const int n = Edit1->text().trimmed().toInt(&ok);
        // "007" becomes "7", while "0", letters or a number too large for an int leave the field
        // empty.
        Edit1->setText(ok && n != 0 ? QString::number(n) : QString());
    });
    for (QLineEdit *e : {Edit3, Edit4, Edit5, Edit6, Edit7}) {
        connect(e, &QLineEdit::editingFinished, e, [e] { e->setText(e->text().trimmed()); });
        // textEdited follows typing but not setText, so the trimming above does not throw away
        // rows already found.
        connect(e, &QLineEdit::textEdited, this, &TRicSche::ChiudiRisultato);
    }
    // The boxes need the filter for entry and for Delete; the read-only name field needs it for
    // Delete, which would otherwise do nothing there.
    for (QWidget *w : {static_cast<QWidget *>(DBLookupComboBox1), static_cast<QWidget *>(DBLookupComboBox2),
                       static_cast<QWidget *>(DBLookupComboBox3), static_cast<QWidget *>(Edit8)})
        w->installEventFilter(this);

    setContextMenuPolicy(Qt::ActionsContextMenu);
    // Makes an action that serves both as a context menu entry and as a keyboard shortcut, and
    // returns it so that the caller can disable it.
    auto voce = [this](const QString &testo, const QKeySequence &tasto, auto azione) {
        auto *a = new QAction(testo, this);
        a->setShortcut(tasto);
        // The key works while the focus is on this window or one of its children, so the same key
        // stays free for other windows.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, azione);
        addAction(a);
        return a;
    };
    voce(QStringLiteral("Trova Cliente"), QKeySequence(Qt::Key_F5), [this] { SpeedButton5Click(); });
    voce(QStringLiteral("Inizia Ricerca"), QKeySequence(Qt::Key_F10), [this] { Button1Click(); });
    voce(QStringLiteral("Stampa Referti"), QKeySequence(Qt::Key_F12), [this] {
        StampaReferti1Click();
    })->setEnabled(app::IsRegistered(97));
    CreaFile = voce(QStringLiteral("Crea File"), QKeySequence(Qt::Key_F8), [this] { CreaFile1Click(); });
    // Off to begin with, because the blank centre is selected. The action must exist before the
    // handler below is connected, since that handler uses it.
    CreaFile->setEnabled(false);
    connect(DBLookupComboBox1, &QComboBox::currentIndexChanged, this, [this] {
        // Starts false and becomes true for an exact "S" in the chosen centre's CREAREFERTO.
        bool crea = false;
        ui::Guarded([&] {
            crea = Dati->Database2
                       ->SelectValue(QStringLiteral("SELECT CREAREFERTO FROM ASSISTENZE WHERE CODICE = ?"),
                                     {DBLookupComboBox1->currentData().toString()})
                       .toString() == QLatin1String("S");
        });
        CreaFile->setEnabled(crea);
    });
    voce(QStringLiteral("Riepilogo Interventi"), QKeySequence(Qt::Key_F7), [this] {
        ui::Guarded([this] { printing::StampaReport(this, 114); });
    })->setEnabled(app::IsRegistered(114));
    // Ctrl is part of the key because plain Delete empties a filter field in eventFilter.
    voce(QStringLiteral("Cancella Scheda"), QKeySequence(Qt::CTRL | Qt::Key_Delete),
         [this] { CancellaScheda1Click(); });

    if (!avvisi.isEmpty()) ui::MessageDlg(avvisi.join(QLatin1Char('\n')), ui::DialogType::Warning, ui::mbOk);
}

void TRicSche::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    Edit1->setFocus();
}

// Drops rows that may no longer match the filters. List and grid go together, so no grid row is
// left pointing at a missing entry. UltimaRicerca is left alone until the next valid search.
void TRicSche::ChiudiRisultato()
{
    Risultato.clear();
    DBGrid1->setRowCount(0);
}

// Reads the fields as they stand at the moment of the call. When valide comes back false the
// returned filters must not be used; the user has already been told why.
service::FiltriSchede TRicSche::Filtri(bool &valide)
{
    service::FiltriSchede f;
    valide = true;
    f.numero = Edit1->text().trimmed();
    f.anno = Edit2->text().trimmed();
    f.tecnico = Edit6->text().trimmed();
    f.rmaNr = Edit7->text().trimmed();
    f.codiceCliente = CodiceCliente;
    f.assistenza = DBLookupComboBox1->currentData().toString();
    f.tipoInt = DBLookupComboBox2->currentData().toString();
    f.statoLav = DBLookupComboBox3->currentData().toString();
    f.modello = Edit3->text().trimmed();
    f.matricola = Edit5->text().trimmed();
    f.telefono = Edit4->text().trimmed();
    f.dataRiferimento = ComboBox1->currentIndex();
    f.fuoriSede = CheckBox1->isChecked();
    f.referto = CheckBox2->isChecked()   ? service::FiltriSchede::Referto::DaRefertare
                : CheckBox3->isChecked() ? service::FiltriSchede::Referto::Refertate
                                         : service::FiltriSchede::Referto::Tutte;
    // Without this option periodo, dal and al keep the defaults of FiltriSchede, whatever the
    // disabled fields contain.
    if (RadioButton2->isChecked()) {
        f.periodo = true;
        f.dal = ParseDate(MaskEdit1->text());
        f.al = ParseDate(MaskEdit2->text());
        for (QLineEdit *e : {MaskEdit1, MaskEdit2}) {
            if (ParseDate(e->text()).isValid()) continue;
            ui::MessageDlg(QStringLiteral("'%1' non è una data valida").arg(e->text()), ui::DialogType::Error,
                           ui::mbOk);
            valide = false;
            // Stops at the first bad date, so two wrong dates give one message, about "dal".
            break;
        }
    }
    return f;
}

void TRicSche::Button1Click()
{
    // Cleared before the dates are checked: an invalid date leaves an empty grid rather than rows
    // from an earlier search.
    ChiudiRisultato();
    bool valide = true;
    const service::FiltriSchede filtri = Filtri(valide);
    if (!valide) return;
    // Stored after the check, so the list reports do not receive filters with an invalid date.
    UltimaRicerca = filtri;
    // Risultato is already empty here; if the search throws, nothing is assigned and Mostra has no
    // rows to draw.
    ui::Guarded([&] { Risultato = service::CercaSchede(*Dati, filtri); });
    Mostra();
    // The last row becomes current: with 5 rows, that is row 4.
    if (DBGrid1->rowCount() > 0) DBGrid1->setCurrentCell(DBGrid1->rowCount() - 1, 0);
    DBGrid1->setFocus();
}

// Puts entry r of Risultato in grid row r. Dates go through FormatDate and the rest through
// toString; a key the row does not have gives an empty cell.
void TRicSche::Mostra()
{
    DBGrid1->setRowCount(int(Risultato.size()));
    for (int r = 0; r < Risultato.size(); ++r) {
        for (int c = 0; c < int(std::size(kColonne)); ++c) {
            const QVariant v = Risultato[r].value(QString::fromLatin1(kColonne[c][0]));
            const QString testo = v.typeId() == QMetaType::QDate ? FormatDate(v.toDate()) : v.toString();
            DBGrid1->setItem(r, c, new QTableWidgetItem(testo));
        }
    }
}

int TRicSche::RigaCorrente() const
{
    const int r = DBGrid1->currentRow();
    // The upper bound is checked too, so a result other than -1 can be used as an index without a
    // further test.
    return r >= 0 && r < Risultato.size() ? r : -1;
}

// Scans from top to bottom, so the order of clicking does not matter: marking row 5 and then row 2
// gives 2, 5.
QList<int> TRicSche::RigheMarcate() const
{
    QList<int> righe;
    for (int r = 0; r < DBGrid1->rowCount(); ++r)
        if (DBGrid1->selectionModel()->isRowSelected(r, QModelIndex())) righe << r;
    return righe;
}

int TRicSche::Sposta(int passo)
{
    const int r = RigaCorrente() + passo;
    // The current row is tested by itself because "none" is -1: a step of +1 would give 0, which
    // looks like a valid row. At either end the result is 0 and the selection stays put.
    if (RigaCorrente() < 0 || r < 0 || r >= Risultato.size()) return 0;
    DBGrid1->setCurrentCell(r, 0);
    return Risultato[r].value(QStringLiteral("SERIEPRIMA")).toInt();
}

void TRicSche::Button4Click()
{
    const int r = RigaCorrente();
    // A row without a SERIEPRIMA has no card to open.
    if (r < 0 || Risultato[r].value(QStringLiteral("SERIEPRIMA")).isNull()) return;
    auto *form = new TFSchede(this);
    form->Serieprima = Risultato[r].value(QStringLiteral("SERIEPRIMA")).toInt();
    // The callbacks outlive this method, so they hold guarded pointers that turn null when a
    // window is destroyed; Naviga then answers 0, as it does at the end of the list.
    QPointer<TRicSche> ricerca(this);
    form->Naviga = [ricerca](int passo) { return ricerca ? ricerca->Sposta(passo) : 0; };
    // The card prints and steps aside for the print manager, so that the keyboard comes back to it
    // and its field afterwards; the report finds this search above the card for the card's row.
    QPointer<TFSchede> scheda(form);
    form->StampaReferto = [ricerca, scheda] {
        if (ricerca && scheda && app::IsRegistered(97)) printing::StampaReport(scheda, 97);
    };
    form->show();
}

void TRicSche::CancellaScheda1Click()
{
    // Deletes the current row's card alone, even when several rows are marked.
    const int r = RigaCorrente();
    if (r < 0) return;
    if (ui::MessageDlg(
            QStringLiteral("Sei sicuro di voler cancellare questa scheda e tutti i suoi collegamenti?"),
            ui::DialogType::Warning, ui::mbYesNo) != ui::mrYes)
        return;
    // A reference into Risultato: it is no longer valid once Button1Click empties the list, so the
    // new search has to come last.
    const QVariantMap &riga = Risultato[r];
    try {
        service::Schede(*Dati).Elimina(riga.value(QStringLiteral("ANNO")).toInt(),
                                       riga.value(QStringLiteral("NUMERO")).toInt(),
                                       riga.value(QStringLiteral("SERIEPRIMA")).toInt(),
                                       riga.value(QStringLiteral("SERIESCARICO")).toInt());
    } catch (const std::exception &) {
        ui::MessageDlg(QStringLiteral("Errore durante la cancellazione della scheda di riparazione."),
                       ui::DialogType::Error, ui::mbOk);
    }
    // Runs after a failure as well, so that the grid shows what the database now holds.
    Button1Click();
}

void TRicSche::StampaReferti1Click()
{
    if (!app::IsRegistered(97)) return;
    bool ok = false;
    int copie = app::Setting(QStringLiteral("CopieReferti")).trimmed().toInt(&ok);
    // A missing or non-numeric setting means 2 copies; "3" means 3.
    if (!ok) copie = 2;
    {
        // The inner block limits the life of this object to the printing: it is destroyed before
        // the row is reset and the search is run again.
        ui::Minimised via(this);
        ui::Guarded([&] {
            // The marked rows are collected once, before the first print, so a selection changed
            // in the meantime does not affect the loop.
            for (int r : RigheMarcate()) {
                if (Risultato[r].value(QStringLiteral("NUMERO")).toInt() <= 0) continue;
                // The report asks RigaReferto() which card to print; this makes it answer with the
                // row of this pass instead of the current one.
                m_rigaReferto = r;
                printing::StampaDiretta(this, 97,
                                        [copie](TQRDialog &dialogo) { dialogo.SpinEdit1->setValue(copie); });
            }
        });
    }
    // Back to -1, otherwise RigaReferto() would go on naming the last printed row and ignore the
    // current one.
    m_rigaReferto = -1;
    Button1Click();
}

void TRicSche::CreaFile1Click()
{
    if (!CreaFile->isEnabled()) return;
    QString tipo, path, lab;
    ui::Guarded([&] {
        QSqlQuery q = Dati->Database2->Run(
            QStringLiteral("SELECT TIPOREFERTO, PATHREFERTO, CODICELAB FROM ASSISTENZE WHERE CODICE = ?"),
            {DBLookupComboBox1->currentData().toString()});
        // With no row for the centre, tipo stays empty and the method ends at the test below
        // without a message.
        if (!db::Avanti(q)) return;
        tipo = q.value(0).toString().trimmed();
        path = q.value(1).toString().trimmed();
        lab = q.value(2).toString();
    });
    if (tipo != QLatin1String("Sony") && tipo != QLatin1String("Kenwood")) return;
    try {
        QList<service::SchedaReferto> schede;
        for (int r : RigheMarcate())
            if (Risultato[r].value(QStringLiteral("NUMERO")).toInt() > 0)
                schede << service::LeggiReferto(*Dati, Risultato[r]);
        // The fixed-width file is built whole in memory before the write is called, so a card that
        // is refused stops the export before the path is touched. The other layout is given the
        // path and writes the table itself.
        if (tipo == QLatin1String("Sony"))
            io::WriteFilesTogether(
                {{path, service::TracciatoSony(*Dati, schede, lab, app::Setting(QStringLiteral("Divisa")))}});
        else
            service::TracciatoKenwood(path, schede, lab);
    } catch (const std::exception &error) {
        ui::MessageDlg(QStringLiteral("Errore durante la creazione del file ") + path +
                           QStringLiteral(".\n") + QString::fromUtf8(error.what()),
                       ui::DialogType::Error, ui::mbOk);
        // Leaves here so that the success message does not follow the error.
        return;
    }
    ui::MessageDlg(QStringLiteral("Creazione file ") + path + QStringLiteral(" completata con successo."),
                   ui::DialogType::Information, ui::mbOk);
}

// Lets the user pick a customer and searches again, whether or not one was picked. A result of 0
// means no choice and keeps the previous customer.
void TRicSche::SpeedButton5Click()
{
    auto *ricerca = new TRClienti(this);
    ricerca->Archivio = QStringLiteral("Clienti");
    ui::ShowModal(ricerca);
    // Copied before the dialog is deleted on the next line.
    const int scelto = ricerca->CodCliScelto;
    delete ricerca;
    if (scelto != 0) {
        CodiceCliente = scelto;
        Edit8->setText(
            Dati->Database2
                ->SelectValue(QStringLiteral("SELECT NOMINATIVO FROM CLIENTI WHERE COD_CLI = ?"), {scelto})
                .toString());
    }
    Button1Click();
}

bool TRicSche::eventFilter(QObject *watched, QEvent *event)
{
    // Entering one of the three boxes already drops the rows, before its value changes.
    if (ui::FieldEntered(event) &&
        (watched == DBLookupComboBox1 || watched == DBLookupComboBox2 || watched == DBLookupComboBox3))
        ChiudiRisultato();
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (watched == DBGrid1 && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            Button4Click();
            return true;
        }
        // Tab leaves the grid for the first field instead of moving through the cells.
        if (watched == DBGrid1 && key->key() == Qt::Key_Tab) {
            Edit1->setFocus();
            return true;
        }
        if (key->key() == Qt::Key_Delete) {
            // Name and code are cleared together; with the code left behind, the search would
            // still be limited to a customer no longer shown.
            if (watched == Edit8) {
                Edit8->clear();
                CodiceCliente = 0;
                return true;
            }
            // Of the watched widgets, just the three filter boxes pass this cast; Delete in the
            // grid goes on to the base class.
            if (auto *box = qobject_cast<QComboBox *>(watched)) {
                box->setCurrentIndex(0);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
