// The master-data entries that open windows of later folders through their hooks: each is
// disabled while its hook is empty; with a recording hook set, the entry driven on the shown form
// calls it once with what the window needs; once its form has closed, it calls nothing.

#include "CatalogoFixture.h"

#include "app/Aperture.h"
#include "app/ApertureArticolo.h"
#include "app/Assistenza.h"
#include "app/ReportRegistry.h"
#include "masterdata/Aggiorna.h"
#include "masterdata/AggiornaListino.h"
#include "masterdata/Articoli.h"
#include "masterdata/Clienti.h"
#include "masterdata/Esplora.h"
#include "masterdata/Fornitori.h"
#include "masterdata/LFornitori.h"
#include "masterdata/RArticoli.h"
#include "masterdata/RArticoliRicerca.h"
#include "masterdata/RClienti.h"
#include "masterdata/Vuq.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Modal.h"
#include "printing/RDialog.h"
#include "support/ActiveWindow.h"
#include "support/Registrations.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Log shared by the recording hooks and the tests: a hook appends one line, and the test compares
// the list with what it expects. It is global because the hooks are static and outlive any one
// form; SetUp and Prova clear it, so a line left by an earlier entry is not counted twice.
QStringList g_chiamate;

// Gives the class name of the window that a hook received as owner, so that the log also proves
// which form made the call. A null owner is written as "null" instead of being dereferenced.
QString Nome(const QWidget *owner)
{
    return owner ? QString::fromLatin1(owner->metaObject()->className()) : QStringLiteral("null");
}

// Puts every hook used here back to an empty function. The hooks are static and would otherwise
// carry a recorder from one test into the next. A hook added to Registra must be added here too,
// or the check that its entry is disabled would meet the old recorder.
void Svuota()
{
    app::ApertureArticolo::InfoArticolo = {};
    app::ApertureArticolo::Confronta = {};
    app::ApertureArticolo::Segnala = {};
    app::ApertureArticolo::InformazioniInterne = {};
    app::ApertureArticolo::OrdiniInCorso = {};
    app::ApertureArticolo::SituazioneOrdini = {};
    app::ApertureArticolo::Etichette = {};
    app::ApertureArticolo::Redditivita = {};
    app::ApertureArticolo::NuovoDocumento = {};
    app::Aperture::PartitarioSoggetto = {};
    app::Aperture::ScadenzeSoggetto = {};
    app::Aperture::DocumentiSoggetto = {};
    app::Aperture::CarrelloSoggetto = {};
    app::Aperture::ImportaCatalogo = {};
    app::Assistenza::NuovoPersonale = {};
}

