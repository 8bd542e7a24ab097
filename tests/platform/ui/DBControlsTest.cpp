/*
 * Tests the data-bound widgets against a SQLite table: what they show while browsing, when they
 * accept input, when that input reaches the field, and how refusals and the navigator behave. The
 * fixture gives every test a fresh database with open tables, which the tests move through Edit,
 * Post and Cancel. Text typed in an edit box stays there until a commit writes it into the
 * record's buffer, and Post then writes the buffer to the database, which Stored reads directly.
 * Some tests send key events straight to a widget; those about focus need a shown, active window.
 */
#include "platform/ui/DBControls.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/ChoiceKeys.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ReadOnlyLook.h"
#include "support/ActiveWindow.h"
#include "support/MessageBoxes.h"

#include <QApplication>
#include <QDialog>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

using namespace ui;
using db::DataSetState;
using db::FieldType;

namespace {

// The event goes directly to the widget, so neither focus nor a shown window is needed, and no key
// release follows. sendEvent returns once the event is handled, so the result can be checked on
// the next line.
void Key(QWidget *widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString &text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &press);
}

// Types text as the user would, one key press per character.
void Type(QWidget *widget, const QString &text)
{
    for (QChar c : text)
        Key(widget, c.toUpper().unicode(), {}, QString(c));
}

// A scratch SQLite database with a small code table and the VAT list it looks up.
class DBControlsTest : public ::testing::Test {
protected:
    // The rows are inserted before the tables are opened, so the first record is there to show as
    // soon as a control is bound. A fatal failure here makes GoogleTest skip the test body, which
    // is why the tests use the pointers unchecked.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        db::Alias alias;
        alias.name = QStringLiteral("Varnetica");
        alias.engine = db::Engine::SQLite;
        alias.database = m_dir.filePath(QStringLiteral("t.sqlite"));
        m_db = std::make_unique<db::Database>(QStringLiteral("Varnetica"));
        m_db->SetAlias(alias);
        m_db->Open();
        m_db->ExecSQL(
            QStringLiteral("CREATE TABLE CAUSALI (COD INTEGER NOT NULL PRIMARY KEY, DES VARCHAR(20), "
                           "RESI VARCHAR(1), ATTIVO BOOLEAN, IMPORTO DOUBLE PRECISION, COD_IVA INTEGER, "
                           "TIPO VARCHAR(8), NOTE TEXT)"));
        // Row 1 has a value in every column. Row 2 differs in each of them and has null in IMPORTO
        // and NOTE, so going from one to the other shows both changed and emptied controls.
        m_db->ExecSQL(
            QStringLiteral("INSERT INTO CAUSALI VALUES (1, 'Carico merce', 'S', 1, 1234.5, 22, 'Carico', "
                           "'prima nota')"));
        m_db->ExecSQL(
            QStringLiteral("INSERT INTO CAUSALI VALUES (2, 'Scarico', 'N', 0, NULL, 10, 'Scarico', NULL)"));
        m_db->ExecSQL(
            QStringLiteral("CREATE TABLE IVA (COD_IVA INTEGER NOT NULL PRIMARY KEY, DES_IVA VARCHAR(20))"));
        m_db->ExecSQL(
            QStringLiteral("INSERT INTO IVA VALUES (4, 'Iva 4%'), (10, 'Iva 10%'), (22, 'Iva 22%')"));

        m_table = std::make_unique<db::Table>(m_db.get(), QStringLiteral("CAUSALI"));
        // With DES required, a new record posted with nothing filled in breaks a rule, which the
        // navigator test relies on at its end.
        m_table->AddField(QStringLiteral("DES"), FieldType::String).SetRequired(true);
        // The two masks differ in the thousands separator, so a test can tell which one is in use:
        // 1234.5 reads 1.234,50 while browsing and 1234,50 while editing.
        m_table->AddField(QStringLiteral("IMPORTO"), FieldType::Float)
            .SetDisplayFormat(QStringLiteral("###,###,##0.00"))
            .SetEditFormat(QStringLiteral("#######0.00"));
        m_table->Open();
        m_iva = std::make_unique<db::Table>(m_db.get(), QStringLiteral("IVA"));
        m_iva->Open();
    }

    // Reads one column with a query of its own, past the table's record buffer, so a change shows
    // up here only after Post. The column name goes into the SQL text as it is, so pass fixed
    // names only; the key is bound as a parameter.
    QVariant Stored(const QString &column, int cod)
    {
        return m_db->SelectValue(QStringLiteral("SELECT %1 FROM CAUSALI WHERE COD = ?").arg(column), {cod});
    }

    db::Field &FieldOf(const QString &name) { return m_table->FieldByName(name); }

    // Members are destroyed in reverse order: the tables before the database they were given, and
    // the database before the directory that holds its file.
    QTemporaryDir m_dir;
    std::unique_ptr<db::Database> m_db;
    std::unique_ptr<db::Table> m_table;
    std::unique_ptr<db::Table> m_iva;
};

