// The configuration editor on a real company: which tabs it shows, profiles saved and loaded
// through it, the values it applies, and what it must never show.

#include "DatiFixture.h"

#include "app/Session.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "printing/Imposta.h"
#include "shell/Configurazione.h"
#include "shell/ConfigurazioneRegole.h"
#include "shell/Password.h"
#include "shell/PasswordDialog.h"
#include "support/ActiveWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <functional>
#include <memory>

namespace {

// Opens the configuration editor on the fixture's datasets, works it by clicks, keys or emitted
// signals, and then checks the stored rows by SQL, the pending dataset fields or the controls
// themselves. Settings and profiles are mostly prepared before the form is opened, so that it
// starts from them. Questions and dialogs are answered by a script or driver that must exist
// before the action raising them, since they run inside that action. BitBtn1 applies and commits,
// while BitBtn2 rolls the editor's transaction back. The workstation's profile and the named
// profiles are kept apart: saving copies the first into the second, loading does the reverse.
class ConfigurazioneTest : public test::DatiTest {
protected:
    // The session is reached through one shared accessor, so flags and formats left by an earlier
    // test are reset first. Both datasets must be open before any helper runs: Setting refreshes
    // Puntatori, and Workstation reads the current row of Preferiti.
    void SetUp() override
    {
        DatiTest::SetUp();
        app::CurrentSession().Reset();
        m_dati->OpenPuntatori();
        m_dati->OpenPreferiti();
    }
    // The form is destroyed before the base fixture is torn down, because it works on the datasets
    // that fixture provides. Left to the member's own destructor, it would outlive TearDown.
    void TearDown() override
    {
        m_form.reset();
        DatiTest::TearDown();
    }
    // The fixture owns the form, and the reference returned is good only until the next Open() or
    // reset. On a second call the new form is built before the old one is destroyed, so two exist
    // for a moment; a test that needs them apart resets m_form itself.
    TConfigura &Open()
    {
        m_form = std::make_unique<TConfigura>(nullptr);
        m_form->show();
        return *m_form;
    }
    // The column name is placed in the SQL text because a placeholder can stand only for a value.
    // The row is changed behind the open dataset, so Puntatori is refreshed; without that the
    // editor could start from the old value.
    void Setting(const QString &column, const QVariant &value)
    {
        m_dati->Database1->ExecSQL(QStringLiteral("UPDATE PUNTATORI SET %1 = ?").arg(column), {value});
        m_dati->Puntatori->Refresh();
    }
    // An empty password is stored as NULL and not as the hash of an empty text. Tests depend on
    // this to tell a profile without a password from one that has one.
    void Profile(const QString &name, const QString &login, const QString &password)
    {
        Exec(QStringLiteral("INSERT INTO PREFERITI (NOME, LOGIN, PSWRD) VALUES (?, ?, ?)"),
             {name, login, password.isEmpty() ? QVariant() : QVariant(shell::HashPassword(password))});
    }
    // Gives the field of the workstation's own profile, including values not yet posted. With no
    // editor open a test calls Edit() before setting a value, as SetWorkstation does; with the
    // editor open the tests set values directly. Named profiles are read through ProfileValue
    // instead.
    db::Field &Workstation(const QString &column) { return m_dati->Preferiti->FieldByName(column); }
    // Sets a value of the workstation profile outside the editor.
    void SetWorkstation(const QString &column, const QVariant &value)
    {
        m_dati->Preferiti->Edit();
        Workstation(column).SetValue(value);
        m_dati->Preferiti->Post();
    }
    // Reads the named profile by SQL, so it shows what has been written to the table and not an
    // edit still pending in a dataset.
    QVariant ProfileValue(const QString &name, const QString &column)
    {
        return Value(QStringLiteral("SELECT %1 FROM PREFERITI WHERE NOME = ?").arg(column), {name});
    }
    // A failed ASSERT leaves only this helper, not the test that called it: the test would go on
    // with whatever profile row is current, so the first failure reported is the one to read.
    void SelectProfile(TConfigura &form, const QString &name)
    {
        ASSERT_TRUE(form.Configurazioni->Locate(QStringLiteral("NOME"), name));
    }