// Every hook records its call as one line: the hook, the owner's class and the arguments.
void Registra()
{
    using A = app::ApertureArticolo;
    A::InfoArticolo = [](QWidget *o, int codArt, const QString &titolo) {
        g_chiamate << QStringLiteral("Info %1 %2 %3").arg(Nome(o)).arg(codArt).arg(titolo);
    };
    // The last argument, a double, is left unnamed and out of the log, so these tests do not check
    // its value.
    A::Confronta = [](QWidget *o, int codArt, const QString &codice, const QString &descrizione, double) {
        g_chiamate
            << QStringLiteral("Confronta %1 %2 %3 %4").arg(Nome(o)).arg(codArt).arg(codice, descrizione);
    };
    // Both kinds of request share this hook. The log tells them apart by the words "ordine" and
    // "impegno", and then writes the notice mode as "Situazione" or "Domanda".
    A::Segnala = [](QWidget *o, const app::RichiestaArticolo &r) {
        g_chiamate << QStringLiteral("Segnala %1 %2 art=%3 alt=%4 sogg=%5 qta=%6 %7 %8")
                          .arg(Nome(o), r.ordine ? QStringLiteral("ordine") : QStringLiteral("impegno"))
                          .arg(r.codArt)
                          .arg(r.codAlt)
                          .arg(r.soggetto)
                          .arg(r.quantitaProposta)
                          .arg(r.avviso == app::RichiestaArticolo::Avviso::Situazione
                                   ? QStringLiteral("Situazione")
                                   : QStringLiteral("Domanda"),
                               r.descrizione);
    };
    // The brackets make an empty supplier visible: the picker's expected line ends in "[]".
    A::InformazioniInterne = [](QWidget *o, int codArt, const QString &codice, const QString &descrizione,
                                const QString &fornitore) {
        g_chiamate << QStringLiteral("Interne %1 %2 %3 %4 [%5]")
                          .arg(Nome(o))
                          .arg(codArt)
                          .arg(codice, descrizione, fornitore);
    };
    A::OrdiniInCorso = [](QWidget *o, int codArt, const QString &descrizione) {
        g_chiamate << QStringLiteral("InCorso %1 %2 %3").arg(Nome(o)).arg(codArt).arg(descrizione);
    };
    A::SituazioneOrdini = [](QWidget *o, int codArt, const QString &codice, const QString &descrizione) {
        g_chiamate
            << QStringLiteral("Situazione %1 %2 %3 %4").arg(Nome(o)).arg(codArt).arg(codice, descrizione);
    };
    // Writes each label request as article, "x" and quantity, joined by commas. One label for
    // article 1 gives "1x1", and an article that should have been left out would show as a further
    // item.
    A::Etichette = [](QWidget *o, const QList<app::Etichetta> &articoli) {
        QStringList righe;
        for (const app::Etichetta &e : articoli)
            righe << QStringLiteral("%1x%2").arg(e.codArt).arg(e.quantita);
        g_chiamate << QStringLiteral("Etichette %1 %2").arg(Nome(o), righe.join(QLatin1Char(',')));
    };
    // Records the prezzoIE field, while NuovoDocumento below records prezzoIC. With the fixture's
    // price row of 12.2 and 10.0 the expected lines end in 10 and 12.2, so swapping the two fields
    // would be noticed.
    A::Redditivita = [](QWidget *o, const app::ArticoloEsplorato &a) {
        g_chiamate << QStringLiteral("Redditivita %1 %2 %3 %4 %5")
                          .arg(Nome(o))
                          .arg(a.codArt)
                          .arg(a.idArt, a.idFor)
                          .arg(a.prezzoIE);
    };
    A::NuovoDocumento = [](QWidget *o, const app::ArticoloEsplorato &a) {
        g_chiamate << QStringLiteral("Documento %1 %2 alt=%3 %4 %5 %6")
                          .arg(Nome(o))
                          .arg(a.codArt)
                          .arg(a.codAlt)
                          .arg(a.idArt, a.descrizione)
                          .arg(a.prezzoIC);
    };
    // Builds the recorder for hooks that share the same three arguments. The inner lambda copies
    // the pointer because it runs long after this call has returned; the names passed are string
    // literals, which live as long as the program.
    const auto soggetto = [](const char *hook) {
        return [hook](QWidget *o, const QString &fonte, int codice) {
            g_chiamate << QStringLiteral("%1 %2 %3 %4").arg(QLatin1String(hook), Nome(o), fonte).arg(codice);
        };
    };
    app::Aperture::PartitarioSoggetto = soggetto("Partitario");
    app::Aperture::ScadenzeSoggetto = soggetto("Scadenze");
    app::Aperture::DocumentiSoggetto = soggetto("Documenti");
    app::Aperture::CarrelloSoggetto = soggetto("Carrello");
    app::Aperture::ImportaCatalogo = [](QWidget *o) {
        g_chiamate << QStringLiteral("Importa %1").arg(Nome(o));
    };
    // The callback is ignored here. What happens when it is called is checked by the separate test
    // on the staff form.
    app::Assistenza::NuovoPersonale = [](QWidget *o, std::function<void(int)>) {
        g_chiamate << QStringLiteral("NuovoPersonale %1").arg(Nome(o));
    };
}

// Lets Prova treat menu actions and buttons alike. An object of another type records a failure as
// well as returning false, because false alone would satisfy the check that an entry is disabled.
bool Attivo(QObject *entry)
{
    if (auto *action = qobject_cast<QAction *>(entry)) return action->isEnabled();
    if (auto *button = qobject_cast<QAbstractButton *>(entry)) return button->isEnabled();
    ADD_FAILURE() << "not an entry";
    return false;
}

// Fires the entry directly, without keyboard or mouse, so that it can be tried on a form that is
// hidden. Qt ignores both calls when the entry is disabled.
void Scatta(QObject *entry)
{
    if (auto *action = qobject_cast<QAction *>(entry)) action->trigger();
    if (auto *button = qobject_cast<QAbstractButton *>(entry)) button->click();
}

// Searches all descendants of the form, for buttons that the tests reach by caption. The caption
// must match exactly, "&" included; without a match the result is null, which Prova reports before
// using the entry.
QPushButton *Pulsante(QWidget &form, const QString &caption)
{
    for (QPushButton *button : form.findChildren<QPushButton *>())
        if (button->text() == caption) return button;
    return nullptr;
}