// No control is told to refresh anywhere in this test: binding it fills it, and after that the
// table's own moves must reach it.
TEST_F(DBControlsTest, ControlsShowTheCurrentRecordAndFollowIt)
{
    DBEdit des(m_table.get(), QStringLiteral("DES"));
    DBEdit importo(m_table.get(), QStringLiteral("IMPORTO"));
    DBText label(m_table.get(), QStringLiteral("IMPORTO"));
    DBMemo note(m_table.get(), QStringLiteral("NOTE"));
    DBCheckBox resi(QStringLiteral("Magazzino Resi"), m_table.get(), QStringLiteral("RESI"));
    DBCheckBox attivo(QStringLiteral("Attivo"), m_table.get(), QStringLiteral("ATTIVO"));

    EXPECT_EQ(des.text(), QStringLiteral("Carico merce"));
    EXPECT_EQ(importo.text(), QStringLiteral("1.234,50")); // the display mask in browse
    EXPECT_EQ(label.text(), QStringLiteral("1.234,50"));
    EXPECT_EQ(note.toPlainText(), QStringLiteral("prima nota"));
    EXPECT_TRUE(resi.isChecked());
    EXPECT_TRUE(attivo.isChecked());
    EXPECT_TRUE(des.isReadOnly());
    EXPECT_TRUE(note.isReadOnly());

    m_table->Next();
    EXPECT_EQ(des.text(), QStringLiteral("Scarico"));
    EXPECT_EQ(importo.text(), QString());
    EXPECT_EQ(note.toPlainText(), QString());
    EXPECT_FALSE(resi.isChecked());
    EXPECT_FALSE(attivo.isChecked());

    // Without an open dataset there is no record to show, so the controls go blank rather than
    // keep the last values.
    m_table->Close();
    EXPECT_EQ(des.text(), QString());
    EXPECT_EQ(label.text(), QString());
}

// Each kind of control gets the input that would change it if the record were being edited;
// afterwards the table's state, the widgets and the field must all be as before.
TEST_F(DBControlsTest, TypingOrClickingInBrowseNeverStartsAnEdit)
{
    DBEdit des(m_table.get(), QStringLiteral("DES"));
    DBMemo note(m_table.get(), QStringLiteral("NOTE"));
    DBCheckBox resi(QStringLiteral("Magazzino Resi"), m_table.get(), QStringLiteral("RESI"));
    DBComboBox tipo;
    tipo.SetItems({QStringLiteral("Carico"), QStringLiteral("Scarico")});
    tipo.SetField(m_table.get(), QStringLiteral("TIPO"));

    Type(&des, QStringLiteral("xyz"));
    Key(&note, Qt::Key_A, {}, QStringLiteral("a"));
    resi.click();
    // Emitting the signal stands for a choice in the list without opening it. The Down key after
    // it would move an ordinary combo box from "Carico" to "Scarico".
    Q_EMIT tipo.activated(1);
    Key(&tipo, Qt::Key_Down);

    EXPECT_EQ(m_table->State(), DataSetState::Browse);
    EXPECT_EQ(des.text(), QStringLiteral("Carico merce"));
    EXPECT_EQ(note.toPlainText(), QStringLiteral("prima nota"));
    EXPECT_TRUE(resi.isChecked());
    EXPECT_EQ(tipo.currentText(), QStringLiteral("Carico"));
    EXPECT_EQ(FieldOf(QStringLiteral("RESI")).AsString(), QStringLiteral("S"));
    // UpdateRecord succeeds when there is nothing to write, and it must not start an edit by
    // itself.
    EXPECT_TRUE(UpdateRecord(*m_table));
    EXPECT_EQ(m_table->State(), DataSetState::Browse);
}

// A field that takes no typing looks read-only; one whose record starts its edit on typing looks
// writable and takes the key; a field the form computes stays read-only while its record is edited.
TEST_F(DBControlsTest, FieldsThatTakeNoTypingLookReadOnly)
{
    DBEdit des(m_table.get(), QStringLiteral("DES"));
    DBEdit importo(m_table.get(), QStringLiteral("IMPORTO"));
    importo.KeepReadOnly();
    DBMemo note(m_table.get(), QStringLiteral("NOTE"));
    DBComboBox tipo;
    tipo.SetItems({QStringLiteral("Carico"), QStringLiteral("Scarico")});
    tipo.SetField(m_table.get(), QStringLiteral("TIPO"));
    // The list's type is spelled out because pointers to different widget classes have no common
    // type for the compiler to deduce.
    for (QWidget *field : std::initializer_list<QWidget *>{&des, &importo, &note, &tipo})
        EXPECT_TRUE(LooksReadOnly(*field)) << field->metaObject()->className();

    // Stands for a form's own way of starting an edit: the record is already in Edit when it
    // returns true.
    const auto edita = [this] {
        m_table->Edit();
        return true;
    };
    note.SetStartEdit(edita);
    tipo.SetStartEdit(edita);
    EXPECT_FALSE(LooksReadOnly(note));
    EXPECT_FALSE(LooksReadOnly(tipo));
    // This one key both starts the edit and is kept: the table goes to Edit here, and the x is
    // found in the stored note after the post.
    Key(&note, Qt::Key_X, {}, QStringLiteral("x"));
    EXPECT_EQ(m_table->State(), DataSetState::Edit);
    EXPECT_FALSE(LooksReadOnly(des));
    EXPECT_TRUE(LooksReadOnly(importo));
    // This key must be dropped although the record is being edited, so the amount stored below is
    // still 1234.5.
    Type(&importo, QStringLiteral("9"));
    EXPECT_TRUE(UpdateRecord(*m_table));
    m_table->Post();
    EXPECT_TRUE(Stored(QStringLiteral("NOTE"), 1).toString().contains(QLatin1Char('x')));
    EXPECT_DOUBLE_EQ(Stored(QStringLiteral("IMPORTO"), 1).toDouble(), 1234.5);
}