    std::unique_ptr<TConfigura> m_form;
};

// Three openings of the editor cover the cases in turn: every module switched off and no password
// anywhere, every module on with a workstation profile that has a password, and a workstation
// profile without one while another profile has it.
TEST_F(ConfigurazioneTest, TabsFollowTheModuleSwitchesAndTheProfilePassword)
{
    struct Case {
        const char *column;
        const char *tab;
    };
    // Each switch column is paired with the caption of the tab it governs. Captions are read as
    // UTF-8 because of "Tracciabilità"; the column names are plain ASCII, so Latin-1 is enough for
    // them.
    const Case cases[] = {{"GestioneCommercio", "E-Commerce"},
                          {"GestioneAssistenza", "Assistenza Tecnica"},
                          {"GestioneAffiliati", "Affiliazione"},
                          {"GestioneLibri", "Gestione Libri"},
                          {"Tracciabilita", "Tracciabilità"},
                          {"GestionePersonale", "Gestione Risorse"},
                          {"AcNielsen", "AC Nielsen"}};
    // The switches are written out explicitly, so the result does not depend on the values the
    // fixture's company starts with.
    for (const Case &c : cases)
        Setting(QLatin1String(c.column), QStringLiteral("N"));
    {
        // The block ends the use of this reference before the next Open() replaces the form it
        // names.
        TConfigura &form = Open();
        for (const Case &c : cases)
            EXPECT_FALSE(form.PaginaVisibile(QString::fromUtf8(c.tab))) << c.tab;
        EXPECT_TRUE(form.PaginaVisibile(QStringLiteral("Identificazione")));
        EXPECT_TRUE(form.PaginaVisibile(QStringLiteral("File Supporto")));
        EXPECT_FALSE(form.PaginaVisibile(QStringLiteral("Abilitazioni"))) << "no profile with a password";
        EXPECT_FALSE(form.PaginaVisibile(QStringLiteral("Gestione Cassa")));
        EXPECT_FALSE(form.SpeedButton1->isHidden())
            << "no profile has a password yet: the only way to set one";
        form.BitBtn3->click();
    }
    for (const Case &c : cases)
        Setting(QLatin1String(c.column), QStringLiteral("S"));
    // The password makes the profile count, and the name given to the workstation on the next line
    // ties the two together. Both are needed: the last part of the test keeps this profile but
    // names another, and the tab goes away.
    Profile(QStringLiteral("Banco"), QStringLiteral("N"), QStringLiteral("segreta"));
    SetWorkstation("Nome", QStringLiteral("Banco"));
    {
        TConfigura &form = Open();
        for (const Case &c : cases)
            EXPECT_TRUE(form.PaginaVisibile(QString::fromUtf8(c.tab))) << c.tab;
        EXPECT_TRUE(form.PaginaVisibile(QStringLiteral("Abilitazioni")));
        EXPECT_TRUE(form.PaginaVisibile(QStringLiteral("Gestione Cassa")));
        form.BitBtn3->click();
    }
    // Another workstation profile without a password, while a profile has one: the button stays
    // hidden with its tab.
    Profile(QStringLiteral("Magazzino"), QStringLiteral("N"), QString());
    SetWorkstation("Nome", QStringLiteral("Magazzino"));
    TConfigura &form = Open();
    EXPECT_FALSE(form.PaginaVisibile(QStringLiteral("Abilitazioni")));
    EXPECT_TRUE(form.SpeedButton1->isHidden());
}

// Every page is in sight and reached by keys: the user starts in the first field of the first
// page, and Ctrl+Tab walks every page shown, from the first to the last and round again.
TEST_F(ConfigurazioneTest, TheKeysStartInTheFirstFieldAndCtrlTabWalksEveryPage)
{
    TConfigura &form = Open();
    // Without an active window QApplication::focusWidget() is null, so the focus checks below
    // would have nothing to look at.
    ASSERT_TRUE(test::Activated(&form));
    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(form.PageControl1->currentIndex(), 0);
    EXPECT_TRUE(form.PageControl1->widget(0)->isAncestorOf(focus));
    // Walks the focus chain from the page to the focused widget. Any widget met on the way that
    // belongs to the page, is visible and enabled and accepts Tab would be an earlier field than
    // the one that got the focus. The chain is a ring, so the walk ends when it reaches the focus.
    for (QWidget *w = form.PageControl1->widget(0)->nextInFocusChain(); w != focus; w = w->nextInFocusChain())
        EXPECT_FALSE(form.PageControl1->widget(0)->isAncestorOf(w) && w->isVisibleTo(&form) &&
                     w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            << "before the focus: " << w->metaObject()->className();
    // Every tab shown is in sight, with no scroll arrow to press.
    QTabBar *bar = form.PageControl1->tabBar();
    for (int i = 0; i < bar->count(); ++i)
        if (bar->isTabVisible(i)) {
            EXPECT_TRUE(bar->rect().contains(bar->tabRect(i))) << bar->tabText(i).toStdString();
        }
    // One key press is made for each tab, hidden ones included, so with hidden tabs the walk runs
    // into a second round. With five tabs and tab 2 hidden it records 1, 3, 4, 0, 1, while the
    // expected list is 1, 3, 4, 0; only that many entries are compared.
    QList<int> visited;
    for (int i = 0; i < form.PageControl1->count(); ++i) {
        // The focus widget is asked for again at each press, because changing page moves the
        // focus.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        visited << form.PageControl1->currentIndex();
    }
    QList<int> shown;
    // Starts from 1 because page 0 is already current; the 0 added after the loop is the return to
    // the first page.
    for (int i = 1; i < form.PageControl1->count(); ++i)
        if (form.PageControl1->isTabVisible(i)) shown << i;
    shown << 0;
    EXPECT_EQ(visited.mid(0, shown.size()), shown);
}

// "&Svuota Cestino" asks for the date in its dialog, which opens on that date ready to be typed over,
// not on its tab bar.
TEST_F(ConfigurazioneTest, EmptyingTheBinAsksForTheDateInTheFieldItOpensOn)
{
    TConfigura &form = Open();
    ASSERT_TRUE(test::Activated(&form));
    // The answer and the dialog's driver are both in place before the click, since the question
    // and the modal dialog run inside it and the click returns only when they are over.
    ui::DialogScript script;
    script.Answer(ui::mrYes);
    ui::ModalDriver driver;
    driver.Expect<TFImposta>([](TFImposta &dialog) {
        ASSERT_TRUE(test::BecameActive(&dialog));
        ASSERT_EQ(QApplication::focusWidget(), dialog.MaskEdit5);
        // Only the eight digits are typed and the field supplies the slashes. Nothing is selected
        // or moved first, so the check on the text also proves that the dialog opens with the
        // field ready to be typed over.
        QTest::keyClicks(dialog.MaskEdit5, QStringLiteral("01012020"));
        EXPECT_EQ(dialog.MaskEdit5->text(), QStringLiteral("01/01/2020"));
        // The dialog is left without confirming, so the test goes no further than the date.
        dialog.reject();
    });
    form.SvuotaCestino->click();
    EXPECT_EQ(script.Texts(), QStringList{QStringLiteral(
                                  "Sei sicuro di voler svuotare il cestino delle segnalazioni interne?")});
    EXPECT_TRUE(driver.Errors().isEmpty()) << driver.Errors().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(driver.ShownForms(), QStringList{QStringLiteral("TFImposta")});
}

// Each setting has one control on its page: two boxes of one caption would hold one value twice.
TEST_F(ConfigurazioneTest, NoPageShowsTwoBoxesOfOneCaption)
{
    TConfigura &form = Open();
    for (int i = 0; i < form.PageControl1->count(); ++i) {
        SCOPED_TRACE(form.PageControl1->tabText(i).toStdString());
        QStringList captions;
        // The search goes down through every nested group of the page, and the outer loop includes
        // pages whose tab is hidden. Boxes without a caption are passed over, as two empty texts
        // would otherwise count as a repetition.
        for (const QCheckBox *box : form.PageControl1->widget(i)->findChildren<QCheckBox *>())
            if (!box->text().isEmpty()) {
                EXPECT_FALSE(captions.contains(box->text())) << box->text().toStdString();
                captions << box->text();
            }
    }
}

// A group the Part names once stands once on its page: the editor's own controls join the group
// its field list made ("Finanziamenti", "Formato Carattere Dati Fiscali Documento").
TEST_F(ConfigurazioneTest, NoPageShowsTwoGroupsOfOneCaption)
{
    TConfigura &form = Open();
    for (int i = 0; i < form.PageControl1->count(); ++i) {
        SCOPED_TRACE(form.PageControl1->tabText(i).toStdString());
        QStringList captions;
        for (const QGroupBox *box : form.PageControl1->widget(i)->findChildren<QGroupBox *>()) {
            // Captions are compared without their outer spaces, so two groups that differ only in
            // padding still count as the same one.
            const QString caption = box->title().trimmed();
            if (caption.isEmpty()) continue;
            EXPECT_FALSE(captions.contains(caption)) << caption.toStdString();
            captions << caption;
        }
    }
    // The coefficient's own field is one of the line edits found, so a count above one means that
    // at least one other field shares its parent.
    EXPECT_EQ(form.Coefficente->parentWidget()->findChildren<QLineEdit *>().size() > 1, true)
        << "the coefficient stands with the other financing settings";
}

// The first half saves the workstation's values as the profile "Cassa" and reads them back by SQL.
// The second half changes both sides and loads the profile, so the values must travel the other
// way.
TEST_F(ConfigurazioneTest, ProfileSavedAndLoadedRoundTrip)
{
    m_dati->Preferiti->Edit();
    Workstation("Nome").SetValue(QStringLiteral("Cassa"));
    Workstation("Inizio_Ric").SetValue(QDate(2026, 1, 1));
    Workstation("RicercaA").SetValue(QStringLiteral("Descrizione"));
    Workstation("AnnoCorrente").SetValue(2026);
    Workstation("Timeout").SetValue(30);
    Workstation("UserMail").SetValue(QStringLiteral("cassa@example.it"));
    // Three states of a boolean are covered: VendConIva true is stored as "S", Butt9 false as "N",
    // and AcqConIva, never set here, must also come out as "N".
    Workstation("VendConIva").SetValue(true);
    Workstation("Butt9").SetValue(false);
    // The workstation holds a real value here, so finding NULL in the saved profile proves that
    // the column was left out and not merely empty.
    Workstation("ModelloCassa").SetValue(QStringLiteral("non salvato"));
    m_dati->Preferiti->Post();

    TConfigura &form = Open();
    form.Profili[0].salva->click();
    EXPECT_EQ(ProfileValue("Cassa", "Inizio_Ric").toDate(), QDate(2026, 1, 1));
    EXPECT_EQ(ProfileValue("Cassa", "RicercaA").toString(), QStringLiteral("Descrizione"));
    EXPECT_EQ(ProfileValue("Cassa", "AnnoCorrente").toInt(), 2026);
    EXPECT_EQ(ProfileValue("Cassa", "Timeout").toInt(), 30);
    EXPECT_EQ(ProfileValue("Cassa", "UserMail").toString(), QStringLiteral("cassa@example.it"));
    EXPECT_EQ(ProfileValue("Cassa", "VendConIva").toString(), QStringLiteral("S"));
    EXPECT_EQ(ProfileValue("Cassa", "Butt9").toString(), QStringLiteral("N"));
    EXPECT_EQ(ProfileValue("Cassa", "AcqConIva").toString(), QStringLiteral("N")) << "an empty boolean is N";
    EXPECT_TRUE(ProfileValue("Cassa", "ModelloCassa").isNull()) << "device settings are not saved here";

    // The saved profile carries device settings of its own; loading it brings them too.
    Exec(QStringLiteral("UPDATE PREFERITI SET ModelloCassa = 'RCH', PortaCassa = 2, PosBatch = 'S', "
                        "BLOCCOMAG = 'S' WHERE NOME = 'Cassa'"));
    // The profile was changed by SQL behind the editor's dataset, so the dataset is read again;
    // the load would otherwise work from the row as it was saved.
    form.Configurazioni->Refresh();
    // The workstation's values are set apart from the saved ones, 1999 against 2026 and false
    // against true. A load that did nothing could not pass the checks below.
    Workstation("AnnoCorrente").SetValue(1999);
    Workstation("VendConIva").SetValue(false);
    SelectProfile(form, QStringLiteral("Cassa"));
    ui::DialogScript script;
    emit form.Profili[0].grid->Chosen();
    EXPECT_EQ(script.Last().text, QStringLiteral("Impostazioni profilo caricate correttamente."));
    EXPECT_EQ(Workstation("AnnoCorrente").AsInteger(), 2026);
    EXPECT_TRUE(Workstation("VendConIva").AsBoolean());
    EXPECT_EQ(Workstation("ModelloCassa").AsString(), QStringLiteral("RCH"));
    EXPECT_EQ(Workstation("PortaCassa").AsInteger(), 2);
    EXPECT_TRUE(Workstation("PosBatch").AsBoolean());
    EXPECT_EQ(Workstation("UserMail").AsString(), QStringLiteral("cassa@example.it"));
    // Loading also reaches the session: BLOCCOMAG = 'S' in the profile turns on the session's flag
    // at once, before anything is applied.
    EXPECT_TRUE(app::CurrentSession().flags.bloccoMag);
    EXPECT_EQ(m_dati->Preferiti->State(), db::DataSetState::Edit) << "kept until Applica or Ripristina";
}

// Each profile carries a year of its own, 2001 for Capo, 2002 for Aperto and 2003 for Banco, so
// the year found on the workstation tells which one was loaded. The cases share one form and run
// in order, each starting from the profile the one before it left.
TEST_F(ConfigurazioneTest, PasswordsOfProfilesBeingLoaded)
{
    Profile(QStringLiteral("Capo"), QStringLiteral("S"), QStringLiteral("giusta"));
    Profile(QStringLiteral("Aperto"), QStringLiteral("S"), QString());
    Profile(QStringLiteral("Banco"), QStringLiteral("N"), QString());
    Exec(QStringLiteral("UPDATE PREFERITI SET AnnoCorrente = 2001 WHERE NOME = 'Capo'"));
    Exec(QStringLiteral("UPDATE PREFERITI SET AnnoCorrente = 2002 WHERE NOME = 'Aperto'"));
    // This is the only restriction set on any of the three profiles. It is in force once Banco is
    // loaded, and the unknown name in the last case is refused under it; in the test of the first
    // profile, where none is set, a new name is accepted.
    Exec(QStringLiteral("UPDATE PREFERITI SET AnnoCorrente = 2003, BLOCCOLISTINIARTICOLI = 'S' "
                        "WHERE NOME = 'Banco'"));
    TConfigura &form = Open();
    // Builds the action that fills the password dialog. The inner lambda copies both texts because
    // it runs later, when the arguments are gone. An empty name leaves the one already in the
    // dialog.
    const auto typed = [](const QString &name, const QString &password) {
        return [name, password](TFPassword &dialog) {
            if (!name.isEmpty()) dialog.Edit1->setText(name);
            dialog.Edit2->setText(password);
            dialog.accept();
        };
    };

    // A wrong password: refused, and the pending changes of the workstation profile cancelled.
    Workstation("AnnoCorrente").SetValue(1990);
    {
        ui::ModalDriver driver;
        driver.Expect<TFPassword>(typed(QString(), QStringLiteral("sbagliata")));
        ui::DialogScript script;
        SelectProfile(form, QStringLiteral("Capo"));
        emit form.Profili[0].grid->Chosen();
        EXPECT_EQ(script.Last().text, QStringLiteral("Nome utente e/o password errati."));
        EXPECT_NE(Workstation("AnnoCorrente").AsInteger(), 1990);
        EXPECT_NE(Workstation("Nome").AsString(), QStringLiteral("Capo"));
    }
    // Login "S" with no password: anything typed is accepted.
    {
        ui::ModalDriver driver;
        driver.Expect<TFPassword>(typed(QString(), QStringLiteral("qualsiasi")));
        ui::DialogScript script;
        SelectProfile(form, QStringLiteral("Aperto"));
        emit form.Profili[0].grid->Chosen();
        EXPECT_EQ(Workstation("AnnoCorrente").AsInteger(), 2002);
        EXPECT_EQ(Workstation("Nome").AsString(), QStringLiteral("Aperto"));
    }
    // A name typed in the dialog other than the selected row: that profile's password and values.
    {
        ui::ModalDriver driver;
        driver.Expect<TFPassword>(typed(QStringLiteral("Capo"), QStringLiteral("giusta")));
        ui::DialogScript script;
        SelectProfile(form, QStringLiteral("Aperto"));
        emit form.Profili[0].grid->Chosen();
        EXPECT_EQ(Workstation("AnnoCorrente").AsInteger(), 2001);
        EXPECT_EQ(Workstation("Nome").AsString(), QStringLiteral("Capo"));
    }
    // "Nome Utente": the named profile decides, whatever row is selected; under a restricted profile
    // an unknown name is refused.
    {
        ui::DialogScript script;
        SelectProfile(form, QStringLiteral("Capo"));
        QLineEdit *nome = form.Profili[0].nome;
        nome->setText(QStringLiteral("Banco"));
        // setText() does not emit textEdited, which Qt sends only for a user's typing, and leaving
        // the field is what sends editingFinished. Both are emitted by hand, in the order a user
        // would cause them.
        emit nome->textEdited(nome->text());
        emit nome->editingFinished();
        EXPECT_EQ(Workstation("AnnoCorrente").AsInteger(), 2003) << "no password asked: Banco has Login N";
        nome->setText(QStringLiteral("Sconosciuto"));
        emit nome->textEdited(nome->text());
        emit nome->editingFinished();
        EXPECT_EQ(script.Last().text, QStringLiteral("Nome utente e/o password errati."));
        EXPECT_NE(Workstation("Nome").AsString(), QStringLiteral("Sconosciuto"))
            << "pending changes cancelled";
    }
}

// A new company has no profile: the clerk types a name in "Nome Utente", leaves the field and
// presses "Salva", and the workstation's values are stored as the first profile under that name.
TEST_F(ConfigurazioneTest, FirstProfileIsNamedAndSavedThroughTheWindow)
{
    SetWorkstation("AnnoCorrente", 2026);
    TConfigura &form = Open();
    ASSERT_TRUE(test::Activated(&form));
    // The page is found by asking which one contains the profile group, so the test holds whatever
    // the order of the tabs. It must be the current page, or the name field could not be visible
    // and take the keys.
    for (int i = 0; i < form.PageControl1->count(); ++i)
        if (form.PageControl1->widget(i)->isAncestorOf(form.Profili[0].group))
            form.PageControl1->setCurrentIndex(i);
    ASSERT_TRUE(form.Profili[0].nome->isVisible());
    QLineEdit *nome = form.Profili[0].nome;
    nome->setFocus();
    ui::DialogScript script;
    QTest::keyClicks(nome, QStringLiteral("Mario"));
    QTest::keyClick(nome, Qt::Key_Tab);
    // Leaving the field with a name no profile has must raise no message here: with no profile
    // stored, the name is that of the one about to be saved.
    EXPECT_TRUE(script.Shown().empty()) << script.Last().text.toStdString();
    EXPECT_EQ(nome->text(), QStringLiteral("Mario"));
    QTest::mouseClick(form.Profili[0].salva, Qt::LeftButton);
    EXPECT_EQ(ProfileValue("Mario", "AnnoCorrente").toInt(), 2026);
    EXPECT_EQ(Workstation("Nome").AsString(), QStringLiteral("Mario"));
    // Exactly one row: saving created the profile once, and leaving the name field did not add
    // another.
    EXPECT_EQ(form.Configurazioni->RecordCount(), 1);
}

// The secrets are stored first as recognisable texts, so that the sweep over the controls can look
// for them wherever they might appear.
TEST_F(ConfigurazioneTest, NewPasswordIsStoredAsAHashAndNoPasswordIsReadable)
{
    Setting(QStringLiteral("MODEMPASSWORD"), QStringLiteral("ftp-segreto"));
    Setting(QStringLiteral("NIELSENPASSWORD"), QStringLiteral("nielsen-segreto"));
    Profile(QStringLiteral("Capo"), QStringLiteral("S"), QStringLiteral("vecchia"));
    SetWorkstation("Nome", QStringLiteral("Capo"));
    TConfigura &form = Open();
    form.SpeedButton1Click();
    form.NuovaPassword->setText(QStringLiteral("nuova"));
    emit form.NuovaPassword->editingFinished();
    EXPECT_TRUE(form.NuovaPassword->text().isEmpty());
    // The hash is only in the pending row until the dataset is posted, and ProfileValue reads the
    // table.
    form.Configurazioni->Post();
    const QString stored = ProfileValue("Capo", "PSWRD").toString();
    EXPECT_TRUE(shell::IsPasswordHash(stored));
    // The stored text is checked through CheckPassword and not compared with a second hash, so the
    // test does not require two hashes of one password to be equal.
    EXPECT_EQ(shell::CheckPassword(stored, QStringLiteral("nuova")), shell::PasswordCheck::Accepted);

    // Each control is asked for the text it holds as well as the text it displays: a password
    // field shows dots, but text() would still return the password itself. The stored hash is
    // looked for along with the two plain passwords.
    for (QWidget *widget : form.findChildren<QWidget *>()) {
        QStringList texts;
        if (auto *edit = qobject_cast<QLineEdit *>(widget)) texts << edit->text() << edit->displayText();
        if (auto *label = qobject_cast<QLabel *>(widget)) texts << label->text();
        if (auto *combo = qobject_cast<QComboBox *>(widget)) texts << combo->currentText();
        for (const QString &text : texts)
            for (const QString &secret :
                 {QStringLiteral("ftp-segreto"), QStringLiteral("nielsen-segreto"), stored})
                EXPECT_FALSE(text.contains(secret)) << widget->objectName().toStdString();
    }
    // A new FTP password typed replaces the stored one without showing it.
    auto *ftp = qobject_cast<QLineEdit *>(form.Controllo(QStringLiteral("MODEMPASSWORD")));
    ASSERT_NE(ftp, nullptr);
    EXPECT_EQ(ftp->echoMode(), QLineEdit::Password);
    ftp->setText(QStringLiteral("altro"));
    emit ftp->editingFinished();
    EXPECT_TRUE(ftp->text().isEmpty());
    EXPECT_EQ(m_dati->Puntatori->FieldByName(QStringLiteral("MODEMPASSWORD")).AsString(),
              QStringLiteral("altro"));
}

// One press of the apply button is checked on three sides: the transaction is over, the settings
// are in the table, and the session's number formats have been rebuilt from them.
TEST_F(ConfigurazioneTest, ApplyPostsTheSettingsCommitsAndRebuildsTheFormats)
{
    // Starts with several levels, three of them, so that switching the option off has something to
    // undo: the levels field is disabled and the value stored is 1, not the 3 it held.
    Setting(QStringLiteral("Multilivello"), QStringLiteral("S"));
    Setting(QStringLiteral("Livelli"), 3);
    TConfigura &form = Open();
    form.SpinDecimali->setValue(2);
    form.SpinDecimaliPrezzo->setValue(0);
    auto *multi = qobject_cast<QCheckBox *>(form.Controllo(QStringLiteral("Multilivello")));
    ASSERT_NE(multi, nullptr);
    multi->click();
    EXPECT_FALSE(form.Controllo(QStringLiteral("Livelli"))->isEnabled());
    Exec(QStringLiteral("INSERT INTO PROGRESSIVI (TIPO, SERIEA) VALUES ('Fatture', 4)"));
    // The coefficient is typed with the Italian decimal comma, and the column must hold the number
    // 1.25.
    form.Coefficente->setText(QStringLiteral("1,25"));
    emit form.Coefficente->editingFinished();
    form.BitBtn1->click();

    EXPECT_FALSE(m_dati->Database2->InTransaction());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(Value(QStringLiteral("SELECT Decimali FROM PUNTATORI")).toInt(), 2);
    EXPECT_EQ(Value(QStringLiteral("SELECT DecimaliPrezzo FROM PUNTATORI")).toInt(), 0);
    EXPECT_EQ(Value(QStringLiteral("SELECT Livelli FROM PUNTATORI")).toInt(), 1);
    EXPECT_EQ(Value(QStringLiteral("SELECT Multilivello FROM PUNTATORI")).toString(), QStringLiteral("N"));
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT Coefficente FROM PUNTATORI")).toDouble(), 1.25);
    // The tolerance was never touched, and applying must leave it NULL instead of turning an empty
    // field into zero.
    EXPECT_TRUE(Value(QStringLiteral("SELECT ValoreTolleranza FROM PUNTATORI")).isNull());
    const app::DisplayFormats &formats = app::CurrentSession().formats;
    // Two decimals give two formats: the one for display groups the thousands, the one for editing
    // does not. The price decimals were set to 0, yet the price format expected also has two
    // decimals, as the general setting does.
    EXPECT_EQ(formats.display, QStringLiteral("###,###,##0.00"));
    EXPECT_EQ(formats.edit, QStringLiteral("########0.00"));
    EXPECT_EQ(formats.editPrezzo, QStringLiteral("########0.00"));
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM PROGRESSIVI")).toInt(), 1);
    EXPECT_EQ(Value(QStringLiteral("SELECT Disponibili FROM PUNTATORI")).toString(),
              shell::DefaultPageItems().join(QStringLiteral("\r\n")));
}

// A number typed and applied at once (Alt+A), the focus still in its field, is stored: the
// loading coefficient and the kit tolerance are kept as they are typed, the keypad's decimal key
// giving the comma, not only when left. A dot is never dropped: applied, it is refused by the
// field's caption and nothing is applied.
TEST_F(ConfigurazioneTest, ANumberTypedIsAppliedWithoutLeavingItsField)
{
    // The field is held as a pointer to a member because each case opens a form of its own, and
    // "form.*c.campo" finds the field in that one. Whole and decimal digits are kept apart so that
    // the test can join them first with a dot and then with the keypad's decimal key.
    struct Caso {
        const char *scheda;
        QLineEdit *TConfigura::*campo;
        const char *colonna;
        const char *didascalia;
        const char *interi;
        const char *decimali;
        double memorizzato;
    };
    for (const Caso &c :
         {Caso{"Agenti e Rappresentanti", &TConfigura::Coefficente, "Coefficente",
               "Coefficente caricamento su importo fatturato", "1", "5", 1.5},
          Caso{"Gestione Distinte", &TConfigura::Valore, "ValoreTolleranza", "Valore", "2", "25", 2.25}}) {
        SCOPED_TRACE(c.colonna);
        TConfigura &form = Open();
        ASSERT_TRUE(test::Activated(&form));
        QTabBar *bar = form.PageControl1->tabBar();
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabText(i).trimmed() == QLatin1String(c.scheda)) bar->setCurrentIndex(i);
        QLineEdit *edit = form.*c.campo;
        ASSERT_TRUE(edit->isVisible());
        edit->setFocus();
        edit->selectAll();
        // For the first case this is "1.5", typed with an ordinary dot, which must be refused.
        // Typed again below as "1", keypad decimal, "5", it must be stored as 1.5.
        const QString conPunto = QLatin1String(c.interi) + QLatin1Char('.') + QLatin1String(c.decimali);
        QTest::keyClicks(edit, conPunto);
        {
            ui::DialogScript script;
            form.BitBtn1->click();
            EXPECT_EQ(script.Texts().join(QLatin1Char('|')),
                      QStringLiteral("'%1' non è un valore numerico valido per il campo '%2'")
                          .arg(conPunto, QString::fromUtf8(c.didascalia)));
        }
        // Work queued by the refusal is let run first, so that the focus and the selection are
        // checked in their final state.
        QApplication::processEvents();
        EXPECT_NE(form.result(), QDialog::Accepted);
        ASSERT_EQ(QApplication::focusWidget(), edit);
        // The whole refused text is selected, which is why the new number can be typed at once:
        // its first digit replaces "1.5" instead of being added to it.
        EXPECT_EQ(edit->selectedText(), conPunto);
        QTest::keyClicks(edit, QLatin1String(c.interi));
        QTest::keyClick(edit, Qt::Key_Period, Qt::KeypadModifier);
        QTest::keyClicks(edit, QLatin1String(c.decimali));
        ASSERT_EQ(QApplication::focusWidget(), edit);
        // Applied as its keyboard shortcut does it: the focus stays in the field.
        form.BitBtn1->click();
        QApplication::processEvents();
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_DOUBLE_EQ(
            Value(QStringLiteral("SELECT %1 FROM PUNTATORI").arg(QLatin1String(c.colonna))).toDouble(),
            c.memorizzato);
        // The accepted form is destroyed before the next case. Open() alone would build the second
        // form while the first still existed.
        m_form.reset();
    }
}

// A value refused once is refused again, by its field's caption, on every leave and at
// "&Applica", which applies nothing: neither the value nor a field of another table changed
// before it.
TEST_F(ConfigurazioneTest, ARefusedValueIsRefusedOnEveryLeaveAndStopsApply)
{
    // One value is of the wrong kind, a fraction for a year, and the other is a day that does not
    // exist. Each comes with the caption that its refusal must begin with.
    const struct {
        const char *colonna, *battuto, *etichetta;
    } casi[] = {
        {"AnnoCorrente", "2,5", "Anno Rif."},
        {"Inizio_Ric", "31/02/2026", "Inizio Periodo"},
    };
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.colonna);
        // Both starting values are kept for comparison: the refused field's, which belongs to the
        // workstation's profile, and the fax number, which belongs to the other table.
        const QVariant prima = Workstation(QLatin1String(caso.colonna)).Value();
        const QVariant fax = Value(QStringLiteral("SELECT USER_FAX FROM PUNTATORI"));
        TConfigura &form = Open();
        ASSERT_TRUE(test::Activated(&form));
        auto *faxEdit = qobject_cast<QLineEdit *>(form.Controllo(QStringLiteral("User_Fax")));
        auto *campo = qobject_cast<QLineEdit *>(form.Controllo(QLatin1String(caso.colonna)));
        ASSERT_NE(faxEdit, nullptr);
        ASSERT_NE(campo, nullptr);
        // A widget on a page that is not shown cannot take the focus, so the page containing it is
        // brought forward first.
        const auto show = [&form](QWidget *w) {
            for (int i = 0; i < form.PageControl1->count(); ++i)
                if (form.PageControl1->widget(i)->isAncestorOf(w)) form.PageControl1->setCurrentIndex(i);
            w->setFocus();
            QApplication::processEvents();
        };
        // The fax number is changed and left properly before the wrong value is typed. That makes
        // it a valid pending change, which apply must still hold back when the other field is
        // refused.
        show(faxEdit);
        QTest::keyClick(faxEdit, Qt::Key_End);
        QTest::keyClicks(faxEdit, QStringLiteral("99"));
        QTest::keyClick(faxEdit, Qt::Key_Tab);
        show(campo);
        campo->selectAll();
        QTest::keyClicks(campo, QLatin1String(caso.battuto));
        QString rifiuto;
        // The first message is kept as the reference and the next two must equal it. Each pass
        // begins with the focus back in the field, so Tab is a new attempt to leave it, not a step
        // to the next control.
        for (int volta = 0; volta < 3; ++volta) {
            SCOPED_TRACE(volta);
            ui::DialogScript script;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QApplication::processEvents();
            ASSERT_EQ(script.Texts().size(), 1) << script.Texts().join(u'|').toStdString();
            if (volta == 0) rifiuto = script.Texts().constFirst();
            EXPECT_EQ(script.Texts().constFirst(), rifiuto);
            ASSERT_EQ(QApplication::focusWidget(), campo);
        }
        EXPECT_TRUE(rifiuto.startsWith(QLatin1String(caso.etichetta))) << rifiuto.toStdString();
        // Both ways of applying are tried, the Alt+A shortcut and a click on the button. Each must
        // give the same single refusal and leave the stored fax number as it was.
        for (const bool tasti : {true, false}) {
            ui::DialogScript script;
            if (tasti)
                QTest::keyClick(campo, Qt::Key_A, Qt::AltModifier);
            else
                form.BitBtn1->click();
            QApplication::processEvents();
            EXPECT_EQ(script.Texts(), QStringList{rifiuto});
            EXPECT_NE(form.result(), QDialog::Accepted);
            EXPECT_EQ(Value(QStringLiteral("SELECT USER_FAX FROM PUNTATORI")), fax);
        }
        // Restoring drops the fax change still pending along with the refused text, so both fields
        // are back at their starting values.
        form.BitBtn2->click();
        QApplication::processEvents();
        EXPECT_EQ(Value(QStringLiteral("SELECT USER_FAX FROM PUNTATORI")), fax);
        EXPECT_EQ(Workstation(QLatin1String(caso.colonna)).Value(), prima);
    }
}