// One entry: the form it is on (created and shown), the entry itself, and how the user drives it.
struct Voce {
    // Shown in the failure trace, to tell which entry of a table went wrong.
    const char *nome;
    // Called twice by Prova, first with the hooks empty and then with the recorders set, so it
    // must give a new form each time. Prova takes ownership of the returned widget and deletes it.
    std::function<QWidget *()> crea;
    std::function<QObject *(QWidget &)> entry;
    // Drives the entry as a user would, by key or by click, so that the shortcut or the button is
    // tested along with the handler.
    std::function<void(QWidget &)> usa;
    // The complete log line, owner class included. It must be the one line written by the action.
    QString atteso;
};

// Fixture with one article, one supplier code, one price and one client, whose values come back in
// the expected lines. Prova runs the common check on each entry of a table, and the hooks are
// emptied before and after each test.
class ApertureTest : public test::CatalogoTest {
protected:
    void SetUp() override
    {
        CatalogoTest::SetUp();
        Svuota();
        g_chiamate.clear();
        Articolo(1, QStringLiteral("A1"), QStringLiteral("Martello"), 1);
        Codice(10, 1, QStringLiteral("X-100"), QStringLiteral("<Standard>"), 1);
        // The minimum lot of 6 is the quantity that the article form proposes for an order, seen
        // as "qta=6" in its expected line. The row updated is the one that Codice has just
        // created, so the order of the two calls matters.
        Exec(QStringLiteral("UPDATE LISTFOR SET LOTTOMIN = 6, FLAGPRESENTE = 'S' WHERE COD_ALT = 10"));
        Prezzo(1, 1, 12.2, 10.0);
        Exec(QStringLiteral(
            "INSERT INTO CLIENTI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (5, 'C005', 'Rossi Mario')"));
        // Client 7 is the subject expected in the "impegno" requests, which appear as "sogg=7",
        // while orders carry a supplier or 0.
        Preferito(QStringLiteral("ClienteInterno"), 7);
    }
    void TearDown() override
    {
        // Empties the hooks while the fixture still exists, so that no recorder or test lambda
        // stays behind for the next test.
        Svuota();
        CatalogoTest::TearDown();
    }

    // Presses a key on the shown form, as the user does with the focus in it.
    static void Premi(QWidget &form, QWidget *focus, int key,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Keyboard focus needs an active window; without this check a key that went nowhere would
        // look like an entry that does not work.
        EXPECT_TRUE(test::Activated(&form));
        (focus ? focus : &form)->setFocus();
        // Lets the pending focus and window events be handled before the key is sent. Key receives
        // no widget, so its target depends on where the focus is.
        QApplication::processEvents();
        Key(key, modifiers);
    }

    // Runs the common check in three stages. A form created with empty hooks must have the entry
    // disabled; a second form, created with the recorders set, must have it enabled and log
    // exactly the expected line when used; once that form is hidden, firing the entry must log
    // nothing more. A failed ASSERT ends the check of this entry, and the caller's loop continues
    // with the next.
    void Prova(const Voce &v)
    {
        SCOPED_TRACE(v.nome);
        // Comes before the form is created, because the entry must find its hook empty from the
        // start. The recorders left by the previous entry are removed here as well.
        Svuota();
        {
            std::unique_ptr<QWidget> form(v.crea());
            QObject *entry = v.entry(*form);
            ASSERT_NE(entry, nullptr);
            EXPECT_FALSE(Attivo(entry)) << "enabled while its hook is empty";
        }
        // The second form is created after the recorders are in place, so its entry can find the
        // hook set.
        Registra();
        g_chiamate.clear();
        // A QPointer becomes null if the form deletes itself, and deleting null does nothing, so
        // the last line works in either case.
        QPointer<QWidget> form(v.crea());
        QObject *entry = v.entry(*form);
        ASSERT_TRUE(Attivo(entry));
        v.usa(*form);
        // Comparing the whole list checks both the arguments and the number of calls: two
        // identical calls would fail too.
        EXPECT_EQ(g_chiamate, QStringList{v.atteso});
        // Closed, the form's entry calls nothing.
        form->hide();
        // The entry pointer was obtained while the form was shown, so it is still the same object.
        // The size staying at 1 means that the hidden form did not reach the hook.
        Scatta(entry);
        EXPECT_EQ(g_chiamate.size(), 1);
        delete form.data();
    }
};

