// The stock-job windows open their article selection only once they stand on the screen at their
// laid-out size: a selection run inside the show event left them as specks on a plain X server.

#include "support/Archivio.h"

#include "platform/db/Database.h"

#include "masterdata/SListini.h"
#include "platform/ui/Modal.h"
#include "warehouse/Confronta.h"
#include "warehouse/LavoriForm.h"
#include "warehouse/VGiacenze.h"
#include "warehouse/Valore.h"

#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>

namespace test {
namespace {

class FinestreLavoriTest : public ArchivioTest {};

struct Mostrata {
    bool nativa = false; // the window system's window was up when the selection opened
    QSize durante;       // the window's size then
    QSize suggerita;     // the size its layout asks for
};

template <class Form> Mostrata ApriEAnnulla()
{
    Mostrata m;
    std::unique_ptr<Form> form;
    ui::ModalDriver driver;
    driver.Expect<TSListini>([&](TSListini &selezione) {
        m.nativa = form->windowHandle() != nullptr && form->windowHandle()->isVisible();
        m.durante = form->windowHandle() != nullptr ? form->windowHandle()->size() : QSize();
        QTest::mouseClick(selezione.Button2, Qt::LeftButton);
    });
    form = std::make_unique<Form>(nullptr);
    m.suggerita = form->minimumSizeHint();
    form->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return driver.Pending() == 0; }));
    EXPECT_TRUE(driver.Errors().isEmpty()) << driver.Errors().join(QLatin1Char('\n')).toStdString();
    return m;
}

TEST_F(FinestreLavoriTest, TheSelectionOpensOverTheShownWindow)
{
    const struct {
        const char *finestra;
        std::function<Mostrata()> apri;
    } casi[] = {
        {"Valore Magazzino", [] { return ApriEAnnulla<TFValore>(); }},
        {"Controllo Giacenze Articoli", [] { return ApriEAnnulla<TCGiacenze>(); }},
        {"Impostazione Livelli Sottoscorta", [] { return ApriEAnnulla<TFSottoscorta>(); }},
        {"Azzeramento giacenze", [] { return ApriEAnnulla<TFAzzera>(); }},
        {"Confronto Venduto Mensile", [] { return ApriEAnnulla<TFConfronta>(); }},
    };
    for (const auto &caso : casi) {
        const Mostrata m = caso.apri();
        EXPECT_TRUE(m.nativa) << caso.finestra;
        EXPECT_GE(m.durante.width(), m.suggerita.width()) << caso.finestra;
        EXPECT_GE(m.durante.height(), m.suggerita.height()) << caso.finestra;
        EXPECT_GT(m.durante.height(), 30) << caso.finestra;
    }
}

} // namespace
} // namespace test
