#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Schema.h"
#include "platform/ui/DBCodeField.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/KeyLookup.h"
#include "platform/ui/LookupList.h"
#include "support/ActiveWindow.h"
#include "support/MessageBoxes.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace ui;

namespace {

constexpr int kArticles = 200000;
// What a drop-down shows at once, and what a look-up may read to show one code.
constexpr int kScreen = 100;

void TypeCode(DBCodeField &field, const QString &text)
{
    QLineEdit *edit = field.CodeEdit();
    edit->selectAll();
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
    }
}

// 200,000 articles ("A000001"...) and one more ("B-UNICO") on Firebird, and a document line
// that points at one of them. The articles are written once for the suite, without synchronous
// writes, and each test works on its own copy of that database.
class LookupTest : public ::testing::Test {
protected:
    static db::Alias Alias(const QString &path)
    {
        db::Alias alias;
        alias.name = QStringLiteral("Varnetica");
        alias.engine = db::Engine::Firebird;
        alias.user = QStringLiteral("SYSDBA");
        alias.database = path;
        return alias;
    }

    static void SetUpTestSuite()
    {
        s_filled = new QTemporaryDir;
        const db::Alias alias = Alias(s_filled->filePath(QStringLiteral("articoli.fdb")));
        db::CreateFirebirdDatabase(alias);
        db::SetForcedWrites(alias, false);
        db::Database database(alias.name);
        database.SetAlias(alias);
        database.Open();
        database.ExecSQL(QStringLiteral("CREATE TABLE ARTICOLI (COD_ART VARCHAR(20) NOT NULL PRIMARY KEY, "
                                        "DESCRIZIONE VARCHAR(40))"));
        database.ExecSQL(
            QStringLiteral("CREATE TABLE RIGHE (ID INTEGER NOT NULL PRIMARY KEY, COD_ART VARCHAR(20))"));
        database.ExecSQL(
            QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
                           "WHILE (I <= %1) DO BEGIN "
                           "INSERT INTO ARTICOLI VALUES ('A' || LPAD(:I, 6, '0'), 'Articolo ' || :I); "
                           "I = I + 1; END END")
                .arg(kArticles));
        database.ExecSQL(QStringLiteral("INSERT INTO ARTICOLI VALUES ('B-UNICO', 'Articolo unico')"));
        database.ExecSQL(QStringLiteral("INSERT INTO RIGHE VALUES (1, 'A150000')"));
    }

    static void TearDownTestSuite()
    {
        delete s_filled;
        s_filled = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_filled->isValid());
        ASSERT_TRUE(m_dir.isValid());
        const db::Alias alias = Alias(m_dir.filePath(QStringLiteral("t.fdb")));
        ASSERT_TRUE(QFile::copy(s_filled->filePath(QStringLiteral("articoli.fdb")), alias.database));
        m_db = std::make_unique<db::Database>(QStringLiteral("Varnetica"));
        m_db->SetAlias(alias);
        m_db->Open();

        m_articoli = std::make_unique<db::Table>(m_db.get(), QStringLiteral("ARTICOLI"));
        m_articoli->Open();
        m_openRows = m_articoli->FetchedCount();
        m_righe = std::make_unique<db::Table>(m_db.get(), QStringLiteral("RIGHE"));
        m_righe->Open();
    }

    QString Code() const { return m_righe->FieldByName(QStringLiteral("COD_ART")).AsString(); }

    static QTemporaryDir *s_filled;
    QTemporaryDir m_dir;
    std::unique_ptr<db::Database> m_db;
    std::unique_ptr<db::Table> m_articoli, m_righe;
    int m_openRows = 0; // what opening the table reads by itself
};

QTemporaryDir *LookupTest::s_filled = nullptr;