TEST_F(ApertureTest, ArticleFormEntriesCallTheirHooks)
{
    // Posiziona comes after the form is shown and makes article 1 the current one, which the
    // requests then report.
    const auto crea = [this] {
        auto *form = new TFArticoli(nullptr);
        ShowActive(form);
        form->Posiziona(1);
        return static_cast<QWidget *>(form);
    };
    // Turns a pointer to an action member into the function that Voce expects, so that each table
    // row names its action without a lambda of its own. The explicit return type turns the QAction
    // pointer into a QObject pointer.
    const auto azione = [](QAction *TFArticoli::*member) {
        return [member](QWidget &form) -> QObject * { return static_cast<TFArticoli &>(form).*member; };
    };
    const auto tasto = [](int key, Qt::KeyboardModifiers mod = Qt::NoModifier) {
        return [key, mod](QWidget &form) { Premi(form, static_cast<TFArticoli &>(form).DBGrid1, key, mod); };
    };
    // The order takes supplier 1 and the minimum lot of 6 from code 10, while the "impegno"
    // request takes client 7 and proposes 0. The Info hook appears twice because the F12 key and
    // the button are separate ways to the same call.
    const Voce voci[] = {
        {"Ordini", crea, azione(&TFArticoli::ActionOrdini), tasto(Qt::Key_F8),
         QStringLiteral("Segnala TFArticoli ordine art=1 alt=10 sogg=1 qta=6 Situazione Martello")},
        {"Impegnativi", crea, azione(&TFArticoli::ActionImpegnativi), tasto(Qt::Key_F9),
         QStringLiteral("Segnala TFArticoli impegno art=1 alt=10 sogg=7 qta=0 Situazione Martello")},
        {"Confronta", crea, azione(&TFArticoli::ActionConfronta), tasto(Qt::Key_C, Qt::ControlModifier),
         QStringLiteral("Confronta TFArticoli 1 A1 Martello")},
        {"Informazioni", crea, azione(&TFArticoli::ActionInformazioni), tasto(Qt::Key_F12),
         QStringLiteral("Info TFArticoli 1 Martello")},
        {"In&fo", crea, [](QWidget &form) -> QObject * { return static_cast<TFArticoli &>(form).BitBtnInfo; },
         [](QWidget &form) { static_cast<TFArticoli &>(form).BitBtnInfo->click(); },
         QStringLiteral("Info TFArticoli 1 Martello")},
        // A single-label code row sends one label.
        {"Etichette", crea, azione(&TFArticoli::ActionEtichette), tasto(Qt::Key_F, Qt::ControlModifier),
         QStringLiteral("Etichette TFArticoli 1x1")},
    };
    for (const Voce &v : voci)
        Prova(v);
}

// A request from an article being edited asks about the edits first: Cancel stays, No drops
// them and goes on.
TEST_F(ApertureTest, ARequestAsksAboutPendingEditsFirst)
{
    // Set before the form is created: with the hooks empty the entry would be disabled and the key
    // would do nothing, which could pass for a successful Cancel.
    Registra();
    auto *form = new TFArticoli(nullptr);
    ShowActive(form);
    form->Posiziona(1);
    form->Table1->Edit();
    form->Table1->FieldByName(QStringLiteral("DESCRIZ")).SetAsString(QStringLiteral("Martello nuovo"));
    {
        // The inner block ends this script before the second one is created, so each key press
        // meets its own answer.
        ui::DialogScript script;
        script.Answer(ui::mrCancel);
        Premi(*form, form->DBGrid1, Qt::Key_F8);
        EXPECT_EQ(script.Texts(),
                  QStringList{QStringLiteral("Confermo variazioni effettuate per il record corrente?")});
        // Cancel has to stop the request as well as keep the edit, so no hook may have been called
        // yet.
        EXPECT_TRUE(g_chiamate.isEmpty());
    }
    ui::DialogScript script;
    script.Answer(ui::mrNo);
    Premi(*form, form->DBGrid1, Qt::Key_F8);
    // The log was empty after Cancel, so this one line comes from the second key press. The
    // description is back to "Martello", which shows that the edit was dropped and not saved.
    EXPECT_EQ(g_chiamate.size(), 1);
    EXPECT_EQ(form->Table1->FieldByName(QStringLiteral("DESCRIZ")).AsString(), QStringLiteral("Martello"));
    delete form;
}