// The numbers of a few digits take no more than those digits: the unit's number two, the digits
// of an automatic article code one. What is applied is what the field shows.
TEST_F(ConfigurazioneTest, ANumberOfAFewDigitsTakesNoMoreThanThose)
{
    // A case with no switch has a null "interruttore". The digits field needs CREACODICE ticked
    // before it takes any typing. In both cases one key too many is typed: of "123" only "12"
    // stays, of "12" only "1".
    const struct {
        const char *scheda, *interruttore, *colonna, *battuto, *accolto;
    } casi[] = {
        {"Identificazione", nullptr, "MagRif", "123", "12"},
        {"Impostazioni Avanzate", "CREACODICE", "CIFRECODICE", "12", "1"},
    };
    TConfigura &form = Open();
    ASSERT_TRUE(test::Activated(&form));
    for (const auto &c : casi) {
        SCOPED_TRACE(c.colonna);
        QTabBar *bar = form.PageControl1->tabBar();
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabText(i).trimmed() == QLatin1String(c.scheda)) bar->setCurrentIndex(i);
        if (c.interruttore != nullptr) {
            auto *box = qobject_cast<QCheckBox *>(form.Controllo(QLatin1String(c.interruttore)));
            ASSERT_NE(box, nullptr);
            // The click is aimed at the left edge, where the box itself is drawn. A check box may
            // be much wider than its caption, and a click on the empty part beyond the text would
            // not change it.
            if (!box->isChecked()) QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
        }
        auto *edit = qobject_cast<QLineEdit *>(form.Controllo(QLatin1String(c.colonna)));
        ASSERT_NE(edit, nullptr);
        ASSERT_TRUE(edit->isVisible() && edit->isEnabled());
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QLatin1String(c.battuto));
        EXPECT_EQ(edit->text(), QLatin1String(c.accolto));
    }
    ui::DialogScript script;
    form.BitBtn1->click();
    QApplication::processEvents();
    EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('|')).toStdString();
    // Read back only after apply, so the digits shown in the field are compared with those that
    // reached the table.
    for (const auto &c : casi)
        EXPECT_EQ(Value(QStringLiteral("SELECT %1 FROM PUNTATORI").arg(QLatin1String(c.colonna))).toString(),
                  QLatin1String(c.accolto));
}