// A number with a display format and no edit format of its own keeps its look in edit, in an
// edit box as in a grid's cell, and still takes what is typed.
TEST_F(DBControlsTest, ANumberWithoutAnEditFormatIsEditedAsItIsShown)
{
    // An empty edit format takes away the one set in SetUp, which leaves the display format as the
    // only one.
    FieldOf(QStringLiteral("IMPORTO")).SetDisplayFormat(QStringLiteral("##0.00")).SetEditFormat(QString());
    // Row 2 has a null amount, so the box starts empty and the 0,00 below can only come from the
    // zero set in edit.
    m_table->Locate(QStringLiteral("COD"), 2);
    DBEdit importo(m_table.get(), QStringLiteral("IMPORTO"));
    m_table->Edit();
    FieldOf(QStringLiteral("IMPORTO")).SetAsFloat(0);
    EXPECT_EQ(importo.text(), QStringLiteral("0,00"));
    EXPECT_EQ(FieldOf(QStringLiteral("IMPORTO")).EditText(), QStringLiteral("0,00"));
    importo.selectAll();
    Type(&importo, QStringLiteral("7,5"));
    // Return commits the text, and the box then shows the value through the format again, so 7,5
    // becomes 7,50.
    Key(&importo, Qt::Key_Return);
    EXPECT_EQ(importo.text(), QStringLiteral("7,50"));
    m_table->Post();
    EXPECT_DOUBLE_EQ(Stored(QStringLiteral("IMPORTO"), 2).toDouble(), 7.5);
}

// Follows values through their stages: typed in the widget, written to the field by Return or
// UpdateRecord, and stored by Post. A second edit then checks that Cancel undoes what has not been
// posted.
TEST_F(DBControlsTest, EditorsWriteIntoTheEditBufferWhileEditing)
{
    DBEdit des(m_table.get(), QStringLiteral("DES"));
    DBEdit importo(m_table.get(), QStringLiteral("IMPORTO"));
    DBMemo note(m_table.get(), QStringLiteral("NOTE"));
    DBText label(m_table.get(), QStringLiteral("IMPORTO"));

    m_table->Edit();
    EXPECT_FALSE(des.isReadOnly());
    EXPECT_EQ(importo.text(), QStringLiteral("1234,50")); // the edit format while editing

    des.selectAll();
    Type(&des, QStringLiteral("Reso"));
    EXPECT_EQ(FieldOf(QStringLiteral("DES")).AsString(), QStringLiteral("Carico merce")); // not yet written
    Key(&des, Qt::Key_Return);
    EXPECT_EQ(FieldOf(QStringLiteral("DES")).AsString(), QStringLiteral("Reso"));

    // Letters are refused in a number; the keypad's decimal key types the Italian comma.
    importo.selectAll();
    Type(&importo, QStringLiteral("1x2"));
    Key(&importo, Qt::Key_Period, Qt::KeypadModifier, QStringLiteral("."));
    Type(&importo, QStringLiteral("5"));
    // The keys were 1, x, 2, keypad point and 5: the x is dropped and the point becomes a comma,
    // which leaves 12,5.
    EXPECT_EQ(importo.text(), QStringLiteral("12,5"));

    note.selectAll();
    note.insertPlainText(QStringLiteral("seconda nota"));
    // No Return has been pressed in the amount, so its text is still only in the box. UpdateRecord
    // writes it, and then the box and the label bound to the same field both show 12,50.
    ASSERT_TRUE(UpdateRecord(*m_table)); // what a shortcut-driven confirm does before posting
    EXPECT_DOUBLE_EQ(FieldOf(QStringLiteral("IMPORTO")).AsFloat(), 12.5);
    EXPECT_EQ(importo.text(), QStringLiteral("12,50"));
    EXPECT_EQ(label.text(), QStringLiteral("12,50"));

    m_table->Post();
    EXPECT_TRUE(des.isReadOnly());
    EXPECT_EQ(Stored(QStringLiteral("DES"), 1).toString(), QStringLiteral("Reso"));
    EXPECT_DOUBLE_EQ(Stored(QStringLiteral("IMPORTO"), 1).toDouble(), 12.5);
    EXPECT_EQ(Stored(QStringLiteral("NOTE"), 1).toString(), QStringLiteral("seconda nota"));

    // Emptying a field stores null; cancelling drops text not yet written.
    m_table->Edit();
    importo.selectAll();
    Key(&importo, Qt::Key_Backspace);
    Key(&importo, Qt::Key_Return);
    EXPECT_TRUE(FieldOf(QStringLiteral("IMPORTO")).IsNull());
    des.selectAll();
    Type(&des, QStringLiteral("Perso"));
    // Two kinds of change are undone here: the null already written to IMPORTO, and "Perso", which
    // never left its edit box.
    m_table->Cancel();
    EXPECT_EQ(des.text(), QStringLiteral("Reso"));
    EXPECT_EQ(importo.text(), QStringLiteral("12,50"));
}

