#include "platform/ui/DBGrid.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Dialogs.h"
#include "support/ActiveWindow.h"
#include "support/Mouse.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace ui;
using db::DataSetState;
using db::FieldType;

namespace {

void Key(QWidget *widget, int key, const QString &text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
}

// Types into a grid cell as the user would: the first key opens the editor, the rest go to it.
QWidget *TypeInCell(DBGrid &grid, const QString &text)
{
    Key(&grid, text.at(0).toUpper().unicode(), text.left(1));
    QWidget *editor = grid.indexWidget(grid.currentIndex());
    if (editor == nullptr) return nullptr;
    for (QChar c : text.mid(1))
        Key(editor, c.toUpper().unicode(), QString(c));
    return editor;
}

// Document lines with a column of every type the grids edit, and the VAT list they look up.
class DBGridTest : public ::testing::Test {
protected:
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
        m_db->ExecSQL(QStringLiteral(
            "CREATE TABLE RIGHE (ID INTEGER NOT NULL PRIMARY KEY, DES VARCHAR(20), QTA INTEGER, "
            "PESO DOUBLE PRECISION, PREZZO DOUBLE PRECISION, DATA DATE, OMAGGIO BOOLEAN, COD_IVA INTEGER)"));
        m_db->ExecSQL(QStringLiteral("INSERT INTO RIGHE (ID, DES, QTA, COD_IVA) VALUES (1, 'Viti', 3, 4)"));
        m_db->ExecSQL(
            QStringLiteral("CREATE TABLE IVA (COD_IVA INTEGER NOT NULL PRIMARY KEY, DES_IVA VARCHAR(20))"));
        m_db->ExecSQL(QStringLiteral(
            "INSERT INTO IVA VALUES (4, '4% minima'), (10, '10% ridotta'), (22, '22% ordinaria')"));

        m_iva = std::make_unique<db::Table>(m_db.get(), QStringLiteral("IVA"));
        m_iva->Open();
        m_righe = std::make_unique<db::Table>(m_db.get(), QStringLiteral("RIGHE"));
        m_righe->AddField(QStringLiteral("PREZZO"), FieldType::Currency)
            .SetDisplayFormat(QStringLiteral("###,###,##0.00"))
            .SetEditFormat(QStringLiteral("#######0.00"));
        m_righe->AddField(QStringLiteral("DATA"), FieldType::Date);
        m_righe->AddField(QStringLiteral("OMAGGIO"), FieldType::Boolean);
        m_righe->AddLookupField(QStringLiteral("IVA"), FieldType::String, 20, m_iva.get(),
                                QStringLiteral("COD_IVA"), QStringLiteral("COD_IVA"),
                                QStringLiteral("DES_IVA"));
        m_righe->Open();

        m_grid.SetDataset(m_righe.get());
        QList<GridColumn> columns;
        for (const char *name : {"ID", "DES", "QTA", "PESO", "PREZZO", "DATA", "OMAGGIO", "IVA"})
            columns.append({QString::fromLatin1(name), {}});
        m_grid.SetColumns(columns);
        m_grid.SetOptions({.editing = true, .autoEdit = true, .appending = true});
        m_grid.resize(900, 300);
        m_grid.show();
    }

    int ColumnOf(const QString &field) const
    {
        const QStringList names = {"ID", "DES", "QTA", "PESO", "PREZZO", "DATA", "OMAGGIO", "IVA"};
        return int(names.indexOf(field));
    }

    void GoTo(int row, const QString &field)
    {
        m_grid.setCurrentIndex(m_grid.model()->index(row, ColumnOf(field)));
    }

    QString Shown(int row, const QString &field) const
    {
        return m_grid.model()->index(row, ColumnOf(field)).data().toString();
    }

