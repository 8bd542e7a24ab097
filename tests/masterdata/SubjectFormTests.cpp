// The partner forms driven through their shown windows: a choice from a look-up list that reads
// its rows while open, where the focus goes for a new record, and how a missing required field and
// an over-long typed text are met.

#include "SubjectFixture.h"

#include "masterdata/Clienti.h"
#include "masterdata/Fornitori.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Dialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

using test::SubjectTest;
using ui::NavButton;

// More payment terms than the first screen of a list: scrolling the open list reads further rows.
class PagamentiTest : public SubjectTest {
protected:
    void SetUp() override
    {
        SubjectTest::SetUp();
        for (int i = 1; i <= 150; ++i)
            Exec(QStringLiteral("INSERT INTO PAGAMENTI (COD_PAG, PAGAMENTO) VALUES (?, ?)"),
                 {i, i == 140 ? QStringLiteral("Rimessa diretta")
                              : QStringLiteral("Bonifico %1 gg").arg(i, 3, 10, QLatin1Char('0'))});
        TDati::RefreshQuery(Dati->Pagamenti);
    }

    // A new customer named `nome`, its payment term chosen by `scegli` on the shown form, then
    // "&Conferma"; returns the stored COD_PAG.
    QVariant NuovoCliente(const QString &nome, const std::function<void(ui::DBLookupCombo &)> &scegli)
    {
        auto *form = new TFClienti(nullptr);
        ShowActive(form);
        QTest::mouseClick(form->DBNavigator1->Button(NavButton::Insert), Qt::LeftButton);
        QTest::keyClicks(QApplication::focusWidget(), nome);
        form->Pagamento->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        scegli(*form->Pagamento);
        QApplication::processEvents();
        EXPECT_EQ(form->Pagamento->currentText(), QStringLiteral("Rimessa diretta"));
        {
            ui::DialogScript script;
            QTest::mouseClick(form->Conferma, Qt::LeftButton);
            EXPECT_TRUE(script.Shown().empty()) << script.Texts().join(QLatin1Char('|')).toStdString();
        }
        delete form;
        return Committed(QStringLiteral("SELECT COD_PAG FROM CLIENTI WHERE NOMINATIVO = ?"), {nome});
    }
};

// The list is read again when the box takes the focus back from its closing list; the row chosen
// is stored all the same, by keys and by mouse.
TEST_F(PagamentiTest, APaymentTermChosenFromTheOpenListIsStored)
{
    EXPECT_EQ(NuovoCliente(QStringLiteral("Con i tasti"),
                           [](ui::DBLookupCombo &box) {
                               QTest::keyClick(&box, Qt::Key_Down, Qt::AltModifier);
                               QAbstractItemView *list = box.view();
                               ASSERT_TRUE(list->isVisible());
                               // Down to the 140th row: the rows past the first screen arrive
                               // while the list is open.
                               for (int i = 0; i < 200 && list->currentIndex().data().toString() !=
                                                              QStringLiteral("Rimessa diretta");
                                    ++i)
                                   QTest::keyClick(list, Qt::Key_Down);
                               ASSERT_EQ(list->currentIndex().data().toString(),
                                         QStringLiteral("Rimessa diretta"));
                               QTest::keyClick(list, Qt::Key_Return);
                           })
                  .toInt(),
              140);
    EXPECT_EQ(NuovoCliente(QStringLiteral("Con il mouse"),
                           [](ui::DBLookupCombo &box) {
                               QTest::mouseClick(&box, Qt::LeftButton);
                               QAbstractItemView *list = box.view();
                               ASSERT_TRUE(list->isVisible());
                               list->scrollToBottom();
                               QApplication::processEvents();
                               list->scrollToBottom();
                               QApplication::processEvents();
                               const QModelIndex row = list->model()->index(139, box.modelColumn());
                               ASSERT_EQ(row.data().toString(), QStringLiteral("Rimessa diretta"));
                               list->scrollTo(row);
                               const QPoint at = list->visualRect(row).center();
                               QTest::mouseMove(list->viewport(), at);
                               QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
                           })
                  .toInt(),
              140);
}

} // namespace