// "&Sfoglia..." of "Procedura Backup" stands beside its field, on the page "Preferenze"; the
// program chosen with it is the workstation's backup procedure once applied.
TEST_F(ConfigurazioneTest, TheBackupProgramIsChosenWithTheButtonBesideItsField)
{
    TConfigura &form = Open();
    QWidget *campo = form.Controllo(QStringLiteral("ProceduraBackup"));
    ASSERT_NE(campo, nullptr);
    ASSERT_NE(form.SfogliaBackup, nullptr);
    EXPECT_EQ(form.SfogliaBackup->text(), QStringLiteral("&Sfoglia..."));
    // Field and button having the same parent is also what allows their geometries to be compared
    // directly below, without mapping them.
    EXPECT_EQ(form.SfogliaBackup->parentWidget(), form.Pagina(QStringLiteral("Preferenze")));
    // Pagina() gives the widget that holds the controls, two levels below the one the tab control
    // knows, so the tab is looked up through its grandparent.
    form.PageControl1->setCurrentIndex(form.PageControl1->indexOf(
        form.Pagina(QStringLiteral("Preferenze"))->parentWidget()->parentWidget()));
    QApplication::processEvents();
    // On the field's line, right after it.
    const QRect riga = campo->geometry();
    const QRect pulsante = form.SfogliaBackup->geometry();
    // Two spans overlap when each starts before the other ends: a field from 100 to 120 and a
    // button from 98 to 122 are on one line, while a button starting at 125 is not.
    EXPECT_TRUE(pulsante.top() < riga.bottom() && riga.top() < pulsante.bottom());
    EXPECT_GE(pulsante.left(), riga.right());

    ui::DialogScript script;
    // The path is the scripted answer to the file dialog, so it has to be queued before the button
    // is pressed.
    script.Type(QStringLiteral("/usr/local/bin/copia-negozio"));
    QTest::mouseClick(form.SfogliaBackup, Qt::LeftButton);
    // Programs first: the files that run here, which carry no extension.
    EXPECT_EQ(script.Last().text, ui::ProgramFilter());
    form.BitBtn1->click();
    EXPECT_EQ(Workstation(QStringLiteral("ProceduraBackup")).AsString(),
              QStringLiteral("/usr/local/bin/copia-negozio"));
}