    // The value as the table holds it, read back through a fresh dataset.
    QVariant Stored(int id, const QString &field)
    {
        db::Table table(m_db.get(), QStringLiteral("RIGHE"));
        table.AddField(QStringLiteral("DATA"), FieldType::Date);
        table.AddField(QStringLiteral("OMAGGIO"), FieldType::Boolean);
        table.Open();
        EXPECT_TRUE(table.Locate(QStringLiteral("ID"), id));
        return table.FieldByName(field).Value();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<db::Database> m_db;
    std::unique_ptr<db::Table> m_iva, m_righe;
    DBGrid m_grid;
};

TEST_F(DBGridTest, EditsEveryFieldTypeAsTheFieldReadsTypedText)
{
    const struct {
        const char *field;
        const char *typed;
        QVariant stored;
        const char *shown;
    } cases[] = {
        {"DES", "Bulloni", QStringLiteral("Bulloni"), "Bulloni"},
        {"QTA", "12", 12, "12"},
        {"PESO", "12,345", 12.345, "12,345"},
        {"PREZZO", "1234,5", 1234.5, "1.234,50"},
        {"DATA", "15/02/2024", QDate(2024, 2, 15), "15/02/2024"},
        {"OMAGGIO", "S", true, "True"},
        {"IVA", "22", 22, "22% ordinaria"}, // the drop-down finds the item typed; COD_IVA is stored
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        DialogScript script;
        GoTo(0, QString::fromLatin1(c.field));
        // Typing in browse starts the edit.
        ASSERT_NE(TypeInCell(m_grid, QString::fromUtf8(c.typed)), nullptr);
        EXPECT_EQ(m_righe->State(), DataSetState::Edit);
        m_righe->Post();
        EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('|')).toStdString();
        const QString column = QString::fromLatin1(c.field) == QLatin1String("IVA")
                                   ? QStringLiteral("COD_IVA")
                                   : QString::fromLatin1(c.field);
        EXPECT_EQ(Stored(1, column), c.stored);
        EXPECT_EQ(Shown(0, QString::fromLatin1(c.field)), QString::fromUtf8(c.shown));
        EXPECT_EQ(m_grid.indexWidget(m_grid.currentIndex()), nullptr); // no editor open
    }
}

TEST_F(DBGridTest, EditorsStartFromTheEditTextAndKeepNumbersWhole)
{
    m_righe->Edit();
    m_righe->FieldByName(QStringLiteral("PESO")).SetAsFloat(12.345);
    m_righe->FieldByName(QStringLiteral("DATA")).SetAsDate(QDate(2024, 2, 15));
    m_righe->Post();
    m_righe->Edit();
    for (const auto &[field, text] : {std::pair{"PESO", "12,345"}, std::pair{"DATA", "15/02/2024"}}) {
        GoTo(0, QString::fromLatin1(field));
        Key(&m_grid, Qt::Key_F2);
        auto *editor = qobject_cast<QLineEdit *>(m_grid.indexWidget(m_grid.currentIndex()));
        ASSERT_NE(editor, nullptr) << field;
        EXPECT_EQ(editor->text(), QString::fromLatin1(text));
        Key(editor, Qt::Key_Return);
        QApplication::processEvents();
    }
    m_righe->Post();
    EXPECT_EQ(Stored(1, QStringLiteral("PESO")), 12.345);
    EXPECT_EQ(Stored(1, QStringLiteral("DATA")), QDate(2024, 2, 15));
}

// Tab, Shift+Tab and Return over cells the clerk did not type in write nothing: not the price
// as its edit format rounds it, not an empty text, and no change handler runs.
TEST_F(DBGridTest, CellsPassedOverWriteNothing)
{
    m_righe->Edit();
    m_righe->FieldByName(QStringLiteral("PREZZO")).SetAsFloat(12.345);
    m_righe->Post();
    int changes = 0;
    for (const char *name : {"DES", "QTA", "PESO", "PREZZO", "DATA", "COD_IVA"})
        m_righe->FieldByName(QString::fromLatin1(name)).OnChange = [&changes](db::Field &) { ++changes; };
    m_righe->Edit();
    for (const auto key : {Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Return}) {
        for (const char *field : {"DES", "QTA", "PESO", "PREZZO", "DATA", "IVA"}) {
            SCOPED_TRACE(std::string(field) + " " + std::to_string(int(key)));
            GoTo(0, QString::fromLatin1(field));
            Key(&m_grid, Qt::Key_F2);
            QWidget *editor = m_grid.indexWidget(m_grid.currentIndex());
            ASSERT_NE(editor, nullptr);
            QTest::keyClick(editor, key);
            QApplication::processEvents();
        }
    }
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(m_righe->Modified());
    m_righe->Post();
    EXPECT_EQ(Stored(1, QStringLiteral("PREZZO")), 12.345);
    EXPECT_TRUE(Stored(1, QStringLiteral("PESO")).isNull());
    EXPECT_EQ(Stored(1, QStringLiteral("COD_IVA")), 4);
}

