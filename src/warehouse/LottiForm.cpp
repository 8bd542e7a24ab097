/*
 * Edits the batch register through one dataset, Table2, inside an editing session on Database2.
 * Post writes a row into the session, Conferma makes it lasting, and Ricomincia or Esci gives up
 * what was not confirmed. The second dataset, Ean, lists the codes of the current row's article
 * and has to be reopened through RiapriEan whenever the row or its article changes. Saving,
 * inserting and leaving all turn on Modifica, which tells whether a row is being edited.
 */
#include "warehouse/LottiForm.h"

#include "app/Dati.h"
#include "app/Settings.h"
#include "masterdata/Articoli.h"
#include "masterdata/Fornitori.h"
#include "masterdata/RArticoli.h"
#include "masterdata/RecordEditorSession.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBCodeField.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "platform/ui/TabOrder.h"
#include "warehouse/Lotti.h"
#include "warehouse/Magazzino.h"
#include "warehouse/RepLotti.h"
#include "warehouse/RicLotti.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

using db::FieldType;

namespace {

// Needed for texts with accented letters, such as "Quantità", whose UTF-8 bytes must be decoded.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

// The order matters in places: Table2 and Ean come before the controls bound to them, and the
// loops that set the edit handlers come after the last edit and combo box is made.
void TFLotti::BuildUi()
{
    setWindowTitle(QStringLiteral("Gestione Lotti"));
    setWindowFlag(Qt::Window);
    setAttribute(Qt::WA_DeleteOnClose);

    Table2 = new db::Table(Dati->Database2, QStringLiteral("LOTTI"), this);
    // These two fields identify a batch, and the Locate calls below use the same pair.
    Table2->SetIndexFieldNames(QStringLiteral("NUMEROLOTTO;CODICEARTICOLO"));
    // No origin is kept as 0: it shows as an empty code, as the list showed no name.
    Table2->AddField(QStringLiteral("PROVENIENZA"))
        .SetDisplayFormat(QStringLiteral("#"))
        .SetEditFormat(QStringLiteral("#"));
    Table2->AddField(QStringLiteral("COLLI")).SetDisplayFormat(QStringLiteral("#####0"));
    // A batch number the article already has is refused by the key, naming the fields as the
    // window captions them.
    Table2->AddField(QStringLiteral("NUMEROLOTTO")).SetDisplayLabel(QStringLiteral("Numero Lotto"));
    Table2->AddField(QStringLiteral("CODICEARTICOLO")).SetDisplayLabel(QStringLiteral("Prodotto"));
    Table2->AddField(QStringLiteral("CONFEZIONE")).SetDisplayFormat(QStringLiteral("#####0.00"));
    // The fields from here to CODE128 are not stored in LOTTI; CalcolaRiga fills them. DETTAGLI is
    // the article's own flag, which RegistraClick passes on to Controlla.
    Table2->AddCalcField(QStringLiteral("QUANTITA"), FieldType::Float)
        .SetDisplayFormat(QStringLiteral("#####0.00"));
    Table2->AddCalcField(QStringLiteral("DESCRIZIONE"), FieldType::String, 40);
    Table2->AddCalcField(QStringLiteral("SCIENTIFICA"), FieldType::String, 40);
    Table2->AddCalcField(QStringLiteral("DETTAGLI"), FieldType::String, 1);
    Table2->AddCalcField(QStringLiteral("EAN128"), FieldType::String, 60);
    Table2->AddCalcField(QStringLiteral("CODE128"), FieldType::String, 50);
    Table2->OnCalcFields = [this](db::Dataset &) { CalcolaRiga(); };
    // The zeros matter: Controlla reads 0 as "not given" for origin and article, and a zero COLLI
    // or CONFEZIONE makes the quantity fail its check.
    Table2->OnNewRecord = [](db::Dataset &t) {
        t.FieldByName(QStringLiteral("DATAVAR")).SetValue(QDateTime(QDate::currentDate(), QTime(0, 0)));
        for (const char *campo : {"PROVENIENZA", "CODICEARTICOLO", "CODICEPRODOTTO", "COLLI", "CONFEZIONE"})
            t.FieldByName(QLatin1String(campo)).SetValue(0);
    };
    // The list is read again for the article of the row being posted, so CODICEPRODOTTO follows
    // the article even if it changed since the list was opened. An article without EAN codes
    // stores 0.
    Table2->BeforePost = [this](db::Dataset &t) {
        RiapriEan();
        t.FieldByName(QStringLiteral("CODICEPRODOTTO"))
            .SetValue(Ean->IsEmpty() ? 0 : Ean->FieldByName(QStringLiteral("COD_ALT")).AsInteger());
    };
    // A batch named by stock details is refused here, before the row is deleted;
    // ControllaEliminazione does so by throwing.
    Table2->BeforeDelete = [](db::Dataset &t) {
        warehouse::lotti::ControllaEliminazione(*t.GetDatabase(),
                                                t.FieldByName(QStringLiteral("NUMEROLOTTO")).AsString(),
                                                t.FieldByName(QStringLiteral("CODICEARTICOLO")).AsInteger());
    };
    Table2->AfterScroll = [this](db::Dataset &t) {
        ui::Guarded([&] {
            RiapriEan();
            // A zone typed before it left the list still shows.
            const QString zona = t.IsEmpty() ? QString() : t.FieldByName(QStringLiteral("ZONA")).AsString();
            // The extra zone is added to a copy of m_zone, at its end. Extras from several rows
            // therefore do not pile up, and m_zone keeps what was read from ZonaCatt.
            if (!zona.isEmpty() && !m_zone.contains(zona)) Zona->SetItems(QStringList(m_zone) << zona);
        });
    };

    Ean = new db::Query(Dati->Database2,
                        QStringLiteral("select id_for,manutenzione,cod_alt\nfrom listfor\n"
                                       "where cod_Art=:CodiceArticolo and tipocodice='EAN'"),
                        this);

    DBLookupComboBox1 = new ui::DBCodeField(this);
    DBLookupComboBox1->SetField(Table2, QStringLiteral("PROVENIENZA"));
    DBLookupComboBox1->SetLookup(Dati->Fornitori, QStringLiteral("FORNITORI"), QStringLiteral("COD_CLI"),
                                 QStringLiteral("NOMINATIVO"));
    auto edit = [this](const char *campo) { return new ui::DBEdit(Table2, QLatin1String(campo), this); };
    DataVar = edit("DATAVAR");
    DataVar->KeepReadOnly();
    Prodotto = edit("DESCRIZIONE");
    Scientifica = edit("SCIENTIFICA");
    Zona = new ui::DBComboBox(this);
    Zona->SetField(Table2, QStringLiteral("ZONA"));
    Produzione = edit("PRODUZIONE");
    Scadenza = edit("SCADENZA");
    CodiceEan = new ui::DBLookupCombo(this);
    CodiceEan->SetField(Table2, QStringLiteral("EAN"));
    // ID_FOR serves as both key and shown text, so the batch stores the code itself and not a
    // reference to the LISTFOR row.
    CodiceEan->SetList(Ean, QStringLiteral("ID_FOR"), QStringLiteral("ID_FOR"));
    Colli = edit("COLLI");
    Imballo = edit("CONFEZIONE");
    Quantita = edit("QUANTITA");
    Ean128 = edit("EAN128");
    NumeroLotto = edit("NUMEROLOTTO");
    TipoProdotto = new ui::DBComboBox(this);
    TipoProdotto->SetField(Table2, QStringLiteral("TIPOPRODOTTO"));
    TipoProdotto->SetItems(
        {S("Prodotto congelato"), S("Prodotto surgelato"), S("Prodotto congelato a bordo")});
    Trattamento = new ui::DBComboBox(this);
    Trattamento->SetField(Table2, QStringLiteral("TRATTAMENTO"));
    Trattamento->SetItems({S("Trattato a bordo con sodio solfito nelle quantità consentite dalla legge")});
    // A registered batch is changed by typing over it; on an empty register typing starts the
    // first batch as "Nuovo" does, in the field typed into.
    const auto avvia = [this](QWidget *campo) {
        // Makes one handler for each control, remembering which one it serves. Its result tells
        // whether the row is now in edit, so it is false when NuovoClick was cancelled or refused.
        return [this, campo] {
            if (Table2->IsEmpty()) {
                NuovoClick();
                // NuovoClick leaves the focus on the origin field, so it is put back on the
                // control where the user began to type.
                if (Modifica()) campo->setFocus(Qt::OtherFocusReason);
            } else {
                Table2->Edit();
            }
            return Modifica();
        };
    };
    // findChildren sees just the controls that exist at this point. An edit or combo box created
    // further down would not get a handler.
    for (ui::DBEdit *campo : findChildren<ui::DBEdit *>())
        campo->SetStartEdit(avvia(campo));
    for (ui::DBComboBox *campo : findChildren<ui::DBComboBox *>())
        campo->SetStartEdit(avvia(campo));
    DBLookupComboBox1->SetAutoEdit(true);

    DBNavigator1 =
        new ui::DBNavigator(Table2,
                            ui::NavButton::First | ui::NavButton::Prior | ui::NavButton::Next |
                                ui::NavButton::Last | ui::NavButton::Insert | ui::NavButton::Delete,
                            this);
    DBNavigator1->BeforeAction = [this](ui::NavButton b) {
        if (b != ui::NavButton::Insert) return true;
        // The false result leaves the insert to NuovoClick, which has by then appended the row
        // itself or stopped at the user's answer.
        NuovoClick(); // the navigator's insert asks about the pending edit as "Nuovo" does
        return false;
    };
    connect(DBNavigator1, &ui::DBNavigator::Clicked, this, [this](ui::NavButton b) {
        if (b != ui::NavButton::Delete) return;
        // A deleted batch is committed at once.
        ui::Guarded([&] {
            // Conferma makes the deletion lasting, and Ricomincia then starts afresh, so a later
            // "Annulla" cannot bring the batch back.
            masterdata::EditingSession(*Dati->Database2).Conferma();
            Ricomincia();
        });
    });

    Registra = new QPushButton(QStringLiteral("&Registra"), this);
    Annulla = new QPushButton(QStringLiteral("&Annulla"), this);
    Esci = new QPushButton(QStringLiteral("&Esci"), this);
    Stampa = new QPushButton(QStringLiteral("&Stampa"), this);
    Anteprima = new QPushButton(QStringLiteral("Ante&prima"), this);
    Trova = new QPushButton(QStringLiteral("&Trova"), this);
    for (QPushButton *b : {Registra, Annulla, Esci, Stampa, Anteprima, Trova})
        b->setAutoDefault(false);
    connect(Registra, &QPushButton::clicked, this, &TFLotti::RegistraClick);
    connect(Annulla, &QPushButton::clicked, this, &TFLotti::AnnullaClick);
    connect(Esci, &QPushButton::clicked, this, &TFLotti::EsciClick);
    connect(Stampa, &QPushButton::clicked, this, [this] { StampaClick(false); });
    connect(Anteprima, &QPushButton::clicked, this, [this] { StampaClick(true); });
    connect(Trova, &QPushButton::clicked, this, &TFLotti::TrovaClick);

    auto *menuBar = new QMenuBar(this);
    QMenu *menu = menuBar->addMenu(QStringLiteral("&Lotti"));
    // The slot parameter is auto so that the same helper takes member functions and lambdas. The
    // shortcuts work from any control of this window.
    auto azione = [&](const QString &testo, const QKeySequence &tasto, auto slot) {
        QAction *a = menu->addAction(testo);
        a->setShortcut(tasto);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    azione(QStringLiteral("Registra"), QKeySequence(Qt::Key_F10), &TFLotti::RegistraClick);
    azione(QStringLiteral("Stampa Etichette Unità Imballo"), QKeySequence(Qt::CTRL | Qt::Key_E),
           [this] { StampaClick(false); });
    Nuovo1 = azione(QStringLiteral("Nuovo"), QKeySequence(Qt::Key_Insert), &TFLotti::NuovoClick);
    TrovaArticolo1 =
        azione(QStringLiteral("Trova Articolo"), QKeySequence(Qt::Key_F5), &TFLotti::TrovaArticoloClick);
    TrovaLotto1 = azione(QStringLiteral("Trova Lotto"), QKeySequence(Qt::Key_F7), [] {});
    AnagraficaArticolo1 = azione(QStringLiteral("Anagrafica Articolo"), QKeySequence(Qt::CTRL | Qt::Key_A),
                                 &TFLotti::AnagraficaArticoloClick);
    AnagraficaFornitore1 = azione(QStringLiteral("Anagrafica Fornitore"), QKeySequence(Qt::CTRL | Qt::Key_F),
                                  &TFLotti::AnagraficaFornitoreClick);
    Tracciabilita1 =
        azione(S("Tracciabilità Prodotto"), QKeySequence(Qt::Key_F12), &TFLotti::TracciabilitaClick);

    auto *grid = new QGridLayout;
    ui::AddLabelled(grid, 0, 0, QStringLiteral("Provenienza"), DBLookupComboBox1);
    ui::AddLabelled(grid, 0, 2, QStringLiteral("Ult. Aggiorn."), DataVar);
    ui::AddLabelled(grid, 1, 0, QStringLiteral("Prodotto"), Prodotto);
    ui::AddLabelled(grid, 2, 0, QStringLiteral("Descrizione scientifica"), Scientifica);
    ui::AddLabelled(grid, 3, 0, QStringLiteral("Zona di produzione"), Zona);
    ui::AddLabelled(grid, 4, 0, QStringLiteral("Data Prod."), Produzione);
    ui::AddLabelled(grid, 4, 2, QStringLiteral("Scadenza"), Scadenza);
    ui::AddLabelled(grid, 5, 0, QStringLiteral("Codice Ean"), CodiceEan);
    ui::AddLabelled(grid, 6, 0, QStringLiteral("Colli"), Colli);
    ui::AddLabelled(grid, 6, 2, QStringLiteral("Imballo"), Imballo);
    ui::AddLabelled(grid, 7, 0, S("Quantità "), Quantita);
    ui::AddLabelled(grid, 7, 2, QStringLiteral("Numero Lotto"), NumeroLotto);
    ui::AddLabelled(grid, 8, 0, QStringLiteral("Codifica EAN/UCC 128 unità imballo"), Ean128);
    ui::AddLabelled(grid, 9, 0, QStringLiteral("Tipo di produzione"), TipoProdotto);
    ui::AddLabelled(grid, 10, 0, QStringLiteral("Tipo di trattamento"), Trattamento);
    // These four share the right-hand column, which has no stretch of its own; the minimum width
    // keeps a date or a batch number readable.
    for (QWidget *w : {static_cast<QWidget *>(DataVar), static_cast<QWidget *>(Scadenza),
                       static_cast<QWidget *>(Imballo), static_cast<QWidget *>(NumeroLotto)})
        w->setMinimumWidth(120);
    grid->setColumnStretch(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addWidget(DBNavigator1);
    layout->addLayout(grid);
    layout->addLayout(ui::ButtonRow({Registra, Annulla, Esci, Stampa, Anteprima, Trova}));
    resize(720, 460);
}

// ApriTabelle needs the datasets and the zone box that BuildUi makes. It runs inside Guarded, and
// the tab order is set after it whatever the outcome.
TFLotti::TFLotti(QWidget *owner) : QWidget(owner)
{
    BuildUi();
    ui::Guarded([&] { ApriTabelle(); });
    // Tab goes through the fields as they stand, not in the order they were made.
    ui::TabAsLaidOut(this);
}

TFLotti::~TFLotti() = default;

// m_zone must be filled before Table2 opens: moving to a row runs AfterScroll, which compares the
// row's zone with it and would otherwise treat every stored zone as missing. The zones come from
// Database3, the batches from Database2.
void TFLotti::ApriTabelle()
{
    TDati::OpenShared(Dati->Fornitori);
    QStringList zone;
    QSqlQuery q = Dati->Database3->Run(QStringLiteral("SELECT Zona FROM ZonaCatt ORDER BY Zona"));
    while (db::Avanti(q))
        zone << q.value(0).toString();
    // The result is released as soon as the list is copied, as nothing else reads from it.
    q.finish();
    m_zone = zone;
    Zona->SetItems(zone);
    Table2->Open();
    // Opens on the last batch in the order of the index, by number and then article, which need
    // not be the one entered last.
    Table2->Last();
    masterdata::EditingSession(*Dati->Database2).Begin();
}

bool TFLotti::Modifica() const
{
    return Table2->State() == db::DataSetState::Edit || Table2->State() == db::DataSetState::Insert;
}

// Runs whenever the dataset works out its calculated fields, and costs one query on ARTICOLI each
// time. It only sets calculated fields; the stored ones are just read.
void TFLotti::CalcolaRiga()
{
    db::Table &t = *Table2;
    // Packages times content: COLLI 12 and CONFEZIONE 2.5 give 30, shown with two decimals.
    t.FieldByName(QStringLiteral("QUANTITA"))
        .SetValue(t.FieldByName(QStringLiteral("COLLI")).AsInteger() *
                  t.FieldByName(QStringLiteral("CONFEZIONE")).AsFloat());
    QSqlQuery q = Dati->Database2->Run(
        QStringLiteral("SELECT DESCRIZ, SCIENTIFICA, DETTAGLI FROM ARTICOLI WHERE COD_ART = ?"),
        {t.FieldByName(QStringLiteral("CODICEARTICOLO")).AsInteger()});
    // A code that matches no article, such as the 0 of a new row, leaves the description fields
    // null and, through the last argument of Gs1, both barcode texts empty.
    const bool trovato = db::Avanti(q);
    t.FieldByName(QStringLiteral("DESCRIZIONE")).SetValue(trovato ? q.value(0) : QVariant());
    t.FieldByName(QStringLiteral("SCIENTIFICA")).SetValue(trovato ? q.value(1) : QVariant());
    t.FieldByName(QStringLiteral("DETTAGLI")).SetValue(trovato ? q.value(2) : QVariant());
    q.finish();
    const warehouse::lotti::TestiGs1 gs1 = warehouse::lotti::Gs1(
        t.FieldByName(QStringLiteral("EAN")).AsString(), t.FieldByName(QStringLiteral("SCADENZA")).AsDate(),
        t.FieldByName(QStringLiteral("NUMEROLOTTO")).AsString(), trovato);
    t.FieldByName(QStringLiteral("EAN128")).SetValue(gs1.ean128);
    t.FieldByName(QStringLiteral("CODE128")).SetValue(gs1.code128);
}

// Ean is left open in every case, with article 0 when there is no row, so that BeforePost can test
// it for rows. Modifica is checked first because a row being inserted must count even if the table
// is otherwise empty.
void TFLotti::RiapriEan()
{
    Ean->Close();
    const bool riga = Table2->Active() && (Modifica() || !Table2->IsEmpty());
    Ean->ParamByName(QStringLiteral("CodiceArticolo"))
        .SetValue(riga ? Table2->FieldByName(QStringLiteral("CODICEARTICOLO")).AsInteger() : 0);
    Ean->Open();
}

void TFLotti::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window can be shown more than once. Without this test the expiry handler would be
    // connected again each time, and the requested batch would be looked up again, moving the user
    // off the current row.
    if (m_shown) return;
    m_shown = true;
    // The expiry follows the production date as it is typed.
    connect(Produzione, &QLineEdit::editingFinished, this, [this] {
        ui::Guarded([&] {
            // UpdateRecord takes the typed text into the record, so the date read next is the new
            // one. If it reports failure, the expiry is left as it is.
            if (!Modifica() || !ui::UpdateRecord(*Table2)) return;
            const QDate produzione = Table2->FieldByName(QStringLiteral("PRODUZIONE")).AsDate();
            if (!produzione.isValid()) return;
            // With DURATAMEDIA at 18, a production date of 31 August 2024 gives 28 February 2026.
            // The result replaces whatever expiry the row had, including one typed by hand.
            Table2->FieldByName(QStringLiteral("SCADENZA"))
                .SetValue(QDateTime(warehouse::lotti::Scadenza(
                                        produzione, app::SettingInteger(QStringLiteral("DURATAMEDIA"))),
                                    QTime(0, 0)));
        });
    });
    // This waits for the first show because ApriLotto sets the requested batch after the
    // constructor has finished. An empty request leaves the window on the last batch.
    if (LottoRichiesto.isEmpty()) return;
    ui::Guarded([&] {
        if (!Table2->Locate(QStringLiteral("NUMEROLOTTO;CODICEARTICOLO"), {LottoRichiesto, CodArt}))
            ui::MessageDlg(QStringLiteral("Informazioni lotto non censite."), ui::DialogType::Information,
                           ui::mbOk);
    });
}

void TFLotti::closeEvent(QCloseEvent *event)
{
    // Closing the window gives up what was not registered, as "&Esci" does.
    if (!m_chiuso) ui::Guarded([&] { masterdata::EditingSession(*Dati->Database2).Esci({Table2}); });
    m_chiuso = true;
    QWidget::closeEvent(event);
}

// Ends the current session without keeping what is pending. After Conferma nothing is pending any
// more, so there it just brings the window back to a fresh state.
void TFLotti::Ricomincia()
{
    masterdata::EditingSession(*Dati->Database2).Annulla({Table2});
    // The row shown again offers its article's codes: the list went with the transaction.
    RiapriEan();
}

// The row is posted before it is checked, so Controlla sees the values as stored, along with the
// calculated DETTAGLI. Posting does not make the batch lasting: that takes Conferma, reached after
// the checks pass and the user agrees.
void TFLotti::RegistraClick()
{
    ui::Guarded([&] {
        if (Modifica()) {
            // A control whose text cannot be taken stops the saving here, with the row still in
            // edit.
            if (!ui::UpdateRecord(*Table2)) return;
            Table2->Post();
        }
        if (Table2->IsEmpty()) return;
        warehouse::lotti::DatiLotto dati;
        dati.provenienza = Table2->FieldByName(QStringLiteral("PROVENIENZA")).AsInteger();
        dati.codiceArticolo = Table2->FieldByName(QStringLiteral("CODICEARTICOLO")).AsInteger();
        dati.ean = Table2->FieldByName(QStringLiteral("EAN")).AsString();
        dati.dettagliArticolo = Table2->FieldByName(QStringLiteral("DETTAGLI")).AsString();
        dati.produzione = Table2->FieldByName(QStringLiteral("PRODUZIONE")).AsDate();
        dati.colli = Table2->FieldByName(QStringLiteral("COLLI")).AsInteger();
        dati.confezione = Table2->FieldByName(QStringLiteral("CONFEZIONE")).AsFloat();
        const warehouse::lotti::EsitoControllo esito = warehouse::lotti::Controlla(dati);
        if (!esito.Valido()) {
            // The row goes back into edit so the user can correct it. NuovoClick relies on this as
            // well: Modifica still being true after RegistraClick is how it learns of a refusal.
            Table2->Edit();
            using C = warehouse::lotti::CampoLotto;
            // Prodotto is the fallback of the chain, and it also serves the failures about the EAN
            // code and the article's batch flag, which Controlla reports under that field.
            QWidget *campo = esito.campo == C::Provenienza  ? static_cast<QWidget *>(DBLookupComboBox1)
                             : esito.campo == C::Produzione ? static_cast<QWidget *>(Produzione)
                             : esito.campo == C::Colli      ? static_cast<QWidget *>(Colli)
                                                            : static_cast<QWidget *>(Prodotto);
            campo->setFocus();
            throw db::Error(esito.messaggio);
        }
        // Answering no leaves the row posted but not confirmed, so "Annulla" or closing the window
        // still gives it up.
        if (ui::MessageDlg(QStringLiteral("Confermi la registrazione del documento?"),
                           ui::DialogType::Confirmation, ui::mbYesNo) != ui::mrYes)
            return;
        // The key is copied now because Ricomincia may leave the table on another row; Locate then
        // uses it to return to the batch just registered.
        const QVariantList chiave{Table2->FieldByName(QStringLiteral("NUMEROLOTTO")).Value(),
                                  Table2->FieldByName(QStringLiteral("CODICEARTICOLO")).Value()};
        masterdata::EditingSession(*Dati->Database2).Conferma();
        Ricomincia();
        Table2->Locate(QStringLiteral("NUMEROLOTTO;CODICEARTICOLO"), chiave);
    });
}

// The focus moves outside Guarded, so it reaches the product field even if the undo fails.
void TFLotti::AnnullaClick()
{
    ui::Guarded([&] { Ricomincia(); });
    Prodotto->setFocus();
}

// The flag must be set before close, since close leads into closeEvent, which would otherwise end
// the session again.
void TFLotti::EsciClick()
{
    ui::Guarded([&] { masterdata::EditingSession(*Dati->Database2).Esci({Table2}); });
    m_chiuso = true;
    close();
}

// A pending edit is settled first: cancel stops everything, no gives the changes up, yes registers
// them. Only then is the new row appended.
void TFLotti::NuovoClick()
{
    ui::Guarded([&] {
        if (Modifica()) {
            const int risposta =
                ui::MessageDlg(QStringLiteral("Confermo variazioni effettuate per il record corrente?"),
                               ui::DialogType::Warning, ui::mbYesNoCancel);
            if (risposta == ui::mrCancel) return;
            if (risposta == ui::mrNo) {
                AnnullaClick();
            } else {
                RegistraClick();
                if (Modifica()) return; // a check refused it: the row stays in edit
            }
        }
        Table2->Cancel();
        Table2->Append();
        // A new batch starts with the first zone of the list. With an empty list the field is left
        // unset rather than given a text that does not exist.
        if (Zona->count() > 0) Table2->FieldByName(QStringLiteral("ZONA")).SetValue(Zona->itemText(0));
        // The new row has article 0, so this clears out the codes of the batch that was shown
        // before.
        RiapriEan();
        DBLookupComboBox1->setFocus();
    });
}

// Choosing an article fills in what depends on it: the packaging content from ARTICOLI and the EAN
// from LISTFOR. Leaving the search without a choice returns 0 and changes nothing.
void TFLotti::TrovaArticoloClick()
{
    ui::Guarded([&] {
        auto *ricerca = new TRArticoli(this);
        // The search window has a parent, but this pointer deletes it on each way out, including
        // the early return; otherwise it would stay until the batch window itself is destroyed.
        const std::unique_ptr<TRArticoli> libera(ricerca);
        ui::ShowModal(ricerca);
        const int scelto = ricerca->CodArtScelto();
        if (scelto == 0) return;
        Table2->FieldByName(QStringLiteral("CODICEARTICOLO")).SetValue(scelto);
        CodArt = scelto;
        Table2->FieldByName(QStringLiteral("CONFEZIONE"))
            .SetValue(Dati->Database2->SelectValue(
                QStringLiteral("SELECT CONFEZIONE FROM ARTICOLI WHERE COD_ART = ?"), {scelto}));
        // An article can have several EAN codes. The sort makes the choice definite: the one with
        // the lowest COD_ALT is proposed, and the user can pick another from the list reopened
        // below. With none, the code is 0 and the EAN empty.
        QSqlQuery ean =
            Dati->Database2->Run(QStringLiteral("SELECT COD_ALT, ID_FOR FROM LISTFOR WHERE COD_ART = ? AND "
                                                "TIPOCODICE = 'EAN' ORDER BY COD_ALT"),
                                 {scelto});
        const bool trovato = db::Avanti(ean);
        Table2->FieldByName(QStringLiteral("CODICEPRODOTTO")).SetValue(trovato ? ean.value(0).toInt() : 0);
        Table2->FieldByName(QStringLiteral("EAN")).SetValue(trovato ? ean.value(1).toString() : QString());
        ean.finish();
        RiapriEan();
    });
}

void TFLotti::TrovaClick()
{
    ui::Guarded([&] {
        std::unique_ptr<TRLotti> ricerca(new TRLotti(this));
        ui::ShowModal(ricerca.get());
        // The result is used only if the search was confirmed; otherwise the current batch stays
        // in place.
        if (ricerca->Confermato)
            Table2->Locate(QStringLiteral("NUMEROLOTTO;CODICEARTICOLO"),
                           {ricerca->Edit1->text(), ricerca->CodArtScelto()});
    });
}

// Opens the stock search already filled with the article and the batch number. The criteria are
// set before Button1Click is called, and the window is shown without blocking this one.
void TFLotti::TracciabilitaClick()
{
    ui::Guarded([&] {
        if (Table2->IsEmpty()) return;
        auto *ricerca = new TRMagazzino(this);
        ricerca->CodArt = Table2->FieldByName(QStringLiteral("CODICEARTICOLO")).AsInteger();
        ricerca->Edit1->setText(Table2->FieldByName(QStringLiteral("DESCRIZIONE")).AsString());
        for (QWidget *w : {static_cast<QWidget *>(ricerca->Edit2), static_cast<QWidget *>(ricerca->Label2),
                           static_cast<QWidget *>(ricerca->Edit3), static_cast<QWidget *>(ricerca->Label3)})
            w->setVisible(true);
        ricerca->Edit2->setText(Table2->FieldByName(QStringLiteral("NUMEROLOTTO")).AsString());
        ricerca->show();
        ricerca->Button1Click();
    });
}

void TFLotti::AnagraficaArticoloClick()
{
    ui::Guarded([&] {
        // An empty register has no article to open, so the command does nothing.
        if (!Table2->IsEmpty())
            masterdata::ApriArticolo(this, Table2->FieldByName(QStringLiteral("CODICEARTICOLO")).AsInteger());
    });
}

void TFLotti::AnagraficaFornitoreClick()
{
    auto *form = new TFFornitori(this);
    // Without a batch the supplier window still opens, with 0 as its starting code. The code is
    // set before show so that it is there when the window appears.
    form->CodCliIniziale =
        Table2->IsEmpty() ? 0 : Table2->FieldByName(QStringLiteral("PROVENIENZA")).AsInteger();
    form->show();
}

// Printing and preview share this method and differ just in the flag. The label is made from the
// current row of Table2, so an empty register prints nothing.
void TFLotti::StampaClick(bool anteprima)
{
    if (Table2->IsEmpty()) return;
    warehouse::StampaEtichettaLotto(this, *Table2, anteprima);
}

void TFLotti::FocusProvenienza()
{
    DBLookupComboBox1->setFocus();
}

namespace warehouse {

// The article and batch are set before show, because showEvent reads them on the first showing and
// not again. The window deletes itself when closed, so a caller must not keep the returned pointer
// beyond that.
TFLotti *ApriLotto(QWidget *owner, int codArt, const QString &lotto)
{
    auto *form = new TFLotti(owner);
    form->CodArt = codArt;
    form->LottoRichiesto = lotto;
    form->show();
    form->FocusProvenienza();
    return form;
}

} // namespace warehouse