// The VAT suspension's sub-account is chosen among the sub-accounts of its ledger: the list opened
// with the mouse keeps that narrowing while it is shown.
TEST_F(ConfigurazioneTest, TheSuspendedVatSubAccountListHoldsOnlyItsLedger)
{
    // The tables are emptied so that no account of the fixture's company can enter the list.
    // Sub-accounts go before the ledgers they refer to, and ledgers are inserted before their
    // sub-accounts.
    Exec(QStringLiteral("DELETE FROM SOTTOCONTI"));
    Exec(QStringLiteral("DELETE FROM MASTRI"));
    Exec(QStringLiteral("INSERT INTO MASTRI (COD_MAS, DES_MAS) VALUES (4, 'Disponibilità liquide')"));
    Exec(QStringLiteral("INSERT INTO MASTRI (COD_MAS, DES_MAS) VALUES (5, 'Erario c/Iva')"));
    // Each row is the sub-account's code, its ledger and its name. With ledger 5 set below, rows 3
    // and 4 qualify; they are expected in order of name, so code 4 comes before code 3.
    const char *const rows[][3] = {{"1", "4", "Cassa"},
                                   {"2", "4", "Banca c/c"},
                                   {"3", "5", "Iva c/vendite"},
                                   {"4", "5", "Iva c/acquisti"}};
    for (const auto &row : rows)
        Exec(QStringLiteral("INSERT INTO SOTTOCONTI (COD_SUB, COD_MAS, SOTTOCONTO) VALUES (?, ?, ?)"),
             {QString::fromLatin1(row[0]).toInt(), QString::fromLatin1(row[1]).toInt(),
              QString::fromUtf8(row[2])});
    Setting(QStringLiteral("MASTROIVASOSPENSIONE"), 5);
    TConfigura &form = Open();
    ASSERT_TRUE(test::Activated(&form));
    form.PageControl1->setCurrentWidget(
        form.Pagina(QStringLiteral("Primanota"))->parentWidget()->parentWidget());
    auto *iva = qobject_cast<QComboBox *>(form.Controllo(QStringLiteral("SottocontoIvaSospensione")));
    ASSERT_NE(iva, nullptr);
    QTest::mouseClick(iva, Qt::LeftButton);
    QStringList shown;
    // The entries are read while the list is still open, and it is closed only afterwards, because
    // the narrowing has to hold during exactly that time.
    for (int i = 0; i < iva->count(); ++i)
        shown << iva->itemText(i);
    iva->hidePopup();
    EXPECT_EQ(shown.join(QStringLiteral(", ")).toStdString(), "Iva c/acquisti, Iva c/vendite");
}