TEST_F(ApertureTest, ExplorerCardEntriesCallTheirHooks)
{
    // The explorer needs a search before its entries have an article to act on. The fixture has
    // one article, so the search for "Martello" must leave one record, and that becomes the
    // subject of the calls.
    const auto crea = [this] {
        auto *form = new TFEsplora(nullptr);
        ShowActive(form);
        form->Edit1->setFocus();
        Type(QStringLiteral("Martello"));
        Key(Qt::Key_Return);
        EXPECT_EQ(form->Query2->RecordCount(), 1);
        return static_cast<QWidget *>(form);
    };
    const auto azione = [](QAction *TFEsplora::*member) {
        return [member](QWidget &form) -> QObject * { return static_cast<TFEsplora &>(form).*member; };
    };
    // The keys go to the card grid, where the focus would be after a search, and not to the search
    // box.
    const auto tasto = [](int key) {
        return [key](QWidget &form) { Premi(form, static_cast<TFEsplora &>(form).DBCtrlGrid1, key); };
    };
    // The same article gives different requests from the explorer: its order carries subject 0 and
    // quantity 0, where the article form sends supplier 1 and quantity 6. The "impegno" request
    // carries client 7 in both.
    const Voce voci[] = {
        {"Informazioni", crea, azione(&TFEsplora::Informazioni1), tasto(Qt::Key_F12),
         QStringLiteral("Info TFEsplora 1 Martello")},
        {"Redditivita", crea, azione(&TFEsplora::Redditivita1), tasto(Qt::Key_F1),
         QStringLiteral("Redditivita TFEsplora 1 A1 X-100 10")},
        {"Ordini", crea, azione(&TFEsplora::Ordini1), tasto(Qt::Key_F8),
         QStringLiteral("Segnala TFEsplora ordine art=1 alt=10 sogg=0 qta=0 Situazione Martello")},
        {"Impegnativi", crea, azione(&TFEsplora::Impegnativi1), tasto(Qt::Key_F9),
         QStringLiteral("Segnala TFEsplora impegno art=1 alt=10 sogg=7 qta=0 Situazione Martello")},
        {"Gestione", crea, azione(&TFEsplora::Gestione1), tasto(Qt::Key_F10),
         QStringLiteral("Documento TFEsplora 1 alt=10 A1 Martello 12.2")},
    };
    for (const Voce &v : voci)
        Prova(v);
}

TEST_F(ApertureTest, PriceListViewPickerAndPriceUpdateEntriesCallTheirHooks)
{
    // A second article whose code also begins with "A" makes the picker's search return two rows,
    // so it stays open with a list to act on.
    Articolo(2, QStringLiteral("A2"), QStringLiteral("Martello grande"), 1);
    Codice(20, 2, QStringLiteral("X-200"), QStringLiteral("<Standard>"), 1);
    const auto listini = [this] {
        auto *form = new TLFornitori(nullptr);
        // Set before the form is shown, so that it opens on article 1.
        form->CodArtIniziale = 1;
        ShowActive(form);
        return static_cast<QWidget *>(form);
    };
    const auto lf = [](QAction *TLFornitori::*member) {
        return [member](QWidget &form) -> QObject * { return static_cast<TLFornitori &>(form).*member; };
    };
    const auto tastoLf = [](int key, Qt::KeyboardModifiers mod = Qt::NoModifier) {
        return [key, mod](QWidget &form) { Premi(form, static_cast<TLFornitori &>(form).DBGrid1, key, mod); };
    };
    // The picker lists both hammers: its article grid takes the keys.
    const auto picker = [this] {
        auto *form = new TRArticoli(nullptr);
        ShowActive(form);
        // The search goes by article code, so the "A" typed next matches both A1 and A2.
        form->ComboBox1->setCurrentIndex(int(masterdata::CampoRicerca::CodiceArticolo));
        Type(QStringLiteral("A"));
        QTest::mouseClick(form->BitBtnInizia, Qt::LeftButton);
        // The picker must still be open after the search, since the entries under test are
        // attached to its grid.
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(form->DBGrid1->isVisible() || form->DBGrid3->isVisible());
        return static_cast<QWidget *>(form);
    };
    // The picker shows its results in one of two grids. Both the search for the action and the key
    // press go through this choice, so they work on the same grid. It relies on isVisible, which
    // is false for both grids once the form is hidden; Prova therefore gets the entry while the
    // form is up.
    const auto grigliaPicker = [](TRArticoli &form) {
        return form.DBGrid3->isVisible() ? form.DBGrid3 : form.DBGrid1;
    };
    // Finds the action by its caption among those attached to the visible grid. A changed caption
    // gives null, which Prova reports as a missing entry.
    const auto voce = [grigliaPicker](QWidget &form, const QString &caption) -> QObject * {
        for (QAction *a : grigliaPicker(static_cast<TRArticoli &>(form))->actions())
            if (a->text() == caption) return a;
        return nullptr;
    };
    const auto tastoPicker = [grigliaPicker](int key) {
        return [key, grigliaPicker](QWidget &form) {
            auto &picker = static_cast<TRArticoli &>(form);
            Premi(form, grigliaPicker(picker), key);
        };
    };
    // Requests from the price list use the "Domanda" notice, where the article form and the
    // explorer use "Situazione". The order still names supplier 1, but proposes 0 instead of the
    // minimum lot.
    const Voce voci[] = {
        {"Listini Info", listini, lf(&TLFornitori::Info1), tastoLf(Qt::Key_F12),
         QStringLiteral("Info TLFornitori 1 Martello")},
        {"Listini &Info...", listini,
         [](QWidget &form) -> QObject * { return static_cast<TLFornitori &>(form).Button2; },
         [](QWidget &form) { QTest::mouseClick(static_cast<TLFornitori &>(form).Button2, Qt::LeftButton); },
         QStringLiteral("Info TLFornitori 1 Martello")},
        {"Listini Ordini", listini, lf(&TLFornitori::Ordine1), tastoLf(Qt::Key_O, Qt::ControlModifier),
         QStringLiteral("Segnala TLFornitori ordine art=1 alt=10 sogg=1 qta=0 Domanda Martello")},
        {"Listini Impegnativi", listini, lf(&TLFornitori::Impegnativi1),
         tastoLf(Qt::Key_G, Qt::ControlModifier),
         QStringLiteral("Segnala TLFornitori impegno art=1 alt=10 sogg=7 qta=0 Domanda Martello")},
        {"Picker Informazioni Interne", picker,
         [voce](QWidget &form) { return voce(form, QStringLiteral("Informazioni Interne")); },
         tastoPicker(Qt::Key_F2), QStringLiteral("Interne TRArticoli 1 A1 Martello []")},
        {"Picker Ordini in Corso", picker,
         [voce](QWidget &form) { return voce(form, QStringLiteral("Ordini in Corso")); },
         tastoPicker(Qt::Key_F8), QStringLiteral("InCorso TRArticoli 1 Martello")},
    };
    for (const Voce &v : voci)
        Prova(v);
}

