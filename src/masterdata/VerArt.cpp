/*
 * Finds articles, lets the user register a new code and department for the current one, and starts
 * the sale price update for a run of them. Whether Query1 is open steers the form: entering the
 * search field closes it, and leaving the field or pressing "&Registra" while it is closed runs
 * Cerca. Aggiorna copies the current row into the fields below the grid, and Button2Click passes
 * those fields to RegistraRevisione. After a registration or a price run the query is read again,
 * so grid, caption and fields agree.
 */
#include "masterdata/VerArt.h"

#include "app/Dati.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "masterdata/Aggiorna.h"
#include "masterdata/AggiornaListino.h"
#include "masterdata/Articoli.h"
#include "masterdata/VerArtRegole.h"
#include "platform/db/Claim.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FieldEntered.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/TabOrder.h"
#include "printing/LookupBox.h"

#include <QAction>
#include <QCheckBox>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

#include <memory>

namespace {
const QString kErroreRegistrazione = QStringLiteral("Errore durante la registrazione. Operazione Annullata");
}

void TVerArt::BuildUi()
{
    setWindowTitle(QStringLiteral("Verifica Articoli"));
    Edit1 = new QLineEdit(this);
    Edit1->installEventFilter(this);
    CheckBox1 = new QCheckBox(QStringLiteral("Articoli con listino vendita non bloccato"), this);
    CheckBox1->setChecked(true);
    CheckBox2 = new QCheckBox(QStringLiteral("Non visualizzare i codici fornitore"), this);
    Button1 = new QPushButton(QStringLiteral("&Trova"), this);
    // Kept from becoming the default button when it has the focus, so that Enter stays with
    // "&Registra", which itself searches while the list is closed.
    Button1->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &TVerArt::Cerca);
    // CheckBox1 is only an argument of the search, so searching again is enough. CheckBox2 below
    // changes the SQL and the grid columns, so ImpostaSql has to run before Cerca.
    connect(CheckBox1, &QCheckBox::clicked, this, &TVerArt::Cerca);
    connect(CheckBox2, &QCheckBox::toggled, this, [this] {
        ImpostaSql();
        Cerca();
    });

    DBGrid1 = new ui::DBGrid(this);
    DBGrid1->SetDataset(Query1);
    Edit2 = new QLineEdit(this);
    Edit2->setReadOnly(true);
    Edit3 = new QLineEdit(this);
    Edit3->setMaxLength(20);
    DBLookupComboBox1 = new printing::LookupBox(this);
    DBLookupComboBox1->SetList(Dati->Reparti, QStringLiteral("COD_REP"), QStringLiteral("DES_REP"));

    ImpostaListino1 = new QAction(QStringLiteral("Imposta Listino Vendita"), this);
    ImpostaListino1->setShortcut(QKeySequence(Qt::Key_F6));
    Anagrafica1 = new QAction(QStringLiteral("Anagrafica Articolo"), this);
    Anagrafica1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    connect(ImpostaListino1, &QAction::triggered, this, &TVerArt::ImpostaListino1Click);
    connect(Anagrafica1, &QAction::triggered, this, [this] {
        if (!Query1->Active() || Query1->IsEmpty()) return;
        masterdata::ApriArticolo(this, Query1->FieldByName(QStringLiteral("COD_ART")).AsInteger());
    });
    auto *registra = new QAction(this);
    registra->setShortcut(QKeySequence(Qt::Key_F10));
    connect(registra, &QAction::triggered, this, &TVerArt::Button2Click);
    for (QAction *action : {ImpostaListino1, Anagrafica1, registra}) {
        // The actions belong to the dialog and answer in its whole window, so the keys work from
        // the edit fields as well as from the grid.
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
    DBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The grid's menu is made of the actions added to the grid itself, so the nameless F10 action
    // stays out of it.
    DBGrid1->addActions({ImpostaListino1, Anagrafica1});

    Button2 = new QPushButton(QStringLiteral("&Registra"), this);
    Button3 = new QPushButton(QStringLiteral("&Esci"), this);
    Button2->setDefault(true);
    Button3->setAutoDefault(false);
    ui::SetCancelButton(this, Button3);
    connect(Button2, &QPushButton::clicked, this, &TVerArt::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);

    auto *ricerca = new QGridLayout;
    ui::AddLabelled(ricerca, 0, 0, QStringLiteral("Ricerca"), Edit1);
    ricerca->addWidget(Button1, 0, 2);
    ricerca->addWidget(CheckBox1, 1, 0, 1, 3);
    ricerca->addWidget(CheckBox2, 2, 0, 1, 3);
    auto *campi = new QGridLayout;
    ui::AddLabelled(campi, 0, 0, QStringLiteral("Codice Attuale"), Edit2);
    ui::AddLabelled(campi, 1, 0, QStringLiteral("Nuovo Codice"), Edit3);
    ui::AddLabelled(campi, 2, 0, QStringLiteral("Reparto"), DBLookupComboBox1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(ricerca);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(campi);
    layout->addLayout(ui::ButtonRow({Button2, Button3}));
    resize(700, 520);
}

TVerArt::TVerArt(QWidget *owner) : QDialog(owner)
{
    Query1 = new db::Query(Dati->Database2, this);
    TDati::OpenShared(Dati->Reparti);
    BuildUi();
    connect(Query1, &db::Dataset::CurrentChanged, this, [this] { Aggiorna(); });
    // Clicking the row that is already current also reloads the fields, which replaces a new code
    // typed but not registered.
    connect(DBGrid1, &QAbstractItemView::clicked, this, [this] { Aggiorna(); });
    // Tab goes through the fields as they stand, not in the order they were made.
    ui::TabAsLaidOut(this);
}

TVerArt::~TVerArt() = default;

void TVerArt::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The SQL text doubles as the mark of the first show: once ImpostaSql has set it, later shows
    // keep the search and its results.
    if (!Query1->SQL().isEmpty()) return;
    ImpostaSql();
    Edit1->setFocus();
}

