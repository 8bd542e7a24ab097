// The main window's commands that open the code-table editors, and a look at each editor.

#include "CodeTableFixture.h"

#include "app/Commands.h"
#include "masterdata/CodeTableForm.h"
#include "masterdata/RecordEditor.h"
#include "platform/db/Database.h"

#include <QApplication>
#include <QWidget>

namespace {

using app::Command;
using test::CodeTableTest;

TEST_F(CodeTableTest, CommandsOpenTheEditorsModelessEachWithItsTransaction)
{
    SampleTables();
    const struct {
        Command command;
        const char *screenshot;
    } commands[] = {
        {Command::UnitaMisura, "misure.png"},         {Command::SediAzienda, "depositi.png"},
        {Command::CodiciImballo, "imballi.png"},      {Command::GruppiAssociazioni, "posizioni.png"},
        {Command::CausaliMagazzino, "codmag.png"},    {Command::CategorieMerceologiche, "reparti.png"},
        {Command::EcoContributiRaee, "raee.png"},     {Command::Mastri, "mastri.png"},
        {Command::Sottoconti, "sottoconti.png"},      {Command::CodiciIva, "iva.png"},
        {Command::CausaliPagamento, "pagamenti.png"},
    };
    QWidget owner;
    for (const auto &entry : commands) {
        const app::CommandInfo &info = app::InfoOf(entry.command);
        SCOPED_TRACE(info.formClass);
        const app::FormCommand *form = app::CommandRegistry::Instance().Find(entry.command);
        // The lines below dereference this pointer, so a command without a registered form ends
        // the test here.
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(info.mode, app::OpenMode::Modeless);
        QWidget *editor = form->create(&owner);
        EXPECT_STREQ(editor->metaObject()->className(), info.formClass);
        EXPECT_EQ(editor->parent(), &owner);
        EXPECT_TRUE(editor->testAttribute(Qt::WA_DeleteOnClose)); // it frees itself when closed
        // Creating the editor is enough to open the transaction; it has not been shown yet. The
        // check at the end of each pass matters here too, since a transaction left open by one
        // editor would make this one pass for the next.
        EXPECT_TRUE(Dati->Database2->InTransaction());
        // The editor is a child of an owner that is never shown, so it would stay invisible
        // without a window of its own.
        editor->setWindowFlag(Qt::Window);
        ShowActive(editor);
        Screenshot(editor, QLatin1String(entry.screenshot));
        auto *codeTable = qobject_cast<masterdata::TFCodeTable *>(editor);
        ASSERT_NE(codeTable, nullptr);
        codeTable->Button4Click(); // "A&vanzate...": the list
        Screenshot(editor, QStringLiteral("elenco_") + QLatin1String(entry.screenshot));
        editor->close();
        // Closing only schedules the deletion, and processEvents does not by itself guarantee that
        // such events are handled here. Sending them explicitly destroys the editor before the
        // transaction is checked and the next one is created.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(Dati->Database2->InTransaction()); // "&Esci" ended it
    }
}

} // namespace