TEST_F(DBControlsTest, RefusedTextShowsTheMessageAndLeavesTheField)
{
    // A validator refuses a value by throwing. This one refuses only texts that start with a
    // question mark, so the test decides when it fails.
    FieldOf(QStringLiteral("DES")).OnValidate = [](db::Field &, const QVariant &value) {
        if (value.toString().startsWith(QLatin1Char('?')))
            throw db::Error(QStringLiteral("Descrizione non valida"));
    };
    DBEdit des(m_table.get(), QStringLiteral("DES"));
    DBEdit importo(m_table.get(), QStringLiteral("IMPORTO"));
    DialogScript script;
    m_table->Edit();

    importo.selectAll();
    // Digits and commas are accepted one by one as they are typed; only the commit finds that the
    // whole is not a number.
    Type(&importo, QStringLiteral("1,2,3"));
    EXPECT_FALSE(importo.Commit());
    des.selectAll();
    Type(&des, QStringLiteral("?"));
    // The amount still holds its refused text at this point, yet the call adds just one message,
    // the one about DES.
    EXPECT_FALSE(UpdateRecord(*m_table));

    EXPECT_EQ(script.Texts(),
              (QStringList{"'1,2,3' non è un valore numerico valido", "Descrizione non valida"}));
    EXPECT_EQ(script.Last().type, DialogType::Error);
    // A refusal leaves the record's buffer as it was: both fields keep the values read from row 1.
    EXPECT_DOUBLE_EQ(FieldOf(QStringLiteral("IMPORTO")).AsFloat(), 1234.5);
    EXPECT_EQ(FieldOf(QStringLiteral("DES")).AsString(), QStringLiteral("Carico merce"));
    EXPECT_EQ(importo.text(), QStringLiteral("1,2,3")); // kept for correction
    EXPECT_EQ(m_table->State(), DataSetState::Edit);
}

// A text refused on Return is shown once, selected for the correction: the Return ends there, so
// the window's default button (a "&Conferma" that writes every field before it posts) does not
// check it a second time.
TEST_F(DBControlsTest, ARefusalOnReturnIsShownOnceWithTheTextSelected)
{
    FieldOf(QStringLiteral("DES")).OnValidate = [](db::Field &, const QVariant &value) {
        if (value.toString().startsWith(QLatin1Char('?')))
            throw db::Error(QStringLiteral("Data non corretta"));
    };
    // QDialog passes an unused Return on to its default button by itself, while a plain QWidget
    // does not. The corrected text must confirm in both.
    for (const bool dialog : {true, false}) {
        SCOPED_TRACE(dialog ? "dialog" : "plain window");
        std::unique_ptr<QWidget> window(dialog ? new QDialog : new QWidget);
        auto *layout = new QVBoxLayout(window.get());
        auto *des = new DBEdit(m_table.get(), QStringLiteral("DES"), window.get());
        auto *conferma = new QPushButton(QStringLiteral("&Conferma"), window.get());
        conferma->setDefault(true);
        int confirmed = 0;
        QObject::connect(conferma, &QPushButton::clicked, [&] {
            ++confirmed;
            // Writes the fields again, so a Return that got through after the refusal would show
            // the message a second time, besides raising the count.
            UpdateRecord(*m_table);
        });
        layout->addWidget(des);
        layout->addWidget(conferma);
        m_table->Edit();
        window->show();
        ASSERT_TRUE(test::Activated(window.get()));
        des->setFocus();
        des->selectAll();
        QTest::keyClicks(des, QStringLiteral("?MI"));
        {
            // Lives for this block only, so it counts the boxes that this one Return brings up.
            test::ShownBoxes boxes;
            QTest::keyClick(des, Qt::Key_Return);
            // Runs the events still queued, so that a second box arriving late would be counted
            // too.
            QApplication::processEvents();
            EXPECT_EQ(boxes.Count(), 1);
        }
        EXPECT_EQ(confirmed, 0);
        ASSERT_TRUE(test::Activated(window.get()));
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), des);
        // The whole refused text is selected, so the keys typed next replace it and nothing has to
        // be cleared first.
        EXPECT_EQ(des->selectedText(), QStringLiteral("?MI"));
        // Corrected, the next Return confirms.
        QTest::keyClicks(des, QStringLiteral("Reso"));
        QTest::keyClick(des, Qt::Key_Return);
        EXPECT_EQ(confirmed, 1);
        EXPECT_EQ(FieldOf(QStringLiteral("DES")).AsString(), QStringLiteral("Reso"));
        // Drops the corrected text, so the second window starts from the same record as the first.
        m_table->Cancel();
    }
}