TEST_F(LookupTest, DropDownsShowAFarCodeReadingOneScreenAtMost)
{
    DBLookupCombo combo;
    combo.SetField(m_righe.get(), QStringLiteral("COD_ART"));
    combo.SetList(m_articoli.get(), QStringLiteral("COD_ART"), QStringLiteral("DESCRIZIONE"));
    EXPECT_EQ(combo.placeholderText(), QStringLiteral("Articolo 150000"));
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_LE(m_articoli->FetchedCount() - m_openRows, kScreen);

    // Moving to another line shows its code without reading the list again.
    m_db->ExecSQL(QStringLiteral("INSERT INTO RIGHE VALUES (2, 'A199999')"));
    m_righe->Refresh();
    m_righe->Last();
    EXPECT_EQ(combo.placeholderText(), QStringLiteral("Articolo 199999"));
    EXPECT_LE(m_articoli->FetchedCount() - m_openRows, kScreen);

    // A code among the rows read (the first screen) is an item.
    m_righe->Edit();
    m_righe->FieldByName(QStringLiteral("COD_ART")).SetAsString(QStringLiteral("A000002"));
    EXPECT_EQ(combo.currentText(), QStringLiteral("Articolo 2"));
    m_righe->Cancel();
}

TEST_F(LookupTest, CodeFieldResolvesCodesOnTheServer)
{
    DBCodeField field;
    field.SetField(m_righe.get(), QStringLiteral("COD_ART"));
    field.SetLookup(m_articoli.get(), QStringLiteral("COD_ART"), QStringLiteral("DESCRIZIONE"));
    QStringList searched;
    field.Search = [&](const QString &typed) {
        searched << typed;
        return QVariant(QStringLiteral("A000015"));
    };
    EXPECT_EQ(field.DescriptionLabel()->text(), QStringLiteral("Articolo 150000"));
    m_righe->Edit();

    const struct {
        const char *typed;
        const char *code; // stored afterwards
        const char *description;
        const char *message; // shown, or empty
    } cases[] = {
        {"A199998", "A199998", "Articolo 199998", ""},
        {"B", "B-UNICO", "Articolo unico", ""},                     // the one code with this prefix
        {"A00001", "A000015", "Articolo 15", ""},                   // several: the search form chose
        {"Z9", "A000015", "Articolo 15", "Codice non trovato: Z9"}, // unknown: the old code stays
        // Longer than the code's column (20), then than the description's (40): no code can be it.
        {"A0000150000000000000000", "A000015", "Articolo 15", "Codice non trovato: A0000150000000000000000"},
        {"A00001500000000000000000000000000000000000000", "A000015", "Articolo 15",
         "Codice non trovato: A00001500000000000000000000000000000000000000"},
        {"A000001 ", "A000001", "Articolo 1", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        DialogScript script;
        TypeCode(field, QString::fromLatin1(c.typed));
        EXPECT_EQ(field.Commit(), QByteArray(c.message).isEmpty());
        EXPECT_EQ(Code(), QString::fromLatin1(c.code));
        EXPECT_EQ(field.CodeEdit()->text(), QString::fromLatin1(c.code));
        EXPECT_EQ(field.DescriptionLabel()->text(), QString::fromLatin1(c.description));
        EXPECT_EQ(script.Texts().join(QLatin1Char('|')), QString::fromUtf8(c.message));
    }
    EXPECT_EQ(searched, QStringList({QStringLiteral("A00001")}));
    EXPECT_LE(m_articoli->FetchedCount() - m_openRows, kScreen);

    // An unknown code typed before a post abandons the post.
    DialogScript script;
    TypeCode(field, QStringLiteral("NESSUNO"));
    EXPECT_THROW(m_righe->Post(), db::Abort);
    EXPECT_EQ(Code(), QStringLiteral("A000001"));
}

// A line's lookup fields over the code field's list show the chosen code's row: the one that shows
// the description as the field found it, another over the same list its own column.
TEST_F(LookupTest, LineLookupFieldsFollowTheChosenCode)
{
    db::Table righe(m_db.get(), QStringLiteral("RIGHE"));
    righe.AddLookupField(QStringLiteral("DESCRIZIONE"), db::FieldType::String, 40, m_articoli.get(),
                         QStringLiteral("COD_ART"), QStringLiteral("COD_ART"), QStringLiteral("DESCRIZIONE"));
    righe.AddLookupField(QStringLiteral("CODICE"), db::FieldType::String, 20, m_articoli.get(),
                         QStringLiteral("COD_ART"), QStringLiteral("COD_ART"), QStringLiteral("COD_ART"));
    righe.Open();
    DBCodeField field;
    field.SetField(&righe, QStringLiteral("COD_ART"));
    field.SetLookup(m_articoli.get(), QStringLiteral("COD_ART"), QStringLiteral("DESCRIZIONE"));
    EXPECT_EQ(righe.FieldByName(QStringLiteral("DESCRIZIONE")).AsString(), QStringLiteral("Articolo 150000"));
    righe.Edit();
    for (const char *code : {"A199998", "B-UNICO", "A000007"}) {
        SCOPED_TRACE(code);
        DialogScript script;
        TypeCode(field, QString::fromLatin1(code));
        ASSERT_TRUE(field.Commit());
        EXPECT_EQ(righe.FieldByName(QStringLiteral("CODICE")).AsString(), QString::fromLatin1(code));
        EXPECT_EQ(
            righe.FieldByName(QStringLiteral("DESCRIZIONE")).AsString(),
            m_articoli
                ->Lookup(QStringLiteral("COD_ART"), QString::fromLatin1(code), QStringLiteral("DESCRIZIONE"))
                .toString());
    }
    righe.Post();
    EXPECT_EQ(righe.FieldByName(QStringLiteral("DESCRIZIONE")).AsString(), QStringLiteral("Articolo 7"));
}

// A line form as the user types in it: each code typed and entered shows at once in the field,
// beside it and in the grid's lookup column, a code typed again as well; a window's own command
// on Enter still takes the key first; the code posted is the last one typed.
TEST_F(LookupTest, TypedCodesShowInTheFieldAndTheGridOfAShownForm)
{
    db::Table righe(m_db.get(), QStringLiteral("RIGHE"));
    righe.AddLookupField(QStringLiteral("DESCRIZIONE"), db::FieldType::String, 40, m_articoli.get(),
                         QStringLiteral("COD_ART"), QStringLiteral("COD_ART"), QStringLiteral("DESCRIZIONE"));
    righe.Open();
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *field = new DBCodeField(&window);
    layout->addWidget(field);
    field->SetField(&righe, QStringLiteral("COD_ART"));
    field->SetLookup(m_articoli.get(), QStringLiteral("COD_ART"), QStringLiteral("DESCRIZIONE"));
    field->SetAutoEdit(true);
    auto *grid = new DBGrid(&window);
    layout->addWidget(grid);
    grid->SetDataset(&righe);
    grid->SetColumns({{QStringLiteral("COD_ART"), {}}, {QStringLiteral("DESCRIZIONE"), {}}});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    field->CodeEdit()->setFocus();
    DialogScript script;
    const auto cell = [grid](int column) { return grid->model()->index(0, column).data().toString(); };
    const auto type = [field](const QString &typed, Qt::Key enter, Qt::KeyboardModifiers modifiers) {
        field->CodeEdit()->selectAll();
        QTest::keyClicks(field->CodeEdit(), typed);
        QTest::keyClick(field->CodeEdit(), enter, modifiers);
    };

    const struct {
        const char *typed;
        Qt::Key enter;
        Qt::KeyboardModifiers modifiers;
        const char *code;
        const char *description;
    } cases[] = {
        {"A199998", Qt::Key_Return, Qt::NoModifier, "A199998", "Articolo 199998"},
        {"A000002", Qt::Key_Return, Qt::NoModifier, "A000002", "Articolo 2"},      // among the list's rows
        {"B", Qt::Key_Return, Qt::NoModifier, "B-UNICO", "Articolo unico"},        // the one code so starting
        {"A199998", Qt::Key_Return, Qt::NoModifier, "A199998", "Articolo 199998"}, // typed again
        {"A000007", Qt::Key_Enter, Qt::KeypadModifier, "A000007", "Articolo 7"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        type(QString::fromLatin1(c.typed), c.enter, c.modifiers);
        EXPECT_EQ(righe.FieldByName(QStringLiteral("COD_ART")).AsString(), QString::fromLatin1(c.code));
        EXPECT_EQ(field->CodeEdit()->text(), QString::fromLatin1(c.code));
        EXPECT_EQ(field->DescriptionLabel()->text(), QString::fromLatin1(c.description));
        EXPECT_EQ(cell(0), QString::fromLatin1(c.code));
        EXPECT_EQ(cell(1), QString::fromLatin1(c.description));
    }

    {
        int commands = 0;
        QAction command;
        command.setShortcut(Qt::Key_Return);
        window.addAction(&command);
        QObject::connect(&command, &QAction::triggered, [&commands] { ++commands; });
        type(QStringLiteral("A000009"), Qt::Key_Return, Qt::NoModifier);
        EXPECT_EQ(commands, 1);
        EXPECT_EQ(righe.FieldByName(QStringLiteral("COD_ART")).AsString(), QStringLiteral("A000007"));
        window.removeAction(&command);
    }
    righe.Post(); // writes the code still typed
    EXPECT_EQ(m_db->SelectValue(QStringLiteral("SELECT COD_ART FROM RIGHE WHERE ID = 1")).toString(),
              QStringLiteral("A000009"));
    EXPECT_EQ(field->DescriptionLabel()->text(), QStringLiteral("Articolo 9"));
    EXPECT_EQ(cell(1), QStringLiteral("Articolo 9"));
    EXPECT_TRUE(script.Texts().isEmpty());
}

// A Return that writes a typed code is the code field's own in a plain window: the user sees the
// article it found before the next Return presses the default button. An unknown code is refused
// once, though its message takes the focus from the field.
TEST_F(LookupTest, ReturnThatWritesATypedCodeLeavesTheDefaultButtonForTheNext)
{
    m_righe->Edit();
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *field = new DBCodeField(&window);
    layout->addWidget(field);
    field->SetField(m_righe.get(), QStringLiteral("COD_ART"));
    field->SetLookup(m_articoli.get(), QStringLiteral("COD_ART"), QStringLiteral("DESCRIZIONE"));
    auto *conferma = new QPushButton(QStringLiteral("&Conferma"), &window);
    conferma->setDefault(true);
    layout->addWidget(conferma);
    int confirmed = 0;
    QObject::connect(conferma, &QPushButton::clicked, [&confirmed] { ++confirmed; });
    window.show();
    const struct {
        const char *typed; // null: Return on the code as it stands
        const char *code;
        int confirmed;
        int messages;
    } steps[] = {
        {"A000009", "A000009", 0, 0}, // found: shown, not confirmed
        {nullptr, "A000009", 1, 0},   // the next Return confirms
        {"Z9", "A000009", 1, 1},      // unknown: refused, the old code kept, not confirmed
        {"B", "B-UNICO", 1, 1},       // one code starts so
        {nullptr, "B-UNICO", 2, 1},
    };
    test::ShownBoxes boxes;
    for (const auto &step : steps) {
        SCOPED_TRACE(step.typed != nullptr ? step.typed : "Return");
        ASSERT_TRUE(test::Activated(&window));
        field->CodeEdit()->setFocus();
        if (step.typed != nullptr) {
            field->CodeEdit()->selectAll();
            QTest::keyClicks(field->CodeEdit(), QString::fromLatin1(step.typed));
        }
        QTest::keyClick(field->CodeEdit(), Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(Code(), QString::fromLatin1(step.code));
        EXPECT_EQ(confirmed, step.confirmed);
        EXPECT_EQ(boxes.Count(), step.messages);
    }
}

// A button pressed by its Alt+letter or its shortcut key leaves the focus in the code field: its
// handler reads the code just typed, never the one shown before. A code the field refuses, or
// several that open the list, stop the button.
TEST_F(LookupTest, ButtonPressedByItsKeyActsOnTheCodeJustTyped)
{
    m_righe->Edit();
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *field = new DBCodeField(&window);
    layout->addWidget(field);
    field->SetField(m_righe.get(), QStringLiteral("COD_ART"));
    field->SetLookup(m_articoli.get(), QStringLiteral("COD_ART"), QStringLiteral("DESCRIZIONE"));
    auto *trova = new QPushButton(QStringLiteral("&Trova"), &window);
    auto *stampa = new QPushButton(QStringLiteral("Stampa"), &window);
    stampa->setShortcut(Qt::Key_F9);
    layout->addWidget(trova);
    layout->addWidget(stampa);
    QStringList seen; // the code each press read
    QObject::connect(trova, &QPushButton::clicked, [&] { seen << Code(); });
    QObject::connect(stampa, &QPushButton::clicked, [&] { seen << Code(); });
    window.show();
    const struct {
        const char *typed;
        QKeyCombination key;
        const char *seen; // empty: the button did not act
        int messages;
        bool list;
    } cases[] = {
        {"A000009", Qt::AltModifier | Qt::Key_T, "A000009", 0, false},
        {"B", QKeyCombination(Qt::Key_F9), "B-UNICO", 0, false},               // one code starts so
        {"Z9", Qt::AltModifier | Qt::Key_T, "", 1, false},                     // unknown: refused
        {"A00001", QKeyCombination(Qt::Key_F9), "", 0, true},                  // several: the list opens
        {"Articolo 150000", Qt::AltModifier | Qt::Key_T, "A150000", 0, false}, // a name
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(test::Activated(&window));
        DialogScript script;
        seen.clear();
        const QString before = Code();
        field->CodeEdit()->setFocus();
        field->CodeEdit()->selectAll();
        QTest::keyClicks(field->CodeEdit(), QString::fromLatin1(c.typed));
        QTest::keyClick(field->CodeEdit(), c.key.key(), c.key.keyboardModifiers());
        // A button pressed by its key shows itself down, and clicks as it comes up.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !trova->isDown() && !stampa->isDown(); }));
        EXPECT_EQ(seen.join(QLatin1Char('|')), QString::fromLatin1(c.seen));
        EXPECT_EQ(script.Texts().size(), c.messages) << script.Texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(field->List() != nullptr, c.list);
        if (field->List() != nullptr) QTest::keyClick(field->List(), Qt::Key_Escape);
        if (*c.seen == '\0') {
            EXPECT_EQ(Code(), before);
        }
    }
    m_righe->Cancel();
}

TEST_F(LookupTest, CodeFieldOpensItsListByKeyAndStartsTheEditOfARecordWaitingForIt)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *field = new DBCodeField(&window);
    layout->addWidget(field);
    field->SetField(m_righe.get(), QStringLiteral("COD_ART"));
    field->SetLookup(m_articoli.get(), QStringLiteral("COD_ART"), QStringLiteral("DESCRIZIONE"));
    field->SetAutoEdit(true);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    field->CodeEdit()->setFocus();
    DialogScript script;

    // The start of a description, typed on a record in browse: the edit starts, one row is taken.
    field->CodeEdit()->selectAll();
    QTest::keyClicks(field->CodeEdit(), QStringLiteral("Articolo uni"));
    QTest::keyClick(field->CodeEdit(), Qt::Key_Return);
    EXPECT_EQ(m_righe->State(), db::DataSetState::Edit);
    EXPECT_EQ(Code(), QStringLiteral("B-UNICO"));

    // F4, Alt+Down and Alt+Up open the list on the typed text, at most a screen of it.
    for (const QKeyCombination key :
         {QKeyCombination(Qt::Key_F4), Qt::AltModifier | Qt::Key_Down, Qt::AltModifier | Qt::Key_Up}) {
        field->CodeEdit()->selectAll();
        QTest::keyClicks(field->CodeEdit(), QStringLiteral("Articolo 19999"));
        QTest::keyClick(field->CodeEdit(), key.key(), key.keyboardModifiers());
        QListWidget *list = field->List();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->count(), 11); // 19999 and 199990...199999
        QTest::keyClick(list, Qt::Key_Escape);
        EXPECT_EQ(field->List(), nullptr);
    }
    EXPECT_EQ(Code(), QStringLiteral("B-UNICO"));
    EXPECT_LE(m_articoli->FetchedCount() - m_openRows, kScreen);

    // A window that gives F4 a command of its own keeps it.
    int commands = 0;
    auto *command = new QAction(&window);
    command->setShortcut(Qt::Key_F4);
    window.addAction(command);
    QObject::connect(command, &QAction::triggered, [&commands] { ++commands; });
    QTest::keyClick(field->CodeEdit(), Qt::Key_F4);
    EXPECT_EQ(commands, 1);
    EXPECT_EQ(field->List(), nullptr);
    QTest::keyClick(field->CodeEdit(), Qt::Key_Down, Qt::AltModifier);
    EXPECT_NE(field->List(), nullptr);
    EXPECT_TRUE(script.Texts().isEmpty());
    m_righe->Cancel();
}

// A look-up keeps its statements from one code to the next: inside a transaction it must see
// the rows posted there, and once that transaction is over it must still run, outside and in the
// next one.
TEST_F(LookupTest, KeyLookupReadsAcrossTransactions)
{
    KeyLookup lookup(m_db.get(), QStringLiteral("ARTICOLI"), QStringLiteral("COD_ART"),
                     QStringLiteral("DESCRIZIONE"));
    ASSERT_TRUE(lookup.Find(QStringLiteral("A000007")).has_value());
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "committed" : "rolled back");
        m_db->StartTransaction();
        ASSERT_TRUE(lookup.Find(QStringLiteral("A000008")).has_value());
        m_db->ExecSQL(QStringLiteral("INSERT INTO ARTICOLI VALUES (?, 'Nuovo')"),
                      {commit ? QStringLiteral("N-1") : QStringLiteral("N-2")});
        const auto posted = lookup.Find(commit ? QStringLiteral("N-1") : QStringLiteral("N-2"));
        ASSERT_TRUE(posted.has_value());
        EXPECT_EQ(posted->result.toString(), QStringLiteral("Nuovo"));
        EXPECT_EQ(lookup.Starting(QStringLiteral("N-"), 10).size(), commit ? 1 : 2);
        commit ? m_db->Commit() : m_db->Rollback();
        EXPECT_TRUE(lookup.Find(QStringLiteral("A000009")).has_value());
        EXPECT_EQ(lookup.Find(QStringLiteral("N-2")).has_value(), false);
    }
    EXPECT_EQ(lookup.Starting(QStringLiteral("N-"), 10).size(), 1);
    EXPECT_FALSE(m_db->InTransaction());
}