void TVerArt::ImpostaSql()
{
    const bool nascondi = CheckBox2->isChecked();
    Query1->Close();
    // The SQL and the columns depend on the same check box and must change together: the supplier
    // columns ID_FOR and NOMINATIVO are shown only when supplier codes are not hidden.
    Query1->SetSQL(masterdata::SqlVerificaArticoli(nascondi));
    if (nascondi)
        DBGrid1->SetColumns({{QStringLiteral("ID_ART"), QStringLiteral("Codice Articolo")},
                             {QStringLiteral("DESCRIZ"), QStringLiteral("Descrizione")},
                             {QStringLiteral("DES_REP"), QStringLiteral("Reparto")}});
    else
        DBGrid1->SetColumns({{QStringLiteral("ID_ART"), QStringLiteral("Codice Articolo")},
                             {QStringLiteral("DESCRIZ"), QStringLiteral("Descrizione")},
                             {QStringLiteral("ID_FOR"), QStringLiteral("Codice Prodotto")},
                             {QStringLiteral("NOMINATIVO"), QStringLiteral("Fornitore")}});
}

bool TVerArt::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit1) {
        if (ui::FieldEntered(event)) {
            // Entering "Ricerca" starts a new search.
            Query1->Close();
            Edit2->clear();
            Edit3->clear();
            DBLookupComboBox1->SetKeyValue(QVariant());
        } else if (event->type() == QEvent::FocusOut && !Query1->Active()) {
            // Leaving the field searches only if the list is closed, which entering it has just
            // brought about. Focus leaving while a list is open does not repeat the search.
            Cerca();
        }
    }
    // The event is passed on in every case, so the line edit still handles its own focus and keys.
    return QDialog::eventFilter(watched, event);
}

void TVerArt::Didascalia()
{
    setWindowTitle(
        QStringLiteral("Verifica Articoli (%1)").arg(Query1->Active() ? Query1->RecordCount() : 0));
}

void TVerArt::Cerca()
{
    ui::Guarded([this] {
        // The order matters: the text and the check box go into the query before it opens, and
        // caption and fields are read from the open result. An exception skips the remaining
        // steps, but the focus still moves to the department.
        masterdata::PreparaVerificaArticoli(*Query1, Edit1->text(), CheckBox1->isChecked());
        Query1->Open();
        Didascalia();
        Aggiorna();
    });
    DBLookupComboBox1->setFocus();
}

void TVerArt::Aggiorna()
{
    // With no row to show, the fields are emptied so that no code of an earlier article stays in
    // view.
    if (!Query1->Active() || Query1->IsEmpty()) {
        Edit2->clear();
        Edit3->clear();
        DBLookupComboBox1->SetKeyValue(QVariant());
        return;
    }
    Edit2->setText(Query1->FieldByName(QStringLiteral("ID_ART")).AsString());
    // Proposes the supplier's code as the new one when supplier codes are listed, otherwise the
    // present code. For a row with ID_ART 100 and ID_FOR A7 the field starts as A7, or as 100 when
    // they are hidden.
    Edit3->setText(CheckBox2->isChecked() ? Query1->FieldByName(QStringLiteral("ID_ART")).AsString()
                                          : Query1->FieldByName(QStringLiteral("ID_FOR")).AsString());
    DBLookupComboBox1->SetKeyValue(Query1->FieldByName(QStringLiteral("COD_REP")).Value());
}