TEST_F(ApertureTest, PartnerFormButtonsCallTheirHooks)
{
    const auto clienti = [this] {
        auto *form = new TFClienti(nullptr);
        form->CodCliIniziale = 5;
        // Prova owns the form and deletes it. With delete-on-close left on, closing the form could
        // destroy it a first time while the unique_ptr still holds it.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        ShowActive(form);
        return static_cast<QWidget *>(form);
    };
    const auto fornitori = [this] {
        auto *form = new TFFornitori(nullptr);
        form->CodCliIniziale = 2;
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        ShowActive(form);
        return static_cast<QWidget *>(form);
    };
    const auto pulsante = [](const char *caption) {
        return [caption](QWidget &form) -> QObject * { return Pulsante(form, QString::fromUtf8(caption)); };
    };
    // Clicks with the mouse instead of calling click(), so the button has to be on screen. The
    // panel is opened when the button is not visible yet, and the assertion then makes sure that
    // opening it was enough.
    const auto clic = [](const char *caption) {
        return [caption](QWidget &form) {
            QPushButton *button = Pulsante(form, QString::fromUtf8(caption));
            // The buttons live on the advanced panel, shown by "A&vanzate".
            if (!button->isVisible())
                QTest::mouseClick(static_cast<masterdata::TFSoggetto &>(form).Avanzate, Qt::LeftButton);
            ASSERT_TRUE(button->isVisible());
            QTest::mouseClick(button, Qt::LeftButton);
        };
    };
    // "&Impegnativi" on a client and "&Ordini" on a supplier both reach the Carrello hook; the
    // archive name and the code in the log tell them apart. The import entry passes no subject, so
    // its line ends with the owner.
    const Voce voci[] = {
        {"Clienti &Partitario", clienti, pulsante("&Partitario"), clic("&Partitario"),
         QStringLiteral("Partitario TFClienti Clienti 5")},
        {"Clienti &Documenti", clienti, pulsante("&Documenti"), clic("&Documenti"),
         QStringLiteral("Documenti TFClienti Clienti 5")},
        {"Clienti &Impegnativi", clienti, pulsante("&Impegnativi"), clic("&Impegnativi"),
         QStringLiteral("Carrello TFClienti Clienti 5")},
        {"Fornitori &Partitario", fornitori, pulsante("&Partitario"), clic("&Partitario"),
         QStringLiteral("Partitario TFFornitori Fornitori 2")},
        {"Fornitori &Documenti", fornitori, pulsante("&Documenti"), clic("&Documenti"),
         QStringLiteral("Documenti TFFornitori Fornitori 2")},
        {"Fornitori &Ordini", fornitori, pulsante("&Ordini"), clic("&Ordini"),
         QStringLiteral("Carrello TFFornitori Fornitori 2")},
        {"Fornitori &Importa", fornitori, pulsante("&Importa"), clic("&Importa"),
         QStringLiteral("Importa TFFornitori")},
    };
    for (const Voce &v : voci)
        Prova(v);
    // The catalogue import ends the supplier form's transaction: a new one is open afterwards.
    EXPECT_TRUE(Dati->Database2->InTransaction());
}