// Each picture of the catalogue is chosen with the button on its own field's line, and the file
// chosen goes into that field.
TEST_F(ConfigurazioneTest, EachCataloguePictureHasItsButtonBesideItsField)
{
    TConfigura &form = Open();
    QWidget *pagina = form.Pagina(QStringLiteral("Catalogo Prodotti"));
    form.PageControl1->setCurrentWidget(pagina->parentWidget()->parentWidget());
    QApplication::processEvents();
    for (const char *colonna : {"T_PAGINA", "P_PAGINA", "NONDISPONIBILE"}) {
        SCOPED_TRACE(colonna);
        QWidget *campo = form.Controllo(QLatin1String(colonna));
        QPushButton *pulsante = form.SfogliaCatalogo.value(QLatin1String(colonna));
        ASSERT_NE(campo, nullptr);
        ASSERT_NE(pulsante, nullptr);
        // Both rectangles are mapped to the page before they are compared, since field and button
        // may have different parents and their own geometries would then have different origins.
        const QRect riga(campo->mapTo(pagina, QPoint(0, 0)), campo->size());
        const QRect sfoglia(pulsante->mapTo(pagina, QPoint(0, 0)), pulsante->size());
        EXPECT_TRUE(sfoglia.top() < riga.bottom() && riga.top() < sfoglia.bottom());
        EXPECT_GE(sfoglia.left(), riga.right());

        // The file name contains the column, so a button that filled one of the other two fields
        // would be caught.
        const QString file = QStringLiteral("/tmp/catalogo/%1.jpg").arg(QLatin1String(colonna));
        ui::DialogScript script;
        script.Type(file);
        QTest::mouseClick(pulsante, Qt::LeftButton);
        // The pending field is read, without applying: the choice must reach the dataset as soon
        // as the dialog closes.
        EXPECT_EQ(m_dati->Puntatori->FieldByName(QLatin1String(colonna)).AsString(), file);
    }
}

// The two price lists of a catalogue import are bare numbers: each must say which list it is, on the
// line of the import switch whose caption opens "( predefiniti:", or a clerk cannot tell them apart.
TEST_F(ConfigurazioneTest, TheImportPriceListsAreNamedBesideTheImportSwitch)
{
    TConfigura &form = Open();
    QWidget *pagina = form.Pagina(QStringLiteral("File Supporto"));
    form.PageControl1->setCurrentWidget(pagina->parentWidget()->parentWidget());
    QApplication::processEvents();
    QWidget *interruttore = form.Controllo(QStringLiteral("IMPORTARTICOLI"));
    ASSERT_NE(interruttore, nullptr);
    const QRect riga(interruttore->mapTo(pagina, QPoint(0, 0)), interruttore->size());
    const struct {
        const char *colonna;
        const char *nome;
    } casi[] = {{"LISTINOPUBBLICO", "Pubblico"}, {"LISTINOTECNICO", "Tecnico"}};
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.colonna);
        QWidget *campo = form.Controllo(QLatin1String(caso.colonna));
        ASSERT_NE(campo, nullptr);
        QLabel *etichetta = nullptr;
        // The caption is found through the buddy link and not by its text, so a label with the
        // right words that is not tied to this field does not pass.
        for (QLabel *label : pagina->findChildren<QLabel *>())
            if (label->buddy() == campo) etichetta = label;
        ASSERT_NE(etichetta, nullptr) << "no caption names the field";
        EXPECT_EQ(etichetta->text(), QLatin1String(caso.nome));
        EXPECT_TRUE(etichetta->isVisible());
        const QRect nome(etichetta->mapTo(pagina, QPoint(0, 0)), etichetta->size());
        const QRect valore(campo->mapTo(pagina, QPoint(0, 0)), campo->size());
        EXPECT_LE(nome.right(), valore.left()) << "the caption stands before its field";
        EXPECT_TRUE(valore.top() < riga.bottom() && riga.top() < valore.bottom())
            << "on the line of the import switch";
    }
}