// A number refused as its field is left is named by its caption and shown once, also where the
// form writes the field again as the editing ends; the focus goes back with the text selected. A
// number the program puts the focus in is selected, so that typing replaces it.
TEST_F(DBControlsTest, ARefusedNumberIsNamedByItsCaptionAndShownOnce)
{
    QDialog window;
    auto *layout = new QFormLayout(&window);
    auto *importo = new DBEdit(m_table.get(), QStringLiteral("IMPORTO"), &window);
    auto *des = new DBEdit(m_table.get(), QStringLiteral("DES"), &window);
    layout->addRow(QStringLiteral("Im&porto"), importo);
    layout->addRow(QStringLiteral("Descrizione"), des);
    // After one Tab the refused text meets both this handler and the field's own check on leaving,
    // and the two together may show only one message.
    QObject::connect(importo, &QLineEdit::editingFinished, importo, [importo] { importo->Commit(); });
    m_table->Edit();
    window.show();
    ASSERT_TRUE(test::Activated(&window));
    importo->setFocus(Qt::OtherFocusReason);
    // With everything selected, the keys below replace 1234,50 instead of being added to it.
    EXPECT_EQ(importo->selectedText(), importo->text());
    DialogScript script;
    // A point from the main keyboard stays a point, unlike the keypad's decimal key. The decimal
    // sign is the comma, so 80.00 is refused.
    QTest::keyClicks(importo, QStringLiteral("80.00"));
    QTest::keyClick(importo, Qt::Key_Tab);
    QApplication::processEvents();
    // The caption comes from the form's label "Im&porto", without the & that only marks its
    // shortcut letter.
    EXPECT_EQ(script.Texts(), QStringList{"Importo: '80.00' non è un valore numerico valido"});
    EXPECT_EQ(QApplication::focusWidget(), importo);
    EXPECT_EQ(importo->selectedText(), QStringLiteral("80.00"));
    EXPECT_DOUBLE_EQ(FieldOf(QStringLiteral("IMPORTO")).AsFloat(), 1234.5);
    m_table->Cancel();
}

// Qt ends the editing once per change: a text refused and left again unchanged, by Tab or by a
// click, is refused again each time and the keyboard stays in it.
TEST_F(DBControlsTest, ARefusedTextIsRefusedAgainOnEveryLeave)
{
    QDialog window;
    auto *layout = new QFormLayout(&window);
    auto *importo = new DBEdit(m_table.get(), QStringLiteral("IMPORTO"), &window);
    auto *des = new DBEdit(m_table.get(), QStringLiteral("DES"), &window);
    layout->addRow(QStringLiteral("Im&porto"), importo);
    layout->addRow(QStringLiteral("Descrizione"), des);
    m_table->Edit();
    window.show();
    ASSERT_TRUE(test::Activated(&window));
    importo->setFocus(Qt::OtherFocusReason);
    // Typed once before the loop, so on the later passes the text is left without any change since
    // its last refusal.
    QTest::keyClicks(importo, QStringLiteral("2,5,1"));
    // Passes 0 and 1 leave by Tab, pass 2 by a click on the other field. The Tab goes to whichever
    // widget has the focus, so every pass depends on the one before having kept it in the amount.
    // A new DialogScript for each pass makes the expected count one message each time.
    for (int volta = 0; volta < 3; ++volta) {
        SCOPED_TRACE(volta);
        DialogScript script;
        if (volta < 2)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        else
            QTest::mouseClick(des, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(script.Texts(), QStringList{"Importo: '2,5,1' non è un valore numerico valido"});
        EXPECT_EQ(QApplication::focusWidget(), importo);
    }
    EXPECT_DOUBLE_EQ(FieldOf(QStringLiteral("IMPORTO")).AsFloat(), 1234.5);
    m_table->Cancel();
}

// A click into an empty masked field (a date) starts it at its first blank, so that the digits
// typed fill it from the start; a click into a full one keeps its place for a correction.
TEST_F(DBControlsTest, AClickIntoAnEmptyMaskedFieldStartsAtItsFirstBlank)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    // A plain QLineEdit with no dataset behind it, so the behaviour tested is not tied to the DB
    // controls.
    auto *data = new QLineEdit(&window);
    // Eight digit places with two fixed slashes make ten characters, and a blank place is shown as
    // an underscore.
    data->setInputMask(QStringLiteral("99/99/9999;_"));
    layout->addWidget(new QLineEdit(&window));
    layout->addWidget(data);
    window.resize(300, 80);
    window.show();
    ASSERT_TRUE(test::Activated(&window));
    // Three quarters of the way across the field, so a cursor left where the click falls would not
    // fill the date from its start.
    const QPoint destra(data->width() * 3 / 4, data->height() / 2);
    QTest::mouseClick(data, Qt::LeftButton, {}, destra);
    QTest::keyClicks(data, QStringLiteral("18122026"));
    EXPECT_EQ(data->text(), QStringLiteral("18/12/2026"));
    // Half typed: the click past the blank goes back to it.
    data->clear();
    data->setFocus();
    data->setCursorPosition(0);
    QTest::keyClicks(data, QStringLiteral("18"));
    // The two digits have filled the day, so the first blank is the month's, at position 3, and
    // 122026 typed from there completes 18/12/2026.
    QTest::mouseClick(data, Qt::LeftButton, {}, destra);
    QTest::keyClicks(data, QStringLiteral("122026"));
    EXPECT_EQ(data->text(), QStringLiteral("18/12/2026"));
    // Full: the cursor stays where the click put it.
    QTest::mouseClick(data, Qt::LeftButton, {}, destra);
    // Position 5 is just before the second slash, so a cursor beyond it has not been taken back to
    // the start.
    EXPECT_GT(data->cursorPosition(), 5);
}