TEST_F(ApertureTest, ReceivedUpdatesPriceUpdateAndStaffSearchCallTheirHooks)
{
    // Replaces the fixture's row with a plain one, so that the minimum lot and the flag set in
    // SetUp play no part here.
    Exec(QStringLiteral("DELETE FROM LISTFOR"));
    Codice(10, 1, QStringLiteral("X-100"), QStringLiteral("<Standard>"), 1);
    db::Database &local = *Dati->Database3;
    // Leaves the local table with just the two rows inserted below, since the label list is built
    // from its contents.
    local.Run(QStringLiteral("delete from Variazioni"));
    // Article 1 exists in the master data and article 9 does not. The expected "1x1" therefore
    // shows that the second row was skipped without stopping the first.
    for (const QVariantList &row :
         QList<QVariantList>{{1, QStringLiteral("X-100"), QStringLiteral("Martello")},
                             {9, QStringLiteral("GONE"), QStringLiteral("Sparito")}})
        local.Run(QStringLiteral("insert into Variazioni (Cod_Art, Id_For, Descrizione, Reparto, OAcquisto, "
                                 "NAcquisto, OVendita, NVendita, IVendita, Flag, Divisa) "
                                 "values (?,?,?,1,10,11,20,22,25,'Variato','EUR')"),
                  row);
    const auto vuq = [this] {
        auto *form = new TFVuq(nullptr);
        ShowActive(form);
        return static_cast<QWidget *>(form);
    };
    const auto aggiorna = [this] {
        auto *form = new TFAggiorna(nullptr);
        // The article and its labels are set by hand before the form is shown. The expected lines
        // repeat them: code 1, "A1" and "Martello".
        form->Ingressi().codArt = 1;
        form->Label5->setText(QStringLiteral("A1"));
        form->Label6->setText(QStringLiteral("Martello"));
        ShowActive(form);
        return static_cast<QWidget *>(form);
    };
    const auto personale = [this] {
        auto *form = new TRClienti(nullptr);
        // Chooses the staff archive before the form is shown; the button for a new member is
        // tested in this mode.
        form->Archivio = QStringLiteral("Personale");
        ShowActive(form);
        return static_cast<QWidget *>(form);
    };
    const Voce voci[] = {
        // Codes no longer in the master data are left out.
        {"Vuq &Battenti", vuq, [](QWidget &form) -> QObject * { return static_cast<TFVuq &>(form).Button2; },
         [](QWidget &form) { QTest::mouseClick(static_cast<TFVuq &>(form).Button2, Qt::LeftButton); },
         QStringLiteral("Etichette TFVuq 1x1")},
        {"Aggiorna Ordini in corso", aggiorna,
         [](QWidget &form) -> QObject * { return static_cast<TFAggiorna &>(form).Ordiniincorso1; },
         [](QWidget &form) { Premi(form, static_cast<TFAggiorna &>(form).DBGrid1, Qt::Key_F8); },
         QStringLiteral("Situazione TFAggiorna 1 A1 Martello")},
        {"Aggiorna Informazioni", aggiorna,
         [](QWidget &form) -> QObject * { return static_cast<TFAggiorna &>(form).Info1; },
         [](QWidget &form) { Premi(form, static_cast<TFAggiorna &>(form).DBGrid1, Qt::Key_F12); },
         QStringLiteral("Info TFAggiorna 1 Martello")},
        {"Personale &Nuovo", personale,
         [](QWidget &form) -> QObject * { return static_cast<TRClienti &>(form).BitBtn4; },
         [](QWidget &form) { QTest::mouseClick(static_cast<TRClienti &>(form).BitBtn4, Qt::LeftButton); },
         QStringLiteral("NuovoPersonale TRClienti")},
    };
    for (const Voce &v : voci)
        Prova(v);
}