// The profile is inserted before the editor is opened, so it lies outside what the editor rolls
// back. The removal is seen at once by a query, and restoring brings the count from 0 to 1 again.
TEST_F(ConfigurazioneTest, RestoreRollsBackTheEditorTransaction)
{
    Profile(QStringLiteral("Banco"), QStringLiteral("N"), QString());
    TConfigura &form = Open();
    SelectProfile(form, QStringLiteral("Banco"));
    form.Profili[0].rimuovi->click(); // without asking
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM PREFERITI")).toInt(), 0);
    form.BitBtn2->click();
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM PREFERITI")).toInt(), 1);
    EXPECT_TRUE(m_dati->Database2->InTransaction()) << "a new transaction for the editor";
}

// The four arrows work by position: 0 moves the selected item into the header, 1 sends it back, 2
// moves it up and 3 moves it down.
TEST_F(ConfigurazioneTest, HeaderAndFooterArrows)
{
    TConfigura &form = Open();
    ASSERT_EQ(form.Disponibili->count(), 9);
    form.Disponibili->setCurrentRow(0);
    form.Frecce[0]->click();
    // The item that was first has left the list, so row 0 is now the next one; it is selected
    // again to make sure that a row is current for the second press.
    form.Disponibili->setCurrentRow(0);
    form.Frecce[0]->click();
    ASSERT_EQ(form.Intestazione->count(), 2);
    EXPECT_EQ(form.Intestazione->item(0)->text(), QStringLiteral("Ragione Sociale"));

    form.Intestazione->setCurrentRow(0);
    form.Frecce[2]->click(); // up on the first: nothing
    EXPECT_EQ(form.Intestazione->item(0)->text(), QStringLiteral("Ragione Sociale"));
    form.Frecce[3]->click(); // down, and the selection follows
    EXPECT_EQ(form.Intestazione->item(1)->text(), QStringLiteral("Ragione Sociale"));
    EXPECT_EQ(form.Intestazione->currentRow(), 1);
    form.Frecce[3]->click(); // down on the last: nothing
    EXPECT_EQ(form.Intestazione->item(1)->text(), QStringLiteral("Ragione Sociale"));
    form.Frecce[1]->click(); // back to the available items
    EXPECT_EQ(form.Intestazione->count(), 1);
    // An item sent back goes to the end of the available ones, not to the first place it came
    // from.
    EXPECT_EQ(form.Disponibili->item(form.Disponibili->count() - 1)->text(),
              QStringLiteral("Ragione Sociale"));
}

// The sizes follow a limit of 200 by 120 with the proportions kept: 400x100 is halved to 200x50,
// 100x300 is reduced by 0.4 to 40x120, and 150x90 already fits and is not enlarged.
TEST_F(ConfigurazioneTest, LogoPreviewSizes)
{
    EXPECT_EQ(shell::ScaledLogo({400, 100}), QSize(200, 50));
    EXPECT_EQ(shell::ScaledLogo({100, 300}), QSize(40, 120));
    EXPECT_EQ(shell::ScaledLogo({150, 90}), QSize(150, 90));

    QTemporaryDir dir;
    const QString logo = dir.filePath(QStringLiteral("logo.png"));
    // A real picture of the first size above is written, so the preview goes through loading as
    // well as scaling.
    QImage(400, 100, QImage::Format_RGB32).save(logo);
    Setting(QStringLiteral("Anteprima"), QStringLiteral("S"));
    Setting(QStringLiteral("Logo"), logo);
    {
        TConfigura &form = Open();
        EXPECT_EQ(form.Immagine->pixmap().size(), QSize(200, 50));
        form.BitBtn3->click();
    }
    Setting(QStringLiteral("Logo"), dir.filePath(QStringLiteral("manca.png")));
    TConfigura &form = Open();
    EXPECT_TRUE(form.Immagine->pixmap().isNull()) << "an unreadable logo leaves the preview empty";
}

// Article A of supplier F1 is older than that supplier's list of 1 June and goes; B, changed on 1
// July, is newer and stays. C is as old as A, but its supplier F2 has no list date to compare
// with, so it stays too.
TEST_F(ConfigurazioneTest, ObsoleteCatalogueRowsGoOnlyForTheirSupplier)
{
    Exec(QStringLiteral("INSERT INTO FORNITORI (Cod_Cli, Id_Cli, Nominativo, Ult_List) VALUES "
                        "(1, 'F1', 'Alfa', '2026-06-01')"));
    Exec(QStringLiteral("INSERT INTO FORNITORI (Cod_Cli, Id_Cli, Nominativo) VALUES (2, 'F2', 'Beta')"));
    // The catalogue's articles are in another database than the suppliers, so their rows are
    // written and read back through this connection and not through Exec and Value.
    db::Database &supporto = *m_dati->Database4;
    for (const auto &[vendor, code, date] :
         {std::tuple{"F1", "A", "2026-01-01"}, std::tuple{"F1", "B", "2026-07-01"},
          std::tuple{"F2", "C", "2026-01-01"}})
        supporto.ExecSQL(QStringLiteral("INSERT INTO PRODOTTI (IdVendor, Codice, Ult_Var) VALUES (?, ?, ?)"),
                         {QLatin1String(vendor), QLatin1String(code),
                          QDate::fromString(QLatin1String(date), Qt::ISODate)});
    TConfigura &form = Open();
    ui::DialogScript script;
    script.Answer(ui::mrYes);
    form.Elimina->click();
    EXPECT_EQ(script.Last().text, QStringLiteral("Procedura di compattazione completata correttamente."));
    QStringList left;
    QSqlQuery rows = supporto.Run(QStringLiteral("SELECT Codice FROM PRODOTTI ORDER BY Codice"));
    while (rows.next())
        left << rows.value(0).toString();
    EXPECT_EQ(left, (QStringList{"B", "C"}));
    // The progress gauge must be out of sight again once the work is done.
    EXPECT_TRUE(form.Gauge1->isHidden());
}

} // namespace

namespace {

// Sends each key to whatever has the focus at that moment, because the first key typed on a grid
// cell may open an editor that takes the focus for the rest. Characters go through Latin-1. A
// failed ASSERT ends this helper only, not the test.
void TypeAtFocus(const QString &text)
{
    for (QChar c : text) {
        QWidget *target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, c.toLatin1());
        QApplication::processEvents(); // as the event loop runs between the user's keys
    }
}

} // namespace