// A drop-down given a list keyed by numbers while its field holds a code of another list ("EUR")
// shows no row and throws nothing, whether the list is a whole table (read on the server) or a
// query (searched in its rows); a key that is the same value in another type is found.
TEST_F(LookupTest, AKeyOfAnotherTypeThanTheListsIsComparedAsTheListsValue)
{
    m_db->ExecSQL(QStringLiteral("CREATE TABLE DIVISE (COD INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20))"));
    m_db->ExecSQL(QStringLiteral("CREATE TABLE CAMBI (ID INTEGER NOT NULL PRIMARY KEY, DIVISA VARCHAR(5))"));
    m_db->ExecSQL(QStringLiteral("INSERT INTO DIVISE VALUES (1, 'Euro')"));
    m_db->ExecSQL(QStringLiteral("INSERT INTO DIVISE VALUES (2, 'Dollaro')"));
    m_db->ExecSQL(QStringLiteral("INSERT INTO CAMBI VALUES (1, 'EUR')"));
    m_db->ExecSQL(QStringLiteral("INSERT INTO CAMBI VALUES (2, '02')"));
    db::Table cambi(m_db.get(), QStringLiteral("CAMBI"));
    cambi.Open();
    db::Table tabella(m_db.get(), QStringLiteral("DIVISE"));
    db::Query query(m_db.get(), QStringLiteral("SELECT COD, NOME FROM DIVISE WHERE COD > 1"));
    struct Case {
        const char *name;
        db::Dataset *list;
        int cambio;
        QString shown; // the item or the placeholder
    };
    const Case cases[] = {
        {"a code against a whole table", &tabella, 1, QString()},
        {"a code against a query", &query, 1, QString()},
        {"a number in text against a whole table", &tabella, 2, QStringLiteral("Dollaro")},
        {"a number in text against a query", &query, 2, QStringLiteral("Dollaro")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.list->Open();
        ASSERT_TRUE(cambi.Locate(QStringLiteral("ID"), QVariant(c.cambio)));
        DBLookupCombo combo;
        combo.SetField(&cambi, QStringLiteral("DIVISA"));
        ASSERT_NO_THROW(combo.SetList(c.list, QStringLiteral("COD"), QStringLiteral("NOME")));
        const QString shown =
            combo.currentIndex() >= 0 ? combo.currentText() : combo.placeholderText().trimmed();
        EXPECT_EQ(shown, c.shown);
        LookupList list(c.list, QStringLiteral("COD"), QStringLiteral("NOME"));
        EXPECT_EQ(list.RowOfKey(QStringLiteral("EUR")), -1);
        EXPECT_EQ(list.TextOfKey(QStringLiteral("EUR")), std::nullopt);
        EXPECT_EQ(list.TextOfKey(2.0), std::optional<QString>(QStringLiteral("Dollaro")));
    }
}

// Unbound, as a filter's or a dialog's box: the control holds the code, a choice is announced
// once and moves the list to the chosen row; a preset code is shown without a signal.
TEST_F(LookupTest, UnboundCodeFieldHoldsTheChosenCode)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *field = new DBCodeField(&window);
    layout->addWidget(field);
    field->SetLookup(m_articoli.get(), QStringLiteral("COD_ART"), QStringLiteral("DESCRIZIONE"));
    QVariantList announced;
    QObject::connect(field, &DBCodeField::ValueChanged, [&](const QVariant &code) { announced << code; });
    window.show();
    field->SetValue(QStringLiteral("A000042"));
    EXPECT_EQ(field->DescriptionLabel()->text(), QStringLiteral("Articolo 42"));
    EXPECT_TRUE(announced.isEmpty());

    const struct {
        const char *typed;
        const char *code; // held afterwards, empty for none
        const char *message;
    } cases[] = {
        {"Articolo u", "B-UNICO", ""},                         // a name prefix
        {"A150001", "A150001", ""},                            // a code
        {"nessuno", "A150001", "Codice non trovato: nessuno"}, // unknown: kept
        {"", "", ""},                                          // emptied
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        DialogScript script;
        field->CodeEdit()->setFocus();
        field->CodeEdit()->selectAll();
        QTest::keyClick(field->CodeEdit(), Qt::Key_Backspace);
        QTest::keyClicks(field->CodeEdit(), QString::fromLatin1(c.typed));
        QTest::keyClick(field->CodeEdit(), Qt::Key_Return);
        EXPECT_EQ(field->Value().toString(), QString::fromLatin1(c.code));
        EXPECT_EQ(field->CodeEdit()->text(), QString::fromLatin1(c.code));
        EXPECT_EQ(script.Texts().join(QLatin1Char('|')), QString::fromUtf8(c.message));
    }
    EXPECT_EQ(announced, QVariantList({QStringLiteral("B-UNICO"), QStringLiteral("A150001"), QVariant()}));

    // From the list: Alt+Down on a prefix, then the second row.
    field->CodeEdit()->selectAll();
    QTest::keyClicks(field->CodeEdit(), QStringLiteral("A00010"));
    QTest::keyClick(field->CodeEdit(), Qt::Key_Down, Qt::AltModifier);
    ASSERT_NE(field->List(), nullptr);
    QTest::keyClick(field->List(), Qt::Key_Down);
    QTest::keyClick(field->List(), Qt::Key_Return);
    EXPECT_EQ(field->Value().toString(), QStringLiteral("A000101"));
    EXPECT_EQ(m_articoli->FieldByName(QStringLiteral("COD_ART")).AsString(), QStringLiteral("A000101"));
    EXPECT_EQ(field->DescriptionLabel()->text(), QStringLiteral("Articolo 101"));

    field->SetReadOnly(true);
    QTest::keyClicks(field->CodeEdit(), QStringLiteral("B"));
    QTest::keyClick(field->CodeEdit(), Qt::Key_Return);
    EXPECT_EQ(field->Value().toString(), QStringLiteral("A000101"));
}

} // namespace