// Tab in a note goes on to the next field, as in every field of a record: what is typed after it
// lands there, never in the note.
TEST_F(DBControlsTest, TabLeavesANoteForTheNextField)
{
    QDialog window;
    auto *layout = new QFormLayout(&window);
    auto *note = new DBMemo(m_table.get(), QStringLiteral("NOTE"), &window);
    auto *des = new DBEdit(m_table.get(), QStringLiteral("DES"), &window);
    layout->addRow(QStringLiteral("Indicazioni Particolari"), note);
    layout->addRow(QStringLiteral("Descrizione"), des);
    m_table->Edit();
    window.show();
    ASSERT_TRUE(test::Activated(&window));
    note->setFocus(Qt::OtherFocusReason);
    // Moves to the end of the note, so the character typed next is added after "prima nota".
    QTest::keyClick(note, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(note, QStringLiteral("!"));
    // Qt's multi-line editors insert a tab character by default, so the memo has to be set to pass
    // Tab on as a change of focus.
    QTest::keyClick(note, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), des);
    // Sent to the focused widget rather than to DES, so if the Tab had stayed in the note, the x
    // would land there and fail the check below.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x"));
    EXPECT_EQ(note->toPlainText(), QStringLiteral("prima nota!"));
    m_table->Cancel();
}

// One control serves two kinds of column: RESI is text that holds S or N, and ATTIVO is a boolean.
TEST_F(DBControlsTest, CheckBoxWritesSNOrBoolean)
{
    DBCheckBox resi(QStringLiteral("Magazzino Resi"), m_table.get(), QStringLiteral("RESI"));
    DBCheckBox attivo(QStringLiteral("Attivo"), m_table.get(), QStringLiteral("ATTIVO"));
    m_table->Edit();
    // Both boxes start checked on row 1. A click is in the field at once, with no commit as for
    // typed text. RESI is clicked twice and ends at S again; ATTIVO is clicked once and is stored
    // as 0.
    resi.click();
    attivo.click();
    EXPECT_EQ(FieldOf(QStringLiteral("RESI")).AsString(), QStringLiteral("N"));
    EXPECT_FALSE(FieldOf(QStringLiteral("ATTIVO")).AsBoolean());
    resi.click();
    EXPECT_EQ(FieldOf(QStringLiteral("RESI")).AsString(), QStringLiteral("S"));
    m_table->Post();
    EXPECT_EQ(Stored(QStringLiteral("RESI"), 1).toString(), QStringLiteral("S"));
    EXPECT_EQ(Stored(QStringLiteral("ATTIVO"), 1).toInt(), 0);

    // An empty value counts as "N".
    m_db->ExecSQL(QStringLiteral("UPDATE CAUSALI SET RESI = NULL WHERE COD = 1"));
    // The update went to the database past the open table, so the table has to read its rows again
    // before the box can show it.
    m_table->Refresh();
    EXPECT_FALSE(resi.isChecked());
}

// Two datasets meet in this control: the key is read from and written to CAUSALI, while the texts
// to choose from come from IVA.
TEST_F(DBControlsTest, LookupComboShowsTheListTextAndWritesTheKey)
{
    DBLookupCombo iva;
    // The field is bound before the list is given, so the combo has to find its text again once
    // the list arrives.
    iva.SetField(m_table.get(), QStringLiteral("COD_IVA"));
    iva.SetList(m_iva.get(), QStringLiteral("COD_IVA"), QStringLiteral("DES_IVA"));
    int deletesInBrowse = 0;
    QObject::connect(&iva, &DBLookupCombo::DeletePressed, [&] { ++deletesInBrowse; });

    ASSERT_EQ(iva.count(), 3);
    EXPECT_EQ(iva.currentText(), QStringLiteral("Iva 22%"));
    m_table->Next();
    EXPECT_EQ(iva.currentText(), QStringLiteral("Iva 10%"));
    // While browsing, Delete leaves the field alone and is only reported by the signal, which a
    // form can use.
    Key(&iva, Qt::Key_Delete);
    EXPECT_EQ(deletesInBrowse, 1);
    EXPECT_EQ(FieldOf(QStringLiteral("COD_IVA")).AsInteger(), 10);

    m_table->Edit();
    // Item 0 is "Iva 4%", and the value written is that row's key, 4, not the item's index.
    Q_EMIT iva.activated(0);
    EXPECT_EQ(FieldOf(QStringLiteral("COD_IVA")).AsInteger(), 4);
    m_table->Post();
    EXPECT_EQ(Stored(QStringLiteral("COD_IVA"), 2).toInt(), 4);

    // Delete clears the field while editing; an unknown key shows blank.
    m_table->Edit();
    Key(&iva, Qt::Key_Delete);
    EXPECT_TRUE(FieldOf(QStringLiteral("COD_IVA")).IsNull());
    EXPECT_EQ(iva.currentIndex(), -1);
    FieldOf(QStringLiteral("COD_IVA")).SetAsInteger(99);
    EXPECT_EQ(iva.currentIndex(), -1);
    // Goes back to 4, which was posted above, and not to the 10 that row 2 held at first.
    m_table->Cancel();
    EXPECT_EQ(iva.currentText(), QStringLiteral("Iva 4%"));

    // The list follows its dataset.
    m_iva->Append();
    m_iva->FieldByName(QStringLiteral("COD_IVA")).SetAsInteger(5);
    m_iva->FieldByName(QStringLiteral("DES_IVA")).SetAsString(QStringLiteral("Iva 5%"));
    m_iva->Post();
    // The new row appears as a fourth item, while the choice stays on the key of the current
    // CAUSALI record.
    EXPECT_EQ(iva.count(), 4);
    EXPECT_EQ(iva.currentText(), QStringLiteral("Iva 4%"));
}

