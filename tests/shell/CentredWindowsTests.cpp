// Windows that stand centred on the screen, opened from the classic layout, whose main window is a
// menu bar at the top of the screen.

#include "DatiFixture.h"

#include "app/Session.h"
#include "bookkeeping/EsercizioForm.h"
#include "exchange/InviaForm.h"
#include "exchange/ScaricaForm.h"
#include "outside/Importa.h"
#include "platform/ui/WindowPlacement.h"
#include "printing/RDialog.h"
#include "service/FSchede.h"
#include "shell/Configurazione.h"

#include <QScreen>
#include <QWidget>

#include <functional>
#include <memory>

namespace {

class CentredWindowsTest : public test::DatiTest {
protected:
    void SetUp() override
    {
        DatiTest::SetUp();
        app::CurrentSession().Reset();
        m_dati->OpenPuntatori();
        m_dati->OpenPreferiti();
    }
};

// They come up centred on the screen, not centred over the main window and so against its menu bar.
TEST_F(CentredWindowsTest, TheyComeUpThereNotAgainstTheMainWindow)
{
    ui::KeepWindowsInsideScreen();
    QWidget main;
    main.setGeometry(10, 10, 790, 20);
    main.show();
    const std::function<QWidget *()> forms[] = {
        [&main] { return new TConfigura(&main); },  [&main] { return new TQRDialog(&main); },
        [&main] { return new TFEsercizio(&main); }, [&main] { return new TFInvia(&main); },
        [&main] { return new TFScarica(&main); },   [&main] { return new TFImporta(&main); },
        [&main] { return new TFSchede(&main); },
    };
    for (const auto &create : forms) {
        const std::unique_ptr<QWidget> form(create());
        SCOPED_TRACE(form->metaObject()->className());
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->show();
        const QRect screen = form->screen()->availableGeometry();
        EXPECT_LE((form->frameGeometry().center() - screen.center()).manhattanLength(), 24)
            << form->frameGeometry().x() << "," << form->frameGeometry().y();
    }
}

} // namespace