// Typing straight into a new row of the currency grid keeps every key of every cell.
TEST_F(ConfigurazioneTest, CurrenciesTypedStraightIntoTheGrid)
{
    // No answer is queued: the script is there to record any message, and the last check requires
    // that there was none.
    ui::DialogScript script;
    TConfigura &form = Open();
    ASSERT_TRUE(test::Activated(&form));
    auto *tabs = form.PageControl1;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i).trimmed() == QStringLiteral("Divise")) tabs->setCurrentIndex(i);
    auto *grid = form.Pagina(QStringLiteral("Divise"))->findChild<ui::DBGrid *>();
    ASSERT_NE(grid, nullptr);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Insert);
    // Texts of several letters show whether the key that opens a cell's editor is kept: if it were
    // lost, "EUR" would become "UR" and the queries below would find no row.
    TypeAtFocus(QStringLiteral("EUR"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    TypeAtFocus(QStringLiteral("E"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    TypeAtFocus(QStringLiteral("Euro"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    TypeAtFocus(QStringLiteral("1"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    TypeAtFocus(QStringLiteral("2"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    EXPECT_EQ(Value(QStringLiteral("SELECT DESCRIZIONE FROM DIVISE WHERE DIV = 'EUR'")).toString(),
              QStringLiteral("Euro"));
    EXPECT_EQ(Value(QStringLiteral("SELECT DECIMALI FROM DIVISE WHERE DIV = 'EUR'")).toInt(), 2);
    EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('|')).toStdString();
}

// The navigator's buttons take no focus: a currency started with "+" is typed straight into the grid,
// not lost to the page around it.
TEST_F(ConfigurazioneTest, ANewCurrencyFromTheNavigatorIsTypedIntoItsGrid)
{
    TConfigura &form = Open();
    ASSERT_TRUE(test::Activated(&form));
    QWidget *pagina = form.Pagina(QStringLiteral("Divise"));
    form.PageControl1->setCurrentWidget(pagina->parentWidget()->parentWidget());
    QApplication::processEvents();
    auto *griglia = pagina->findChild<ui::DBGrid *>();
    auto *navigatore = pagina->findChild<ui::DBNavigator *>();
    ASSERT_NE(griglia, nullptr);
    ASSERT_NE(navigatore, nullptr);
    // A click on the current cell gives the grid the focus without moving to another row.
    QTest::mouseClick(griglia->viewport(), Qt::LeftButton, {},
                      griglia->visualRect(griglia->currentIndex()).center());
    ASSERT_EQ(QApplication::focusWidget(), griglia);

    QToolButton *nuovo = navigatore->Button(ui::NavButton::Insert);
    QTest::mouseClick(nuovo, Qt::LeftButton);
    EXPECT_EQ(m_dati->Divise->State(), db::DataSetState::Insert);
    EXPECT_EQ(QApplication::focusWidget(), griglia) << "the keyboard stays in the grid";
    TypeAtFocus(QStringLiteral("USD"));
    // Leaving the cell is what passes the typed text on to the dataset's field, which is checked
    // next.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(m_dati->Divise->FieldByName(QStringLiteral("DIV")).AsString(), QStringLiteral("USD"));
    // The unfinished row is dropped, so that it is not left pending when the form and the fixture
    // are taken down.
    m_dati->Divise->Cancel();
}

// The wheel scrolls a page: over a box the user has not gone into, it changes no setting.
TEST_F(ConfigurazioneTest, TheWheelOverABoxScrollsThePageAndChangesNoSetting)
{
    TConfigura &form = Open();
    ASSERT_TRUE(test::Activated(&form));
    auto *formato = qobject_cast<QComboBox *>(form.Controllo(QStringLiteral("TIPOMESSAGGIO")));
    ASSERT_NE(formato, nullptr);
    // A combo and a spin box are tried because both change their value by the wheel by default in
    // Qt. Each case carries its own way of reading the value, as the two have no common accessor.
    const struct {
        const char *pagina;
        QWidget *box;
        std::function<QVariant()> value;
    } casi[] = {{"Preferenze", formato, [formato] { return QVariant(formato->currentText()); }},
                {"Articoli", form.SpinDecimaliPrezzo,
                 [&form] { return QVariant(form.SpinDecimaliPrezzo->value()); }}};
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.pagina);
        QWidget *pagina = form.Pagina(QLatin1String(caso.pagina));
        form.PageControl1->setCurrentWidget(pagina->parentWidget()->parentWidget());
        QApplication::processEvents();
        const QVariant prima = caso.value();
        const QPointF dove = QPointF(caso.box->rect().center());
        // An angle of -120 is one notch of an ordinary wheel towards the user. The event is sent
        // straight to the box, so the result does not depend on where the real pointer is.
        QWheelEvent rotella(dove, caso.box->mapToGlobal(dove), QPoint(), QPoint(0, -120), Qt::NoButton,
                            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(caso.box, &rotella);
        EXPECT_EQ(caso.value(), prima);
        EXPECT_FALSE(caso.box->hasFocus());
    }
    // The dataset is checked as well as the control: the format was never set, and it must still
    // be NULL and not the entry the combo happens to show.
    EXPECT_TRUE(m_dati->Puntatori->FieldByName(QStringLiteral("TIPOMESSAGGIO")).IsNull());
}

// Whatever tab is selected and whichever modules hide theirs, every tab of the bar is in sight at
// the form's own size and takes a click, and the price decimals have their caption.
TEST_F(ConfigurazioneTest, EveryTabIsInSightAndTakesAClick)
{
    TConfigura &form = Open();
    QTabBar *bar = form.PageControl1->tabBar();
    for (int i = 0; i < bar->count(); ++i)
        if (bar->tabText(i).trimmed() == QStringLiteral("Divise")) bar->setCurrentIndex(i);
    QApplication::processEvents();
    // A tab bar may keep its scroll arrows as hidden child buttons, so either there are none or
    // the first one must not be visible.
    EXPECT_TRUE(bar->findChildren<QToolButton *>().isEmpty() ||
                !bar->findChildren<QToolButton *>().first()->isVisible())
        << "no scroll arrows";
    // The last tab is the one that would be cut off if the bar were too narrow, so it is the one
    // measured and clicked.
    const QRect last = bar->tabRect(bar->count() - 1);
    EXPECT_TRUE(bar->rect().contains(last));
    QTest::mouseClick(bar, Qt::LeftButton, {}, last.center());
    EXPECT_EQ(bar->currentIndex(), bar->count() - 1);

    QSpinBox *prices = form.SpinDecimaliPrezzo;
    QLabel *caption = nullptr;
    for (QLabel *label : prices->parentWidget()->findChildren<QLabel *>())
        if (label->buddy() == prices) caption = label;
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), QStringLiteral("Numero cifre decimali prezzo unitario"));
}

namespace {

// The registration templates' grid proposes its sources, documents and signs in drop-downs
// while still taking a typed text.
TEST_F(ConfigurazioneTest, RegistrationTemplatesPickTheirValuesFromLists)
{
    ui::DialogScript script;
    TConfigura &form = Open();
    ASSERT_TRUE(test::Activated(&form));
    auto *tabs = form.PageControl1;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i).trimmed() == QStringLiteral("Predisposizioni")) tabs->setCurrentIndex(i);
    auto *grid = form.Pagina(QStringLiteral("Predisposizioni"))->findChild<ui::DBGrid *>();
    ASSERT_NE(grid, nullptr);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Insert);

    // "Fonte": F2 opens the cell, Alt+Down its list, Down and Enter pick the second text.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    auto *fonte = qobject_cast<QComboBox *>(QApplication::focusWidget());
    ASSERT_NE(fonte, nullptr) << "the cell opened no drop-down";
    EXPECT_EQ(fonte->count(), 2);
    QTest::keyClick(fonte, Qt::Key_Down, Qt::AltModifier);
    QAbstractItemView *lista = fonte->view();
    // The list opens in a window of its own, and keys sent before that window is on screen might
    // not reach it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(lista->window()));
    // Row 1 is the second of the two sources, stored as "Fornitori", which the query at the end
    // looks for. Return then goes to the list and not to the combo, since the open list is what
    // handles it.
    lista->setCurrentIndex(lista->model()->index(1, 0));
    QTest::keyClick(lista, Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // "Documento" typed, "S" typed over its list.
    TypeAtFocus(QStringLiteral("Fattura"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    TypeAtFocus(QStringLiteral("D"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    // The row is looked up by its source and document, so one query proves all three cells: the
    // value picked from the list, the text typed freely, and the sign typed over its list.
    EXPECT_EQ(
        Value(QStringLiteral("SELECT SEGNO FROM MODREG WHERE FONTE = 'Fornitori' AND DOCUMENTO = 'Fattura'"))
            .toString(),
        QStringLiteral("D"));
    EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('|')).toStdString();
}

} // namespace
