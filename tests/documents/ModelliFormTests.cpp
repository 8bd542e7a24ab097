// The model editor: confirmation checks, the question when an edited model is left, the
// profiles' locks and the shared model list after a confirm.

#include "DocumentFixture.h"

#include "app/Session.h"
#include "documents/Modelli.h"
#include "masterdata/RecordEditor.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Dialogs.h"

#include <QPushButton>

namespace {

class ModelliFormTest : public test::DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        Model(QStringLiteral("AAA"), QStringLiteral("Fattura"), {{"RISERVATO", "N"}});
        Model(QStringLiteral("BBB"), QStringLiteral("Bolla"), {{"RISERVATO", "N"}});
        Model(QStringLiteral("RIS"), QStringLiteral("Riservato"), {{"RISERVATO", "S"}});
    }
    TFModelli *Open()
    {
        auto *form = new TFModelli(nullptr);
        form->show();
        return form;
    }
    static void Type(TFModelli &form, const char *column, const QVariant &value)
    {
        form.Modelli->FieldByName(QLatin1String(column)).SetValue(value);
    }
};

TEST_F(ModelliFormTest, ConfirmRunsTheChecksThenCommitsAndRefreshesTheSharedList)
{
    TFModelli *form = Open();
    ASSERT_TRUE(form->DBNavigator1->BtnClick(ui::NavButton::Insert));
    Type(*form, "CODICE", QStringLiteral("NEW"));
    Type(*form, "DESCRIZIONE", QStringLiteral("Nuovo"));
    Type(*form, "NUMERAZIONE", QStringLiteral("S"));
    {
        ui::DialogScript script;
        form->Button1Click();
        EXPECT_EQ(script.Texts(),
                  QStringList{QStringLiteral("Indicare puntatore e serie per questo modello.")});
    }
    EXPECT_EQ(form->Modelli->State(), db::DataSetState::Insert);
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM MODELLI WHERE CODICE = 'NEW'")).toInt(), 0);
    Type(*form, "PUNTATORE", QStringLiteral("Fattura"));
    Type(*form, "SERIE", QStringLiteral("B"));
    form->Button1Click();
    EXPECT_EQ(Value(QStringLiteral("SELECT MODULO FROM MODELLI WHERE CODICE = 'NEW'")).toString(),
              QStringLiteral("Standard"));
    EXPECT_TRUE(m_dati->Modelli->Locate(QStringLiteral("CODICE"), QStringLiteral("NEW")));

    form->ImpostaLogo(QStringLiteral("/tmp/logo.bmp"));
    form->Button1Click();
    EXPECT_EQ(Value(QStringLiteral("SELECT LOGO FROM MODELLI WHERE CODICE = 'NEW'")).toString(),
              QStringLiteral("/tmp/logo.bmp"));
}

TEST_F(ModelliFormTest, LeavingAnEditedModelAsks)
{
    TFModelli *form = Open();
    ASSERT_TRUE(form->Modelli->Locate(QStringLiteral("CODICE"), QStringLiteral("AAA")));
    const struct {
        int answer;
        const char *codeAfter; // where the navigator stands afterwards
        const char *stored;    // AAA's description in the database
        bool editing;
    } cases[] = {{ui::mrCancel, "AAA", "Fattura", true},
                 {ui::mrNo, "BBB", "Fattura", false},
                 {ui::mrYes, "BBB", "Fattura accompagnatoria", false}};
    for (const auto &c : cases) {
        ASSERT_TRUE(form->Modelli->Locate(QStringLiteral("CODICE"), QStringLiteral("AAA")));
        if (form->Modelli->State() == db::DataSetState::Browse) form->Modelli->Edit();
        Type(*form, "DESCRIZIONE", QStringLiteral("Fattura accompagnatoria"));
        ui::DialogScript script;
        script.Answer(c.answer);
        form->DBNavigator1->BtnClick(ui::NavButton::Next);
        EXPECT_EQ(script.Texts(), QStringList{masterdata::kConfermaVariazioni}) << c.answer;
        EXPECT_EQ(form->Modelli->FieldByName(QStringLiteral("CODICE")).AsString(), QLatin1String(c.codeAfter))
            << c.answer;
        EXPECT_EQ(Value(QStringLiteral("SELECT DESCRIZIONE FROM MODELLI WHERE CODICE = 'AAA'")).toString(),
                  QLatin1String(c.stored))
            << c.answer;
        EXPECT_EQ(masterdata::RecordEditor::Editing(*form->Modelli), c.editing) << c.answer;
    }
}

TEST_F(ModelliFormTest, ProfilesThatLockModelsOnlyBrowseAndReservedOnesStayHidden)
{
    app::CurrentSession().flags.bloccoModelli = true;
    app::CurrentSession().flags.bloccoMag = true;
    TFModelli *form = Open();
    EXPECT_TRUE(form->CheckRiservato->isHidden());
    form->DBNavigator1->BtnClick(ui::NavButton::Insert);
    EXPECT_EQ(form->Modelli->State(), db::DataSetState::Browse);
    form->DBNavigator1->BtnClick(ui::NavButton::Edit);
    EXPECT_EQ(form->Modelli->State(), db::DataSetState::Browse);
    EXPECT_EQ(form->Modelli->RecordCount(), 2);
    EXPECT_FALSE(form->Modelli->Locate(QStringLiteral("CODICE"), QStringLiteral("RIS")));

    // The list panel comes and goes with "A&vanzate..." / "&Nascondi".
    form->Button3Click();
    EXPECT_EQ(form->Button3->text(), QStringLiteral("&Nascondi"));
    EXPECT_TRUE(form->Panel2->isVisible());
    form->Button3Click();
    EXPECT_EQ(form->Button3->text(), QStringLiteral("A&vanzate..."));
}

} // namespace