TEST_F(ApertureTest, TheStaffFormHandsItsMemberBackOnlyWhileTheSearchIsOpen)
{
    // Declared outside the block, so that the callback can still be called after the search form
    // has been destroyed.
    std::function<void(int)> scelto;
    // Stands in for the staff form: it keeps the callback without opening anything, and the test
    // then decides when a member is handed back. It is set before the search is created, so that
    // the button is enabled.
    app::Assistenza::NuovoPersonale = [&](QWidget *, std::function<void(int)> callback) {
        scelto = callback;
    };
    {
        TRClienti search(nullptr);
        search.Archivio = QStringLiteral("Personale");
        ShowActive(&search);
        QTest::mouseClick(search.BitBtn4, Qt::LeftButton);
        // An empty std::function would throw when called, so the test stops here if the click did
        // not reach the hook.
        ASSERT_TRUE(scelto);
        // Handing back a member while the search is open picks that member and closes the search
        // as accepted, in one step.
        scelto(12);
        EXPECT_EQ(search.CodCliScelto, 12);
        EXPECT_EQ(search.result(), QDialog::Accepted);
        EXPECT_FALSE(search.isVisible());
        // Left again after the search closed: nothing changes.
        scelto(13);
        EXPECT_EQ(search.CodCliScelto, 12);
    }
    // No value is left to compare: the call must simply return without using the destroyed form.
    scelto(14); // the search is gone
}

TEST_F(ApertureTest, ReportEntriesWaitForTheirReportsAndPrintThemByCode)
{
    // Reports of later folders: the entries stay disabled until their codes are registered.
    for (int code : {72, 103, 36})
        ASSERT_FALSE(app::IsRegistered(code)) << code;
    {
        // These forms live in a block of their own, so they are created and destroyed while the
        // reports are still unregistered.
        TFArticoli articoli(nullptr);
        EXPECT_FALSE(articoli.ActionStoriaSegnalazioni->isEnabled());
        EXPECT_FALSE(articoli.ActionCauzione->isEnabled());
        TRClienti search(nullptr);
        search.Archivio = QStringLiteral("Personale");
        ShowActive(&search);
        EXPECT_FALSE(search.BitBtn2->isEnabled());
    }
    // Registered for this test only, so that a repeated run meets the entries disabled again.
    const test::ScopedRegistrations registrations;
    // The factories return an empty job. That is enough, because the test rejects each print
    // dialog before a report is printed.
    for (int code : {72, 103, 36})
        app::RegisterReport(code, [](const app::ReportContext &) { return app::ReportJob{}; });

    // Created after the registration, so that the entries can find their reports. It is also
    // declared after the registrations object and is therefore destroyed before it.
    TFArticoli articoli(nullptr);
    ShowActive(&articoli);
    articoli.Posiziona(1);
    struct Caso {
        int key;
        int codice;
        int segnalazioni;
    } const casi[] = {{Qt::Key_Z, 72, 1}, {Qt::Key_G, 103, 0}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.codice);
        // Repeated for each key, because the previous turn minimised and restored the form, and
        // the key press needs it active.
        ShowActive(&articoli);
        ASSERT_TRUE(articoli.ActionStoriaSegnalazioni->isEnabled());
        ui::ModalDriver driver;
        bool minimizzata = false;
        driver.Expect<TQRDialog>([&](TQRDialog &dialogo) {
            EXPECT_EQ(dialogo.CodiceReport, c.codice);
            EXPECT_EQ(dialogo.CodiceArticoloSegnalazioni, c.segnalazioni);
            // Read while the print dialog is open, the one moment at which the article form is
            // expected to be minimised. The value is kept in a variable and checked after the
            // dialog has closed.
            minimizzata = articoli.isMinimized();
            // The dialog is modal, so the key press below does not return until it is closed here.
            dialogo.reject();
        });
        Premi(articoli, articoli.DBGrid1, c.key, Qt::ControlModifier);
        EXPECT_EQ(driver.Pending(), 0);
        EXPECT_TRUE(minimizzata);
        // The form must come back by itself once the dialog is closed, even though the print was
        // refused.
        EXPECT_FALSE(articoli.isMinimized());
    }
    // A new search form, since the earlier one was created before the reports were registered and
    // showed its print button disabled.
    TRClienti search(nullptr);
    search.Archivio = QStringLiteral("Personale");
    ShowActive(&search);
    EXPECT_TRUE(search.BitBtn2->isEnabled());
    ui::ModalDriver driver;
    driver.Expect<TQRDialog>([&](TQRDialog &dialogo) {
        EXPECT_EQ(dialogo.CodiceReport, 36);
        dialogo.reject();
    });
    QTest::mouseClick(search.BitBtn2, Qt::LeftButton);
    // Confirms that the dialog opened; without it, a click with no effect would leave the check of
    // code 36 unexecuted and the test would still pass.
    EXPECT_EQ(driver.Pending(), 0);
}

} // namespace
