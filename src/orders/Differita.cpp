/*
 * Lists the documents of one subject within a period and copies the chosen ones into the document
 * being edited, or takes one out of the list and puts it back. The first show fills the combos and
 * the dates and then runs Riapri, which is the one place where the query is rebuilt, bound and
 * opened. Filtra decides which rows stay visible and AggiornaVoci which action suits the current
 * row. ContabilizzaClick collects keys and options and hands them to orders::Contabilizza, while
 * the two row actions go through Cambia. Closing passes through done, which stores the layout
 * options before the dialog ends.
 */
#include "orders/Differita.h"

#include "app/Dati.h"
#include "app/Settings.h"
#include "documents/Documenti.h"
#include "orders/DifferitaDati.h"
#include "platform/core/Italian.h"
#include "platform/db/Avanti.h"
#include "platform/db/Claim.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "platform/ui/ModalResult.h"
#include "printing/Periodo.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QVBoxLayout>

namespace orders {

namespace {

// Text that arrives as raw bytes is decoded as UTF-8; other types use their own conversion, so a
// null column becomes an empty string and ends up as blank combo text or data.
QString Testo(const QVariant &v)
{
    if (v.typeId() == QMetaType::QByteArray) return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

// Gives a null date when the preferences are missing, closed or without the field, so showEvent
// can fill both period fields without testing anything first.
QDate Preferenza(const char *campo)
{
    if (Dati->Preferiti == nullptr || !Dati->Preferiti->Active()) return {};
    db::Field *f = Dati->Preferiti->FindField(QLatin1String(campo));
    return f != nullptr ? f->AsDate() : QDate();
}

} // namespace

// BuildUi has to run first because MostraImpostazioni sets widgets it creates. No query is opened
// here: that waits for showEvent. The document is kept by reference and is also the parent, so it
// must outlive the dialog.
TFDifferita::TFDifferita(TFDocumenti &documento, const QString &tipoSoggetto)
    : QDialog(&documento), TipoSoggetto(tipoSoggetto), m_documento(documento)
{
    setObjectName(QStringLiteral("FDifferita"));
    BuildUi();
    MostraImpostazioni();
}

// Runs at construction and again after a refused store, so both check boxes are set from the
// stored value in either direction, discarding what was ticked meanwhile.
void TFDifferita::MostraImpostazioni()
{
    // The checked one of the two: a radio button of a group is never unchecked by itself.
    (app::SettingYes(QStringLiteral("DifferitaAnalitica")) ? Analitico : Sintetico)->setChecked(true);
    Riferimenti->setChecked(app::SettingYes(QStringLiteral("DifferitaRiferimenti")));
    Salva->setChecked(app::SettingYes(QStringLiteral("DifferitaSalva")));
}

void TFDifferita::BuildUi()
{
    setWindowTitle(QStringLiteral("Documenti da contabilizzare"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    Query1 = new db::Query(Dati->Database2, this);
    // Placeholder text without the two optional conditions; Riapri replaces it before the query is
    // opened for the first time.
    Query1->SetSQL(SqlDifferita(false, false));
    DBGrid1 = new ui::DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataset(Query1);
    DBGrid1->SetOptions({false, false, false, true});
    DBGrid1->SetColumns({{QStringLiteral("DATADOC"), QStringLiteral("Data")},
                         {QStringLiteral("NUMDOC"), QStringLiteral("Numero")},
                         {QStringLiteral("TIPODOC"), QStringLiteral("Tipo Documento")}});

    Analitico = new QRadioButton(QStringLiteral("Analitico"), this);
    Sintetico = new QRadioButton(QStringLiteral("Sintetico"), this);
    Riferimenti = new QCheckBox(QStringLiteral("Visualizza i riferimenti nel corpo documento"), this);
    ComboDocumento = new QComboBox(this);
    ComboDocumento->setObjectName(QStringLiteral("ComboDocumento"));
    ComboPuntoVendita = new QComboBox(this);
    ComboPuntoVendita->setObjectName(QStringLiteral("ComboPuntoVendita"));
    SoloDaContabilizzare =
        new QCheckBox(QStringLiteral("Visualizza solo i documenti da contabilizzare"), this);
    // Ticked before the toggled signal is connected further down, so Filtra does not run while the
    // window is still being built.
    SoloDaContabilizzare->setChecked(true);
    SoloCausali = new QCheckBox(QStringLiteral("Importa solo i movimenti con causali predefinite"), this);
    SoloCausali->setChecked(true);
    Dal = new QLineEdit(this);
    Dal->setObjectName(QStringLiteral("Dal"));
    Al = new QLineEdit(this);
    Al->setObjectName(QStringLiteral("Al"));
    for (QLineEdit *data : {Dal, Al}) {
        // In this mask a 9 demands a digit and a 0 merely allows one: day and month need two
        // digits each, while year digits may be left blank.
        data->setInputMask(QStringLiteral("99/99/0000;_"));
        data->installEventFilter(this);
    }
    Salva = new QCheckBox(QStringLiteral("Salva impostazioni in uscita"), this);
    Contabilizza = new QPushButton(QStringLiteral("&Contabilizza"), this);
    Contabilizza->setDefault(true);
    Esci = new QPushButton(QStringLiteral("&Esci"), this);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setVisible(false);

    PageControl1 = new QTabWidget(this);
    auto *documenti = new QVBoxLayout;
    documenti->addWidget(DBGrid1);
    ui::AddPage(PageControl1, QStringLiteral("Documenti "), documenti);
    auto *layoutDoc = new QVBoxLayout;
    layoutDoc->addWidget(Analitico);
    layoutDoc->addWidget(Sintetico);
    auto *opzioni = new QFormLayout;
    opzioni->addRow(Riferimenti);
    ui::AddLabelled(opzioni, QStringLiteral("Documento"), ComboDocumento);
    QLabel *etichettaPunto = ui::AddLabelled(opzioni, QStringLiteral("Punto Vendita"), ComboPuntoVendita);
    etichettaPunto->setObjectName(QStringLiteral("EtichettaPuntoVendita"));
    opzioni->addRow(SoloDaContabilizzare);
    opzioni->addRow(SoloCausali);
    auto *periodo = new QFormLayout;
    ui::AddLabelled(periodo, QStringLiteral("Dal"), Dal);
    ui::AddLabelled(periodo, QStringLiteral("Al"), Al);
    auto *avanzate = new QVBoxLayout;
    avanzate->addWidget(ui::Group(QStringLiteral(" Layout documento "), layoutDoc));
    avanzate->addWidget(ui::Group(QStringLiteral(" Opzioni di visualizzazione "), opzioni));
    avanzate->addWidget(ui::Group(QStringLiteral(" Periodo "), periodo));
    avanzate->addWidget(Salva);
    ui::AddPage(PageControl1, QStringLiteral("Avanzate"), avanzate);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addWidget(ProgressBar1);
    layout->addLayout(ui::ButtonRow({Contabilizza, Esci}));
    ui::SetCancelButton(this, Esci);
    resize(520, 420);

    auto *menu = new QMenu(this);
    Elimina1 = menu->addAction(QStringLiteral("Elimina "));
    Elimina1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    Ripristina1 = menu->addAction(QStringLiteral("Ripristina"));
    Ripristina1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    for (QAction *a : {Elimina1, Ripristina1}) {
        // The actions belong to the window as well as to the menu, so their shortcuts work without
        // the menu having been opened, as long as the action is enabled for the current row.
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this, [this, menu](const QPoint &p) {
        AggiornaVoci();
        menu->popup(DBGrid1->viewport()->mapToGlobal(p));
    });
    connect(Elimina1, &QAction::triggered, this, [this] { ui::Guarded([&] { EliminaClick(); }); });
    connect(Ripristina1, &QAction::triggered, this, [this] { ui::Guarded([&] { RipristinaClick(); }); });
    connect(Query1, &db::Dataset::CurrentChanged, this, &TFDifferita::AggiornaVoci);
    connect(Contabilizza, &QPushButton::clicked, this, [this] { ui::Guarded([&] { ContabilizzaClick(); }); });
    connect(DBGrid1, &ui::DBGrid::Chosen, this, [this] { ui::Guarded([&] { ContabilizzaClick(); }); });
    connect(Esci, &QPushButton::clicked, this, &QDialog::reject);
    // The activated signal comes from the user's choice and not from addItem or setCurrentIndex.
    // Filling the combos in showEvent therefore does not reopen the list, and code that changes
    // the index must call Riapri itself.
    connect(ComboDocumento, &QComboBox::activated, this, [this] { ui::Guarded([&] { Riapri(); }); });
    connect(ComboPuntoVendita, &QComboBox::activated, this, [this] { ui::Guarded([&] { Riapri(); }); });
    for (QComboBox *combo : {ComboDocumento, ComboPuntoVendita})
        combo->installEventFilter(this);
    connect(SoloDaContabilizzare, &QCheckBox::toggled, this, [this] { ui::Guarded([&] { Filtra(); }); });
    connect(SoloCausali, &QCheckBox::toggled, this, [this] { ui::Guarded([&] { Filtra(); }); });
}

// The set-up is done on the first show alone; m_aperta keeps a later show event from adding the
// combo entries twice and resetting the period the user typed.
void TFDifferita::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_aperta) return;
    m_aperta = true;
    const bool clienti = TipoSoggetto == QLatin1String("Clienti");
    ComboPuntoVendita->setVisible(clienti);
    // BuildUi keeps no member for this label, so it is found by its object name; renaming it there
    // would leave the label visible without its combo.
    if (QWidget *etichetta = findChild<QWidget *>(QStringLiteral("EtichettaPuntoVendita")))
        etichetta->setVisible(clienti);
    Dal->setText(FormatDate(Preferenza("Inizio_Ric")));
    Al->setText(FormatDate(Preferenza("Fine_Ric")));
    ui::Guarded([&] {
        // Entry 0 carries empty data, which Riapri reads as "no condition". The Delete key in
        // eventFilter relies on it being first.
        ComboDocumento->addItem(QString(), QString());
        QSqlQuery m = Dati->Database2->Run(QStringLiteral(
            "select codice,descrizione from modelli where registradifferita='S' order by descrizione"));
        while (db::Avanti(m))
            ComboDocumento->addItem(Testo(m.value(1)), Testo(m.value(0)));
        m.finish();
        ComboPuntoVendita->addItem(QString(), QString());
        if (clienti) {
            const int nome = m_documento.Intestazione()->FieldByName(QStringLiteral("Codice")).AsInteger();
            QSqlQuery d = Dati->Database2->Run(
                QStringLiteral("select id_cli, nominativo from destinazioni where cod_cli=? order by id_cli"),
                {nome});
            while (db::Avanti(d))
                ComboPuntoVendita->addItem(Testo(d.value(0)) + QStringLiteral(" - ") + Testo(d.value(1)),
                                           Testo(d.value(0)));
        }
        Riapri();
    });
    PageControl1->setCurrentIndex(0);
    DBGrid1->setFocus();
}

// Closes, rebuilds and reopens the query from the current combos and dates. The SQL must be set
// before the parameters, because :documento and :puntovendita exist in the text only when their
// combo has a value, and they are bound under the same test.
void TFDifferita::Riapri()
{
    const QString modello = ComboDocumento->currentData().toString();
    const QString punto = ComboPuntoVendita->currentData().toString();
    Query1->Close();
    Query1->SetSQL(SqlDifferita(!modello.isEmpty(), !punto.isEmpty()));
    Query1->ParamByName(QStringLiteral("nome"))
        .SetAsInteger(m_documento.Intestazione()->FieldByName(QStringLiteral("Codice")).AsInteger());
    Query1->ParamByName(QStringLiteral("tipo")).SetAsString(TipoSoggetto);
    // Both ends are bound as midnight and compared with >= and <=, so documents dated without a
    // time on the first or the last day of the period are included.
    Query1->ParamByName(QStringLiteral("inizio")).SetValue(QDateTime(ParseDate(Dal->text()), QTime(0, 0)));
    Query1->ParamByName(QStringLiteral("fine")).SetValue(QDateTime(ParseDate(Al->text()), QTime(0, 0)));
    if (!modello.isEmpty()) Query1->ParamByName(QStringLiteral("documento")).SetAsString(modello);
    if (!punto.isEmpty()) Query1->ParamByName(QStringLiteral("puntovendita")).SetAsString(punto);
    // Remembers the texts this reading was made with, so LasciaData can tell a changed period from
    // a field that was merely visited. Set before Open, so a failing query is not retried at each
    // focus change.
    m_dal = Dal->text();
    m_al = Al->text();
    Filtra();
    Query1->Open();
    AggiornaVoci();
}

// With the box ticked, only rows whose reference is 0 pass. Unticked, the others appear too,
// including those EliminaClick marked with -1; since Ripristina needs a nonzero reference, it can
// be enabled only in that view.
void TFDifferita::Filtra()
{
    Query1->Filter = [](db::Dataset &ds) {
        return ds.FieldByName(QStringLiteral("RIFERIMENTOFATTURA")).AsInteger() == 0;
    };
    Query1->SetFiltered(SoloDaContabilizzare->isChecked());
    AggiornaVoci();
}

// The two actions exclude each other: reference 0 allows Elimina, any other value allows
// Ripristina, and a closed or empty list allows neither. The click methods use the resulting
// enabled state as their own precondition.
void TFDifferita::AggiornaVoci()
{
    const bool riga = Query1->Active() && !Query1->IsEmpty();
    const int riferimento = riga ? Query1->FieldByName(QStringLiteral("RIFERIMENTOFATTURA")).AsInteger() : 0;
    Elimina1->setEnabled(riga && riferimento == 0);
    Ripristina1->setEnabled(riga && riferimento != 0);
}

// Refuses a reversed period, with the message worded for the field being left: Dal 10/05 with Al
// 01/05 is refused from either side. A date that does not parse skips the comparison. An accepted
// period reopens the list only if one of the texts differs from the last reading.
bool TFDifferita::LasciaData(QLineEdit *campo)
{
    const QDate dal = ParseDate(Dal->text());
    const QDate al = ParseDate(Al->text());
    if (campo == Dal && dal.isValid() && al.isValid() && dal > al) {
        ui::MessageDlg(QStringLiteral("Data maggiore di fine periodo."), ui::DialogType::Warning, ui::mbOk);
        return false;
    }
    if (campo == Al && dal.isValid() && al.isValid() && al < dal) {
        ui::MessageDlg(QStringLiteral("Data minore di inizio periodo."), ui::DialogType::Warning, ui::mbOk);
        return false;
    }
    if (Dal->text() != m_dal || Al->text() != m_al) ui::Guarded([&] { Riapri(); });
    return true;
}

bool TFDifferita::eventFilter(QObject *watched, QEvent *event)
{
    // The focus has arrived back in the refused field, so the mark is dropped and the next attempt
    // to leave is checked again.
    if ((watched == Dal || watched == Al) && event->type() == QEvent::FocusIn && watched == m_rientro)
        m_rientro = nullptr;
    // While the focus goes back to a refused date, the other date is only passed through.
    if ((watched == Dal || watched == Al) && event->type() == QEvent::FocusOut && m_rientro == nullptr) {
        auto *campo = static_cast<QLineEdit *>(watched);
        // Going to the other date, or to "&Esci", is never held: the user may be about to set the
        // other end of the period, or to leave. The period is checked when it is left otherwise.
        QWidget *verso = QApplication::focusWidget();
        // During FocusOut, focusWidget already names the widget that is gaining the focus, which
        // is what makes this test possible.
        if (verso == Dal || verso == Al || verso == Esci) return QDialog::eventFilter(watched, event);
        if (!LasciaData(campo)) {
            m_rientro = campo;
            // Queued because the focus change is still in progress here; the field gets the focus
            // back once the event loop resumes. With the field as context object, the call is
            // dropped if the field is destroyed first.
            QMetaObject::invokeMethod(
                campo, [campo] { printing::EntraInData(campo); }, Qt::QueuedConnection);
        }
    }
    if ((watched == ComboDocumento || watched == ComboPuntoVendita) && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        // Goes back to the blank entry, which removes the condition. The index change emits no
        // activated signal, hence the explicit Riapri, and returning true keeps the key from the
        // combo.
        static_cast<QComboBox *>(watched)->setCurrentIndex(0);
        ui::Guarded([&] { Riapri(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Needs a current row, which callers ensure through the enabled state of the actions. The
// reference taken here is the value the update later compares with the stored one.
DifferitaVista TFDifferita::Vista() const
{
    const auto v = [this](const char *nome) { return Query1->FieldByName(QLatin1String(nome)).Value(); };
    return VistaDifferita(v("SERIEPRIMA"), v("RIFERIMENTOFATTURA"), v("TIPODOC"), v("NUMDOC"), v("DATADOC"));
}

// The view is taken from the current row before anything is written. After a db::ItemTaken the
// list is reread and the exception passed on, so the message appears over fresh data; other errors
// pass straight through.
void TFDifferita::Cambia(const std::function<void(TDati &, const DifferitaVista &)> &cambio)
{
    try {
        cambio(*Dati, Vista());
    } catch (const db::ItemTaken &) {
        // The clerk reads the list as it stands now, then why nothing was written.
        Riapri();
        throw;
    }
    Riapri();
}

// The state is recomputed first so that the decision rests on the row that is current now. No
// confirmation is asked, since Ripristina can undo the mark.
void TFDifferita::EliminaClick()
{
    AggiornaVoci();
    if (!Elimina1->isEnabled()) return;
    Cambia(EliminaDifferita);
}

void TFDifferita::RipristinaClick()
{
    AggiornaVoci();
    if (!Ripristina1->isEnabled()) return;
    if (ui::MessageDlg(QStringLiteral("Sei sicuro di volere ripristinare questo documento?"),
                       ui::DialogType::Warning, ui::mbYesNo) != ui::mrYes)
        return;
    Cambia(RipristinaDifferita);
}

// The keys are gathered into a list before the copy starts, since visiting the bookmarks moves the
// current row of Query1. The window is accepted only if the copy returns without an exception.
void TFDifferita::ContabilizzaClick()
{
    if (!Query1->Active() || Query1->IsEmpty()) return;
    QList<int> serieprime;
    for (const db::Bookmark &b : DBGrid1->SelectedBookmarks()) {
        Query1->GotoBookmark(b);
        serieprime << Query1->FieldByName(QStringLiteral("SERIEPRIMA")).AsInteger();
    }
    OpzioniDifferita o;
    o.tipoSoggetto = TipoSoggetto;
    o.analitico = Analitico->isChecked();
    o.riferimenti = Riferimenti->isChecked();
    o.soloCausali = SoloCausali->isChecked();
    o.oggi = QDate::currentDate();
    if (Dati->Preferiti != nullptr && Dati->Preferiti->Active())
        if (db::Field *f = Dati->Preferiti->FindField(QStringLiteral("AliquotaIvaStandard")))
            o.aliquotaStandard = f->AsInteger();
    // The address is read again by customer and destination code. If that row is gone, the
    // destination is not filled in here and the copy goes on.
    const QString punto = ComboPuntoVendita->currentData().toString();
    if (TipoSoggetto == QLatin1String("Clienti") && !punto.isEmpty()) {
        QSqlQuery d = Dati->Database2->Run(
            QStringLiteral(
                "select id_cli,nominativo,indirizzo,cap,citta,prov from destinazioni where cod_cli=? and "
                "id_cli=?"),
            {m_documento.Intestazione()->FieldByName(QStringLiteral("Codice")).AsInteger(), punto});
        if (db::Avanti(d)) {
            o.destinazione = true;
            o.punto = {Testo(d.value(0)), Testo(d.value(1)), Testo(d.value(2)),
                       Testo(d.value(3)), Testo(d.value(4)), Testo(d.value(5))};
        }
    }
    ui::BusyCursor attesa;
    ProgressBar1->setRange(0, Query1->RecordCount());
    ProgressBar1->setValue(0);
    ProgressBar1->setVisible(true);
    // Hides the bar on every way out of the method; after an exception the window stays open and
    // would otherwise keep showing a half-filled bar.
    struct Fine {
        QProgressBar *barra;
        ~Fine() { barra->setVisible(false); }
    } fine{ProgressBar1};
    // The qualifier is required: inside the class, the plain name means the button member.
    orders::Contabilizza(m_documento, serieprime, o,
                         [this] { ProgressBar1->setValue(ProgressBar1->value() + 1); });
    accept();
}

// Returns false in one case only, when the record was changed elsewhere. Nothing to store, a
// completed store and any other database error, once shown, all return true and set m_salvata, so
// a later call does nothing.
bool TFDifferita::SalvaImpostazioni()
{
    if (m_salvata) return true;
    db::Dataset &puntatori = *Dati->Puntatori;
    const auto sn = [](bool si) { return si ? QStringLiteral("S") : QStringLiteral("N"); };
    // Only an option whose meaning the clerk changed is written: an empty stored value reads as
    // "no", and writing "N" over it would be a change of this window's own, refused on the next
    // workstation that read it empty as if someone had changed the option there.
    QList<QPair<QString, bool>> cambiate;
    const auto scegli = [&](const QString &campo, bool valore) {
        if (app::SettingYes(campo) != valore) cambiate.append({campo, valore});
    };
    // "Salva" asks for the options to be stored as shown: an empty one is written too.
    if (Salva->isChecked())
        for (const auto &[campo, valore] :
             {std::pair{QStringLiteral("DifferitaAnalitica"), Analitico->isChecked()},
              std::pair{QStringLiteral("DifferitaRiferimenti"), Riferimenti->isChecked()}})
            if (app::Setting(campo).trimmed() != sn(valore)) cambiate.append({campo, valore});
    // With Salva unticked this is the sole candidate: a stored "S" becomes "N", and the layout
    // choices remain as they were stored.
    scegli(QStringLiteral("DifferitaSalva"), Salva->isChecked());
    if (cambiate.isEmpty()) {
        m_salvata = true;
        return true;
    }
    try {
        // Through the settings record, whose update compares what this window read.
        puntatori.Edit();
        for (const auto &[campo, valore] : std::as_const(cambiate))
            puntatori.FieldByName(campo).SetAsString(sn(valore));
        puntatori.Post();
    } catch (const db::Error &error) {
        // A failed Post can leave the record in edit state. It is cancelled because Dati's
        // settings dataset outlives this window and must not keep the pending values.
        if (puntatori.State() != db::DataSetState::Browse) puntatori.Cancel();
        ui::ShowError(error);
        if (db::ChangedElsewhere(error)) {
            // Another workstation stored the options first: they are shown as stored now, and
            // leaving again stores only what is changed again.
            ui::Guarded([&] { puntatori.Refresh(); });
            MostraImpostazioni();
            return false;
        }
    }
    m_salvata = true;
    return true;
}

// Accept, reject, Esc and the close box all arrive here. The store stands on the left of the && so
// that it runs for an accepted window too. Returning without QDialog::done keeps the modal loop
// alive, with the options redisplayed for another try.
void TFDifferita::done(int result)
{
    // After "Contabilizza" the window closes all the same: its documents are in the invoice.
    if (!SalvaImpostazioni() && result != QDialog::Accepted) return;
    QDialog::done(result);
}

// The form lives on the stack for the length of the modal call, so nothing may keep a pointer to
// it or its widgets afterwards.
void ApriDifferita(TFDocumenti &documento, const QString &tipoSoggetto)
{
    TFDifferita form(documento, tipoSoggetto);
    ui::ShowModal(&form);
}

} // namespace orders