TEST_F(DBGridTest, RefusedTextShowsTheFieldsMessageAndKeepsTheEditorOpen)
{
    const struct {
        const char *field;
        const char *typed;
        const char *message;
    } cases[] = {
        {"PESO", "1,2,3", "'1,2,3' non è un valore numerico valido"},
        {"DATA", "31/02/2024", "'31/02/2024' non è una data valida"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        DialogScript script;
        GoTo(0, QString::fromLatin1(c.field));
        QWidget *editor = TypeInCell(m_grid, QString::fromUtf8(c.typed));
        ASSERT_NE(editor, nullptr);
        Key(editor, Qt::Key_Return);
        QApplication::processEvents(); // the cell writes once the editor has handled the key
        ASSERT_EQ(script.Shown().size(), 1u);
        // The refusal names the column by its title.
        EXPECT_EQ(script.Last().text,
                  QString::fromLatin1(c.field) + QStringLiteral(": ") + QString::fromUtf8(c.message));
        EXPECT_EQ(m_grid.indexWidget(m_grid.currentIndex()), editor);
        // A post meets the same refusal and is abandoned; the record stays in edit.
        EXPECT_THROW(m_righe->Post(), db::Abort);
        EXPECT_EQ(m_righe->State(), DataSetState::Edit);
        Key(editor, Qt::Key_Escape);
        EXPECT_EQ(m_grid.indexWidget(m_grid.currentIndex()), nullptr); // no editor open
        m_righe->Cancel();
    }
}

TEST_F(DBGridTest, InsAndMovingPastTheLastRowAppend)
{
    DialogScript script;
    GoTo(0, QStringLiteral("ID"));
    Key(&m_grid, Qt::Key_Insert);
    ASSERT_EQ(m_righe->State(), DataSetState::Insert);
    EXPECT_EQ(m_grid.currentIndex().row(), 1);
    TypeInCell(m_grid, QStringLiteral("2"));
    GoTo(1, QStringLiteral("DES"));
    TypeInCell(m_grid, QStringLiteral("Dadi"));
    // Down on the last row posts the typed record and appends the next one.
    Key(&m_grid, Qt::Key_Down);
    ASSERT_EQ(m_righe->State(), DataSetState::Insert);
    EXPECT_EQ(m_grid.currentIndex().row(), 2);
    EXPECT_EQ(Stored(2, QStringLiteral("DES")), QStringLiteral("Dadi"));
    // An appended record nobody typed into is not followed by another.
    Key(&m_grid, Qt::Key_Down);
    EXPECT_EQ(m_grid.model()->rowCount(), 3);
    GoTo(2, QStringLiteral("ID"));
    TypeInCell(m_grid, QStringLiteral("3"));
    Key(m_grid.indexWidget(m_grid.currentIndex()), Qt::Key_Return);
    QApplication::processEvents();
    m_righe->Post();
    EXPECT_EQ(m_db->SelectValue(QStringLiteral("SELECT COUNT(*) FROM RIGHE")).toInt(), 3);
    EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(DBGridTest, SelectedRowsGiveTheirBookmarks)
{
    m_db->ExecSQL(QStringLiteral("INSERT INTO RIGHE (ID, DES) VALUES (2, 'Dadi'), (3, 'Rondelle')"));
    m_righe->Refresh();
    m_grid.SetOptions({.multiSelect = true});
    m_grid.selectionModel()->select(m_grid.model()->index(2, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    m_grid.selectionModel()->select(m_grid.model()->index(0, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QList<db::Bookmark> marks = m_grid.SelectedBookmarks();
    ASSERT_EQ(marks.size(), 2);
    EXPECT_EQ(m_righe->FieldByName(QStringLiteral("ID")).AsInteger(), 1); // not moved
    QStringList names;
    for (const db::Bookmark &mark : marks) {
        m_righe->GotoBookmark(mark);
        names << m_righe->FieldByName(QStringLiteral("DES")).AsString();
    }
    EXPECT_EQ(names, QStringList({QStringLiteral("Viti"), QStringLiteral("Rondelle")}));
}

TEST_F(DBGridTest, AGridOutlivingItsDatasetForgetsIt)
{
    // A form deletes its datasets before its child widgets: the grid must not reach the gone dataset.
    auto grid = std::make_unique<DBGrid>();
    auto righe = std::make_unique<db::Table>(m_db.get(), QStringLiteral("RIGHE"));
    righe->Open();
    grid->SetDataset(righe.get());
    grid->SetOptions({.editing = true, .autoEdit = true});
    righe.reset();
    EXPECT_EQ(grid->DataSet(), nullptr);
    grid.reset();
}

// A view asks its model for more rows from a timer. When the form that owned the dataset goes
// first (a look-up closed while its grid still reads), the request finds no dataset and reads
// nothing.
TEST_F(DBGridTest, AFetchPendingWhenTheDatasetGoesReadsNothing)
{
    for (int id = 2; id <= 300; ++id)
        m_db->ExecSQL(QStringLiteral("INSERT INTO RIGHE (ID, DES) VALUES (?, 'Riga')"), {id});
    DBGrid grid; // hidden: a view that is not shown fetches later, from its timer
    auto righe = std::make_unique<db::Table>(m_db.get(), QStringLiteral("RIGHE"));
    righe->Open();
    grid.SetDataset(righe.get());
    QAbstractItemModel *model = grid.model();
    righe->FetchMore(1); // rows arrive while hidden: the view plans its next fetch
    righe.reset();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_FALSE(model->canFetchMore({}));
}

} // namespace

namespace {

// Each key goes where the user's keys go: to the widget with the focus.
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

TEST_F(DBGridTest, TypingStraightIntoCellsKeepsEveryKey)
{
    DialogScript script;
    ASSERT_TRUE(test::Activated(&m_grid));
    m_grid.setFocus();
    GoTo(0, QStringLiteral("ID"));
    QTest::keyClick(&m_grid, Qt::Key_Insert);
    ASSERT_EQ(m_righe->State(), DataSetState::Insert);
    // In a new row, and then in a row being browsed: typing starts the edit with its first key.
    TypeAtFocus(QStringLiteral("27"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    TypeAtFocus(QStringLiteral("EUR"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(m_righe->FieldByName(QStringLiteral("ID")).AsInteger(), 27);
    EXPECT_EQ(m_righe->FieldByName(QStringLiteral("DES")).AsString(), QStringLiteral("EUR"));
    m_righe->Post();
    GoTo(0, QStringLiteral("DES"));
    m_grid.setFocus();
    TypeAtFocus(QStringLiteral("Dadi"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    m_righe->Post();
    EXPECT_EQ(Stored(27, QStringLiteral("DES")), QStringLiteral("EUR"));
    EXPECT_EQ(Stored(1, QStringLiteral("DES")), QStringLiteral("Dadi"));
    EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('|')).toStdString();
}

// The grid between two fields of a window: what Tab typed in a cell does under each option.
TEST_F(DBGridTest, TabOptionsMoveOnAsTheirGridAsks)
{
    DialogScript script;
    m_grid.hide();
    QWidget window;
    auto *before = new QLineEdit(&window);
    auto *grid = new DBGrid(&window);
    auto *after = new QLineEdit(&window);
    auto *layout = new QVBoxLayout(&window);
    for (QWidget *w :
         {static_cast<QWidget *>(before), static_cast<QWidget *>(grid), static_cast<QWidget *>(after)})
        layout->addWidget(w);
    grid->SetDataset(m_righe.get());
    grid->SetColumns({{QStringLiteral("ID"), QString()},
                      {QStringLiteral("DES"), QString()},
                      {QStringLiteral("QTA"), QString()}});
    window.resize(600, 300);
    window.show();
    ASSERT_TRUE(test::Activated(&window));
    const auto at = [&](int row, int column) {
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(row, column));
    };
    const auto tab = [](Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
        QApplication::processEvents();
    };

    // The view's own: the last column goes on to the next row's first, never to a new row.
    grid->SetOptions({.editing = true, .autoEdit = true, .appending = true});
    at(0, 2);
    TypeAtFocus(QStringLiteral("7"));
    tab();
    EXPECT_EQ(m_righe->FieldByName(QStringLiteral("QTA")).AsInteger(), 7);
    EXPECT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(grid->currentIndex().column(), 0);
    m_righe->Post();

    // Rows: cell by cell, then from the last column down to a new row's first cell.
    grid->SetOptions({.editing = true, .autoEdit = true, .appending = true, .tab = GridOptions::Tab::Rows});
    at(0, 1);
    TypeAtFocus(QStringLiteral("Viti"));
    tab();
    EXPECT_EQ(grid->currentIndex().column(), 2);
    TypeAtFocus(QStringLiteral("9"));
    tab();
    EXPECT_EQ(Stored(1, QStringLiteral("DES")), QStringLiteral("Viti"));
    EXPECT_EQ(Stored(1, QStringLiteral("QTA")), 9);
    ASSERT_EQ(m_righe->State(), DataSetState::Insert);
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(1, 0));
    EXPECT_TRUE(grid->hasFocus());
    m_righe->Cancel();

    // Leave: the typed cell is written and the window's next or previous field takes the focus.
    grid->SetOptions({.editing = true, .autoEdit = true, .appending = true, .tab = GridOptions::Tab::Leave});
    at(0, 1);
    TypeAtFocus(QStringLiteral("Dadi"));
    tab();
    EXPECT_EQ(QApplication::focusWidget(), after);
    EXPECT_EQ(m_righe->FieldByName(QStringLiteral("DES")).AsString(), QStringLiteral("Dadi"));
    at(0, 0);
    tab(Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), before);
    m_righe->Post();
    EXPECT_EQ(Stored(1, QStringLiteral("DES")), QStringLiteral("Dadi"));
    EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('|')).toStdString();
}

namespace {

// A button column: the current cell shows its button; a click, Ctrl+Enter or (when the grid asks)
// a double click presses it, with the text the cell held; an editor open on the cell closes
// without writing what was typed.
TEST_F(DBGridTest, AButtonColumnPressesItsButtonWithTheCellsText)
{
    DialogScript script;
    ASSERT_TRUE(test::Activated(&m_grid));
    QList<GridColumn> columns;
    for (const char *name : {"ID", "DES", "QTA", "PESO", "PREZZO", "DATA", "OMAGGIO", "IVA"})
        columns.append({QString::fromLatin1(name), {}, {}, QLatin1String(name) == QLatin1String("DES")});
    m_grid.SetColumns(columns);
    QList<std::tuple<int, int, QString>> pressed;
    QObject::connect(&m_grid, &DBGrid::ButtonClicked, &m_grid, [&](int row, int column, const QString &text) {
        pressed.append({row, column, text});
    });
    const int des = ColumnOf(QStringLiteral("DES"));
    const auto button = [&] {
        const QRect cell = m_grid.visualRect(m_grid.currentIndex());
        return QPoint(cell.right() - 4, cell.center().y());
    };

    // Only the current cell of the button column has it: a click on a plain cell opens nothing.
    GoTo(0, QStringLiteral("QTA"));
    m_grid.setFocus();
    QTest::mouseClick(m_grid.viewport(), Qt::LeftButton, {}, button());
    EXPECT_TRUE(pressed.isEmpty());

    GoTo(0, QStringLiteral("DES"));
    QTest::mouseClick(m_grid.viewport(), Qt::LeftButton, {}, button());
    ASSERT_EQ(pressed.size(), 1);
    EXPECT_EQ(pressed.last(), std::make_tuple(0, des, QStringLiteral("Viti")));
    EXPECT_EQ(m_righe->State(), DataSetState::Browse);

    // Typed text goes to the handler, not to the field; the editor's own button presses it.
    TypeAtFocus(QStringLiteral("Bul"));
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    auto *own = editor->findChild<QToolButton *>();
    ASSERT_NE(own, nullptr);
    ASSERT_TRUE(own->isVisible());
    QTest::mouseClick(own, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(pressed.size(), 2);
    EXPECT_EQ(pressed.last(), std::make_tuple(0, des, QStringLiteral("Bul")));
    EXPECT_EQ(m_grid.indexWidget(m_grid.currentIndex()), nullptr) << "the editor closed";
    EXPECT_EQ(m_righe->FieldByName(QStringLiteral("DES")).AsString(), QStringLiteral("Viti"));

    // Ctrl+Enter, on the cell and in its editor.
    m_grid.setFocus();
    QTest::keyClick(&m_grid, Qt::Key_Return, Qt::ControlModifier);
    TypeAtFocus(QStringLiteral("Da"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_EQ(pressed.size(), 4);
    EXPECT_EQ(std::get<2>(pressed.at(2)), QStringLiteral("Viti"));
    EXPECT_EQ(std::get<2>(pressed.at(3)), QStringLiteral("Da"));

    // A double click presses the button when the grid asks for it.
    m_righe->Cancel();
    QApplication::processEvents();
    const QPoint middle = m_grid.visualRect(m_grid.currentIndex()).center();
    m_grid.SetOptions({.editing = true, .autoEdit = true, .doubleClickButton = true});
    m_grid.setFocus();
    QTest::mouseDClick(m_grid.viewport(), Qt::LeftButton, {}, middle);
    EXPECT_EQ(m_grid.indexWidget(m_grid.currentIndex()), nullptr) << "no editor opened";
    EXPECT_EQ(pressed.size(), 5);
    EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('|')).toStdString();
}

// A pick-list cell proposes its texts and types through its field's mask; a double click on it
// starts the edit. In a button column the button takes the drop-down's place.
TEST_F(DBGridTest, APickListCellTypesThroughTheMaskAndGivesWayToAButton)
{
    DialogScript script;
    ASSERT_TRUE(test::Activated(&m_grid));
    m_righe->FieldByName(QStringLiteral("DES")).SetEditMask(QStringLiteral(">LLLL;1;_"));
    const auto columns = [](bool button) {
        QList<GridColumn> list;
        for (const char *name : {"ID", "DES", "QTA", "PESO", "PREZZO", "DATA", "OMAGGIO", "IVA"}) {
            const bool des = QLatin1String(name) == QLatin1String("DES");
            list.append({QString::fromLatin1(name),
                         {},
                         des ? QStringList{QStringLiteral("VITI"), QStringLiteral("DADI")} : QStringList(),
                         des && button});
        }
        return list;
    };
    m_grid.SetColumns(columns(false));
    GoTo(0, QStringLiteral("DES"));
    m_grid.setFocus();
    test::DoubleClick(m_grid.viewport(), m_grid.visualRect(m_grid.currentIndex()).center());
    QApplication::processEvents();
    EXPECT_EQ(m_righe->State(), DataSetState::Edit);
    auto *pick = qobject_cast<QComboBox *>(QApplication::focusWidget());
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(pick->count(), 2);
    EXPECT_EQ(pick->findChild<QToolButton *>(), nullptr);
    TypeAtFocus(QStringLiteral("dadi"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    m_righe->Post();
    EXPECT_EQ(Stored(1, QStringLiteral("DES")), QStringLiteral("DADI"));

    m_grid.SetColumns(columns(true));
    GoTo(0, QStringLiteral("DES"));
    m_grid.setFocus();
    TypeAtFocus(QStringLiteral("bull"));
    auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(qobject_cast<QComboBox *>(edit->parentWidget()), nullptr);
    EXPECT_NE(edit->findChild<QToolButton *>(), nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("BULL"));
    EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('|')).toStdString();
}

// The grid's rule for each cell: a cell it refuses takes no key (the row does not start an edit,
// nor does the grid jump to a row that starts with the letter typed), the other cells do.
TEST_F(DBGridTest, ACellTheGridRefusesTakesNoKey)
{
    DialogScript script;
    ASSERT_TRUE(test::Activated(&m_grid));
    m_db->ExecSQL(QStringLiteral("INSERT INTO RIGHE (ID, DES, QTA) VALUES (2, 'Dadi', 1)"));
    m_righe->Refresh();
    bool open = false;
    m_grid.CellEditable = [&](int, int column) { return open || column != ColumnOf(QStringLiteral("DES")); };
    m_righe->First();
    GoTo(0, QStringLiteral("DES"));
    m_grid.setFocus();
    QTest::keyClick(&m_grid, Qt::Key_D);
    QApplication::processEvents();
    EXPECT_EQ(m_grid.indexWidget(m_grid.currentIndex()), nullptr) << "the editor closed";
    EXPECT_EQ(m_righe->State(), DataSetState::Browse);
    EXPECT_EQ(m_grid.currentIndex().row(), 0);
    EXPECT_EQ(m_righe->FieldByName(QStringLiteral("ID")).AsInteger(), 1);
    // The same key in the quantity, or in the description once the rule allows it.
    GoTo(0, QStringLiteral("QTA"));
    m_grid.setFocus();
    TypeAtFocus(QStringLiteral("5"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(m_righe->FieldByName(QStringLiteral("QTA")).AsInteger(), 5);
    open = true;
    GoTo(0, QStringLiteral("DES"));
    m_grid.setFocus();
    TypeAtFocus(QStringLiteral("Bulloni"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    m_righe->Post();
    EXPECT_EQ(Stored(1, QStringLiteral("DES")), QStringLiteral("Bulloni"));
    EXPECT_EQ(Stored(1, QStringLiteral("QTA")), 5);
    EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('|')).toStdString();
}

// A lookup cell's list changes the choice only while it is open: Up and Down in the closed cell
// move to another row and leave the choice as it was. A cell the grid refuses looks read-only.
TEST_F(DBGridTest, UpAndDownInAClosedLookupCellMoveToAnotherRow)
{
    DialogScript script;
    ASSERT_TRUE(test::Activated(&m_grid));
    m_db->ExecSQL(QStringLiteral("INSERT INTO RIGHE (ID, DES, QTA, COD_IVA) VALUES (2, 'Dadi', 1, 10)"));
    m_righe->Refresh();
    m_righe->First();
    GoTo(0, QStringLiteral("IVA"));
    m_grid.setFocus();
    QTest::keyClick(&m_grid, Qt::Key_F2);
    auto *box = qobject_cast<QComboBox *>(m_grid.indexWidget(m_grid.currentIndex()));
    ASSERT_NE(box, nullptr);
    QTest::keyClick(box, Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_EQ(m_grid.currentIndex().row(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(m_grid.currentIndex().row(), 0);
    if (m_righe->State() != DataSetState::Browse) m_righe->Post();
    EXPECT_EQ(Stored(1, QStringLiteral("COD_IVA")), 4);
    EXPECT_EQ(Stored(2, QStringLiteral("COD_IVA")), 10);

    m_grid.CellEditable = [this](int, int column) { return column != ColumnOf(QStringLiteral("DES")); };
    const QBrush readOnly = QApplication::palette().brush(QPalette::Window);
    EXPECT_EQ(
        m_grid.model()->index(0, ColumnOf(QStringLiteral("DES"))).data(Qt::BackgroundRole).value<QBrush>(),
        readOnly);
    EXPECT_FALSE(
        m_grid.model()->index(0, ColumnOf(QStringLiteral("QTA"))).data(Qt::BackgroundRole).isValid());
    EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('|')).toStdString();
}

// An editing grid shows which cell a key goes to: the current cell is drawn apart from the rest
// of its highlighted row. A grid that only lists rows highlights the row alone.
TEST_F(DBGridTest, TheCurrentCellStandsOutOfItsRow)
{
    ASSERT_TRUE(test::Activated(&m_grid));
    m_grid.setFocus();
    GoTo(0, QStringLiteral("QTA"));
    QApplication::processEvents();
    const auto inside = [&](const QString &field) {
        const QImage image = m_grid.viewport()->grab().toImage();
        return image.pixelColor(m_grid.visualRect(m_grid.model()->index(0, ColumnOf(field))).center());
    };
    // Centres of cells without text: the empty weight and date of the first row.
    const QColor base = m_grid.palette().color(QPalette::Base);
    GoTo(0, QStringLiteral("PESO"));
    QApplication::processEvents();
    EXPECT_EQ(inside(QStringLiteral("PESO")), base);
    EXPECT_NE(inside(QStringLiteral("DATA")), base) << "the rest of the row keeps its highlight";
    m_grid.SetEditable(false);
    m_grid.viewport()->update();
    QApplication::processEvents();
    EXPECT_NE(inside(QStringLiteral("PESO")), base);
}

} // namespace