TEST_F(DBControlsTest, ComboAndRadioGroupWriteTheValueOfTheItem)
{
    DBComboBox tipo;
    tipo.SetItems({QStringLiteral("Carico"), QStringLiteral("Scarico")});
    tipo.SetField(m_table.get(), QStringLiteral("TIPO"));
    DBRadioGroup resi(QStringLiteral(" Aggiornamento listino acquisto "));
    // The second list holds the values stored for the captions at the same positions: "Mai" writes
    // N and "Sempre" writes S. Keep both lists in the same order. The combo above has no such list
    // and writes the item's text itself.
    resi.SetItems({QStringLiteral("Mai"), QStringLiteral("Sempre")},
                  {QStringLiteral("N"), QStringLiteral("S")});
    resi.SetField(m_table.get(), QStringLiteral("RESI"));
    int changes = 0;
    QObject::connect(&resi, &DBRadioGroup::Changed, [&] { ++changes; });

    EXPECT_EQ(tipo.currentText(), QStringLiteral("Carico"));
    EXPECT_EQ(resi.ItemIndex(), 1);
    resi.Item(0)->click(); // browse: refused
    EXPECT_EQ(resi.ItemIndex(), 1);
    EXPECT_TRUE(resi.Item(1)->isChecked());
    EXPECT_EQ(changes, 0);

    m_table->Next();
    EXPECT_EQ(resi.ItemIndex(), 0);
    // Changed also reports a move to another record: S on row 1 and N on row 2 make one change,
    // and the refused click before it made none.
    EXPECT_EQ(changes, 1);
    m_table->Edit();
    resi.Item(1)->click();
    // The index carried by the signal decides what is written: 0 gives "Carico" in place of the
    // "Scarico" held by row 2.
    Q_EMIT tipo.activated(0);
    EXPECT_EQ(FieldOf(QStringLiteral("RESI")).AsString(), QStringLiteral("S"));
    EXPECT_EQ(FieldOf(QStringLiteral("TIPO")).AsString(), QStringLiteral("Carico"));
    EXPECT_EQ(changes, 2);

    FieldOf(QStringLiteral("RESI")).SetAsString(QStringLiteral("X")); // not an item: nothing checked
    EXPECT_EQ(resi.ItemIndex(), -1);
    EXPECT_FALSE(resi.Item(0)->isChecked());
    EXPECT_FALSE(resi.Item(1)->isChecked());
}

// A box that acts only on a choice and starts its record's edit by a key: already the key that
// starts the edit only shows its item, and the item left on is the one written.
TEST_F(DBControlsTest, AChoiceBoxThatStartsTheEditWritesOnlyTheItemChosen)
{
    DBComboBox tipo;
    tipo.SetItems({QStringLiteral("Carico"), QStringLiteral("Scarico"), QStringLiteral("Reso")});
    tipo.SetField(m_table.get(), QStringLiteral("TIPO"));
    tipo.SetStartEdit([this] {
        m_table->Edit();
        return true;
    });
    ActsOnChoice(&tipo);
    QStringList written;
    // Slots run in the order they were connected, so this one comes after those already on the
    // signal. It reads the field while the signal is being handled, which shows that the choice is
    // written by then.
    QObject::connect(&tipo, &QComboBox::activated,
                     [&] { written << FieldOf(QStringLiteral("TIPO")).AsString(); });

    Key(&tipo, Qt::Key_Down);
    EXPECT_EQ(m_table->State(), DataSetState::Edit);
    EXPECT_EQ(tipo.currentText(), QStringLiteral("Scarico"));
    Key(&tipo, Qt::Key_Down);
    EXPECT_EQ(tipo.currentText(), QStringLiteral("Reso"));
    // Two Down keys have gone from "Carico" by way of "Scarico" to "Reso" on screen only; the
    // field changes when Return makes the choice.
    EXPECT_EQ(FieldOf(QStringLiteral("TIPO")).AsString(), QStringLiteral("Carico"));
    EXPECT_EQ(written, QStringList());
    Key(&tipo, Qt::Key_Return);
    EXPECT_EQ(written, QStringList{QStringLiteral("Reso")});
    m_table->Post();
    EXPECT_EQ(Stored(QStringLiteral("TIPO"), 1).toString(), QStringLiteral("Reso"));
}

TEST_F(DBControlsTest, NavigatorEnablesButtonsByStateAndPosition)
{
    DBNavigator nav;
    // Gives one character per button, in the order listed here and 1 for enabled, so a whole state
    // is checked with one comparison.
    const auto enabled = [&nav] {
        QString marks;
        for (NavButton b :
             {NavButton::First, NavButton::Prior, NavButton::Next, NavButton::Last, NavButton::Insert,
              NavButton::Delete, NavButton::Edit, NavButton::Post, NavButton::Cancel, NavButton::Refresh})
            marks += nav.Button(b)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return marks;
    };
    EXPECT_EQ(enabled(), QStringLiteral("0000000000")); // no dataset
    nav.SetDataset(m_table.get());
    EXPECT_EQ(nav.Button(NavButton::Prior)->toolTip(), QStringLiteral("Precedente"));
    // First of two rows, browsing: First and Prior are off, Next and Last on, then Insert, Delete
    // and Edit on, Post and Cancel off, Refresh on.
    EXPECT_EQ(enabled(), QStringLiteral("0011111001"));
    m_table->Last();
    EXPECT_EQ(enabled(), QStringLiteral("1100111001"));
    m_table->Edit();
    // Editing turns Edit and Refresh off and Post and Cancel on; the first four marks still say
    // that this is the last row.
    EXPECT_EQ(enabled(), QStringLiteral("1100110110"));
    m_table->Cancel();
    m_table->Close();
    EXPECT_EQ(enabled(), QStringLiteral("0000000000"));

    db::Query readOnly(m_db.get(), QStringLiteral("SELECT COD, DES FROM CAUSALI ORDER BY COD"));
    readOnly.Open();
    nav.SetDataset(&readOnly);
    // mid(4, 5) picks Insert, Delete, Edit, Post and Cancel, so the four movement buttons and
    // Refresh are not checked here.
    EXPECT_EQ(enabled().mid(4, 5), QStringLiteral("00000")); // nothing to modify
}

