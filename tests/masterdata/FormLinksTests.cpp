// The master-data forms opening one another: special conditions from the partner forms, the
// agreements from the agent form, and the price-list view from the article form.
#include "SubjectFixture.h"

#include "masterdata/Agenti.h"
#include "masterdata/Articoli.h"
#include "masterdata/Clienti.h"
#include "masterdata/Condizioni.h"
#include "masterdata/Eccezioni.h"
#include "masterdata/Fornitori.h"
#include "masterdata/LFornitori.h"
#include "platform/ui/Modal.h"

#include <QApplication>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using test::SubjectTest;

// Presses buttons on the partner, agent and article forms and checks that the window they open is
// tied to the right subject or article. Button finds a push button by its whole caption, mnemonic
// sign included, and gives null when none matches. Modal windows are met by a driver armed before
// the click; the others stay open after it and are looked up with OpenWindow.
QPushButton *Button(QWidget &form, const QString &caption)
{
    for (QPushButton *button : form.findChildren<QPushButton *>())
        if (button->text() == caption) return button;
    return nullptr;
}

// Hidden windows are passed over, so one that was closed earlier but still exists is not taken for
// the new one. Null means that no visible window has this type.
template <class Form> Form *OpenWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *form = qobject_cast<Form *>(widget); form != nullptr && form->isVisible()) return form;
    return nullptr;
}

TEST_F(SubjectTest, PartnerFormsOpenTheSubjectsSpecialConditions)
{
    struct Case {
        const char *archivio;
        std::function<QDialog *()> create;
    };
    const Case cases[] = {{"Clienti", [] { return new TFClienti(nullptr); }},
                          {"Fornitori", [] { return new TFFornitori(nullptr); }}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.archivio);
        std::unique_ptr<QDialog> form(c.create());
        ShowActive(form.get());
        Screenshot(form.get(), QString::fromLatin1(c.archivio).toLower() + QStringLiteral(".png"));
        QPushButton *condizioni = Button(*form, QStringLiteral("&Condizioni"));
        ASSERT_NE(condizioni, nullptr);
        ASSERT_TRUE(condizioni->isEnabled());
        ui::ModalDriver driver;
        // The click below does not return while the modal form is open, so the handler has to be
        // registered first. It ends with reject, which closes the form and lets the click return.
        driver.Expect<TFEccezioni>([&](TFEccezioni &eccezioni) {
            EXPECT_EQ(eccezioni.Archivio, QString::fromLatin1(c.archivio));
            EXPECT_GT(eccezioni.CodSoggetto, 0);
            eccezioni.reject();
        });
        condizioni->click();
        // Zero pending shows that the form really opened; otherwise the checks inside the handler
        // would be skipped unnoticed.
        EXPECT_EQ(driver.Pending(), 0);
        EXPECT_TRUE(driver.Errors().isEmpty()) << driver.Errors().join(QLatin1Char('\n')).toStdString();
        // The form goes on in a transaction of its own.
        EXPECT_TRUE(Dati->Database2->InTransaction());
    }
}

TEST_F(SubjectTest, AgentFormOpensTheAgreementsAndArticleFormThePriceLists)
{
    std::unique_ptr<QDialog> agenti(new TFAgenti(nullptr));
    ShowActive(agenti.get());
    Screenshot(agenti.get(), QStringLiteral("agenti.png"));
    Button(*agenti, QStringLiteral("&Condizioni"))->click();
    TFCondizioni *condizioni = OpenWindow<TFCondizioni>();
    ASSERT_NE(condizioni, nullptr);
    EXPECT_EQ(condizioni->parentWidget(), agenti.get());
    Screenshot(condizioni, QStringLiteral("condizioni.png"));
    condizioni->close();

    // The article is stored before the form is created, so that Posiziona can find it.
    Exec(QStringLiteral("INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ) VALUES (1, 'A1', 'Vite')"));
    std::unique_ptr<TFArticoli> articoli(new TFArticoli(nullptr));
    ShowActive(articoli.get());
    // The price-list window takes its starting article from the form's current one, so the form is
    // moved to article 1 before the click.
    articoli->Posiziona(1);
    Screenshot(articoli.get(), QStringLiteral("articoli.png"));
    Button(*articoli, QStringLiteral("&Listini"))->click();
    TLFornitori *listini = OpenWindow<TLFornitori>();
    ASSERT_NE(listini, nullptr);
    EXPECT_EQ(listini->CodArtIniziale, 1);
    Screenshot(listini, QStringLiteral("listini.png"));
    listini->close();
}

} // namespace
