// The record-editor pattern, driven with keys on the units editor: edits start only through
// commands, leaving an edited record asks, navigation keys, and the shared editing transaction.

#include "CodeTableFixture.h"

#include "masterdata/Imballi.h"
#include "masterdata/Misure.h"
#include "masterdata/RecordEditor.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/Dialogs.h"

#include <QPushButton>
#include <QTest>

namespace {

using db::DataSetState;
using test::CodeTableTest;

class RecordEditorTest : public CodeTableTest {
protected:
    void SetUp() override
    {
        CodeTableTest::SetUp();
        Exec(QStringLiteral("INSERT INTO MISURE (ID_MIS, DES_MIS) VALUES ('KG', 'Chilogrammi')"));
        Exec(QStringLiteral("INSERT INTO MISURE (ID_MIS, DES_MIS) VALUES ('LT', 'Litri')"));
        Exec(QStringLiteral("INSERT INTO MISURE (ID_MIS, DES_MIS) VALUES ('PZ', 'Pezzi')"));
        m_form = new TFMisure(nullptr);
        ShowActive(m_form);
    }

    QString Current(const char *field) const
    {
        return m_form->Misure->FieldByName(QLatin1String(field)).AsString();
    }
    DataSetState State() const { return m_form->Misure->State(); }

    TFMisure *m_form = nullptr;
};

TEST_F(RecordEditorTest, TypingNeverEditsWhileF3AndInsStartAnEdit)
{
    ASSERT_EQ(QApplication::focusWidget(), m_form->DBEdit1); // the focus field
    Type(QStringLiteral("XY"));
    EXPECT_EQ(State(), DataSetState::Browse);
    EXPECT_EQ(m_form->DBEdit1->text(), QStringLiteral("KG"));

    Key(Qt::Key_F3);
    EXPECT_EQ(State(), DataSetState::Edit);
    m_form->DBEdit2->setFocus();
    m_form->DBEdit2->selectAll();
    Type(QStringLiteral("Kilogrammi"));
    m_form->Button3Click(); // "&Annulla"
    EXPECT_EQ(State(), DataSetState::Browse);
    EXPECT_EQ(Current("DES_MIS"), QStringLiteral("Chilogrammi"));

    Key(Qt::Key_Insert);
    EXPECT_EQ(State(), DataSetState::Insert);
    EXPECT_EQ(Current("ID_MIS"), QString());
}

} // namespace

namespace {

TEST_F(RecordEditorTest, NavigationKeysMoveAndLeavingAnEditAsks)
{
    Key(Qt::Key_S, Qt::ControlModifier); // "Successivo"
    EXPECT_EQ(Current("ID_MIS"), QStringLiteral("LT"));
    Key(Qt::Key_P, Qt::ControlModifier); // "Precedente"
    EXPECT_EQ(Current("ID_MIS"), QStringLiteral("KG"));

    struct Case {
        int answer;
        bool asked;
        QString stored;  // the description of KG afterwards, committed
        QString current; // the record shown afterwards
        DataSetState state;
    } cases[] = {
        {ui::mrCancel, true, QStringLiteral("Chilogrammi"), QStringLiteral("KG"), DataSetState::Edit},
        {ui::mrNo, true, QStringLiteral("Chilogrammi"), QStringLiteral("LT"), DataSetState::Browse},
        {ui::mrYes, true, QStringLiteral("Kilogrammi"), QStringLiteral("LT"), DataSetState::Browse},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        m_form->Misure->Locate(QStringLiteral("ID_MIS"), QStringLiteral("KG"));
        Key(Qt::Key_F3);
        m_form->DBEdit2->setFocus();
        m_form->DBEdit2->selectAll();
        Type(QStringLiteral("Kilogrammi"));
        ui::DialogScript script;
        script.Answer(c.answer);
        Key(Qt::Key_S, Qt::ControlModifier);
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(script.Last().text, masterdata::kConfermaVariazioni);
        EXPECT_EQ(script.Last().type, ui::DialogType::Warning);
        EXPECT_EQ(script.Last().buttons, ui::mbYesNoCancel);
        EXPECT_EQ(Committed(QStringLiteral("SELECT DES_MIS FROM MISURE WHERE ID_MIS = 'KG'")).toString(),
                  c.stored);
        EXPECT_EQ(Current("ID_MIS"), c.current);
        EXPECT_EQ(State(), c.state);
        m_form->Button3Click(); // back to browse for the next case
    }
}

TEST_F(RecordEditorTest, ConfirmAndCancelEndTheTransactionSharedWithOtherEditors)
{
    Exec(QStringLiteral("INSERT INTO IMBALLI (ID_IMB, DES_IMB) VALUES ('CT', 'Cartone')"));
    auto *imballi = new TFImballi(nullptr);
    db::Database &main = *Dati->Database2;
    ASSERT_TRUE(main.InTransaction());
    const QString count = QStringLiteral("SELECT COUNT(*) FROM MISURE");

    // A delete in the units editor waits in the shared transaction...
    ShowActive(m_form);
    {
        ui::DialogScript script;
        script.Answer(ui::mrOk); // "Eliminare il record?"
        Key(Qt::Key_Delete, Qt::ControlModifier);
    }
    EXPECT_EQ(Pending(count).toInt(), 2);
    EXPECT_EQ(Committed(count).toInt(), 3);
    // ...and the packaging editor's confirm commits it, then starts a new transaction.
    imballi->Button2Click();
    EXPECT_EQ(Committed(count).toInt(), 2);
    EXPECT_TRUE(main.InTransaction());

    // A cancel rolls back what the other editor left pending and starts again; the other editor
    // shows the row it had deleted again, without being asked to read anew.
    {
        ui::DialogScript script;
        script.Answer(ui::mrOk);
        Key(Qt::Key_Delete, Qt::ControlModifier);
    }
    EXPECT_EQ(Pending(count).toInt(), 1);
    EXPECT_EQ(m_form->Misure->RecordCount(), 1);
    imballi->Button3Click();
    EXPECT_EQ(Pending(count).toInt(), 2);
    EXPECT_TRUE(main.InTransaction());
    EXPECT_EQ(m_form->Misure->RecordCount(), 2);

    // "&Esci" undoes a delete of its own.
    {
        ui::DialogScript script;
        script.Answer(ui::mrOk);
        Key(Qt::Key_Delete, Qt::ControlModifier);
    }
    m_form->Button5Click();
    EXPECT_EQ(Pending(count).toInt(), 2);
    EXPECT_FALSE(main.InTransaction()); // no editor restarted it
}

} // namespace