void TVerArt::Button2Click()
{
    // With a closed list the button, Enter and F10 search instead of registering; a second press
    // then registers the current row.
    if (!Query1->Active()) {
        Cerca();
        return;
    }
    if (Query1->IsEmpty()) return;
    using masterdata::EsitoRevisione;
    EsitoRevisione esito = EsitoRevisione::Registrata;
    try {
        // The article and its present code come from the current row, the new code and department
        // from the fields. An empty department arrives as 0, because a null key converts to 0.
        esito = masterdata::RegistraRevisione(
            *Dati->Database2, Query1->FieldByName(QStringLiteral("COD_ART")).AsInteger(),
            Query1->FieldByName(QStringLiteral("ID_ART")).AsString(), Edit3->text(),
            DBLookupComboBox1->KeyValue().toInt(), QDate::currentDate());
    } catch (const db::ItemTaken &presa) {
        // Reviewed or changed elsewhere: told by name, and the list is read again.
        ui::MessageDlg(presa.Message(), ui::DialogType::Warning, ui::Button::Ok);
        // Reading the list again also replaces the typed values through Aggiorna; the registration
        // is not repeated by itself.
        ui::Guarded([this] {
            Query1->Close();
            Query1->Open();
            Aggiorna();
        });
        return;
    } catch (const std::exception &) {
        ui::MessageDlg(kErroreRegistrazione, ui::DialogType::Warning, ui::Button::Ok);
        return;
    }
    if (esito == EsitoRevisione::CodiceEsistente) {
        // Here and for an empty code the list is not read again, so the typed values stay for the
        // user to correct.
        ui::MessageDlg(QStringLiteral("Codice articolo già esistente."), ui::DialogType::Warning,
                       ui::Button::Ok);
        return;
    }
    if (esito == EsitoRevisione::CodiceMancante) {
        ui::MessageDlg(QStringLiteral("Il campo 'Nuovo Codice' deve avere un valore."),
                       ui::DialogType::Warning, ui::Button::Ok);
        Edit3->setFocus(Qt::OtherFocusReason);
        return;
    }
    ui::Guarded([this] {
        Query1->Close();
        Query1->Open();
        Dati->Reparti->Refresh();
        Didascalia();
        Aggiorna();
    });
}

void TVerArt::ImpostaListino1Click()
{
    if (!Query1->Active() || Query1->IsEmpty()) return;
    // A profile that may not change sale prices does not start the update, as elsewhere.
    if (!masterdata::ListiniModificabili()) return;
    QList<int> articoli;
    // The run starts at the current row and goes to the end; rows above it are left out. With five
    // rows, the third current and COD_ART 12, 12, 15 from there on, the list becomes 12, 15. The
    // codes are gathered first, so the price dialogs do not depend on the query's position.
    const int partenza = Query1->RecNo();
    // The list shows an article once per supplier code: it is proposed once.
    for (Query1->SetRecNo(partenza); !Query1->Eof(); Query1->Next()) {
        const int codArt = Query1->FieldByName(QStringLiteral("COD_ART")).AsInteger();
        if (!articoli.contains(codArt)) articoli << codArt;
    }
    db::Database &main = *Dati->Database2;
    for (int codArt : articoli) {
        if (codArt <= 0) continue;
        QString esito;
        try {
            Dati->Iva->Refresh();
            Dati->Reparti->Refresh();
            // Each article has its own transaction, so its price changes and the blindato flag are
            // kept together or not at all. An exception before Commit discards this article only;
            // those already committed stay.
            db::Transaction transazione(main, db::Transaction::Pending::Discard);
            const masterdata::ProposteListino p = masterdata::PreparaProposte(codArt, QDate::currentDate());
            auto aggiorna = std::make_unique<TFAggiorna>(this);
            for (QPushButton *nascosto : {aggiorna->Button3, aggiorna->Button4, aggiorna->Button6})
                nascosto->hide();
            aggiorna->Label5->setText(p.idArt);
            aggiorna->Label6->setText(p.descriz);
            aggiorna->Label2->setText(QStringLiteral("Costo Scorte"));
            masterdata::AggiornaIngressi &in = aggiorna->Ingressi();
            // All inputs must be filled in before FiltraArticolo, Prepara and Esegui, which run on
            // this form in that order.
            in.codArt = codArt;
            in.codAlt = p.codAlt;
            in.aliquotaIva = p.aliquotaIva;
            in.quantitaAcquisto = p.quantita;
            in.ultimoCosto = p.ultimoCosto;
            in.valoreAcquisto = p.valoreAcquisto;
            in.divisa = app::Setting(QStringLiteral("Divisa"));
            aggiorna->FormatoPrezzo = app::CurrentSession().formats.display;
            aggiorna->FiltraArticolo();
            aggiorna->Prepara();
            aggiorna->Esegui();
            // The flag is set only for an article whose update was accepted; a declined one keeps
            // its former value.
            if (aggiorna->Accettato)
                main.Run(QStringLiteral("update articoli set blindato='S' where cod_art=?"), {codArt});
            // Copied out because the form is destroyed on the next line, while the loop still has
            // to test the outcome after the commit.
            esito = aggiorna->Esito;
            aggiorna.reset();
            transazione.Commit();
        } catch (const std::exception &) {
            // One failure ends the whole run: the articles after it are not proposed.
            ui::MessageDlg(kErroreRegistrazione, ui::DialogType::Warning, ui::Button::Ok);
            break;
        }
        // "Stop" is tested after the commit, so the article at hand is completed first. With 12,
        // 15 and 20 in the list and "Stop" at 15, only 20 is left out.
        if (esito == QStringLiteral("Stop")) break;
    }
    // Reached after a full run, a "Stop" and a failure alike, since articles done before the break
    // may already have changed.
    ui::Guarded([this] {
        Query1->Close();
        Query1->Open();
        Didascalia();
        Aggiorna();
    });
}
