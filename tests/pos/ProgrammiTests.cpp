// "Procedure esterne": the program named in the settings runs with its arguments, without a
// shell, and a program that cannot start is reported.

#include "app/ProcedureEsterne.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "pos/Programmi.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(TFProgrammi, RunsTheProgramWithItsArgumentsAndNoShell)
{
    pos::RegisterPosForms();
    QTemporaryDir cartella;
    // Shell syntax in an argument stays part of the file name.
    const QString nome = cartella.filePath(QStringLiteral("a b; touch c"));
    ui::ModalDriver driver;
    driver.Expect<pos::TFProgrammi>([](pos::TFProgrammi &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Scarico Lettore Ottico"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return form.Button1->isEnabled(); }, 10000));
        EXPECT_EQ(form.CodiceUscita(), 0);
        form.Button1->click();
    });
    EXPECT_TRUE(app::ProcedureEsterne::Esegui(nullptr, QStringLiteral("Scarico Lettore Ottico"),
                                              QStringLiteral("touch \"%1\"").arg(nome)));
    EXPECT_TRUE(QFile::exists(nome));
    EXPECT_FALSE(QFile::exists(cartella.filePath(QStringLiteral("c"))));
}

TEST(TFProgrammi, AProgramThatCannotStartIsReported)
{
    pos::RegisterPosForms();
    ui::DialogScript script;
    ui::ModalDriver driver;
    driver.Expect<pos::TFProgrammi>([](pos::TFProgrammi &form) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 10000));
    });
    EXPECT_FALSE(app::ProcedureEsterne::Esegui(nullptr, QStringLiteral("Scarico Lettore Ottico"),
                                               QStringLiteral("/nessuna/cartella/scarico")));
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_TRUE(script.Shown().front().text.startsWith(
        QStringLiteral("Impossibile avviare il programma \"/nessuna/cartella/scarico\"")));
}

} // namespace