// The only row of a table, confirmed and read again, has nothing after it: "next" and "last" are
// off, as they are on the last row of a longer table.
TEST_F(DBControlsTest, NavigatorOnTheOnlyRowOffersNoNextRow)
{
    m_db->ExecSQL(QStringLiteral("DELETE FROM CAUSALI"));
    // The rows were deleted past the open table, so it is closed and opened again to start out
    // empty.
    m_table->Close();
    m_table->Open();
    DBNavigator nav;
    nav.SetDataset(m_table.get());
    m_table->Append();
    FieldOf(QStringLiteral("COD")).SetAsInteger(7);
    FieldOf(QStringLiteral("DES")).SetAsString(QStringLiteral("Reso"));
    m_table->Post();
    // The first pass checks the buttons right after the post, and the Refresh at its end sets up
    // the second. Closing and opening the table below is a third way to reach the same single row.
    for (const char *step : {"posted", "read again"}) {
        SCOPED_TRACE(step);
        // Runs queued events first, so that the buttons are checked in their settled state.
        QApplication::processEvents();
        EXPECT_FALSE(nav.Button(NavButton::Next)->isEnabled());
        EXPECT_FALSE(nav.Button(NavButton::Last)->isEnabled());
        m_table->Refresh();
    }
    m_table->Close();
    m_table->Open();
    QApplication::processEvents();
    EXPECT_FALSE(nav.Button(NavButton::Next)->isEnabled());
    EXPECT_FALSE(nav.Button(NavButton::Last)->isEnabled());
}

TEST_F(DBControlsTest, NavigatorActionsAskTheGuardAndConfirmDeletion)
{
    DBNavigator nav(m_table.get(), NavButtons(0x3ff));
    DBEdit des(m_table.get(), QStringLiteral("DES"));
    QList<NavButton> asked;
    bool allow = false;
    // Asked before the action is carried out. On false the table stays on its row and Clicked is
    // not emitted, so done lists only completed actions.
    nav.BeforeAction = [&](NavButton button) {
        asked << button;
        return allow;
    };
    QList<NavButton> done;
    QObject::connect(&nav, &DBNavigator::Clicked, [&](NavButton button) { done << button; });

    nav.Button(NavButton::Next)->click();
    EXPECT_EQ(m_table->RecNo(), 1); // refused by the guard
    EXPECT_EQ(asked, QList<NavButton>{NavButton::Next});
    EXPECT_TRUE(done.isEmpty());

    allow = true;
    EXPECT_TRUE(nav.BtnClick(NavButton::Edit));
    des.selectAll();
    Type(&des, QStringLiteral("Nuova"));
    EXPECT_TRUE(nav.BtnClick(NavButton::Post)); // the typed text is written before the post
    EXPECT_EQ(Stored(QStringLiteral("DES"), 1).toString(), QStringLiteral("Nuova"));
    EXPECT_EQ(done, (QList<NavButton>{NavButton::Edit, NavButton::Post}));

    DialogScript script;
    // The answers are used in order: the first deletion is cancelled and leaves both rows, the
    // second is confirmed and leaves one.
    script.Answer(mrCancel).Answer(mrOk);
    EXPECT_FALSE(nav.BtnClick(NavButton::Delete));
    EXPECT_EQ(m_db->SelectValue(QStringLiteral("SELECT COUNT(*) FROM CAUSALI")).toInt(), 2);
    EXPECT_TRUE(nav.BtnClick(NavButton::Delete));
    EXPECT_EQ(m_db->SelectValue(QStringLiteral("SELECT COUNT(*) FROM CAUSALI")).toInt(), 1);
    EXPECT_EQ(script.Texts(), QStringList(2, QStringLiteral("Eliminare il record?")));

    // A post the dataset refuses shows its message and keeps the record in insert.
    EXPECT_TRUE(nav.BtnClick(NavButton::Insert));
    // Nothing has been filled in since the insert, so the required DES is empty. BtnClick shows
    // the refusal itself and returns false, so no exception reaches the caller.
    EXPECT_FALSE(nav.BtnClick(NavButton::Post));
    EXPECT_EQ(m_table->State(), DataSetState::Insert);
    EXPECT_EQ(script.Last().type, DialogType::Error);
    // The error dialog just shown is found through Last and is not listed by Errors.
    EXPECT_TRUE(script.Errors().isEmpty());
}

} // namespace
